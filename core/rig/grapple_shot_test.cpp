/*
 * Drives the gun through a simulated world: scripted trigger input and time steps go in, and aim
 * state, marker, gravity and distances are read back. GrappleWorld builds the scene and leaves the
 * gun grabbed and aimed, so a test can start with its first assertion. Hold then sets the trigger
 * and lets time pass. The last test is separate and checks LineToTransform in a bare world without
 * a rig.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/grab/grabbable.h"
#include "core/grab/grabbables_in_trigger.h"
#include "core/grab/grabber.h"
#include "core/rig/grapple_shot.h"
#include "core/rig/rig_test_support.h"
#include "core/ui/line_to_transform.h"
#include "engine/physics/box_collider.h"
#include "engine/render/line_renderer.h"

namespace Vexa {
namespace {

using engine::Vector3;

// A gun carried by the rig, aimed along +z at a wall 6 m away; the gun counts as held.
struct GrappleWorld : testing::RigWorld {
    GrappleShot* gun = nullptr;
    engine::GameObject* marker = nullptr;
    engine::BoxCollider* wall = nullptr;

    // The name goes into the scene text and is used again for the lookup, so both refer to the
    // same wall. The text starts with a comma because it continues a list of scene objects.
    explicit GrappleWorld(const char* wallName = "Wall")
        : RigWorld(true, std::string(R"(,
            {"name": ")") + wallName +
                             R"(", "position": [0, 2, 6],
             "components": [{"type": "BoxCollider", "size": [6, 6, 0.2]}]},
            {"name": "Marker"})") {
        world.StepSeconds(0.5f);
        wall = world.Find<engine::BoxCollider>(wallName);
        marker = world.FindObject("Marker");
        engine::GameObject* hand = world.Spawn("RightHand");
        // Hand and gun hang on the rig at the same local spot, so reeling the rig forward also
        // shortens the gun's distance to the hook.
        hand->transform().SetParent(&rig->transform(), false);
        hand->transform().SetLocalPosition({0, 0.6f, 0.3f});
        engine::GameObject* go = world.Spawn("Gun");
        go->transform().SetParent(&rig->transform(), false);
        go->transform().SetLocalPosition({0, 0.6f, 0.3f});
        world.BeginBatch();
        hand->AddComponent<GrabbablesInTrigger>();
        auto* grabber = hand->AddComponent<Grabber>();
        grabber->HandSide = ControllerHandSide::Right;
        auto* grabbable = go->AddComponent<Grabbable>();
        grabbable->GrabPhysics = GrabPhysicsType::None;
        gun = go->AddComponent<GrappleShot>();
        // A mask of 1 selects layer 0 alone.
        gun->GrappleLayers = 1;
        gun->HitTargetPrefab = &marker->transform();
        world.EndBatch();
        // The new components get a frame before the grab, and another after it so that the aim is
        // up to date when a test reads ValidAim.
        world.StepFrames();
        grabbable->GrabItem(grabber);
        world.StepFrames();
    }
    // The holding hand's trigger, held for `seconds`.
    void Hold(float trigger, float seconds) {
        // The value stays set after the call, so a later step without Hold still sees the trigger
        // where it was left.
        Set(right, engine::FeatureUsages::trigger, trigger);
        world.StepSeconds(seconds);
    }
};

TEST(GrappleShot, PullsThePlayerToTheHookWhileHeldAndLetsGoOnRelease) {
    GrappleWorld w;
    ASSERT_TRUE(w.gun->ValidAim());
    EXPECT_TRUE(w.marker->ActiveSelf());
    // The wall is centred at z 6 and 0.2 thick, so its near face lies at 5.9.
    EXPECT_NEAR(w.marker->transform().Position().z, 5.9f, 1e-3f);
    // Measured before firing, while the marker still shows the aimed point. For a rig at z 0 this
    // is 5.9 - 0.3 = 5.6 m, and two seconds of reeling leave about 5.6 * 0.37 = 2.1 m.
    const float start =
        Vector3::Distance(w.gun->transform().Position(), w.marker->transform().Position());

    w.Hold(1.0f, 2.0f);
    EXPECT_TRUE(w.gun->Grappling());
    EXPECT_FALSE(w.marker->ActiveSelf());  // no aiming while the hook is out
    EXPECT_FALSE(w.Gravity().GravityEnabled);
    // Reeling closes the gap by half of it per second (GrappleReelForce 0.5).
    EXPECT_NEAR(w.gun->currentGrappleDistance, start * std::exp(-1.0f), 0.15f);
    EXPECT_GT(w.rig->transform().Position().z, 1.5f);

    w.Hold(0.0f, 0.1f);
    EXPECT_FALSE(w.gun->Grappling());
    EXPECT_TRUE(w.Gravity().GravityEnabled);
    // The flag alone could hide a leftover request, so the count is checked as well.
    EXPECT_EQ(w.Gravity().GravityOffRequests(), 0);
}

TEST(GrappleShot, ObjectsNamedGrappleAreNeverAimedAt) {
    // Same scene as the default apart from the wall's name, so a missing aim can only come from
    // the name.
    GrappleWorld w("GrappleWall");
    EXPECT_FALSE(w.gun->ValidAim());
    EXPECT_FALSE(w.marker->ActiveSelf());
    w.Hold(1.0f, 0.5f);
    EXPECT_FALSE(w.gun->Grappling());
}

// The hook's collider switched off mid-reel ends the grapple at once and releases nothing: the
// gravity the reel took stays off until the trigger is let go.
TEST(GrappleShot, AHookWhoseColliderIsSwitchedOffEndsWithoutARelease) {
    GrappleWorld w;
    w.Hold(1.0f, 0.5f);
    ASSERT_TRUE(w.gun->Grappling());
    w.wall->SetEnabled(false);
    w.Hold(1.0f, 0.1f);
    EXPECT_FALSE(w.gun->Grappling());
    EXPECT_FALSE(w.Gravity().GravityEnabled);
    // Called directly while the trigger is still at 1, so gravity has to come back through the
    // release itself although Grappling() is already false.
    w.gun->OnRelease();
    EXPECT_TRUE(w.Gravity().GravityEnabled);
}

TEST(LineToTransform, StretchesTheLineInItsOwnSpaceToTheOtherTransform) {
    engine::TestWorld world;
    engine::GameObject* from = world.Spawn("From");
    from->transform().SetPosition({1, 0, 0});
    from->transform().SetEulerAngles({0, 90, 0});
    auto* line = from->AddComponent<engine::LineRenderer>();
    world.Spawn("To")->transform().SetPosition({1, 0, 2});
    from->AddComponent<LineToTransform>()->ConnectTo = &world.FindObject("To")->transform();
    world.StepFrames();
    EXPECT_FALSE(line->useWorldSpace);
    ASSERT_EQ(line->PositionCount(), 2);
    EXPECT_EQ(line->GetPosition(0), Vector3::zero);
    // A yaw of 90 degrees turns local +x to world -z, so a target 2 m along world +z lies at local
    // x = -2.
    EXPECT_LT(Vector3::Distance(line->GetPosition(1), {-2, 0, 0}), 1e-5f);
}

}  // namespace
}  // namespace Vexa
