/*
 * Answers ray, sweep and overlap queries on a Bullet collision world in terms of colliders. Rays
 * use Bullet's broadphase to find candidates and then measure each collider's own shape through
 * RayCollider; sweeps and overlaps let Bullet measure and turn its results back into colliders
 * with ResolveSweep and ColliderOf. An object tagged kColliderTag stands for one collider, one
 * tagged kBodyTag for a body that may carry several, so sweeps and overlaps can filter the first
 * kind early but the second only once a contact is known. Overlaps share one probe object, so two
 * must not run at the same time.
 */
#include "engine/physics/physics_queries.h"

#include <algorithm>

#include "engine/core/layers.h"
#include "engine/physics/physics_internal.h"

namespace engine::detail {

PhysicsQueries::PhysicsQueries(btCollisionWorld& world, const PhysicsWorld& owner)
    : world_(world), owner_(owner) {}

// Decides whether a query may report a collider; rays, shape casts and the overlap shapes all run
// it. A collider outside the simulation or no longer alive fails before its game object is asked
// for a layer.
bool PhysicsQueries::PassesFilter(const Collider& c, const QueryFilter& filter) const {
    const ColliderState& s = c.state_;
    if (!s.inSimulation || !c.Alive()) return false;
    if (&c == filter.ignoreCollider) return false;
    // The null check matters: a collider without a body has a null owner, which would equal an
    // unset ignoreBody and drop all bodiless colliders from the results.
    if (filter.ignoreBody && s.owner == filter.ignoreBody) return false;
    if (!LayerMask(filter.layerMask).Contains(c.gameObject().Layer())) return false;
    if (s.builtTrigger) {
        switch (filter.triggers) {
            case QueryTriggerInteraction::Ignore:
                return false;
            case QueryTriggerInteraction::Collide:
                return true;
            // UseGlobal leaves the choice to the owning world, which is asked at the time of the
            // query.
            case QueryTriggerInteraction::UseGlobal:
                return owner_.QueriesHitTriggers();
        }
    }
    return true;
}

// Takes the frame from the collider's own Bullet object, from the body that carries it or, when it
// is not placed, from its transform. RayCollider measures in this frame, so it has to match where
// the simulation has the shape.
Pose PhysicsQueries::ColliderWorldFrame(const Collider& c) {
    const ColliderState& s = c.state_;
    if (s.inSimulation) {
        // A solid that joined a body keeps its old own object, out of the world and stale.
        const bool carriedSolid = s.owner && !s.builtTrigger && !s.isController;
        if (s.object && !carriedSolid) return FromBtTransform(s.object->getWorldTransform());
        if (s.owner && s.owner->state_.body) {
            const BodyState& b = s.owner->state_;
            const Pose body = FromBtTransform(b.body->getWorldTransform());
            // Without a compound the body's object holds the shape directly, so its world
            // transform is already the shape's frame.
            if (!b.compound) return body;
            // The object's pose has comFrame in it, so that is undone before the collider's place
            // in the body is applied. With no rotations, an object at (0, 5, 0), a comFrame at (0,
            // 1, 0) and a localToBody at (2, 0, 0) give (2, 4, 0).
            return Compose(body, Compose(Inverse(b.comFrame), s.localToBody));
        }
    }
    return ShapeFrame(c.transform(), c.Geometry());
}

// Fills in who was hit; distance, point and normal are set elsewhere. The transform is the body's
// when there is one, so a hit on a child collider names the body's object, and hit.collider tells
// which shape it was.
void PhysicsQueries::FillHit(RaycastHit& hit, Collider& c) {
    Rigidbody* body = c.state_.inSimulation ? c.state_.owner : nullptr;
    hit.collider = Ref<Collider>(&c);
    hit.rigidbody = Ref<Rigidbody>(body);
    hit.transform = Ref<Transform>(body ? &body->transform() : &c.transform());
}

// Measures in the collider's frame, which turns and shifts but does not scale, so the distance
// found there is also the world distance as long as `direction` is a unit vector. On a miss `hit`
// is left as it was.
bool PhysicsQueries::RayCollider(const Collider& c, const Vector3& origin, const Vector3& direction,
                                 float maxDistance, RaycastHit& hit) {
    const ColliderState& s = c.state_;
    const Pose frame = ColliderWorldFrame(c);
    const Quaternion toLocal = Quaternion::Inverse(frame.rotation);
    const Vector3 o = toLocal * (origin - frame.position);
    const Vector3 d = toLocal * direction;
    float t = 0.0f;
    Vector3 n;
    // Goes into the hit as -1 unless RayShape sets a triangle.
    int triangle = -1;
    if (!RayShape(s.geometry, s, o, d, maxDistance, t, n, triangle)) return false;
    hit.distance = t;
    // Worked out on the world ray, so it needs no way back from the local frame: origin (1, 0, 0),
    // direction (0, 0, 1) and t = 4 give (1, 0, 4).
    hit.point = origin + direction * t;
    hit.normal = (frame.rotation * n).Normalized();
    hit.triangleIndex = triangle;
    return true;
}

namespace {

// Takes the broadphase's candidates for one ray and keeps the nearest hit or all of them. It
// refers to the queries and the filter without owning them, so it must not outlive the call that
// made it. With `all` set, `hits` must point to a list before the ray test starts, as Test writes
// through it.
struct RayCallback final : btBroadphaseRayCallback {
    RayCallback(const PhysicsQueries& queries, const PhysicsQueries::QueryFilter& filter,
                const Vector3& origin, const Vector3& direction, float length, bool all)
        : queries(queries),
          filter(filter),
          origin(origin),
          direction(direction),
          length(length),
          all(all) {
        // The broadphase's box tests read these fields, and they have to be filled in here because
        // its rayTest is called directly. A zero component gets a huge inverse in place of a
        // division by zero: direction (0, 0, -1) gives inverses (BT_LARGE_FLOAT, BT_LARGE_FLOAT,
        // -1) and signs (0, 0, 1).
        const btVector3 d = ToBt(direction);
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = d[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / d[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        // The direction is a unit vector, so the ray's parameter is a distance and its reach is
        // the length.
        m_lambda_max = length;
    }
    bool process(const btBroadphaseProxy* proxy) override;
    void Test(Collider& c);

    const PhysicsQueries& queries;
    const PhysicsQueries::QueryFilter& filter;
    Vector3 origin, direction;
    float length;
    bool all;
    bool found = false;
    RaycastHit best;
    std::vector<RaycastHit>* hits = nullptr;  // every hit, when `all`
};

}  // namespace

// The user index says what type the user pointer holds, so it must be checked before the cast. A
// body hands on all its solids, since the broadphase knows only the box around the whole body.
// Objects with other tags are passed over.
void PhysicsQueries::RayObject(const btCollisionObject* o,
                               const std::function<void(Collider&)>& test) {
    if (o->getUserIndex() == kColliderTag) {
        test(*static_cast<Collider*>(o->getUserPointer()));
    } else if (o->getUserIndex() == kBodyTag) {
        for (Collider* c : static_cast<const Rigidbody*>(o->getUserPointer())->state_.solids)
            test(*c);
    }
}

// The ray has met only the candidate's bounding box so far; Test makes the exact measurement.
bool RayCallback::process(const btBroadphaseProxy* proxy) {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    PhysicsQueries::RayObject(o, [this](Collider& c) { Test(c); });
    return true;
}

void RayCallback::Test(Collider& c) {
    if (!queries.PassesFilter(c, filter)) return;
    RaycastHit hit;
    // Once there is a nearest hit, later colliders are measured only up to it: on a ray of 100
    // with a hit at 12, the next is tested to 12. With `all` the limit stays the full length, as
    // farther hits are wanted too.
    const float limit = all || !found ? length : best.distance;
    if (!PhysicsQueries::RayCollider(c, origin, direction, limit, hit)) return;
    PhysicsQueries::FillHit(hit, c);
    if (all) {
        hits->push_back(std::move(hit));
    } else if (!found || hit.distance < best.distance) {
        // The comparison is strict, so of two hits at the same distance the one met first stays.
        best = std::move(hit);
        found = true;
        // Shortens the reach offered to the broadphase. The result does not depend on it, because
        // the limit above already holds back farther colliders.
        m_lambda_max = best.distance;
    }
}

// Finds the nearest hit. The direction may have any usable length: (0, 0, 5) with a maxDistance of
// 10 reaches 10, not 50. `hit` may be null when only the answer matters, and a miss leaves it
// untouched.
bool PhysicsQueries::RayQuery(const Vector3& origin, const Vector3& direction, float maxDistance,
                              const QueryFilter& filter, RaycastHit* hit) const {
    const Vector3 d = Vector3::Normalize(direction);
    // Written as a negated comparison so that NaN is turned down along with negative distances; 0
    // is allowed.
    if (d == Vector3::zero || !(maxDistance >= 0.0f)) return false;
    const float length = std::min(maxDistance, kMaxRayLength);
    RayCallback cb(*this, filter, origin, d, length, false);
    world_.getBroadphase()->rayTest(ToBt(origin), ToBt(origin + d * length), cb);
    if (cb.found && hit) *hit = cb.best;
    return cb.found;
}

std::vector<RaycastHit> PhysicsQueries::RayQueryAll(const Vector3& origin, const Vector3& direction,
                                                    float maxDistance,
                                                    const QueryFilter& filter) const {
    std::vector<RaycastHit> hits;
    RayQueryAll(origin, direction, maxDistance, filter, hits);
    return hits;
}

void PhysicsQueries::RayQueryAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                 const QueryFilter& filter, std::vector<RaycastHit>& hits) const {
    // Cleared before the input checks, so a rejected ray leaves an empty list and not the hits of
    // an earlier call.
    hits.clear();
    const Vector3 d = Vector3::Normalize(direction);
    if (d == Vector3::zero || !(maxDistance >= 0.0f)) return;
    const float length = std::min(maxDistance, kMaxRayLength);
    RayCallback cb(*this, filter, origin, d, length, true);
    cb.hits = &hits;
    world_.getBroadphase()->rayTest(ToBt(origin), ToBt(origin + d * length), cb);
    // Nearest first, hits at one distance in the order the broadphase met them. A ray meets a
    // handful of colliders, and sorting those in place spares the buffer a stable sort borrows.
    const auto nearer = [](const RaycastHit& a, const RaycastHit& b) {
        return a.distance < b.distance;
    };
    if (hits.size() <= 16) {
        // An insertion sort: each hit is rotated to just after the last one that is not farther,
        // which keeps ties in order. Distances 3, 1, 3, 2 become 1, 3, 3, 2 and then 1, 2, 3, 3.
        for (auto it = hits.begin(); it != hits.end(); ++it)
            std::rotate(std::upper_bound(hits.begin(), it, *it, nearer), it, it + 1);
    } else {
        std::stable_sort(hits.begin(), hits.end(), nearer);
    }
}

// --- sweeps ---------------------------------------------------------------------------------

namespace {

// Turns Bullet's sweep results into SweepResults. Given an empty list, closestOnly leaves at most
// the nearest hit in it; otherwise each collider met gets one entry. A result that is turned down
// returns the closest fraction unchanged, so it does not shorten the sweep for others.
struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
    SweepCallback(const std::function<bool(Collider&)>& accept, const Vector3& direction,
                  float distance, std::vector<SweepResult>& out, bool closestOnly,
                  bool ignoreSeparating)
        : accept(accept),
          direction(direction),
          distance(distance),
          out(out),
          closestOnly(closestOnly),
          ignoreSeparating(ignoreSeparating) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // Filter what can be filtered before Bullet measures anything.
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == kColliderTag)
            return accept(*static_cast<Collider*>(o->getUserPointer()));
        // A body may carry colliders that `accept` refuses beside ones it allows, so it passes
        // here and addSingleResult asks about the collider actually met.
        return o->getUserIndex() == kBodyTag;
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        Collider* c = PhysicsQueries::ResolveSweep(r.m_hitCollisionObject, r.m_localShapeInfo);
        if (!c || !accept(*c)) return m_closestHitFraction;
        Vector3 normal =
            FromBt(normalInWorld ? r.m_hitNormalLocal
                                 : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                       r.m_hitNormalLocal);
        normal = normal.Normalized();
        // A surface met by a sweep faces it.
        if (Vector3::Dot(normal, direction) > 0.0f) normal = -normal;
        // The normal already faces the sweep, so what this drops are surfaces the shape slides
        // along: moving along X over a floor whose normal is Y gives 0, which is above -0.0001.
        if (ignoreSeparating && Vector3::Dot(normal, direction) > -1e-4f)
            return m_closestHitFraction;
        // The fraction is of the whole path: 0.25 of a sweep of 8 is a distance of 2.
        SweepResult hit{c, r.m_hitFraction * distance, FromBt(r.m_hitPointLocal), normal};
        if (closestOnly) {
            if (out.empty()) {
                out.push_back(hit);
            } else if (hit.distance < out[0].distance) {
                out[0] = hit;
            } else {
                return m_closestHitFraction;
            }
            // Lowering the fraction lets Bullet skip whatever lies farther along. The other mode
            // leaves it alone, or colliders behind the nearest would be lost.
            m_closestHitFraction = r.m_hitFraction;
            return m_closestHitFraction;
        }
        // One collider can be met at several places, such as several triangles of a mesh, so its
        // nearest result is kept.
        for (auto& existing : out) {
            if (existing.collider == c) {
                if (hit.distance < existing.distance) existing = hit;
                return m_closestHitFraction;
            }
        }
        out.push_back(hit);
        return m_closestHitFraction;
    }

