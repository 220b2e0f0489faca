#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/debug.h"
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
    for (Joint* j : joints) {
        RemoveConstraint(*j);
        j->state_.world = nullptr;
        j->state_.attached = false;
    }
    for (Collider* c : colliders) {
        ColliderState& s = c->state_;
        if (s.object && s.inBulletWorld) {
            if (auto* rb = btRigidBody::upcast(s.object.get())) {
                dynamics->removeRigidBody(rb);
            } else {
                dynamics->removeCollisionObject(s.object.get());
            }
        }
        s.inBulletWorld = false;
    }
    for (Rigidbody* rb : bodies) {
        BodyState& s = rb->state_;
        if (s.inBulletWorld) dynamics->removeRigidBody(s.body.get());
        s.inBulletWorld = false;
        s.body.reset();
        s.ownShape.reset();
        s.solids.clear();
        s.triggers.clear();
        s.joints.clear();
        s.world = nullptr;
        s.attached = false;
    }
    for (Collider* c : colliders) {
        ColliderState& s = c->state_;
        s.object.reset();
        s.shape.reset();
        s.meshData.reset();
        s.world = nullptr;
        s.attached = false;
        s.owner = nullptr;
        s.inSimulation = false;
    }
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
    w.SyncLayers();
    w.PrepareStep(dt);
    w.dynamics->stepSimulation(dt, 0);
    w.jointMovers.clear();
    w.ProjectJoints();
    w.WriteBack();
    w.CheckJointBreaks();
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
    for (Rigidbody* rb : impl_->bodies) {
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
    w.SyncTransforms();
    if (structureDirty_) w.Rebuild();
    if (jointsDirty_) w.SyncJoints();
}

void PhysicsWorld::StructureChanged() {
    structureDirty_ = true;
    impl_->allDirty = true;
}

void PhysicsWorld::ColliderChanged(Collider& collider) {
    structureDirty_ = true;
    collider.state_.receiverCheckedAnywhere = ~0ull;  // enabled, disabled, activated: look again
    if (collider.state_.queued || !collider.state_.attached) return;
    collider.state_.queued = true;
    impl_->dirtyColliders.push_back(&collider);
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

// --- registration -----------------------------------------------------------------------------

void PhysicsWorld::Attach(Collider& c) {
    ColliderState& s = c.state_;
    if (s.attached) return;
    Impl& w = *impl_;
    s.world = this;
    s.attached = true;
    s.index = static_cast<std::uint32_t>(w.colliders.size());
    s.handle = w.book.TakeSlot(c);
    w.colliders.push_back(&c);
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
        w.RebuildBody(owner);
    } else if (s.inSimulation) {
        w.DetachPlacement(c);
        if (s.owner) std::erase(s.owner->state_.triggers, &c);
    }
    s.inSimulation = false;
    s.owner = nullptr;
    for (CharacterController* cc : w.controllers) std::erase(cc->movedThrough_, &c);
    if (destroyed) {
        if (s.queued) std::erase(w.dirtyColliders, &c);
        s.queued = false;
        const std::uint32_t index = s.index;
        w.colliders[index] = w.colliders.back();
        w.colliders[index]->state_.index = index;
        w.colliders.pop_back();
        if (s.isController) std::erase(w.controllers, static_cast<CharacterController*>(&c));
        if (s.isWheel) std::erase(w.wheels, static_cast<WheelCollider*>(&c));
        if (s.ignoreCount > 0) {
            const std::uint64_t id = c.InstanceId();
            std::erase_if(w.ignoredPairs, [&](const auto& p) {
                if (p.first != id && p.second != id) return false;
                const std::uint64_t other = p.first == id ? p.second : p.first;
                for (Collider* o : w.colliders) {
                    if (o->InstanceId() == other) --o->state_.ignoreCount;
                }
                return true;
            });
        }
        if (s.object && s.inBulletWorld) w.RemoveOwnObject(c);
        w.book.ReleaseSlot(s.handle);
        s.handle = ColliderHandle();
        s.object.reset();
        s.shape.reset();
        s.meshData.reset();
        s.attached = false;
        s.world = nullptr;
        if (w.book.lateInFrame) {
            auto due = std::move(w.book.pendingExits);
            w.book.pendingExits.clear();
            w.DeliverExits(due);
        }
    }
    structureDirty_ = true;
}

