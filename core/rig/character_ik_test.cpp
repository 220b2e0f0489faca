#include <gtest/gtest.h>

#include <cmath>
#include <string>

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
    ik->IKActive = false;
    ik->HideHead = false;
    world.StepFrames(2);
    EXPECT_GT((Bone(HumanBodyBones::LeftHand) - Vector3(-0.3f, 1.1f, 0.35f)).Magnitude(), 0.1f);
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::Head)->LocalScale(), Vector3::one);
}

TEST_F(BodyIK, FeetStandOnTheGroundTheirRayReaches) {
    // The ray starts 0.5 m above the animated foot (the leg stands straight, so the foot can only
    // be lifted) and reaches 0.5 m below it.
    struct Case {
        float floorTop;
        bool reached;
    } cases[] = {{0.2f, true}, {0.0f, true}, {-0.8f, false}};
    for (const Case& c : cases) {
        engine::TestWorld fresh;
        fresh.Load(std::string(R"({"objects": [
            {"name": "Floor", "static": true, "position": [0, )") +
                   std::to_string(c.floorTop - 0.5f) + R"(, 0],
             "components": [{"type": "BoxCollider", "size": [10, 1, 10]}]},
            {"name": "Avatar", "template": "HumanoidSkeleton",
             "components": [{"type": "CharacterIK", "GroundedLayers": ["Default"],
                             "ApplyVelocityToAnimator": false}]}]})");
        auto* anim = fresh.Find<engine::Animator>("Avatar");
        fresh.StepFrames(2);
        const float foot = anim->GetBoneTransform(HumanBodyBones::LeftFoot)->Position().y;
        EXPECT_EQ(std::abs(foot - (c.floorTop + 0.1f)) < 0.01f, c.reached)
            << c.floorTop << ": " << foot;
    }
}

}  // namespace
}  // namespace Vexa
