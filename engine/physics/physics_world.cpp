#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/layers.h"
#include "engine/physics/physics_joint_kinds.h"

namespace engine {

namespace detail {

btTransform ToBtTransform(const Pose& pose) {
    return btTransform(ToBt(pose.rotation), ToBt(pose.position));
}

Pose FromBtTransform(const btTransform& t) {
    return {FromBt(t.getOrigin()), FromBt(t.getRotation())};
}

Pose Compose(const Pose& a, const Pose& b) {
    return {a.position + a.rotation * b.position, a.rotation * b.rotation};
}

Pose Inverse(const Pose& p) {
    const Quaternion inv = Quaternion::Inverse(p.rotation);
    return {inv * -p.position, inv};
}

Pose PoseOf(const Transform& t) {
    return {t.Position(), t.Rotation()};
}

bool NearlyEqual(const Pose& a, const Pose& b) {
    return (a.position - b.position).SqrMagnitude() < 1e-12f &&
           Mathf::Abs(Quaternion::Dot(a.rotation, b.rotation)) > 1.0f - 1e-7f;
}

Pose ShapeFrame(const Transform& t, const ColliderGeometry& g) {
    const Quaternion rotation = t.Rotation();
    return {t.Position() + rotation * g.center, g.upright ? Quaternion::identity : rotation};
}

bool ColliderGeometry::operator==(const ColliderGeometry& o) const {
    return kind == o.kind && center == o.center && halfExtents == o.halfExtents &&
           radius == o.radius && halfHeight == o.halfHeight && direction == o.direction &&
           mesh.Get() == o.mesh.Get() && meshScale == o.meshScale && upright == o.upright;
}

}  // namespace detail

using namespace detail;

// --- the Bullet world -------------------------------------------------------------------------

namespace {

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

// Broadphase pairs a busy arena reaches (a fight of 128 grunts stays under a thousand).
constexpr int kUsualPairs = 2048;

// Bullet's pair table doubles and rehashes as pairs come, which a crowd closing in would pay for
// in the middle of a fight. It has no call to size it, so it is made to grow once, here, by
// pairs of stand-in proxies added and taken out again before any filter or object exists.
void PresizePairTable(btOverlappingPairCache& cache, btDispatcher& dispatcher, int pairs) {
    std::vector<btBroadphaseProxy> proxies(static_cast<std::size_t>(pairs) + 1);
    for (std::size_t i = 0; i < proxies.size(); ++i) {
        proxies[i].m_uniqueId = static_cast<int>(i) + 1;
        proxies[i].m_collisionFilterGroup = -1;
        proxies[i].m_collisionFilterMask = -1;
    }
    for (std::size_t i = 1; i < proxies.size(); ++i)
        cache.addOverlappingPair(&proxies[0], &proxies[i]);
    for (std::size_t i = 1; i < proxies.size(); ++i)
        cache.removeOverlappingPair(&proxies[0], &proxies[i], &dispatcher);
}

}  // namespace

namespace detail {

StepDispatcher::StepDispatcher(btCollisionConfiguration* configuration)
    : btCollisionDispatcher(configuration) {
    setNearCallback(&NearCallback);
}

void StepDispatcher::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                  const btDispatcherInfo& info) {
    auto& self = static_cast<StepDispatcher&>(dispatcher);
    const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const bool trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
    if (trigger != self.triggerPass_) return;
    if (trigger && pair.m_algorithm) {
        // Points a manifold keeps from earlier poses would say the shapes still overlap after
        // they parted: a trigger's pair answers for these poses alone.
        self.manifolds_.resize(0);
        pair.m_algorithm->getAllContactManifolds(self.manifolds_);
        for (int i = 0; i < self.manifolds_.size(); ++i) self.manifolds_[i]->clearManifold();
    }
    defaultNearCallback(pair, dispatcher, info);
}

void StepDispatcher::FindTriggerContacts(btCollisionWorld& world) {
    // The bodies have moved since the step's own pass: their bounds, and the pairs those meet.
    world.updateAabbs();
    btBroadphaseInterface& broadphase = *world.getBroadphase();
    broadphase.calculateOverlappingPairs(this);
    triggerPass_ = true;
    dispatchAllCollisionPairs(broadphase.getOverlappingPairCache(), world.getDispatchInfo(), this);
    triggerPass_ = false;
}

}  // namespace detail

