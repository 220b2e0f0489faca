#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "apps/vexa/runner.h"

namespace {

namespace fs = std::filesystem;

struct Output {
    int code;
    std::string out;
    std::string err;
};

Output RunScene(vexa_app::RunOptions options) {
    std::ostringstream out, err;
    const auto result = vexa_app::Run(options, out, err);
    return {result.exitCode, out.str(), err.str()};
}

vexa_app::RunOptions Options(std::string scene, const fs::path& settings) {
    vexa_app::RunOptions o;
    o.scene = std::move(scene);
    o.settingsFile = settings.string();
    return o;
}

struct RunnerTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() /
                   ("vexa-runner-" +
                    std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(RunnerTest, DemoSceneRunsToItsOwnEndTheSameEveryTime) {
    const Output first = RunScene(Options("SceneDemo", dir / "settings.json"));
    EXPECT_EQ(first.code, 0) << first.err;
    EXPECT_NE(first.out.find("[DEMO] Fountain 'Fountain' starts: 4 sparks every 0.25 s"),
              std::string::npos);
    EXPECT_NE(first.out.find("[DEMO] Spark 4 at (-2.00, 1.00, 0.00) for 0.5 s"), std::string::npos);
    EXPECT_NE(first.out.find("[DEMO] Herald heard: 4 sparks"), std::string::npos);
    EXPECT_EQ(first.out.find("<color"), std::string::npos);  // no terminal: tags stripped
    const Output second = RunScene(Options("SceneDemo", dir / "settings.json"));
    EXPECT_EQ(first.out, second.out);
}

TEST_F(RunnerTest, NoSceneRunsTheProjectDefault) {
    const Output out = RunScene(Options("", dir / "settings.json"));
    EXPECT_EQ(out.code, 0) << out.err;
    EXPECT_EQ(out.out.rfind("== scene SceneDemo ==", 0), 0u) << out.out;
}

TEST_F(RunnerTest, BadArgumentsFilesAndScenesFailClearly) {
    Output unknown = RunScene(Options("NoSuchScene", dir / "s.json"));
    EXPECT_EQ(unknown.code, 2);
    EXPECT_NE(unknown.err.find("unknown scene 'NoSuchScene'"), std::string::npos);

    std::ofstream(dir / "Broken.json")
        << R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})";
    Output broken = RunScene(Options((dir / "Broken.json").string(), dir / "s.json"));
    EXPECT_EQ(broken.code, 1);
    EXPECT_NE(broken.err.find("Broken.json: object 'A', component 'Nope': unknown component type"),
              std::string::npos)
        << broken.err;

    auto rate = Options("SceneDemo", dir / "s.json");
    rate.rate = 0.0f;
    EXPECT_EQ(RunScene(rate).code, 2);
}

TEST_F(RunnerTest, SceneFilesFindTemplatesBesideThemAndFramesBoundTheRun) {
    fs::create_directories(dir / "templates");
    std::ofstream(dir / "templates" / "Local.json") << R"({"name": "Local"})";
    std::ofstream(dir / "Here.json")
        << R"({"objects": [{"name": "Fountain", "components": [{"type": "SparkFountain",
             "interval": 0.1, "count": 2, "spark": "Spark", "quitWhenDone": false}]},
             {"name": "L", "template": "Local"}]})";
    auto options = Options((dir / "Here.json").string(), dir / "s.json");
    options.frames = 36;  // half a second at 72 Hz
    const Output out = RunScene(options);
    EXPECT_EQ(out.code, 0) << out.err;
    EXPECT_NE(out.out.find("Spark 2"), std::string::npos);
}

TEST(RichText, ColoursOnATerminalStrippedElsewhere) {
    EXPECT_EQ(vexa_app::RenderRichText("<color=cyan>[BRIDGE]</color> ok", false), "[BRIDGE] ok");
    EXPECT_EQ(vexa_app::RenderRichText("<color=cyan>[BRIDGE]</color> ok", true),
              "\x1b[36m[BRIDGE]\x1b[0m ok");
    EXPECT_EQ(vexa_app::RenderRichText("<color=#ff0000>x</color>", true),
              "\x1b[38;2;255;0;0mx\x1b[0m");
    EXPECT_EQ(vexa_app::RenderRichText("<color=#zz>x</color>", true), "\x1b[0mx\x1b[0m");
    // Only the known tags are markup; anything else is text.
    EXPECT_EQ(vexa_app::RenderRichText("a <3 b <hp=5> <b>c</b> <", false), "a <3 b <hp=5> c <");
}

}  // namespace
