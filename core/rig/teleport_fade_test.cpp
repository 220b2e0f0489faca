/*
 * Checks covering and uncovering the view, scene loading behind the cover, and teleporting, in
 * simulated worlds advanced frame by frame. The fader and loader tests build a bare world with one
 * camera, while the teleport tests run a whole rig whose right hand is posed through device
 * values. Those mostly follow one order: let the rig settle, aim with the stick up, let the stick
 * go, then step frames and look at the rig, the marker or the cover. Setting a device value has no
 * effect until a frame is stepped.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/rig/rig_test_support.h"
#include "core/rig/scene_loader.h"
#include "engine/physics/box_collider.h"
#include "engine/scene/scene_manager.h"

namespace Vexa {
namespace {

using engine::Vector2;
using engine::Vector3;
using testing::Listening;
using testing::RigWorld;

TEST(ScreenFader, CoversAtItsSpeedAtSeventyTwoAndNinetyHertz) {
    struct Case {
        float rate, speed;
    };
    // None of these speeds reaches full cover in a whole number of steps, so the last step has to
    // be cut short at exactly 1. At 72 Hz and speed 10 a step is 0.139 and 1 / 0.139 = 7.2, hence
    // 8 steps.
    for (const Case c : {Case{72, 10}, Case{72, 5}, Case{90, 4}, Case{90, 7}}) {
        engine::TestWorld world(c.rate);
        engine::GameObject* camera = world.Spawn("Eye");
        camera->SetTag("MainCamera");
        auto* fader = camera->AddComponent<ScreenFader>();
        fader->FadeInSpeed = c.speed;
        world.StepFrames(1);
        // The cover is cleared first so that the count below starts at 0. Thirty frames are ample:
        // at 90 Hz and the default speed of 6 they are worth 2.0 of opacity.
        fader->SetFadeLevel(0.0f);
        world.StepFrames(30);
        ASSERT_FALSE(fader->Cover()->ActiveSelf()) << "uncovered, the cover is off";

        const float step = c.speed / c.rate;
        const int steps = static_cast<int>(std::ceil(1.0f / step));
        fader->DoFadeIn();  // one step at once, then one at the end of every frame
        EXPECT_TRUE(fader->Cover()->ActiveSelf());
        EXPECT_NEAR(fader->FadeLevel(), step, 1e-5f);
        // DoFadeIn has already made one step, so these frames bring the total to one short of
        // full. For 72 Hz and speed 10 that is 7 steps, or 0.97.
        world.StepFrames(steps - 2);
        EXPECT_LT(fader->FadeLevel(), 1.0f) << c.rate << " Hz, speed " << c.speed;
        world.StepFrames(1);
        EXPECT_EQ(fader->FadeLevel(), 1.0f) << c.rate << " Hz, speed " << c.speed;
    }
}

TEST(ScreenFader, TheLastCallWinsAndASecondFaderLeavesTheCameraAlone) {
    engine::TestWorld world;
    engine::GameObject* camera = world.Spawn("Eye");
    camera->SetTag("MainCamera");
    auto* fader = camera->AddComponent<ScreenFader>();
    world.StepFrames(1);
    // No frame passes between the two calls, so the first has made only its immediate step when
    // the second replaces it. If both kept running, the level might not fall in the next frame.
    fader->DoFadeIn();
    fader->DoFadeOut();
    const float level = fader->FadeLevel();
    world.StepFrames(1);
    EXPECT_LT(fader->FadeLevel(), level) << "uncovering from where it was";

    // The reference tests false as soon as AddComponent returns. The checks on the camera and the
    // first fader make sure that only the extra component went, not the object it was added to.
    const engine::Ref<ScreenFader> second = camera->AddComponent<ScreenFader>();
    EXPECT_FALSE(second) << "it goes at creation";
    world.StepFrames(1);
    EXPECT_TRUE(camera->Alive()) << "the camera object stays";
    EXPECT_TRUE(fader->Alive());
}

TEST(SceneLoader, TheLatestCallOfAFadeLoadsOnceAndWithoutTheFaderAtOnce) {
    engine::TestWorld world;
    engine::GameObject* camera = world.Spawn("Eye");
    camera->SetTag("MainCamera");
    auto* fader = camera->AddComponent<ScreenFader>();
    engine::GameObject* holder = world.Spawn("Loader");
    // The loader and the camera are marked to outlive scene changes, because the test goes on
    // using both after each load.
    engine::Object::DontDestroyOnLoad(holder);
    engine::Object::DontDestroyOnLoad(camera);
    auto* loader = holder->AddComponent<SceneLoader>();
    loader->loadSceneMode = engine::LoadSceneMode::Additive;
    std::vector<std::string> loaded;
    engine::SceneManager::OnSceneLoaded().Subscribe(
        [&](const engine::Scene& scene, engine::LoadSceneMode) { loaded.push_back(scene.name); });
    world.StepFrames(1);

    // The second call comes 0.2 s after the first and takes over its pending load. At 0.45 s
    // nothing may have loaded yet, and by 1.25 s only the second scene has, once.
    loader->LoadScene("SceneRigRoomA");
    world.StepSeconds(0.2f);
    loader->LoadScene("SceneRigRoomB");
    EXPECT_GT(fader->FadeLevel(), 0.9f) << "the first call covered the view";
    world.StepSeconds(0.25f);
    EXPECT_TRUE(loaded.empty()) << "nothing before the fade time";
    world.StepSeconds(0.8f);
    EXPECT_EQ(loaded, std::vector<std::string>{"SceneRigRoomB"});

    // A second apart, each call has a fade of its own.
    loader->LoadScene("SceneRigRoomA");
    world.StepSeconds(0.6f);
    EXPECT_EQ(loaded, (std::vector<std::string>{"SceneRigRoomB", "SceneRigRoomA"}));

    // With the fader off the long fade time must not matter: the scene is there after a single
    // frame rather than after 5 s.
    loader->UseSceenFader = false;
    loader->ScreenFadeTime = 5.0f;
    loader->LoadScene("InputDemo");
    world.StepFrames(1);
    EXPECT_EQ(loaded.back(), "InputDemo");
}

// Aims the right-hand arc (stick up) with the hand at `hand` turned by `euler`, for a few frames.
void Aim(RigWorld& rig, Vector3 hand, Vector3 euler, int frames = 3) {
    // Pose and stick are all set before the first frame runs, so the arc starts from the new pose.
    // They hold until set again, which lets a test step more frames with the arc still up.
    rig.Set(rig.right, testing::Usages::devicePosition, hand);
    rig.Set(rig.right, testing::Usages::deviceRotation, engine::Quaternion::Euler(euler));
    rig.Set(rig.right, testing::Usages::primary2DAxis, Vector2(0, 0.9f));
    rig.Frame(frames);
}

// Only lets the stick go; the caller has to step a frame before the teleporter notices.
void Release(RigWorld& rig) {
    rig.Set(rig.right, testing::Usages::primary2DAxis, Vector2(0, 0));
}

TEST(PlayerTeleport, TheArcReachesNoFurtherThanItsSegments) {
    // Straight down from 10 m up onto a ledge: 999 rays of 1 cm reach 9.99 m along the path.
    struct Case {
        float drop;
        bool hit;
    };
    // The two drops lie on either side of the 9.99 m reach, so one more or one less metre of path
    // would fail one of them.
    for (const Case c : {Case{9.9f, true}, Case{10.1f, false}}) {
        RigWorld rig(true, R"(, {"name": "Ledge", "position": [0, -100.5, 0],
                               "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]})");
        rig.Frame(20);
        Aim(rig, {0.2f, 1.2f, 0.2f}, {90, 0, 0}, 1);
        rig.Body().SetEnabled(false);  // keeps the body where it is while the floor is gone
        rig.world.FindObject("Floor")->SetActive(false);
        // Read after aiming, so the drop is measured from where the arc really begins.
        const Vector3 origin =
            rig.world.FindObject("PlayerRig/CameraRig/TrackingSpace/RightHandAnchor/TeleportBegin")
                ->transform()
                .Position();
        // The ledge is 1 m thick, so the extra 0.5 puts its top face, not its centre, at the
        // wanted drop.
        rig.world.FindObject("Ledge")->transform().SetPosition({0, origin.y - c.drop - 0.5f, 0});
        rig.Frame(2);
        EXPECT_EQ(rig.Teleport().HitCollider() != nullptr, c.hit) << c.drop;
        if (!c.hit) {
            EXPECT_EQ(rig.Teleport().PointCount(), 999);
        }
    }
}

TEST(PlayerTeleport, SpotsTheRigCannotStandOnAreRefusedUnlessTheyAreDestinations) {
    // A 2 m patch 3.3 m ahead, where the arc from the hand held level comes down.
    const auto patch = [](const char* components) {
        // The text passed in is appended after the collider, so it has to begin with a comma or be
        // empty. The patch's top face lies at 0.02 m, just above the floor, and it covers z from
        // 2.3 to 4.3.
        return std::string(R"(, {"name": "Patch", "position": [0, 0.01, 3.3], "components": [
                                 {"type": "BoxCollider", "size": [2, 0.02, 2]})") +
               components + "]}";
    };
    // The underside of the roof is at 0.95 m, which leaves 0.93 m above the patch, too little for
    // the rig to stand in.
    const std::string roof = R"(, {"name": "Roof", "position": [0, 1.0, 3.3],
        "components": [{"type": "BoxCollider", "size": [2, 0.1, 2]}]})";
    struct Case {
        const char* what;
        std::string scenery;
        bool valid;
    };
    // The last entry combines a refusing and an accepting component on one spot: the destination
    // has to win.
    const Case cases[] = {
        {"plain ground", patch(""), true},
        {"an invalid area", patch(R"(, {"type": "InvalidTeleportArea"})"), false},
        {"a grabbable", patch(R"(, {"type": "Grabbable"})"), false},
        {"no head room", patch("") + roof, false},
        {"a destination in an invalid area",
         patch(R"(, {"type": "InvalidTeleportArea"}, {"type": "TeleportDestination"})"), true},
    };
    for (const Case& c : cases) {
        RigWorld rig(true, c.scenery);
        rig.Frame(20);
        Aim(rig, {0.2f, 1.2f, 0.2f}, {0, 0, 0});
        EXPECT_EQ(rig.Teleport().Valid(), c.valid) << c.what;
        // The marker shows only where the player may land (as of the arc a frame before), and
        // goes when the spot stops being one or the arc goes.
        EXPECT_EQ(rig.Teleport().TeleportMarker->ActiveSelf(), c.valid) << c.what;
        // The mask is cleared and restored while the arc stays up, so the marker has to follow in
        // both directions. Two frames are stepped each time because it reflects the arc of the
        // frame before.
        const engine::LayerMask layers = rig.Teleport().ValidLayers;
        rig.Teleport().ValidLayers = 0;
        rig.Frame(2);
        EXPECT_EQ(rig.Teleport().TeleportMarker->ActiveSelf(), rig.Teleport().Valid()) << c.what;
        EXPECT_EQ(rig.Teleport().Valid(),
                  c.valid && c.scenery.find("Destination") != std::string::npos)
            << "only a destination is valid on no layers: " << c.what;
        rig.Teleport().ValidLayers = layers;
        rig.Frame(2);
        EXPECT_EQ(rig.Teleport().TeleportMarker->ActiveSelf(), c.valid) << c.what;
        Release(rig);
        rig.Frame(1);
        EXPECT_FALSE(rig.Teleport().TeleportMarker->ActiveSelf()) << c.what;
    }

    // With no valid layers only designated destinations are acceptable.
    for (const bool destination : {false, true}) {
        // Here the mask is empty from the start, so no earlier valid hit can influence the result.
        RigWorld rig(true, patch(destination ? R"(, {"type": "TeleportDestination"})" : ""));
        rig.Teleport().ValidLayers = 0;
        rig.Frame(20);
        Aim(rig, {0.2f, 1.2f, 0.2f}, {0, 0, 0});
        EXPECT_EQ(rig.Teleport().Valid(), destination);
    }
}

TEST(PlayerTeleport, WithoutAHeadsetThePlayerLandsOnTheFloorNotUnderIt) {
    for (bool worn : {true, false}) {
        RigWorld rig(worn);
        rig.Frame(30);
        rig.Teleport().TeleportDelay = 0.0f;
        rig.Teleport().TeleportPlayer({2, 1, 2}, engine::Quaternion::identity);
        rig.Frame(1);
        // Checked twice: right after the move the bottom must already be at floor height, and 30
        // frames later it must still rest there without having sunk or drifted sideways.
        EXPECT_NEAR(rig.Bottom(), 0.0f, 0.003f) << (worn ? "worn" : "no headset");
        rig.Frame(30);
        EXPECT_NEAR(rig.Bottom(), 0.002f, 0.001f) << (worn ? "worn" : "no headset");
        EXPECT_NEAR(rig.rig->transform().Position().x, 2.0f, 0.001f);
    }
}

TEST(PlayerTeleport, AReleaseFadesThenMovesAfterTheDelayAndASecondTeleportDuringTheFadeStillLands) {
    RigWorld rig;
    // Without this wait, the cover seen after the release could be left over from the scene load.
    rig.Frame(80);  // past the scene's own fade
    std::vector<std::string> order;
    Listening f(PlayerTeleport::OnBeforeTeleportFade, [&] { order.push_back("fade"); });
    Listening b(PlayerTeleport::OnBeforeTeleport, [&] { order.push_back("before"); });
    Listening a(PlayerTeleport::OnAfterTeleport, [&] { order.push_back("after"); });
    Aim(rig, {0.2f, 1.2f, 0.2f}, {0, 0, 0});
    ASSERT_TRUE(rig.Teleport().Valid());
    Release(rig);
    // One frame after the release only the fade has begun: the view is being covered, but the rig
    // has not moved and neither of the other events has been raised.
    rig.Frame(1);
    EXPECT_EQ(order, std::vector<std::string>{"fade"});
    EXPECT_GT(rig.Fader().FadeLevel(), 0.0f) << "covering at release";
    EXPECT_NEAR(rig.rig->transform().Position().z, 0.0f, 1e-3f);
    rig.Frame(15);  // 0.2 s
    EXPECT_EQ(order, (std::vector<std::string>{"fade", "before", "after"}));
    const float landedZ = rig.rig->transform().Position().z;
    EXPECT_GT(landedZ, 2.0f);

    // Again at once, while the view is still uncovering: the scripted move lands too.
    rig.Teleport().TeleportPlayer({-2, 1, 0}, engine::Quaternion::Euler(0, 90, 0));
    rig.Frame(20);
    EXPECT_NEAR(rig.rig->transform().Position().x, -2.0f, 1e-3f);
    EXPECT_NEAR(rig.rig->transform().EulerAngles().y, 90.0f, 0.01f);
    // The second teleport's own cover must also clear, down to exactly 0, and not be left partly
    // up by the overlapping fades.
    rig.Frame(40);
    EXPECT_EQ(rig.Fader().FadeLevel(), 0.0f) << "uncovered in the end";
}

// Unlike the delayed case, a single frame after the release is enough for the rig to have landed.
TEST(PlayerTeleport, WithNoDelayTheMoveHappensInTheFrameOfTheRelease) {
    RigWorld rig;
    rig.Teleport().TeleportDelay = 0.0f;
    rig.Frame(20);
    Aim(rig, {0.2f, 1.2f, 0.2f}, {0, 0, 0});
    Release(rig);
    rig.Frame(1);
    EXPECT_GT(rig.rig->transform().Position().z, 2.0f);
}

}  // namespace
}  // namespace Vexa
