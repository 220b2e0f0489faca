#pragma once

// What sets the joint kinds apart: how each holds its bodies (the constraint's rows), drives
// them (forces the engine applies each step) and projects and breaks. The world picks a joint's
// kind once, when the joint is attached, and asks it from then on.

#include "engine/physics/physics_internal.h"

namespace engine::detail {

// A joint's anchors, frames and their relative motion, measured on the Bullet bodies.
struct JointMotion {
    Vector3 anchorA, anchorB;   // world anchors
    Quaternion frameA, frameB;  // world frames
    Vector3 relPos, relVel;     // A's anchor relative to B's, in B's frame
    Quaternion relRot;          // A's frame in B's frame
    Vector3 relAngVel;          // in B's frame
    Vector3 velA, velB;         // world anchor velocities
};
JointMotion MeasureJoint(const btRigidBody& a, const btRigidBody* b, const JointState& s);
float WrapAngle(float radians);
// Moves a joint's two frames (in their bodies' spaces, meeting in the world) together onto the
// centre of mass of the body the joint moves: B's when A is not dynamic, else A's. Rows there
// hold the body's position and rotation apart, which the solver settles at once; rows at an
// anchor far from it couple the two so strongly that it barely converges.
void CentreFrames(btTransform& frameA, btTransform& frameB, const btRigidBody& a,
                  const btRigidBody* b);
// The angle of `q` about its own X axis, from its twist part.
float TwistX(const Quaternion& q);

// One step's explicit drive of a joint: where it stands, and how its forces reach the bodies.
struct JointDrivePass {
    btRigidBody& a;
    btRigidBody* b;
    JointState& s;
    float dt;
    float invMass;  // of the two bodies together
    JointMotion m;

    // Explicit springs are stable while omega * dt stays under about 1/2; stiffer ones are
    // softened to that, and dampers to what stops the motion in one step.
    float SpringLimit(float inverseMass) const { return 1.0f / (4.0f * dt * dt * inverseMass); }
    float DamperLimit(float inverseMass) const { return 1.0f / (dt * inverseMass); }
    float InverseInertia(const Vector3& worldAxis) const;
    void Force(const Vector3& f);  // on A at its anchor, the opposite on B at its anchor
    void Torque(const Vector3& t);
};

class JointKind {
public:
    virtual ~JointKind() = default;
    // The kind for this joint, for as long as it lives.
    static const JointKind& Of(const Joint& joint);

    // Whether every axis is locked (such joints hold the centre of mass, see JointFrames).
    virtual bool LocksEverything(const Joint&) const { return false; }
    // Whether the joint frame's axes are world directions rather than the transform's.
    virtual bool FrameInWorld(const Joint&) const { return false; }
    // The constraint's rows, from the joint's settings. `step` is the last physics step.
    virtual void Limit(const Joint& joint, btGeneric6DofSpring2Constraint& c, float step) const;
    // The constraint's own motors, before each step (bodies of any mass).
    virtual void Motor(const Joint&, btGeneric6DofSpring2Constraint&, const btRigidBody&,
                       const btRigidBody*, const JointState&) const {}
    // Springs and drives the engine applies itself, before each step.
    virtual void Drive(const Joint&, JointDrivePass&) const {}
    // Drives the solver holds as rows of the constraint, set as the step is solved (the bodies
    // are where the solver sees them; `dt` is the step).
    virtual void Servo(const Joint&, btGeneric6DofSpring2Constraint&, const btRigidBody&,
                       const btRigidBody*, const JointState&, float) const {}
    // Puts the joint's own body back within reach after the step.
    virtual void Project(const Joint&, btRigidBody&, const btRigidBody*, const JointState&) const {}
    // Whether what the joint applied over the step breaks it.
    virtual bool Breaks(const Joint& joint, const JointState& s) const;
};

}  // namespace engine::detail
