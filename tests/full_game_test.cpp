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
    "[SCRIPT] Point at Norsk and pull the trigger",
    "[LANGUAGE] Saved: no (ID: 2). Loading scene: SceneSetHeightKeypad",
    "[SCRIPT] Type 172 on the keypad",
    "Height Saved: 172. Loading SceneDemo3...",
    "== scene PrepareU ==",
    "[SCRIPT] Stand tall and hold Y to calibrate",
    "VRAutoApplyScale: Settings Applied.",
    "[DEMO MANAGER] Started. Lang: no (ID: 2), Height: 172",
    "[SCRIPT] Walk through the fight door",
    "[SCENE] Loading Fight Scene: SceneCombatArena",
    "== scene SceneCombatArena ==",
    "[HEIGHT SETUP] Loading Player Height: 172cm (1.72m)",
    "[KICK MANAGER] Calibration Complete.",
};

// The fight's opening, shared by both endings: two spells cast by gestures into grunts, the
// sticks walking the player through the ember pit into the boss zone, the fists on the boss, a
// duck under a swing and a Fireball thrown at the boss.
const std::vector<std::string> kOpening = {
    "[SCRIPT] Raise the right fist over the head for a LightBlast",
    "[BRIDGE] Predator hit by LightBlast. Damage applied: 75",
    "[SCRIPT] Raise the left fist over the head for an IceShard",
    "[BRIDGE] Predator hit by IceShard. Damage applied: 30",
    "[SCRIPT] Turn to the east and walk to the ember pit",
    "[HAND] Hit Type: FIST | Damage: 15",
    "[SCRIPT] Walk south into the ember pit",
    "[SCRIPT] Stand in the ember pit",
    "[SCRIPT] Walk into the boss zone",
    "[TRIGGER] Player entered zone: BossZone",
    "[SCRIPT] Fight the boss",
    "[SCRIPT] Duck under the next swing",
    "[SCRIPT] Stand up again",
    "[SCRIPT] Open the right hand to throw its Fireball at the boss",
    "[MAGIC] Hit BOSS ",
};

void ExpectInOrder(const std::string& log, const std::vector<std::string>& lines) {
    std::size_t from = 0;
    for (const std::string& line : lines) {
        const std::size_t at = log.find(line, from);
        ASSERT_NE(at, std::string::npos) << "missing, or out of order: " << line << "\n" << log;
        from = at + line.size();
    }
}

// The road and the opening, then `rest` in order after them.
void ExpectFightThen(const std::string& log, const std::vector<std::string>& rest) {
    std::vector<std::string> lines = kRoad;
    lines.insert(lines.end(), kOpening.begin(), kOpening.end());
    lines.insert(lines.end(), rest.begin(), rest.end());
    ExpectInOrder(log, lines);
}

// The ducked head lets every swing go by: nothing lands between going down and standing up.
void ExpectTheDuckDodges(const std::string& log) {
    const std::size_t down = log.find("[SCRIPT] Duck under the next swing");
    const std::size_t up = log.find("[SCRIPT] Stand up again");
    ASSERT_NE(down, std::string::npos);
    ASSERT_NE(up, std::string::npos);
    EXPECT_EQ(Count(log.substr(down, up - down), "[PLAYER HIT]"), 0);
    EXPECT_GT(Count(log.substr(0, down), "[PLAYER HIT]"), 0) << "the swings were landing before";
}

// Language, keypad height, calibration, the hub and the fight door; in the arena the opening,
// then the player lowers the hands and stands while the boss and the grunts beat them down, and
// the session ends in the game-over scene with its results stored.
TEST_F(FullGame, PlayingToDefeatEndsInTheGameOverSceneTheSameWayEachTime) {
    const Outcome first = PlayThrice("PlayToDefeat.json", 110.0f);
    EXPECT_EQ(first.finalScene, "SceneGameOver") << first.log;
    ExpectFightThen(first.log, {
                                   "[SCRIPT] Lower the hands and stand",
                                   "[PLAYER HIT] Hit on: ",
                                   "[GAME MANAGER] Player HP 0 -> GAME OVER",
                                   "[DATA SAVED] Level: CombatArena | Victory: False | Score: 1655",
                                   "== scene SceneGameOver ==",
                                   "state hash ",
                               });
    ExpectTheDuckDodges(first.log);
    EXPECT_EQ(first.log.find("Time Out"), std::string::npos);
    {
        engine::SettingsStore stored(settings);
        EXPECT_EQ(stored.GetInt("Survived", -1), 0);
        EXPECT_EQ(stored.GetString("LastLevel"), "CombatArena");
        EXPECT_EQ(stored.GetInt("LastSessionScore", -1), 1655);
        EXPECT_FLOAT_EQ(stored.GetFloat("LifeLeft", -1.0f), 0.0f);
        // Died before the 300 s session ran out.
        const float timeLeft = stored.GetFloat("TimeLeft", -1.0f);
        EXPECT_GT(timeLeft, 0.0f);
        EXPECT_LT(timeLeft, 300.0f);
        EXPECT_EQ(stored.GetInt("PlayerHeight", -1), 172);
    }
}

// The same road and opening; then the fists, a sweep of the foot's tracker kicking the boss and
// the grunts, and the player, hit but alive, outlasts the 300 s session: a survival session's
// time-out is a victory.
TEST_F(FullGame, PlayingToVictoryOutlastsTheSessionTheSameWayEachTime) {
    const Outcome first = PlayThrice("PlayToVictory.json", 320.0f);
    EXPECT_EQ(first.finalScene, "SceneVictory") << first.log;
    ExpectFightThen(first.log, {
                                   "[SCRIPT] Sweep the right foot round",
                                   "[KICK] Hit BOSS ",
                                   "[COMBO EXECUTED] Triple Kick | Bonus Score: 300",
                                   "[GAME MANAGER] Time Out (Challenge/Survival) -> VICTORY",
                                   "[DATA SAVED] Level: CombatArena | Victory: True | Score: 4085",
                                   "== scene SceneVictory ==",
                                   "state hash ",
                               });
    ExpectTheDuckDodges(first.log);
    EXPECT_EQ(Count(first.log, "[HAND] Hit Type: FIST | Damage: 15"), 56);
    EXPECT_EQ(Count(first.log, "Knockback + Combo applied."), 11);
    EXPECT_EQ(Count(first.log, "[MAGIC] Hit "), 3);
    EXPECT_EQ(first.log.find("Player HP 0"), std::string::npos);
    engine::SettingsStore stored(settings);
    EXPECT_EQ(stored.GetInt("Survived", -1), 1);
    EXPECT_EQ(stored.GetString("LastLevel"), "CombatArena");
    EXPECT_EQ(stored.GetInt("LastSessionScore", -1), 4085);
    EXPECT_EQ(stored.GetInt("HighScore", -1), 4085);
    EXPECT_FLOAT_EQ(stored.GetFloat("TimeLeft", -1.0f), 0.0f);
    const float life = stored.GetFloat("LifeLeft", -1.0f);
    EXPECT_GT(life, 0.0f);
    EXPECT_LT(life, 100.0f) << "the grunts, the boss and the ember pit landed hits";
}

}  // namespace
