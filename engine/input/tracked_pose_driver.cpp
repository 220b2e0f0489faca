#include "engine/input/tracked_pose_driver.h"

#include <algorithm>
#include <optional>

#include "engine/input/input_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/type_registry.h"
#include "engine/xr/xr_runtime.h"

namespace engine {

using TrackingType = TrackedPoseDriver::TrackingType;
using UpdateType = TrackedPoseDriver::UpdateType;

VEXA_ENUM(TrackingType, {"RotationAndPosition", 0}, {"RotationOnly", 1}, {"PositionOnly", 2});
VEXA_ENUM(UpdateType, {"UpdateAndBeforeRender", 0}, {"Update", 1}, {"BeforeRender", 2});

VEXA_COMPONENT(TrackedPoseDriver, Behaviour) {
    type.Field("trackingType", &TrackedPoseDriver::trackingType)
        .Doc("", "which of the pose it applies")
        .Field("updateType", &TrackedPoseDriver::updateType)
        .Doc("", "when it applies the pose")
        .Field("node", &TrackedPoseDriver::node)
        .Doc("", "the tracked device whose pose it reads, without actions")
        .Field("positionAction", &TrackedPoseDriver::positionAction)
        .Doc("", "an action giving the position, instead of the node")
        .Field("rotationAction", &TrackedPoseDriver::rotationAction)
        .Doc("", "an action giving the rotation, instead of the node");
}

void TrackedPoseDriver::OnEnable() {
    for (InputActionProperty* property : {&positionAction, &rotationAction}) {
        if (InputAction* action = property->Action()) action->Enable(world());
    }
    TrackedPoseSystem::Of(world()).Add(*this);
}

void TrackedPoseDriver::OnDisable() {
    // An asset's actions may serve others; only the driver's own stop with it.
    for (InputActionProperty* property : {&positionAction, &rotationAction}) {
        if (property->IsReference()) continue;
        if (InputAction* action = property->Action()) action->Disable();
    }
    TrackedPoseSystem::Of(world()).Remove(*this);
}

void TrackedPoseDriver::ApplyPose(bool beforeRender) {
    const bool wantPosition = trackingType != TrackingType::RotationOnly;
    const bool wantRotation = trackingType != TrackingType::PositionOnly;
    std::optional<Vector3> position;
    std::optional<Quaternion> rotation;
    if (FromActions()) {
        const InputSystem& input = InputSystem::Of(world());
        if (const InputAction* action = positionAction.Action(); wantPosition && action) {
            position = beforeRender ? action->ReadControls(input).AsVector3()
                                    : action->ReadValue<Vector3>();
        }
        if (const InputAction* action = rotationAction.Action(); wantRotation && action) {
            rotation = beforeRender ? action->ReadControls(input).AsQuaternion()
                                    : action->ReadValue<Quaternion>();
        }
    } else {
        const InputDevice device = XRRuntime::Of(world()).GetDeviceAtXRNode(node);
        Vector3 p;
        Quaternion r;
        if (wantPosition && device.TryGetFeatureValue(FeatureUsages::devicePosition, p))
            position = p;
        if (wantRotation && device.TryGetFeatureValue(FeatureUsages::deviceRotation, r))
            rotation = r;
    }
    Put(position, rotation, beforeRender);
}

void TrackedPoseDriver::Put(const std::optional<Vector3>& position,
                            const std::optional<Quaternion>& rotation, bool beforeRender) {
    Transform& t = transform();
    // A kinematic body on the tracked object (a hand) is moved to the frame's pose over the
    // coming physics step, as MovePosition does: written to the transform it would jump there
    // and stand still, and what it holds or pushes would see a body at rest, a step behind.
    // The pose before rendering is still written, so a frame without a physics step (a paused
    // game) shows the device where it is; the next frame's move starts from there.
    Rigidbody* body = beforeRender ? nullptr : GetComponent<Rigidbody>();
    if (body && body->IsKinematic() && body->IsActiveAndEnabled()) {
        const Transform* parent = t.Parent();
        if (position) body->MovePosition(parent ? parent->TransformPoint(*position) : *position);
        if (rotation) body->MoveRotation(parent ? parent->Rotation() * *rotation : *rotation);
        return;
    }
    if (position) t.SetLocalPosition(*position);
    if (rotation) t.SetLocalRotation(*rotation);
}

// --- the world's drivers ----------------------------------------------------------------------

int TrackedPoseSystem::Order() const {
    return InputSystem::kOrder + 10;
}

void TrackedPoseSystem::Add(TrackedPoseDriver& driver) {
    if (std::find(drivers_.begin(), drivers_.end(), &driver) == drivers_.end())
        drivers_.emplace_back(driver);
}

void TrackedPoseSystem::Remove(TrackedPoseDriver& driver) {
    std::erase_if(drivers_, [&](const Ref<TrackedPoseDriver>& r) { return !r || r == &driver; });
}

void TrackedPoseSystem::Run(bool beforeRender) {
    // A driver's move may wake or remove others; walk a copy.
    running_ = drivers_;
    for (const Ref<TrackedPoseDriver>& ref : running_) {
        TrackedPoseDriver* driver = ref.Get();
        if (!driver || !driver->IsActiveAndEnabled()) continue;
        const UpdateType when = driver->updateType;
        if (beforeRender ? when == UpdateType::Update : when == UpdateType::BeforeRender) continue;
        World::Guarded(driver, [&] { driver->ApplyPose(beforeRender); });
    }
}

void TrackedPoseSystem::OnFrameStart() {
    Run(false);
}

void TrackedPoseSystem::OnBeforeRender() {
    Run(true);
}

}  // namespace engine
