#include "engine/physics/physics_joint_kinds.h"

#include <algorithm>
#include <cmath>

namespace engine::detail {

namespace {

constexpr float kFreeLo = 1.0f, kFreeHi = -1.0f;  // lo > hi: no limit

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

float InverseInertiaAbout(const btRigidBody& body, const btVector3& axis) {
    return axis.dot(body.getInvInertiaTensorWorld() * axis);
}

// A locked axis puts back most of its drift each step: Bullet's default fifth leaves a body
// held by a hand moving on a curve a step's worth of curvature behind it.
constexpr float kLockErp = 0.8f;

void Lock(btGeneric6DofSpring2Constraint& c, int axis) {
    c.setLimit(axis, 0.0f, 0.0f);
    c.setParam(BT_CONSTRAINT_STOP_ERP, kLockErp, axis);
}

void FreeEverything(btGeneric6DofSpring2Constraint& c) {
    for (int i = 0; i < 6; ++i) c.setLimit(i, kFreeLo, kFreeHi);
}

class FixedKind final : public JointKind {
public:
    bool LocksEverything(const Joint&) const override { return true; }
    void Limit(const Joint& j, btGeneric6DofSpring2Constraint& c, float step) const override {
        JointKind::Limit(j, c, step);
        for (int i = 0; i < 6; ++i) Lock(c, i);
    }
};

class HingeKind final : public JointKind {
public:
    void Limit(const Joint& j, btGeneric6DofSpring2Constraint& c, float step) const override {
        JointKind::Limit(j, c, step);
        const auto& hinge = static_cast<const HingeJoint&>(j);
        for (int i = 0; i < 3; ++i) Lock(c, i);
        Lock(c, 4);
        Lock(c, 5);
        if (hinge.UseLimits()) {
            const JointLimits& limits = hinge.Limits();
            const float lo = std::clamp(limits.min, -180.0f, 180.0f) * Mathf::Deg2Rad;
            const float hi = std::clamp(limits.max, -180.0f, 180.0f) * Mathf::Deg2Rad;
            c.setLimit(3, std::min(lo, hi), std::max(lo, hi));
            c.setBounce(3, limits.bounciness);
        } else {
            c.setLimit(3, kFreeLo, kFreeHi);
        }
    }
    void Motor(const Joint& j, btGeneric6DofSpring2Constraint& c, const btRigidBody& a,
               const btRigidBody* b, const JointState& s) const override {
        const auto& hinge = static_cast<const HingeJoint&>(j);
        const JointMotor& motor = hinge.Motor();
        bool run = hinge.UseMotor();
        const float target = motor.targetVelocity * Mathf::Deg2Rad;
        if (run && motor.freeSpin) {
            const float w = MeasureJoint(a, b, s).relAngVel.x;
            if (w * target > 0.0f && Mathf::Abs(w) >= Mathf::Abs(target)) run = false;
        }
        c.enableMotor(3, run);
        if (run) {
            c.setTargetVelocity(3, target);
            c.setMaxMotorForce(3, std::max(0.0f, motor.force));
        }
    }
    void Drive(const Joint& j, JointDrivePass& pass) const override {
        const auto& hinge = static_cast<const HingeJoint&>(j);
        if (!hinge.UseSpring()) return;
        const JointMotion& m = pass.m;
        const Vector3 axis = m.frameB * Vector3::right;
        const float inv = pass.InverseInertia(axis);
        if (inv <= 0.0f) return;
        const JointSpring& spring = hinge.Spring();
        const float k = std::min(spring.spring, pass.SpringLimit(inv));
        const float c = std::min(spring.damper, pass.DamperLimit(inv));
        const float error = WrapAngle(spring.targetPosition * Mathf::Deg2Rad - TwistX(m.relRot));
        pass.Torque(axis * (k * error - c * m.relAngVel.x));
    }
};

// Holds nothing by rows.
class FreeKind : public JointKind {
public:
    void Limit(const Joint& j, btGeneric6DofSpring2Constraint& c, float step) const override {
        JointKind::Limit(j, c, step);
        FreeEverything(c);
    }
};

// Pulls by force alone.
class SpringKind final : public FreeKind {
public:
    void Drive(const Joint& j, JointDrivePass& pass) const override {
        const auto& spring = static_cast<const SpringJoint&>(j);
        const JointMotion& m = pass.m;
        const Vector3 offset = m.anchorA - m.anchorB;
        const float distance = offset.Magnitude();
        const float max = std::max(spring.MaxDistance(), spring.MinDistance());
        const float min = std::min(spring.MinDistance(), spring.MaxDistance());
        float excess = 0.0f;
        if (distance > max + spring.Tolerance()) {
            excess = distance - max;
        } else if (distance < min - spring.Tolerance()) {
            excess = distance - min;
        }
        if (excess == 0.0f) return;
        const Vector3 dir = distance > 1e-6f ? offset / distance : Vector3::up;
        const float k = std::min(spring.Spring(), pass.SpringLimit(pass.invMass));
        const float c = std::min(spring.Damper(), pass.DamperLimit(pass.invMass));
        const float along = Vector3::Dot(m.velA - m.velB, dir);
        pass.Force(dir * -(k * excess + c * along));
    }
};

class ConfigurableKind final : public JointKind {
public:
    static ConfigurableJointMotion Motion(const ConfigurableJoint& j, int axis) {
        switch (axis) {
            case 0:
                return j.XMotion();
            case 1:
                return j.YMotion();
            case 2:
                return j.ZMotion();
            case 3:
                return j.AngularXMotion();
            case 4:
                return j.AngularYMotion();
            default:
                return j.AngularZMotion();
        }
    }
    static const JointDrive& LinearDrive(const ConfigurableJoint& j, int axis) {
        return axis == 0 ? j.XDrive() : (axis == 1 ? j.YDrive() : j.ZDrive());
    }