    const std::function<bool(Collider&)>& accept;
    Vector3 direction;
    float distance;
    std::vector<SweepResult>& out;
    bool closestOnly;
    bool ignoreSeparating;
};

// Collects the colliders in contact with the query object. Contact distance is negative where
// shapes overlap, so a tolerance of 0.0001 also takes shapes that barely touch, while -0.0001 asks
// for real overlap. `pushes` gets an entry for each accepted contact, so a collider may be there
// several times though `out` has it once.
struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
    OverlapCallback(const btCollisionObject& query, const std::function<bool(Collider&)>& accept,
                    float tolerance, std::vector<Collider*>& out, bool firstOnly,
                    std::vector<std::pair<Collider*, Vector3>>* pushes)
        : query(query),
          accept(accept),
          tolerance(tolerance),
          out(out),
          firstOnly(firstOnly),
          pushes(pushes) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // Skips the remaining objects once something is found. A body already being tested can
        // still add more of its colliders, so the list may end up with more than one.
        if (firstOnly && !out.empty()) return false;
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == &query) return false;
        if (o->getUserIndex() == kColliderTag)
            return accept(*static_cast<Collider*>(o->getUserPointer()));
        return o->getUserIndex() == kBodyTag;
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        const bool queryIsFirst = w0->getCollisionObject() == &query;
        const btCollisionObjectWrapper* other = queryIsFirst ? w1 : w0;
        if (cp.getDistance() > tolerance) return 0.0f;
        Collider* c = PhysicsQueries::ColliderOf(other);
        // A lone collider's object was accepted before Bullet tested it; a body's colliders are
        // told apart only here.
        if (!c || (other->getCollisionObject()->getUserIndex() != kColliderTag && !accept(*c)))
            return 0.0f;
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
        if (pushes) {
            // Bullet's normal points out of the second object into the first.
            const Vector3 n = FromBt(cp.m_normalWorldOnB) * (queryIsFirst ? 1.0f : -1.0f);
            // The normal now points toward the query, so the push moves the query out: a distance
            // of -0.02 with normal (0, 1, 0) gives (0, 0.02, 0).
            pushes->push_back({c, n * -cp.getDistance()});
        }
        return 0.0f;
    }

    const btCollisionObject& query;
    const std::function<bool(Collider&)>& accept;
    float tolerance;
    std::vector<Collider*>& out;
    bool firstOnly;
    std::vector<std::pair<Collider*, Vector3>>* pushes;
};

}  // namespace

