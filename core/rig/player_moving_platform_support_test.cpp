#include <gtest/gtest.h>

#include <string>

#include "core/props/waypoints.h"
#include "core/rig/player_moving_platform_support.h"
#include "core/rig/rig_test_support.h"

namespace Vexa {
namespace {

using engine::Quaternion;
using engine::Vector3;

// The rig standing on a 2 m platform (top at 0.2 m) in the middle of the floor. The support sits
// on "Rider", a holder with the rig as its child, under "Stage": the body is what gets parented,
// and it must come back under the rider, not under the rider's own parent.
struct PlatformWorld : testing::RigWorld {
    engine::GameObject* platform = nullptr;
    engine::GameObject* rider = nullptr;
    PlayerMovingPlatformSupport* support = nullptr;

    explicit PlatformWorld(const char* method)
        : RigWorld(true, std::string(R"(,
            {"name": "Stage"},
            {"name": "Platform", "position": [0, 0.1, 0], "components": [
              {"type": "BoxCollider", "size": [2, 0.2, 2]},
              {"type": "MovingPlatform", "MovementMethod": ")") +
                             method + R"("}]})") {
        platform = world.FindObject("Platform");
        rider = world.Spawn("Rider");
        rider->transform().SetParent(&world.FindObject("Stage")->transform());
        rig->transform().SetParent(&rider->transform());
        support = rider->AddComponent<PlayerMovingPlatformSupport>();
        support->GroundedLayers = 1;
        world.StepSeconds(1.0f);
    }

    // Slides the platform along x at 0.5 m/s while it turns 30 degrees a second.
    void Ride(float seconds) {
        const int frames = static_cast<int>(seconds / world.FrameTime());
        for (int i = 0; i < frames; ++i) {
            engine::Transform& t = platform->transform();
            t.SetPosition(t.Position() + Vector3(0.5f * world.FrameTime(), 0, 0));
            t.SetRotation(Quaternion::Euler(0, 30.0f * world.FrameTime(), 0) * t.Rotation());
            world.StepFrames();
        }
    }
};

TEST(MovingPlatformSupport, ByPositionDifferenceTheRigMovesWithThePlatformWithoutTurning) {
    PlatformWorld w("PositionDifference");
    ASSERT_TRUE(w.support->CurrentPlatform);
    EXPECT_LT(w.support->DistanceFromGround, 0.01f);
    const Vector3 start = w.rig->transform().Position();
    w.Ride(1.0f);
    EXPECT_NEAR(w.rig->transform().Position().x - start.x, 0.5f, 0.02f);
    EXPECT_NEAR(w.rig->transform().Position().z, start.z, 0.01f);
    EXPECT_LT(Quaternion::Angle(w.rig->transform().Rotation(), Quaternion::identity), 0.5f);
    EXPECT_EQ(w.rig->transform().Parent(), &w.rider->transform());
}

TEST(MovingPlatformSupport, AsAChildTheRigRidesAndTurnsAndStepsOffBackUnderItsHomeParent) {
    PlatformWorld w("ParentToPlatform");
    ASSERT_TRUE(w.support->CurrentPlatform);
    EXPECT_EQ(w.rig->transform().Parent(), &w.platform->transform());
    const Vector3 start = w.rig->transform().Position();
    w.Ride(1.0f);
    EXPECT_NEAR(w.rig->transform().Position().x - start.x, 0.5f, 0.02f);
    EXPECT_NEAR(w.rig->transform().EulerAngles().y, 30.0f, 1.0f);

    // Walk off the edge: back under the rider as soon as the platform is no longer underfoot.
    w.Locomotion().MoveCharacter(Vector3(0, 0, 2.0f));
    int frames = 0;
    while (w.rig->transform().Parent() == &w.platform->transform() && frames < 72) {
        w.world.StepFrames();
        ++frames;
    }
    EXPECT_LE(frames, 2);
    EXPECT_FALSE(w.support->CurrentPlatform);
    EXPECT_FALSE(w.support->OnPlatform());
    EXPECT_EQ(w.rig->transform().Parent(), &w.rider->transform());
}

TEST(MovingPlatformSupport, HoveringTwoCentimetresAboveThePlatformDoesNotCount) {
    PlatformWorld w("PositionDifference");
    w.Gravity().ToggleGravity(false);
    w.Locomotion().MoveCharacter(Vector3(0, 0.02f, 0));
    w.world.StepFrames(3);
    EXPECT_NEAR(w.support->DistanceFromGround, 0.02f, 0.002f);
    EXPECT_FALSE(w.support->CurrentPlatform);
    const float x = w.rig->transform().Position().x;
    w.Ride(0.5f);
    EXPECT_NEAR(w.rig->transform().Position().x, x, 1e-3f);
}

}  // namespace
}  // namespace Vexa
