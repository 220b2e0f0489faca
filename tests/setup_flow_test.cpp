#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "apps/vexa/runner.h"
#include "engine/scene/content.h"
#include "engine/storage/settings_store.h"

namespace {

namespace fs = std::filesystem;

// The set-up scenes as they ship, played by the content input scripts with the stand-in pointer
// rig: the right controller turns towards a button and pulls the trigger.
struct SetupFlow : ::testing::Test {
    // A folder of this test's own: ctest runs the cases side by side.
    fs::path dir = fs::temp_directory_path() /
                   ("vexa-setup-flow-" +
                    std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                    "-" + std::to_string(::getpid()));
    fs::path settings = dir / "settings.json";
    std::string log;

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // No script plays nothing; no seconds runs the runner's default 10 s.
    vexa_app::RunResult Play(const char* scene, const char* script, std::optional<float> seconds) {
        vexa_app::RunOptions options;
        options.scene = scene;
        if (script) {
            options.inputFile = (engine::Content::DefaultFolder() / "input" / script).string();
        }
        options.settingsFile = settings.string();
        options.seconds = seconds;
        std::ostringstream out, err;
        const vexa_app::RunResult result = vexa_app::Run(options, out, err);
        log = out.str();
        EXPECT_EQ(result.exitCode, 0) << err.str();
        return result;
    }
    std::size_t At(const std::string& line) const { return log.find(line); }
    // Each line found, after the one before it.
    void ExpectInOrder(const std::vector<std::string>& lines) const {
        std::size_t from = 0;
        for (const std::string& line : lines) {
            const std::size_t at = log.find(line, from);
            ASSERT_NE(at, std::string::npos) << "missing, or out of order: " << line << "\n" << log;
            from = at + line.size();
        }
    }
};

TEST_F(SetupFlow, PointingAtALanguageStoresItAndTheHeightScenesSpeakIt) {
    const vexa_app::RunResult result = Play("SceneLanguage", "PickLanguage.json", 4.0f);
    EXPECT_EQ(result.finalScene, "SceneSetHeightKeypad");
    EXPECT_NE(At("[LANGUAGE] Saved: no (ID: 2). Loading scene: SceneSetHeightKeypad"),
              std::string::npos)
        << log;
    {
        engine::SettingsStore after(settings);
        EXPECT_EQ(after.GetInt("SelectedLanguageInt", -1), 2);
        EXPECT_EQ(after.GetString("SelectedLanguageStr"), "no");
    }

    // The text-field height scene, the other way to enter a height, speaks the stored language.
    Play("SceneSetHeight", nullptr, 3.0f);
    const auto loaded = At("[HEIGHT SETUP] Loaded Language: no (ID: 2)");
    const auto welcome = At("[HEIGHT SETUP] Playing audio index: 2");
    ASSERT_NE(loaded, std::string::npos) << log;
    ASSERT_NE(welcome, std::string::npos) << log;
    EXPECT_LT(loaded, welcome);
    EXPECT_EQ(log.find("Button Label array missing"), std::string::npos);
}

TEST_F(SetupFlow, TypingAHeightOnTheKeypadReplacesTheStoredOne) {
    {
        engine::SettingsStore before(settings);
        before.SetInt("PlayerHeight", 180);
        ASSERT_TRUE(before.Save());
    }
    Play("SceneSetHeightKeypad", "TypeHeightKeypad.json", 4.0f);
    EXPECT_NE(At("Height Saved: 172. Loading SceneDemo3..."), std::string::npos) << log;
    EXPECT_EQ(log.find("Validation Failed"), std::string::npos) << log;
    EXPECT_EQ(engine::SettingsStore(settings).GetInt("PlayerHeight", -1), 172);
}

// The text-field height scene typed on its in-world keyboard: selecting the field brings the
// keyboard up, backspace takes a digit back, and the confirmed height is stored. Each run starts
// from no settings, so both print the same log.
TEST_F(SetupFlow, TypingAHeightOnTheKeyboardStoresItTheSameWayEachTime) {
    const auto run = [&] {
        fs::remove(settings);
        Play("SceneSetHeight", "TypeHeightKeyboard.json", 3.5f);
        return log;
    };
    const std::string first = run();
    ExpectInOrder({"[SCRIPT] Type 1\n1\n", "[SCRIPT] Type 8\n18\n", "[SCRIPT] Backspace\n1\n",
                   "[SCRIPT] Type 7\n17\n", "[SCRIPT] Type 2\n172\n",
                   "[HEIGHT SETUP] Validating legacy input: '172'",
                   "[HEIGHT SETUP] Height valid (172cm). Loading: SceneDemo3"});
    EXPECT_EQ(engine::SettingsStore(settings).GetInt("PlayerHeight", -1), 172);
    EXPECT_EQ(run(), first);
}

// The game from its first scene: a language, a height on the keypad, the hub sending the player
// to calibrate first, the narration stepped by both hands, and the walk through the fight door.
TEST_F(SetupFlow, PlaysFromTheLanguageSceneIntoTheFight) {
    const vexa_app::RunResult result = Play("", "PlayToTheFight.json", 6.0f);
    EXPECT_EQ(result.finalScene, "SceneCombatArena") << log;
    ExpectInOrder({
        "== scene SceneLanguage ==",
        "[LANGUAGE] Saved: no (ID: 2). Loading scene: SceneSetHeightKeypad",
        "Height Saved: 172. Loading SceneDemo3...",
        "== scene SceneDemo3 ==",
        "== scene PrepareU ==",
        "VRAutoApplyScale: Settings Applied.",
        "== scene SceneDemo3 ==",
        "[DEMO MANAGER] Started. Lang: no (ID: 2), Height: 172, Playlist Size: 3",
        "[TRIGGER] Hand detected in NEXT zone: NextZone",
        "[AUDIO] Playing track index: 1",
        "[TRIGGER] Hand detected in NEXT zone: NextZone",
        "[AUDIO] Playing track index: 2",
        "[TRIGGER] Hand detected in BACK zone: BackZone",
        "[AUDIO] Playing track index: 1",
        "[TRIGGER] Object with tag 'Player' detected. Loading Fight...",
        "[SCENE] Loading Fight Scene: SceneCombatArena",
        "== scene SceneCombatArena ==",
        "[HEIGHT SETUP] Loading Player Height: 172cm (1.72m)",
    });
    EXPECT_EQ(log.find("Already at"), std::string::npos);
    EXPECT_EQ(log.find("prefs missing"), std::string::npos);

    engine::SettingsStore after(settings);
    EXPECT_EQ(after.GetInt("SelectedLanguageInt", -1), 2);
    EXPECT_EQ(after.GetInt("PlayerHeight", -1), 172);
    EXPECT_NEAR(after.GetFloat("VR_ScaleFactor"), 1.76f / 1.6f, 1e-4f);  // headset over eye level
}

// `vexa run` with no scene starts the game at its first scene and runs it cleanly.
TEST_F(SetupFlow, TheRunnerStartsAtTheLanguageScene) {
    const vexa_app::RunResult result = Play("", nullptr, std::nullopt);
    EXPECT_EQ(result.finalScene, "SceneLanguage");
    EXPECT_EQ(result.frames, 720);
    EXPECT_EQ(log.find("Error"), std::string::npos) << log;
}

}  // namespace
