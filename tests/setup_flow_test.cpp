#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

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

    vexa_app::RunResult Play(const char* scene, const char* script, float seconds) {
        vexa_app::RunOptions options;
        options.scene = scene;
        options.inputFile = (engine::Content::DefaultFolder() / "input" / script).string();
        options.settingsFile = settings.string();
        options.seconds = seconds;
        std::ostringstream out, err;
        const vexa_app::RunResult result = vexa_app::Run(options, out, err);
        log = out.str();
        EXPECT_EQ(result.exitCode, 0) << err.str();
        return result;
    }
    std::size_t At(const std::string& line) const { return log.find(line); }
};

TEST_F(SetupFlow, PointingAtALanguageStoresItAndTheHeightSceneSpeaksIt) {
    const vexa_app::RunResult result = Play("SceneLanguage", "PickLanguage.json", 4.0f);
    EXPECT_EQ(result.finalScene, "SceneSetHeight");
    const auto saved = At("[LANGUAGE] Saved: no (ID: 2). Loading scene: SceneSetHeight");
    const auto loaded = At("[HEIGHT SETUP] Loaded Language: no (ID: 2)");
    const auto welcome = At("[HEIGHT SETUP] Playing audio index: 2");
    ASSERT_NE(saved, std::string::npos) << log;
    ASSERT_NE(loaded, std::string::npos) << log;
    ASSERT_NE(welcome, std::string::npos) << log;
    EXPECT_LT(saved, loaded);
    EXPECT_LT(loaded, welcome);
    EXPECT_EQ(log.find("Button Label array missing"), std::string::npos);

    engine::SettingsStore after(settings);
    EXPECT_EQ(after.GetInt("SelectedLanguageInt", -1), 2);
    EXPECT_EQ(after.GetString("SelectedLanguageStr"), "no");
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

}  // namespace
