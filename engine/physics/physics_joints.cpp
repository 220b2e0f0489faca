/*
 * Keeps one Bullet constraint per attached joint and runs the joints' part of each physics step.
 * Add and Forget maintain the list; RebuildStale and Sync turn dirty flags into new constraints,
 * moved frames or fresh limits, and what differs between kinds is left to state_.kind. In a step,
 * BeginStep opens, ApplyDrives clears the feedback and applies forces, BeforeSolve and AfterSolve
 * bracket the solver, then Project and CheckBreaks use the result. A joint has bodyA, and an entry
 * in its bodies' joint lists, only while its constraint exists.
 */
#include "engine/physics/physics_joints.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/physics_joint_kinds.h"

namespace engine::detail {

namespace {

// The joint frame: X along `axis`, Y along `secondary` made perpendicular, Z = X x Y.
Quaternion FrameRotation(const Vector3& axis, const Vector3& secondary) {
    Vector3 x = Vector3::Normalize(axis);
    if (x == Vector3::zero) x = Vector3::right;
    Vector3 y = secondary - x * Vector3::Dot(x, secondary);
    // A secondary axis that is zero or parallel to X leaves nothing perpendicular, so a substitute
    // is projected instead. With both axes (0,1,0), x.y is 1, forward is picked, Y becomes (0,0,1)
    // and Z (1,0,0).
    if (y.SqrMagnitude() < 1e-10f) {
        // Up serves unless X lies within about 26 degrees of it (cosine 0.9), where its
        // perpendicular part would be too short to normalise well.
        const Vector3 pick = Mathf::Abs(x.y) < 0.9f ? Vector3::up : Vector3::forward;
        y = pick - x * Vector3::Dot(x, pick);
    }
    y = y.Normalized();
    return Quaternion::LookRotation(Vector3::Cross(x, y), y);
}

}  // namespace

PhysicsJoints::PhysicsJoints(btDiscreteDynamicsWorld& dynamics) : dynamics_(dynamics) {}

void PhysicsJoints::Add(Joint& joint) {
    JointState& s = joint.state_;
    s.index = static_cast<std::uint32_t>(joints_.size());
    joints_.push_back(&joint);
}

// Fills the gap with the last joint, so removal is constant time but order is not kept: forgetting
// A in [A, B, C] leaves [C, B] with C at index 0. The joint must have been added; its constraint
// and its entries in the bodies' lists are not touched here.
void PhysicsJoints::Forget(Joint& joint) {
    const std::uint32_t index = joint.state_.index;
    joints_[index] = joints_.back();
    joints_[index]->state_.index = index;
    joints_.pop_back();
}

void PhysicsJoints::RebuildStale() {
    for (Joint* j : joints_) {
        // RebuildJoint clears dirty even when a body is not ready, so the missing constraint is
        // what gets a waiting joint tried again on each call. Broken joints are excluded or they
        // would come back.
        if (j->state_.dirty || (!j->state_.constraint && !j->state_.broken)) RebuildJoint(*j);
    }
}

bool PhysicsJoints::MarkStale(const Rigidbody& body) {
    for (Joint* j : body.state_.joints) j->state_.dirty = true;
    return !body.state_.joints.empty();
}

void PhysicsJoints::MarkStaleAround(const Rigidbody& body) {
    MarkStale(body);
    // The body's own list holds only joints that have a constraint. This scan also finds those
    // still waiting for the body.
    for (Joint* j : joints_) {
        if (&j->gameObject() == &body.gameObject() || j->ConnectedBody().Get() == &body) {
            j->state_.dirty = true;
        }
    }
}

void PhysicsJoints::BeginStep(float dt, const std::vector<Rigidbody*>& bodies) {
    movers_.clear();
    lastStep_ = dt;
    if (!iterationsDirty_) return;
    iterationsDirty_ = false;
    // Starts from the constant rather than the current value, so the count can drop again when a
    // demanding body leaves or lowers its setting.
    int iterations = kWorldSolverIterations;
    for (const Rigidbody* rb : bodies) iterations = std::max(iterations, rb->solverIterations_);
    dynamics_.getSolverInfo().m_numIterations = iterations;
}

void PhysicsJoints::AddMover(Rigidbody& body, const btTransform& from, const btTransform& to) {
    movers_.push_back({body.state_.body.get(), from, to});
    // Bullet wakes nothing through a kinematic body: what it holds must be woken here, or a body
    // asleep in a still hand stays behind when the hand moves.
    for (Joint* j : body.state_.joints) {
        for (Rigidbody* held : {j->state_.bodyA, j->state_.bodyB}) {
            if (held && held->state_.body) held->state_.body->activate(true);
        }
    }
}

void PhysicsJoints::ReleaseAll() {
    for (Joint* j : joints_) {
        RemoveConstraint(*j);
        j->state_.world = nullptr;
        j->state_.attached = false;
    }
}

bool PhysicsJoints::LocksEverything(const Joint& j) {
    return j.state_.kind->LocksEverything(j);
}

int PhysicsJoints::JointIterations(const Rigidbody& a, const Rigidbody* b) {
    // A joint to the world counts as 1 for the missing body, so A's setting decides; bodies asking
    // for 6 and 10 get 10.
    return std::max(a.solverIterations_, b ? b->solverIterations_ : 1);
}

void PhysicsJoints::RefreshIterations(Rigidbody& body) {
    for (Joint* j : body.state_.joints) {
        JointState& s = j->state_;
        if (s.constraint)
            s.constraint->setOverrideNumSolverIterations(JointIterations(*s.bodyA, s.bodyB));
    }
    iterationsDirty_ = true;
}

Rigidbody* PhysicsJoints::JointBody(const Joint& joint) {
    for (const auto& component : joint.gameObject().Components()) {
        auto* rb = dynamic_cast<Rigidbody*>(component.get());
        if (rb && rb->Alive() && rb->IsActiveAndEnabled()) return rb;
    }
    return nullptr;
}

void PhysicsJoints::RemoveConstraint(Joint& joint) {
    JointState& s = joint.state_;
    if (!s.constraint) return;
    // The constraint leaves the Bullet world before it is freed, and the feedback it points to is
    // freed after it. Both bodies are woken, since one asleep while held would otherwise stay
    // hanging in place. Flags are left alone: the caller decides whether the joint is dirty or
    // broken.
    dynamics_.removeConstraint(s.constraint.get());
    if (s.bodyA) std::erase(s.bodyA->state_.joints, &joint);
    if (s.bodyB) std::erase(s.bodyB->state_.joints, &joint);
    if (s.bodyA && s.bodyA->state_.body) s.bodyA->state_.body->activate(true);
    if (s.bodyB && s.bodyB->state_.body) s.bodyB->state_.body->activate(true);
    s.constraint.reset();
    s.feedback.reset();
    s.bodyA = s.bodyB = nullptr;
}

void PhysicsJoints::ReleaseJoints(Rigidbody& body) {
    // Removing a constraint takes its joint off the body's list: walk a copy.
    const std::vector<Joint*> held = body.state_.joints;
    for (Joint* j : held) {
        RemoveConstraint(*j);
        j->state_.dirty = true;
    }
}

bool PhysicsJoints::JointFrames(Joint& j, Rigidbody& a, Rigidbody* b, btTransform& frameA,
                                btTransform& frameB) {
    JointState& s = j.state_;
    const Transform& t = j.transform();
    const Vector3 anchorWorld = t.TransformPoint(j.anchor_);
    const Quaternion local = FrameRotation(j.axis_, j.SecondaryAxisLocal());
    const Quaternion frameRot = s.kind->FrameInWorld(j) ? local : t.Rotation() * local;
    // The connected anchor is derived only when the rest pose is first taken or a reanchor is
    // asked for; later rebuilds keep it, so drift does not become the new target. With the anchor
    // at world (2,1,0) and an unrotated, unscaled B at (2,0,0) it becomes (0,1,0). Without B it is
    // a world point.
    if (j.autoConfigure_ && (s.reanchor || !s.restTaken)) {
        j.connectedAnchor_ = b ? b->transform().InverseTransformPoint(anchorWorld) : anchorWorld;
    }
    s.reanchor = false;
    const Vector3 connectedWorld =
        b ? b->transform().TransformPoint(j.connectedAnchor_) : j.connectedAnchor_;
    // The rest rotation is the joint frame seen from B, taken once so that rebuilding does not
    // reset the joint's zero angle. About one axis, a frame at 50 degrees with B at 30 stores 20;
    // if B later turns to 40, frame B stands at 60. With restAtConnect the rotations saved at
    // connection are used in place of the current ones.
    if (!s.restTaken) {
        Quaternion restFrame = frameRot;
        Quaternion bodyRotation = b ? b->transform().Rotation() : Quaternion::identity;
        if (s.restAtConnect) {
            if (!s.kind->FrameInWorld(j)) restFrame = s.connectRotation * local;
            bodyRotation = s.connectBodyRotation;
        }
        s.restB = b ? Quaternion::Inverse(bodyRotation) * restFrame : restFrame;
        s.restTaken = true;
        s.restAtConnect = false;
    }
    const Quaternion frameBRot = b ? b->transform().Rotation() * s.restB : s.restB;
    // Frames are expressed in the Bullet bodies' spaces, whose origin is the centre of mass, not
    // in the Transforms' spaces.
    frameA = a.state_.body->getWorldTransform().inverse() *
             btTransform(ToBt(frameRot), ToBt(anchorWorld));
    frameB = btTransform(ToBt(frameBRot), ToBt(connectedWorld));
    if (b) frameB = b->state_.body->getWorldTransform().inverse() * frameB;
    // Stored before CentreFrames can move the frames, so break torques are still taken about the
    // joint's real anchor.
    s.anchorInA = FromBt(frameA.getOrigin());
    s.anchorInB = FromBt(frameB.getOrigin());
    // Holding the centre of mass and the rotation is the same constraint as holding the anchor
    // and the rotation, and converges at once (see CentreFrames).
    if (LocksEverything(j))
        CentreFrames(frameA, frameB, *a.state_.body, b ? b->state_.body.get() : nullptr);
    return true;
}

void PhysicsJoints::ConfigureLimits(Joint& j) {
    JointState& s = j.state_;
    // Cleared even without a constraint: nothing is lost, because RebuildJoint configures the
    // limits of each constraint it makes. Before the first BeginStep the kind receives a step of
    // 0.
    s.limitsDirty = false;
    if (s.constraint) s.kind->Limit(j, *s.constraint, lastStep_);
}

void PhysicsJoints::RebuildJoint(Joint& j) {
    JointState& s = j.state_;
    RemoveConstraint(j);
    // Cleared before the early returns, so a joint that cannot be built yet is left for
    // RebuildStale to retry, not for Sync.
    s.dirty = false;
    s.framesDirty = false;
    if (!j.IsActiveAndEnabled() || s.broken) return;
    Rigidbody* a = JointBody(j);
    if (!a || !a->state_.inBulletWorld) return;
    Rigidbody* b = j.connectedBody_.Get();
    // A connected body that is inactive or not in the Bullet world makes the joint wait. Only a
    // null one means attaching to the world, through Bullet's fixed body.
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
    // Limits are set before the constraint enters the world, so the solver does not meet it
    // unconfigured.
    ConfigureLimits(j);
    dynamics_.addConstraint(s.constraint.get(), !j.enableCollision_);
    if (b && !j.enableCollision_) ClearPair(*a->state_.body, *b->state_.body);
    s.bodyA = a;
    s.bodyB = b;
    a->state_.joints.push_back(&j);
    if (b) b->state_.joints.push_back(&j);
    a->state_.body->activate(true);
    if (b) b->state_.body->activate(true);
}

// Bullet stops looking at a linked pair, but its last contact points would stay and keep
// pushing the two apart.
void PhysicsJoints::ClearPair(btRigidBody& a, btRigidBody& b) {
    btBroadphaseProxy* pa = a.getBroadphaseHandle();
    btBroadphaseProxy* pb = b.getBroadphaseHandle();
    btOverlappingPairCache* cache = dynamics_.getBroadphase()->getOverlappingPairCache();
    // A body has no broadphase handle while it is outside the Bullet world, and then there is no
    // pair to clean.
    if (pa && pb) {
        if (btBroadphasePair* pair = cache->findPair(pa, pb)) {
            cache->cleanOverlappingPair(*pair, dynamics_.getDispatcher());
        }
    }
}

void PhysicsJoints::Sync() {
    for (Joint* j : joints_) {
        JointState& s = j->state_;
        // With no constraint there are no frames to move, so changed frames call for a full build.
        // The limits need no separate pass after it.
        if (s.dirty || (s.framesDirty && !s.constraint)) {
            RebuildJoint(*j);
            continue;
        }
        // Changed frames are set on the live constraint, which keeps its limits and its place in
        // the world. The bodies wake because their target may have moved.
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

Vector2 PhysicsJoints::Twist(const HingeJoint& j) const {
    const JointState& s = j.state_;
    if (!s.constraint || !s.bodyA) return Vector2::zero;
    const btRigidBody* b = s.bodyB ? s.bodyB->state_.body.get() : nullptr;
    const JointMotion m = MeasureJoint(*s.bodyA->state_.body, b, s);
    return {TwistX(m.relRot), m.relAngVel.x};
}

void PhysicsJoints::ApplyDrives(float dt) {
    // The drive limits divide by dt, so a zero step must not get further.
    if (dt <= 0.0f) return;
    for (Joint* j : joints_) {
        JointState& s = j->state_;
        if (!s.constraint) continue;
        // Bullet writes feedback only for constraints it solves. Clearing it keeps a joint between
        // sleeping bodies from being judged in CheckBreaks on an earlier step's load.
        s.feedback->m_appliedForceBodyA.setZero();
        s.feedback->m_appliedTorqueBodyA.setZero();
        s.feedback->m_appliedForceBodyB.setZero();
        s.feedback->m_appliedTorqueBodyB.setZero();
        s.driveForce = Vector3::zero;
        s.driveTorque = Vector3::zero;
        btRigidBody& a = *s.bodyA->state_.body;
        btRigidBody* b = s.bodyB ? s.bodyB->state_.body.get() : nullptr;
        // Motors run ahead of the mass check because they also serve bodies without inverse mass.
        s.kind->Motor(*j, *s.constraint, a, b, s);
        // Two immovable bodies sum to 0, which the drive limits would divide by. A 1 kg body held
        // to the world gives 1, and at dt 0.02 that means a spring limit of 625 and a damper limit
        // of 50.
        const float invMass = a.getInvMass() + (b ? b->getInvMass() : 0.0f);
        if (invMass <= 0.0f) continue;
        JointDrivePass pass{a, b, s, dt, invMass, MeasureJoint(a, b, s)};
        s.kind->Drive(*j, pass);
    }
}

void PhysicsJoints::BeforeSolve(float dt) {
    // All movers go back to their start before any Servo runs, since servos measure the bodies at
    // the poses the solver will use. AfterSolve must follow to put them at their end pose.
    for (const auto& m : movers_) m.body->setWorldTransform(m.from);
    for (Joint* j : joints_) {
        JointState& s = j->state_;
        if (!s.constraint) continue;
        btRigidBody* b = s.bodyB ? s.bodyB->state_.body.get() : nullptr;
        s.kind->Servo(*j, *s.constraint, *s.bodyA->state_.body, b, s, dt);
    }
}

void PhysicsJoints::AfterSolve() {
    for (const auto& m : movers_) m.body->setWorldTransform(m.to);
}

void PhysicsJoints::Project() {
    movers_.clear();
    for (Joint* j : joints_) {
        JointState& s = j->state_;
        if (!s.constraint) continue;
        btRigidBody* b = s.bodyB ? s.bodyB->state_.body.get() : nullptr;
        s.kind->Project(*j, *s.bodyA->state_.body, b, s);
    }
}

void PhysicsJoints::CheckBreaks() {
    // Breaking happens in two passes: listeners run arbitrary code that may add or destroy joints,
    // which must not happen while joints_ is being walked. The Refs let the second pass notice
    // joints that died meanwhile.
    std::vector<std::pair<Ref<Joint>, float>> broken;
    for (Joint* j : joints_) {
        JointState& s = j->state_;
        if (!s.constraint) continue;
        btRigidBody& a = *s.bodyA->state_.body;
        const Vector3 constraintForce = FromBt(s.feedback->m_appliedForceBodyA);
        const Vector3 anchor = FromBt(a.getWorldTransform() * ToBt(s.anchorInA));
        // Moves the torque from the centre of mass to the anchor. A force (0,-10,0) at arm (2,0,0)
        // alone shows up as torque (0,0,-20); subtracting arm x force leaves 0, so a plain pull
        // does not count as torque.
        const Vector3 arm = anchor - FromBt(a.getCenterOfMassPosition());
        // Bullet reports the torque about the centre of mass; the joint's is about its anchor.
        const Vector3 constraintTorque =
            FromBt(s.feedback->m_appliedTorqueBodyA) - Vector3::Cross(arm, constraintForce);
        s.currentForce = constraintForce + s.driveForce;
        s.currentTorque = constraintTorque + s.driveTorque;
        // Listeners get the size of the total force only, so (3,4,0) reports 5; the torque is not
        // passed on.
        const float f = s.currentForce.Magnitude();
        if (s.kind->Breaks(*j, s)) broken.emplace_back(Ref<Joint>(j), f);
    }
    for (auto& [ref, force] : broken) {
        Joint* j = ref.Get();
        if (!j) continue;
        RemoveConstraint(*j);
        // Set before any listener runs, so a rebuild during the callbacks cannot bring the joint
        // back.
        j->state_.broken = true;
        // Listeners are gathered first as Refs, because a callback may change the component list.
        // Each is checked again before its call, as an earlier one may have destroyed or disabled
        // it.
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

}  // namespace engine::detail
