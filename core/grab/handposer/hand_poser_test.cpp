#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/grab/handposer/auto_poser.h"
#include "core/grab/handposer/hand_pose.h"
#include "core/grab/handposer/hand_pose_blender.h"
#include "core/grab/handposer/hand_poser.h"
#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/scene/content.h"
#include "engine/scene/instantiate.h"
#include "engine/testing/test_world.h"

namespace Vexa {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

constexpr const char* kFingers[] = {"Thumb", "Index", "Middle", "Ring", "Pinky"};

HandPose* Pose(const char* name) {
    return engine::Resources::Load<HandPose>(name);
}

const std::vector<FingerJoint>& FingerOf(const HandPoseDefinition& pose, std::string_view finger) {
    if (finger == "Thumb") return pose.ThumbJoints;
    if (finger == "Index") return pose.IndexJoints;
    if (finger == "Middle") return pose.MiddleJoints;
    if (finger == "Ring") return pose.RingJoints;
    return pose.PinkyJoints;
}

const HandPoser::JointList& FingerOf(const HandPoser& poser, std::string_view finger) {
    if (finger == "Thumb") return poser.ThumbJoints;
    if (finger == "Index") return poser.IndexJoints;
    if (finger == "Middle") return poser.MiddleJoints;
    if (finger == "Ring") return poser.RingJoints;
    return poser.PinkyJoints;
}

// The content's right hand, on its own in a test world.
struct HandFixture : ::testing::Test {
    engine::TestWorld world;
    GameObject* hand = nullptr;
    HandPoser* poser = nullptr;
    HandPoseBlender* blender = nullptr;
    AutoPoser* autoPoser = nullptr;