void PhysicsWorld::Attach(Rigidbody& body) {
    BodyState& s = body.state_;
    if (s.attached) return;
    Impl& w = *impl_;
    s.world = this;
    s.attached = true;
    s.index = static_cast<std::uint32_t>(w.bodies.size());
    s.dirty = true;
    w.bodies.push_back(&body);
    w.iterationsDirty = true;
    StructureChanged();
}

void PhysicsWorld::Detach(Rigidbody& body, bool destroyed) {
    BodyState& s = body.state_;
    if (!s.attached) return;
    Impl& w = *impl_;
    w.RemoveBody(body);
    // Its colliders find their new place (another body, or static) at the next sync.
    auto release = [&](Collider* c) {
        ColliderState& cs = c->state_;
        // Its pairs end now, as when the collider itself goes; a pair that still touches as a
        // static collider enters again at the next step.
        w.QueueExitsOf(*c);
        if (cs.object && cs.inBulletWorld) w.RemoveOwnObject(*c);
        cs.inSimulation = false;
        cs.owner = nullptr;
        cs.childIndex = -1;
        ColliderChanged(*c);
    };
    for (Collider* c : s.solids) release(c);
    for (Collider* c : s.triggers) release(c);
    for (Collider* c : w.colliders) {
        if (c->state_.owner == &body) release(c);  // wheels
    }
    s.solids.clear();
    s.triggers.clear();
    s.concaveChild = nullptr;
    w.DropShapes(body);
    for (Joint* j : s.joints) {
        w.RemoveConstraint(*j);
        j->state_.dirty = true;
    }
    s.joints.clear();
    s.dirty = true;
    if (destroyed) {
        const std::uint32_t index = s.index;
        w.bodies[index] = w.bodies.back();
        w.bodies[index]->state_.index = index;
        w.bodies.pop_back();
        w.iterationsDirty = true;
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
    s.index = static_cast<std::uint32_t>(impl_->joints.size());
    s.dirty = true;
    impl_->joints.push_back(&joint);
    jointsDirty_ = true;
}

void PhysicsWorld::Detach(Joint& joint) {
    JointState& s = joint.state_;
    if (!s.attached) return;
    Impl& w = *impl_;
    w.RemoveConstraint(joint);
    const std::uint32_t index = s.index;
    w.joints[index] = w.joints.back();
    w.joints[index]->state_.index = index;
    w.joints.pop_back();
    s.attached = false;
    s.world = nullptr;
}

// --- structure ---------------------------------------------------------------------------------

Rigidbody* PhysicsWorld::Impl::FindOwner(const Collider& c) const {
    for (const Transform* t = &c.transform(); t; t = t->Parent()) {
        for (const auto& component : t->gameObject().Components()) {
            auto* rb = dynamic_cast<Rigidbody*>(component.get());
            if (rb && rb->Alive() && rb->IsActiveAndEnabled()) return rb;
        }
    }
    return nullptr;
}

void PhysicsWorld::Impl::Rebuild() {
    owner.structureDirty_ = false;
    std::vector<Collider*> candidates;
    if (allDirty) {
        candidates = colliders;
        allDirty = false;
    } else {
        candidates.swap(dirtyColliders);
    }
    for (Collider* c : dirtyColliders) c->state_.queued = false;
    dirtyColliders.clear();
    for (Collider* c : candidates) PlaceCollider(*c);
    RebuildBodies();
    for (Joint* j : joints) {
        if (j->state_.dirty || (!j->state_.constraint && !j->state_.broken)) RebuildJoint(*j);
    }
    // Inserting many leaves one by one leaves Bullet's bounding-volume trees lopsided, which
    // every ray and sweep pays for; a scene load rebalances them once.
    if (addedSinceOptimize > 64) {
        broadphase->optimize();
        addedSinceOptimize = 0;
    }
}

void PhysicsWorld::Impl::DetachPlacement(Collider& c) {
    ColliderState& s = c.state_;
    if (!s.inSimulation) return;
    if (s.owner && !s.builtTrigger && !s.isController) {
        s.owner->state_.dirty = true;
        s.childIndex = -1;
    } else if (s.object && s.inBulletWorld) {
        RemoveOwnObject(c);
    }
}

void PhysicsWorld::Impl::PlaceOwnObject(Collider& c) {
    ColliderState& s = c.state_;
    if (s.object && s.inBulletWorld) RemoveOwnObject(c);
    const bool carried = s.owner != nullptr;
    if (!s.object) {
        if (s.isController) {
            btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, s.shape.get());
            s.object = std::make_unique<btRigidBody>(info);
        } else {
            s.object = std::make_unique<btCollisionObject>();
        }
    }
    btCollisionObject& o = *s.object;
    o.setCollisionShape(s.shape.get());
    o.setUserPointer(&c);
    o.setUserIndex(kColliderTag);
    o.setContactProcessingThreshold(kSolverContactThreshold);
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (s.isController) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        o.forceActivationState(DISABLE_DEACTIVATION);
    } else if (s.builtTrigger) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (carried) {
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            o.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            flags |= btCollisionObject::CF_STATIC_OBJECT;
            o.forceActivationState(ISLAND_SLEEPING);
        }
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        o.forceActivationState(ISLAND_SLEEPING);
    }
    o.setCollisionFlags(flags);
    const Transform& t = c.transform();
    const Pose frame = ShapeFrame(t, s.geometry);
    if (carried) s.localToBody = Compose(Inverse(PoseOf(s.owner->transform())), frame);
    const btTransform bt = ToBtTransform(frame);
    o.setWorldTransform(bt);
    o.setInterpolationWorldTransform(bt);
    if (auto* rb = btRigidBody::upcast(&o)) {
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        rb->setInterpolationLinearVelocity(btVector3(0, 0, 0));
        rb->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    }
    s.syncedVersion = t.Version();
    AddOwnObject(c);
}

