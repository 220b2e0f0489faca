#include <gtest/gtest.h>

#include "core/rig/ik_dummy.h"
#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/testing/test_world.h"

namespace Vexa {
namespace {

using engine::AvatarIKGoal;
using engine::Quaternion;
using engine::Vector3;

// The player (found by its tag and its anchors' names) in front of a content humanoid 5 m away
// with the dummy on it; the camera stands off to one side and above.
struct Mirror {
    engine::TestWorld world;
    IKDummy* dummy = nullptr;
    engine::Animator* animator = nullptr;

    Mirror() {
        world.Load(R"({"objects": [
            {"name": "Camera", "tag": "MainCamera", "position": [2, 1.7, 1],
             "components": [{"type": "Camera"}]},
            {"name": "Rig", "tag": "Player", "position": [0, 0, 0], "rotation": [0, 30, 0],
             "children": [
               {"name": "CenterEyeAnchor", "position": [0, 1.7, 0]},
               {"name": "LeftControllerAnchor", "position": [-0.2, 1.2, 0.3],
                "rotation": [0, 0, 40]},
               {"name": "RightControllerAnchor", "position": [0.25, 1.1, 0.4]}]},
            {"name": "Dummy", "template": "HumanoidSkeleton", "position": [0, 0, 5],
             "components": [{"type": "IKDummy", "LeftHandsOffset": [0, 0.1, 0]}]}]})");
        dummy = world.Find<IKDummy>("Dummy");
        animator = world.Find<engine::Animator>("Dummy");
        world.StepFrames(2);
    }
};

TEST(IKDummy, TurnsOnlyItsYawToTheCameraAndHoldsThePlayersHandsOnItsOwnBody) {
    Mirror m;
    ASSERT_NE(m.dummy, nullptr);
    ASSERT_TRUE(m.dummy->PlayerTransform);
    EXPECT_EQ(m.dummy->HeadFollow->gameObject().Name(), "CenterEyeAnchor");
    const engine::Transform& body = m.dummy->transform();
    EXPECT_NEAR(body.Forward().y, 0.0f, 1e-5f);
    Vector3 toCamera = Vector3(2, 1.7f, 1) - body.Position();
    toCamera.y = 0;
    EXPECT_LT(Vector3::Angle(body.Forward(), toCamera), 0.1f);

    // The player's left hand relative to the player, (−0.2, 1.2, 0.3) and rolled 40 degrees,
    // raised by the offset and put in the dummy's frame.
    const Vector3 left = m.animator->GetIKPosition(AvatarIKGoal::LeftHand);
    EXPECT_LT(Vector3::Distance(left, body.TransformPoint({-0.2f, 1.3f, 0.3f})), 1e-3f);
    EXPECT_LT(Vector3::Distance(m.animator->GetIKPosition(AvatarIKGoal::RightHand),
                                body.TransformPoint({0.25f, 1.1f, 0.4f})),
              1e-3f);
    EXPECT_LT(Quaternion::Angle(m.animator->GetIKRotation(AvatarIKGoal::LeftHand),
                                body.Rotation() * Quaternion::Euler(0, 0, 40)),
              0.1f);
}

// The body goes where the head target was placed last frame (the targets are mapped after it)
// and turns a tenth of the way to the head's yaw each frame.
TEST(IKTargetFollowVRRig, TheBodyFollowsLastFramesHeadTargetAndEasesIntoItsYaw) {
    engine::TestWorld world;
    engine::GameObject* headset = world.Spawn("Headset");
    engine::GameObject* headTarget = world.Spawn("HeadTarget");
    engine::GameObject* hand = world.Spawn("Hand");
    engine::GameObject* handTarget = world.Spawn("HandTarget");
    engine::GameObject* root = world.Spawn("BodyRoot");
    auto* follow = root->AddComponent<IKTargetFollowVRRig>();
    follow->head = {&headset->transform(), &headTarget->transform(), {0, -0.1f, 0}, {}};
    follow->leftHand = {&hand->transform(), &handTarget->transform(), {0, 0, 0.05f}, {0, 0, 90}};
    follow->headBodyPositionOffset = {0, -1.6f, 0};

    headset->transform().SetPosition({0, 1.7f, 0});
    world.StepFrames();
    headset->transform().SetPositionAndRotation({1, 1.7f, 0}, Quaternion::Euler(0, 90, 0));
    hand->transform().SetPositionAndRotation({0.5f, 1, 0}, Quaternion::Euler(0, 90, 0));
    world.StepFrames();
    EXPECT_LT(Vector3::Distance(root->transform().Position(), {0, 0, 0}), 1e-5f);
    EXPECT_LT(Vector3::Distance(headTarget->transform().Position(), {1, 1.6f, 0}), 1e-5f);
    EXPECT_NEAR(
        root->transform().EulerAngles().y,
        Quaternion::Lerp(Quaternion::identity, Quaternion::Euler(0, 90, 0), 0.1f).EulerAngles().y,
        0.01f);
    EXPECT_LT(Vector3::Distance(handTarget->transform().Position(), {0.55f, 1, 0}), 1e-5f);
    EXPECT_LT(Quaternion::Angle(handTarget->transform().Rotation(), Quaternion::Euler(0, 90, 90)),
              0.1f);
    world.StepFrames();
    EXPECT_LT(Vector3::Distance(root->transform().Position(), {1, 0, 0}), 1e-5f);
}

}  // namespace
}  // namespace Vexa
