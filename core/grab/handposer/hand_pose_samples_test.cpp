/*
 * Feeds simulated controllers, held objects and bone rotations to the sample hand components,
 * steps a test world, and checks what reached the blender, the poser and the transforms. The
 * components do their work during a frame, so each change is followed by a step before its effect
 * is read. The hand tests share a fixture that connects a right controller and loads the hand
 * model; the other two build a bare world of their own.
 */
#include <gtest/gtest.h>

#include "core/grab/handposer/auto_poser.h"
#include "core/grab/handposer/hand_pose_blender.h"
#include "core/grab/handposer/hand_pose_samples.h"
#include "core/grab/handposer/hand_poser.h"
#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/scene/content.h"
#include "engine/scene/instantiate.h"
#include "engine/testing/test_world.h"
#include "engine/xr/xr_runtime.h"

namespace Vexa {
namespace {

using engine::Quaternion;
using engine::Vector3;
namespace Usages = engine::FeatureUsages;

// The content's right hand driven by the sample controller from a simulated right controller.
struct SampleHand : ::testing::Test {
    engine::TestWorld world;
    engine::XRRuntime& runtime = engine::XRRuntime::Of(world);
    std::uint64_t right = 0;
    SampleHandController* driver = nullptr;
    HandPoser* poser = nullptr;
    HandPoseBlender* blender = nullptr;

    void SetUp() override {
        world.Load(R"({"name": "Samples"})");
        right = runtime.ConnectDevice(engine::XRDeviceDescription::Controller(
            engine::InputDeviceCharacteristics::Right, "Right Controller", "Vexa"));
        runtime.ApplyPendingChanges();
        auto* hand =
            engine::Instantiate(*engine::Resources::Load<engine::GameObject>("HandModelRight"));
        // The animator would write its own pose over the joints the poser sets.
        hand->GetComponent<engine::Animator>()->SetEnabled(false);
        driver = hand->AddComponent<SampleHandController>();
        poser = hand->GetComponent<HandPoser>();
        blender = hand->GetComponent<HandPoseBlender>();
        // One frame passes before each test body, so the tests start from a driver that is already
        // running.
        world.StepFrames(1);
    }
};

// The grip is published to the thousandth (halves to even); the index eases toward the trigger,
// held at 0.1 or more while the finger touches it; the thumb eases toward its touch.
TEST_F(SampleHand, ReadsItsControllerIntoTheBlend) {
    EXPECT_FALSE(blender->UpdatePose);
    // 0.0125 is 12.5 thousandths, halfway between 12 and 13; the even 12 wins, where rounding
    // halves up would give 0.013.
    runtime.SetFeatureValue(right, Usages::grip, 0.0125f);
    runtime.SetFeatureValue(right, Usages::trigger, 0.0f);
    runtime.SetFeatureValue(right, Usages::indexTouch, 1.0f);
    runtime.SetFeatureValue(right, Usages::thumbTouch, 1.0f);
    world.StepFrames(1);
    // One frame's share of the remaining way, about 0.208: the thumb goes from 0 to 0.208 of its
    // full touch, the index to about 0.0208 of its 0.1 target.
    const float rate = 15.0f / 72.0f;
    EXPECT_FLOAT_EQ(blender->GripValue, 0.012f);
    EXPECT_NEAR(blender->IndexValue, 0.1f * rate, 1e-6f);
    EXPECT_NEAR(blender->ThumbValue, rate, 1e-6f);
    // Each frame leaves about 0.79 of the gap, so after a second the index has all but reached its
    // target.
    world.StepSeconds(1.0f);
    EXPECT_NEAR(blender->IndexValue, 0.1f, 1e-4f);
}

// An object given to the hand with a pose shows that pose; one auto-posed switches the auto
// poser on for its AutoPoseDuration only.
TEST_F(SampleHand, HeldObjectsShapeTheHand) {
    auto* pistol = world.Spawn("Pistol")->AddComponent<PoseableObject>();
    pistol->EquipHandPose = engine::Resources::Load<HandPose>("PistolGrip");
    driver->HeldObject = pistol;
    world.StepFrames(1);
    EXPECT_EQ(poser->CurrentPose.Get(), pistol->EquipHandPose.Get());

    // The ball replaces the pistol directly, with no empty-handed frame between them.
    auto* ball = world.Spawn("Ball")->AddComponent<PoseableObject>();
    ball->poseType = PoseType::AutoPoseOnce;
    driver->HeldObject = ball;
    world.StepFrames(1);
    auto* autoPoser = poser->GetComponent<AutoPoser>();
    EXPECT_TRUE(autoPoser->UpdateContinuously);
    // The ball brings no pose of its own, so the pistol's has to be gone from the poser.
    EXPECT_EQ(poser->CurrentPose.Get(), nullptr);
    // Longer than the default AutoPoseDuration of 0.15 s.
    world.StepSeconds(0.2f);
    EXPECT_FALSE(autoPoser->UpdateContinuously);
}

TEST(XRTrackedPose, FollowsItsDeviceOnceItConnects) {
    engine::TestWorld world;
    world.Load(R"({"name": "Tracked"})");
    auto* head = world.Spawn("Head");
    // Set before the driver is added; the last check expects this as the initial position even
    // after the device has moved the transform.
    head->transform().SetLocalPosition({0, 1, 0});
    auto* driver = head->AddComponent<XRTrackedPoseDriver>();
    driver->Device = TrackableXRDevice::LeftController;
    world.StepFrames(1);
    EXPECT_EQ(head->transform().LocalPosition(), Vector3(0, 1, 0));
    auto& runtime = engine::XRRuntime::Of(world);
    const auto left = runtime.ConnectDevice(engine::XRDeviceDescription::Controller(
        engine::InputDeviceCharacteristics::Left, "Left Controller", "Vexa"));
    runtime.ApplyPendingChanges();
    runtime.SetFeatureValue(left, Usages::devicePosition, Vector3(-0.2f, 1.1f, 0.3f));
    runtime.SetFeatureValue(left, Usages::deviceRotation, Quaternion::Euler(0, 90, 0));
    world.StepFrames(1);
    EXPECT_LT(Vector3::Distance(head->transform().LocalPosition(), Vector3(-0.2f, 1.1f, 0.3f)),
              1e-6f);
    EXPECT_LT(Quaternion::Angle(head->transform().LocalRotation(), Quaternion::Euler(0, 90, 0)),
              0.01f);
    EXPECT_EQ(driver->InitialLocalPosition(), Vector3(0, 1, 0));
}

TEST(BoneMappingCopy, DestinationBonesTurnTowardTheirTargetsByTheWeight) {
    engine::TestWorld world;
    world.Load(R"({"name": "Bones"})");
    auto* target = world.Spawn("Target");
    auto* destination = world.Spawn("Destination");
    // The destination starts unrotated, so half the weight toward 90 degrees gives 45 after one
    // frame.
    target->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    auto* mapping = world.Spawn("Mapping")->AddComponent<BoneMapping>();
    mapping->Fingers.push_back({{&target->transform()}, {&destination->transform()}});
    mapping->Weight = 0.5f;
    world.StepFrames(1);
    EXPECT_NEAR(destination->transform().EulerAngles().y, 45.0f, 0.01f);
    // Zero weight must leave the bone where it is, not turn it back to where it started.
    mapping->Weight = 0.0f;
    world.StepFrames(1);
    EXPECT_NEAR(destination->transform().EulerAngles().y, 45.0f, 0.01f);
}

}  // namespace
}  // namespace Vexa
