#include "core/grab/grabbable.h"

#include "core/grab/grab_point.h"
#include "core/grab/grabbable_events.h"
#include "core/input/input_bridge.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

VEXA_COMPONENT(Grabbable, engine::Behaviour) {
    type.Field("GrabButton", &Grabbable::GrabButton)
        .Field("Grabtype", &Grabbable::Grabtype)
        .Field("GrabPhysics", &Grabbable::GrabPhysics)
        .Field("GrabMechanic", &Grabbable::GrabMechanic)
        .Field("GrabSpeed", &Grabbable::GrabSpeed)
        .Field("RemoteGrabbable", &Grabbable::RemoteGrabbable)
        .Field("RemoteGrabMechanic", &Grabbable::RemoteGrabMechanic)
        .Field("RemoteGrabDistance", &Grabbable::RemoteGrabDistance)
        .Field("CanDropMidGrab", &Grabbable::CanDropMidGrab)
        .Field("ThrowForceMultiplier", &Grabbable::ThrowForceMultiplier)
        .Field("ThrowForceMultiplierAngular", &Grabbable::ThrowForceMultiplierAngular)
        .Field("BreakDistance", &Grabbable::BreakDistance)
        .Field("HideHandGraphics", &Grabbable::HideHandGraphics)
        .Field("ParentToHands", &Grabbable::ParentToHands)
        .Field("ParentHandModel", &Grabbable::ParentHandModel)
        .Field("SnapHandModel", &Grabbable::SnapHandModel)
        .Field("CanBeDropped", &Grabbable::CanBeDropped)
        .Field("CanBeSnappedToSnapZone", &Grabbable::CanBeSnappedToSnapZone)
        .Field("ForceDisableKinematicOnDrop", &Grabbable::ForceDisableKinematicOnDrop)
        .Field("InstantMovement", &Grabbable::InstantMovement)
        .Field("MakeChildCollidersGrabbable", &Grabbable::MakeChildCollidersGrabbable)
        .Field("handPoseType", &Grabbable::handPoseType)
        .Field("SelectedHandPose", &Grabbable::SelectedHandPose)
        .Field("CustomHandPose", &Grabbable::CustomHandPose)
        .Field("SecondaryGrabBehavior", &Grabbable::SecondaryGrabBehavior)
        .Field("TwoHandedPosition", &Grabbable::TwoHandedPosition)
        .Field("TwoHandedPostionLerpAmount", &Grabbable::TwoHandedPostionLerpAmount)
        .Field("TwoHandedRotation", &Grabbable::TwoHandedRotation)
        .Field("TwoHandedRotationLerpAmount", &Grabbable::TwoHandedRotationLerpAmount)
        .Field("TwoHandedDropBehavior", &Grabbable::TwoHandedDropBehavior)
        .Field("TwoHandedLookVector", &Grabbable::TwoHandedLookVector)
        .Field("SecondHandLookSpeed", &Grabbable::SecondHandLookSpeed)
        .Field("SecondaryGrabbable", &Grabbable::SecondaryGrabbable)
        .Field("OtherGrabbableMustBeGrabbed", &Grabbable::OtherGrabbableMustBeGrabbed)
        .Field("CollisionSpring", &Grabbable::CollisionSpring)
        .Field("CollisionSlerp", &Grabbable::CollisionSlerp)
        .Field("CollisionLinearMotionX", &Grabbable::CollisionLinearMotionX)
        .Field("CollisionLinearMotionY", &Grabbable::CollisionLinearMotionY)
        .Field("CollisionLinearMotionZ", &Grabbable::CollisionLinearMotionZ)
        .Field("CollisionAngularMotionX", &Grabbable::CollisionAngularMotionX)
        .Field("CollisionAngularMotionY", &Grabbable::CollisionAngularMotionY)
        .Field("CollisionAngularMotionZ", &Grabbable::CollisionAngularMotionZ)
        .Field("ApplyCorrectiveForce", &Grabbable::ApplyCorrectiveForce)
        .Field("MoveVelocityForce", &Grabbable::MoveVelocityForce)
        .Field("MoveAngularVelocityForce", &Grabbable::MoveAngularVelocityForce)
        .Field("LastGrabTime", &Grabbable::LastGrabTime)
        .Field("LastRemoteGrabTime", &Grabbable::LastRemoteGrabTime)
        .Field("LastDropTime", &Grabbable::LastDropTime)
        .Field("AddControllerVelocityOnDrop", &Grabbable::AddControllerVelocityOnDrop)
        .Field("collisions", &Grabbable::collisions)
        .Field("ActiveGrabPoint", &Grabbable::ActiveGrabPoint)
        .Field("SecondaryLookOffset", &Grabbable::SecondaryLookOffset)
        .Field("SecondaryLookAtTransform", &Grabbable::SecondaryLookAtTransform)
        .Field("LocalOffsetTransform", &Grabbable::LocalOffsetTransform)
        .Field("GrabPoints", &Grabbable::GrabPoints)
        .Field("UseCustomInspector", &Grabbable::UseCustomInspector)
        .Field("lastFlickTime", &Grabbable::lastFlickTime)
        .Field("FlickForce", &Grabbable::FlickForce)
        .Operation("ResetParent", &Grabbable::ResetParent)
        .Operation("ResetScale", &Grabbable::ResetScale)
        .Operation("RequestLockGrabbable", &Grabbable::RequestLockGrabbable)
        .Operation("RequestUnlockGrabbable", &Grabbable::RequestUnlockGrabbable)
        .Operation("RequestSpringTime", &Grabbable::RequestSpringTime)
        .Operation("DestroyRigidbody", &Grabbable::DestroyRigidbody)
        .Operation("RebuildRigidbody", &Grabbable::RebuildRigidbody);
}

