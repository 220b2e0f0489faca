#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "apps/vexa/runner.h"
#include "core/rig/vexa_player_controller.h"
#include "engine/core/game_object.h"
#include "engine/input/input_script.h"
#include "engine/physics/character_controller.h"
#include "engine/scene/content.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/test_world.h"

namespace Vexa {
namespace {

using engine::Vector3;

constexpr float kMillimetre = 0.001f;
// A controller at rest keeps its skin (1 mm in the rig template) plus the sweep's own 1 mm of air
// under it.
constexpr float kRestGap = 0.002f;

// The locomotion scene (or another content scene) driven by one of the content input scripts,
// the way the runner plays them.
struct RigRun {
    engine::TestWorld world;
    engine::GameObject* rig = nullptr;

    explicit RigRun(const char* scene, const char* script) {
        EXPECT_TRUE(engine::SceneManager::Of(world).LoadNow(scene).IsValid());
        engine::PlayInputScript(world, engine::Content::DefaultFolder() / "input" / script);
        rig = world.FindObject("PlayerRig");
    }
    Vector3 Position() const { return rig->transform().Position(); }
    float Yaw() const { return rig->transform().EulerAngles().y; }
    // The capsule's lowest point.
    float Bottom() const {
        const auto* cc = rig->GetComponent<engine::CharacterController>();
        return Position().y + cc->Center().y - cc->Height() / 2.0f;
    }
};

void ExpectPose(const RigRun& run, Vector3 position, float bottom, float yaw) {
    EXPECT_NEAR(run.Position().x, position.x, kMillimetre);
    EXPECT_NEAR(run.Position().z, position.z, kMillimetre);
    EXPECT_NEAR(run.Bottom(), bottom, kMillimetre);
    EXPECT_NEAR(run.Yaw(), yaw, 0.01f);
}

TEST(RigLocomotion, OneSecondOfFullStickWalksTheWalkingSpeed) {
    RigRun run("SceneLocomotionTest", "RigWalk.json");
    ASSERT_NE(run.rig, nullptr);
    run.world.StepFrames(200);
    // 72 frames at 1.25 m/s, straight ahead, standing on the floor (top at 0).
    ExpectPose(run, {0.0f, 0.0f, 1.25f}, kRestGap, 0.0f);
    EXPECT_FALSE(run.world.Logged("rror"));
}

TEST(RigLocomotion, TwoPushesOfTheRightStickTurnNinetyDegreesInPlace) {
    RigRun run("SceneLocomotionTest", "RigTurn.json");
    run.world.StepFrames(120);
    ExpectPose(run, {0.0f, 0.0f, 0.0f}, kRestGap, 90.0f);
}

TEST(RigLocomotion, TheArcOntoAPadLandsOnItFacingItsWay) {
    RigRun run("SceneLocomotionTest", "RigTeleport.json");
    run.world.StepFrames(160);
    // The pad's top is at 0.05; it forces its own heading, 90 degrees.
    ExpectPose(run, {0.0f, 0.0f, 4.0f}, 0.05f + kRestGap, 90.0f);
    const auto* controller = run.rig->GetComponent<VexaPlayerController>();
    EXPECT_GT(controller->LastTeleportTime, 1.0f);
}

TEST(RigLocomotion, TheRigWalksUpStepsAndRampsButNotWallsAndFallsIntoThePit) {
    struct Case {
        const char* what;
        Vector3 start;
        float yaw;
        Vector3 end;      // x and z
        float bottom;     // where the capsule ends up standing
        float tolerance;  // contacts with edges and slopes are only good to the sweep's accuracy
    };
    const Case cases[] = {
        {"flat", {0, 1.1f, 0}, 0, {0, 0, 1.25f}, kRestGap, kMillimetre},
        {"a 15 cm step", {5, 1.1f, 3}, 0, {5, 0, 4.25f}, 0.15f + kRestGap, 0.005f},
        {"a 40 cm step is a wall",
         {5, 1.1f, 7},
         0,
         {5, 0, 8.0f - 0.1f - kRestGap},
         kRestGap,
         0.005f},
        {"the wall", {0, 1.1f, 13.8f}, 0, {0, 0, 14.9f - 0.1f - kRestGap}, kRestGap, 0.005f},
        {"into the pit", {9.5f, 1.1f, 5}, 90, {10.75f, 0, 5}, -2.0f + kRestGap, 0.005f},
    };
    for (const Case& c : cases) {
        RigRun run("SceneLocomotionTest", "RigWalk.json");
        run.rig->transform().SetPositionAndRotation(c.start,
                                                    engine::Quaternion::Euler(0, c.yaw, 0));
        run.world.StepFrames(200);
        EXPECT_NEAR(run.Position().x, c.end.x, c.tolerance) << c.what;
        EXPECT_NEAR(run.Position().z, c.end.z, c.tolerance) << c.what;
        EXPECT_NEAR(run.Bottom(), c.bottom, c.tolerance) << c.what;
    }
}

TEST(RigLocomotion, WalkingUpTheRampClimbsIt) {
    RigRun run("SceneLocomotionTest", "RigWalk.json");
    run.rig->transform().SetPosition({-5, 1.1f, 6});
    run.world.StepFrames(200);
    // The ramp rises at 20 degrees from z = 6.88; the rig ends well up it, on its surface.
    const float z = run.Position().z;
    EXPECT_GT(z, 7.0f);
    const float surface = (z - 6.883f) * 0.364f;
    EXPECT_NEAR(run.Bottom(), surface, 0.02f);
}

TEST(RigLocomotion, ArrivingOnTheExitPadLoadsTheOtherRoomBehindAFade) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "vexa-rig-rooms";
    fs::create_directories(dir);
    vexa_app::RunOptions options;
    options.scene = "SceneRigRoomA";
    options.settingsFile = (dir / "settings.json").string();
    options.inputFile = (engine::Content::DefaultFolder() / "input" / "RigLoadScene.json").string();
    options.seconds = 3.0f;
    std::ostringstream out, err;
    const vexa_app::RunResult result = vexa_app::Run(options, out, err);
    fs::remove_all(dir);
    EXPECT_EQ(result.exitCode, 0) << err.str();
    EXPECT_EQ(result.finalScene, "SceneRigRoomB") << out.str();
    EXPECT_NE(out.str().find("== scene SceneRigRoomB =="), std::string::npos);
    EXPECT_EQ(out.str().find("rror"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace Vexa
