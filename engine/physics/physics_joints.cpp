#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/physics_joint_kinds.h"

namespace engine {

using namespace detail;

namespace {

// The joint frame: X along `axis`, Y along `secondary` made perpendicular, Z = X x Y.
Quaternion FrameRotation(const Vector3& axis, const Vector3& secondary) {
    Vector3 x = Vector3::Normalize(axis);
    if (x == Vector3::zero) x = Vector3::right;
    Vector3 y = secondary - x * Vector3::Dot(x, secondary);
    if (y.SqrMagnitude() < 1e-10f) {
        const Vector3 pick = Mathf::Abs(x.y) < 0.9f ? Vector3::up : Vector3::forward;
        y = pick - x * Vector3::Dot(x, pick);
    }
    y = y.Normalized();
    return Quaternion::LookRotation(Vector3::Cross(x, y), y);
}

}  // namespace

bool PhysicsWorld::Impl::LocksEverything(const Joint& j) {
    return j.state_.kind->LocksEverything(j);
}

int PhysicsWorld::Impl::JointIterations(const Rigidbody& a, const Rigidbody* b) {
    return std::max(a.solverIterations_, b ? b->solverIterations_ : 1);
}

void PhysicsWorld::Impl::RefreshIterations(Rigidbody& body) {
    for (Joint* j : body.state_.joints) {
        JointState& s = j->state_;
        if (s.constraint)
            s.constraint->setOverrideNumSolverIterations(JointIterations(*s.bodyA, s.bodyB));
    }
    iterationsDirty = true;
}

Rigidbody* PhysicsWorld::Impl::JointBody(const Joint& joint) const {
    for (const auto& component : joint.gameObject().Components()) {
        auto* rb = dynamic_cast<Rigidbody*>(component.get());
        if (rb && rb->Alive() && rb->IsActiveAndEnabled()) return rb;
    }
    return nullptr;
}

void PhysicsWorld::Impl::RemoveConstraint(Joint& joint) {
    JointState& s = joint.state_;
    if (!s.constraint) return;
    dynamics->removeConstraint(s.constraint.get());
    if (s.bodyA) std::erase(s.bodyA->state_.joints, &joint);
    if (s.bodyB) std::erase(s.bodyB->state_.joints, &joint);
    if (s.bodyA && s.bodyA->state_.body) s.bodyA->state_.body->activate(true);
    if (s.bodyB && s.bodyB->state_.body) s.bodyB->state_.body->activate(true);
    s.constraint.reset();
    s.feedback.reset();
    s.bodyA = s.bodyB = nullptr;
}

void PhysicsWorld::Impl::ReleaseJoints(Rigidbody& body) {
    // Removing a constraint takes its joint off the body's list: walk a copy.
    const std::vector<Joint*> held = body.state_.joints;
    for (Joint* j : held) {
        RemoveConstraint(*j);
        j->state_.dirty = true;
    }
}

bool PhysicsWorld::Impl::JointFrames(Joint& j, Rigidbody& a, Rigidbody* b, btTransform& frameA,
                                     btTransform& frameB) {
    JointState& s = j.state_;
    const Transform& t = j.transform();
    const Vector3 anchorWorld = t.TransformPoint(j.anchor_);
    const Quaternion local = FrameRotation(j.axis_, j.SecondaryAxisLocal());
    const Quaternion frameRot = s.kind->FrameInWorld(j) ? local : t.Rotation() * local;
    if (j.autoConfigure_ && (s.reanchor || !s.restTaken)) {
        j.connectedAnchor_ = b ? b->transform().InverseTransformPoint(anchorWorld) : anchorWorld;
    }
    s.reanchor = false;
    const Vector3 connectedWorld =
        b ? b->transform().TransformPoint(j.connectedAnchor_) : j.connectedAnchor_;
    if (!s.restTaken) {
        s.restB = b ? Quaternion::Inverse(b->transform().Rotation()) * frameRot : frameRot;
        s.restTaken = true;
    }
    const Quaternion frameBRot = b ? b->transform().Rotation() * s.restB : s.restB;
    frameA = a.state_.body->getWorldTransform().inverse() *
             btTransform(ToBt(frameRot), ToBt(anchorWorld));
    frameB = btTransform(ToBt(frameBRot), ToBt(connectedWorld));
    if (b) frameB = b->state_.body->getWorldTransform().inverse() * frameB;
    s.anchorInA = FromBt(frameA.getOrigin());
    s.anchorInB = FromBt(frameB.getOrigin());
    // Holding the centre of mass and the rotation is the same constraint as holding the anchor
    // and the rotation, and converges at once (see CentreFrames).
    if (LocksEverything(j))
        CentreFrames(frameA, frameB, *a.state_.body, b ? b->state_.body.get() : nullptr);
    return true;
}

void PhysicsWorld::Impl::ConfigureLimits(Joint& j) {
    JointState& s = j.state_;
    s.limitsDirty = false;
    if (s.constraint) s.kind->Limit(j, *s.constraint, lastStep);
}

void PhysicsWorld::Impl::RebuildJoint(Joint& j) {
    JointState& s = j.state_;
    RemoveConstraint(j);
    s.dirty = false;
    s.framesDirty = false;
    if (!j.IsActiveAndEnabled() || s.broken) return;
    Rigidbody* a = JointBody(j);
    if (!a || !a->state_.inBulletWorld) return;
    Rigidbody* b = j.connectedBody_.Get();
    if (b && (!b->IsActiveAndEnabled() || !b->state_.inBulletWorld)) return;
    if (b == a) return;
    btTransform frameA, frameB;
    JointFrames(j, *a, b, frameA, frameB);
    btRigidBody& bodyB = b ? *b->state_.body : btTypedConstraint::getFixedBody();
    s.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*a->state_.body, bodyB, frameA,
                                                                    frameB, RO_XYZ);
    s.feedback = std::make_unique<btJointFeedback>();
    s.constraint->setOverrideNumSolverIterations(JointIterations(*a, b));
    s.constraint->setJointFeedback(s.feedback.get());
    s.constraint->enableFeedback(true);
    ConfigureLimits(j);
    dynamics->addConstraint(s.constraint.get(), !j.enableCollision_);
    if (b && !j.enableCollision_) {
        // Bullet stops looking at a linked pair, but its last contact points would stay and
        // keep pushing the two apart.
        btBroadphaseProxy* pa = a->state_.body->getBroadphaseHandle();
        btBroadphaseProxy* pb = b->state_.body->getBroadphaseHandle();
        btOverlappingPairCache* cache = broadphase->getOverlappingPairCache();
        if (pa && pb) {
            if (btBroadphasePair* pair = cache->findPair(pa, pb)) {
                cache->cleanOverlappingPair(*pair, dispatcher.get());
            }
        }
    }
    s.bodyA = a;
    s.bodyB = b;
    a->state_.joints.push_back(&j);
    if (b) b->state_.joints.push_back(&j);
    a->state_.body->activate(true);
    if (b) b->state_.body->activate(true);
}

