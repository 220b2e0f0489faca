// The whole game played by a script from its first scene to an end scene, repeatably: the same
// script and seed give one log and one final state each time.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "apps/vexa/runner.h"
#include "engine/scene/content.h"
#include "engine/storage/settings_store.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    std::string log;
    std::string finalScene;
    std::uint64_t hash = 0;
};

struct FullGame : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("vexa-full-game-" + std::to_string(::getpid()));
    fs::path settings = dir / "settings.json";
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    Outcome Play(const char* script, float seconds) {
        fs::remove(settings);  // every run starts from no stored settings
        vexa_app::RunOptions options;
        options.inputFile = (engine::Content::DefaultFolder() / "input" / script).string();
        options.settingsFile = settings.string();
        options.seconds = seconds;
        options.seed = 7;
        options.stateHash = true;
        std::ostringstream out, err;
        const vexa_app::RunResult result = vexa_app::Run(options, out, err);
        EXPECT_EQ(result.exitCode, 0) << err.str();
        return {out.str(), result.finalScene, result.stateHash};
    }
    // The first of three runs, the other two checked against it byte for byte.
    Outcome PlayThrice(const char* script, float seconds) {
        const Outcome first = Play(script, seconds);
        EXPECT_NE(first.log.find("state hash "), std::string::npos);
        for (int again = 0; again < 2; ++again) {
            const Outcome next = Play(script, seconds);
            EXPECT_EQ(next.log, first.log);
            EXPECT_EQ(next.hash, first.hash);
            EXPECT_EQ(next.finalScene, first.finalScene);
        }
        return first;
    }
};

int Count(const std::string& log, const std::string& fragment) {
    int n = 0;
    for (auto at = log.find(fragment); at != std::string::npos; at = log.find(fragment, at + 1))
        ++n;
    return n;
}

// The road into the arena, shared by both endings.
const std::vector<std::string> kRoad = {
    "== scene SceneLanguage ==",
    "[LANGUAGE] Saved: no (ID: 2). Loading scene: SceneSetHeightKeypad",
    "Height Saved: 172. Loading SceneDemo3...",
    "== scene PrepareU ==",
    "VRAutoApplyScale: Settings Applied.",
    "[DEMO MANAGER] Started. Lang: no (ID: 2), Height: 172",
    "[SCENE] Loading Fight Scene: SceneCombatArena",
    "== scene SceneCombatArena ==",
    "[HEIGHT SETUP] Loading Player Height: 172cm (1.72m)",
    "[KICK MANAGER] Calibration Complete.",
};

void ExpectInOrder(const std::string& log, const std::vector<std::string>& lines) {
    std::size_t from = 0;
    for (const std::string& line : lines) {
        const std::size_t at = log.find(line, from);
        ASSERT_NE(at, std::string::npos) << "missing, or out of order: " << line << "\n" << log;
        from = at + line.size();
    }
}

// The road into the arena, then `arena` in order after it.
void ExpectRoadThen(const std::string& log, std::vector<std::string> arena) {
    std::vector<std::string> lines = kRoad;
    lines.insert(lines.end(), arena.begin(), arena.end());
    ExpectInOrder(log, lines);
}

// Language, keypad height, calibration, the hub and the fight door; in the arena the trackers
// calibrate, the grunts beat the player down and the session ends in the game-over scene with
// its results stored.
TEST_F(FullGame, PlayingToDefeatEndsInTheGameOverSceneTheSameWayEachTime) {
    const Outcome first = PlayThrice("PlayToDefeat.json", 100.0f);
    EXPECT_EQ(first.finalScene, "SceneGameOver") << first.log;
    ExpectRoadThen(first.log, {
                                  "[PLAYER HIT] Hit on: ",
                                  "[GAME MANAGER] Player HP 0 -> GAME OVER",
                                  "[DATA SAVED] Level: CombatArena | Victory: False | Score: 0",
                                  "== scene SceneGameOver ==",
                                  "state hash ",
                              });
    EXPECT_EQ(first.log.find("Time Out"), std::string::npos);
    {
        engine::SettingsStore stored(settings);
        EXPECT_EQ(stored.GetInt("Survived", -1), 0);
        EXPECT_EQ(stored.GetString("LastLevel"), "CombatArena");
        EXPECT_EQ(stored.GetInt("LastSessionScore", -1), 0);
        EXPECT_FLOAT_EQ(stored.GetFloat("LifeLeft", -1.0f), 0.0f);
        // Died before the 300 s session ran out.
        const float timeLeft = stored.GetFloat("TimeLeft", -1.0f);
        EXPECT_GT(timeLeft, 0.0f);
        EXPECT_LT(timeLeft, 300.0f);
        EXPECT_EQ(stored.GetInt("PlayerHeight", -1), 172);
    }
}

// The same road; in the arena the swung fists, a sweep of the foot's tracker, a Fireball thrown
// into a grunt and the baton taken off the floor beat the grunts back, and the player, hit but
// alive, outlasts the 300 s session: a survival session's time-out is a victory.
TEST_F(FullGame, PlayingToVictoryOutlastsTheSessionTheSameWayEachTime) {
    const Outcome first = PlayThrice("PlayToVictory.json", 320.0f);
    EXPECT_EQ(first.finalScene, "SceneVictory") << first.log;
    ExpectRoadThen(first.log, {
                                  "[HAND] Hit Type: FIST | Damage: 15",
                                  "[PLAYER HIT] Hit on: ",
                                  "[KICK] Hit ",
                                  // The orb's spell damage, then its magic (40 at the combo's 1.2).
                                  "[BRIDGE] Predator hit by Fireball. Damage applied: 50",
                                  "[MAGIC] Hit ",
                                  " for 48 damage",
                                  "[WEAPON] Hit ",
                                  " for 20 damage!",
                                  "[GAME MANAGER] Time Out (Challenge/Survival) -> VICTORY",
                                  "[DATA SAVED] Level: CombatArena | Victory: True | Score: 2155",
                                  "== scene SceneVictory ==",
                                  "state hash ",
                              });
    EXPECT_EQ(Count(first.log, "[HAND] Hit Type: FIST | Damage: 15"), 37);
    EXPECT_EQ(Count(first.log, "Knockback + Combo applied."), 7);
    EXPECT_EQ(Count(first.log, "[MAGIC] Hit "), 1);
    EXPECT_EQ(Count(first.log, "[WEAPON] Hit "), 4);
    EXPECT_EQ(first.log.find("Player HP 0"), std::string::npos);
    engine::SettingsStore stored(settings);
    EXPECT_EQ(stored.GetInt("Survived", -1), 1);
    EXPECT_EQ(stored.GetString("LastLevel"), "CombatArena");
    EXPECT_EQ(stored.GetInt("LastSessionScore", -1), 2155);
    EXPECT_EQ(stored.GetInt("HighScore", -1), 2155);
    EXPECT_FLOAT_EQ(stored.GetFloat("TimeLeft", -1.0f), 0.0f);
    const float life = stored.GetFloat("LifeLeft", -1.0f);
    EXPECT_GT(life, 0.0f);
    EXPECT_LT(life, 100.0f) << "the grunts landed hits";
}

}  // namespace
