/*
 * Turns the settings and calls of a Rigidbody into state on a Bullet btRigidBody kept in state_.
 * That body is made on attachment and not for prototypes, so setters keep their value in a field
 * and code that needs the body tests for it first. ApplyDynamics rewrites the Bullet settings from
 * the fields, while changes to the mass frame or the kinematic state go to the PhysicsWorld
 * through BodyChanged. Reads that depend on pose or mass properties call Current first. Pushes act
 * on the Bullet body directly and then wake it through the world.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_internal.h"

namespace engine {

using namespace detail;

namespace {

// Bullet takes mass 0 to mean immovable, so a dynamic body must stay above it.
constexpr float kMinMass = 1e-7f;

// Bullet scales linear forces and impulses by this per axis: 0 locks, 1 leaves free.
// FreezePositionY alone gives (1, 0, 1).
btVector3 LinearFactor(RigidbodyConstraints c) {
    return btVector3(HasAny(c, RigidbodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
                     HasAny(c, RigidbodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
                     HasAny(c, RigidbodyConstraints::FreezePositionZ) ? 0.0f : 1.0f);
}

// The same for spin, about the world axes and not the body's own.
btVector3 AngularFactor(RigidbodyConstraints c) {
    return btVector3(HasAny(c, RigidbodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
                     HasAny(c, RigidbodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
                     HasAny(c, RigidbodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f);
}

}  // namespace

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
    // Members are destroyed after this runs, so the world lets go while the Bullet body and its
    // shape still exist.
    if (state_.world) state_.world->Detach(*this, true);
}

void Rigidbody::OnAttached() {
    if (gameObject().IsPrototype()) return;
    // Bullet keeps a plain pointer to the shape, so ownShape has to outlive the body's use of it.
    state_.ownShape = std::make_unique<btEmptyShape>();
    // The inertia here is provisional: ApplyDynamics sets mass and inertia again below. There is
    // no motion state, so poses are read from the body's world transform.
    btRigidBody::btRigidBodyConstructionInfo info(std::max(mass_, kMinMass), nullptr,
                                                  state_.ownShape.get(), btVector3(1, 1, 1));
    state_.body = std::make_unique<btRigidBody>(info);
    state_.body->setUserPointer(this);
    state_.body->setUserIndex(kBodyTag);
    // Attach comes before ApplyDynamics, which takes gravity from state_.world and switches it off
    // when there is none.
    PhysicsWorld::Of(world()).Attach(*this);
    ApplyDynamics();
}

void Rigidbody::OnEnable() {
    if (state_.world) state_.world->BodyChanged(*this);  // colliders below may now be ours
}

void Rigidbody::OnDisable() {
    // Passes false where destruction passes true, as a disabled body may be enabled again.
    if (state_.world) state_.world->Detach(*this, false);
}

void Rigidbody::OnMarkedDestroyed() {
    if (state_.world) state_.world->Detach(*this, true);
}

void Rigidbody::Current() const {
    if (state_.world) state_.world->Sync();
}

// Works from the fields alone, so it can be repeated after each setting change and the order of
// setters doesn't matter. Without a Bullet body it does nothing; the fields wait for OnAttached.
void Rigidbody::ApplyDynamics() {
    if (!state_.body) return;
    btRigidBody& b = *state_.body;
    int flags = b.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    // setMassProps marks a body of mass 0 as static, so one that was kinematic still carries the
    // flag here.
    flags &= ~btCollisionObject::CF_STATIC_OBJECT;
    if (isKinematic_) {
        b.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        b.setMassProps(0.0f, btVector3(0, 0, 0));
        // A kinematic body must not fall asleep, or Bullet would stop following its motion.
        b.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        b.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        b.setMassProps(std::max(mass_, kMinMass),
                       ToBt(hasCustomInertia_ ? customInertia_ : autoInertia_));
        // Only the state left over from being kinematic is undone, so a sleeping body stays asleep
        // through a settings change. It has to be forced, because setActivationState won't leave
        // DISABLE_DEACTIVATION.
        if (b.getActivationState() == DISABLE_DEACTIVATION) b.forceActivationState(ACTIVE_TAG);
    }
    // setGravity takes an acceleration and stores a force using the body's mass, so it follows
    // setMassProps. The flag in the other branch stops Bullet from giving the body the world's
    // gravity when it is added, which would undo the zero.
    if (useGravity_ && !isKinematic_ && state_.world) {
        b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(ToBt(state_.world->Gravity()));
    } else {
        b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(btVector3(0, 0, 0));
    }
    b.setLinearFactor(LinearFactor(constraints_));
    b.setAngularFactor(AngularFactor(constraints_));
    // Bullet compares speeds, while the threshold is 0.5 * v^2, so v = sqrt(2 * threshold). The
    // default 0.005 gives 0.1, used for metres and radians per second alike.
    const float sleep = std::sqrt(2.0f * std::max(sleepThreshold_, 0.0f));
    b.setSleepingThresholds(sleep, sleep);
    b.setContactProcessingThreshold(kSolverContactThreshold);
    // Measured on the unrotated shape the body has now, so a new shape needs another call. Bounds
    // of 1 x 2 x 0.5 give a smallest side of 0.5, a motion threshold of 0.25 and a swept radius of
    // 0.2, less than half that side. The 0.001 floor matters because a threshold of 0 turns
    // continuous detection off.
    if (collisionMode_ != engine::CollisionDetectionMode::Discrete && !isKinematic_ &&
        b.getCollisionShape()) {
        btTransform identity;
        identity.setIdentity();
        btVector3 min, max;
        b.getCollisionShape()->getAabb(identity, min, max);
        const btVector3 size = max - min;
        const float smallest = std::max(0.001f, std::min({size.x(), size.y(), size.z()}));
        b.setCcdMotionThreshold(smallest * 0.5f);
        b.setCcdSweptSphereRadius(smallest * 0.4f);
    } else {
        b.setCcdMotionThreshold(0.0f);
        b.setCcdSweptSphereRadius(0.0f);
    }
    // setMassProps changes only the local inverse inertia; this carries it into world space.
    b.updateInertiaTensor();
    state_.dampingStep = -1.0f;
}

void Rigidbody::SetMass(float mass) {
    const float clamped = std::clamp(mass, kMinMass, 1e9f);
    // For a fixed shape inertia grows in proportion to mass, so it is scaled instead of worked out
    // again: going from mass 2 to 6 turns (1, 2, 3) into (3, 6, 9). A custom tensor is left as
    // set.
    if (!hasCustomInertia_ && mass_ > 0.0f) autoInertia_ = autoInertia_ * (clamped / mass_);
    mass_ = clamped;
    ApplyDynamics();
}

void Rigidbody::SetSolverIterations(int iterations) {
    solverIterations_ = std::max(1, iterations);
    if (state_.world) state_.world->impl().joints.RefreshIterations(*this);
}

void Rigidbody::SetDrag(float drag) {
    drag_ = std::max(0.0f, drag);
    // Drag isn't handed to Bullet here. The reset to -1, which no step length can equal, is the
    // only mark that it changed.
    state_.dampingStep = -1.0f;
}

void Rigidbody::SetAngularDrag(float angularDrag) {
    angularDrag_ = std::max(0.0f, angularDrag);
    state_.dampingStep = -1.0f;
}

void Rigidbody::SetUseGravity(bool useGravity) {
    useGravity_ = useGravity;
    ApplyDynamics();
    // Bullet doesn't move sleeping bodies, so without this a resting body would ignore the change.
    if (state_.world) state_.world->Wake(*this);
}

void Rigidbody::SetIsKinematic(bool isKinematic) {
    if (isKinematic_ == isKinematic) return;
    isKinematic_ = isKinematic;
    ApplyDynamics();
    // Which pairs matter, and whether triangle meshes may ride along, both change.
    if (state_.world) state_.world->BodyChanged(*this);
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
    constraints_ = constraints & RigidbodyConstraints::FreezeAll;
    ApplyDynamics();
    if (state_.body) {
        btRigidBody& b = *state_.body;
        // The factors act on later forces and impulses, not on speed the body already has.
        // Freezing Y must therefore also turn a velocity of (3, 4, 0) into (3, 0, 0), or the body
        // would drift on.
        b.setLinearVelocity(b.getLinearVelocity() * b.getLinearFactor());
        b.setAngularVelocity(b.getAngularVelocity() * b.getAngularFactor());
    }
}

bool Rigidbody::FreezeRotation() const {
    // True only when all three rotation axes are frozen; HasAny would accept one.
    return (constraints_ & RigidbodyConstraints::FreezeRotation) ==
           RigidbodyConstraints::FreezeRotation;
}

void Rigidbody::SetFreezeRotation(bool freeze) {
    // Position freezes are kept. Unfreezing also clears rotation axes that were frozen singly.
    SetConstraints(freeze ? constraints_ | RigidbodyConstraints::FreezeRotation
                          : constraints_ & ~RigidbodyConstraints::FreezeRotation);
}

void Rigidbody::SetDetectCollisions(bool detect) {
    if (detectCollisions_ == detect) return;
    detectCollisions_ = detect;
    state_.filterDirty = true;
}

Vector3 Rigidbody::Velocity() const {
    return state_.body ? FromBt(state_.body->getLinearVelocity()) : Vector3::zero;
}

void Rigidbody::SetVelocity(const Vector3& velocity) {
    if (!state_.body || isKinematic_) return;
    // Bullet's setter doesn't apply the factor itself, so this keeps frozen axes at zero.
    state_.body->setLinearVelocity(ToBt(velocity) * state_.body->getLinearFactor());
    if (state_.world) state_.world->Wake(*this);
}

Vector3 Rigidbody::AngularVelocity() const {
    return state_.body ? FromBt(state_.body->getAngularVelocity()) : Vector3::zero;
}

void Rigidbody::SetAngularVelocity(const Vector3& angularVelocity) {
    if (!state_.body || isKinematic_) return;
    state_.body->setAngularVelocity(ToBt(angularVelocity) * state_.body->getAngularFactor());
    if (state_.world) state_.world->Wake(*this);
}

void Rigidbody::SetMaxAngularVelocity(float radiansPerSecond) {
    maxAngularVelocity_ = std::max(0.0f, radiansPerSecond);
}

void Rigidbody::SetMaxDepenetrationVelocity(float metresPerSecond) {
    maxDepenetrationVelocity_ = std::max(0.0f, metresPerSecond);
}

const Vector3& Rigidbody::CenterOfMass() const {
    // Sync first, so the automatic value reflects the current colliders. The result refers to a
    // field, so later changes show through it.
    Current();
    return hasCustomCenterOfMass_ ? customCenterOfMass_ : autoCenterOfMass_;
}

void Rigidbody::SetCenterOfMass(const Vector3& localPoint) {
    customCenterOfMass_ = localPoint;
    hasCustomCenterOfMass_ = true;
    // A Bullet body's origin is its centre of mass, so moving that shifts the whole body frame;
    // ApplyDynamics alone wouldn't do.
    if (state_.world) state_.world->BodyChanged(*this);
}

void Rigidbody::ResetCenterOfMass() {
    hasCustomCenterOfMass_ = false;
    if (state_.world) state_.world->BodyChanged(*this);
}

Vector3 Rigidbody::WorldCenterOfMass() const {
    Current();
    // In the Bullet world the body's origin is the answer. Otherwise it comes from the transform,
    // leaving out scale: position (0, 5, 0), unrotated, with centre (0, 1, 0) gives (0, 6, 0).
    if (state_.body && state_.inBulletWorld) return FromBt(state_.body->getCenterOfMassPosition());
    return transform().Position() + transform().Rotation() * CenterOfMass();
}

const Vector3& Rigidbody::InertiaTensor() const {
    Current();
    return hasCustomInertia_ ? customInertia_ : autoInertia_;
}

void Rigidbody::SetInertiaTensor(const Vector3& tensor) {
    // Bullet reads a moment of 0 as an axis that torque can't turn.
    customInertia_ = {std::max(tensor.x, 0.0f), std::max(tensor.y, 0.0f), std::max(tensor.z, 0.0f)};
    hasCustomInertia_ = true;
    if (state_.world) state_.world->BodyChanged(*this);
}

const Quaternion& Rigidbody::InertiaTensorRotation() const {
    Current();
    return hasCustomInertiaRotation_ ? customInertiaRotation_ : autoInertiaRotation_;
}

void Rigidbody::SetInertiaTensorRotation(const Quaternion& rotation) {
    customInertiaRotation_ = rotation.Normalized();
    hasCustomInertiaRotation_ = true;
    if (state_.world) state_.world->BodyChanged(*this);
}

void Rigidbody::ResetInertiaTensor() {
    hasCustomInertia_ = false;
    hasCustomInertiaRotation_ = false;
    if (state_.world) state_.world->BodyChanged(*this);
}

void Rigidbody::SetCollisionDetectionMode(engine::CollisionDetectionMode mode) {
    collisionMode_ = mode;
    ApplyDynamics();
}

bool Rigidbody::IsSleeping() const {
    // A body outside the Bullet world counts as awake, whatever its activation state.
    return state_.body && state_.inBulletWorld &&
           state_.body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
    if (!state_.body || isKinematic_) return;
    // Velocities are cleared so the body doesn't resume its old motion when woken.
    state_.body->setLinearVelocity(btVector3(0, 0, 0));
    state_.body->setAngularVelocity(btVector3(0, 0, 0));
    state_.body->forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (state_.body && !isKinematic_) state_.body->activate(true);
}

void Rigidbody::SetSleepThreshold(float threshold) {
    sleepThreshold_ = std::max(0.0f, threshold);
    ApplyDynamics();
}

Vector3 Rigidbody::Position() const {
    Current();
    if (state_.body && state_.inBulletWorld) {
        // Bullet holds the pose of the mass frame, so comFrame is undone to get the object's own.
        // With an unrotated offset of (0, 1, 0), a Bullet origin of (0, 6, 0) gives (0, 5, 0).
        return Compose(FromBtTransform(state_.body->getWorldTransform()), Inverse(state_.comFrame))
            .position;
    }
    return transform().Position();
}

Quaternion Rigidbody::Rotation() const {
    Current();
    if (state_.body && state_.inBulletWorld) {
        return Compose(FromBtTransform(state_.body->getWorldTransform()), Inverse(state_.comFrame))
            .rotation;
    }
    return transform().Rotation();
}

void Rigidbody::MovePosition(const Vector3& position) {
    // Only recorded here; a second call before the step replaces the first. Rotation has its own
    // flag, so either can be pending alone.
    state_.movePosition = position;
    state_.hasMovePosition = true;
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
    state_.moveRotation = rotation.Normalized();
    state_.hasMoveRotation = true;
}

Vector3 Rigidbody::PendingPosition() const {
    return state_.hasMovePosition ? state_.movePosition : Position();
}

Quaternion Rigidbody::PendingRotation() const {
    return state_.hasMoveRotation ? state_.moveRotation : Rotation();
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (!state_.body || isKinematic_) return;
    btRigidBody& b = *state_.body;
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            b.applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Bullet divides by mass, so multiplying first cancels it: acceleration 3 on mass 2 is
            // force 6, which gives 3 again. The floor matches the mass given in ApplyDynamics.
            // Forces gather until the step, while impulses change velocity at once.
            b.applyCentralForce(f * std::max(mass_, kMinMass));
            break;
        case ForceMode::Impulse:
            b.applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            b.applyCentralImpulse(f * std::max(mass_, kMinMass));
            break;
    }
    if (state_.world) state_.world->Wake(*this);
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) {
    AddForce(Rotation() * force, mode);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (!state_.body || isKinematic_) return;
    // The inertia below needs the current orientation and mass properties.
    Current();
    btRigidBody& b = *state_.body;
    // The world inertia, for the modes that ignore it.
    auto inertia = [&b](const btVector3& v) {
        const btMatrix3x3& basis = b.getWorldTransform().getBasis();
        // A vector times a rotation matrix applies its transpose, which is its inverse.
        const btVector3 local = v * basis;  // into the body frame
        const btVector3 inv = b.getInvInertiaDiagLocal();
        // Dividing by the inverse inertia cancels Bullet's later multiplication: 4 with an inverse
        // of 0.5 becomes 8, and Bullet turns it back into 4. An inverse of 0 is an axis that can't
        // turn, so it gets 0 instead of a division by zero.
        const btVector3 scaled(inv.x() > 0 ? local.x() / inv.x() : 0.0f,
                               inv.y() > 0 ? local.y() / inv.y() : 0.0f,
                               inv.z() > 0 ? local.z() / inv.z() : 0.0f);
        return basis * scaled;
    };
    const btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force:
            b.applyTorque(t);
            break;
        case ForceMode::Acceleration:
            b.applyTorque(inertia(t));
            break;
        case ForceMode::Impulse:
            b.applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            b.applyTorqueImpulse(inertia(t));
            break;
    }
    if (state_.world) state_.world->Wake(*this);
}

void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) {
    AddTorque(Rotation() * torque, mode);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
    if (!state_.body || isKinematic_) return;
    Current();
    btRigidBody& b = *state_.body;
    const btVector3 f = ToBt(force);
    // Bullet wants the offset from the centre of mass in world axes, and adds the torque r x f. A
    // force of (0, 0, 10) at offset (1, 0, 0) also gives torque (0, -10, 0).
    const btVector3 r = ToBt(position) - b.getCenterOfMassPosition();
    const float mass = std::max(mass_, kMinMass);
    switch (mode) {
        case ForceMode::Force:
            b.applyForce(f, r);
            break;
        case ForceMode::Acceleration:
            b.applyForce(f * mass, r);
            break;
        case ForceMode::Impulse:
            b.applyImpulse(f, r);
            break;
        case ForceMode::VelocityChange:
            b.applyImpulse(f * mass, r);
            break;
    }
    if (state_.world) state_.world->Wake(*this);
}

void Rigidbody::AddExplosionForce(float explosionForce, const Vector3& position, float radius,
                                  float upwardsModifier, ForceMode mode) {
    if (!state_.body || isKinematic_) return;
    Current();
    // The centre of mass is the starting candidate, so a body without solid colliders is still
    // pushed. Triggers aren't considered.
    Vector3 point = WorldCenterOfMass();
    float distance = (point - position).Magnitude();
    for (Collider* c : state_.solids) {
        const Vector3 q = c->ClosestPoint(position);
        const float d = (q - position).Magnitude();
        if (d < distance) {
            distance = d;
            point = q;
        }
    }
    if (radius > 0.0f && distance > radius) return;
    // With radius 10, distance 4 and force 100 the push is 60. A radius of 0 or less means no
    // cutoff and no falloff.
    const float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
    // Lowering the centre bends only the direction; distance and falloff are already fixed. A
    // blast at the origin with modifier 2 pushes a point at (2, 0, 0) along (2, 2, 0).
    const Vector3 centre = position - Vector3::up * upwardsModifier;
    Vector3 direction = point - centre;
    // A point on the centre itself has no direction to normalize, so try the centre of mass, then
    // straight up.
    if (direction.SqrMagnitude() < 1e-12f) direction = WorldCenterOfMass() - centre;
    if (direction.SqrMagnitude() < 1e-12f) direction = Vector3::up;
    AddForceAtPosition(direction.Normalized() * (explosionForce * falloff), point, mode);
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
    Current();
    if (!state_.body) return Vector3::zero;
    const btRigidBody& b = *state_.body;
    // Despite its name the Bullet call takes a world-axis offset from the centre of mass and
    // returns v + w x r. Spin (0, 2, 0) at offset (1, 0, 0) adds (0, 0, -2).
    return FromBt(b.getVelocityInLocalPoint(ToBt(worldPoint) - b.getCenterOfMassPosition()));
}

Vector3 Rigidbody::GetRelativePointVelocity(const Vector3& localPoint) const {
    return GetPointVelocity(transform().TransformPoint(localPoint));
}

// Uses one box around all colliders, triggers included, so the result can lie in a gap between
// them. Without colliders it is the transform's position.
Vector3 Rigidbody::ClosestPointOnBounds(const Vector3& position) const {
    bool any = false;
    Bounds all;
    auto add = [&](const Collider* c) {
        const Bounds b = c->bounds();
        // The first box is copied, not merged, so the default Bounds never becomes part of the
        // result.
        if (!any) {
            all = b;
            any = true;
        } else {
            all.Encapsulate(b);
        }
    };
    for (const Collider* c : state_.solids) add(c);
    for (const Collider* c : state_.triggers) add(c);
    return any ? all.ClosestPoint(position) : transform().Position();
}

}  // namespace engine
