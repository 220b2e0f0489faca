#pragma once

#include <optional>
#include <vector>

#include "core/grab/grab_types.h"
#include "core/input/input_types.h"
#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/world_local.h"
#include "engine/math/math.h"
#include "engine/physics/joint_types.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/asset.h"

namespace engine {
class Collider;
class Collision;
class ConfigurableJoint;
class Rigidbody;
class Transform;
}  // namespace engine

namespace Vexa {

class GrabPoint;
class Grabber;
class GrabbableEvents;
class InputBridge;
class VexaPlayerController;

// Makes a scene object something a hand can take hold of. A Grabber on each hand finds the
// closest valid Grabbable, asks IsGrabbable, and calls GrabItem, GrabRemoteItem and DropItem;
// snap zones, weapons, props and climbing call the same operations. While held, the Grabbable
// owns everything that happens to the object: the grab point and hand pose, the physics by which
// it follows the hand, two-handed holding, riding along with the player rig, the throw on
// release, and the hooks to its add-ons (GrabbableEvents on the same object).
//
// An object is free, flying to a hand (remote grab), held by one hand or held by two.
// Invariant: after every grab or drop, BeingHeld is true exactly when a hand holds it.
class Grabbable : public engine::Behaviour {
public:
    Grabbable();
    ~Grabbable() override;

    // --- designer settings, in declaration order ---
    GrabButtonType GrabButton = GrabButtonType::Inherit;
    HoldType Grabtype = HoldType::Inherit;
    GrabPhysicsType GrabPhysics = GrabPhysicsType::Velocity;
    GrabMechanicType GrabMechanic = GrabMechanicType::Precise;
    // Speed of the kinematic pull-in and of remote pulls.
    float GrabSpeed = 15.0f;
    bool RemoteGrabbable = false;
    RemoteGrabMechanicType RemoteGrabMechanic = RemoteGrabMechanicType::Linear;
    float RemoteGrabDistance = 2.0f;
    // A release input cancels a remote grab under way.
    bool CanDropMidGrab = false;
    // Factor on the linear velocity given on release.
    float ThrowForceMultiplier = 2.0f;
    // Kept in scene data; the release gives the angular velocity unscaled.
    float ThrowForceMultiplierAngular = 1.5f;
    // Above 0: a hand farther than this from the grab position drops the object.
    float BreakDistance = 0.0f;
    bool HideHandGraphics = false;
    // Parent the object to the hand while held (Kinematic and Velocity physics).
    bool ParentToHands = false;
    // Parent the hand model to the object once the hand reaches it.
    bool ParentHandModel = true;
    // With Precise, snap the hand model onto the grab point.
    bool SnapHandModel = true;
    bool CanBeDropped = true;
    bool CanBeSnappedToSnapZone = true;
    // On drop, make the body non-kinematic and lift a freeze-all constraint.
    bool ForceDisableKinematicOnDrop = false;
    // With Velocity physics and no contact for 0.5 s, turn by rotation steps instead of
    // angular velocity.
    bool InstantMovement = false;
    bool MakeChildCollidersGrabbable = false;
    HandPoseType handPoseType = HandPoseType::HandPose;
    // The pose asset shown with handPoseType HandPose.
    engine::Ref<engine::Asset> SelectedHandPose;
    // The pose identifier used with handPoseType AnimatorID.
    HandPoseId CustomHandPose = HandPoseId::Default;
    OtherGrabBehavior SecondaryGrabBehavior = OtherGrabBehavior::None;
    TwoHandedPositionType TwoHandedPosition = TwoHandedPositionType::Lerp;
    float TwoHandedPostionLerpAmount = 0.5f;
    TwoHandedRotationType TwoHandedRotation = TwoHandedRotationType::Slerp;
    float TwoHandedRotationLerpAmount = 0.5f;
    TwoHandedDropMechanic TwoHandedDropBehavior = TwoHandedDropMechanic::Drop;
    TwoHandedLookDirection TwoHandedLookVector = TwoHandedLookDirection::Horizontal;
    float SecondHandLookSpeed = 40.0f;
    // A second object (a fore-grip) whose holder steers this one.
    engine::Ref<Grabbable> SecondaryGrabbable;
    // This object may be grabbed only while that one is held.
    engine::Ref<Grabbable> OtherGrabbableMustBeGrabbed;
    // Joint spring while the held object collides.
    float CollisionSpring = 3000.0f;
    float CollisionSlerp = 500.0f;  // kept in scene data
    engine::ConfigurableJointMotion CollisionLinearMotionX = engine::ConfigurableJointMotion::Free;
    engine::ConfigurableJointMotion CollisionLinearMotionY = engine::ConfigurableJointMotion::Free;
    engine::ConfigurableJointMotion CollisionLinearMotionZ = engine::ConfigurableJointMotion::Free;
    engine::ConfigurableJointMotion CollisionAngularMotionX = engine::ConfigurableJointMotion::Free;
    engine::ConfigurableJointMotion CollisionAngularMotionY = engine::ConfigurableJointMotion::Free;
    engine::ConfigurableJointMotion CollisionAngularMotionZ = engine::ConfigurableJointMotion::Free;
    // Joint physics also pushes the body toward the hand by velocity.
    bool ApplyCorrectiveForce = true;
    float MoveVelocityForce = 3000.0f;
    float MoveAngularVelocityForce = 90.0f;
    // Engine time of the last grab, remote grab and drop.
    float LastGrabTime = 0.0f;
    float LastRemoteGrabTime = 0.0f;
    float LastDropTime = 0.0f;
    bool AddControllerVelocityOnDrop = true;
    // Colliders the held object touches now.
    std::vector<engine::Ref<engine::Collider>> collisions;
    // The GrabPoint of the current primary grab point.
    engine::Ref<GrabPoint> ActiveGrabPoint;
    engine::Vector3 SecondaryLookOffset;  // kept in scene data
    // Look-at target of the two-handed LookAtSecondary rotation.
    engine::Ref<engine::Transform> SecondaryLookAtTransform;
    engine::Ref<engine::Transform> LocalOffsetTransform;  // kept in scene data
    std::vector<engine::Ref<engine::Transform>> GrabPoints;
    bool UseCustomInspector = true;  // editor presentation only
    float lastFlickTime = 0.0f;
    float FlickForce = 1.0f;  // kept in scene data