PhysicsWorld::Impl::Impl(PhysicsWorld& owner)
    : owner(owner),
      configuration(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher(std::make_unique<StepDispatcher>(configuration.get())),
      broadphase(std::make_unique<btDbvtBroadphase>()),
      solver(std::make_unique<Solver>()),
      dynamics(std::make_unique<Dynamics>(*this, dispatcher.get(), broadphase.get(), solver.get(),
                                          configuration.get())),
      bodies(*dynamics, *broadphase, *this),
      contacts(*dispatcher, filter),
      queries(*dynamics, owner),
      joints(*dynamics) {
    // Read here so that the file setting Bullet's allocator is linked wherever a world is.
    (void)kBulletAllocatorSet;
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
    PresizePairTable(*broadphase->getOverlappingPairCache(), *dispatcher, kUsualPairs);
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&filter.BroadphaseFilter());
    // Bullet's hooks are process-wide; ours only read the colliders they are handed.
    gCompoundChildShapePairCallback = &PhysicsFilter::ChildPairHook;
    gCompoundCompoundChildShapePairCallback = &PhysicsFilter::ChildPairHook;
    gContactAddedCallback = &PhysicsContacts::ContactAddedHook;
}

PhysicsWorld::Impl::~Impl() {
    // Take every component out before Bullet goes; components outlive the system during the
    // world's teardown and must find nothing left to release.
    joints.ReleaseAll();
    bodies.ReleaseAll();
    dynamics.reset();
}

PhysicsWorld::PhysicsWorld(World& world)
    : WorldSystem(world), impl_(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::OnFrameStart() {
    impl_->contacts.FrameStarted();
}

void PhysicsWorld::OnPhysicsStep(float dt) {
    Impl& w = *impl_;
    Sync();
    // Queries read layers as they are; the simulation takes changed layers and ignores here.
    w.bodies.SyncLayers();
    w.PrepareStep(dt);
    w.dynamics->stepSimulation(dt, 0);
    w.joints.Project();
    w.bodies.WriteBack();
    w.joints.CheckBreaks();
    w.dispatcher->FindTriggerContacts(*w.dynamics);
    w.contacts.Gather();
    w.contacts.CollectControllerTriggers(w.controllers);
    w.contacts.Deliver();
}

void PhysicsWorld::OnEndOfFrame() {
    impl_->contacts.FrameEnding();
}

Vector3 PhysicsWorld::Gravity() const {
    return impl_->gravity;
}

void PhysicsWorld::SetGravity(const Vector3& gravity) {
    impl_->gravity = gravity;
    impl_->dynamics->setGravity(ToBt(gravity));
    for (Rigidbody* rb : impl_->bodies.Bodies()) {
        if (rb->state_.body && rb->state_.inBulletWorld) rb->state_.body->activate(true);
    }
}

float PhysicsWorld::BounceThreshold() const {
    return impl_->dynamics->getSolverInfo().m_restitutionVelocityThreshold;
}

void PhysicsWorld::SetBounceThreshold(float speed) {
    impl_->dynamics->getSolverInfo().m_restitutionVelocityThreshold = std::max(0.0f, speed);
}

void PhysicsWorld::TakeLayerMatrix() {
    const std::uint64_t version = LayerMatrix::Version(world());
    if (version == matrixVersion_) return;
    matrixVersion_ = version;
    for (int i = 0; i < 32; ++i) {
        const std::uint32_t met = LayerMatrix::LayersMet(world(), i);
        for (int j = i; j < 32; ++j) IgnoreLayerCollision(i, j, !((met >> j) & 1u));
    }
}

void PhysicsWorld::Sync() {
    TakeLayerMatrix();
    Impl& w = *impl_;
    if (structureDirty_) w.Rebuild();
    w.bodies.SyncTransforms();
    if (structureDirty_) w.Rebuild();
    if (jointsDirty_) {
        jointsDirty_ = false;
        w.joints.Sync();
    }
}

void PhysicsWorld::StructureChanged() {
    structureDirty_ = true;
    impl_->bodies.QueueAll();
}

void PhysicsWorld::ColliderChanged(Collider& collider) {
    structureDirty_ = true;
    collider.state_.receiverCheckedAnywhere = ~0ull;  // enabled, disabled, activated: look again
    impl_->bodies.Queue(collider);
}

void PhysicsWorld::BodyChanged(Rigidbody& body) {
    body.state_.dirty = true;
    structureDirty_ = true;
}

void PhysicsWorld::Wake(Rigidbody& body) {
    if (body.state_.body && body.state_.inBulletWorld) body.state_.body->activate(true);
}

CollisionFlags PhysicsWorld::MoveController(CharacterController& controller,
                                            const Vector3& motion) {
    return impl_->Move(controller, motion);
}

// --- queries ----------------------------------------------------------------------------------

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                           const QueryFilter& filter, RaycastHit* hit) {
    Sync();
    return impl_->queries.RayQuery(origin, direction, maxDistance, filter, hit);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction,
                                                 float maxDistance, const QueryFilter& filter) {
    Sync();
    return impl_->queries.RayQueryAll(origin, direction, maxDistance, filter);
}

void PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                              const QueryFilter& filter, std::vector<RaycastHit>& hits) {
    Sync();
    impl_->queries.RayQueryAll(origin, direction, maxDistance, filter, hits);
}

std::vector<RaycastHit> PhysicsWorld::ShapeCastAll(const Vector3& point1, const Vector3& point2,
                                                   float radius, const Vector3& direction,
                                                   float maxDistance, const QueryFilter& filter) {
    Sync();
    return impl_->queries.ShapeCastAll(point1, point2, radius, direction, maxDistance, filter);
}

bool PhysicsWorld::ShapeCast(const Vector3& point1, const Vector3& point2, float radius,
                             const Vector3& direction, float maxDistance, const QueryFilter& filter,
                             RaycastHit* hit) {
    // The closest of all: the start-inside rule needs every candidate looked at anyway.
    std::vector<RaycastHit> hits =
        ShapeCastAll(point1, point2, radius, direction, maxDistance, filter);
    if (hits.empty()) return false;
    if (hit) *hit = std::move(hits.front());
    return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& position, float radius,
                                                   const QueryFilter& filter, bool firstOnly) {
    Sync();
    return impl_->queries.OverlapSphere(position, radius, filter, firstOnly);
}

std::vector<Collider*> PhysicsWorld::OverlapCapsule(const Vector3& point0, const Vector3& point1,
                                                    float radius, const QueryFilter& filter,
                                                    bool firstOnly) {
    Sync();
    return impl_->queries.OverlapCapsule(point0, point1, radius, filter, firstOnly);
}

std::vector<Collider*> PhysicsWorld::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                                const Quaternion& orientation,
                                                const QueryFilter& filter, bool firstOnly) {
    Sync();
    return impl_->queries.OverlapBox(center, halfExtents, orientation, filter, firstOnly);
}

// --- registration -----------------------------------------------------------------------------

void PhysicsWorld::Attach(Collider& c) {
    ColliderState& s = c.state_;
    if (s.attached) return;
    Impl& w = *impl_;
    s.world = this;
    s.attached = true;
    w.bodies.Add(c);
    w.filter.ReserveFor(w.bodies.Colliders().size());
    s.handle = w.contacts.TakeSlot(c);
    if (auto* cc = dynamic_cast<CharacterController*>(&c)) {
        s.isController = true;
        w.controllers.push_back(cc);
    }
    if (auto* wheel = dynamic_cast<WheelCollider*>(&c)) {
        s.isWheel = true;
        w.wheels.push_back(wheel);
    }
    s.layer = c.gameObject().Layer();
    s.shapeDirty = true;
    ColliderChanged(c);
}

void PhysicsWorld::Detach(Collider& c, bool destroyed) {
    ColliderState& s = c.state_;
    if (!s.attached) return;
    Impl& w = *impl_;
    w.contacts.QueueExitsOf(c, destroyed);
    if (s.inSimulation && s.owner && !s.builtTrigger) {
        Rigidbody& owner = *s.owner;
        std::erase(owner.state_.solids, &c);
        if (owner.state_.concaveChild == &c) owner.state_.concaveChild = nullptr;
        s.inSimulation = false;
        s.childIndex = -1;
        // The body points at this collider's shape (directly or through its compound), which
        // may be freed before the next sync: the body lets go of it now.
        w.bodies.RebuildBody(owner);
    } else if (s.inSimulation) {
        w.bodies.DetachPlacement(c);
        if (s.owner) std::erase(s.owner->state_.triggers, &c);
    }
    s.inSimulation = false;
    s.owner = nullptr;
    for (CharacterController* cc : w.controllers) std::erase(cc->movedThrough_, &c);
    if (destroyed) w.Forget(c);
    structureDirty_ = true;
}