// Climbs from the shape in contact through its parents until one has a user pointer, so a user
// pointer on a shape in this world has to be a Collider. If none has one, the object's tag
// decides, and a body gives an answer only when it has exactly one solid. Otherwise the result is
// null, which callers must expect.
Collider* PhysicsQueries::ColliderOf(const btCollisionObjectWrapper* w) {
    for (const btCollisionObjectWrapper* x = w; x; x = x->m_parent) {
        if (void* p = x->getCollisionShape()->getUserPointer()) return static_cast<Collider*>(p);
    }
    const btCollisionObject* o = w->getCollisionObject();
    if (o->getUserIndex() == kColliderTag) return static_cast<Collider*>(o->getUserPointer());
    if (o->getUserIndex() == kBodyTag) {
        const BodyState& s = static_cast<const Rigidbody*>(o->getUserPointer())->state_;
        if (s.solids.size() == 1) return s.solids[0];
    }
    return nullptr;
}

Collider* PhysicsQueries::ResolveSweep(const btCollisionObject* o,
                                       const btCollisionWorld::LocalShapeInfo* info) {
    if (o->getUserIndex() == kColliderTag) return static_cast<Collider*>(o->getUserPointer());
    if (o->getUserIndex() != kBodyTag) return nullptr;
    const BodyState& s = static_cast<const Rigidbody*>(o->getUserPointer())->state_;
    if (!s.compound) return s.solids.empty() ? nullptr : s.solids[0];
    // Bullet reports a compound's convex child with shape part -1 and the child's index as the
    // triangle index, so solids must keep the order of the compound's children: part -1 with index
    // 2 is solids[2]. A mesh child reports its own part and triangle, fails this test and falls
    // through to concaveChild.
    if (info && info->m_shapePart < 0 && info->m_triangleIndex >= 0 &&
        info->m_triangleIndex < static_cast<int>(s.solids.size())) {
        return s.solids[static_cast<std::size_t>(info->m_triangleIndex)];
    }
    return s.concaveChild;
}

