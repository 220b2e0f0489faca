#pragma once

// The bookkeeping the physics world keeps inside each physics component. Only the world's own
// code reads these; Bullet's types stay forward-declared so that users of the components never
// include Bullet.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/math.h"

class btCollisionShape;
class btCollisionObject;
class btRigidBody;
class btGeneric6DofSpring2Constraint;
struct btJointFeedback;

namespace engine {

class Collider;
class GameObject;
class Joint;
class Mesh;
class PhysicsWorld;
class Rigidbody;

namespace detail {

class JointKind;
class PhysicsBodies;
class PhysicsContacts;
class PhysicsFilter;
class PhysicsJoints;
class PhysicsQueries;

// A collider as the world's contact pairs name it (see PhysicsContacts).
struct ColliderHandle {
    std::uint32_t slot = ~0u;
    std::uint32_t generation = 0;
    bool operator==(const ColliderHandle&) const = default;
};

// A rigid pose without scale.
struct Pose {
    Vector3 position;
    Quaternion rotation;
};

// The shape a collider stands for, in world units for its transform's current scale, in the
// frame of its transform (rotation only) offset by `center`.
struct ColliderGeometry {
    enum class Kind { None, Box, Sphere, Capsule, ConvexMesh, TriangleMesh };
    Kind kind = Kind::None;
    Vector3 center;
    Vector3 halfExtents;      // box
    float radius = 0.0f;      // sphere, capsule
    float halfHeight = 0.0f;  // capsule: half the length of the segment between its caps' centres
    int direction = 1;        // capsule axis: 0 X, 1 Y, 2 Z
    Ref<Mesh> mesh;           // mesh kinds
    Vector3 meshScale = Vector3::one;
    bool upright = false;  // ignores the transform's rotation (character controllers)

    bool operator==(const ColliderGeometry& other) const;
};

struct ColliderState {
    // What every contact pair reads of both sides comes first, in one cache line.
    Rigidbody* owner = nullptr;  // body holding (solid) or carrying (trigger) this collider
    // Whether any behaviour could hear this collider's contacts (see PhysicsContacts::MayReceive).
    // Holds while no component came or went anywhere and the owner is the same; past that, while
    // the component lists of its object and its body's object are unchanged.
    std::uint64_t receiverCheckedAnywhere = ~0ull;
    const Rigidbody* receiverOwner = nullptr;
    bool mayReceive = false;
    bool builtTrigger = false;
    bool isController = false;
    PhysicsWorld* world = nullptr;
    std::uint32_t index = 0;    // slot in the world's collider list
    std::uint32_t carrier = 0;  // its transform's entry in the world's list of what moves
    ColliderHandle handle;      // while attached
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // own Bullet object: static, trigger or controller
    std::shared_ptr<void> meshData;             // shared mesh data the shape points into
    std::vector<Vector4> hullPlanes;            // convex mesh faces (n, d), n.p <= d inside
    ColliderGeometry geometry;                  // what `shape` was built from
    Pose localToBody;                           // shape frame relative to the owner's object
    std::uint64_t syncedVersion = 0;            // transform version last pushed to Bullet
    std::uint64_t meshVersion = 0;
    int childIndex = -1;         // place in the owner's compound, -1 when not a compound child
    int layer = 0;               // layer the simulation filters by
    int ignoreCount = 0;         // Physics::IgnoreCollision pairs naming this collider
    bool inSimulation = false;   // takes part in contacts and queries
    bool inBulletWorld = false;  // own object added to the Bullet world
    bool shapeDirty = true;
    bool filterDirty = false;  // its pairs must be found again (ignores changed)
    bool attached = false;     // registered with `world`
    bool isWheel = false;
    bool queued = false;  // waiting in the world's list of colliders to place
    // The component changes of its object and its body's object when the receivers were sought.
    std::uint64_t receiverObjectChanges = ~0ull;
    std::uint64_t receiverBodyChanges = ~0ull;
};

struct BodyState {
    PhysicsWorld* world = nullptr;
    std::uint32_t index = 0;
    std::uint32_t carrier = 0;  // its transform's entry in the world's list of what moves
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCollisionShape> ownShape;  // compound or empty shape
    std::vector<Collider*> solids;               // compound order (one entry: the shape itself)
    Collider* concaveChild = nullptr;            // the triangle mesh among the solids, if any
    std::vector<Collider*> triggers;
    std::vector<Joint*> joints;  // joints using this body on either side
    Pose comFrame;               // the Bullet body's frame in object space
    Pose lastWritten;            // object pose last written to the transform
    Vector3 stepVelocity;        // linear velocity when the current step began
    std::uint64_t syncedVersion = 0;
    float dampingStep = -1.0f;  // step the Bullet damping was converted for
    bool compound = false;
    bool inBulletWorld = false;
    bool dirty = true;           // compound or mass properties need rebuilding
    bool triggersDirty = false;  // the list of carried triggers changed
    bool filterDirty = false;    // pairs must be found again
    bool attached = false;
    bool activeAtStep = false;
    bool hasMovePosition = false;
    bool hasMoveRotation = false;
    Vector3 movePosition;
    Quaternion moveRotation;
};

struct JointState {
    PhysicsWorld* world = nullptr;
    const JointKind* kind = nullptr;  // picked when attached
    std::uint32_t index = 0;
    std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
    std::unique_ptr<btJointFeedback> feedback;
    Rigidbody* bodyA = nullptr;  // as connected
    Rigidbody* bodyB = nullptr;
    Quaternion restB;  // frame B's rotation in bodyB's object space (or world) at rest
    // The anchors in each Bullet body's frame (B: world when unconnected). The constraint's own
    // frames sit there too, unless the joint locks everything (see JointFrames).
    Vector3 anchorInA;
    Vector3 anchorInB;
    bool restTaken = false;
    // Set by connecting a body: the rest is taken from the poses of that moment, not of the
    // step that builds the constraint (a caller may move the bodies in between).
    bool restAtConnect = false;
    Quaternion connectRotation;      // the joint's transform when the body was connected
    Quaternion connectBodyRotation;  // and the connected body's
    bool reanchor = true;            // work the connected anchor out again (auto-configure)
    bool framesDirty = false;        // anchors or axes moved: new frames for the constraint
    bool dirty = true;               // constraint must be rebuilt
    bool limitsDirty = true;
    bool attached = false;
    bool broken = false;
    Vector3 driveForce;  // what the explicit drives applied this step (world, on A)
    Vector3 driveTorque;
    Vector3 currentForce;
    Vector3 currentTorque;
};

}  // namespace detail
}  // namespace engine
