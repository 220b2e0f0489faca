#include <gtest/gtest.h>

#include <cmath>

#include "core/grab/grab_point.h"
#include "core/grab/hands/hands_test_support.h"

namespace Vexa {
namespace {

using testing::HandRig;
using testing::Pose;

struct InputCase {
    const char* name;
    XRInputSource source;
    bool indexTouch;
    float trigger;
    bool indexNear;
    float point;
};

class FingerInputs : public ::testing::TestWithParam<InputCase> {};

// The point amount from the trigger: half of what the trigger leaves open (a quarter on the
// SteamVR source), all the way when the finger is off a touch-sensing trigger or the trigger
// reads exactly 0 on one without.
TEST_P(FingerInputs, PointAmountFollowsTheTriggerAndTheFinger) {
    const InputCase& c = GetParam();
    engine::TestWorld world;
    HandRig rig(world, HandPoserType::HandPoser, c.source);
    rig.input->SupportsIndexTouch = c.indexTouch;
    rig.input->RightTrigger = c.trigger;
    rig.input->RightTriggerNear = c.indexNear;
    rig.input->RightGrip = 0.7f;
    rig.input->RightThumbNear = true;
    world.StepFrames(1);
    EXPECT_FLOAT_EQ(rig.hand->PointAmount, c.point);
    EXPECT_FLOAT_EQ(rig.hand->GripAmount, 0.7f);
    EXPECT_FLOAT_EQ(rig.hand->ThumbAmount, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Triggers, FingerInputs,
    ::testing::Values(
        InputCase{"TriggerAtZero", XRInputSource::None, false, 0.0f, false, 1.0f},
        InputCase{"TriggerPartway", XRInputSource::None, false, 0.4f, false, 0.3f},
        InputCase{"SteamVRQuarter", XRInputSource::SteamVR, false, 0.4f, false, 0.15f},
        InputCase{"FingerOffTouchTrigger", XRInputSource::None, true, 0.4f, false, 1.0f},
        InputCase{"FingerOnTouchTrigger", XRInputSource::None, true, 0.4f, true, 0.3f},
        InputCase{"TouchTriggerPulledFully", XRInputSource::None, true, 1.0f, false, 0.0f}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(HandInputs, EachHandReadsItsOwnSideAndNoneKeepsTheLast) {
    engine::TestWorld world;
    HandRig rig(world);
    rig.input->RightGrip = 0.25f;
    rig.input->LeftGrip = 0.75f;
    world.StepFrames(1);
    EXPECT_FLOAT_EQ(rig.hand->GripAmount, 0.25f);
    rig.grabber->HandSide = ControllerHandSide::Left;
    world.StepFrames(1);
    EXPECT_FLOAT_EQ(rig.hand->GripAmount, 0.75f);
    rig.grabber->HandSide = ControllerHandSide::None;
    rig.input->LeftGrip = 0.1f;
    world.StepFrames(1);
    EXPECT_FLOAT_EQ(rig.hand->GripAmount, 0.75f);
    // A disabled grabber is searched for again and the amounts read 0 meanwhile.
    rig.grabber->SetEnabled(false);
    world.StepFrames(1);
    EXPECT_FLOAT_EQ(rig.hand->GripAmount, 0.0f);
    EXPECT_FLOAT_EQ(rig.hand->PointAmount, 0.0f);
}

struct SmoothingCase {
    float hz;
    int frames;
};

class AnimatorSmoothing : public ::testing::TestWithParam<SmoothingCase> {};

// The animator's grip, thumb and point values ease toward the inputs by frame time x 20 each
// frame: after n frames of a step from 0 to 1 they read 1 - (1 - 20 dt)^n, at any frame rate.
TEST_P(AnimatorSmoothing, ValuesEaseByTheFrameRate) {
    const SmoothingCase& c = GetParam();
    engine::TestWorld world(c.hz);
    HandRig rig(world, HandPoserType::Animator);
    rig.input->RightGrip = 1.0f;        // grip 1
    rig.input->RightTrigger = 0.0f;     // point 1
    rig.input->RightThumbNear = false;  // thumb up: 1
    world.StepFrames(c.frames);
    const float rate = std::min(1.0f, 20.0f / c.hz);
    const auto eased = [rate](int frames) {
        return 1.0f - std::pow(1.0f - rate, static_cast<float>(frames));
    };
    EXPECT_NEAR(rig.animator->GetFloat("Flex"), eased(c.frames), 1e-4f);
    // The thumb and point were already up in the rig's first frame (no touch, trigger at 0).
    EXPECT_NEAR(rig.animator->GetLayerWeight(1), eased(c.frames + 1), 1e-4f);
    EXPECT_NEAR(rig.animator->GetLayerWeight(2), eased(c.frames + 1), 1e-4f);
    EXPECT_EQ(rig.animator->GetInteger("Pose"), 0);
}

INSTANTIATE_TEST_SUITE_P(Rates, AnimatorSmoothing,
                         ::testing::Values(SmoothingCase{72, 1}, SmoothingCase{72, 3},
                                           SmoothingCase{72, 12}, SmoothingCase{90, 1},
                                           SmoothingCase{90, 3}, SmoothingCase{90, 12}),
                         [](const auto& param) {
                             return std::to_string(static_cast<int>(param.param.hz)) + "Hz" +
                                    std::to_string(param.param.frames) + "Frames";
                         });

// Holding an animator-posed item: with a grab point the base layer is on, "Flex" is 1 and the
// finger layers take the raw amounts times the point's maximums; without one every layer is off.
// "Pose" is the item's identifier while held and 0 once the hand is empty.
TEST(AnimatorLayers, HeldAndEmpty) {
    engine::TestWorld world;
    HandRig rig(world, HandPoserType::Animator);
    rig.input->RightTrigger = 0.4f;     // point 0.3
    rig.input->RightThumbNear = false;  // thumb 1
    Grabbable* pistol =
        rig.Item("Pistol", HandPoseType::AnimatorID, nullptr, HandPoseId::PistolGrip);
    rig.PointOn(*pistol, 0.0f, 0.5f, 0.0f, 0.8f);
    rig.Hold(pistol);
    world.StepFrames(1);
    EXPECT_FLOAT_EQ(rig.animator->GetFloat("Flex"), 1.0f);
    EXPECT_FLOAT_EQ(rig.animator->GetLayerWeight(0), 1.0f);
    EXPECT_FLOAT_EQ(rig.animator->GetLayerWeight(2), 0.3f * 0.5f);
    EXPECT_FLOAT_EQ(rig.animator->GetLayerWeight(1), 1.0f * 0.8f);
    EXPECT_EQ(rig.animator->GetInteger("Pose"), 50);

    Grabbable* rock = rig.Item("Rock", HandPoseType::AnimatorID, nullptr, HandPoseId::Rock);
    rig.Hold(rock);
    world.StepFrames(1);
    for (int layer = 0; layer < 3; ++layer)
        EXPECT_FLOAT_EQ(rig.animator->GetLayerWeight(layer), 0.0f);
    EXPECT_EQ(rig.animator->GetInteger("Pose"), 4);
    EXPECT_FLOAT_EQ(rig.hand->GripAmount, 1.0f);
    EXPECT_FLOAT_EQ(rig.hand->PointAmount, 0.0f);

    rig.Hold(nullptr);
    world.StepFrames(1);
    EXPECT_EQ(rig.animator->GetInteger("Pose"), 0);
}

// The empty hand on the poser: the animator is off, the blender eases each finger toward its
// input at the poser's speed, and the joints reach the closed pose as the grip does.
TEST(HandPoserIdle, BlendFollowsTheInputs) {
    engine::TestWorld world;
    HandRig rig(world);
    rig.input->RightGrip = 1.0f;
    rig.input->RightThumbNear = true;
    rig.input->RightTriggerNear = true;  // trigger 0 but touched: index at least 0.1
    world.StepFrames(1);
    ASSERT_NE(rig.Blender(), nullptr);
    EXPECT_FALSE(rig.animator->Enabled());
    const float rate = 15.0f / 72.0f;
    EXPECT_NEAR(rig.Blender()->GripValue, rate, 1e-5f);
    EXPECT_NEAR(rig.Blender()->ThumbValue, rate, 1e-5f);
    EXPECT_NEAR(rig.Blender()->IndexValue, 0.1f * rate, 1e-5f);
    world.StepSeconds(1.0f);
    EXPECT_NEAR(rig.Blender()->GripValue, 1.0f, 1e-4f);
    const auto& closed = Pose("Closed")->Joints.MiddleJoints;
    for (std::size_t i = 0; i < closed.size(); ++i) {
        EXPECT_LT(engine::Quaternion::Angle(rig.poser->MiddleJoints[i]->LocalRotation(),
                                            closed[i].LocalRotation),
                  0.1f);
    }
}

// A pose-posed item shows its own pose; an override wins over whatever is held and keeps the
// mechanism from switching.
TEST(HeldPoses, ItemPoseAndOverride) {
    engine::TestWorld world;
    HandRig rig(world);
    Grabbable* pistol = rig.Item("Pistol", HandPoseType::HandPose, "PistolGrip");
    rig.Hold(pistol);
    world.StepFrames(1);
    EXPECT_EQ(rig.poser->CurrentPose.Get(), Pose("PistolGrip"));
    EXPECT_FALSE(rig.hand->UseBlending);

    rig.hand->HandPoseOverride = Pose("Fist");
    Grabbable* ball = rig.Item("Ball", HandPoseType::AnimatorID);
    rig.Hold(ball);
    world.StepFrames(1);
    EXPECT_EQ(rig.poser->CurrentPose.Get(), Pose("Fist"));
    EXPECT_FALSE(rig.animator->Enabled());
}

struct BlendPointCase {
    const char* name;
    float indexMin, indexMax;
    bool blends;
};

class GrabPointBlending : public ::testing::TestWithParam<BlendPointCase> {};

// A grab point with an index range blends the item's pose toward the closed pose by the index
// and thumb inputs (never the grip); one whose range is 0-0 shows the item's pose as it is.
TEST_P(GrabPointBlending, IndexRangeTurnsBlendingOn) {
    const BlendPointCase& c = GetParam();
    engine::TestWorld world;
    HandRig rig(world);
    rig.input->RightGrip = 1.0f;
    rig.input->RightTrigger = 1.0f;
    Grabbable* pistol = rig.Item("Pistol", HandPoseType::HandPose, "PistolGrip");
    rig.PointOn(*pistol, c.indexMin, c.indexMax);
    rig.Hold(pistol);
    world.StepSeconds(0.5f);
    EXPECT_EQ(rig.hand->UseBlending, c.blends);
    if (!c.blends) {
        EXPECT_EQ(rig.poser->CurrentPose.Get(), Pose("PistolGrip"));
        return;
    }
    HandPoseBlender* blender = rig.Blender();
    EXPECT_EQ(blender->Pose1.Get(), Pose("PistolGrip"));
    EXPECT_EQ(blender->Pose2.Get(), Pose("Closed"));
    EXPECT_FLOAT_EQ(blender->indexBlendMin, c.indexMin);
    EXPECT_FLOAT_EQ(blender->indexBlendMax, c.indexMax);
    EXPECT_FLOAT_EQ(blender->GripValue, 0.0f);
    // Middle finger: the item's pose, untouched by the grip.
    EXPECT_EQ(rig.poser->MiddleJoints[0]->LocalRotation(),
              Pose("PistolGrip")->Joints.MiddleJoints[0].LocalRotation);

    rig.Hold(nullptr);
    world.StepFrames(1);
    EXPECT_FALSE(rig.hand->UseBlending);
    EXPECT_FLOAT_EQ(blender->indexBlendMax, 1.0f);
    EXPECT_EQ(blender->Pose1.Get(), Pose("Open"));
}

INSTANTIATE_TEST_SUITE_P(Ranges, GrabPointBlending,
                         ::testing::Values(BlendPointCase{"Range", 0.1f, 0.8f, true},
                                           BlendPointCase{"ZeroRange", 0.0f, 0.0f, false}),
                         [](const auto& param) { return std::string(param.param.name); });

// Taking a second item straight from a blended one, with no empty frame between: the new item
// has no grab point, so the hand shows its pose instead of blending by a point it lacks.
TEST(GrabPointBlending, SwitchingItemsWithoutADropLeavesTheOldBlend) {
    engine::TestWorld world;
    HandRig rig(world);
    Grabbable* pistol = rig.Item("Pistol", HandPoseType::HandPose, "PistolGrip");
    rig.PointOn(*pistol, 0.1f, 0.8f);
    rig.Hold(pistol);
    world.StepFrames(2);
    ASSERT_TRUE(rig.hand->UseBlending);
    Grabbable* ball = rig.Item("Ball", HandPoseType::HandPose, "GripBall");
    rig.Hold(ball);
    world.StepSeconds(0.5f);
    EXPECT_FALSE(rig.hand->UseBlending);
    EXPECT_EQ(rig.poser->CurrentPose.Get(), Pose("GripBall"));
    EXPECT_EQ(rig.poser->IndexJoints[1]->LocalRotation(),
              Pose("GripBall")->Joints.IndexJoints[1].LocalRotation);
    EXPECT_EQ(rig.hand->PreviousHeldObject.Get(), &ball->gameObject());
}

// Dropping with an animator-shaped empty hand switches the animator back on and clears the
// poser's pose.
TEST(HandDrop, AnimatorIdleTakesTheHandBack) {
    engine::TestWorld world;
    HandRig rig(world, HandPoserType::Animator);
    Grabbable* pistol = rig.Item("Pistol", HandPoseType::HandPose, "PistolGrip");
    rig.Hold(pistol);
    world.StepFrames(2);
    EXPECT_FALSE(rig.animator->Enabled());
    EXPECT_EQ(rig.poser->CurrentPose.Get(), Pose("PistolGrip"));
    rig.Hold(nullptr);
    world.StepFrames(1);
    EXPECT_TRUE(rig.animator->Enabled());
    EXPECT_EQ(rig.poser->CurrentPose.Get(), nullptr);
    EXPECT_EQ(rig.hand->PreviousHeldObject.Get(), nullptr);
}

// The grabber's after-grab notice gives a pose item without a pose the closed pose.
TEST(HandGrabNotice, ItemWithoutAPoseGetsTheClosedOne) {
    engine::TestWorld world;
    HandRig rig(world);
    Grabbable* box = rig.Item("Box", HandPoseType::HandPose);
    Grabbable* ball = rig.Item("Ball", HandPoseType::AnimatorID);
    rig.Hold(box);
    rig.grabber->onAfterGrabEvent.Invoke(box);
    EXPECT_EQ(box->SelectedHandPose.Get(), Pose("Closed"));
    EXPECT_EQ(rig.poser->CurrentPose.Get(), Pose("Closed"));
    rig.grabber->onAfterGrabEvent.Invoke(ball);
    EXPECT_EQ(ball->SelectedHandPose.Get(), nullptr);
}

}  // namespace
}  // namespace Vexa