    // --- published state ---
    bool BeingHeld = false;
    engine::Vector3 OriginalScale = engine::Vector3::one;
    // The object has its own rigid body and no joint.
    bool CanBeMoved = true;
    // Engine time of the last frame with a contact; seconds held without one.
    float lastCollisionSeconds = 0.0f;
    float lastNoCollisionSeconds = 0.0f;

    // The hands holding the object, the primary hand normally first.
    const std::vector<engine::Ref<Grabber>>& HeldByGrabbers() const;
    bool BeingHeldWithTwoHands() const;
    bool RemoteGrabbing() const { return remoteGrabbing_; }
    // The hand a remote grab under way flies to.
    Grabber* FlyingToGrabber() const { return flyingTo_.Get(); }
    bool DidParentHands() const { return didParentHands_; }
    // A contact now or within the last 0.1 s.
    bool RecentlyCollided() const;
    // Until this engine time the grab joint stays soft.
    float requestSpringTime() const { return requestSpringTime_; }
    // Local position and Euler angles of the primary grab point; zero without one.
    engine::Vector3 GrabPositionOffset() const;
    engine::Vector3 GrabRotationOffset() const;
    // The hidden target pose under the hand, created on first use.
    engine::Transform* grabTransform();
    engine::Transform* grabTransformSecondary();

