/*
 * Steps a test world frame by frame and checks how simulated XR device poses reach input actions
 * and the transforms of tracked pose drivers. The first test reads actions directly, the fixture's
 * tests share one rig and one input script, and the last builds its own hand with a kinematic
 * body. A pose set on the runtime shows up in an action or transform once a frame has been
 * stepped, so the tests set, step and then assert. Step counts matter in the fixture's tests,
 * because the script's events are tied to frame numbers.
 */
#include "engine/input/tracked_pose_driver.h"

#include <gtest/gtest.h>

#include "engine/input/input_script.h"
#include "engine/math/math_test_support.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/type_registry.h"
#include "engine/testing/test_world.h"
#include "engine/xr/xr_runtime.h"

namespace engine {
namespace {

using math_test::SameRotation;
using math_test::VectorNear;
using C = InputDeviceCharacteristics;

// The actions are enabled and read once before any device exists, then the devices connect. This
// covers both the default values and bindings that have to find a device that arrives later.
TEST(PoseActions, ReadPositionsAndRotationsOfTheirDevice) {
    TestWorld world;
    XRRuntime& runtime = XRRuntime::Of(world);
    InputAction leftFoot("leftFoot", InputActionType::Value,
                         "<XRTracker>{LeftFoot}/devicePosition");
    InputAction rightFootTurn("rightFootTurn", InputActionType::Value,
                              "<XRTracker>{RightFoot}/deviceRotation");
    InputAction head("head", InputActionType::Value, "<XRHMD>/centerEyeRotation");
    InputAction hand("hand", InputActionType::Value, "<XRController>{LeftHand}/devicePosition");
    for (InputAction* a : {&leftFoot, &rightFootTurn, &head, &hand}) a->Enable();

    world.StepFrames(1);
    EXPECT_EQ(leftFoot.ReadValue<Vector3>(), Vector3::zero) << "no tracker: the origin";
    EXPECT_EQ(rightFootTurn.ReadValue<Quaternion>(), Quaternion::identity) << "and no turn";
    EXPECT_EQ(rightFootTurn.Magnitude(), 0.0f);

    const auto left = runtime.ConnectDevice(XRDeviceDescription::Tracker(C::Left));
    const auto right = runtime.ConnectDevice(XRDeviceDescription::Tracker(C::Right));
    const auto headset = runtime.ConnectDevice(XRDeviceDescription::Headset());
    // The feet differ in the sign of x and only the right one is turned, so an action that picked
    // up the wrong tracker would read a visibly different value.
    runtime.SetPose(left, {0.1f, 0.05f, 0.3f}, Quaternion::identity);
    runtime.SetPose(right, {-0.1f, 0.05f, 0.3f}, Quaternion::Euler(0, 30, 0));
    runtime.SetPose(headset, {0, 1.7f, 0}, Quaternion::Euler(10, 90, 0));
    world.StepFrames(1);

    EXPECT_EQ(leftFoot.ReadValue<Vector3>(), Vector3(0.1f, 0.05f, 0.3f)) << "the left one only";
    // Reading a Vector3 control as a float gives its length, here sqrt(0.01 + 0.0025 + 0.09),
    // about 0.32.
    EXPECT_FLOAT_EQ(leftFoot.ReadValue<float>(), Vector3(0.1f, 0.05f, 0.3f).Magnitude());
    EXPECT_TRUE(SameRotation(rightFootTurn.ReadValue<Quaternion>(), Quaternion::Euler(0, 30, 0)));
    EXPECT_FLOAT_EQ(rightFootTurn.Magnitude(), 1.0f)
        << "a rotation that was read counts as actuated";
    EXPECT_TRUE(SameRotation(head.ReadValue<Quaternion>(), Quaternion::Euler(10, 90, 0)));
    // A left tracker is connected by now, but the binding asks for a left controller, so sharing
    // the side is not enough to match.
    EXPECT_EQ(hand.ReadValue<Vector3>(), Vector3::zero) << "no controller on the left";
    EXPECT_EQ(hand.ReadValue<Vector2>(), Vector2::zero);
}

// Notes the pose its object has when Update runs, and moves the live headset late in the frame,
// as the hardware would between the frame's start and its rendering.
class PoseProbe : public Behaviour {
public:
    // Taken between the frame-start write and the one before rendering, so it tells the two apart
    // when the final transform cannot.
    Vector3 seenInUpdate;
    // Id of the device that lateMove is applied to; the test has to fill it in before it sets
    // moveLate.
    std::uint64_t headset = 0;
    Vector3 lateMove;
    bool moveLate = false;
    void Update() override { seenInUpdate = transform().LocalPosition(); }
    // Runs after Update but ahead of the drivers' pass before rendering, so a pose set here can
    // reach this frame's picture but not this frame's Update.
    void LateUpdate() override {
        if (moveLate) XRRuntime::Of(world()).SetPose(headset, lateMove, Quaternion::identity);
    }
};
// Registration lets the rig's JSON create the probe by its type name. No fields are listed, so the
// tests set them in code.
VEXA_COMPONENT(PoseProbe, Behaviour) {}

// The rig stands at x = 5 to keep local and world positions distinct. Three drivers follow the
// same headset and differ in when they apply it, while the feet use actions. RightFoot is given a
// position action although it is RotationOnly, so its tracking type alone must keep the position
// out.
constexpr std::string_view kRig = R"({"objects": [{"name": "Rig", "position": [5, 0, 0],
  "children": [
    {"name": "Head", "components": [{"type": "TrackedPoseDriver", "node": "CenterEye"},
                                    {"type": "PoseProbe"}]},
    {"name": "HeadLate", "components": [{"type": "TrackedPoseDriver", "node": "Head",
                                         "updateType": "BeforeRender"}]},
    {"name": "HeadEarly", "components": [{"type": "TrackedPoseDriver", "node": "Head",
                                          "updateType": "Update",
                                          "trackingType": "PositionOnly"}]},
    {"name": "LeftFoot", "components": [{"type": "TrackedPoseDriver",
      "positionAction": {"bindings": ["<XRTracker>{LeftFoot}/devicePosition"]},
      "rotationAction": {"bindings": ["<XRTracker>{LeftFoot}/deviceRotation"]}}]},
    {"name": "RightFoot", "components": [{"type": "TrackedPoseDriver",
      "trackingType": "RotationOnly",
      "positionAction": {"bindings": ["<XRTracker>{RightFoot}/devicePosition"]},
      "rotationAction": {"bindings": ["<XRTracker>{RightFoot}/deviceRotation"]}}]}]}]})";