void PhysicsWorld::Impl::AddOwnObject(Collider& c) {
    ColliderState& s = c.state_;
    if (!s.object || s.inBulletWorld) return;
    if (auto* rb = btRigidBody::upcast(s.object.get())) {
        dynamics->addRigidBody(rb);
    } else {
        dynamics->addCollisionObject(s.object.get());
    }
    s.inBulletWorld = true;
    ++addedSinceOptimize;
    if (!s.owner && !s.isController) WakeAround(*s.object);
}

void PhysicsWorld::Impl::RemoveOwnObject(Collider& c) {
    ColliderState& s = c.state_;
    if (!s.object || !s.inBulletWorld) return;
    WakeAround(*s.object);
    if (auto* rb = btRigidBody::upcast(s.object.get())) {
        dynamics->removeRigidBody(rb);
    } else {
        dynamics->removeCollisionObject(s.object.get());
    }
    s.inBulletWorld = false;
}

namespace {

bool IsPrimitive(const ColliderGeometry& g) {
    return g.kind == ColliderGeometry::Kind::Box || g.kind == ColliderGeometry::Kind::Sphere ||
           g.kind == ColliderGeometry::Kind::Capsule;
}

}  // namespace

// A collider finds its place: its shape (built again when it changed), its owner, and whether
// it takes part at all.
void PhysicsWorld::Impl::PlaceCollider(Collider& collider) {
    Collider* c = &collider;
    ColliderState& s = c->state_;
    s.queued = false;
    const bool want = c->IsActiveAndEnabled();
    if (s.isWheel) {
        s.owner = want ? FindOwner(*c) : nullptr;
        return;
    }
    Rigidbody* newOwner = want && !s.isController ? FindOwner(*c) : nullptr;
    const bool trigger = c->IsTrigger() && !s.isController;
    bool rebuilt = false;
    if (want) {
        ColliderGeometry g = c->Geometry();
        const std::uint64_t meshVersion = g.mesh ? g.mesh->Version() : 0;
        if (s.shapeDirty || !(g == s.geometry) || meshVersion != s.meshVersion) {
            // Bullet must let go of the old shape before it is freed.
            if (s.inSimulation && s.owner && !s.builtTrigger) RemoveBody(*s.owner);
            DetachPlacement(*c);
            s.geometry = std::move(g);
            s.meshVersion = meshVersion;
            BuildShape(*c);
            s.shapeDirty = false;
            rebuilt = true;
        }
    }
    const bool sim = want && s.shape != nullptr;
    if (!rebuilt && sim == s.inSimulation && newOwner == s.owner && trigger == s.builtTrigger) {
        return;
    }
    if (!rebuilt) DetachPlacement(*c);
    if (s.owner && s.owner != newOwner) {
        BodyState& old = s.owner->state_;
        if (s.builtTrigger) {
            old.triggersDirty = true;
        } else {
            old.dirty = true;
        }
    }
    if (s.inSimulation != sim || s.builtTrigger != trigger) QueueExitsOf(*c);
    s.owner = newOwner;
    s.builtTrigger = trigger;
    s.inSimulation = sim;
    s.layer = c->gameObject().Layer();
    if (!sim) return;
    if (newOwner) {
        if (trigger) {
            newOwner->state_.triggersDirty = true;
        } else {
            newOwner->state_.dirty = true;
        }
    }
    if (!newOwner || trigger) PlaceOwnObject(*c);
}