    // --- lifecycle ---
    void Awake() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionStay(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;

    // --- overridable operations, in slot order ---
    virtual engine::Transform* GetClosestGrabPoint(Grabber* grabber);
    virtual void RequestSpringTime(float seconds);
    virtual void GrabItem(Grabber* grabbedBy);

protected:
    virtual void SetupGrabPoint(Grabber* grabber);

public:
    virtual void DestroyRigidbody();
    virtual engine::Quaternion GetGrabberQuaternion(Grabber* grabber, bool secondary);
    void FixedUpdate() override;
    virtual void UpdateVelocityPhysics();
    virtual bool IsValidCollision(engine::Collider* collider);
    virtual Grabber* GetClosestGrabber();
    virtual void UpdatePhysicsJoints();
    void Update() override;

protected:
    virtual void SetupVelocityGrab(Grabber* grabber, GrabMechanicType mechanic);

public:
    virtual void CheckRemoteGrabLinear();
    virtual void UnsubscribeFromMoveEvents();
    virtual void LockGrabbable();
    virtual engine::Vector3 GetGrabPosition();
    virtual void DropItem(Grabber* droppedBy, bool addControllerVelocity, bool resetParent);
    virtual void DropItem(bool addControllerVelocity, bool resetParent);
    virtual void UpdateFixedJoints();
    virtual VexaPlayerController* GetVexaPlayerController();
    virtual void Release(engine::Vector3 velocity, engine::Vector3 angularVelocity);
    virtual void RequestUnlockGrabbable();
    virtual void SubscribeToMoveEvents();
    virtual void UpdateRemoteGrab();
    virtual void RequestLockGrabbable();
    virtual Grabber* GetPrimaryGrabber();
    virtual void RemoveValidGrabber(Grabber* grabber);
    virtual engine::Vector3 GetGrabberVector3(Grabber* grabber, bool secondary);
    virtual void DropItem(Grabber* droppedBy);
    virtual void parentHandGraphics(Grabber* g);
    virtual void SetRigidAngularVelocity(engine::Vector3 angularVelocity);

protected:
    virtual void SetupPhysicsJointGrab(Grabber* grabber, GrabMechanicType mechanic);

public:
    virtual void ResetLockResets();
    virtual void UpdateRigidbodyReference();
    virtual bool IsGrabbable();
    virtual engine::Quaternion GetGrabberWithOffsetWorldRotation(Grabber* grabber);
    virtual void SetRigidVelocity(engine::Vector3 velocity);
    virtual void UnlockGrabbable();
    virtual void GrabRemoteItem(Grabber* grabbedBy);
    virtual void LockGrabbable(bool lockPosition, bool lockRotation, bool overridePriorLock);
    virtual void SetInitialRigidbodyProperties();
    virtual void AddValidGrabber(Grabber* grabber);
    virtual bool IsValidCollision(const engine::Collision& collision);
    virtual void SetupInvertedGrabPoints();
    virtual void CheckRemoteGrabFlick();
    virtual engine::Vector3 GetGrabberWithGrabPointOffset(Grabber* grabber,
                                                          engine::Transform* grabPoint);

protected:
    virtual void SetupFixedJointGrab(Grabber* grabber, GrabMechanicType mechanic);
    virtual void SetupKinematicGrab(Grabber* grabber, GrabMechanicType mechanic);

public:
    virtual void LockGrabbableWithRotation();
    virtual void ResetGrabbing();
    virtual void RebuildRigidbody();
    virtual void CheckRemoteGrabVelocity();
    virtual void UpdateKinematicPhysics();
    virtual void InitiateFlick();

    // --- other operations ---
    // Parent := the parent the object had when it was created (or was last told).
    void ResetParent();
    void ResetScale();
    void UpdateOriginalParent();
    void UpdateOriginalParent(engine::Transform* newParent);
    void SetSecondaryGrabbable(Grabbable* grabbable);
    // The primary grab point.
    engine::Transform* GetGrabPoint() const;
    // World position of the primary grab point, else of the object.
    engine::Vector3 GetGrabPointPosition() const;
    engine::Quaternion GetGrabTransformRotation();
    // The grabber's hand; None for no grabber.
    ControllerHandSide GetControllerHand(Grabber* grabber) const;
    // The hands' pose blended for the object. A kinematic hand moved by MovePosition/MoveRotation
    // only gets there during the coming step, so by default it is taken where that step leaves
    // it (steering toward where it is now would follow a step behind); atStepEnd false takes it
    // where it is now.
    engine::Vector3 GetGrabbersAveragedPosition(bool atStepEnd = true);
    engine::Quaternion GetGrabbersAveragedRotation(bool atStepEnd = true);
    // Parents the hand model to the object once the hand has reached it.
    void CheckParentHandModel(Grabber* grabber);
    // Turns the hand's grabber by the inverse of `euler` so the grab point lines up with the
    // controller.
    void ApplyGrabberRotationOffset(Grabber* grabber, engine::Vector3 euler, bool smooth);
    void RestoreHandModelOffset(Grabber* grabber);
    void UpdateSecondaryLookAt();
    void ClearSecondaryLookAt();
    // The velocity that carries a body from `from` to `to` in `time` seconds under gravity.
    engine::Vector3 GetVelocityToHitTargetByTime(engine::Vector3 from, engine::Vector3 to,
                                                 engine::Vector3 gravity, float time);

    // --- physics helpers ---
    void SetPositionDrive(float spring, float damper);
    void SetSlerpDrive(float spring, float damper);
    void MoveWithVelocity();
    void RotateWithVelocity();
    void MoveToPosition(engine::Vector3 position);
    void MoveToRotation(engine::Quaternion rotation);
    void AttachToGrabberJoint(Grabber* grabber);

    // The body the object moves with: its own, else its parent's.
    engine::Rigidbody* Rigid() const;

private:
    // Takes the hand out of the holders, and one stale holder with it.
    void RemoveGrabber(Grabber* grabber);
    bool StillHeldBy(Grabber* grabber) const;
    // The first hand still in the holders' list, if any.
    Grabber* RemainingHolder() const;
    // What every grab ends with: the hand hidden when asked, the pull-in distance taken.
    void FinishGrab(Grabber* grabbedBy);
    void SecondHandGrab(Grabber* grabber);
    // The primary hand let go of a two-handed object: the other hand takes it over.
    void TransferToRemainingHand();
    void ForwardInput(Grabber* grabber);
    // Where a pose carried by the grabber's hand is once the coming step has moved it.
    engine::Vector3 AtStepEnd(Grabber* grabber, const engine::Vector3& position) const;
    engine::Quaternion AtStepEnd(Grabber* grabber, const engine::Quaternion& rotation) const;
    // The body's own rotation error toward `target`, turned toward at most `degrees`.
    void RotateTowards(const engine::Quaternion& target, float degrees);

    // Grab-point choice and target pose.
    std::vector<engine::Ref<Grabber>> validGrabbers_;
    std::optional<std::vector<engine::Ref<Grabber>>> heldByGrabbers_;
    std::vector<engine::Ref<Grabber>> holdersWalk_;  // Update's copy of heldByGrabbers_
    engine::Ref<engine::Transform> primaryGrabPoint_;
    engine::Ref<engine::Transform> secondaryGrabPoint_;
    engine::Ref<engine::Transform> grabTransform_;
    engine::Ref<engine::Transform> grabTransformSecondary_;
    engine::Ref<engine::Transform> originalParent_;

    // Rigid-body values taken at creation and given back on drop.
    float initialMass_ = 1.0f;
    float initialDrag_ = 0.0f;
    float initialAngularDrag_ = 0.05f;
    bool wasKinematic_ = false;
    bool usedGravity_ = true;
    engine::CollisionDetectionMode initialCollisionMode_ = engine::CollisionDetectionMode::Discrete;
    engine::RigidbodyInterpolation initialInterpolation_ = engine::RigidbodyInterpolation::None;

    // Hand pose at creation, given back on drop.
    HandPoseType initialHandPoseType_ = HandPoseType::HandPose;
    engine::Ref<engine::Asset> initialHandPose_;
    HandPoseId initialCustomHandPose_ = HandPoseId::Default;

    bool remoteGrabbing_ = false;
    float grabStartDistance_ = 0.0f;
    engine::Ref<InputBridge> input_;
    engine::Ref<engine::ConfigurableJoint> connectedJoint_;
    engine::Vector3 previousPosition_;
    float lastTeleportTime_ = -1.0f;
    bool recentlyTeleported_ = false;
    engine::Ref<VexaPlayerController> player_;
    engine::Ref<engine::Collider> col_;
    engine::Ref<engine::Rigidbody> rigid_;
    engine::Ref<Grabber> flyingTo_;
    std::vector<engine::Ref<GrabbableEvents>> events_;
    bool didParentHands_ = false;
    bool didSetupInvertedGrabPoints_ = false;
    bool quitting_ = false;
    engine::Ref<Grabber> cachedPrimaryGrabber_;

    // Grab physics.
    float currentSpring_ = 99999.0f;
    float angle_ = 0.0f;
    engine::Vector3 axis_;
    engine::Vector3 angularTarget_;
    engine::Vector3 angularMovement_;
    float requestSpringTime_ = 0.0f;

    // Remote grabbing.
    float remoteGrabStartDistance_ = 0.0f;
    bool initiatedFlick_ = false;
    float flickSpeedThreshold_ = 1.5f;  // controller radians per second that count as a flick
    float flickTravelTime_ = 0.5f;      // seconds

    // Riding along with the rig.
    bool subscribedToMoveEvents_ = false;
    bool lockRequested_ = false;
    bool lockPosition_ = false;
    bool lockRotation_ = false;
    engine::Ref<engine::Transform> parentBeforeLock_;
    engine::Vector3 lockedLocalPosition_;
    engine::Quaternion lockedRotationOffset_;
    int lockRequests_ = 0;
    struct MoveSubscription {
        engine::WorldEvent<>* notice;
        engine::SubscriptionId id;
    };
    std::vector<MoveSubscription> moveSubscriptions_;

    // A velocity pull switched the body's gravity off; whatever ends the pull gives it back.
    bool remoteGravityOff_ = false;
};

}  // namespace Vexa
