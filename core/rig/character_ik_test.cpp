/*
 * Runs the body IK on a humanoid in a simulated world and reads bone positions and scales after
 * the animator has posed them. Each test first confirms the effect with the IK on, then flips a
 * public flag and confirms that the bone goes back to its animated state.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/rig/character_ik.h"
#include "engine/animation/animator.h"
#include "engine/testing/test_world.h"

namespace Vexa {
namespace {

using engine::HumanBodyBones;
using engine::Vector3;

// The content humanoid with the body IK, a hand target in reach and a floor 5 cm below its feet.
struct BodyIK : ::testing::Test {
    engine::TestWorld world;
    CharacterIK* ik = nullptr;
    engine::Animator* animator = nullptr;

    void SetUp() override {
        // The floor box is 1 m high and centred at -0.55, so its top lies at -0.05. Walk output is
        // off, so Start adds no velocity tracker.
        world.Load(R"({"objects": [
            {"name": "Floor", "static": true, "position": [0, -0.55, 0],
             "components": [{"type": "BoxCollider", "size": [10, 1, 10]}]},
            {"name": "Reach", "position": [-0.3, 1.1, 0.35]},
            {"name": "Avatar", "template": "HumanoidSkeleton",
             "components": [{"type": "CharacterIK", "FollowLeftController": "Reach",
                             "GroundedLayers": ["Default"], "ApplyVelocityToAnimator": false}]}]})");
        ik = world.Find<CharacterIK>("Avatar");
        animator = world.Find<engine::Animator>("Avatar");
    }
    Vector3 Bone(HumanBodyBones bone) { return animator->GetBoneTransform(bone)->Position(); }
};

TEST_F(BodyIK, TheHandReachesItsControllerOnlyWhileIKIsOn) {
    world.StepFrames(2);
    EXPECT_LT((Bone(HumanBodyBones::LeftHand) - Vector3(-0.3f, 1.1f, 0.35f)).Magnitude(), 0.01f);
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::Head)->LocalScale(), Vector3::zero);
    // Both flags change after Start, which shows that they are read while running and not just
    // once.
    ik->IKActive = false;
    ik->HideHead = false;
    world.StepFrames(2);
    EXPECT_GT((Bone(HumanBodyBones::LeftHand) - Vector3(-0.3f, 1.1f, 0.35f)).Magnitude(), 0.1f);
    // The head returns only because ScaleBone also writes scale one for visible bones.
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::Head)->LocalScale(), Vector3::one);
}

TEST_F(BodyIK, FeetStandOnTheGroundByTheirRayAndStayAnimatedWithoutGround) {
    world.StepFrames(2);
    const float grounded = Bone(HumanBodyBones::LeftFoot).y;
    // Floor top -0.05 plus the default footOffset 0.1 puts the foot at 0.05.
    EXPECT_NEAR(Bone(HumanBodyBones::LeftFoot).y, -0.05f + 0.1f, 0.01f)
        << "the hit point raised by footOffset";
    // With the ray off and no foot targets, CharacterIK writes no foot weights at all, so the next
    // check also needs the animator not to carry over the earlier weight of 1.
    ik->RaycastFeetPosition = false;
    world.StepFrames(2);
    EXPECT_GT(std::abs(Bone(HumanBodyBones::LeftFoot).y - grounded), 0.01f)
        << "back to the animated foot";
}

}  // namespace
}  // namespace Vexa