Grabbable::Grabbable() = default;
Grabbable::~Grabbable() = default;

namespace {
const std::vector<engine::Ref<Grabber>> kNoGrabbers;
}

const std::vector<engine::Ref<Grabber>>& Grabbable::HeldByGrabbers() const {
    return heldByGrabbers_ ? *heldByGrabbers_ : kNoGrabbers;
}
bool Grabbable::BeingHeldWithTwoHands() const {
    return false;
}
bool Grabbable::RecentlyCollided() const {
    return false;
}
engine::Vector3 Grabbable::GrabPositionOffset() const {
    return {};
}
engine::Vector3 Grabbable::GrabRotationOffset() const {
    return {};
}
engine::Transform* Grabbable::grabTransform() {
    return grabTransform_.Get();
}
engine::Transform* Grabbable::grabTransformSecondary() {
    return grabTransformSecondary_.Get();
}

void Grabbable::Awake() {}
void Grabbable::OnDestroy() {}
void Grabbable::OnApplicationQuit() {
    quitting_ = true;
}
void Grabbable::OnCollisionEnter(const engine::Collision&) {}
void Grabbable::OnCollisionStay(const engine::Collision&) {}
void Grabbable::OnCollisionExit(const engine::Collision&) {}

engine::Transform* Grabbable::GetClosestGrabPoint(Grabber*) {
    return nullptr;
}
void Grabbable::RequestSpringTime(float) {}
void Grabbable::GrabItem(Grabber*) {}
void Grabbable::SetupGrabPoint(Grabber*) {}
void Grabbable::DestroyRigidbody() {}
engine::Quaternion Grabbable::GetGrabberQuaternion(Grabber*, bool) {
    return {};
}
void Grabbable::FixedUpdate() {}
void Grabbable::UpdateVelocityPhysics() {}
bool Grabbable::IsValidCollision(engine::Collider*) {
    return true;
}
Grabber* Grabbable::GetClosestGrabber() {
    return nullptr;
}
void Grabbable::UpdatePhysicsJoints() {}
void Grabbable::Update() {}
void Grabbable::SetupVelocityGrab(Grabber*, GrabMechanicType) {}
void Grabbable::CheckRemoteGrabLinear() {}
void Grabbable::UnsubscribeFromMoveEvents() {}
void Grabbable::LockGrabbable() {}
engine::Vector3 Grabbable::GetGrabPosition() {
    return {};
}
void Grabbable::DropItem(Grabber*, bool, bool) {}
void Grabbable::DropItem(bool, bool) {}
void Grabbable::UpdateFixedJoints() {}
VexaPlayerController* Grabbable::GetVexaPlayerController() {
    return nullptr;
}
void Grabbable::Release(engine::Vector3, engine::Vector3) {}
void Grabbable::RequestUnlockGrabbable() {}
void Grabbable::SubscribeToMoveEvents() {}
void Grabbable::UpdateRemoteGrab() {}
void Grabbable::RequestLockGrabbable() {}
Grabber* Grabbable::GetPrimaryGrabber() {
    return nullptr;
}
void Grabbable::RemoveValidGrabber(Grabber*) {}
engine::Vector3 Grabbable::GetGrabberVector3(Grabber*, bool) {
    return {};
}
void Grabbable::DropItem(Grabber*) {}
void Grabbable::parentHandGraphics(Grabber*) {}
void Grabbable::SetRigidAngularVelocity(engine::Vector3) {}
void Grabbable::SetupPhysicsJointGrab(Grabber*, GrabMechanicType) {}
void Grabbable::ResetLockResets() {}
void Grabbable::UpdateRigidbodyReference() {}
bool Grabbable::IsGrabbable() {
    return false;
}
engine::Quaternion Grabbable::GetGrabberWithOffsetWorldRotation(Grabber*) {
    return {};
}
void Grabbable::SetRigidVelocity(engine::Vector3) {}
void Grabbable::UnlockGrabbable() {}
void Grabbable::GrabRemoteItem(Grabber*) {}
void Grabbable::LockGrabbable(bool, bool, bool) {}
void Grabbable::SetInitialRigidbodyProperties() {}
void Grabbable::AddValidGrabber(Grabber*) {}
bool Grabbable::IsValidCollision(const engine::Collision&) {
    return true;
}
void Grabbable::SetupInvertedGrabPoints() {}
void Grabbable::CheckRemoteGrabFlick() {}
engine::Vector3 Grabbable::GetGrabberWithGrabPointOffset(Grabber*, engine::Transform*) {
    return {};
}
void Grabbable::SetupFixedJointGrab(Grabber*, GrabMechanicType) {}
void Grabbable::SetupKinematicGrab(Grabber*, GrabMechanicType) {}
void Grabbable::LockGrabbableWithRotation() {}
void Grabbable::ResetGrabbing() {}
void Grabbable::RebuildRigidbody() {}
void Grabbable::CheckRemoteGrabVelocity() {}
void Grabbable::UpdateKinematicPhysics() {}
void Grabbable::InitiateFlick() {}

