#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/physics_internal.h"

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

float WrapAngle(float radians) {
    return std::remainder(radians, 2.0f * Mathf::PI);
}

// The angle of `q` about its own X axis, from its twist part.
float TwistX(const Quaternion& q) {
    return WrapAngle(2.0f * std::atan2(q.x, q.w));
}

Vector3 RotationVector(Quaternion q) {
    if (q.w < 0.0f) q = {-q.x, -q.y, -q.z, -q.w};
    const Vector3 v{q.x, q.y, q.z};
    const float s = v.Magnitude();
    if (s < 1e-9f) return v * 2.0f;
    const float angle = 2.0f * std::atan2(s, q.w);
    return v * (angle / s);
}

float AxisValue(const Vector3& v, int i) {
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

struct JointMotion {
    Vector3 anchorA, anchorB;   // world anchors
    Quaternion frameA, frameB;  // world frames
    Vector3 relPos, relVel;     // A's anchor relative to B's, in B's frame
    Quaternion relRot;          // A's frame in B's frame
    Vector3 relAngVel;          // in B's frame
    Vector3 velA, velB;         // world anchor velocities
};

JointMotion Measure(const btRigidBody& a, const btRigidBody* b, const JointState& s) {
    JointMotion m;
    const btGeneric6DofSpring2Constraint& c = *s.constraint;
    btTransform fa = a.getWorldTransform() * c.getFrameOffsetA();
    fa.setOrigin(a.getWorldTransform() * ToBt(s.anchorInA));
    btTransform fb = c.getFrameOffsetB();
    fb.setOrigin(ToBt(s.anchorInB));
    if (b) fb = b->getWorldTransform() * fb;
    m.anchorA = FromBt(fa.getOrigin());
    m.anchorB = FromBt(fb.getOrigin());
    m.frameA = FromBt(fa.getRotation());
    m.frameB = FromBt(fb.getRotation());
    const Quaternion toB = Quaternion::Inverse(m.frameB);
    m.velA = FromBt(a.getVelocityInLocalPoint(fa.getOrigin() - a.getCenterOfMassPosition()));
    m.velB = b ? FromBt(b->getVelocityInLocalPoint(fb.getOrigin() - b->getCenterOfMassPosition()))
               : Vector3::zero;
    m.relPos = toB * (m.anchorA - m.anchorB);
    m.relVel = toB * (m.velA - m.velB);
    m.relRot = toB * m.frameA;
    const Vector3 wa = FromBt(a.getAngularVelocity());
    const Vector3 wb = b ? FromBt(b->getAngularVelocity()) : Vector3::zero;
    m.relAngVel = toB * (wa - wb);
    return m;
}

float InverseInertiaAbout(const btRigidBody& body, const btVector3& axis) {
    return axis.dot(body.getInvInertiaTensorWorld() * axis);
}

}  // namespace