void PhysicsWorld::Impl::SyncJoints() {
    owner.jointsDirty_ = false;
    for (Joint* j : joints) {
        JointState& s = j->state_;
        if (s.dirty || (s.framesDirty && !s.constraint)) {
            RebuildJoint(*j);
            continue;
        }
        if (s.framesDirty && s.constraint) {
            s.framesDirty = false;
            btTransform frameA, frameB;
            JointFrames(*j, *s.bodyA, s.bodyB, frameA, frameB);
            s.constraint->setFrames(frameA, frameB);
            s.bodyA->state_.body->activate(true);
            if (s.bodyB) s.bodyB->state_.body->activate(true);
        }
        if (s.limitsDirty) ConfigureLimits(*j);
    }
}

Vector2 PhysicsWorld::Impl::JointTwist(const HingeJoint& j) const {
    const JointState& s = j.state_;
    if (!s.constraint || !s.bodyA) return Vector2::zero;
    const btRigidBody* b = s.bodyB ? s.bodyB->state_.body.get() : nullptr;
    const JointMotion m = MeasureJoint(*s.bodyA->state_.body, b, s);
    return {TwistX(m.relRot), m.relAngVel.x};
}

void PhysicsWorld::Impl::ApplyJointDrives(float dt) {
    if (dt <= 0.0f) return;
    for (Joint* j : joints) {
        JointState& s = j->state_;
        if (!s.constraint) continue;
        s.feedback->m_appliedForceBodyA.setZero();
        s.feedback->m_appliedTorqueBodyA.setZero();
        s.feedback->m_appliedForceBodyB.setZero();
        s.feedback->m_appliedTorqueBodyB.setZero();
        s.driveForce = Vector3::zero;
        s.driveTorque = Vector3::zero;
        btRigidBody& a = *s.bodyA->state_.body;
        btRigidBody* b = s.bodyB ? s.bodyB->state_.body.get() : nullptr;
        s.kind->Motor(*j, *s.constraint, a, b, s);
        const float invMass = a.getInvMass() + (b ? b->getInvMass() : 0.0f);
        if (invMass <= 0.0f) continue;
        JointDrivePass pass{a, b, s, dt, invMass, MeasureJoint(a, b, s)};
        s.kind->Drive(*j, pass);
    }
}