void Grabbable::ResetParent() {}
void Grabbable::ResetScale() {}
void Grabbable::UpdateOriginalParent() {}
void Grabbable::UpdateOriginalParent(engine::Transform*) {}
void Grabbable::SetSecondaryGrabbable(Grabbable*) {}
engine::Transform* Grabbable::GetGrabPoint() const {
    return primaryGrabPoint_.Get();
}
engine::Vector3 Grabbable::GetGrabPointPosition() const {
    return {};
}
engine::Quaternion Grabbable::GetGrabTransformRotation() {
    return {};
}
ControllerHandSide Grabbable::GetControllerHand(Grabber*) const {
    return ControllerHandSide::None;
}
engine::Vector3 Grabbable::GetGrabbersAveragedPosition() {
    return {};
}
engine::Quaternion Grabbable::GetGrabbersAveragedRotation() {
    return {};
}
void Grabbable::CheckParentHandModel(Grabber*) {}
void Grabbable::ApplyGrabberRotationOffset(Grabber*, engine::Vector3, bool) {}
void Grabbable::RestoreHandModelOffset(Grabber*) {}
void Grabbable::UpdateSecondaryLookAt() {}
void Grabbable::ClearSecondaryLookAt() {}
engine::Vector3 Grabbable::GetVelocityToHitTargetByTime(engine::Vector3, engine::Vector3,
                                                        engine::Vector3, float) {
    return {};
}
void Grabbable::SetPositionDrive(float, float) {}
void Grabbable::SetSlerpDrive(float, float) {}
void Grabbable::MoveWithVelocity() {}
void Grabbable::RotateWithVelocity() {}
void Grabbable::MoveToPosition(engine::Vector3) {}
void Grabbable::MoveToRotation(engine::Quaternion) {}
void Grabbable::AttachToGrabberJoint(Grabber*) {}
engine::Rigidbody* Grabbable::Rigid() const {
    return rigid_.Get();
}

}  // namespace Vexa
