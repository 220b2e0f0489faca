/*
 * Plays content input scripts in the grab scene and checks what the hands and boxes do at chosen
 * frames. The script runs go through a shared helper twice and compare whole logs, so any
 * difference between runs fails. The scene tests instead load the scene into their own test world,
 * step it to a frame number and read the grabbers and items directly. Stepping only goes forward,
 * so each test checks its frames in ascending order.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "apps/vexa/runner.h"
#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "engine/input/input_script.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/content.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/test_world.h"
#include "tests/scripted_run.h"

namespace {

using engine::Vector3;

std::string Script(const std::string& name) {
    return (engine::Content::DefaultFolder() / "input" / (name + ".json")).string();
}

// Each grab script runs the grab scene through the runner twice, with the same log.
TEST(GrabScripts, EachRunsTheGrabSceneTheSameEveryTime) {
    for (const char* name : {"GrabPickUp", "GrabDrop", "GrabThrow", "GrabSwapHands"}) {
        SCOPED_TRACE(name);
        std::string logs[2];
        for (std::string& log : logs)
            log = vexa_test::ScriptedRunLog("SceneGrabTest", Script(name), 3.0f,
                                            "vexa-grab-settings.json");
        EXPECT_EQ(logs[0], logs[1]);
    }
}

// The grab scene in a test world, played from a script, with its hands and items at hand.
struct GrabScene {
    // Owns the loaded scene; the hand pointers below point into it and must not be used after this
    // struct is gone.
    engine::TestWorld world;
    Vexa::Grabber* left = nullptr;
    Vexa::Grabber* right = nullptr;

    // The scene has to be loaded before the hands are looked up, because they are objects of that
    // scene.
    explicit GrabScene(const std::string& script) {
        world.MakeCurrent();
        engine::SceneManager::Of(world).LoadNow("SceneGrabTest");
        engine::PlayInputScript(world, Script(script));
        left = world.Find<Vexa::Grabber>("LeftHand");
        right = world.Find<Vexa::Grabber>("RightHand");
    }
    Vexa::Grabbable* Item(const char* name) const { return world.Find<Vexa::Grabbable>(name); }
    // Frames counted like the script's entries: frame N is the N-th frame stepped.
    void StepTo(int frame) {
        while (engine::Time::FrameCount() < frame) world.StepFrames(1);
    }
};

// The hands and the items together: grab, hold, drop, throw and swap as the scripts play them.
TEST(GrabScene, PickUpAndHold) {
    GrabScene scene("GrabPickUp");
    ASSERT_NE(scene.right, nullptr);
    scene.StepTo(19);
    EXPECT_FALSE(scene.right->HoldingItem());
    scene.StepTo(120);
    Vexa::Grabbable* box = scene.Item("GrabBox");
    EXPECT_EQ(scene.right->HeldGrabbable.Get(), box);
    EXPECT_TRUE(box->BeingHeld);
    EXPECT_LT(Vector3::Distance(box->transform().Position(), scene.right->transform().Position()),
              0.1f);
    EXPECT_FALSE(scene.left->HoldingItem());
}

TEST(GrabScene, DropLetsTheBoxFallBackOntoTheTable) {
    GrabScene scene("GrabDrop");
    // Frames 79 and 80 are neighbours, so the two checks pin the release to exactly one frame:
    // held after 79, free after 80.
    scene.StepTo(79);
    Vexa::Grabbable* box = scene.Item("GrabBox");
    EXPECT_EQ(scene.right->HeldGrabbable.Get(), box);
    scene.StepTo(80);
    EXPECT_FALSE(scene.right->HoldingItem());
    EXPECT_FALSE(box->BeingHeld);
    // Exact equality works because no frame is stepped between the drop and this check, so the
    // clock still reads the time of frame 80.
    EXPECT_EQ(scene.right->LastDropTime, engine::Time::CurrentTime());
    // 140 frames after the drop, nearly two seconds at 72 frames a second, leave the box time to
    // fall and settle.
    scene.StepTo(220);
    const Vector3 p = box->transform().Position();
    EXPECT_NEAR(p.y, 0.801f, 0.02f) << "resting on the table top";
    EXPECT_NEAR(p.x, -0.9f, 0.05f);
}

TEST(GrabScene, ThrowTakesTheHandsAveragedVelocity) {
    GrabScene scene("GrabThrow");
    Vexa::Grabbable* box = scene.Item("GrabBox");
    Vector3 average, handBody;
    bool released = false;
    // The velocities are sampled inside the release event, since the hand's average keeps changing
    // with later frames.
    scene.right->onReleaseEvent.AddListener([&](Vexa::Grabbable*) {
        average = scene.right->GetGrabberAveragedVelocity();
        if (auto* body = scene.right->GetComponent<engine::Rigidbody>())
            handBody = body->Velocity();
        released = true;
    });
    scene.StepTo(72);
    // Stops here if the listener never ran, as the sampled velocities would then mean nothing.
    ASSERT_TRUE(released);
    // The hand swept forward 2/72 m per 1/72 s step for longer than the tracker's history.
    EXPECT_LT(Vector3::Distance(average, {0, 0, 2}), 0.02f) << average;
    const Vector3 thrown = box->GetComponent<engine::Rigidbody>()->Velocity();
    const Vector3 expected = (average + handBody) * box->ThrowForceMultiplier;
    EXPECT_LT(Vector3::Distance(thrown, expected), 0.05f) << thrown << " vs " << expected;
}

TEST(GrabScene, SwapHandsMovesTheBoxToTheOtherHand) {
    GrabScene scene("GrabSwapHands");
    Vexa::Grabbable* box = scene.Item("SwapBox");
    scene.StepTo(54);
    EXPECT_EQ(scene.right->HeldGrabbable.Get(), box);
    // A single frame separates the two states, so the box changes hands within frame 55.
    scene.StepTo(55);
    EXPECT_EQ(scene.left->HeldGrabbable.Get(), box);
    EXPECT_FALSE(scene.right->HoldingItem());
    scene.StepTo(100);
    EXPECT_EQ(scene.left->HeldGrabbable.Get(), box) << "the right hand's stale grip takes nothing";
    EXPECT_FALSE(scene.right->HoldingItem());
}

}  // namespace