// Bodies whose colliders changed gather them again and are built anew.
void PhysicsWorld::Impl::RebuildBodies() {
    std::vector<Collider*> found;
    for (Rigidbody* rb : bodies) {
        BodyState& s = rb->state_;
        if (!s.inBulletWorld && rb->IsActiveAndEnabled()) s.dirty = true;
        if (!s.dirty && !s.triggersDirty) continue;
        // The body's colliders are on its object and below it.
        found.clear();
        rb->gameObject().GetComponentsInChildren(found);
        if (s.dirty) s.solids.clear();
        s.triggers.clear();
        for (Collider* c : found) {
            const ColliderState& cs = c->state_;
            if (!cs.inSimulation || cs.owner != rb) continue;
            if (cs.builtTrigger) {
                s.triggers.push_back(c);
            } else if (s.dirty) {
                s.solids.push_back(c);
            }
        }
        if (s.dirty) {
            RebuildBody(*rb);
        } else {
            for (Collider* c : s.triggers) PlaceOwnObject(*c);
            s.triggersDirty = false;
        }
    }
}

void PhysicsWorld::Impl::RebuildBody(Rigidbody& rb) {
    BodyState& s = rb.state_;
    RemoveBody(rb);
    s.dirty = false;
    s.triggersDirty = false;
    if (!rb.IsActiveAndEnabled() || !s.body) {
        DropShapes(rb);
        return;
    }
    const Pose object = PoseOf(rb.transform());
    GatherSolids(rb, object);
    Vector3 inertia = Vector3::one;
    btCollisionShape* shape = BuildBodyShape(rb, inertia);
    rb.autoCenterOfMass_ = s.comFrame.position;
    rb.autoInertiaRotation_ = s.comFrame.rotation;
    rb.autoInertia_ = inertia;

    btRigidBody& body = *s.body;
    body.setCollisionShape(shape);
    rb.ApplyDynamics();
    Place(rb, ToBtTransform(Compose(object, s.comFrame)));
    s.lastWritten = object;
    s.syncedVersion = rb.transform().Version();
    AddBody(rb);
    for (Collider* c : s.triggers) PlaceOwnObject(*c);
    for (Joint* j : s.joints) j->state_.dirty = true;
    for (Joint* j : joints) {
        if (&j->gameObject() == &rb.gameObject() || j->ConnectedBody().Get() == &rb) {
            j->state_.dirty = true;
        }
    }
}

// Puts a body where its transform was written. Bullet gives a kinematic body the velocity that
// takes it from its last pose to this one over the next step; a written pose is a jump, so it
// starts from there.
void PhysicsWorld::Impl::Place(Rigidbody& rb, const btTransform& pose) {
    btRigidBody& body = *rb.state_.body;
    body.setCenterOfMassTransform(pose);
    if (rb.isKinematic_) body.setInterpolationWorldTransform(pose);
}

// The body's solid colliders at their offsets from its object; a dynamic body leaves a
// triangle mesh out.
void PhysicsWorld::Impl::GatherSolids(Rigidbody& rb, const Pose& object) {
    BodyState& s = rb.state_;
    std::vector<Collider*> children;
    children.reserve(s.solids.size());
    s.concaveChild = nullptr;
    for (Collider* c : s.solids) {
        ColliderState& cs = c->state_;
        cs.childIndex = -1;
        cs.localToBody = Compose(Inverse(object), ShapeFrame(c->transform(), cs.geometry));
        cs.syncedVersion = c->transform().Version();
        if (cs.geometry.kind == ColliderGeometry::Kind::TriangleMesh) {
            if (!rb.isKinematic_) {
                // Still the body's, so it comes back when the body turns kinematic.
                Debug::LogWarning(
                    Format(
                        "'{0}': a non-convex mesh collider can't move with a dynamic rigid body; "
                        "it is left out (make the mesh convex or the body kinematic).",
                        c->Name()),
                    c);
                continue;
            }
            if (!s.concaveChild) s.concaveChild = c;
        }
        children.push_back(c);
    }
    s.solids = std::move(children);
}

