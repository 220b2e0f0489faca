#include <algorithm>

#include "engine/core/world.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_internal.h"

namespace engine {

using namespace detail;

namespace detail {

PairClass ClassifyPair(Side a, bool triggerA, Side b, bool triggerB) {
    if (a == Side::Static && b == Side::Static) return PairClass::None;
    if (triggerA || triggerB) return PairClass::Trigger;
    if (a == Side::Dynamic || b == Side::Dynamic) return PairClass::Collision;
    return PairClass::None;
}

}  // namespace detail

namespace {

// The lone collider a Bullet object stands for, or nullptr for a compound body.
Collider* SingleCollider(const btCollisionObject* o) {
    if (o->getUserIndex() == kColliderTag) return static_cast<Collider*>(o->getUserPointer());
    return nullptr;
}

bool IsPhysicsComponent(const Component* c) {
    return dynamic_cast<const Collider*>(c) || dynamic_cast<const Rigidbody*>(c) ||
           dynamic_cast<const Joint*>(c);
}

const PhysicMaterial& MaterialOf(const Collider& c) {
    static const PhysicMaterial fallback;
    const PhysicMaterial* m = c.Material().Get();
    return m ? *m : fallback;
}

// Whether two objects overlap where they are now. A manifold keeps points from earlier steps
// until they are a contact-breaking distance apart, so a trigger going by its manifold alone
// would report its exit centimetres after the shapes parted (and stays meanwhile).
struct OverlapTest final : btCollisionWorld::ContactResultCallback {
    bool overlap = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (cp.getDistance() < 0.0f) overlap = true;
        return 0.0f;
    }
};

// Static friction while the surfaces rest on each other, dynamic once they slide.
float FrictionAt(const btManifoldPoint& p, const btCollisionObject* o0, const btCollisionObject* o1,
                 float resting, float sliding) {
    if (resting == sliding) return sliding;
    btVector3 v(0, 0, 0);
    if (const btRigidBody* rb = btRigidBody::upcast(o0))
        v += rb->getVelocityInLocalPoint(p.getPositionWorldOnA() - rb->getCenterOfMassPosition());
    if (const btRigidBody* rb = btRigidBody::upcast(o1))
        v -= rb->getVelocityInLocalPoint(p.getPositionWorldOnB() - rb->getCenterOfMassPosition());
    const btVector3 tangent = v - p.m_normalWorldOnB * v.dot(p.m_normalWorldOnB);
    return tangent.length2() > kSlidingSpeed * kSlidingSpeed ? sliding : resting;
}

}  // namespace

// --- the Bullet world and its hooks -----------------------------------------------------------

namespace {

struct PairFilter final : btOverlapFilterCallback {
    explicit PairFilter(PhysicsWorld::Impl& impl) : impl(impl) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    PhysicsWorld::Impl& impl;
};

// Kinematic bodies reach their MovePosition/MoveRotation target at the start of Bullet's step
// (that is how Bullet gives them their velocity). Joints solved then would compare the mover's
// end-of-step pose with the held body's start-of-step pose and keep the held body a step ahead;
// during the solve the movers are put back where they started, moving at their new velocity.
struct Dynamics final : btDiscreteDynamicsWorld {
    Dynamics(PhysicsWorld::Impl& impl, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
             btConstraintSolver* solver, btCollisionConfiguration* configuration)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), impl(impl) {}
    void solveConstraints(btContactSolverInfo& info) override {
        impl.joints.BeforeSolve(info.m_timeStep);
        btDiscreteDynamicsWorld::solveConstraints(info);
        impl.joints.AfterSolve();
    }
    PhysicsWorld::Impl& impl;
};