    // Every axis free, and the rotation held by a spring.
    static bool HoldsByDrives(const ConfigurableJoint& j) {
        for (int i = 0; i < 6; ++i) {
            if (Motion(j, i) != ConfigurableJointMotion::Free) return false;
        }
        if (j.RotationDriveMode() == RotationDriveMode::Slerp)
            return j.SlerpDrive().positionSpring > 0.0f;
        return j.AngularXDrive().positionSpring > 0.0f && j.AngularYZDrive().positionSpring > 0.0f;
    }

    bool LocksEverything(const Joint& j) const override {
        const auto& cj = static_cast<const ConfigurableJoint&>(j);
        for (int i = 0; i < 6; ++i) {
            if (Motion(cj, i) != ConfigurableJointMotion::Locked) return false;
        }
        return true;
    }
    bool FrameInWorld(const Joint& j) const override {
        return static_cast<const ConfigurableJoint&>(j).ConfiguredInWorldSpace();
    }

    void Limit(const Joint& j, btGeneric6DofSpring2Constraint& c, float step) const override {
        JointKind::Limit(j, c, step);
        const auto& cj = static_cast<const ConfigurableJoint&>(j);
        auto soften = [&](int axis, const SoftJointLimitSpring& spring) {
            if (spring.spring <= 0.0f) return;
            // A spring-damper limit as error reduction: k*h / (k*h + c) of the error per step.
            const float h = step > 0.0f ? step : 1.0f / 60.0f;
            const float erp = spring.spring * h / (spring.spring * h + spring.damper + 1e-6f);
            c.setParam(BT_CONSTRAINT_STOP_ERP, std::clamp(erp, 0.01f, 1.0f), axis);
        };
        for (int i = 0; i < 3; ++i) {
            switch (Motion(cj, i)) {
                case ConfigurableJointMotion::Locked:
                    Lock(c, i);
                    break;
                case ConfigurableJointMotion::Limited: {
                    const float l = Mathf::Abs(cj.LinearLimit().limit);
                    c.setLimit(i, -l, l);
                    c.setBounce(i, cj.LinearLimit().bounciness);
                    soften(i, cj.LinearLimitSpring());
                    break;
                }
                case ConfigurableJointMotion::Free:
                    c.setLimit(i, kFreeLo, kFreeHi);
                    break;
            }
        }
        for (int i = 0; i < 3; ++i) {
            const int axis = 3 + i;
            switch (Motion(cj, axis)) {
                case ConfigurableJointMotion::Locked:
                    Lock(c, axis);
                    break;
                case ConfigurableJointMotion::Limited: {
                    float lo, hi, bounce;
                    if (i == 0) {
                        lo = cj.LowAngularXLimit().limit;
                        hi = cj.HighAngularXLimit().limit;
                        bounce = std::max(cj.LowAngularXLimit().bounciness,
                                          cj.HighAngularXLimit().bounciness);
                        soften(axis, cj.AngularXLimitSpring());
                    } else {
                        const SoftJointLimit& l = i == 1 ? cj.AngularYLimit() : cj.AngularZLimit();
                        hi = Mathf::Abs(l.limit);
                        lo = -hi;
                        bounce = l.bounciness;
                        soften(axis, cj.AngularYZLimitSpring());
                    }
                    // Bullet's middle axis can't pass a quarter turn.
                    const float range = i == 1 ? 89.0f : 180.0f;
                    const float first = std::clamp(std::min(lo, hi), -range, range);
                    const float second = std::clamp(std::max(lo, hi), -range, range);
                    c.setLimit(axis, first * Mathf::Deg2Rad, second * Mathf::Deg2Rad);
                    c.setBounce(axis, bounce);
                    break;
                }
                case ConfigurableJointMotion::Free:
                    c.setLimit(axis, kFreeLo, kFreeHi);
                    break;
            }
        }
    }