// The Bullet shape of the body and its centre-of-mass frame and inertia: the lone collider's
// own shape when it can be, an empty shape without any, else a compound of them all.
btCollisionShape* PhysicsWorld::Impl::BuildBodyShape(Rigidbody& rb, Vector3& inertia) {
    BodyState& s = rb.state_;
    const std::vector<Collider*>& children = s.solids;
    const float mass = std::max(rb.mass_, 1e-7f);
    const bool direct = children.size() == 1 && !rb.hasCustomCenterOfMass_ &&
                        !rb.hasCustomInertia_ && !rb.hasCustomInertiaRotation_ &&
                        IsPrimitive(children[0]->state_.geometry);
    if (direct) {
        Collider& c = *children[0];
        s.compound = false;
        s.ownShape.reset();
        c.state_.childIndex = 0;
        s.comFrame = c.state_.localToBody;
        btVector3 local;
        c.state_.shape->calculateLocalInertia(mass, local);
        inertia = FromBt(local);
        return c.state_.shape.get();
    }
    if (children.empty()) {
        s.compound = false;
        s.ownShape = std::make_unique<btEmptyShape>();
        s.comFrame = {
            rb.hasCustomCenterOfMass_ ? rb.customCenterOfMass_ : Vector3::zero,
            rb.hasCustomInertiaRotation_ ? rb.customInertiaRotation_ : Quaternion::identity};
        inertia = Vector3::one * mass;
        return s.ownShape.get();
    }
    return BuildCompound(rb, mass, inertia);
}

// The colliders' shapes in one compound about the centre of mass, their masses shared by volume.
btCollisionShape* PhysicsWorld::Impl::BuildCompound(Rigidbody& rb, float mass, Vector3& inertia) {
    BodyState& s = rb.state_;
    const std::vector<Collider*>& children = s.solids;
    auto compound = std::make_unique<btCompoundShape>(children.size() > 8);
    std::vector<btScalar> masses;
    float volume = 0.0f;
    for (Collider* c : children) volume += ShapeVolume(c->state_.geometry);
    for (std::size_t i = 0; i < children.size(); ++i) {
        ColliderState& cs = children[i]->state_;
        compound->addChildShape(ToBtTransform(cs.localToBody), cs.shape.get());
        cs.childIndex = static_cast<int>(i);
        const float v = ShapeVolume(cs.geometry);
        masses.push_back(volume > 0.0f ? mass * v / volume
                                       : mass / static_cast<float>(children.size()));
    }
    btTransform principal;
    principal.setIdentity();
    btVector3 principalInertia(mass, mass, mass);
    if (!s.concaveChild)
        compound->calculatePrincipalAxisTransform(masses.data(), principal, principalInertia);
    Pose com = FromBtTransform(principal);
    inertia = FromBt(principalInertia);
    if (rb.hasCustomCenterOfMass_) com.position = rb.customCenterOfMass_;
    if (rb.hasCustomInertiaRotation_) com.rotation = rb.customInertiaRotation_;
    s.comFrame = com;
    const Pose toChild = Inverse(com);
    for (std::size_t i = 0; i < children.size(); ++i) {
        compound->updateChildTransform(
            static_cast<int>(i), ToBtTransform(Compose(toChild, children[i]->state_.localToBody)),
            i + 1 == children.size());
    }
    s.compound = true;
    btCollisionShape* shape = compound.get();
    s.ownShape = std::move(compound);
    return shape;
}

void PhysicsWorld::Impl::AddBody(Rigidbody& rb) {
    BodyState& s = rb.state_;
    if (s.inBulletWorld || !s.body) return;
    dynamics->addRigidBody(s.body.get());
    // addRigidBody hands every dynamic body the world's gravity; ours may not use it.
    rb.ApplyDynamics();
    s.inBulletWorld = true;
    ++addedSinceOptimize;
    s.body->activate(true);
}

