#pragma once

#include <optional>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/world.h"
#include "engine/input/input_action.h"
#include "engine/xr/xr_types.h"

namespace engine {

// Keeps its transform's local pose on a tracked device: the headset, a hand controller, a foot
// tracker. The pose comes from pose actions when either is set (a position action reading a
// Vector3, a rotation action reading a Quaternion), otherwise from the first device at `node`.
//
// Poses are written at frame start, right after the input was sampled, so every Update sees this
// frame's pose, and again just before rendering, when the runtime has refreshed its poses. An
// action's pose is written whatever it reads (an absent device reads the origin and no turn); a
// node's only while its device reports the pose. On an object with a kinematic rigid body the
// frame-start pose is the body's move over the coming physics step (MovePosition/MoveRotation),
// so the body carries the device's velocity; the transform follows at that step.
class TrackedPoseDriver final : public Behaviour {
public:
    enum class TrackingType { RotationAndPosition = 0, RotationOnly = 1, PositionOnly = 2 };
    enum class UpdateType { UpdateAndBeforeRender = 0, Update = 1, BeforeRender = 2 };

    TrackingType trackingType = TrackingType::RotationAndPosition;
    UpdateType updateType = UpdateType::UpdateAndBeforeRender;
    XRNode node = XRNode::CenterEye;
    InputActionProperty positionAction;
    InputActionProperty rotationAction;

    // Reads the pose and writes it now; `beforeRender` reads the actions' controls afresh instead
    // of the values they sampled at frame start.
    void ApplyPose(bool beforeRender);

    void OnEnable() override;
    void OnDisable() override;

private:
    void Put(const std::optional<Vector3>& position, const std::optional<Quaternion>& rotation,
             bool beforeRender);
    bool FromActions() const { return positionAction.IsSet() || rotationAction.IsSet(); }
};

// The drivers of one world, run at frame start and before rendering.
class TrackedPoseSystem final : public WorldSystem {
public:
    explicit TrackedPoseSystem(World& world) : WorldSystem(world) {}
    static TrackedPoseSystem& Of(World& world) { return world.System<TrackedPoseSystem>(); }

    int Order() const override;
    void Add(TrackedPoseDriver& driver);
    void Remove(TrackedPoseDriver& driver);
    void OnFrameStart() override;
    void OnBeforeRender() override;

private:
    void Run(bool beforeRender);
    std::vector<Ref<TrackedPoseDriver>> drivers_;
    std::vector<Ref<TrackedPoseDriver>> running_;
};

}  // namespace engine