bool PhysicsWorld::Impl::LocksEverything(const Joint& j) {
    if (dynamic_cast<const FixedJoint*>(&j)) return true;
    const auto* cj = dynamic_cast<const ConfigurableJoint*>(&j);
    if (!cj) return false;
    return std::all_of(
        std::begin(cj->motion_), std::end(cj->motion_),
        [](ConfigurableJointMotion m) { return m == ConfigurableJointMotion::Locked; });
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

bool PhysicsWorld::Impl::JointFrames(Joint& j, Rigidbody& a, Rigidbody* b, btTransform& frameA,
                                     btTransform& frameB) {
    JointState& s = j.state_;
    const Transform& t = j.transform();
    const Vector3 anchorWorld = t.TransformPoint(j.anchor_);
    const Quaternion local = FrameRotation(j.axis_, j.SecondaryAxisLocal());
    const auto* configurable = dynamic_cast<const ConfigurableJoint*>(&j);
    const Quaternion frameRot =
        configurable && configurable->configuredInWorldSpace_ ? local : t.Rotation() * local;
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
    if (LocksEverything(j)) {
        // Rows at an anchor far from the centre of mass couple its linear and angular parts so
        // strongly that the iterative solver barely converges (a small box held at arm's length
        // sags by tens of centimetres). Holding the centre of mass and the rotation instead is
        // the same constraint and converges at once.
        const btTransform shift = frameA.inverse() * btTransform(frameA.getBasis());
        frameA = frameA * shift;
        frameB = frameB * shift;
    }
    return true;
}

void PhysicsWorld::Impl::ConfigureLimits(Joint& j) {
    JointState& s = j.state_;
    s.limitsDirty = false;
    btGeneric6DofSpring2Constraint* c = s.constraint.get();
    if (!c) return;
    constexpr float kFreeLo = 1.0f, kFreeHi = -1.0f;  // lo > hi: no limit
    for (int i = 0; i < 6; ++i) {
        c->enableMotor(i, false);
        c->enableSpring(i, false);
        c->setBounce(i, 0.0f);
    }
    if (dynamic_cast<FixedJoint*>(&j)) {
        for (int i = 0; i < 6; ++i) c->setLimit(i, 0.0f, 0.0f);
    } else if (auto* hinge = dynamic_cast<HingeJoint*>(&j)) {
        for (int i = 0; i < 3; ++i) c->setLimit(i, 0.0f, 0.0f);
        c->setLimit(4, 0.0f, 0.0f);
        c->setLimit(5, 0.0f, 0.0f);
        if (hinge->useLimits_) {
            const float lo = std::clamp(hinge->limits_.min, -180.0f, 180.0f) * Mathf::Deg2Rad;
            const float hi = std::clamp(hinge->limits_.max, -180.0f, 180.0f) * Mathf::Deg2Rad;
            c->setLimit(3, std::min(lo, hi), std::max(lo, hi));
            c->setBounce(3, hinge->limits_.bounciness);
        } else {
            c->setLimit(3, kFreeLo, kFreeHi);
        }
    } else if (auto* cj = dynamic_cast<ConfigurableJoint*>(&j)) {
        auto soften = [&](int axis, const SoftJointLimitSpring& spring) {
            if (spring.spring <= 0.0f) return;
            // A spring-damper limit as error reduction: k*h / (k*h + c) of the error per step.
            const float h = lastStep > 0.0f ? lastStep : 1.0f / 60.0f;
            const float erp = spring.spring * h / (spring.spring * h + spring.damper + 1e-6f);
            c->setParam(BT_CONSTRAINT_STOP_ERP, std::clamp(erp, 0.01f, 1.0f), axis);
        };
        for (int i = 0; i < 3; ++i) {
            switch (cj->motion_[i]) {
                case ConfigurableJointMotion::Locked:
                    c->setLimit(i, 0.0f, 0.0f);
                    break;
                case ConfigurableJointMotion::Limited: {
                    const float l = Mathf::Abs(cj->linearLimit_.limit);
                    c->setLimit(i, -l, l);
                    c->setBounce(i, cj->linearLimit_.bounciness);
                    soften(i, cj->linearLimitSpring_);
                    break;
                }
                case ConfigurableJointMotion::Free:
                    c->setLimit(i, kFreeLo, kFreeHi);
                    break;
            }
        }
        for (int i = 0; i < 3; ++i) {
            const int axis = 3 + i;
            switch (cj->motion_[axis]) {
                case ConfigurableJointMotion::Locked:
                    c->setLimit(axis, 0.0f, 0.0f);
                    break;
                case ConfigurableJointMotion::Limited: {
                    float lo, hi, bounce;
                    if (i == 0) {
                        lo = cj->lowAngularXLimit_.limit;
                        hi = cj->highAngularXLimit_.limit;
                        bounce = std::max(cj->lowAngularXLimit_.bounciness,
                                          cj->highAngularXLimit_.bounciness);
                        soften(axis, cj->angularXLimitSpring_);
                    } else {
                        const SoftJointLimit& l = i == 1 ? cj->angularYLimit_ : cj->angularZLimit_;
                        hi = Mathf::Abs(l.limit);
                        lo = -hi;
                        bounce = l.bounciness;
                        soften(axis, cj->angularYZLimitSpring_);
                    }
                    // Bullet's middle axis can't pass a quarter turn.
                    const float range = i == 1 ? 89.0f : 180.0f;
                    const float first = std::clamp(std::min(lo, hi), -range, range);
                    const float second = std::clamp(std::max(lo, hi), -range, range);
                    lo = first * Mathf::Deg2Rad;
                    hi = second * Mathf::Deg2Rad;
                    c->setLimit(axis, lo, hi);
                    c->setBounce(axis, bounce);
                    break;
                }
                case ConfigurableJointMotion::Free:
                    c->setLimit(axis, kFreeLo, kFreeHi);
                    break;
            }
        }
    } else {
        for (int i = 0; i < 6; ++i) c->setLimit(i, kFreeLo, kFreeHi);  // springs work by force
    }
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
    const JointMotion m = Measure(*s.bodyA->state_.body, b, s);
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
        const float invMass = a.getInvMass() + (b ? b->getInvMass() : 0.0f);
        auto* hinge = dynamic_cast<HingeJoint*>(j);
        if (hinge) {
            const JointMotor& motor = hinge->motor_;
            bool run = hinge->useMotor_;
            const float target = motor.targetVelocity * Mathf::Deg2Rad;
            if (run && motor.freeSpin) {
                const JointMotion m = Measure(a, b, s);
                const float w = m.relAngVel.x;
                if (w * target > 0.0f && Mathf::Abs(w) >= Mathf::Abs(target)) run = false;
            }
            s.constraint->enableMotor(3, run);
            if (run) {
                s.constraint->setTargetVelocity(3, target);
                s.constraint->setMaxMotorForce(3, std::max(0.0f, motor.force));
            }
        }
        if (invMass <= 0.0f) continue;
        const JointMotion m = Measure(a, b, s);
        // Explicit springs are stable while omega * dt stays under about 1/2; stiffer ones are
        // softened to that, and dampers to what stops the motion in one step.
        auto springLimit = [dt](float inverseMass) {
            return 1.0f / (4.0f * dt * dt * inverseMass);
        };
        auto damperLimit = [dt](float inverseMass) { return 1.0f / (dt * inverseMass); };
        auto force = [&](const Vector3& f) {
            a.applyForce(ToBt(f), ToBt(m.anchorA) - a.getCenterOfMassPosition());
            if (b) b->applyForce(ToBt(-f), ToBt(m.anchorB) - b->getCenterOfMassPosition());
            s.driveForce += f;
        };
        auto torque = [&](const Vector3& t) {
            a.applyTorque(ToBt(t));
            if (b) b->applyTorque(ToBt(-t));
            s.driveTorque += t;
        };
        auto inverseInertia = [&](const Vector3& worldAxis) {
            const btVector3 u = ToBt(worldAxis);
            return InverseInertiaAbout(a, u) + (b ? InverseInertiaAbout(*b, u) : 0.0f);
        };
        if (auto* cj = dynamic_cast<ConfigurableJoint*>(j)) {
            Vector3 local = Vector3::zero;
            for (int i = 0; i < 3; ++i) {
                const JointDrive& d = cj->drives_[i];
                if (cj->motion_[i] == ConfigurableJointMotion::Locked) continue;
                if (d.positionSpring <= 0.0f && d.positionDamper <= 0.0f) continue;
                const float k = std::min(d.positionSpring, springLimit(invMass));
                const float c = std::min(d.positionDamper, damperLimit(invMass));
                float f = k * (AxisValue(cj->targetPosition_, i) - AxisValue(m.relPos, i)) +
                          c * (AxisValue(cj->targetVelocity_, i) - AxisValue(m.relVel, i));
                f = std::clamp(f, -d.maximumForce, d.maximumForce);
                local[i] = f;
            }
            if (local != Vector3::zero) force(m.frameB * local);
            const Vector3 error =
                RotationVector(cj->targetRotation_ * Quaternion::Inverse(m.relRot));
            Vector3 angular = Vector3::zero;
            const bool slerp = cj->rotationDriveMode_ == RotationDriveMode::Slerp;
            for (int i = 0; i < 3; ++i) {
                if (cj->motion_[3 + i] == ConfigurableJointMotion::Locked) continue;
                const JointDrive& d =
                    slerp ? cj->slerpDrive_ : (i == 0 ? cj->angularXDrive_ : cj->angularYZDrive_);
                if (d.positionSpring <= 0.0f && d.positionDamper <= 0.0f) continue;
                Vector3 unit = Vector3::zero;
                unit[i] = 1.0f;
                const float inv = inverseInertia(m.frameB * unit);
                if (inv <= 0.0f) continue;
                const float k = std::min(d.positionSpring, springLimit(inv));
                const float c = std::min(d.positionDamper, damperLimit(inv));
                float t = k * error[i] + c * (AxisValue(cj->targetAngularVelocity_, i) -
                                              AxisValue(m.relAngVel, i));
                if (!slerp) t = std::clamp(t, -d.maximumForce, d.maximumForce);
                angular[i] = t;
            }
            if (slerp) angular = Vector3::ClampMagnitude(angular, cj->slerpDrive_.maximumForce);
            if (angular != Vector3::zero) torque(m.frameB * angular);
        } else if (hinge && hinge->useSpring_) {
            const Vector3 axis = m.frameB * Vector3::right;
            const float inv = inverseInertia(axis);
            if (inv > 0.0f) {
                const JointSpring& spring = hinge->spring_;
                const float k = std::min(spring.spring, springLimit(inv));
                const float c = std::min(spring.damper, damperLimit(inv));
                const float error =
                    WrapAngle(spring.targetPosition * Mathf::Deg2Rad - TwistX(m.relRot));
                torque(axis * (k * error - c * m.relAngVel.x));
            }
        } else if (auto* sj = dynamic_cast<SpringJoint*>(j)) {
            const Vector3 offset = m.anchorA - m.anchorB;
            const float distance = offset.Magnitude();
            const float max = std::max(sj->maxDistance_, sj->minDistance_);
            const float min = std::min(sj->minDistance_, sj->maxDistance_);
            float excess = 0.0f;
            if (distance > max + sj->tolerance_) {
                excess = distance - max;
            } else if (distance < min - sj->tolerance_) {
                excess = distance - min;
            }
            if (excess != 0.0f) {
                const Vector3 dir = distance > 1e-6f ? offset / distance : Vector3::up;
                const float k = std::min(sj->spring_, springLimit(invMass));
                const float c = std::min(sj->damper_, damperLimit(invMass));
                const float along = Vector3::Dot(m.velA - m.velB, dir);
                force(dir * -(k * excess + c * along));
            }
        }
    }
}

