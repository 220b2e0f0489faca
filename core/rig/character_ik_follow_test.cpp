/*
 * Checks the body follower in a small simulated world by stepping frames and comparing poses with
 * values worked out by hand. The fixture reloads the scene on demand, and each test that uses it
 * sets the head or rig, steps, and reads the body's transform. Covered are scaling, the hanging
 * position, smoothing, the turn threshold and missing references.
 */
#include <gtest/gtest.h>

#include "core/rig/character_ik_follow.h"
#include "engine/testing/test_world.h"

namespace Vexa {
namespace {

using engine::Quaternion;
using engine::Vector3;

// A rig, a headset under it and an avatar body following both.
struct Follow : ::testing::Test {
    engine::TestWorld world;
    engine::Transform* rig = nullptr;
    engine::Transform* head = nullptr;
    CharacterIKFollow* body = nullptr;

    // Fields are written after loading but before any frame is stepped, which is early enough for
    // Start to see the height.
    void Make(bool lerp, float height = 1.65f) {
        // The holder gives the avatar a parent to leave, and its place at (5, 0, 5) starts the
        // body far from its target so that smoothing has a distance to cover.
        world.Load(R"({"objects": [
            {"name": "Rig", "children": [{"name": "Head", "position": [0, 1.7, 0]}]},
            {"name": "Holder", "position": [5, 0, 5],
             "children": [{"name": "Avatar", "components": [{"type": "CharacterIKFollow",
               "FollowTransform": "Rig/Head", "PlayerTransform": "Rig"}]}]}]})");
        rig = &world.FindObject("Rig")->transform();
        head = &world.FindObject("Rig/Head")->transform();
        body = world.Find<CharacterIKFollow>("Holder/Avatar");
        body->UseLerp = lerp;
        body->PlayerHeight = height;
    }
};

TEST_F(Follow, TheHeightWrittenBeforeTheFirstFrameScalesTheModelAndItLeavesItsParent) {
    Make(false, 1.80f);
    world.StepFrames(1);
    EXPECT_NEAR(body->transform().LocalScale().y, 1.80f / 1.65f, 1e-5f);
    EXPECT_NEAR(body->transform().LocalScale().x, 1.0909f, 1e-4f);
    EXPECT_EQ(body->transform().Parent(), nullptr);
    EXPECT_TRUE(world.Logged("Player scale adjusted. New scale factor: 1.0909"));
    body->UpdateBasePlayerHeight(1.5f);  // too late: the scale stays
    world.StepFrames(1);
    EXPECT_NEAR(body->transform().LocalScale().y, 1.0909f, 1e-4f);
}

TEST_F(Follow, TheBodyHangsUnderTheHeadAndBacksOffAsTheHeadLooksDown) {
    // The 45 degree case sits exactly on the start of the blend and must still give the plain
    // offset. 67.5 is halfway, so -0.1 and -0.2 mix to -0.15.
    struct Case {
        float pitch;
        float back;  // z of the body, metres behind the head
    } cases[] = {{0.0f, -0.1f}, {45.0f, -0.1f}, {67.5f, -0.15f}, {90.0f, -0.2f}};
    for (const Case& c : cases) {
        // Reloading gives each case a fresh body and renews the rig, head and body pointers.
        Make(false);
        head->SetLocalRotation(Quaternion::Euler(c.pitch, 0, 0));
        world.StepFrames(2);
        const Vector3 p = body->transform().Position();
        EXPECT_NEAR(p.z, c.back, 1e-4f) << c.pitch;
        // Looking down shifts the body back but must not change its height, hence the same 0.05
        // for each pitch.
        EXPECT_NEAR(p.y, 1.7f - 1.65f, 1e-4f) << c.pitch;
    }
}

TEST_F(Follow, SmoothingMovesAFractionOfTheWayEachFrame) {
    Make(true);
    world.StepFrames(1);
    const Vector3 before = body->transform().Position();
    world.StepFrames(1);
    // Head at height 1.7 less the 1.65 model gives y = 0.05, and the default offset gives z =
    // -0.1.
    const Vector3 target(0, 0.05f, -0.1f);
    // LerpSpeed 20 times a frame of 1/72 s, so about 0.278 of the remaining way is covered per
    // frame.
    const float t = 20.0f / 72.0f;
    EXPECT_NEAR(body->transform().Position().x, before.x + (target.x - before.x) * t, 1e-4f);
    // After 200 such steps the remainder, 0.722 to the power 200, is far below the tolerance.
    world.StepFrames(200);
    EXPECT_NEAR((body->transform().Position() - target).Magnitude(), 0.0f, 1e-4f);
}

TEST_F(Follow, TheBodyTurnsOnlyWhenTheRigTurnsPastTheThreshold) {
    Make(true);
    world.StepFrames(1);
    head->SetLocalRotation(Quaternion::Euler(0, 40, 0));  // the head alone: no turn
    rig->SetRotation(Quaternion::Euler(0, 4.5f, 0));      // below 5 degrees: no turn
    world.StepFrames(30);
    EXPECT_NEAR(Quaternion::Angle(body->transform().Rotation(), Quaternion::identity), 0.0f, 1e-3f);
    EXPECT_FALSE(body->IsTurning());

    // The baseline is still the starting rotation, since the 4.5 degree turn never settled, so
    // this counts as a full 30 degrees.
    rig->SetRotation(Quaternion::Euler(0, 30, 0));
    world.StepFrames(1);
    EXPECT_TRUE(body->IsTurning());
    const float first = Quaternion::Angle(body->transform().Rotation(), Quaternion::identity);
    // The first step covers 10/72 of the way, about 4.17 degrees.
    EXPECT_NEAR(first, 30.0f * 10.0f / 72.0f, 0.05f);
    world.StepFrames(200);
    EXPECT_FALSE(body->IsTurning());
    // The body stops within the settling limit and is not snapped onto the rig, so the check
    // allows 0.1 degree.
    EXPECT_LT(Quaternion::Angle(body->transform().Rotation(), rig->Rotation()), 0.1f);
}

// The avatar has no parent here, so the detaching in Start leaves its position alone and an exact
// comparison is possible.
TEST_F(Follow, MissingReferencesAreReportedAndNothingMoves) {
    world.Load(R"({"objects": [{"name": "Avatar", "position": [1, 2, 3],
        "components": [{"type": "CharacterIKFollow"}]}]})");
    world.StepFrames(3);
    EXPECT_TRUE(world.Logged(
        "FollowTransform is not assigned. Please assign a camera or reference point."));
    EXPECT_TRUE(world.Logged(
        "PlayerTransform is not assigned. Please assign the player's reference point."));
    EXPECT_EQ(world.FindObject("Avatar")->transform().Position(), Vector3(1, 2, 3));
}

}  // namespace
}  // namespace Vexa