// The end pose copies the start's rotation, so the shape slides without turning. `out` is not
// cleared, and with closestOnly an entry already in it is one that new hits have to beat.
void PhysicsQueries::Sweep(const btConvexShape& shape, const btTransform& from,
                           const Vector3& direction, float distance,
                           const std::function<bool(Collider&)>& accept,
                           std::vector<SweepResult>& out, bool closestOnly, bool ignoreSeparating) {
    btTransform to = from;
    to.setOrigin(from.getOrigin() + ToBt(direction * distance));
    SweepCallback cb(accept, direction, distance, out, closestOnly, ignoreSeparating);
    world_.convexSweepTest(&shape, from, to, cb, 0.0f);
}

// `accept` must not start another overlap: that would move the shared probe and take its shape
// away in the middle of this test. `out` is not cleared, so with firstOnly a list that already
// holds something stops the search at once.
void PhysicsQueries::Overlaps(btCollisionShape& shape, const btTransform& pose,
                              const std::function<bool(Collider&)>& accept, float tolerance,
                              std::vector<Collider*>& out, bool firstOnly,
                              std::vector<std::pair<Collider*, Vector3>>* pushes) {
    btCollisionObject& query = overlapProbe_;
    query.setCollisionShape(&shape);
    query.setWorldTransform(pose);
    OverlapCallback cb(query, accept, tolerance, out, firstOnly, pushes);
    world_.contactTest(&query, cb);
    query.setCollisionShape(nullptr);  // the shape is the caller's, and goes with the call
}

