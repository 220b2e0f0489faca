#pragma once

// The physics world's joints: their constraints, built from the bodies they connect, and what
// the joint kinds do with them each step (drives, servo rows, projection, breaking). The solver
// iterations, which bodies ask for through their joints, are kept here too.

#include <vector>

#include "engine/physics/bullet.h"
#include "engine/physics/physics_state.h"

namespace engine {
class HingeJoint;
}

namespace engine::detail {

class PhysicsJoints {
public:
    explicit PhysicsJoints(btDiscreteDynamicsWorld& dynamics);

    // --- registration ---
    void Add(Joint& joint);
    void Forget(Joint& joint);

    // --- structure ---
    // Joints marked for it, or waiting for their bodies, are built again.
    void RebuildStale();
    // Brings the constraints up to date with the joints' changed settings.
    void Sync();
    void RemoveConstraint(Joint& joint);
    // The body's joints let go of it and are built again at the next sync.
    void ReleaseJoints(Rigidbody& body);
    // Marks the body's joints for rebuilding; tells whether it has any.
    bool MarkStale(const Rigidbody& body);
    // Marks the body's joints and those on its object or connected to it for rebuilding.
    void MarkStaleAround(const Rigidbody& body);

    // --- solver iterations ---
    void RefreshIterations(Rigidbody& body);
    void IterationsChanged() { iterationsDirty_ = true; }

    // --- each step ---
    // Forgets the last step's movers; the world's iterations follow its bodies.
    void BeginStep(float dt, const std::vector<Rigidbody*>& bodies);
    // A kinematic body with joints moves over the step; what it holds wakes.
    void AddMover(Rigidbody& body, const btTransform& from, const btTransform& to);
    void ApplyDrives(float dt);
    // Around Bullet's constraint solve: movers sit at their start pose, servo rows are set.
    void BeforeSolve(float dt);
    void AfterSolve();
    // After the step: movers are forgotten, joints project their bodies.
    void Project();
    void CheckBreaks();

    Vector2 Twist(const HingeJoint& joint) const;  // angle (rad), angular velocity (rad/s)

    // The world goes: every joint lets go of Bullet.
    void ReleaseAll();

private:
    // Kinematic bodies with joints moved this step: where they were and where they go.
    struct JointMover {
        btRigidBody* body;
        btTransform from;
        btTransform to;
    };

    void RebuildJoint(Joint& joint);
    bool JointFrames(Joint& joint, Rigidbody& a, Rigidbody* b, btTransform& frameA,
                     btTransform& frameB);
    void ConfigureLimits(Joint& joint);
    void ClearPair(btRigidBody& a, btRigidBody& b);
    static Rigidbody* JointBody(const Joint& joint);
    static bool LocksEverything(const Joint& joint);
    static int JointIterations(const Rigidbody& a, const Rigidbody* b);

    btDiscreteDynamicsWorld& dynamics_;
    std::vector<Joint*> joints_;
    std::vector<JointMover> movers_;
    float lastStep_ = 0.0f;
    bool iterationsDirty_ = true;  // a body's solver iterations changed, or the bodies did
};

}  // namespace engine::detail
