// Snap zones, holsters on the rig, the zone helpers, grab feedback and the hand-model choice,
// played from the content's input scripts in the snap scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "apps/vexa/runner.h"
#include "core/grab/addons/ring_helper.h"
#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/grab/hands/hand_controller.h"
#include "core/grab/hands/hand_model_selector.h"
#include "core/grab/snap_zone.h"
#include "core/grab/snap_zone_helpers.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/input/input_script.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/renderer.h"
#include "engine/scene/content.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/test_world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/xr/xr_runtime.h"
#include "tests/scripted_run.h"

namespace {

using engine::Vector3;

// RunTwice hands this scene to the runner and Played loads it straight into a test world, so the
// log checks and the object checks look at the same content.
constexpr const char* kScene = "SceneSnapTest";

// The name is the bare file name: "SnapReturn" becomes input/SnapReturn.json under the default
// content folder.
std::string Script(const std::string& name) {
    return (engine::Content::DefaultFolder() / "input" / (name + ".json")).string();
}

// The name is part of the file name, so scripts with different names never share stored settings:
// "SnapReturn" gives vexa-snap-SnapReturn.json.
std::string SettingsName(const std::string& name) {
    return "vexa-snap-" + name + ".json";
}
// The full path of the file that the runner is given by bare name. Both must come from
// SettingsName, or a test would delete or read a different file from the one the run used.
std::filesystem::path SettingsFile(const std::string& name) {
    return vexa_test::SettingsPath(SettingsName(name));
}

// The script's run through the runner, twice on fresh settings; both logs must match.
std::string RunTwice(const char* script, float seconds = 3.0f) {
    std::string logs[2];
    for (std::string& log : logs) {
        // Done before each of the two runs, since a choice stored by the first would change the
        // second: one click on the hand models stores 1 when starting from 0, but 0 when starting
        // from 1. Removing a file that does not exist is no error.
        std::filesystem::remove(SettingsFile(script));
        log = vexa_test::ScriptedRunLog(kScene, Script(script), seconds, SettingsName(script));
    }
    // Not an ASSERT, which cannot be used in a function that returns a value. On a mismatch the
    // caller still gets the first log and goes on with its own checks.
    EXPECT_EQ(logs[0], logs[1]);
    return logs[0];
}

// The scene in a test world, played from a script, stepped frame by frame.
struct Played {
    engine::TestWorld world;