    void Servo(const Joint& j, btGeneric6DofSpring2Constraint& c, const btRigidBody& a,
               const btRigidBody* b, const JointState& s, float dt) const override {
        const auto& cj = static_cast<const ConfigurableJoint&>(j);
        // A joint that holds by its drives alone, rotation included, pulls at the centre of
        // mass of the body it moves: for a stiff hold that is the same pull, and it converges
        // where one at a far anchor would leave the body sagging (see CentreFrames).
        // (A joint locking everything keeps the frames it was given.)
        if (LocksEverything(j)) {
            for (int i = 0; i < 6; ++i) c.enableMotor(i, false);
            return;
        }
        btTransform frameA(c.getFrameOffsetA().getBasis(), ToBt(s.anchorInA));
        btTransform frameB(c.getFrameOffsetB().getBasis(), ToBt(s.anchorInB));
        if (HoldsByDrives(cj)) CentreFrames(frameA, frameB, a, b);
        c.setFrames(frameA, frameB);
        c.calculateTransforms();  // the rows' axes, where the bodies are now
        const JointMotion m = MeasureJoint(a, b, s);
        // Where A's anchor and frame stand from where the drives want them, in world space.
        const Vector3 offset = m.anchorA - m.anchorB - m.frameB * cj.TargetPosition();
        const Vector3 rate = m.frameB * cj.TargetVelocity();
        const btMatrix3x3& linearAxes = c.getCalculatedTransformA().getBasis();
        for (int i = 0; i < 3; ++i) {
            const JointDrive& d = LinearDrive(cj, i);
            const Vector3 axis = FromBt(linearAxes.getColumn(i));
            ServoRow(c, i, Motion(cj, i), d, Vector3::Dot(axis, offset), Vector3::Dot(axis, rate),
                     dt);
        }
        const Vector3 turn =
            m.frameB * RotationVector(cj.TargetRotation() * Quaternion::Inverse(m.relRot));
        const Vector3 spin = m.frameB * cj.TargetAngularVelocity();
        const bool slerp = cj.RotationDriveMode() == RotationDriveMode::Slerp;
        for (int i = 0; i < 3; ++i) {
            const JointDrive& d =
                slerp ? cj.SlerpDrive() : (i == 0 ? cj.AngularXDrive() : cj.AngularYZDrive());
            const Vector3 axis = FromBt(c.getAxis(i));
            ServoRow(c, 3 + i, Motion(cj, 3 + i), d, -Vector3::Dot(axis, turn),
                     Vector3::Dot(axis, spin), dt);
        }
    }

    // One axis' drive as a motor row: an implicit spring-damper. `error` is how far the axis
    // stands past its target, `targetRate` the velocity the damper pulls towards. The row asks
    // the solver for the end-of-step velocity v at which spring and damper, measured at the end
    // of the step, give the impulse p the row applies:
    //   p = -dt (k (error + dt v) + c' v - c targetRate),  so
    //   v = (c targetRate - k error) / (k dt + c') - p / (dt (k dt + c')),
    // capped at the drive's maximum force. Solved that way the spring damps itself by k dt, so
    // c' is what the drive's damper adds beyond that: a damper below k dt damps by k dt.
    static void ServoRow(btGeneric6DofSpring2Constraint& c, int row, ConfigurableJointMotion motion,
                         const JointDrive& d, float error, float targetRate, float dt) {
        const float k = std::max(0.0f, d.positionSpring);
        const float damper = std::max(0.0f, d.positionDamper);
        if (motion == ConfigurableJointMotion::Locked || (k <= 0.0f && damper <= 0.0f) ||
            dt <= 0.0f) {
            c.enableMotor(row, false);
            return;
        }
        const float extra = std::max(0.0f, damper - k * dt);
        const float resist = k * dt + extra;  // N*s/m (or N*m*s/rad) in all
        c.enableMotor(row, true);
        c.setServo(row, false);
        c.setTargetVelocity(row, (-k * error + damper * targetRate) / resist);
        c.setMaxMotorForce(row, std::max(0.0f, d.maximumForce));
        c.setParam(BT_CONSTRAINT_CFM, -1.0f / (dt * resist), row);  // see Solver
    }