void PhysicsWorld::Impl::DropShapes(Rigidbody& rb) {
    // An idle body keeps no pointer into its colliders' shapes, which may be freed while it
    // waits; setting its mass or modes then reads this placeholder instead.
    static btEmptyShape none;
    BodyState& s = rb.state_;
    if (s.body) s.body->setCollisionShape(&none);
    s.ownShape.reset();
    s.compound = false;
}

void PhysicsWorld::Impl::RemoveBody(Rigidbody& rb) {
    BodyState& s = rb.state_;
    if (!s.inBulletWorld) return;
    for (Joint* j : s.joints) {
        RemoveConstraint(*j);
        j->state_.dirty = true;
    }
    WakeAround(*s.body);
    dynamics->removeRigidBody(s.body.get());
    s.inBulletWorld = false;
}

void PhysicsWorld::Impl::Readd(Rigidbody& rb) {
    BodyState& s = rb.state_;
    s.filterDirty = false;
    if (!s.inBulletWorld) return;
    dynamics->removeRigidBody(s.body.get());
    dynamics->addRigidBody(s.body.get());
    rb.ApplyDynamics();
    s.body->activate(true);
    for (Collider* c : s.triggers) Readd(*c);
}

void PhysicsWorld::Impl::Readd(Collider& c) {
    ColliderState& s = c.state_;
    if (!s.object || !s.inBulletWorld) return;
    if (auto* rb = btRigidBody::upcast(s.object.get())) {
        dynamics->removeRigidBody(rb);
        dynamics->addRigidBody(rb);
    } else {
        dynamics->removeCollisionObject(s.object.get());
        dynamics->addCollisionObject(s.object.get());
    }
}

namespace {

// Wakes every body whose bounds meet a box: support taken away or moved under a sleeping body
// has to be noticed.
struct WakeCallback : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (auto* body = btRigidBody::upcast(object)) {
            if (!body->isStaticOrKinematicObject() && !body->isActive()) body->activate(true);
        }
        return true;
    }
};

}  // namespace

void PhysicsWorld::Impl::WakeAround(const btVector3& min, const btVector3& max) {
    WakeCallback callback;
    broadphase->aabbTest(min - btVector3(0.05f, 0.05f, 0.05f), max + btVector3(0.05f, 0.05f, 0.05f),
                         callback);
}

void PhysicsWorld::Impl::WakeAround(btCollisionObject& object) {
    if (!object.getBroadphaseHandle()) return;
    WakeAround(object.getBroadphaseHandle()->m_aabbMin, object.getBroadphaseHandle()->m_aabbMax);
}

Pose PhysicsWorld::Impl::ObjectFrameOfBody(const Rigidbody& rb) const {
    const BodyState& s = rb.state_;
    return Compose(FromBtTransform(s.body->getWorldTransform()), Inverse(s.comFrame));
}

void PhysicsWorld::Impl::FollowBody(Rigidbody& rb) {
    BodyState& s = rb.state_;
    if (s.triggers.empty()) return;
    const Pose object = ObjectFrameOfBody(rb);
    for (Collider* c : s.triggers) {
        ColliderState& cs = c->state_;
        if (!cs.object) continue;
        cs.object->setWorldTransform(ToBtTransform(Compose(object, cs.localToBody)));
        if (cs.inBulletWorld) dynamics->updateSingleAabb(cs.object.get());
    }
}

// --- keeping Bullet in step with the transforms -------------------------------------------------