void PhysicsWorld::Attach(Rigidbody& body) {
    BodyState& s = body.state_;
    if (s.attached) return;
    Impl& w = *impl_;
    s.world = this;
    s.attached = true;
    s.dirty = true;
    w.bodies.Add(body);
    w.joints.IterationsChanged();
    StructureChanged();
}

void PhysicsWorld::Detach(Rigidbody& body, bool destroyed) {
    BodyState& s = body.state_;
    if (!s.attached) return;
    Impl& w = *impl_;
    w.bodies.RemoveBody(body);
    // Its colliders find their new place (another body, or static) at the next sync.
    auto release = [&](Collider* c) {
        ColliderState& cs = c->state_;
        // Its pairs end now, as when the collider itself goes; a pair that still touches as a
        // static collider enters again at the next step.
        w.contacts.QueueExitsOf(*c);
        if (cs.object && cs.inBulletWorld) w.bodies.RemoveOwnObject(*c);
        cs.inSimulation = false;
        cs.owner = nullptr;
        cs.childIndex = -1;
        ColliderChanged(*c);
    };
    for (Collider* c : s.solids) release(c);
    for (Collider* c : s.triggers) release(c);
    for (Collider* c : w.bodies.Colliders()) {
        if (c->state_.owner == &body) release(c);  // wheels
    }
    s.solids.clear();
    s.triggers.clear();
    s.concaveChild = nullptr;
    w.bodies.DropShapes(body);
    w.joints.ReleaseJoints(body);
    s.joints.clear();
    s.dirty = true;
    if (destroyed) {
        w.bodies.Forget(body);
        w.joints.IterationsChanged();
        s.body.reset();
        s.ownShape.reset();
        s.attached = false;
        s.world = nullptr;
    }
    structureDirty_ = true;
}

void PhysicsWorld::Attach(Joint& joint) {
    JointState& s = joint.state_;
    if (s.attached) return;
    s.world = this;
    s.attached = true;
    s.kind = &detail::JointKind::Of(joint);
    s.dirty = true;
    impl_->joints.Add(joint);
    jointsDirty_ = true;
}

void PhysicsWorld::Detach(Joint& joint) {
    JointState& s = joint.state_;
    if (!s.attached) return;
    Impl& w = *impl_;
    w.joints.RemoveConstraint(joint);
    w.joints.Forget(joint);
    s.attached = false;
    s.world = nullptr;
}

// --- the parts, wired -------------------------------------------------------------------------

// A destroyed collider leaves every list and its Bullet object; exits due now are delivered.
void PhysicsWorld::Impl::Forget(Collider& c) {
    ColliderState& s = c.state_;
    bodies.Forget(c);
    if (s.isController) std::erase(controllers, static_cast<CharacterController*>(&c));
    if (s.isWheel) std::erase(wheels, static_cast<WheelCollider*>(&c));
    filter.ForgetPairsOf(c, bodies.Colliders());
    if (s.object && s.inBulletWorld) bodies.RemoveOwnObject(c);
    contacts.ReleaseSlot(s.handle);
    s.handle = ColliderHandle();
    s.object.reset();
    s.shape.reset();
    s.meshData.reset();
    s.attached = false;
    s.world = nullptr;
    contacts.DeliverIfLate();
}

void PhysicsWorld::Impl::Rebuild() {
    owner.structureDirty_ = false;
    bodies.PlaceQueued();
    joints.RebuildStale();
    bodies.RebalanceIfDue();
}

void PhysicsWorld::Impl::PrepareStep(float dt) {
    joints.BeginStep(dt, bodies.Bodies());
    bodies.PrepareStep(dt);
    joints.ApplyDrives(dt);
    StepWheels(dt);
}

void PhysicsWorld::Impl::ColliderChanged(Collider& c) {
    owner.ColliderChanged(c);
}

void PhysicsWorld::Impl::ColliderLeaving(Collider& c) {
    contacts.QueueExitsOf(c);
}

void PhysicsWorld::Impl::BodyLeaving(Rigidbody& body) {
    joints.ReleaseJoints(body);
}

void PhysicsWorld::Impl::BodyRebuilt(Rigidbody& body) {
    joints.MarkStaleAround(body);
}

void PhysicsWorld::Impl::BodyRecentred(Rigidbody& body) {
    // The joints are built again by the rebuild that follows the transforms' sync.
    if (joints.MarkStale(body)) owner.structureDirty_ = true;
}

void PhysicsWorld::Impl::KinematicMoved(Rigidbody& body, const btTransform& from,
                                        const btTransform& to) {
    joints.AddMover(body, from, to);
}

}  // namespace engine