    void Project(const Joint& j, btRigidBody& a, const btRigidBody* b,
                 const JointState& s) const override {
        const auto& cj = static_cast<const ConfigurableJoint&>(j);
        if (cj.ProjectionMode() == JointProjectionMode::None || a.getInvMass() <= 0.0f) return;
        const JointMotion m = MeasureJoint(a, b, s);
        // The drift the locked and limited axes don't allow, in the connected frame.
        Vector3 drift = Vector3::zero;
        for (int i = 0; i < 3; ++i) {
            const float p = AxisValue(m.relPos, i);
            if (Motion(cj, i) == ConfigurableJointMotion::Locked) {
                drift[i] = p;
            } else if (Motion(cj, i) == ConfigurableJointMotion::Limited) {
                const float l = Mathf::Abs(cj.LinearLimit().limit);
                drift[i] = p > l ? p - l : (p < -l ? p + l : 0.0f);
            }
        }
        btTransform pose = a.getWorldTransform();
        bool moved = false;
        const bool allAngularLocked = Motion(cj, 3) == ConfigurableJointMotion::Locked &&
                                      Motion(cj, 4) == ConfigurableJointMotion::Locked &&
                                      Motion(cj, 5) == ConfigurableJointMotion::Locked;
        if (cj.ProjectionMode() == JointProjectionMode::PositionAndRotation && allAngularLocked) {
            const Vector3 error = RotationVector(m.relRot);
            const float angle = error.Magnitude();
            const float allowed = cj.ProjectionAngle() * Mathf::Deg2Rad;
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
        if (length > cj.ProjectionDistance()) {
            const Vector3 shift = m.frameB * (drift * -(1.0f - cj.ProjectionDistance() / length));
            pose.setOrigin(pose.getOrigin() + ToBt(shift));
            moved = true;
        }
        if (moved) a.setCenterOfMassTransform(pose);
    }
};

}  // namespace

void CentreFrames(btTransform& frameA, btTransform& frameB, const btRigidBody& a,
                  const btRigidBody* b) {
    const bool onB = a.getInvMass() <= 0.0f && b && b->getInvMass() > 0.0f;
    const btTransform& own = onB ? frameB : frameA;
    // Only the origins move, by the same step along the frames' own axes. The bases are kept as
    // they are: drives re-centre the frames the constraint already holds every step, and a
    // basis multiplied by its own transpose-times-itself cubes its rounding each time, until the
    // frame (and the body it holds) is thrown to infinity within a second.
    const btVector3 step = own.getBasis().transpose() * own.getOrigin();
    frameA.getOrigin() -= frameA.getBasis() * step;
    frameB.getOrigin() -= frameB.getBasis() * step;
}

float WrapAngle(float radians) {
    return std::remainder(radians, 2.0f * Mathf::PI);
}

float TwistX(const Quaternion& q) {
    return WrapAngle(2.0f * std::atan2(q.x, q.w));
}

JointMotion MeasureJoint(const btRigidBody& a, const btRigidBody* b, const JointState& s) {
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

float JointDrivePass::InverseInertia(const Vector3& worldAxis) const {
    const btVector3 u = ToBt(worldAxis);
    return InverseInertiaAbout(a, u) + (b ? InverseInertiaAbout(*b, u) : 0.0f);
}

void JointDrivePass::Force(const Vector3& f) {
    a.applyForce(ToBt(f), ToBt(m.anchorA) - a.getCenterOfMassPosition());
    if (b) b->applyForce(ToBt(-f), ToBt(m.anchorB) - b->getCenterOfMassPosition());
    s.driveForce += f;
}

void JointDrivePass::Torque(const Vector3& t) {
    a.applyTorque(ToBt(t));
    if (b) b->applyTorque(ToBt(-t));
    s.driveTorque += t;
}

void JointKind::Limit(const Joint&, btGeneric6DofSpring2Constraint& c, float) const {
    for (int i = 0; i < 6; ++i) {
        c.enableMotor(i, false);
        c.enableSpring(i, false);
        c.setBounce(i, 0.0f);
    }
}

bool JointKind::Breaks(const Joint& joint, const JointState& s) const {
    return s.currentForce.Magnitude() > joint.BreakForce() ||
           s.currentTorque.Magnitude() > joint.BreakTorque();
}

const JointKind& JointKind::Of(const Joint& joint) {
    static const FixedKind fixed;
    static const HingeKind hinge;
    static const SpringKind spring;
    static const ConfigurableKind configurable;
    if (dynamic_cast<const FixedJoint*>(&joint)) return fixed;
    if (dynamic_cast<const HingeJoint*>(&joint)) return hinge;
    if (dynamic_cast<const SpringJoint*>(&joint)) return spring;
    if (dynamic_cast<const ConfigurableJoint*>(&joint)) return configurable;
    static const FreeKind other;
    return other;
}

}  // namespace engine::detail