void PhysicsWorld::Impl::SyncTransforms() {
    const std::uint64_t changes = Transform::ChangeCount();
    if (!forceScan && changes == lastChangeCount) return;
    forceScan = false;
    for (Rigidbody* rb : bodies) {
        BodyState& s = rb->state_;
        if (!s.inBulletWorld) continue;
        const Transform& t = rb->transform();
        if (t.Version() == s.syncedVersion) continue;
        const Pose object = PoseOf(t);
        s.syncedVersion = t.Version();
        for (Collider* c : s.solids) {
            if (&c->transform() == &t && !(c->Geometry() == c->state_.geometry)) {
                c->state_.shapeDirty = true;
                owner.ColliderChanged(*c);
            }
        }
        for (Collider* c : s.triggers) {
            if (&c->transform() == &t && !(c->Geometry() == c->state_.geometry)) {
                c->state_.shapeDirty = true;
                owner.ColliderChanged(*c);
            }
        }
        if (NearlyEqual(object, s.lastWritten)) continue;
        s.lastWritten = object;
        Place(*rb, ToBtTransform(Compose(object, s.comFrame)));
        dynamics->updateSingleAabb(s.body.get());
        s.body->activate(true);
        FollowBody(*rb);
    }
    for (Collider* c : colliders) {
        ColliderState& s = c->state_;
        if (!s.inSimulation) continue;
        const Transform& t = c->transform();
        if (t.Version() == s.syncedVersion) continue;
        s.syncedVersion = t.Version();
        if (s.owner && &t == &s.owner->transform()) continue;
        if (!s.isController && FindOwner(*c) != s.owner) {
            owner.ColliderChanged(*c);
            continue;
        }
        const ColliderGeometry g = c->Geometry();
        if (!(g == s.geometry)) {
            s.shapeDirty = true;
            owner.ColliderChanged(*c);
            continue;
        }
        const Pose frame = ShapeFrame(t, g);
        if (s.owner) {
            Rigidbody& rb = *s.owner;
            BodyState& b = rb.state_;
            const Pose rel = Compose(Inverse(PoseOf(rb.transform())), frame);
            if (NearlyEqual(rel, s.localToBody)) continue;
            s.localToBody = rel;
            if (!s.builtTrigger && s.childIndex < 0) continue;  // left out of the body's shape
            if (s.builtTrigger) {
                // Only this trigger moved on its body; the body's others are where they were.
                if (s.object) {
                    s.object->setWorldTransform(
                        ToBtTransform(Compose(ObjectFrameOfBody(rb), s.localToBody)));
                    if (s.inBulletWorld) dynamics->updateSingleAabb(s.object.get());
                }
            } else if (b.compound && s.childIndex >= 0) {
                auto* compound = static_cast<btCompoundShape*>(b.ownShape.get());
                compound->updateChildTransform(s.childIndex,
                                               ToBtTransform(Compose(Inverse(b.comFrame), rel)));
                if (b.inBulletWorld) dynamics->updateSingleAabb(b.body.get());
                b.body->activate(true);
            } else if (!b.compound) {
                // A lone collider carries the centre of mass with it.
                const Pose object = ObjectFrameOfBody(rb);
                b.comFrame = rel;
                rb.autoCenterOfMass_ = rel.position;
                rb.autoInertiaRotation_ = rel.rotation;
                b.body->setCenterOfMassTransform(ToBtTransform(Compose(object, rel)));
                if (b.inBulletWorld) dynamics->updateSingleAabb(b.body.get());
                b.body->activate(true);
                for (Joint* j : b.joints) j->state_.dirty = true;
                owner.structureDirty_ = owner.structureDirty_ || !b.joints.empty();
            }
            continue;
        }
        if (!s.object) continue;
        btCollisionObject& o = *s.object;
        const btTransform bt = ToBtTransform(frame);
        if (s.inBulletWorld && o.getBroadphaseHandle()) {
            WakeAround(o);
            o.setWorldTransform(bt);
            o.setInterpolationWorldTransform(bt);
            dynamics->updateSingleAabb(&o);
            WakeAround(o);
        } else {
            o.setWorldTransform(bt);
            o.setInterpolationWorldTransform(bt);
        }
    }
    lastChangeCount = Transform::ChangeCount();
}

void PhysicsWorld::Impl::SyncLayers() {
    for (Collider* c : colliders) {
        ColliderState& s = c->state_;
        if (!s.inSimulation) continue;
        const int layer = c->gameObject().Layer();
        if (layer == s.layer && !s.filterDirty) continue;
        s.layer = layer;
        s.filterDirty = false;
        if (s.owner && !s.builtTrigger) {
            s.owner->state_.filterDirty = true;
        } else {
            Readd(*c);
        }
    }
    for (Rigidbody* rb : bodies) {
        if (rb->state_.filterDirty) Readd(*rb);
    }
}

// --- the step ---------------------------------------------------------------------------------

void PhysicsWorld::Impl::ApplyDampingFor(Rigidbody& rb, float dt) {
    BodyState& s = rb.state_;
    if (!s.body) return;
    // v' = v / (1 + drag * dt) each step, written as Bullet's v' = v * (1 - d)^dt.
    auto convert = [dt](float drag) {
        if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
        return 1.0f - static_cast<float>(std::pow(1.0 + static_cast<double>(drag) * dt, -1.0 / dt));
    };
    s.body->setDamping(convert(rb.drag_), convert(rb.angularDrag_));
    s.dampingStep = dt;
}

