/*
 * Drives a character controller through small scenes and compares where it ends, its flags and the
 * callbacks with positions worked out from the scene's sizes. Most tests start from a rig that has
 * already settled on the floor, then either set the walker's speed and run the clock or call Move
 * directly. Expected distances use the default radius of 0.5 and add the skin, because the skinned
 * capsule is what touches.
 */
#include "engine/physics/character_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/physics/physics_test_support.h"

namespace engine {
namespace {

using testing::PhysicsTestWorld;

// Walks its controller at a set speed every frame, as a player's locomotion would.
class Walker : public Behaviour {
public:
    // In metres per second; SimpleMove ignores y and supplies the fall itself.
    Vector3 speed;
    void Update() override { GetComponent<CharacterController>()->SimpleMove(speed); }
};

struct Rig {
    GameObject* go;
    CharacterController* cc;
    Walker* walker;
    // The bottom of the capsule (skin not included).
    float Bottom() const {
        // Leaves out the transform's scale, so it holds only for rigs at scale 1. Settled on the
        // floor, this is 1.08 + 0 - 1 = 0.08, the skin width.
        return go->transform().Position().y + cc->Center().y - cc->Height() / 2;
    }
};

// A 2 m tall, 0.5 m radius controller standing on a floor at y = 0.
Rig MakeRig(PhysicsTestWorld& world, const Vector3& feet = Vector3::zero) {
    world.Floor();
    GameObject* go = world.Spawn("Player");
    // The feet start 0.1 above the floor, just more than the 0.08 skin, so the controller begins
    // clear of it and drops the last 0.02.
    go->transform().SetPosition(feet + Vector3{0, 1.1f, 0});
    auto* cc = go->AddComponent<CharacterController>();
    auto* walker = go->AddComponent<Walker>();
    // The flags come from moves, so the walker needs some frames before the controller counts as
    // grounded.
    world.StepSeconds(0.5f);
    return {go, cc, walker};
}

TEST(CharacterController, StandsOnTheGroundAtItsSkinWidth) {
    PhysicsTestWorld world;
    Rig rig = MakeRig(world);
    EXPECT_TRUE(rig.cc->IsGrounded());
    // Compared for equality, so a stray side contact while standing on flat ground fails too.
    EXPECT_EQ(rig.cc->CollisionFlags(), CollisionFlags::Below);
    EXPECT_NEAR(rig.Bottom(), rig.cc->SkinWidth(), 0.003f);
    EXPECT_NEAR(rig.cc->Velocity().y, 0.0f, 0.2f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down, hit)) << "rays hit the controller";
    EXPECT_EQ(hit.collider.Get(), rig.cc);
    // The skin rests on the floor, so the top is at 0.08 + 2 + 0.08 = 2.16.
    EXPECT_NEAR(hit.point.y, 2.0f + 2.0f * rig.cc->SkinWidth(), 0.003f) << "on its skin";
}

TEST(CharacterController, ClimbsStepsUpToItsStepOffsetOnly) {
    struct Case {
        float riser;
        bool climbs;
    };
    // The middle two risers lie close on either side of the default step offset of 0.3.
    const Case cases[] = {{0.1f, true}, {0.28f, true}, {0.35f, false}, {0.6f, false}};
    for (const Case& c : cases) {
        PhysicsTestWorld world;
        Rig rig = MakeRig(world);
        world.Box("Step", {0, c.riser / 2, 3.0f}, {4, c.riser, 2});  // from z = 2 to 4
        rig.walker->speed = {0, 0, 2};
        // Unhindered this covers about 3 m, which ends on top of the step and short of its far
        // edge at z = 4.
        world.StepSeconds(1.5f);
        const Vector3 p = rig.go->transform().Position();
        if (c.climbs) {
            EXPECT_GT(p.z, 2.3f) << c.riser;
            EXPECT_NEAR(rig.Bottom(), c.riser + rig.cc->SkinWidth(), 0.01f) << c.riser;
            EXPECT_TRUE(rig.cc->IsGrounded()) << c.riser;
        } else {
            // The rounded bottom meets an edge lower than its centre before the side reaches
            // the riser.
            const float r = 0.5f + rig.cc->SkinWidth();
            // How far ahead of the axis the skinned sphere meets the edge, by Pythagoras. With r =
            // 0.58 and a riser of 0.35 it is sqrt(0.3364 - 0.0529), about 0.532, so the controller
            // stops near z = 1.468. At 0.6 the edge is above the sphere's centre and the full 0.58
            // counts.
            const float reach = c.riser < r ? std::sqrt(r * r - (r - c.riser) * (r - c.riser)) : r;
            EXPECT_NEAR(p.z, 2.0f - reach, 0.01f) << c.riser << ": stopped at it";
            EXPECT_NEAR(rig.Bottom(), rig.cc->SkinWidth(), 0.01f) << c.riser;
            EXPECT_TRUE(HasAny(rig.cc->CollisionFlags(), CollisionFlags::Sides)) << c.riser;
        }
    }
}

TEST(CharacterController, WalksUpAFlightOfStairs) {
    PhysicsTestWorld world;
    Rig rig = MakeRig(world);
    for (int i = 0; i < 6; ++i) {
        const float top = 0.2f * static_cast<float>(i + 1);
        // Each stair is a solid block from the floor up, 0.4 deep and 0.2 higher than the one
        // before. The last spans z = 4.0 to 4.4 with its top at 1.2, level with the landing that
        // begins there.
        world.Box("Stair", {0, top / 2, 2.0f + 0.4f * static_cast<float>(i) + 0.2f},
                  {3, top, 0.4f});
    }
    world.Box("Landing", {0, 0.6f, 6.4f}, {3, 1.2f, 4});
    rig.walker->speed = {0, 0, 1.5f};
    world.StepSeconds(4.0f);
    EXPECT_GT(rig.go->transform().Position().z, 5.0f);
    EXPECT_NEAR(rig.Bottom(), 1.2f + rig.cc->SkinWidth(), 0.01f);
}

TEST(CharacterController, WalksUpGentleSlopesAndNotSteepOnes) {
    struct Case {
        float degrees;
        bool climbs;
    };
    // Two slopes on each side of the default limit of 45 degrees.
    const Case cases[] = {{20.0f, true}, {35.0f, true}, {55.0f, false}, {70.0f, false}};
    for (const Case& c : cases) {
        PhysicsTestWorld world;
        Rig rig = MakeRig(world);
        // A ramp rising towards +z from z = 2, its top face through (0, 0, 2).
        const float a = c.degrees * Mathf::Deg2Rad;
        GameObject* ramp = world.Box("Ramp", Vector3::zero, {4, 1, 20});
        ramp->transform().SetRotation(Quaternion::Euler(-c.degrees, 0, 0));
        // The rotation must be set before this line reads it. The lower edge of the top face is at
        // local (0, 0.5, -10), so adding the turned opposite of that offset puts this edge at (0,
        // 0, 2).
        ramp->transform().SetPosition(Vector3{0, 0, 2} +
                                      ramp->transform().Rotation() * Vector3{0, -0.5f, 10});
        rig.walker->speed = {0, 0, 1.5f};
        world.StepSeconds(2.0f);
        // Taking the skin off makes this zero when standing on the floor.
        const float height = rig.Bottom() - rig.cc->SkinWidth();
        if (c.climbs) {
            const float z = rig.go->transform().Position().z;
            EXPECT_GT(z, 3.0f) << c.degrees;
            // The ramp's surface below the axis is (z - 2) * tan(a) high; the later start and the
            // factor 0.8 make this a lower bound, not an exact height.
            EXPECT_GT(height, (z - 2.5f) * std::tan(a) * 0.8f) << c.degrees;
        } else {
            // Just above the default step offset of 0.3, so a lift of one step at the foot of the
            // ramp still passes.
            EXPECT_LT(height, 0.35f) << c.degrees << ": no higher than a step";
        }
    }
}

TEST(CharacterController, SlidesAlongWallsAndNeverEndsInside) {
    PhysicsTestWorld world;
    Rig rig = MakeRig(world);
    world.Box("Wall", {2.5f, 1, 0}, {1, 2, 40});  // its face at x = 2
    rig.walker->speed = {2, 0, 2};
    world.StepSeconds(2.0f);
    const Vector3 p = rig.go->transform().Position();
    // The wall takes away only the x part of the motion: x stops at 1.42 while z runs on at its
    // full 2 m/s.
    EXPECT_NEAR(p.x, 2.0f - 0.5f - rig.cc->SkinWidth(), 0.01f);
    EXPECT_GT(p.z, 3.5f) << "kept going along the wall";
    EXPECT_NEAR(rig.cc->Velocity().x, 0.0f, 0.05f);
    EXPECT_NEAR(rig.cc->Velocity().z, 2.0f, 0.05f);
    // One huge move into a thin wall still stops at its face.
    world.Box("Thin", {0, 1, p.z + 3.0f}, {10, 2, 0.05f});
    rig.walker->speed = Vector3::zero;
    // The wall is 0.05 thick and the move 20 long, so checking only the end position would miss
    // it; the whole way has to be swept.
    const CollisionFlags flags = rig.cc->Move({0, 0, 20});
    EXPECT_TRUE(HasAny(flags, CollisionFlags::Sides));
    EXPECT_NEAR(rig.go->transform().Position().z, p.z + 3.0f - 0.025f - 0.5f - rig.cc->SkinWidth(),
                0.01f);
    // The points 0.5 above and below the middle are the cap centres of a 2 m capsule of radius
    // 0.5. The query leaves out the skin, and its single hit is the controller itself.
    EXPECT_TRUE(Physics::OverlapCapsule(rig.go->transform().Position() + Vector3{0, -0.5f, 0},
                                        rig.go->transform().Position() + Vector3{0, 0.5f, 0}, 0.5f,
                                        ~0, QueryTriggerInteraction::Ignore)
                    .size() == 1)
        << "the capsule inside its skin touches nothing but itself";
}

TEST(CharacterController, StartedInsideAWallItIsPushedOutOfTheNearFace) {
    // A 1 m thick wall between x = 1 and x = 2; the controller (radius 0.5 plus its skin) is
    // placed sunk into it from either side, up to its axis inside the wall. Its next move,
    // along the wall, first takes it out through the nearer face: to the face plus its skinned
    // radius, never further in nor through to the other side.
    struct Case {
        float x;     // where it is placed
        float face;  // the nearer face
        float out;   // the way out
    };
    const Case cases[] = {{0.7f, 1.0f, -1.0f},
                          {0.95f, 1.0f, -1.0f},
                          {1.2f, 1.0f, -1.0f},
                          {2.1f, 2.0f, 1.0f},
                          {2.4f, 2.0f, 1.0f}};
    for (const Case& c : cases) {
        PhysicsTestWorld world;
        world.Box("Wall", {1.5f, 1, 0}, {1, 4, 10});
        GameObject* go = world.Spawn("Player");
        // There is no floor and no walker here, so no gravity acts and the wall alone can shift
        // the controller.
        go->transform().SetPosition({c.x, 1, 0});
        auto* cc = go->AddComponent<CharacterController>();
        cc->Move({0, 0, 0.05f});
        const Vector3 p = go->transform().Position();
        // Placed at 1.2 it must come out to 1 - 0.58 = 0.42; placed at 2.1, to 2 + 0.58 = 2.58.
        const float expected = c.face + c.out * (0.5f + cc->SkinWidth());
        EXPECT_NEAR(p.x, expected, 0.005f) << c.x;
        EXPECT_NEAR(p.z, 0.05f, 1e-3f) << c.x << ": the move itself is made";
        EXPECT_TRUE(Physics::OverlapCapsule(p + Vector3{0, -0.5f, 0}, p + Vector3{0, 0.5f, 0}, 0.5f,
                                            ~0, QueryTriggerInteraction::Ignore)
                        .size() == 1)
            << c.x << ": touches nothing but itself";
    }
}

TEST(CharacterController, ACeilingStopsTheRiseAndReportsAbove) {
    PhysicsTestWorld world;
    Rig rig = MakeRig(world);
    world.Box("Ceiling", {0, 3.0f, 0}, {4, 0.2f, 4});  // underside at 2.9
    const CollisionFlags flags = rig.cc->Move({0, 2, 0});
    EXPECT_TRUE(HasAny(flags, CollisionFlags::Above));
    // The top of the capsule rises from 2.08 to 2.82, so only about 0.74 of the 2 m asked for is
    // made.
    EXPECT_NEAR(rig.go->transform().Position().y + 1.0f, 2.9f - rig.cc->SkinWidth(), 0.01f);
}

TEST(CharacterController, MovesShorterThanTheMinimumAreNotMade) {
    PhysicsTestWorld world;
    Rig rig = MakeRig(world);
    rig.walker->SetEnabled(false);
    const Vector3 before = rig.go->transform().Position();
    // Half the default minimum of 0.001. A refused move also clears the flags, so the controller
    // stops being grounded though it hasn't left the floor, until a longer move touches the floor
    // again.
    EXPECT_EQ(rig.cc->Move({0.0005f, 0, 0}), CollisionFlags::None);
    EXPECT_EQ(rig.go->transform().Position(), before);
    EXPECT_FALSE(rig.cc->IsGrounded());
    rig.cc->Move({0, -0.01f, 0});
    EXPECT_TRUE(rig.cc->IsGrounded());
}

TEST(CharacterController, DisabledItNeitherMovesNorCollidesAndMayBePlacedFreely) {
    PhysicsTestWorld world;
    Rig rig = MakeRig(world);
    rig.walker->SetEnabled(false);
    rig.cc->SetEnabled(false);
    EXPECT_EQ(rig.cc->Move({1, 0, 0}), CollisionFlags::None);
    EXPECT_FLOAT_EQ(rig.go->transform().Position().x, 0.0f);
    // The ray ends at y = 1.5: far enough to meet the capsule's top at 2.16, too short to reach
    // the floor and hit that instead.
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vector3::down, 3.5f)) << "rays pass through it";
    rig.go->transform().SetPosition({10, 1.1f, 0});
    rig.cc->SetEnabled(true);
    RaycastHit hit;
    // No step runs between enabling and this ray, so the shape has to be at its new place for
    // queries at once.
    ASSERT_TRUE(Physics::Raycast({10, 5, 0}, Vector3::down, hit));
    EXPECT_EQ(hit.collider.Get(), rig.cc);
    // Enabled, a write teleports it: the next move starts from there.
    rig.go->transform().SetPosition({-10, 1.1f, 0});
    rig.cc->Move({1, 0, 0});
    EXPECT_NEAR(rig.go->transform().Position().x, -9.0f, 1e-4f);
}

