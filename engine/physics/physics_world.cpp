#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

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

// --- the world ------------------------------------------------------------------------------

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
    impl_->book.lateInFrame = false;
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
    ++w.book.stepIndex;
    w.GatherContacts();
    w.CollectControllerTriggers();
    w.DeliverContacts();
}

void PhysicsWorld::OnEndOfFrame() {
    Impl& w = *impl_;
    w.book.lateInFrame = true;
    // A destroyed collider is freed at the end of the frame; its exits can't wait for a step.
    std::vector<Impl::Exit> due;
    std::erase_if(w.book.pendingExits, [&](const Impl::Exit& e) {
        if (e.a->Alive() && e.b->Alive()) return false;
        due.push_back(e);
        return true;
    });
    w.DeliverExits(due);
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

void PhysicsWorld::Sync() {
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
    s.handle = w.book.TakeSlot(c);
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
    w.QueueExitsOf(c);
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
        w.QueueExitsOf(*c);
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
    if (s.ignoreCount > 0) {
        const std::uint64_t id = c.InstanceId();
        std::erase_if(ignoredPairs, [&](const auto& p) {
            if (p.first != id && p.second != id) return false;
            const std::uint64_t other = p.first == id ? p.second : p.first;
            for (Collider* o : bodies.Colliders()) {
                if (o->InstanceId() == other) --o->state_.ignoreCount;
            }
            return true;
        });
    }
    if (s.object && s.inBulletWorld) bodies.RemoveOwnObject(c);
    book.ReleaseSlot(s.handle);
    s.handle = ColliderHandle();
    s.object.reset();
    s.shape.reset();
    s.meshData.reset();
    s.attached = false;
    s.world = nullptr;
    if (book.lateInFrame) {
        auto due = std::move(book.pendingExits);
        book.pendingExits.clear();
        DeliverExits(due);
    }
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
    QueueExitsOf(c);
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