void PhysicsWorld::Impl::PrepareStep(float dt) {
    jointMovers.clear();
    const bool newStep = dt != lastStep;
    lastStep = dt;
    if (iterationsDirty) {
        iterationsDirty = false;
        int iterations = kWorldSolverIterations;
        for (const Rigidbody* rb : bodies) iterations = std::max(iterations, rb->solverIterations_);
        dynamics->getSolverInfo().m_numIterations = iterations;
    }
    for (Rigidbody* rb : bodies) {
        BodyState& s = rb->state_;
        if (!s.inBulletWorld) continue;
        btRigidBody& body = *s.body;
        if (newStep || s.dampingStep != dt) ApplyDampingFor(*rb, dt);
        s.stepVelocity = FromBt(body.getLinearVelocity());
        s.activeAtStep = body.isActive();
        if (s.hasMovePosition || s.hasMoveRotation) {
            const Pose current = ObjectFrameOfBody(*rb);
            const Pose target{s.hasMovePosition ? s.movePosition : current.position,
                              s.hasMoveRotation ? s.moveRotation : current.rotation};
            const btTransform bt = ToBtTransform(Compose(target, s.comFrame));
            if (rb->isKinematic_) {
                // Bullet derives the kinematic velocity from the last pose to this one.
                if (!s.joints.empty()) jointMovers.push_back({&body, body.getWorldTransform(), bt});
                body.setWorldTransform(bt);
                // Bullet wakes nothing through a kinematic body: what it holds must be woken
                // here, or a body asleep in a still hand stays behind when the hand moves.
                body.activate(true);
                for (Joint* j : s.joints) {
                    for (Rigidbody* held : {j->state_.bodyA, j->state_.bodyB}) {
                        if (held && held->state_.body) held->state_.body->activate(true);
                    }
                }
            } else {
                body.setCenterOfMassTransform(bt);
                body.activate(true);
            }
            s.hasMovePosition = s.hasMoveRotation = false;
            FollowBody(*rb);
        }
        if (!rb->isKinematic_) {
            const btVector3 w = body.getAngularVelocity();
            const float max = rb->maxAngularVelocity_;
            if (w.length2() > max * max) body.setAngularVelocity(w * (max / w.length()));
        }
    }
    ApplyJointDrives(dt);
    StepWheels(dt);
}

void PhysicsWorld::Impl::WriteBack() {
    for (Rigidbody* rb : bodies) {
        BodyState& s = rb->state_;
        if (!s.inBulletWorld) continue;
        btRigidBody& body = *s.body;
        // A body that fell asleep during this step still moved in it.
        if (!s.activeAtStep && !body.isActive()) continue;
        if (!rb->isKinematic_) {
            const btVector3 w = body.getAngularVelocity();
            const float max = rb->maxAngularVelocity_;
            if (w.length2() > max * max) body.setAngularVelocity(w * (max / w.length()));
        }
        const Pose object = ObjectFrameOfBody(*rb);
        if (object.position.x == s.lastWritten.position.x &&
            object.position.y == s.lastWritten.position.y &&
            object.position.z == s.lastWritten.position.z &&
            object.rotation.x == s.lastWritten.rotation.x &&
            object.rotation.y == s.lastWritten.rotation.y &&
            object.rotation.z == s.lastWritten.rotation.z &&
            object.rotation.w == s.lastWritten.rotation.w) {
            continue;
        }
        Transform& t = rb->transform();
        t.SetPositionAndRotation(object.position, object.rotation);
        (void)t.Position();  // clean, so the next outside write shows as a new version
        s.syncedVersion = t.Version();
        s.lastWritten = object;
        if (t.ChildCount() > 0) {
            forceScan = true;
            for (Collider* c : s.solids) {
                if (&c->transform() == &t) continue;
                (void)c->transform().Position();
                c->state_.syncedVersion = c->transform().Version();
            }
            for (Collider* c : s.triggers) {
                if (&c->transform() == &t) continue;
                (void)c->transform().Position();
                c->state_.syncedVersion = c->transform().Version();
            }
        }
        FollowBody(*rb);
    }
    lastChangeCount = Transform::ChangeCount();
}

}  // namespace engine