void PhysicsWorld::Impl::ProjectJoints() {
    for (Joint* j : joints) {
        auto* cj = dynamic_cast<ConfigurableJoint*>(j);
        if (!cj || cj->projectionMode_ == JointProjectionMode::None) continue;
        JointState& s = j->state_;
        if (!s.constraint) continue;
        btRigidBody& a = *s.bodyA->state_.body;
        if (a.getInvMass() <= 0.0f) continue;
        btRigidBody* b = s.bodyB ? s.bodyB->state_.body.get() : nullptr;
        const JointMotion m = Measure(a, b, s);
        // The drift the locked and limited axes don't allow, in the connected frame.
        Vector3 drift = Vector3::zero;
        for (int i = 0; i < 3; ++i) {
            const float p = AxisValue(m.relPos, i);
            if (cj->motion_[i] == ConfigurableJointMotion::Locked) {
                drift[i] = p;
            } else if (cj->motion_[i] == ConfigurableJointMotion::Limited) {
                const float l = Mathf::Abs(cj->linearLimit_.limit);
                drift[i] = p > l ? p - l : (p < -l ? p + l : 0.0f);
            }
        }
        btTransform pose = a.getWorldTransform();
        bool moved = false;
        const bool allAngularLocked = cj->motion_[3] == ConfigurableJointMotion::Locked &&
                                      cj->motion_[4] == ConfigurableJointMotion::Locked &&
                                      cj->motion_[5] == ConfigurableJointMotion::Locked;
        if (cj->projectionMode_ == JointProjectionMode::PositionAndRotation && allAngularLocked) {
            const Vector3 error = RotationVector(m.relRot);
            const float angle = error.Magnitude();
            const float allowed = cj->projectionAngle_ * Mathf::Deg2Rad;
            if (angle > allowed && angle > 1e-6f) {
                // Turn back about the anchor, so the anchor itself stays put.
                const Quaternion back = Quaternion::AngleAxis(-(angle - allowed) * Mathf::Rad2Deg,
                                                              m.frameB * (error / angle));
                const Vector3 origin = FromBt(pose.getOrigin());
                pose.setOrigin(ToBt(m.anchorA + back * (origin - m.anchorA)));
                pose.setRotation(ToBt(back * FromBt(pose.getRotation())));
                moved = true;
            }
        }
        const float length = drift.Magnitude();
        if (length > cj->projectionDistance_) {
            const Vector3 shift = m.frameB * (drift * -(1.0f - cj->projectionDistance_ / length));
            pose.setOrigin(pose.getOrigin() + ToBt(shift));
            moved = true;
        }
        if (moved) a.setCenterOfMassTransform(pose);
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
        const float t = s.currentTorque.Magnitude();
        if (f > j->breakForce_ || t > j->breakTorque_) broken.emplace_back(Ref<Joint>(j), f);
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