    explicit Played(const char* script) {
        // Comes before the load, because StepTo later reads the frame count through a static call
        // that names no world. The constructor steps no frames itself, so a test can fetch its
        // objects before the first StepTo.
        world.MakeCurrent();
        engine::SceneManager::Of(world).LoadNow(kScene);
        engine::PlayInputScript(world, Script(script));
    }
    template <class T = engine::GameObject>
    T* Find(const char* path) const {
        // Decided at compile time: a game object is looked up by its path alone, anything else as
        // a component of the object at that path.
        if constexpr (std::is_same_v<T, engine::GameObject>) {
            return world.FindObject(path);
        } else {
            return world.Find<T>(path);
        }
    }
    Vexa::SnapZone* Zone(const char* path) const { return Find<Vexa::SnapZone>(path); }
    Vexa::Grabbable* Item(const char* path) const { return Find<Vexa::Grabbable>(path); }
    // The side is "Left" or "Right" and completes the object's name, as in
    // PlayerRig/CameraRig/TrackingSpace/LeftHand. The temporary string lives until the whole
    // expression ends, so its c_str() stays valid during the lookup.
    Vexa::Grabber* Hand(const char* side) const {
        return Find<Vexa::Grabber>(
            (std::string("PlayerRig/CameraRig/TrackingSpace/") + side + "Hand").c_str());
    }
    // Takes a frame number, not a number of frames: StepTo(40) after StepTo(15) runs 25 more. A
    // frame already reached does nothing, so a test has to visit its frames in rising order.
    void StepTo(int frame) {
        while (engine::Time::FrameCount() < frame) world.StepFrames(1);
    }
};

// One disabled collider anywhere in the item's hierarchy is enough for false. An item with no
// collider at all gives true.
bool CollidersOn(const Vexa::Grabbable& item) {
    for (auto* c : item.gameObject().GetComponentsInChildren<engine::Collider>(true))
        if (!c->Enabled()) return false;
    return true;
}

// In the zone as a snapped item sits there: under it, frozen, switched off.
void ExpectSnapped(const Vexa::SnapZone& zone, const Vexa::Grabbable& item) {
    // The link is checked from both ends, the zone's reference here and the item's parent next, so
    // a zone that only remembers an item fails.
    EXPECT_EQ(zone.HeldItem.Get(), &item);
    EXPECT_EQ(item.transform().Parent(), &zone.transform());
    EXPECT_TRUE(item.GetComponent<engine::Rigidbody>()->IsKinematic());
    // This is the grabbable component's own switch, not the game object's.
    EXPECT_FALSE(item.Enabled());
    EXPECT_FALSE(item.GetComponent<engine::Collider>()->Enabled());
}

void ExpectFree(const Vexa::Grabbable& item) {
    // A free item has no parent even while a hand holds it, which is why the keeper test can call
    // this on an item in the hand.
    EXPECT_EQ(item.transform().Parent(), nullptr);
    EXPECT_FALSE(item.GetComponent<engine::Rigidbody>()->IsKinematic());
    EXPECT_TRUE(item.Enabled());
    EXPECT_TRUE(CollidersOn(item));
    // A zone may resize what it holds, as the pulling slot does with the mug, so coming out has to
    // bring the item's own scale back.
    EXPECT_EQ(item.transform().LocalScale(), item.OriginalScale);
}

// Every script's run logs its marked steps and what the zones and items report, the same every
// run.
TEST(SnapScripts, EachRunLogsWhatHappenedTheSameEveryTime) {
    struct Line {
        const char* text;
        // An exact number, not a minimum. 0 means the text must not appear, as with the shoulder
        // holster that has to keep its baton through the teleport.
        int count;
    };
    struct Case {
        const char* script;
        std::vector<Line> lines;
    };
    // A slot that starts out filled logs that as well: KeeperSlot takes an item twice although
    // Keepsake is let go once, first at the start and then when it comes back. DispenserSlot's
    // second is the copy that replaces the potion.
    const Case cases[] = {
        {"SnapHolsterPistol",
         {{"[SCRIPT] let go at the hip", 1},
          {"HipHolster took an item", 1},
          {"HipHolster let go of its item", 1},
          {"Pistol in the hand", 2}}},
        {"SnapHolsterFollow", {{"[SCRIPT] teleport", 1}, {"ShoulderHolster let go", 0}}},
        {"SnapShelfKeeper", {{"KeeperSlot took an item", 2}, {"Keepsake let go", 1}}},
        {"SnapShelfDispenser", {{"DispenserSlot took an item", 2}, {"Potion in the hand", 1}}},
        {"SnapShelfAuto", {{"AutoSlot took an item", 1}, {"Mug let go", 1}}},
        {"SnapReturn", {{"ReturnSlot took an item", 2}, {"Boomerang let go", 1}}},
        {"SnapFeedback", {{"FeedbackBox in the hand", 1}, {"FeedbackBox let go", 1}}},
        {"SnapHandModels", {{"[SCRIPT] click the right thumbstick", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const std::string log = RunTwice(c.script);
        for (const Line& line : c.lines)
            EXPECT_EQ(vexa_test::Count(log, line.text), line.count) << log;
        // Leaving out the first letter matches both "Error" and "error".
        EXPECT_EQ(log.find("rror"), std::string::npos) << log;
    }
}

TEST(SnapScene, APistolLetGoAtTheHipSnapsThereAndComesOutWhole) {
    Played run("SnapHolsterPistol");
    Vexa::SnapZone* hip = run.Zone("PlayerRig/HipHolster");
    Vexa::Grabbable* pistol = run.Item("Pistol");
    engine::Transform* ghostAt =
        run.Find("PlayerRig/HipHolster/Preview")->transform().Find("Ghost");
    ASSERT_NE(ghostAt, nullptr);
    // Kept as a pointer because the object is switched on and off during the run. ActiveSelf reads
    // its own switch, whatever its parents are set to.
    engine::GameObject* ghost = &ghostAt->gameObject();
    run.StepTo(15);
    EXPECT_FALSE(ghost->ActiveSelf());
    run.StepTo(40);
    EXPECT_EQ(run.Hand("Right")->HeldGrabbable.Get(), pistol);
    EXPECT_TRUE(ghost->ActiveSelf()) << "a pistol in a hand and an empty holster";

    run.StepTo(72);
    ExpectSnapped(*hip, *pistol);
    EXPECT_FALSE(ghost->ActiveSelf()) << "hidden once the holster holds it";
    // The pistol takes the zone's exact pose, unlike the boomerang, which has an offset of its own
    // in its slot.
    EXPECT_EQ(pistol->transform().Position(), hip->transform().Position());
    EXPECT_EQ(pistol->transform().Rotation(), hip->transform().Rotation());
    EXPECT_NE(run.world.FindObject("SpatialAudio - Temp"), nullptr) << "the snap sound";
    // The last look before the hand has it again at frame 101. This holster leaves the item at
    // full size.
    run.StepTo(99);
    EXPECT_EQ(pistol->transform().LocalScale(), pistol->OriginalScale);

    run.StepTo(101);
    EXPECT_FALSE(hip->HeldItem);
    EXPECT_EQ(run.Hand("Right")->HeldGrabbable.Get(), pistol);
    // Let go at frame 140 from 1.2 m; it glances off the rig's body on the way down.
    run.StepTo(260);
    ExpectFree(*pistol);
    EXPECT_LT(pistol->transform().Position().y, 0.1f) << "fell to the floor when dropped";
}

TEST(SnapScene, AHolsteredBatonRidesWithTheRigThroughWalkTurnAndTeleport) {
    Played run("SnapHolsterFollow");
    Vexa::SnapZone* shoulder = run.Zone("PlayerRig/ShoulderHolster");
    Vexa::Grabbable* baton = run.Item("ShoulderBaton");
    engine::Transform& rig = run.Find("PlayerRig")->transform();
    // Called after each kind of movement. The trace puts the moment's name into failures raised
    // inside ExpectSnapped, which would otherwise look alike. The position gets a small tolerance
    // because it is worked out through a moving, turning rig.
    auto stillInHolster = [&](const char* when) {
        SCOPED_TRACE(when);
        ExpectSnapped(*shoulder, *baton);
        EXPECT_LT(
            Vector3::Distance(baton->transform().Position(), shoulder->transform().Position()),
            1e-4f);
    };
    run.StepTo(50);
    stillInHolster("at the start");
    const Vector3 start = rig.Position();
    run.StepTo(145);
    EXPECT_LT(rig.Position().z - start.z, -0.5f) << "walked back";
    stillInHolster("after the walk");
    run.StepTo(170);
    EXPECT_NEAR(rig.EulerAngles().y, 45.0f, 1.0f) << "turned";
    stillInHolster("after the turn");
    // Taken again after the walk and the turn, so that only the teleport counts toward the metre
    // checked below.
    const Vector3 beforeTeleport = rig.Position();
    run.StepTo(260);
    EXPECT_GT(Vector3::Distance(rig.Position(), beforeTeleport), 1.0f) << "teleported";
    stillInHolster("after the teleport");
    // The physics body went along too: nothing it touched moved it out of place.
    EXPECT_EQ(baton->GetComponent<engine::Rigidbody>()->Position(), baton->transform().Position());
}

TEST(SnapScene, TheKeeperSlotTakesItsItemBackWhenTheHandLetsGo) {
    Played run("SnapShelfKeeper");
    Vexa::SnapZone* keeper = run.Zone("KeeperSlot");
    Vexa::Grabbable* keepsake = run.Item("Keepsake");
    run.StepTo(50);
    EXPECT_FALSE(keeper->HeldItem);
    EXPECT_EQ(run.Hand("Left")->HeldGrabbable.Get(), keepsake);
    ExpectFree(*keepsake);  // while in the hand it is a whole object again
    // The hand lets go after frame 50, and by 61 the item is exactly in place.
    run.StepTo(61);
    ExpectSnapped(*keeper, *keepsake);
    EXPECT_EQ(keepsake->transform().Position(), keeper->transform().Position());
}

TEST(SnapScene, TheDispenserLeavesACopyAndTheHandTakesThePotion) {
    Played run("SnapShelfDispenser");
    Vexa::SnapZone* dispenser = run.Zone("DispenserSlot");
    // Fetched before any frame runs, so this pointer stands for the original. The hand must end up
    // with this very object and the slot with a different one.
    Vexa::Grabbable* potion = run.Item("Potion");
    run.StepTo(60);
    EXPECT_EQ(run.Hand("Right")->HeldGrabbable.Get(), potion);
    Vexa::Grabbable* copy = dispenser->HeldItem.Get();
    // Fatal, because the lines below dereference the copy.
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->gameObject().Name(), "Potion(Clone)");
    ExpectSnapped(*dispenser, *copy);
    // Shows that the hand really carried the original away and the two do not merely overlap at
    // the slot.
    EXPECT_GT(Vector3::Distance(potion->transform().Position(), dispenser->transform().Position()),
              0.3f);
}

TEST(SnapScene, ThePullingSlotTakesTheMugOutOfTheHandAndTheRingShowsIt) {
    Played run("SnapShelfAuto");
    Vexa::SnapZone* first = run.Zone("ShelfSlotA");
    Vexa::SnapZone* pulling = run.Zone("AutoSlot");
    Vexa::Grabbable* mug = run.Item("Mug");
    auto* ring = run.Find<Vexa::SnapZoneRingHelper>("ShelfSlotA/Ring");
    // The helper and the text sit on the same object; the helper holds the colours and the text
    // shows the current one.
    auto* label = run.Find<engine::Text>("ShelfSlotA/Ring");
    ASSERT_NE(ring, nullptr);
    run.StepTo(15);
    EXPECT_EQ(label->Color(), ring->RestingColor) << "holding its mug";
    // The item seen after each frame's easing of 0.8 of its own scale (the slot's 0.5 is not used).
    run.StepTo(21);
    EXPECT_FALSE(first->HeldItem);
    EXPECT_EQ(run.Hand("Right")->HeldGrabbable.Get(), mug);
    EXPECT_EQ(label->Color(), ring->ValidSnapColor) << "a candidate in the hand, inside it";
    run.StepTo(55);
    EXPECT_EQ(label->Color(), ring->RestingColor) << "carried away";

    run.StepTo(110);
    ExpectSnapped(*pulling, *mug);
    // The slot takes the mug while it is held, so both sides of the hold have to be cleared: the
    // hand's here and the mug's own flag next.
    EXPECT_FALSE(run.Hand("Right")->HoldingItem());
    EXPECT_FALSE(mug->BeingHeld);
    // The scale is eased over several frames, so it is checked 40 frames after the snap was seen
    // and with a tolerance. A mug whose own x scale is 1 would end at 0.8.
    run.StepTo(150);
    EXPECT_NEAR(mug->transform().LocalScale().x, 0.8f * mug->OriginalScale.x, 1e-4f);
}

TEST(SnapScene, ADroppedBoomerangFliesStraightBackToItsSlot) {
    Played run("SnapReturn");
    Vexa::SnapZone* slot = run.Zone("ReturnSlot");
    Vexa::Grabbable* boomerang = run.Item("Boomerang");
    run.StepTo(59);
    EXPECT_EQ(run.Hand("Right")->HeldGrabbable.Get(), boomerang);
    run.StepTo(61);
    // Fatal, since the flight measured below means nothing while the hand still has the boomerang.
    ASSERT_FALSE(boomerang->BeingHeld);
    auto* body = boomerang->GetComponent<engine::Rigidbody>();
    const Vector3 home = slot->transform().Position();
    // It waits for 0.1 s, then every frame comes nearer by at most 15 m/s, gravity off.
    Vector3 last = boomerang->transform().Position();
    float lastDistance = Vector3::Distance(last, home);
    int flying = 0;
    // Ends at the snap, or at frame 120 if the boomerang never arrives, so a failure cannot hang
    // the test.
    while (!slot->HeldItem && engine::Time::FrameCount() < 120) {
        run.world.StepFrames(1);
        const Vector3 now = boomerang->transform().Position();
        const float distance = Vector3::Distance(now, home);
        // At 72 frames a second the wait of 0.1 s is 7.2 frames, so after a release around frame
        // 60 gravity still acts in the frames before 67.
        if (engine::Time::FrameCount() < 67) {
            // The frame of the snap belongs to neither branch once the wait is over: by then the
            // slot has given gravity back and placed the item, so the flight checks would not
            // hold.
            EXPECT_TRUE(body->UseGravity());
        } else if (!slot->HeldItem) {
            ++flying;
            EXPECT_FALSE(body->UseGravity());
            EXPECT_LT(distance, lastDistance);
            // 15 / 72 is about 0.208 m in one frame; with the 0.02 m of slack the limit is about
            // 0.228 m.
            EXPECT_LE(Vector3::Distance(now, last), 15.0f / 72.0f + 0.02f);
        }
        last = now;
        lastDistance = distance;
    }
    // Without this the loop could pass without checking any flight, for example if the item jumped
    // straight into the slot.
    EXPECT_GT(flying, 1);
    ExpectSnapped(*slot, *boomerang);
    EXPECT_TRUE(body->UseGravity()) << "given back at the snap";
    // Its own offset in the slot.
    EXPECT_LT(Vector3::Distance(boomerang->transform().Position(), home + Vector3(0, 0.02f, 0)),
              1e-4f);
    EXPECT_NEAR(boomerang->transform().LocalEulerAngles().y, 45.0f, 0.01f);
}

TEST(SnapScene, TheFeedbackBoxAnswersEachHandAndTheGrab) {
    Played run("SnapFeedback");
    Vexa::Grabbable* box = run.Item("FeedbackBox");
    auto* renderer = run.Find<engine::MeshRenderer>("FeedbackBox");
    auto* line = run.Find<engine::LineRenderer>("FeedbackBox");
    run.StepTo(9);
    // This object is made while the scene runs, so it is looked up only after some frames have
    // been stepped.
    engine::GameObject* ringObject = run.Find("FeedbackBox/Ring Helper");
    ASSERT_NE(ringObject, nullptr) << "made from the ring template";
    auto* ring = ringObject->GetComponent<Vexa::RingHelper>();
    auto* label = ringObject->GetComponent<engine::Text>();
    auto* canvas = ringObject->GetComponent<engine::Canvas>();
    auto& runtime = engine::XRRuntime::Of(run.world);
    const engine::Transform& head = engine::Camera::Main()->transform();
    // A running total for the whole world, not split by hand. The checks therefore compare it with
    // a count taken shortly before.
    auto pulses = [&] { return runtime.Impulses().size(); };

    const std::size_t before = pulses();
    run.StepTo(14);
    // Exactly one more, so the pulse comes once when the hand finds the box and not again on each
    // frame it stays near.
    EXPECT_EQ(pulses(), before + 1) << "the right hand found it";
    EXPECT_EQ(renderer->sharedMaterial()->Name(), "ItemHighlight");
    EXPECT_TRUE(line->Enabled());
    // Fatal, because the next line reads a point by index.
    ASSERT_EQ(line->PositionCount(), 20);
    EXPECT_EQ(line->GetPosition(0), box->transform().Position());
    EXPECT_TRUE(canvas->Enabled());
    EXPECT_EQ(label->GetText(), "o");
    // The ring fades its opacity; its colour is the hand's.
    auto rgb = [](const engine::Color& c) { return Vector3(c.r, c.g, c.b); };
    EXPECT_EQ(rgb(label->Color()), rgb(ring->RingSelectedColor));
    const Vector3 toHead = (head.Position() - ringObject->transform().Position()).Normalized();
    // Both vectors have length one, so 0.999 allows the ring to face at most about 2.6 degrees
    // away from the head.
    EXPECT_GT(Vector3::Dot(ringObject->transform().Forward(), toHead), 0.999f);

    run.StepTo(35);
    EXPECT_EQ(renderer->sharedMaterial()->Name(), "ItemStandard");
    EXPECT_FALSE(line->Enabled());
    run.StepTo(50);
    EXPECT_EQ(rgb(label->Color()), rgb(ring->RingSecondarySelectedColor))
        << "the left hand would take it";

    // A fresh count, so that pulses from either hand finding the box earlier are not taken for the
    // grab's.
    const std::size_t beforeGrab = pulses();
    run.StepTo(61);
    EXPECT_EQ(run.Hand("Left")->HeldGrabbable.Get(), box);
    EXPECT_EQ(pulses(), beforeGrab + 1) << "the grab's pulse";
    EXPECT_FALSE(line->Enabled());
    EXPECT_FALSE(canvas->Enabled()) << "no ring while held";
    // Counts the audio sources that exist at this moment with the named clip, skipping those with
    // no clip. Exactly one means the sound was started once, not on every frame.
    auto soundsOf = [&](const char* clip) {
        int n = 0;
        for (auto* s : run.world.FindObjectsOfType<engine::AudioSource>())
            if (s->Clip() && s->Clip()->Name() == clip) ++n;
        return n;
    };
    EXPECT_EQ(soundsOf("GrabClick"), 1);
    run.StepTo(101);
    EXPECT_FALSE(box->BeingHeld);
    EXPECT_EQ(soundsOf("ReleaseClick"), 1);
}

TEST(SnapScene, TheHandModelChoiceIsStoredAndComesBackOnTheNextRun) {
    const std::filesystem::path settings = SettingsFile("hand-choice");
    // Removed only here and not between the two runs below, because the second has to start from
    // what the first stored.
    std::filesystem::remove(settings);
    // Reads the file afresh on each call, so it sees what the latest run wrote. If no run wrote
    // the file, the parse throws and the test fails.
    auto stored = [&] {
        std::ifstream in(settings);
        const nlohmann::json data = nlohmann::json::parse(in);
        return data["settings"]["HandSelection"]["int"].get<int>();
    };
    // Each run starts from the stored pair and clicks once: 0 -> 1, then 1 -> 0.
    vexa_test::ScriptedRunLog(kScene, Script("SnapHandModels"), 1.0f, SettingsName("hand-choice"));
    EXPECT_EQ(stored(), 1);
    vexa_test::ScriptedRunLog(kScene, Script("SnapHandModels"), 1.0f, SettingsName("hand-choice"));
    EXPECT_EQ(stored(), 0);

    Played run("SnapHandModels");
    auto* selector = run.Find<Vexa::HandModelSelector>("PlayerRig");
    run.StepTo(5);
    EXPECT_EQ(selector->SelectedIndex(), 0);
    // Kept past the click, which comes between frames 5 and 31, so the check below can see that
    // the model no longer chosen was switched off.
    engine::Transform* animated = selector->ActiveLeftModel();
    ASSERT_NE(animated, nullptr);
    EXPECT_EQ(animated->gameObject().Name(), "AnimatedHandsLeft");
    run.StepTo(31);
    EXPECT_EQ(selector->SelectedIndex(), 1);
    EXPECT_EQ(selector->ActiveRightModel()->gameObject().Name(), "PhysicalHandsRight");
    EXPECT_FALSE(animated->gameObject().ActiveSelf());
    // With the physical hands chosen, the hand controller must not be left holding an animator,
    // such as one from the model just switched off.
    EXPECT_FALSE(
        run.Find<Vexa::HandController>("PlayerRig/CameraRig/TrackingSpace/LeftHand")->HandAnimator);
}

}  // namespace
