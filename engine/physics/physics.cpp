/*
 * Forwards the static physics calls to the physics of the current world, and holds that world's
 * collision-ignore settings. A query's layer mask and trigger rule are packed into one filter, and
 * the many overloads come down to a few world queries: ray, swept shape and overlap. Ignore
 * settings are stored in the world's filter at once, while the colliders concerned are only
 * marked, to be taken up when the bodies next sync their layers. ClosestPoint is the exception
 * that needs no world, as it works from the collider's geometry alone.
 */
#include "engine/physics/physics.h"

#include <algorithm>

#include "engine/physics/physics_internal.h"

namespace engine {

using namespace detail;

// --- the world's settings -----------------------------------------------------------------------

void PhysicsWorld::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
    // A null, a destroyed collider or a collider paired with itself is passed over silently.
    if (!a || !b || a == b || !a->Alive() || !b->Alive()) return;
    // A false result from the filter leaves both colliders unmarked, so Bullet isn't made to
    // search for their pairs again for nothing.
    if (!impl_->filter.IgnorePair(*a, *b, ignore)) return;
    // Bullet keeps pairs it has found; both sides look for their pairs again.
    a->state_.filterDirty = true;
    b->state_.filterDirty = true;
}

// Answers false for a null or destroyed collider, the same cases in which setting the pair does
// nothing.
bool PhysicsWorld::GetIgnoreCollision(const Collider* a, const Collider* b) const {
    if (!a || !b || !a->Alive() || !b->Alive()) return false;
    return impl_->filter.PairIgnored(*a, *b);
}

// Both layers must lie in 0 to 31, one for each bit of a 32-bit mask; anything else is ignored.
// Giving the same layer twice is allowed and sets how that layer meets itself.
void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return;
    Impl& w = *impl_;
    if (!w.filter.IgnoreLayers(layer1, layer2, ignore)) return;
    // Walks every registered collider, so this costs more the larger the scene is; it is meant for
    // settings rather than for calls in every frame.
    for (Collider* c : w.bodies.Colliders()) {
        // This is the layer last recorded for the collider. If its object has changed layer since,
        // PhysicsBodies::SyncLayers sees the difference by itself, so missing it here does no
        // harm.
        const int layer = c->state_.layer;
        if (layer == layer1 || layer == layer2) c->state_.filterDirty = true;
    }
}

// Layers out of range count as not ignored.
bool PhysicsWorld::GetIgnoreLayerCollision(int layer1, int layer2) const {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
    return impl_->filter.LayersIgnored(layer1, layer2);
}

// --- the facade ---------------------------------------------------------------------------------

namespace {

// Looked up on every call instead of being kept, so the facade follows a change of current world.
// There has to be a current world, since the pointer is dereferenced unchecked.
PhysicsWorld& Current() {
    return PhysicsWorld::Of(*World::Current());
}

// Turns the two loose arguments of the public calls into the one filter the world's queries take.
PhysicsWorld::QueryFilter Filter(int layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld::QueryFilter filter;
    filter.layerMask = layerMask;
    filter.triggers = triggers;
    return filter;
}

}  // namespace

Vector3 Physics::Gravity() {
    return Current().Gravity();
}
void Physics::SetGravity(const Vector3& gravity) {
    Current().SetGravity(gravity);
}
bool Physics::QueriesHitTriggers() {
    return Current().QueriesHitTriggers();
}
void Physics::SetQueriesHitTriggers(bool hit) {
    Current().SetQueriesHitTriggers(hit);
}
float Physics::BounceThreshold() {
    return Current().BounceThreshold();
}
void Physics::SetBounceThreshold(float speed) {
    Current().SetBounceThreshold(speed);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
    // The null in the last place means that only the yes or no is wanted, not the details of the
    // hit.
    return Current().Raycast(origin, direction, maxDistance, Filter(layerMask, triggers), nullptr);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    return Current().Raycast(origin, direction, maxDistance, Filter(layerMask, triggers), &hit);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    // The ray overloads only unpack origin and direction, so a change to the query itself belongs
    // in the origin and direction forms.
    return Raycast(ray.origin, ray.direction, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
    return Current().RaycastAll(origin, direction, maxDistance, Filter(layerMask, triggers));
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
    return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, triggers);
}

void Physics::RaycastAll(const Ray& ray, std::vector<RaycastHit>& hits, float maxDistance,
                         int layerMask, QueryTriggerInteraction triggers) {
    // Hands the caller's own list down, so its storage can be used again; the other forms return a
    // new list.
    Current().RaycastAll(ray.origin, ray.direction, maxDistance, Filter(layerMask, triggers), hits);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, int layerMask,
                       QueryTriggerInteraction triggers) {
    // The distance limit is the segment's length, so nothing beyond `end` counts. From (0, 0, 0)
    // to (0, 0, 5) this is a ray along z that stops after 5.
    return Raycast(start, end - start, (end - start).Magnitude(), layerMask, triggers);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, int layerMask,
                       QueryTriggerInteraction triggers) {
    return Raycast(start, end - start, hit, (end - start).Magnitude(), layerMask, triggers);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                         RaycastHit& hit, float maxDistance, int layerMask,
                         QueryTriggerInteraction triggers) {
    // A sphere is swept as a capsule whose two cap centres coincide, so sphere and capsule casts
    // share one path in the world.
    return Current().ShapeCast(origin, origin, radius, direction, maxDistance,
                               Filter(layerMask, triggers), &hit);
}

