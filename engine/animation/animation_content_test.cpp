/*
 * Plays the humanoid scene for a second and checks the walk and the hand IK together. The IK must
 * put both hands on their targets in every frame without stretching the arm, while the legs keep
 * the swing from the clip.
 */
#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/test_world.h"

namespace engine {
namespace {

TEST(AnimationContent, TheHumanoidWalksWithItsHandsOnTheTargets) {
    TestWorld world(72.0f);
    SceneManager::LoadScene("SceneAnimationTest");
    // One frame has to run first, so that the animator has entered a state before it is queried.
    world.StepFrames(1);
    auto* animator = world.Find<Animator>("Walker");
    ASSERT_NE(animator, nullptr);
    ASSERT_TRUE(animator->isHuman());
    EXPECT_FLOAT_EQ(animator->GetFloat("ForwardVelocity"), 0.4f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Base.Locomotion"));
    EXPECT_EQ(animator->LayerCount(), 2);

    Transform* leg = animator->GetBoneTransform(HumanBodyBones::LeftUpperLeg);
    Transform* upper = animator->GetBoneTransform(HumanBodyBones::LeftUpperArm);
    Transform* lower = animator->GetBoneTransform(HumanBodyBones::LeftLowerArm);
    ASSERT_TRUE(leg && upper && lower);
    const float upperLength = Vector3::Distance(upper->Position(), lower->Position());
    float swing = 0.0f;
    // Swing is measured against the pose after this first frame.
    const Quaternion start = leg->LocalRotation();
    for (int frame = 0; frame < 72; ++frame) {
        world.StepFrames(1);
        swing = std::max(swing, Quaternion::Angle(start, leg->LocalRotation()));
        for (const char* side : {"Left", "Right"}) {
            const HumanBodyBones hand =
                side[0] == 'L' ? HumanBodyBones::LeftHand : HumanBodyBones::RightHand;
            // The target is read again each frame, so it may move with the scene.
            const Vector3 target =
                world.FindObject(std::string("HandTargets/") + side)->transform().Position();
            EXPECT_NEAR(Vector3::Distance(animator->GetBoneTransform(hand)->Position(), target),
                        0.0f, 1e-3f)
                << side << " at frame " << frame;
        }
    }
    EXPECT_NEAR(swing, 25.0f, 0.5f) << "the walk swings the thigh 25 degrees each way";
    // IK may only rotate the bones, so the distance from shoulder to elbow must be what it was
    // before.
    EXPECT_NEAR(Vector3::Distance(upper->Position(), lower->Position()), upperLength, 1e-4f);
}

}  // namespace
}  // namespace engine