// Bullet solves a joint's soft row (one with a constraint force mixing) by iterations that only
// converge while the softness is below the row's inverse mass, so a drive soft enough for its
// body would swing the solver apart. Drives mark their rows with a negative softness (see
// JointKind::Servo); those rows are set up as soft contacts are, which settle in one pass.
struct Solver final : btSequentialImpulseConstraintSolver {
    void convertJoints(btTypedConstraint** constraints, int count,
                       const btContactSolverInfo& info) override {
        btSequentialImpulseConstraintSolver::convertJoints(constraints, count, info);
        for (int i = 0; i < m_tmpSolverNonContactConstraintPool.size(); ++i) {
            btSolverConstraint& row = m_tmpSolverNonContactConstraintPool[i];
            if (row.m_cfm >= 0.0f || row.m_jacDiagABInv <= 0.0f) continue;
            const btScalar softness = -row.m_cfm;
            const btScalar inverse = 1.0f / (1.0f / row.m_jacDiagABInv + softness);
            row.m_rhs *= inverse / row.m_jacDiagABInv;
            row.m_jacDiagABInv = inverse;
            row.m_cfm = softness * inverse;
        }
    }
};

}  // namespace

bool PhysicsWorld::Impl::ChildPairHook(const btCollisionShape* s0, const btCollisionShape* s1) {
    auto* c0 = static_cast<Collider*>(s0->getUserPointer());
    auto* c1 = static_cast<Collider*>(s1->getUserPointer());
    if (!c0 || !c1 || !c0->state_.world) return true;
    return c0->state_.world->impl().ShouldCollide(*c0, *c1);
}

bool PhysicsWorld::Impl::ContactAddedHook(btManifoldPoint& cp, const btCollisionObjectWrapper* w0,
                                          int, int, const btCollisionObjectWrapper* w1, int, int) {
    Collider* c0 = PhysicsQueries::ColliderOf(w0);
    Collider* c1 = PhysicsQueries::ColliderOf(w1);
    if (!c0 || !c1) return true;
    if (!c0->Material() && !c1->Material()) {
        static const PhysicMaterial fallback;
        cp.m_combinedFriction = fallback.staticFriction;  // equal to the dynamic one
        cp.m_combinedRestitution = fallback.bounciness;
        return true;
    }
    const PhysicMaterial& m0 = MaterialOf(*c0);
    const PhysicMaterial& m1 = MaterialOf(*c1);
    // A point made while sliding (they are replaced as the surfaces move) slides from the start.
    cp.m_combinedFriction =
        FrictionAt(cp, w0->getCollisionObject(), w1->getCollisionObject(),
                   PhysicMaterial::Combine(m0.staticFriction, m1.staticFriction, m0.frictionCombine,
                                           m1.frictionCombine),
                   PhysicMaterial::Combine(m0.dynamicFriction, m1.dynamicFriction,
                                           m0.frictionCombine, m1.frictionCombine));
    cp.m_combinedRestitution =
        PhysicMaterial::Combine(m0.bounciness, m1.bounciness, m0.bounceCombine, m1.bounceCombine);
    return true;
}