bool Physics::SphereCast(const Ray& ray, float radius, float maxDistance, int layerMask,
                         QueryTriggerInteraction triggers) {
    return Current().ShapeCast(ray.origin, ray.origin, radius, ray.direction, maxDistance,
                               Filter(layerMask, triggers), nullptr);
}

bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance,
                         int layerMask, QueryTriggerInteraction triggers) {
    return SphereCast(ray.origin, radius, ray.direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::SphereCastAll(const Vector3& origin, float radius,
                                               const Vector3& direction, float maxDistance,
                                               int layerMask, QueryTriggerInteraction triggers) {
    // The origin is passed twice for the same reason as in SphereCast.
    return Current().ShapeCastAll(origin, origin, radius, direction, maxDistance,
                                  Filter(layerMask, triggers));
}

std::vector<RaycastHit> Physics::SphereCastAll(const Ray& ray, float radius, float maxDistance,
                                               int layerMask, QueryTriggerInteraction triggers) {
    return SphereCastAll(ray.origin, radius, ray.direction, maxDistance, layerMask, triggers);
}

bool Physics::CapsuleCast(const Vector3& point1, const Vector3& point2, float radius,
                          const Vector3& direction, float maxDistance, int layerMask,
                          QueryTriggerInteraction triggers) {
    return Current().ShapeCast(point1, point2, radius, direction, maxDistance,
                               Filter(layerMask, triggers), nullptr);
}

bool Physics::CapsuleCast(const Vector3& point1, const Vector3& point2, float radius,
                          const Vector3& direction, RaycastHit& hit, float maxDistance,
                          int layerMask, QueryTriggerInteraction triggers) {
    return Current().ShapeCast(point1, point2, radius, direction, maxDistance,
                               Filter(layerMask, triggers), &hit);
}

std::vector<RaycastHit> Physics::CapsuleCastAll(const Vector3& point1, const Vector3& point2,
                                                float radius, const Vector3& direction,
                                                float maxDistance, int layerMask,
                                                QueryTriggerInteraction triggers) {
    return Current().ShapeCastAll(point1, point2, radius, direction, maxDistance,
                                  Filter(layerMask, triggers));
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& position, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
    // Returns raw pointers into the world, so a collider destroyed afterwards leaves a dangling
    // entry in the caller's list.
    return Current().OverlapSphere(position, radius, Filter(layerMask, triggers));
}

std::vector<Collider*> Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                           const Quaternion& orientation, int layerMask,
                                           QueryTriggerInteraction triggers) {
    return Current().OverlapBox(center, halfExtents, orientation, Filter(layerMask, triggers));
}

std::vector<Collider*> Physics::OverlapCapsule(const Vector3& point0, const Vector3& point1,
                                               float radius, int layerMask,
                                               QueryTriggerInteraction triggers) {
    return Current().OverlapCapsule(point0, point1, radius, Filter(layerMask, triggers));
}

bool Physics::CheckSphere(const Vector3& position, float radius, int layerMask,
                          QueryTriggerInteraction triggers) {
    // Runs the overlap query and asks only whether anything came back. The default masks differ:
    // by default OverlapSphere takes all layers, but CheckSphere leaves out the ignore-raycast
    // layer, so the two can disagree about the same sphere.
    return !Current().OverlapSphere(position, radius, Filter(layerMask, triggers), true).empty();
}

bool Physics::CheckBox(const Vector3& center, const Vector3& halfExtents,
                       const Quaternion& orientation, int layerMask,
                       QueryTriggerInteraction triggers) {
    return !Current()
                .OverlapBox(center, halfExtents, orientation, Filter(layerMask, triggers), true)
                .empty();
}

bool Physics::CheckCapsule(const Vector3& start, const Vector3& end, float radius, int layerMask,
                           QueryTriggerInteraction triggers) {
    return !Current().OverlapCapsule(start, end, radius, Filter(layerMask, triggers), true).empty();
}

// Places the collider's shape at the given pose, takes the point into the shape's frame, finds the
// nearest point there and brings it back. The collider's position and rotation in the scene are
// replaced by the given ones.
Vector3 Physics::ClosestPoint(const Vector3& point, const Collider& collider,
                              const Vector3& position, const Quaternion& rotation) {
    const ColliderGeometry g = collider.Geometry();
    // An empty shape has no nearest point, so the question's own point is the answer.
    if (ShapeIsEmpty(g)) return point;
    // The collider's shape frame, moved from its transform's pose to the one asked about.
    const Pose asked{position + rotation * g.center, g.upright ? Quaternion::identity : rotation};
    // The inverse pose: subtract the position first, then undo the rotation. An upright shape has
    // no rotation to undo, though its centre offset still turns with the one asked for.
    const Vector3 local = Quaternion::Inverse(asked.rotation) * (point - asked.position);
    bool inside = false;
    const Vector3 q = ClosestPointShape(g, collider.state_, local, inside);
    // A point inside comes back unchanged, not pushed out to the surface, so a caller can tell
    // "inside" by comparing it with what was passed in.
    return inside ? point : asked.position + asked.rotation * q;
}

void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
    // Null and destroyed colliders are sorted out by the world's version, so no check is needed
    // here.
    Current().IgnoreCollision(a, b, ignore);
}

bool Physics::GetIgnoreCollision(const Collider* a, const Collider* b) {
    return Current().GetIgnoreCollision(a, b);
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    Current().IgnoreLayerCollision(layer1, layer2, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    return Current().GetIgnoreLayerCollision(layer1, layer2);
}

}  // namespace engine