TEST(CharacterController, IgnoredCollidersDontStopIt) {
    PhysicsTestWorld world;
    Rig rig = MakeRig(world);
    GameObject* wall = world.Box("Wall", {0, 1, 2.5f}, {4, 2, 1});
    Physics::IgnoreCollision(rig.cc, wall->GetComponent<Collider>());
    rig.walker->speed = {0, 0, 2};
    world.StepSeconds(2.0f);
    // The wall spans z = 2 to 3; had it counted, the controller would have stopped near 1.42.
    EXPECT_GT(rig.go->transform().Position().z, 3.5f) << "walked through the ignored wall";
}

// Sits on the zone, so the other collider it names is the controller's.
class TriggerLog : public Behaviour {
public:
    std::vector<std::string> events;
    void OnTriggerEnter(Collider& other) override { events.push_back("Enter " + other.Name()); }
    void OnTriggerExit(Collider& other) override { events.push_back("Exit " + other.Name()); }
};

TEST(CharacterController, TriggersHearItEvenBetweenSteps) {
    // Physics at 5 Hz: the controller crosses the zone between two steps.
    PhysicsTestWorld world;
    world.Clock().fixedDeltaTime = 0.2f;
    Rig rig = MakeRig(world);
    rig.walker->SetEnabled(false);
    GameObject* zone = world.Box("Zone", {0, 1, 2.0f}, {4, 2, 0.2f});
    zone->GetComponent<Collider>()->SetIsTrigger(true);
    auto* log = zone->AddComponent<TriggerLog>();
    while (world.Clock().accumulator > 1e-4) world.StepFrames(1);
    // The loop above runs until a step has just used up the accumulated time, so neither move has
    // a step between. The zone spans z = 1.9 to 2.1: the first move ends in its middle, the second
    // well past it at z = 4.
    rig.cc->Move({0, 0, 2.0f});  // inside the zone
    rig.cc->Move({0, 0, 2.0f});  // through and out
    EXPECT_TRUE(log->events.empty()) << "heard at the step, not during the move";
    // Long enough for one step of 0.2 s, which reports the entry although the controller has
    // already left. The exit comes with the following step.
    world.StepSeconds(0.25f);
    EXPECT_EQ(log->events, (std::vector<std::string>{"Enter Player"}));
    world.StepSeconds(0.2f);
    EXPECT_EQ(log->events, (std::vector<std::string>{"Enter Player", "Exit Player"}));
}

class HitLog : public Behaviour, public ControllerColliderHitListener {
public:
    std::vector<std::string> hits;
    void OnControllerColliderHit(const ControllerColliderHit& hit) override {
        hits.push_back(hit.collider->Name());
    }
};

TEST(CharacterController, TellsItsObjectWhatItRanInto) {
    PhysicsTestWorld world;
    Rig rig = MakeRig(world);
    rig.walker->SetEnabled(false);
    auto* log = rig.go->AddComponent<HitLog>();
    world.Box("Wall", {0, 1, 2.5f}, {4, 2, 1});
    // The slight downward part makes the move press on the floor as well, so one call meets both
    // colliders.
    rig.cc->Move({0, -0.01f, 3});
    // Searched for by name, so the order of the hits and any repeats don't matter.
    EXPECT_NE(std::find(log->hits.begin(), log->hits.end(), "Wall"), log->hits.end());
    EXPECT_NE(std::find(log->hits.begin(), log->hits.end(), "Floor"), log->hits.end());
}

}  // namespace
}  // namespace engine
