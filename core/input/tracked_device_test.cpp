/*
 * Checks that a follower takes its pose from the right device, in the right space and at the right
 * moment. Poses are set on the simulated XR runtime, frames are stepped, and the follower's local
 * pose is compared with what was set. Besides normal following, the tests cover late connection,
 * lost tracking, disconnection and movement between the frame's update and its rendering.
 */
#include <gtest/gtest.h>

#include "core/input/bridge_test_support.h"
#include "core/input/tracked_device.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/scene/type_registry.h"

namespace Vexa {
namespace {

using namespace Vexa::testing;
using engine::Quaternion;
using engine::Vector3;

// Compares the distance and the angle between poses within small tolerances, since the values pass
// through float maths.
void ExpectPose(const engine::Transform& t, Vector3 p, Quaternion r) {
    EXPECT_NEAR((t.LocalPosition() - p).Magnitude(), 0.0f, 1e-5f);
    EXPECT_NEAR(Quaternion::Angle(t.LocalRotation(), r), 0.0f, 0.01f);
}

// Both controllers are connected before the bridge is made, because members initialise in
// declaration order.
struct FollowerWorld : BridgeWorld {
    std::uint64_t left = ConnectLeft();
    std::uint64_t right = ConnectRight();
    InputBridge* bridge = MakeBridge();
    engine::Transform* space = &world.Spawn("TrackingSpace")->transform();

    TrackedDevice* Follower(TrackedDeviceType device) {
        auto* object = world.Spawn("Follower");
        object->transform().SetParent(space, false);
        // A start position that no test uses as a device pose, so a follower that never moved can
        // be recognised.
        object->transform().SetLocalPosition({0, 5, 0});
        auto* follower = object->AddComponent<TrackedDevice>();
        // May be set after the component is added, since OnEnable does not read it; the first
        // Update does.
        follower->Device = device;
        return follower;
    }
};

TEST(TrackedDevice, FollowsItsOwnControllerInTheParentsSpace) {
    FollowerWorld w;
    // The parent is moved and turned so that writing the pose in world space would give a
    // different local pose and fail.
    w.space->SetPositionAndRotation({10, 0, 0}, Quaternion::Euler(0, 90, 0));
    TrackedDevice* follower = w.Follower(TrackedDeviceType::RightController);
    w.runtime.SetPose(w.left, {-1, 1, 0}, Quaternion::Euler(0, 30, 0));
    w.runtime.SetPose(w.right, {1, 1.2f, 0.3f}, Quaternion::Euler(10, -30, 0));
    w.Frame();
    ExpectPose(follower->transform(), {1, 1.2f, 0.3f}, Quaternion::Euler(10, -30, 0));

    // Only the right hand moves it.
    w.runtime.SetPose(w.left, {-2, 1, 0}, Quaternion::Euler(0, 60, 0));
    w.Frame();
    ExpectPose(follower->transform(), {1, 1.2f, 0.3f}, Quaternion::Euler(10, -30, 0));
}

TEST(TrackedDevice, KeepsItsPoseUntilADeviceIsThereAndWhileItStopsReporting) {
    FollowerWorld w;
    w.runtime.DisconnectDevice(w.right);
    w.runtime.ApplyPendingChanges();
    TrackedDevice* follower = w.Follower(TrackedDeviceType::RightController);
    // With no right controller the handle stays invalid, so the follower keeps its start position
    // of 0, 5, 0.
    w.Frame(2);
    ExpectPose(follower->transform(), {0, 5, 0}, Quaternion::identity);

    // Connected later: fetched again on the next frame.
    const std::uint64_t right = w.ConnectRight();
    w.runtime.SetPose(right, {0.2f, 1, 0.4f}, Quaternion::Euler(0, 45, 0));
    w.Frame();
    ExpectPose(follower->transform(), {0.2f, 1, 0.4f}, Quaternion::Euler(0, 45, 0));

    // Tracking lost: connected, but no pose reported. The last pose stays.
    w.runtime.ReconfigureDevice(
        right, engine::XRDeviceDescription::Controller(C::Right, "Right Controller")
                   .Unreport(engine::InputFeature::DevicePosition)
                   .Unreport(engine::InputFeature::DeviceRotation));
    // The device remains connected here, so this exercises the per-feature checks in UpdateDevice
    // rather than its early return.
    w.runtime.ApplyPendingChanges();
    w.Frame(2);
    ExpectPose(follower->transform(), {0.2f, 1, 0.4f}, Quaternion::Euler(0, 45, 0));

    // Disconnected: the last pose stays as well.
    w.runtime.DisconnectDevice(right);
    w.runtime.ApplyPendingChanges();
    // Now the handle is invalid and cannot be replaced, so UpdateDevice returns before touching
    // the transform.
    w.Frame(2);
    ExpectPose(follower->transform(), {0.2f, 1, 0.4f}, Quaternion::Euler(0, 45, 0));
}

// Moves the headset after every component's frame step, as the hardware does between the frame's
// read and its rendering.
class LateMover : public engine::Behaviour {
public:
    // The test fills in these fields before the first frame is stepped, since LateUpdate uses the
    // pointer unchecked.
    engine::XRRuntime* runtime = nullptr;
    std::uint64_t device = 0;
    Vector3 position;
    void LateUpdate() override { runtime->SetPose(device, position, Quaternion::identity); }
};
VEXA_COMPONENT(LateMover, engine::Behaviour) {}

TEST(TrackedDevice, HeadsetPoseIsRefreshedJustBeforeRenderingWhileEnabled) {
    FollowerWorld w;
    // Connected after the bridge was made; the follower picks it up in its first Update, which
    // must happen before the render callback can write a pose.
    const std::uint64_t hmd = w.Connect(engine::XRDeviceDescription::Headset());
    TrackedDevice* follower = w.Follower(TrackedDeviceType::HMD);
    auto* mover = w.world.Spawn("Mover")->AddComponent<LateMover>();
    mover->runtime = &w.runtime;
    mover->device = hmd;
    mover->position = {0, 1.6f, 0};
    w.Frame();
    // The mover sets 1.6 in LateUpdate, after the follower's Update has read the older pose. Only
    // the before-render refresh can bring it in within the same frame.
    ExpectPose(follower->transform(), {0, 1.6f, 0}, Quaternion::identity);

    // Disabling drops the before-render subscription along with the updates, so the move to 1.7 is
    // not followed and 1.6 remains.
    follower->SetEnabled(false);
    mover->position = {0, 1.7f, 0};
    w.Frame();
    ExpectPose(follower->transform(), {0, 1.6f, 0}, Quaternion::identity);
}

}  // namespace
}  // namespace Vexa
