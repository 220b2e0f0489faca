/*
 * Runs the combat arena through the runner with a shortened session and checks what a timed-out
 * challenge leaves behind. The fixture writes an edited copy of the content scene into its scratch
 * folder, and the test seeds a settings file there, runs the game on both, then reads the log and
 * the reopened settings.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "apps/vexa/runner.h"
#include "engine/storage/settings_store.h"
#include "tests/scripted_run.h"

namespace {

namespace fs = std::filesystem;

struct CombatArena : vexa_test::ScratchFolder {
    CombatArena() : ScratchFolder("vexa-session-arena") {}

    // The content arena as it stands, with its session manager told to run a short challenge.
    fs::path ShortChallenge(float seconds) {
        nlohmann::json scene = vexa_test::ContentScene("SceneCombatArena");
        const int managers =
            vexa_test::EditComponents(scene, "VRGameManager", [&](nlohmann::json& manager) {
                manager["sessionDuration"] = seconds;
                manager["isStoryMode"] = false;
            });
        // Guards the edit: with no match the scene would keep its own duration and mode. It is an
        // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
        EXPECT_EQ(managers, 1);
        return WriteScene(scene, "SceneCombatArena");
    }
};

TEST_F(CombatArena, AShortChallengeTimesOutSavesItsResultsAndMovesToTheVictoryScene) {
    const fs::path settings = dir / "settings.json";
    {
        // The scope ends this store before the run opens the same file. The 77 is a stale score
        // the run must replace with 0, while the 50 must survive because a score of 0 does not
        // beat it.
        engine::SettingsStore before(settings);
        before.SetInt("PlayerHeight", 180);
        before.SetInt("HighScore", 50);
        before.SetInt("CurrentSessionScore", 77);
        ASSERT_TRUE(before.Save());
    }

    vexa_app::RunOptions options;
    options.scene = ShortChallenge(4.0f).string();
    options.settingsFile = settings.string();
    options.seconds = 15.0f;  // 4 s of session, 10 s to the end scene, a second to spare
    std::ostringstream out, err;
    const vexa_app::RunResult result = vexa_app::Run(options, out, err);
    const std::string log = out.str();

    EXPECT_EQ(result.exitCode, 0) << err.str();
    EXPECT_EQ(result.finalScene, "SceneVictory");
    const auto at = [&](const char* line) { return log.find(line); };
    const auto height = at("[HEIGHT SETUP] Loading Player Height: 180cm (1.8m)");
    const auto timeOut = at("[GAME MANAGER] Time Out (Challenge/Survival) -> VICTORY");
    const auto saved = at("[DATA SAVED] Level: CombatArena | Victory: True | Score: 0");
    // Presence is checked before order, since npos is the largest size_t and a missing later line
    // would otherwise pass the less-than checks.
    ASSERT_NE(height, std::string::npos) << log;
    ASSERT_NE(timeOut, std::string::npos) << log;
    ASSERT_NE(saved, std::string::npos) << log;
    EXPECT_LT(height, timeOut);
    EXPECT_LT(timeOut, saved);
    EXPECT_EQ(log.find("<color"), std::string::npos);

    engine::SettingsStore after(settings);
    // The fallback of -1 differs from each expected number, so a key that was never written fails.
    EXPECT_EQ(after.GetInt("Survived", -1), 1);
    EXPECT_EQ(after.GetFloat("TimeLeft", -1.0f), 0.0f);
    EXPECT_EQ(after.GetFloat("LifeLeft", -1.0f), 100.0f);
    EXPECT_EQ(after.GetString("LastLevel"), "CombatArena");
    EXPECT_EQ(after.GetInt("CurrentSessionScore", -1), 0);
    EXPECT_EQ(after.GetInt("LastSessionScore", -1), 0);
    EXPECT_EQ(after.GetInt("HighScore", -1), 50);
}

}  // namespace