    void SetUp() override {
        world.Load(R"({"name": "Empty"})");
        GameObject* prototype = engine::Resources::Load<GameObject>("HandModelRight");
        ASSERT_NE(prototype, nullptr);
        hand = engine::Instantiate(*prototype);
        poser = hand->GetComponent<HandPoser>();
        blender = hand->GetComponent<HandPoseBlender>();
        autoPoser = hand->GetComponent<AutoPoser>();
        ASSERT_TRUE(poser && blender && autoPoser);
        // The hand's animator would write its own pose over the poser's; the hand controller
        // switches it off the same way whenever the poser shapes the hand.
        hand->GetComponent<engine::Animator>()->SetEnabled(false);
        world.StepFrames(1);
    }
};

// Every stored pose names the template's joints, five fingers from knuckle to tip, so a poser
// pairs them by index and a blend between any two of them is joint for joint.
TEST_F(HandFixture, StoredPosesNameTheTemplatesJoints) {
    for (const char* name : {"Default", "Open", "Closed", "Fist", "PistolGrip", "GripBall"}) {
        SCOPED_TRACE(name);
        HandPose* pose = Pose(name);
        ASSERT_NE(pose, nullptr);
        ASSERT_TRUE(pose->Joints.WristJoint.has_value());
        EXPECT_EQ(pose->Joints.WristJoint->TransformName, "Wrist");
        for (const char* finger : kFingers) {
            const auto& joints = FingerOf(pose->Joints, finger);
            const auto& model = FingerOf(*poser, finger);
            ASSERT_EQ(joints.size(), model.size()) << finger;
            for (std::size_t i = 0; i < joints.size(); ++i) {
                EXPECT_EQ(joints[i].TransformName, model[i]->gameObject().Name());
                EXPECT_LT(Vector3::Distance(joints[i].LocalPosition, model[i]->LocalPosition()),
                          1e-6f);
            }
        }
    }
    EXPECT_EQ(Pose("NoSuchPose"), nullptr);
    EXPECT_EQ(poser->GetTotalJointsCount(), 21);
}

struct BlendCase {
    const char* name;
    float thumb, index, grip;
    float indexMin, indexMax;
    // How far each finger should be from Open toward Closed.
    float thumbAmount, indexAmount, gripAmount;
};

class PoseBlend : public HandFixture, public ::testing::WithParamInterface<BlendCase> {};

// The blend is the linear blend of the two stored poses at each finger's amount: at 0 the open
// joints, at 1 the closed joints exactly, between them the rotation that lerps the stored pair.
TEST_P(PoseBlend, FingersSitBetweenTheStoredPoses) {
    const BlendCase& c = GetParam();
    blender->UpdatePose = true;
    blender->SetIndexBlend(c.indexMin, c.indexMax);
    blender->ThumbValue = c.thumb;
    blender->IndexValue = c.index;
    blender->GripValue = c.grip;
    world.StepFrames(1);
    const HandPose* open = Pose("Open");
    const HandPose* closed = Pose("Closed");
    for (const char* finger : kFingers) {
        const std::string f = finger;
        const float amount = f == "Thumb"   ? c.thumbAmount
                             : f == "Index" ? c.indexAmount
                                            : c.gripAmount;
        const auto& from = FingerOf(open->Joints, f);
        const auto& to = FingerOf(closed->Joints, f);
        const auto& model = FingerOf(*poser, f);
        for (std::size_t i = 0; i < model.size(); ++i) {
            SCOPED_TRACE(f + std::to_string(i + 1));
            const Quaternion expected =
                amount == 0.0f ? from[i].LocalRotation
                : amount == 1.0f
                    ? to[i].LocalRotation
                    : Quaternion::Lerp(from[i].LocalRotation, to[i].LocalRotation, amount);
            EXPECT_LT(Quaternion::Angle(model[i]->LocalRotation(), expected), 0.05f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, PoseBlend,
    ::testing::Values(BlendCase{"AllOpen", 0, 0, 0, 0, 1, 0, 0, 0},
                      BlendCase{"AllHalf", 0.5f, 0.5f, 0.5f, 0, 1, 0.5f, 0.5f, 0.5f},
                      BlendCase{"AllClosed", 1, 1, 1, 0, 1, 1, 1, 1},
                      BlendCase{"IndexWithinARange", 0, 0.5f, 0, 0.2f, 0.6f, 0, 0.4f, 0},
                      BlendCase{"ValuesAboveOneClamp", 1.5f, 2.0f, 0, 0, 1, 1, 1, 0}),
    [](const auto& param) { return std::string(param.param.name); });

// At half way each finger joint turned about its one axis sits at exactly half the angle.
TEST_F(HandFixture, HalfBlendOfOneAxisJointsIsTheMiddleAngle) {
    blender->UpdatePose = true;
    blender->IndexValue = 0.5f;
    world.StepFrames(1);
    // Open has the index straight; Closed bends its three joints by 85, 100 and 65 degrees.
    const float halves[] = {42.5f, 50.0f, 32.5f};
    for (int i = 0; i < 3; ++i) {
        const Quaternion expected = Quaternion::Euler(halves[i], 0, 0);
        EXPECT_LT(Quaternion::Angle(poser->IndexJoints[i]->LocalRotation(), expected), 0.01f) << i;
    }
}

// The three grip fingers take the grip only when it changes; a value set on one of them by
// hand stays while the grip repeats.
TEST_F(HandFixture, RepeatedGripLeavesTheGripFingersAlone) {
    blender->UpdatePose = true;
    blender->GripValue = 1.0f;
    world.StepFrames(1);
    blender->MiddleValue = 0.0f;
    world.StepFrames(1);
    EXPECT_FLOAT_EQ(blender->RingValue, 1.0f);
    EXPECT_EQ(poser->MiddleJoints[0]->LocalRotation(),
              Pose("Open")->Joints.MiddleJoints[0].LocalRotation);
    blender->GripValue = 0.25f;
    world.StepFrames(1);
    EXPECT_FLOAT_EQ(blender->MiddleValue, 0.25f);
}

// A new pose eases in over several frames and lands exactly on the stored joints; the single
// animation then ends once nothing has moved for 0.1 s. A pose of the same name changes nothing.
TEST_F(HandFixture, NewPoseEasesInAndLandsOnTheStoredJoints) {
    world.StepSeconds(0.5f);
    ASSERT_FALSE(poser->DoingSingleAnimation());
    poser->CurrentPose = Pose("Closed");
    world.StepFrames(1);
    EXPECT_TRUE(poser->DoingSingleAnimation());
    const Quaternion afterOneFrame = poser->IndexJoints[1]->LocalRotation();
    EXPECT_GT(Quaternion::Angle(afterOneFrame, Pose("Closed")->Joints.IndexJoints[1].LocalRotation),
              1.0f);
    world.StepSeconds(1.0f);
    for (std::size_t i = 0; i < poser->IndexJoints.size(); ++i) {
        EXPECT_EQ(poser->IndexJoints[i]->LocalRotation(),
                  Pose("Closed")->Joints.IndexJoints[i].LocalRotation);
    }
    EXPECT_FALSE(poser->DoingSingleAnimation());

    HandPose* twin = static_cast<HandPose*>(engine::Content::Of(world).AddAsset([] {
        auto copy = std::make_unique<HandPose>();
        copy->Joints = Pose("Open")->Joints;
        copy->SetName("Closed");
        return copy;
    }()));
    poser->CurrentPose = twin;
    world.StepFrames(1);
    EXPECT_FALSE(poser->DoingSingleAnimation());
}

// A snap leaves positions alone unless the poser applies them; a list of another length than
// the pose's is matched by joint name.
TEST_F(HandFixture, SnapFollowsThePosersSettingsAndMatchesByName) {
    HandPoseDefinition pose = Pose("Closed")->Joints;
    pose.IndexJoints[0].LocalPosition = Vector3(1, 2, 3);
    poser->UpdateHandPose(pose, false);
    EXPECT_EQ(poser->IndexJoints[0]->LocalPosition(),
              Pose("Open")->Joints.IndexJoints[0].LocalPosition);
    EXPECT_EQ(poser->IndexJoints[0]->LocalRotation(), pose.IndexJoints[0].LocalRotation);
    poser->UpdateJointPositions = true;
    poser->UpdateHandPose(pose, false);
    EXPECT_EQ(poser->IndexJoints[0]->LocalPosition(), Vector3(1, 2, 3));

    // Only Index2 of a two-joint list whose first name is wrong gets its rotation.
    poser->UpdateHandPose(Pose("Open"), false);
    std::vector<FingerJoint> partial = {pose.IndexJoints[0], pose.IndexJoints[1]};
    partial[0].TransformName = "Elsewhere";
    partial[1].TransformName = "Index2";
    partial[1].LocalRotation = Quaternion::Euler(33, 0, 0);
    // Paired by index: the second entry meets Index2.
    poser->UpdateJoints(partial, poser->IndexJoints, 1.0f);
    EXPECT_EQ(poser->IndexJoints[0]->LocalRotation(),
              Pose("Open")->Joints.IndexJoints[0].LocalRotation);
    EXPECT_EQ(poser->IndexJoints[1]->LocalRotation(), Quaternion::Euler(33, 0, 0));
}

TEST(FingerTip, SphereCentreSitsOneRadiusBackFromTheTip) {
    engine::TestWorld world;
    auto* knuckle = world.Spawn("Knuckle");
    auto* tip = world.Spawn("Tip");
    tip->transform().SetParent(&knuckle->transform(), false);
    knuckle->transform().SetPosition(Vector3(1, 2, 3));
    tip->transform().SetLocalPosition(Vector3(0, 0, 0.05f));
    const HandPoser::JointList finger = {&knuckle->transform(), &tip->transform()};
    EXPECT_LT(Vector3::Distance(HandPoser::GetFingerTipPositionWithOffset(finger, 0.01f),
                                Vector3(1, 2, 3.04f)),
              1e-6f);
    EXPECT_EQ(HandPoser::GetFingerTipPositionWithOffset({&tip->transform()}, 0.01f),
              tip->transform().Position());
    EXPECT_EQ(HandPoser::GetFingerTipPositionWithOffset({}, 0.01f), Vector3::zero);
}

// The name a saved pose would take skips the files already in the pose folder.
TEST(HandPoserSaving, UniqueNameSkipsExistingFilesAndSavingOnlyLogs) {
    struct Recording : HandPoser {
        std::string saved;
        void SavePoseAsScriptablObject(const std::string& name) override {
            saved = name;
            HandPoser::SavePoseAsScriptablObject(name);
        }
    };
    engine::TestWorld world;
    auto* poser = world.Spawn("Hand")->AddComponent<Recording>();
    const auto folder =
        std::filesystem::temp_directory_path() / ("vexa_poses_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    poser->ResourcePath = folder.string() + "/";
    poser->CreateUniquePose("");
    EXPECT_EQ(poser->saved, "Pose");
    std::ofstream(folder / "Pose.asset") << "x";
    std::ofstream(folder / "Pose 0.asset") << "x";
    poser->CreateUniquePose("");
    EXPECT_EQ(poser->saved, "Pose 1");
    poser->CreateUniquePose("Grip");
    EXPECT_EQ(poser->saved, "Grip");
    EXPECT_EQ(world.CountLogs("can only be saved in the scene editor"), 3);
    EXPECT_EQ(poser->GetHandPoseScriptableObject(), nullptr);
    std::filesystem::remove_all(folder);
}

struct AutoPoseCase {
    const char* name;
    Vector3 centre, size;
};

class AutoPose : public HandFixture, public ::testing::WithParamInterface<AutoPoseCase> {};

// Closing around a held bar, every finger stops at its surface: no fingertip sphere's centre
// inside it, and each sphere's skin within 2 mm of the bar.
TEST_P(AutoPose, FingersCloseUntilTheyTouchTheHeldBox) {
    const AutoPoseCase& c = GetParam();
    auto* bar = world.Spawn("Bar");
    bar->transform().SetPosition(c.centre);
    bar->AddComponent<engine::BoxCollider>()->SetSize(c.size);
    world.StepFrames(1);
    const HandPoseDefinition before = poser->HandPoseJoints();

    auto pose = autoPoser->GetAutoPose();
    ASSERT_TRUE(pose.has_value());
    EXPECT_TRUE(autoPoser->CollisionDetected());
    EXPECT_LT(autoPoser->PassCount(), AutoPoser::kMaxPasses);
    // The hand shows what it showed before the computation.
    EXPECT_EQ(poser->IndexJoints[1]->LocalRotation(), before.IndexJoints[1].LocalRotation);

    poser->UpdateHandPose(*pose, false);
    const auto* box = bar->GetComponent<engine::BoxCollider>();
    for (const char* finger : kFingers) {
        SCOPED_TRACE(finger);
        const auto& joints = FingerOf(*poser, finger);
        const Vector3 centre =
            HandPoser::GetFingerTipPositionWithOffset(joints, autoPoser->FingerTipRadius);
        const Vector3 onBox = engine::Physics::ClosestPoint(
            centre, *box, bar->transform().Position(), bar->transform().Rotation());
        const float distance = Vector3::Distance(centre, onBox);
        EXPECT_GT(distance, 0.0f) << "tip sphere centre inside the box";
        EXPECT_LT(engine::Mathf::Abs(distance - autoPoser->FingerTipRadius), 0.002f)
            << "gap " << distance - autoPoser->FingerTipRadius;
    }
}

INSTANTIATE_TEST_SUITE_P(Bars, AutoPose,
                         ::testing::Values(AutoPoseCase{
                             "Handle", {-0.0125f, -0.045f, 0.0525f}, {0.175f, 0.03f, 0.015f}}),
                         [](const auto& param) { return std::string(param.param.name); });

// Around nothing every finger closes for the whole 300 passes and ends on the closed pose.
TEST_F(HandFixture, AutoPoseAroundNothingClosesEveryFinger) {
    auto pose = autoPoser->GetAutoPose();
    ASSERT_TRUE(pose.has_value());
    EXPECT_FALSE(autoPoser->CollisionDetected());
    EXPECT_EQ(autoPoser->PassCount(), AutoPoser::kMaxPasses);
    const HandPose* closed = Pose("Closed");
    for (const char* finger : kFingers) {
        const auto& got = FingerOf(*pose, finger);
        const auto& want = FingerOf(closed->Joints, finger);
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_LT(Quaternion::Angle(got[i].LocalRotation, want[i].LocalRotation), 0.01f)
                << finger << i;
        }
    }
    EXPECT_EQ(poser->IndexJoints[1]->LocalRotation(),
              Pose("Open")->Joints.IndexJoints[1].LocalRotation);

    autoPoser->OpenHandPose = nullptr;
    EXPECT_FALSE(autoPoser->GetAutoPose().has_value());
}

}  // namespace
}  // namespace Vexa