// Devices connect at frame 0 but get their poses at frame 2, which leaves a frame where they are
// present and still at the origin. The feet turn in opposite directions so that a mix-up shows.
constexpr std::string_view kScript = R"({"events": [
  {"frame": 0, "connect": "head", "preset": "Headset"},
  {"frame": 0, "connect": "lf", "preset": "LeftTracker"},
  {"frame": 0, "connect": "rf", "preset": "RightTracker"},
  {"frame": 2, "device": "head", "pose": {"position": [0, 1.7, 0.1], "rotation": [0, 90, 0]}},
  {"frame": 2, "device": "lf", "pose": {"position": [0.1, 0.05, 0.3], "rotation": [0, 45, 0]}},
  {"frame": 2, "device": "rf", "pose": {"position": [-0.1, 0.05, 0.3], "rotation": [0, -45, 0]}},
  {"frame": 6, "disconnect": "lf"}]})";

class TrackedPoseDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.Load(kRig);
        PlayInputScriptText(world, kScript, "feet.json");
    }
    // The path must name an object of the loaded rig, since the result is dereferenced at once.
    Transform& At(std::string_view path) { return world.FindObject(path)->transform(); }
    TestWorld world;
};

// One step, one more and then four bring the world to frames 1, 2 and 6, matching the script's
// events.
TEST_F(TrackedPoseDriverTest, FollowsAnInputScriptFromTheFrameItMoves) {
    world.StepFrames(1);
    EXPECT_EQ(At("Rig/LeftFoot").LocalPosition(), Vector3::zero);
    world.StepFrames(1);  // frame 2: the script moves the devices

    EXPECT_TRUE(VectorNear(At("Rig/Head").LocalPosition(), {0, 1.7f, 0.1f}));
    EXPECT_TRUE(SameRotation(At("Rig/Head").LocalRotation(), Quaternion::Euler(0, 90, 0)));
    // The rig is not rotated, so the world position is a plain sum: 5 + 0 in x, with y and z as in
    // the local pose.
    EXPECT_TRUE(VectorNear(At("Rig/Head").Position(), {5, 1.7f, 0.1f})) << "under the rig";
    EXPECT_TRUE(VectorNear(world.Find<PoseProbe>("Rig/Head")->seenInUpdate, {0, 1.7f, 0.1f}))
        << "written at frame start, before Update";

    EXPECT_TRUE(VectorNear(At("Rig/LeftFoot").LocalPosition(), {0.1f, 0.05f, 0.3f}));
    EXPECT_TRUE(SameRotation(At("Rig/LeftFoot").LocalRotation(), Quaternion::Euler(0, 45, 0)));
    EXPECT_EQ(At("Rig/RightFoot").LocalPosition(), Vector3::zero) << "rotation only";
    EXPECT_TRUE(SameRotation(At("Rig/RightFoot").LocalRotation(), Quaternion::Euler(0, -45, 0)));
    EXPECT_TRUE(SameRotation(At("Rig/HeadEarly").LocalRotation(), Quaternion::identity))
        << "position only";
    EXPECT_TRUE(VectorNear(At("Rig/HeadEarly").LocalPosition(), {0, 1.7f, 0.1f}));

    world.StepFrames(4);  // frame 6: the left tracker goes away
    EXPECT_EQ(At("Rig/LeftFoot").LocalPosition(), Vector3::zero)
        << "a lost tracker reads the origin, which tells the game it stopped reporting";
}

