#include <gtest/gtest.h>

#include <algorithm>

#include "core/rig/ik_foot_solver.h"
#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/testing/test_world.h"

namespace Vexa {
namespace {

using engine::Quaternion;
using engine::Vector3;

// A body 1 m above a floor whose top is at 0, facing `yaw`, its feet 0.1 m either side.
struct Feet {
    engine::TestWorld world;
    engine::GameObject* body = nullptr;
    IKFootSolver* left = nullptr;
    IKFootSolver* right = nullptr;

    explicit Feet(float yaw = 0.0f) {
        engine::GameObject* floor = world.Spawn("Floor");
        floor->AddComponent<engine::BoxCollider>()->SetSize({40, 1, 40});
        floor->transform().SetPosition({0, -0.5f, 0});
        body = world.Spawn("Body");
        body->transform().SetPositionAndRotation({0, 1, 0}, Quaternion::Euler(0, yaw, 0));
        world.BeginBatch();
        left = Foot("LeftFoot", -0.1f);
        right = Foot("RightFoot", 0.1f);
        left->otherFoot = right;
        right->otherFoot = left;
        world.EndBatch();
        world.StepFrames();
    }
    IKFootSolver* Foot(const char* name, float x) {
        engine::GameObject* go = world.Spawn(name);
        go->transform().SetParent(&body->transform(), false);
        go->transform().SetLocalPosition({x, -1, 0});
        auto* foot = go->AddComponent<IKFootSolver>();
        foot->body = &body->transform();
        foot->terrainLayer = 1;
        return foot;
    }
    // Moves the body along its forward at `speed` m/s for `frames` frames, watching the feet.
    int bothInTheAir = 0;
    float highest = 0.0f;
    void Walk(float speed, int frames) {
        for (int i = 0; i < frames; ++i) {
            engine::Transform& t = body->transform();
            t.SetPosition(t.Position() + t.Forward() * speed * world.FrameTime());
            world.StepFrames();
            if (left->IsMoving() && right->IsMoving()) ++bothInTheAir;
            highest = std::max(
                {highest, left->transform().Position().y, right->transform().Position().y});
        }
    }
};

TEST(IKFootSolver, FeetStayPlantedUntilTheBodyHasMovedPastTheStepDistance) {
    Feet f;
    const Vector3 planted = f.left->transform().Position();
    EXPECT_NEAR(planted.y, 0.1f, 1e-4f);  // footYPosOffset above the floor
    f.body->transform().SetPosition({0, 1, 0.19f});
    f.world.StepFrames(5);
    EXPECT_FALSE(f.left->IsMoving());
    EXPECT_FALSE(f.right->IsMoving());
    EXPECT_LT(Vector3::Distance(f.left->transform().Position(), planted), 1e-5f);

    f.body->transform().SetPosition({0, 1, 0.21f});
    f.world.StepFrames();
    EXPECT_NE(f.left->IsMoving(), f.right->IsMoving());  // one foot goes, the other waits
}

// A step takes 1 / speed = 0.25 s and arcs 0.3 m above the straight path at its middle; the feet
// take turns.
TEST(IKFootSolver, AStepArcsForAQuarterSecondAndTheFeetTakeTurns) {
    Feet f;
    f.body->transform().SetPosition({0, 1, 0.25f});
    f.world.StepFrames();
    IKFootSolver* stepping = f.left->IsMoving() ? f.left : f.right;
    int frames = 0;
    float highest = 0.0f;
    while (stepping->IsMoving() && frames < 100) {
        f.world.StepFrames();
        highest = std::max(highest, stepping->transform().Position().y);
        ++frames;
    }
    EXPECT_NEAR(frames * f.world.FrameTime(), 0.25f, 2.0f * f.world.FrameTime());
    EXPECT_NEAR(highest, 0.1f + 0.3f, 0.01f);
    // Aimed stepLength past the ground point at 0.25; the arc's last frame falls a frame short.
    f.world.StepFrames();
    EXPECT_NEAR(stepping->transform().Position().z, 0.45f, 0.03f);
    EXPECT_TRUE(stepping->isMovingForward);

    f.Walk(1.0f, 144);
    EXPECT_EQ(f.bothInTheAir, 0);
    EXPECT_GT(f.left->transform().Position().z, 1.5f);
    EXPECT_GT(f.right->transform().Position().z, 1.5f);
}

// Walking along the body's own forward is a forward step whichever way the body faces.
TEST(IKFootSolver, TheStepKindFollowsTheBodysOwnAxes) {
    for (const float yaw : {0.0f, 90.0f, 200.0f}) {
        Feet f(yaw);
        f.Walk(1.0f, 20);
        SCOPED_TRACE(yaw);
        EXPECT_TRUE(f.left->isMovingForward || f.right->isMovingForward);
    }
    Feet sideways;
    sideways.body->transform().SetPosition({0.3f, 1, 0});
    sideways.world.StepFrames();
    EXPECT_FALSE(sideways.left->isMovingForward || sideways.right->isMovingForward);
}

}  // namespace
}  // namespace Vexa