PhysicsWorld::Impl::Impl(PhysicsWorld& owner)
    : owner(owner),
      configuration(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher(std::make_unique<btCollisionDispatcher>(configuration.get())),
      broadphase(std::make_unique<btDbvtBroadphase>()),
      solver(std::make_unique<Solver>()),
      dynamics(std::make_unique<Dynamics>(*this, dispatcher.get(), broadphase.get(), solver.get(),
                                          configuration.get())),
      bodies(*dynamics, *broadphase, *this),
      queries(*dynamics, owner),
      joints(*dynamics) {
    dynamics->setGravity(ToBt(gravity));
    // Static colliders don't move unless we move them, and then we update their bounds.
    dynamics->setForceUpdateAllAabbs(false);
    btContactSolverInfo& info = dynamics->getSolverInfo();
    // Solving contacts in a fixed order leans a stack of boxes the same way every iteration, so
    // columns creep and topple; a shuffled order (seeded per world, so runs repeat) does not.
    info.m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS | SOLVER_RANDMIZE_ORDER;
    info.m_numIterations = kWorldSolverIterations;
    info.m_restitutionVelocityThreshold = 2.0f;
    // Shallow overlaps (resting contacts, a stack pressing down) are pushed apart by the solver's
    // velocity, which keeps stacks standing; deeper ones (a fast impact sinking in during a step)
    // are moved apart without speed, so a ball that sank into the floor doesn't leave it faster
    // than it came.
    info.m_splitImpulsePenetrationThreshold = -0.01f;
    pairFilter = std::make_unique<PairFilter>(*this);
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(pairFilter.get());
    // Bullet's hooks are process-wide; ours only read the colliders they are handed.
    gCompoundChildShapePairCallback = &Impl::ChildPairHook;
    gCompoundCompoundChildShapePairCallback = &Impl::ChildPairHook;
    gContactAddedCallback = &Impl::ContactAddedHook;
}

// --- filtering --------------------------------------------------------------------------------

Side PhysicsWorld::Impl::SideOf(const Collider& c) const {
    const ColliderState& s = c.state_;
    if (s.isController) return Side::Controller;
    if (!s.owner) return Side::Static;
    return s.owner->isKinematic_ ? Side::Kinematic : Side::Dynamic;
}

bool PhysicsWorld::Impl::PairIgnored(const Collider& a, const Collider& b) const {
    if (a.state_.ignoreCount == 0 || b.state_.ignoreCount == 0) return false;
    const std::uint64_t x = a.InstanceId(), y = b.InstanceId();
    return ignoredPairs.contains({std::min(x, y), std::max(x, y)});
}

bool PhysicsWorld::Impl::ShouldCollide(const Collider& a, const Collider& b) const {
    if (&a == &b) return false;
    const ColliderState& sa = a.state_;
    const ColliderState& sb = b.state_;
    if (sa.owner && sa.owner == sb.owner) return false;
    if (sa.owner && !sa.owner->detectCollisions_) return false;
    if (sb.owner && !sb.owner->detectCollisions_) return false;
    auto ownObject = [](const Collider& controller, const Collider& other) {
        const GameObject& go = controller.gameObject();
        return &other.gameObject() == &go ||
               (other.state_.owner && &other.state_.owner->gameObject() == &go);
    };
    if (sa.isController) {
        if (!static_cast<const CharacterController&>(a).detectCollisions_ || ownObject(a, b))
            return false;
    }
    if (sb.isController) {
        if (!static_cast<const CharacterController&>(b).detectCollisions_ || ownObject(b, a))
            return false;
    }
    if (ClassifyPair(SideOf(a), sa.builtTrigger, SideOf(b), sb.builtTrigger) == PairClass::None)
        return false;
    if (LayersIgnored(sa.layer, sb.layer)) return false;
    return !PairIgnored(a, b);
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    return impl.NeedBroadphase(p0, p1);
}

bool PhysicsWorld::Impl::NeedBroadphase(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
    const int t0 = o0->getUserIndex(), t1 = o1->getUserIndex();
    if ((t0 != kBodyTag && t0 != kColliderTag) || (t1 != kBodyTag && t1 != kColliderTag)) {
        return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
               (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
    }
    auto single = [](const btCollisionObject* o) -> Collider* {
        if (Collider* c = SingleCollider(o)) return c;
        auto* rb = static_cast<Rigidbody*>(o->getUserPointer());
        const BodyState& s = rb->state_;
        return !s.compound && s.solids.size() == 1 ? s.solids[0] : nullptr;
    };
    Collider* c0 = single(o0);
    Collider* c1 = single(o1);
    if (c0 && c1) return ShouldCollide(*c0, *c1);
    // A compound body: the children are filtered one by one as Bullet reaches them.
    auto sideOfObject = [&](const btCollisionObject* o, Collider* c, bool& trigger,
                            const Rigidbody*& body) {
        if (c) {
            trigger = c->state_.builtTrigger;
            body = c->state_.owner;
            return SideOf(*c);
        }
        const auto* rb = static_cast<const Rigidbody*>(o->getUserPointer());
        trigger = false;
        body = rb;
        return rb->IsKinematic() ? Side::Kinematic : Side::Dynamic;
    };
    bool trigger0 = false, trigger1 = false;
    const Rigidbody* body0 = nullptr;
    const Rigidbody* body1 = nullptr;
    const Side s0 = sideOfObject(o0, c0, trigger0, body0);
    const Side s1 = sideOfObject(o1, c1, trigger1, body1);
    if (body0 && body0 == body1) return false;
    if ((body0 && !body0->DetectCollisions()) || (body1 && !body1->DetectCollisions()))
        return false;
    if (!c0 && static_cast<const Rigidbody*>(o0->getUserPointer())->state_.solids.empty())
        return false;
    if (!c1 && static_cast<const Rigidbody*>(o1->getUserPointer())->state_.solids.empty())
        return false;
    return ClassifyPair(s0, trigger0, s1, trigger1) != PairClass::None;
}

Collider* PhysicsWorld::Impl::ResolveSide(const btCollisionObject* o, int partId, int index) const {
    if (Collider* c = SingleCollider(o)) return c;
    if (o->getUserIndex() != kBodyTag) return nullptr;
    const BodyState& s = static_cast<const Rigidbody*>(o->getUserPointer())->state_;
    if (!s.compound) return s.solids.empty() ? nullptr : s.solids[0];
    if (partId < 0 && index >= 0) {
        // Through the compound itself: a collider disabled during this step has left `solids`
        // already but not yet the compound, so indices into `solids` may have shifted.
        const auto* compound = static_cast<const btCompoundShape*>(o->getCollisionShape());
        if (index >= compound->getNumChildShapes()) return nullptr;
        auto* c = static_cast<Collider*>(compound->getChildShape(index)->getUserPointer());
        return c && c->state_.inSimulation ? c : nullptr;
    }
    return s.concaveChild;
}

// --- contacts ---------------------------------------------------------------------------------

// Asked for both sides of every touching pair each step, so the answer is kept: most steps no
// component comes or goes anywhere, and then it is one comparison.
bool PhysicsWorld::Impl::MayReceive(Collider& c) {
    ColliderState& s = c.state_;
    const std::uint64_t anywhere = GameObject::ComponentChangesAnywhere();
    if (anywhere == s.receiverCheckedAnywhere && s.owner == s.receiverOwner) return s.mayReceive;
    const GameObject& go = c.gameObject();
    const GameObject* bodyObject =
        s.owner && &s.owner->gameObject() != &go ? &s.owner->gameObject() : nullptr;
    const std::uint64_t changes = go.ComponentChanges();
    const std::uint64_t bodyChanges = bodyObject ? bodyObject->ComponentChanges() : 0;
    const bool same = s.owner == s.receiverOwner && changes == s.receiverObjectChanges &&
                      bodyChanges == s.receiverBodyChanges;
    s.receiverCheckedAnywhere = anywhere;
    s.receiverOwner = s.owner;
    s.receiverObjectChanges = changes;
    s.receiverBodyChanges = bodyChanges;
    if (same) return s.mayReceive;
    auto any = [](const GameObject& object) {
        for (const auto& component : object.Components()) {
            if (dynamic_cast<const Behaviour*>(component.get()) &&
                !IsPhysicsComponent(component.get()))
                return true;
        }
        return false;
    };
    s.mayReceive = any(go) || (bodyObject && any(*bodyObject));
    return s.mayReceive;
}

void PhysicsWorld::Impl::Receivers(Collider& c, Rigidbody* body,
                                   std::vector<Ref<Behaviour>>& out) const {
    out.clear();
    auto collect = [&out](const GameObject& object) {
        for (const auto& component : object.Components()) {
            auto* b = dynamic_cast<Behaviour*>(component.get());
            if (b && !IsPhysicsComponent(b) && b->IsActiveAndEnabled()) out.emplace_back(b);
        }
    };
    collect(c.gameObject());
    if (body && &body->gameObject() != &c.gameObject()) collect(body->gameObject());
}

// As Receivers, but the behaviours that could hear (enabled or not) are kept per collider slot
// and looked for again only when a component comes or goes on either object.
void PhysicsWorld::Impl::CachedReceivers(Collider& c, Rigidbody* body,
                                         std::vector<Ref<Behaviour>>& out) {
    const ColliderHandle h = c.state_.handle;
    if (!c.state_.attached || book.Resolve(h) != &c) {
        Receivers(c, body, out);
        return;
    }
    if (h.slot >= book.receivers.size()) book.receivers.resize(h.slot + 1);
    ContactBook::Receivers& cache = book.receivers[h.slot];
    const GameObject& go = c.gameObject();
    const GameObject* bodyObject =
        body && &body->gameObject() != &go ? &body->gameObject() : nullptr;
    const std::uint64_t anywhere = GameObject::ComponentChangesAnywhere();
    const bool same = cache.body == body && cache.bodyObject == bodyObject &&
                      (cache.anywhere == anywhere ||
                       (cache.objectChanges == go.ComponentChanges() &&
                        cache.bodyChanges == (bodyObject ? bodyObject->ComponentChanges() : 0)));
    if (!same) {
        cache.behaviours.clear();
        auto collect = [&cache](const GameObject& object) {
            for (const auto& component : object.Components()) {
                auto* b = dynamic_cast<Behaviour*>(component.get());
                if (b && !IsPhysicsComponent(b)) cache.behaviours.emplace_back(b);
            }
        };
        collect(go);
        if (bodyObject) collect(*bodyObject);
        cache.body = body;
        cache.bodyObject = bodyObject;
        cache.objectChanges = go.ComponentChanges();
        cache.bodyChanges = bodyObject ? bodyObject->ComponentChanges() : 0;
    }
    cache.anywhere = anywhere;
    out.clear();
    for (const Ref<Behaviour>& r : cache.behaviours) {
        Behaviour* b = r.Get();
        if (b && b->IsActiveAndEnabled()) out.push_back(r);
    }
}

ColliderHandle ContactBook::TakeSlot(Collider& c) {
    std::uint32_t slot;
    if (freeColliderSlots.empty()) {
        slot = static_cast<std::uint32_t>(colliderSlots.size());
        colliderSlots.emplace_back();
    } else {
        slot = freeColliderSlots.back();
        freeColliderSlots.pop_back();
    }
    colliderSlots[slot].collider = &c;
    return {slot, colliderSlots[slot].generation};
}

void ContactBook::ReleaseSlot(ColliderHandle h) {
    ColliderSlot& slot = colliderSlots[h.slot];
    slot.collider = nullptr;
    ++slot.generation;
    freeColliderSlots.push_back(h.slot);
    if (h.slot < receivers.size()) {
        // Forgotten, but the list keeps its room for the slot's next collider.
        Receivers& kept = receivers[h.slot];
        kept.behaviours.clear();
        kept.body = nullptr;
        kept.bodyObject = nullptr;
        kept.anywhere = ~0ull;
        kept.objectChanges = kept.bodyChanges = 0;
    }
}

namespace {

template <class Pairs>
auto LowerBound(Pairs& pairs, const ContactBook::PairKey& key) {
    return std::lower_bound(
        pairs.begin(), pairs.end(), key,
        [](const ContactBook::Pair& p, const ContactBook::PairKey& k) { return p.key < k; });
}

}  // namespace

ContactBook::Pair* ContactBook::Find(const PairKey& key) {
    for (std::vector<Pair>* list : {&pairs, &met}) {
        auto it = LowerBound(*list, key);
        if (it != list->end() && it->key == key) return &*it;
    }
    return nullptr;
}

ContactBook::Pair& ContactBook::FindOrAdd(const PairKey& key, bool& added) {
    added = false;
    auto it = LowerBound(pairs, key);
    if (it != pairs.end() && it->key == key) return *it;
    auto at = LowerBound(met, key);
    if (at != met.end() && at->key == key) return *at;
    added = true;
    return *met.insert(at, Pair{key, PairState()});
}

void PhysicsWorld::Impl::QueueExit(const PairState& st, std::vector<Exit>& out) const {
    // Exits are delivered within the frame, while both colliders can still be read.
    Collider* a = book.Resolve(st.a);
    Collider* b = book.Resolve(st.b);
    if (!st.fresh && a && b) out.push_back({a, b, st.bodyA, st.bodyB, st.trigger});
}

void PhysicsWorld::Impl::QueueExitsOf(Collider& c) {
    const ColliderHandle h = c.state_.handle;
    book.Erase([&](const ContactBook::Pair& p) {
        if (p.state.a != h && p.state.b != h) return false;
        QueueExit(p.state, book.pendingExits);
        return true;
    });
}

void PhysicsWorld::Impl::GatherContacts() {
    book.contacts.clear();
    const int count = dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        if (n == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        const btManifoldPoint& first = m->getContactPoint(0);
        Collider* c0 = ResolveSide(o0, first.m_partId0, first.m_index0);
        Collider* c1 = ResolveSide(o1, first.m_partId1, first.m_index1);
        if (!c0 || !c1) continue;
        const bool trigger = c0->state_.builtTrigger || c1->state_.builtTrigger;
        // Points took the materials when they were made; only materials can change that, or
        // resting turning into sliding between different static and dynamic friction.
        if (!trigger && (c0->Material() || c1->Material())) {
            const PhysicMaterial& m0 = MaterialOf(*c0);
            const PhysicMaterial& m1 = MaterialOf(*c1);
            const float sliding = PhysicMaterial::Combine(m0.dynamicFriction, m1.dynamicFriction,
                                                          m0.frictionCombine, m1.frictionCombine);
            const float resting = PhysicMaterial::Combine(m0.staticFriction, m1.staticFriction,
                                                          m0.frictionCombine, m1.frictionCombine);
            const float bounce = PhysicMaterial::Combine(m0.bounciness, m1.bounciness,
                                                         m0.bounceCombine, m1.bounceCombine);
            for (int j = 0; j < n; ++j) {
                btManifoldPoint& p = m->getContactPoint(j);
                p.m_combinedRestitution = bounce;
                p.m_combinedFriction = FrictionAt(p, o0, o1, resting, sliding);
            }
        }
        if (!MayReceive(*c0) && !MayReceive(*c1)) continue;
        float closest = first.getDistance();
        for (int j = 1; j < n; ++j)
            closest = std::min(closest, m->getContactPoint(j).getDistance());
        if (closest >= (trigger ? 0.0f : kContactOffset)) continue;
        if (trigger) {
            OverlapTest test;
            dynamics->contactPairTest(const_cast<btCollisionObject*>(o0),
                                      const_cast<btCollisionObject*>(o1), test);
            if (!test.overlap) continue;
        }
        if (ClassifyPair(SideOf(*c0), c0->state_.builtTrigger, SideOf(*c1),
                         c1->state_.builtTrigger) == PairClass::None)
            continue;
        bool firstThisStep = false;
        PairState& st = Touch(c0, c1, trigger, firstThisStep);
        const bool swap = st.a != c0->state_.handle;
        if (firstThisStep) {
            st.firstContact = static_cast<std::uint32_t>(book.contacts.size());
        } else if (st.firstContact + st.contactCount != book.contacts.size()) {
            continue;  // a second manifold of the pair, not adjacent: its points are left out
        }
        if (trigger) continue;
        for (int j = 0; j < n; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            // Bullet's normal points out of body 1 into body 0.
            const Vector3 normal = FromBt(p.m_normalWorldOnB);
            book.contacts.push_back(
                {FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f),
                 swap ? -normal : normal, p.getDistance(), p.getAppliedImpulse()});
            ++st.contactCount;
        }
    }
}

PhysicsWorld::Impl::PairState& PhysicsWorld::Impl::Touch(Collider* c0, Collider* c1, bool trigger,
                                                         bool& firstThisStep) {
    // Pairs are keyed and stored in instance-id order, whichever side Bullet reported first.
    const bool swap = c0->InstanceId() > c1->InstanceId();
    Collider* a = swap ? c1 : c0;
    Collider* b = swap ? c0 : c1;
    bool inserted = false;
    PairState& st = book.FindOrAdd(PairKey{a->InstanceId(), b->InstanceId()}, inserted).state;
    if (inserted) {
        st.a = a->state_.handle;
        st.b = b->state_.handle;
        st.trigger = trigger;
        st.fresh = true;
    }
    if (st.bodyA.Get() != a->state_.owner) st.bodyA = Ref<Rigidbody>(a->state_.owner);
    if (st.bodyB.Get() != b->state_.owner) st.bodyB = Ref<Rigidbody>(b->state_.owner);
    firstThisStep = st.lastStep != book.stepIndex;
    if (firstThisStep) {
        st.lastStep = book.stepIndex;
        st.contactCount = 0;
    }
    return st;
}

void PhysicsWorld::Impl::CollectControllerTriggers() {
    for (CharacterController* cc : controllers) {
        if (cc->movedThrough_.empty()) continue;
        // Swapped rather than moved, so both lists keep their room for the next steps.
        std::vector<Collider*>& met = book.metTriggers;
        met.clear();
        met.swap(cc->movedThrough_);
        if (!cc->state_.inSimulation) continue;
        for (Collider* t : met) {
            if (!t->state_.inSimulation || !ShouldCollide(*cc, *t)) continue;
            if (!MayReceive(*cc) && !MayReceive(*t)) continue;
            bool firstThisStep = false;
            Touch(cc, t, true, firstThisStep);
        }
    }
    book.metTriggers.clear();
}

Vector3 PhysicsWorld::Impl::SideVelocity(const Collider& c, const Rigidbody* body) {
    if (body) return body->state_.stepVelocity;
    if (c.state_.isController) return static_cast<const CharacterController&>(c).Velocity();
    return Vector3::zero;
}

void PhysicsWorld::Impl::DeliverExits(std::vector<Exit>& exits) {
    ScratchPool<Ref<Behaviour>>::Lease receivers(book.receiverScratch);
    Collision collision;
    for (const Exit& e : exits) {
        for (int side = 0; side < 2; ++side) {
            Collider& self = side == 0 ? *e.a : *e.b;
            Collider& other = side == 0 ? *e.b : *e.a;
            Rigidbody* body = (side == 0 ? e.bodyA : e.bodyB).Get();
            Rigidbody* otherBody = (side == 0 ? e.bodyB : e.bodyA).Get();
            CachedReceivers(self, body, *receivers);
            if (receivers->empty()) continue;
            if (!e.trigger) {
                collision = Collision();
                collision.collider = Ref<Collider>(&other);
                collision.rigidbody = Ref<Rigidbody>(otherBody);
                collision.gameObject = Ref<GameObject>(&other.gameObject());
                collision.transform =
                    Ref<Transform>(otherBody ? &otherBody->transform() : &other.transform());
            }
            for (const Ref<Behaviour>& r : *receivers) {
                Behaviour* b = r.Get();
                if (!b || !b->IsActiveAndEnabled()) continue;
                if (e.trigger) {
                    World::Guarded(b, [&] { b->OnTriggerExit(other); });
                } else {
                    World::Guarded(b, [&] { b->OnCollisionExit(collision); });
                }
            }
        }
    }
}

void PhysicsWorld::Impl::DeliverContacts() {
    ScratchPool<Exit>::Lease exits(book.exitScratch);
    exits->swap(book.pendingExits);
    // Pairs that ended are left out here, their exits queued after those already waiting; the
    // merge walks in key order, which is creation order, so no hash order leaks into delivery.
    book.Merge([&](const ContactBook::Pair& p) {
        if (p.state.lastStep == book.stepIndex) return false;
        QueueExit(p.state, *exits);
        return true;
    });
    using Touch = ContactBook::Touching;
    ScratchPool<Touch>::Lease touches(book.touchScratch);
    for (std::size_t i = 0; i < book.pairs.size(); ++i) {
        const PairState& st = book.pairs[i].state;
        Collider* a = book.Resolve(st.a);
        Collider* b = book.Resolve(st.b);
        if (a && b)
            touches->push_back(
                {book.pairs[i].key, i, a, b, st.trigger, st.firstContact, st.contactCount});
    }
    const std::uint64_t erasures = book.erasures;
    // Anything the callbacks so far disabled or destroyed has already had its exit.
    auto pairOf = [&](const Touch& t) -> ContactBook::Pair* {
        if (book.erasures == erasures) return &book.pairs[t.index];
        return book.Find(t.key);
    };
    DeliverExits(*exits);

    ScratchPool<Ref<Behaviour>>::Lease receivers(book.receiverScratch);
    ScratchPool<ContactPoint>::Lease points(book.pointScratch);
    Collision collision;
    collision.contacts.swap(*points);
    for (const Touch& t : *touches) {
        ContactBook::Pair* found = pairOf(t);
        if (!found) continue;
        const bool enter = found->state.fresh;
        found->state.fresh = false;
        for (int side = 0; side < 2; ++side) {
            if (!pairOf(t)) break;
            Collider& self = side == 0 ? *t.a : *t.b;
            Collider& other = side == 0 ? *t.b : *t.a;
            Rigidbody* body = self.state_.owner;
            CachedReceivers(self, body, *receivers);
            if (receivers->empty()) continue;
            if (!t.trigger) {
                Rigidbody* otherBody = other.state_.owner;
                collision.collider = Ref<Collider>(&other);
                collision.rigidbody = Ref<Rigidbody>(otherBody);
                collision.gameObject = Ref<GameObject>(&other.gameObject());
                collision.transform =
                    Ref<Transform>(otherBody ? &otherBody->transform() : &other.transform());
                collision.relativeVelocity =
                    SideVelocity(other, otherBody) - SideVelocity(self, body);
                collision.contacts.clear();
                collision.impulse = Vector3::zero;
                const float sign = side == 0 ? 1.0f : -1.0f;
                for (std::uint32_t i = 0; i < t.count; ++i) {
                    const RawContact& raw = book.contacts[t.first + i];
                    ContactPoint point;
                    point.point = raw.point;
                    point.normal = raw.normalOnA * sign;
                    point.separation = raw.separation;
                    point.impulse = point.normal * raw.impulse;
                    point.thisCollider = Ref<Collider>(&self);
                    point.otherCollider = Ref<Collider>(&other);
                    collision.impulse += point.impulse;
                    collision.contacts.push_back(std::move(point));
                }
                collision.contactCount = static_cast<int>(collision.contacts.size());
            }
            for (const Ref<Behaviour>& r : *receivers) {
                Behaviour* b = r.Get();
                if (!b || !b->IsActiveAndEnabled() || !pairOf(t)) continue;
                if (t.trigger) {
                    if (enter) {
                        World::Guarded(b, [&] { b->OnTriggerEnter(other); });
                    } else {
                        World::Guarded(b, [&] { b->OnTriggerStay(other); });
                    }
                } else if (enter) {
                    World::Guarded(b, [&] { b->OnCollisionEnter(collision); });
                } else {
                    World::Guarded(b, [&] { b->OnCollisionStay(collision); });
                }
            }
        }
    }
    collision.contacts.clear();
    collision.contacts.swap(*points);
    if (!book.pendingExits.empty()) {
        // Exits the callbacks above caused belong to this delivery.
        ScratchPool<Exit>::Lease again(book.exitScratch);
        again->swap(book.pendingExits);
        DeliverExits(*again);
    }
}

}  // namespace engine
