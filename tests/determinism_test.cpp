// The same run, repeated in one process, gives the same log and the same final state: nothing
// that outlives a world (counters, caches, the wall clock) reaches a run.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "apps/vexa/runner.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/content.h"
#include "engine/storage/settings_store.h"
#include "engine/testing/state_hash.h"
#include "engine/testing/test_world.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    std::string log;
    std::string err;
    int code = 0;
    std::uint64_t hash = 0;
};

Outcome RunOnce(const char* scene, const char* script, float seconds, const fs::path& settings) {
    fs::remove(settings);  // each run starts from the same stored settings: none
    vexa_app::RunOptions options;
    options.scene = scene;
    if (*script) options.inputFile = (engine::Content::DefaultFolder() / "input" / script).string();
    options.seconds = seconds;
    options.seed = 11;
    options.settingsFile = settings.string();
    options.stateHash = true;
    std::ostringstream out, err;
    const vexa_app::RunResult result = vexa_app::Run(options, out, err);
    return {out.str(), err.str(), result.exitCode, result.stateHash};
}

struct Case {
    const char* scene;
    const char* script;
    float seconds;
};

TEST(Determinism, ThreeRunsOfAScenePrintOneLogAndOneStateHash) {
    const fs::path settings = fs::temp_directory_path() / "vexa-determinism-settings.json";
    const Case cases[] = {
        {"SceneCombatArena", "", 30.0f},
        {"SceneLocomotionTest", "RigWalk.json", 3.0f},
        {"SceneLocomotionTest", "RigTurn.json", 3.0f},
        {"SceneLocomotionTest", "RigTeleport.json", 3.0f},
        {"SceneRigRoomA", "RigLoadScene.json", 3.0f},
        {"SceneGrabTest", "GrabPickUp.json", 3.0f},
        {"SceneGrabTest", "GrabDrop.json", 3.0f},
        {"SceneGrabTest", "GrabThrow.json", 3.0f},
        {"SceneGrabTest", "GrabSwapHands.json", 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.script);
        const Outcome first = RunOnce(c.scene, c.script, c.seconds, settings);
        ASSERT_EQ(first.code, 0) << first.err;
        EXPECT_NE(first.log.find("state hash "), std::string::npos) << first.log;
        for (int again = 0; again < 2; ++again) {
            const Outcome next = RunOnce(c.scene, c.script, c.seconds, settings);
            EXPECT_EQ(next.log, first.log);
            EXPECT_EQ(next.hash, first.hash);
        }
    }
    fs::remove(settings);
}

// What the hash reads, and what it leaves to rounding.
TEST(StateHash, ChangesWithTheStateItCoversAndNotBelowItsRounding) {
    // A box at rest, afloat.
    const auto build = [](engine::TestWorld& world) {
        engine::GameObject* box = world.CreateGameObject("Box");
        box->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
        world.StepFrames(1);
        return box;
    };
    engine::TestWorld world;
    build(world);
    const std::uint64_t base = engine::StateHash(world);
    EXPECT_EQ(engine::StateHash(world), base);

    struct Change {
        const char* what;
        void (*apply)(engine::TestWorld&, engine::GameObject&);
        bool changes;
    };
    const Change changes[] = {
        {"a move below 1e-4 m",
         [](engine::TestWorld&, engine::GameObject& go) {
             go.transform().SetPosition({0.00003f, 0, 0});
         },
         false},
        {"a move of 1 mm",
         [](engine::TestWorld&, engine::GameObject& go) {
             go.transform().SetPosition({0.001f, 0, 0});
         },
         true},
        {"a turn of 0.01 degrees",
         [](engine::TestWorld&, engine::GameObject& go) {
             go.transform().SetRotation(engine::Quaternion::Euler(0, 0.01f, 0));
         },
         true},
        {"a name", [](engine::TestWorld&, engine::GameObject& go) { go.SetName("Crate"); }, true},
        {"the active flag", [](engine::TestWorld&, engine::GameObject& go) { go.SetActive(false); },
         true},
        {"a velocity of 1 cm/s",
         [](engine::TestWorld&, engine::GameObject& go) {
             go.GetComponent<engine::Rigidbody>()->SetVelocity({0, 0.01f, 0});
         },
         true},
        {"a stored setting",
         [](engine::TestWorld&, engine::GameObject&) {
             engine::StoredSettings::SetInt("Level", 2);
         },
         true},
        {"a random draw", [](engine::TestWorld& w, engine::GameObject&) { w.Rng().NextU32(); },
         true},
        {"a new object",
         [](engine::TestWorld& w, engine::GameObject&) { w.CreateGameObject("Other"); }, true},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        engine::TestWorld fresh;
        engine::GameObject* go = build(fresh);
        ASSERT_EQ(engine::StateHash(fresh), base);
        c.apply(fresh, *go);
        EXPECT_EQ(engine::StateHash(fresh) != base, c.changes) << engine::StateText(fresh);
    }
}

}  // namespace