void PhysicsWorld::Impl::SetServoRows(float dt) {
    for (Joint* j : joints) {
        JointState& s = j->state_;
        if (!s.constraint) continue;
        btRigidBody* b = s.bodyB ? s.bodyB->state_.body.get() : nullptr;
        s.kind->Servo(*j, *s.constraint, *s.bodyA->state_.body, b, s, dt);
    }
}

void PhysicsWorld::Impl::ProjectJoints() {
    for (Joint* j : joints) {
        JointState& s = j->state_;
        if (!s.constraint) continue;
        btRigidBody* b = s.bodyB ? s.bodyB->state_.body.get() : nullptr;
        s.kind->Project(*j, *s.bodyA->state_.body, b, s);
    }
}

void PhysicsWorld::Impl::CheckJointBreaks() {
    std::vector<std::pair<Ref<Joint>, float>> broken;
    for (Joint* j : joints) {
        JointState& s = j->state_;
        if (!s.constraint) continue;
        btRigidBody& a = *s.bodyA->state_.body;
        const Vector3 constraintForce = FromBt(s.feedback->m_appliedForceBodyA);
        const Vector3 anchor = FromBt(a.getWorldTransform() * ToBt(s.anchorInA));
        const Vector3 arm = anchor - FromBt(a.getCenterOfMassPosition());
        // Bullet reports the torque about the centre of mass; the joint's is about its anchor.
        const Vector3 constraintTorque =
            FromBt(s.feedback->m_appliedTorqueBodyA) - Vector3::Cross(arm, constraintForce);
        s.currentForce = constraintForce + s.driveForce;
        s.currentTorque = constraintTorque + s.driveTorque;
        const float f = s.currentForce.Magnitude();
        if (s.kind->Breaks(*j, s)) broken.emplace_back(Ref<Joint>(j), f);
    }
    for (auto& [ref, force] : broken) {
        Joint* j = ref.Get();
        if (!j) continue;
        RemoveConstraint(*j);
        j->state_.broken = true;
        std::vector<Ref<Behaviour>> listeners;
        for (const auto& component : j->gameObject().Components()) {
            auto* b = dynamic_cast<Behaviour*>(component.get());
            if (b && dynamic_cast<JointBreakListener*>(b) && b->IsActiveAndEnabled())
                listeners.emplace_back(b);
        }
        for (const Ref<Behaviour>& r : listeners) {
            Behaviour* b = r.Get();
            if (!b || !b->IsActiveAndEnabled()) continue;
            const float value = force;
            World::Guarded(
                b, [b, value] { dynamic_cast<JointBreakListener*>(b)->OnJointBreak(value); });
        }
        if (Joint* still = ref.Get()) Object::Destroy(still);
    }
}

}  // namespace engine
