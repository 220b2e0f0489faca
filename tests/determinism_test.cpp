// The same run, repeated in one process, gives the same log and the same final state: nothing
// that outlives a world (counters, caches, the wall clock) reaches a run.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "apps/vexa/runner.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/content.h"
#include "engine/storage/settings_store.h"
#include "engine/testing/state_hash.h"
#include "engine/testing/test_world.h"

namespace {

namespace fs = std::filesystem;

// RunOnce fills this by position, so the fields must keep their order. err only explains a failed
// first run and is not compared.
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
    // Testing the first character means an empty name leaves inputFile at its default, while
    // "RigWalk.json" becomes input/RigWalk.json under the content folder. script must not be null.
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
        {"SceneSnapTest", "SnapHolsterPistol.json", 3.0f},
        {"SceneSnapTest", "SnapShelfAuto.json", 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.script);
        const Outcome first = RunOnce(c.scene, c.script, c.seconds, settings);
        // A failed run stops the test here: two runs that fail alike could have equal logs and
        // hashes.
        ASSERT_EQ(first.code, 0) << first.err;
        // Shows that the hash was really produced. Without this, two hashes left at one default
        // value would compare equal and prove nothing.
        EXPECT_NE(first.log.find("state hash "), std::string::npos) << first.log;
        for (int again = 0; again < 2; ++again) {
            const Outcome next = RunOnce(c.scene, c.script, c.seconds, settings);
            EXPECT_EQ(next.log, first.log);
            EXPECT_EQ(next.hash, first.hash);
        }
    }
    fs::remove(settings);
}

// --loop starts the fight again each time it ends, and the fights repeat exactly: the same
// log each round, the same end state on every run.
TEST(Determinism, ALoopingArenaStartsEachFightAgainTheSameWay) {
    const fs::path dir = fs::temp_directory_path() / "vexa-determinism-loop";
    fs::create_directories(dir);
    nlohmann::json scene = nlohmann::json::parse(
        std::ifstream(engine::Content::DefaultFolder() / "scenes" / "SceneCombatArena.json"));
    for (auto& object : scene["objects"]) {
        // On a non-const json object, operator[] inserts a null for a missing key, so without this
        // check the written scene would gain a null "components" entry.
        if (!object.contains("components")) continue;
        for (auto& component : object["components"]) {
            if (component["type"] == "VRGameManager") {
                component["sessionDuration"] = 4;
                component["endSceneLoadDelay"] = 1;
            }
        }
    }
    const fs::path file = dir / "SceneCombatArena.json";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // run() uses it.
    std::ofstream(file) << scene.dump();

    const auto run = [&] {
        vexa_app::RunOptions options;
        options.scene = file.string();
        // With rounds of about 4 + 1 = 5 s, 16 s holds three and leaves about 1 s: enough to log
        // the start of a fourth, not its end.
        options.seconds = 16.0f;
        options.loop = true;
        options.stateHash = true;
        options.settingsFile = (dir / "settings.json").string();
        fs::remove(options.settingsFile);
        std::ostringstream out, err;
        const vexa_app::RunResult result = vexa_app::Run(options, out, err);
        EXPECT_EQ(result.exitCode, 0) << err.str();
        return out.str();
    };
    const std::string log = run();
    // Rounds of 4 s of fight and 1 s before the victory scene: three whole rounds, a fourth begun.
    const std::string round = "== scene SceneVictory ==\n== scene SceneCombatArena ==\n";
    std::size_t rounds = 0;
    // The two headers must be adjacent lines to match, so a round counts only if nothing is logged
    // between them. Searching on from at + 1 keeps find from returning the same match again.
    for (std::size_t at = log.find(round); at != std::string::npos; at = log.find(round, at + 1))
        ++rounds;
    EXPECT_EQ(rounds, 3u) << log;
    // The first round also sets the world's fixed step (and says so); the later ones match.
    std::vector<std::size_t> starts;
    for (std::size_t at = log.find("== scene SceneCombatArena =="); at != std::string::npos;
         at = log.find("== scene SceneCombatArena ==", at + 1))
        starts.push_back(at);
    // Must be fatal, as starts[3] is read below. Three completed rounds give four arena headers,
    // counting the first start.
    ASSERT_EQ(starts.size(), 4u) << log;
    // Each slice runs from one arena header up to the next, so this compares the second round with
    // the third. The fourth is cut off by the end of the run and cannot be compared this way.
    EXPECT_EQ(log.substr(starts[1], starts[2] - starts[1]),
              log.substr(starts[2], starts[3] - starts[2]));
    // The whole log is compared here, so the first and the unfinished fourth round must repeat
    // too.
    EXPECT_EQ(run(), log);
    fs::remove_all(dir);
}

// What the hash reads, and what it leaves to rounding.
TEST(StateHash, ChangesWithTheStateItCoversAndNotBelowItsRounding) {
    // A box at rest, afloat.
    const auto build = [](engine::TestWorld& world) {
        engine::GameObject* box = world.CreateGameObject("Box");
        // With gravity off the box does not fall during the frame stepped below, so worlds built
        // this way start from equal states.
        box->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
        world.StepFrames(1);
        return box;
    };
    engine::TestWorld world;
    build(world);
    const std::uint64_t base = engine::StateHash(world);
    // Hashing twice with no step between shows that taking the hash does not alter what it reads.
    EXPECT_EQ(engine::StateHash(world), base);

    struct Change {
        const char* what;
        void (*apply)(engine::TestWorld&, engine::GameObject&);
        bool changes;
    };
    const Change changes[] = {
        {"a move below 1e-4 m",
         [](engine::TestWorld&, engine::GameObject& go) {
             // 0.00003 m is 0.3 of the 1e-4 m named above, so it rounds back to 0, while the 0.001
             // m of the next case is ten such steps.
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
             // No frame is stepped after this, so the box has not moved and the velocity alone
             // must change the hash.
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
        // A new world for each change keeps the changes from adding up.
        engine::TestWorld fresh;
        engine::GameObject* go = build(fresh);
        // Also catches anything an earlier change left outside its own world, such as the stored
        // setting: the next world would then not start at base.
        ASSERT_EQ(engine::StateHash(fresh), base);
        c.apply(fresh, *go);
        EXPECT_EQ(engine::StateHash(fresh) != base, c.changes) << engine::StateText(fresh);
    }
}

}  // namespace