TEST_F(TrackedPoseDriverTest, PosesAreRefreshedJustBeforeRendering) {
    // Stops at frame 2 with the scripted pose in place. Nothing is scripted for frame 3, so the
    // probe's late move is the only change there.
    world.StepFrames(2);
    auto* probe = world.Find<PoseProbe>("Rig/Head");
    probe->headset = XRRuntime::Of(world).GetDeviceAtXRNode(XRNode::Head).Id();
    probe->lateMove = {0, 1.5f, 0};
    probe->moveLate = true;
    // Within this one frame the drivers write y = 1.7, Update notes it, LateUpdate moves the
    // headset to 1.5, and the pass before rendering writes 1.5 through every driver whose update
    // type allows it.
    world.StepFrames(1);

    EXPECT_TRUE(VectorNear(probe->seenInUpdate, {0, 1.7f, 0.1f})) << "Update saw the frame start";
    EXPECT_TRUE(VectorNear(At("Rig/Head").LocalPosition(), {0, 1.5f, 0}));
    EXPECT_TRUE(VectorNear(At("Rig/HeadLate").LocalPosition(), {0, 1.5f, 0}));
    EXPECT_TRUE(VectorNear(At("Rig/HeadEarly").LocalPosition(), {0, 1.7f, 0.1f}))
        << "a driver of the update only waits for the next frame";
}