namespace {

// The cast shape for two cap centres: a sphere, or a capsule lying along them.
struct CastShape {
    std::unique_ptr<btConvexShape> shape;
    btTransform pose;
};

// Bullet's capsule lies along Y, and its height is the distance between the cap centres. Points
// (0, 0, 0) and (0, 0, 2) with radius 0.5 give height 2 and a centre at (0, 0, 1), turned from Y
// to Z; end to end it is 3 long.
CastShape MakeCastShape(const Vector3& p1, const Vector3& p2, float radius) {
    CastShape cast;
    const Vector3 axis = p2 - p1;
    const float length = axis.Magnitude();
    cast.pose.setIdentity();
    cast.pose.setOrigin(ToBt((p1 + p2) * 0.5f));
    // Points this close give no usable axis, and dividing by their distance could be a division by
    // zero.
    if (length < 1e-6f) {
        cast.shape = std::make_unique<btSphereShape>(radius);
    } else {
        cast.shape = std::make_unique<btCapsuleShape>(radius, length);
        cast.pose.setRotation(ToBt(Quaternion::FromToRotation(Vector3::up, axis / length)));
    }
    return cast;
}

}  // namespace

// Runs in two passes: an overlap at the start pose lists what to leave out, then the sweep gathers
// one hit for each remaining collider, sorted nearest first. A zero direction, a radius that is
// not above 0 or a negative or NaN distance gives an empty list.
std::vector<RaycastHit> PhysicsQueries::ShapeCastAll(const Vector3& point1, const Vector3& point2,
                                                     float radius, const Vector3& direction,
                                                     float maxDistance, const QueryFilter& filter) {
    const Vector3 d = Vector3::Normalize(direction);
    if (d == Vector3::zero || !(radius > 0.0f) || !(maxDistance >= 0.0f)) return {};
    CastShape cast = MakeCastShape(point1, point2, radius);
    // Colliders the shape starts in are not reported, as with rays.
    std::vector<Collider*> inside;
    auto accept = [&](Collider& c) { return PassesFilter(c, filter); };
    // The negative tolerance lists only colliders overlapped by more than 0.0001, so one that the
    // shape merely touches at the start can still be hit.
    Overlaps(*cast.shape, cast.pose, accept, -1e-4f, inside, false);
    auto acceptOutside = [&](Collider& c) {
        return PassesFilter(c, filter) &&
               std::find(inside.begin(), inside.end(), &c) == inside.end();
    };
    std::vector<SweepResult> results;
    Sweep(*cast.shape, cast.pose, d, std::min(maxDistance, kMaxSweepLength), acceptOutside, results,
          false, false);
    std::vector<RaycastHit> hits;
    hits.reserve(results.size());
    for (const auto& r : results) {
        RaycastHit hit;
        hit.point = r.point;
        hit.normal = r.normal;
        hit.distance = r.distance;
        FillHit(hit, *r.collider);
        hits.push_back(std::move(hit));
    }
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        return a.distance < b.distance;
    });
    return hits;
}

