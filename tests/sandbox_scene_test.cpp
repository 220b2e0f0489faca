/*
 * Plays the SandboxTour input script through SceneSandbox and checks it from two sides. One test
 * runs the whole tour through the runner three times and compares the printed logs; the other two
 * load the same scene and script into a test world, through a shared fixture, and inspect live
 * objects. The fixture only steps forward, so a test reads the scene at the frame it has reached
 * and must visit its stops in ascending order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "apps/vexa/runner.h"
#include "core/demo/demo_cube.h"
#include "core/demo/demo_script.h"
#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/props/hinges.h"
#include "core/props/joysticks.h"
#include "core/props/lever.h"
#include "core/props/marker.h"
#include "core/weapons/projectile.h"
#include "engine/core/format.h"
#include "engine/core/transform.h"
#include "engine/input/input_script.h"
#include "engine/render/renderer.h"
#include "engine/scene/assets.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/test_world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "tests/scripted_run.h"

namespace {

using engine::Vector3;

TEST(SandboxTour, ThreeRunsGiveOneLogAndOneStateHash) {
    vexa_app::RunOptions options;
    options.scene = "SceneSandbox";
    options.inputFile = vexa_test::ContentScript("SandboxTour");
    // At the 72 frames a second the fixture below uses, 130 s is 9360 frames, a little past frame
    // 9309, where the last test looks.
    options.seconds = 130.0f;
    // Puts the state hash into the log, so comparing the logs as text also compares the hashes.
    options.stateHash = true;
    // The tour picks the physical hand models, a choice the rig stores: every run starts from no
    // stored settings, as on a fresh headset.
    options.noSave = true;
    std::string logs[3];
    for (std::string& log : logs) {
        std::string err;
        log = vexa_test::RunLog(options, &err);
        EXPECT_EQ(err, "");
    }
    // Two comparisons cover all three runs, since equality with the first log makes the other two
    // equal to each other.
    EXPECT_EQ(logs[0], logs[1]);
    EXPECT_EQ(logs[0], logs[2]);
    const std::string& log = logs[0];
    EXPECT_NE(log.find("state hash "), std::string::npos);
    // Each stop of the tour does what it is there for, in the order it is walked.
    std::size_t at = 0;
    // Each search starts where the previous match began, so a line that occurs only before its
    // predecessor counts as missing. The newlines around hI require it to be a whole line of the
    // log.
    for (const char* line : {"HipHolster took an item", "HipHolster let go of its item",
                             "Button down", "Lever up", "Lever down", "Pen in the hand", "\nhI\n",
                             "PointerCube 1 clicked", "Table reset", "[SCRIPT] Tour: done"}) {
        const std::size_t next = log.find(line, at);
        ASSERT_NE(next, std::string::npos) << line << "\n" << log;
        at = next;
    }
}

// The tour in a test world, stepped to its stops.
struct SandboxScene {
    engine::TestWorld world{72.0f};

    SandboxScene() {
        world.MakeCurrent();
        engine::SceneManager::Of(world).LoadNow("SceneSandbox");
        engine::PlayInputScript(world, vexa_test::ContentScript("SandboxTour"));
    }
    engine::GameObject* Object(const char* path) const { return world.FindObject(path); }
    // The path must name an object that has a Text component, as the results of both lookups are
    // used unchecked.
    std::string Text(const char* path) const {
        return Object(path)->GetComponent<engine::Text>()->GetText();
    }
    // Steps one frame at a time until the frame count reaches `frame`; a frame already reached
    // steps nothing.
    void StepTo(int frame) {
        while (engine::Time::FrameCount() < frame) world.StepFrames(1);
    }
};

TEST(SandboxTour, ThePropsTheDemoScriptServesAnswerTheHands) {
    SandboxScene s;
    auto* demo = s.Object("DemoScript")->GetComponent<Vexa::DemoScript>();
    engine::Transform& box = s.Object("DemoTable/Box 1")->transform();
    // A copy taken before the first step, whereas `box` is a reference that follows the object as
    // it moves.
    const Vector3 boxStart = box.Position();
    auto* cube = s.Object("PointerCube 1")->GetComponent<Vexa::DemoCube>();
    auto* renderer = s.Object("PointerCube 1")->GetComponent<engine::MeshRenderer>();
    auto* stick = s.Object("JoystickSocket/Stick")->GetComponent<Vexa::JoystickControl>();
    auto* launcher = s.Object("Launcher")->GetComponent<Vexa::ProjectileLauncher>();
    bool cubeLit = false, cubePressed = false, boxOff = false;
    int launched = 0;
    std::set<std::string> stickTexts;
    float lowestForce = launcher->ProjectileForce;
    // Highlight, press, launch and lifted box are passing states, so they are sampled every frame
    // and latched. The last frame stepped to is 2699, about 37.5 s into the tour, and the checks
    // after the loop that read objects directly see that frame.
    for (int frame = 1; frame < 2700; ++frame) {
        s.StepTo(frame);
        stickTexts.insert(s.Text("JoystickLabel/Text"));
        lowestForce = std::min(lowestForce, launcher->ProjectileForce);
        // Both must hold in the same frame: the cube reports the pointer over it and its renderer
        // shows the highlight material.
        cubeLit |= cube->CubeHovering() && renderer->sharedMaterial()->Name() == "CubeHighlight";
        cubePressed |= renderer->sharedMaterial()->Name() == "CubeActive";
        boxOff |= (box.Position() - boxStart).Magnitude() > 1.0f;
        // Keeps the largest size seen, so an object that leaves the list before the loop ends
        // still counts.
        launched = std::max(launched, static_cast<int>(demo->LaunchedObjects().size()));
    }
    EXPECT_EQ(launched, 1) << "the panel's button fires the launcher once";
    // The slider, slid to its left end, took the launch power down with it; the read-out
    // followed the joystick as it tilted and shows where it stands.
    EXPECT_EQ(s.Text("PowerLabel/Text").rfind("Power : ", 0), 0u);
    // The lowest force sampled must be under 0.6, wherever the slider stands at the end.
    EXPECT_LT(lowestForce, 0.1f * 6.0f);
    EXPECT_GT(stickTexts.size(), 5u);
    // Rebuilds the label from the stick's current values; the casts drop the fraction, so 42.9
    // would read 42.
    EXPECT_EQ(s.Text("JoystickLabel/Text"),
              engine::Format("X : {0}\nY: {1}", static_cast<int>(stick->LeverPercentageX),
                             static_cast<int>(stick->LeverPercentageY)));
    EXPECT_TRUE(cubeLit);
    EXPECT_TRUE(cubePressed);
    EXPECT_EQ(renderer->sharedMaterial()->Name(), "CubeDefault") << "the pointer left it";
    EXPECT_TRUE(boxOff) << "the box never left the table";
    EXPECT_LT((box.Position() - boxStart).Magnitude(), 0.01f) << "the reset button put it back";
    // An assertion that stops the test, because the next line indexes the first element.
    ASSERT_EQ(demo->SpawnedAmmo().size(), 1u);
    EXPECT_FALSE(demo->SpawnedAmmo()[0]->BeingHeld) << "the round was let go";
    EXPECT_EQ(s.Object("NameField")->GetComponent<engine::InputField>()->GetText(), "hI");
    EXPECT_GE(s.Object("MarkerLineHolder")->transform().ChildCount(), 2);
}

TEST(SandboxTour, EndsRiddenToTheLastPlatformsEndWithEmptyPhysicalHands) {
    SandboxScene s;
    engine::Transform& deck = s.Object("PlatformB/Deck")->transform();
    // Frame 9309 is about 129.3 s at 72 frames a second.
    s.StepTo(9309);
    for (const char* hand : {"PlayerRig/CameraRig/TrackingSpace/LeftHand",
                             "PlayerRig/CameraRig/TrackingSpace/RightHand"})
        EXPECT_FALSE(s.Object(hand)->GetComponent<Vexa::Grabber>()->HeldGrabbable) << hand;
    for (const char* side : {"Left", "Right"}) {
        engine::Transform& models =
            s.Object((std::string("PlayerRig/CameraRig/TrackingSpace/") + side + "Hand/HandModels")
                         .c_str())
                ->transform();
        // The side completes both names, as in LeftHand/HandModels and PhysicalHandsLeft.
        const engine::Transform* physical = models.Find(std::string("PhysicalHands") + side);
        const engine::Transform* animated = models.Find(std::string("AnimatedHands") + side);
        ASSERT_TRUE(physical && animated) << side;
        EXPECT_TRUE(physical->gameObject().ActiveSelf()) << side;
        EXPECT_FALSE(animated->gameObject().ActiveSelf()) << side;
    }
    EXPECT_NEAR(deck.LocalPosition().z, 3.0f, 0.05f) << "the second platform reached its end";
    const Vector3 player = s.Object("PlayerRig")->transform().Position();
    // Distance over x and z only, so the height between the rig and the deck does not count.
    EXPECT_LT(std::hypot(player.x - deck.Position().x, player.z - deck.Position().z), 0.5f)
        << "the player was not carried on it";
    // The car must end more than 2 units from this point, in whichever direction.
    EXPECT_GT((s.Object("Car")->transform().Position() - Vector3(24, 0.8f, 6)).Magnitude(), 2.0f);
    EXPECT_LT(s.Object("Door")->GetComponent<Vexa::DoorHelper>()->angle, 2.0f)
        << "the door was swung shut";
}

}  // namespace