TEST_F(TrackedPoseDriverTest, DisabledDriversLetGo) {
    world.StepFrames(2);
    auto* driver = world.Find<TrackedPoseDriver>("Rig/LeftFoot");
    driver->SetEnabled(false);
    // A position no device reports: a driver that still ran would overwrite it with the tracker's
    // pose.
    At("Rig/LeftFoot").SetLocalPosition({1, 1, 1});
    world.StepFrames(1);
    EXPECT_EQ(At("Rig/LeftFoot").LocalPosition(), Vector3(1, 1, 1));
    // The rig spells out the bindings inline, so the actions belong to the driver. Actions
    // referenced from an asset would be left enabled.
    EXPECT_FALSE(driver->positionAction.Action()->Enabled()) << "its own actions stop with it";
    driver->SetEnabled(true);
    // Enabling only registers the driver and starts its actions; the pose is written by the next
    // frame's pass. This is frame 4, before the script disconnects the tracker at frame 6.
    world.StepFrames(1);
    EXPECT_TRUE(VectorNear(At("Rig/LeftFoot").LocalPosition(), {0.1f, 0.05f, 0.3f}));
}

// A hand is a kinematic body on a tracked node: it gets the controller's pose as a move over the
// physics step, with the velocity of that move, so what it holds or pushes sees it moving.
TEST(TrackedPoseDriverBody, MovesAKinematicBodyWithTheDevicesVelocity) {
    // The frame rate and the fixed step are matched at 72 per second so that each frame carries
    // one physics step.
    TestWorld world(72.0f);
    Time::SetFixedDeltaTime(1.0f / 72.0f);
    world.Load(R"({"objects": [{"name": "Rig", "position": [5, 0, 0], "rotation": [0, 90, 0],
      "children": [{"name": "Hand", "components": [
        {"type": "TrackedPoseDriver", "node": "RightHand"},
        {"type": "Rigidbody", "isKinematic": true, "useGravity": false}]}]}]})");
    XRRuntime& runtime = XRRuntime::Of(world);
    const auto hand = runtime.ConnectDevice(XRDeviceDescription::Controller(C::Right));
    Transform& t = world.FindObject("Rig/Hand")->transform();
    auto* body = t.GetComponent<Rigidbody>();
    const Quaternion turn = Quaternion::Euler(0, 30, 0);
    // The first move, from the origin up to the hand's height, is a large one. Velocity is
    // therefore checked only after the loop, when the last move was a regular 2 cm.
    for (int i = 0; i <= 10; ++i) {
        const Vector3 local{0.02f * static_cast<float>(i), 1.2f, 0.3f};
        runtime.SetPose(hand, local, turn);
        world.StepFrames(1);
        // The pass before rendering also writes the transform, so these two checks show where the
        // hand is drawn. The velocity check after the loop is what shows that the body was moved
        // rather than placed.
        EXPECT_TRUE(VectorNear(t.LocalPosition(), local)) << i;
        EXPECT_TRUE(SameRotation(t.LocalRotation(), turn)) << i;
    }
    // 2 cm a step along the device's x, which the rig turns onto the world's -z.
    EXPECT_TRUE(VectorNear(body->Velocity(), {0, 0, -0.02f * 72.0f}, 1e-3f)) << body->Velocity();

    // A frame without a physics step (a paused game) still shows the device where it is.
    Time::SetTimeScale(0.0f);
    runtime.SetPose(hand, {0.5f, 1.0f, 0}, turn);
    world.StepFrames(1);
    EXPECT_TRUE(VectorNear(t.LocalPosition(), {0.5f, 1.0f, 0}));
    Time::SetTimeScale(1.0f);
    // 2 cm beyond the pose shown while paused, giving 0.02 * 72 = 1.44 units per second. Had the
    // body started from its last physics pose at x = 0.2, the x part alone would be 0.32 * 72,
    // about 23.
    runtime.SetPose(hand, {0.52f, 1.0f, 0}, turn);
    world.StepFrames(1);
    EXPECT_TRUE(VectorNear(t.LocalPosition(), {0.52f, 1.0f, 0}));
    EXPECT_TRUE(VectorNear(body->Velocity(), {0, 0, -0.02f * 72.0f}, 1e-3f))
        << "moving on from where it was shown: " << body->Velocity();
}

}  // namespace
}  // namespace engine