namespace {

// Ordering by InstanceId keeps the list's order independent of the order in which Bullet reports
// contacts.
void SortByCreation(std::vector<Collider*>& colliders) {
    std::sort(colliders.begin(), colliders.end(), [](const Collider* a, const Collider* b) {
        return a->InstanceId() < b->InstanceId();
    });
}

}  // namespace

std::vector<Collider*> PhysicsQueries::OverlapSphere(const Vector3& position, float radius,
                                                     const QueryFilter& filter, bool firstOnly) {
    std::vector<Collider*> out;
    // Turns down negative and NaN radii. A radius of 0 goes on as 0.000001, in effect a test of a
    // point.
    if (!(radius >= 0.0f)) return out;
    btSphereShape sphere(std::max(radius, 1e-6f));
    btTransform pose;
    pose.setIdentity();
    pose.setOrigin(ToBt(position));
    Overlaps(
        sphere, pose, [&](Collider& c) { return PassesFilter(c, filter); }, 1e-4f, out, firstOnly);
    SortByCreation(out);
    return out;
}

std::vector<Collider*> PhysicsQueries::OverlapCapsule(const Vector3& point0, const Vector3& point1,
                                                      float radius, const QueryFilter& filter,
                                                      bool firstOnly) {
    std::vector<Collider*> out;
    if (!(radius >= 0.0f)) return out;
    CastShape cast = MakeCastShape(point0, point1, std::max(radius, 1e-6f));
    Overlaps(
        *cast.shape, cast.pose, [&](Collider& c) { return PassesFilter(c, filter); }, 1e-4f, out,
        firstOnly);
    SortByCreation(out);
    return out;
}

std::vector<Collider*> PhysicsQueries::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                                  const Quaternion& orientation,
                                                  const QueryFilter& filter, bool firstOnly) {
    std::vector<Collider*> out;
    // Negative half extents count by their size, and a zero one becomes 0.000001, so a flat box
    // still works as a thin plate.
    const Vector3 e{std::max(Mathf::Abs(halfExtents.x), 1e-6f),
                    std::max(Mathf::Abs(halfExtents.y), 1e-6f),
                    std::max(Mathf::Abs(halfExtents.z), 1e-6f)};
    btBoxShape box(ToBt(e));
    // Bullet counts the margin as part of the box, so it has to stay below the thinnest half
    // extent. Half extents of (1, 0.01, 1) allow at most 0.0025.
    box.setMargin(std::min({kBoxMargin, e.x * 0.25f, e.y * 0.25f, e.z * 0.25f}));
    btTransform pose(ToBt(orientation), ToBt(center));
    Overlaps(
        box, pose, [&](Collider& c) { return PassesFilter(c, filter); }, 1e-4f, out, firstOnly);
    SortByCreation(out);
    return out;
}

}  // namespace engine::detail
