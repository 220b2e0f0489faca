#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "apps/vexa/runner.h"
#include "engine/testing/file_size_limit.h"
#include "tests/scripted_run.h"

namespace {

namespace fs = std::filesystem;

using Output = vexa_test::CommandOutput;
using vexa_test::Command;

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
    EXPECT_EQ(out.out.rfind("== scene SceneLanguage ==", 0), 0u) << out.out;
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

TEST_F(RunnerTest, ArgumentsOutsideTheirRangesAreRefusedWithExitTwo) {
    const std::string settings = (dir / "s.json").string();
    const struct {
        std::vector<std::string> args;
        const char* message;  // on stderr
    } cases[] = {
        {{"--seconds", "inf"}, "--seconds must be a number above 0 and at most 86400"},
        {{"--seconds", "nan"}, "--seconds must be"},
        {{"--seconds", "1e30"}, "--seconds must be"},
        {{"--seconds", "0"}, "--seconds must be"},
        {{"--seconds", "86400.5"}, "--seconds must be"},
        {{"--seconds", "1s"}, "--seconds must be"},
        {{"--rate", "1e39"}, "--rate must be a number from 1 to 1000"},
        {{"--rate", "1e-45"}, "--rate must be"},
        {{"--rate", "0.999"}, "--rate must be"},
        {{"--rate", "1000.001"}, "--rate must be"},
        {{"--frames", "18446744073709551616"}, "--frames must be a whole number from 0 to"},
        {{"--frames", "100000001"}, "--frames must be"},
        {{"--frames", "-1"}, "--frames must be"},
        {{"--frames", "2.5"}, "--frames must be"},
        {{"--seed", "18446744073709551616"}, "--seed must be a whole number"},
        {{"--seed", "-1"}, "--seed must be"},
        {{"--no-such-option"}, "not expected"},
        {{"--seconds", "1", "--frames", "2"}, "excludes"},
        {{"--input", (dir / "missing.json").string()}, "does not exist"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"run", "SceneDemo", "--settings", settings};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Output out = Command(args);
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        EXPECT_EQ(out.code, 2);
        EXPECT_NE(out.err.find(c.message), std::string::npos) << out.err;
        EXPECT_EQ(out.out.find("[DEMO]"), std::string::npos) << "nothing ran";
    }
    EXPECT_EQ(Command({}).code, 2) << "no subcommand";
    EXPECT_EQ(Command({"--help"}).code, 0);

    // The ends of every range run.
    for (const std::vector<std::string>& edge : {
             std::vector<std::string>{"--rate", "1", "--frames", "1"},
             {"--rate", "1000", "--frames", "0"},
             {"--seconds", "0.001", "--seed", "18446744073709551615"},
         }) {
        std::vector<std::string> args = {"run", "SceneDemo", "--settings", settings, "--quiet"};
        args.insert(args.end(), edge.begin(), edge.end());
        const Output out = Command(args);
        EXPECT_EQ(out.code, 0) << edge.front() << " " << edge.back() << ": " << out.err;
    }
}

TEST_F(RunnerTest, ASettingsFileThatCanNeverBeWrittenIsRefusedBeforeTheRun) {
    fs::create_directories(dir / "folder");
    std::ofstream(dir / "plain") << "x";
    for (const fs::path& settings : {dir / "folder", dir / "plain" / "settings.json"}) {
        const Output out = RunScene(Options("SceneDemo", settings));
        EXPECT_EQ(out.code, 2) << settings;
        EXPECT_NE(out.err.find("stored-settings file can't be written"), std::string::npos)
            << out.err;
        EXPECT_EQ(out.out, "") << "the scene never started";
    }
}

TEST_F(RunnerTest, AFailedSaveIsReportedOnStandardErrorEvenWhenQuiet) {
    auto options = Options("SceneDemo", dir / "settings.json");
    options.quiet = true;
    options.frames = 1;
    Output out;
    {
        const engine::FileSizeLimit limit(8);  // the check's empty scratch file still fits
        out = RunScene(options);
    }
    EXPECT_EQ(out.code, 1);
    EXPECT_NE(out.err.find("could not save the stored settings"), std::string::npos) << out.err;
    EXPECT_NE(out.err.find((dir / "settings.json").string()), std::string::npos) << out.err;
}

// A content folder of its own for the length of a test.
class ContentFolder {
public:
    explicit ContentFolder(const fs::path& folder) {
        if (const char* old = std::getenv("VEXA_CONTENT")) saved_ = old;
        ::setenv("VEXA_CONTENT", folder.c_str(), 1);
    }
    ~ContentFolder() {
        if (saved_) {
            ::setenv("VEXA_CONTENT", saved_->c_str(), 1);
        } else {
            ::unsetenv("VEXA_CONTENT");
        }
    }
    ContentFolder(const ContentFolder&) = delete;
    ContentFolder& operator=(const ContentFolder&) = delete;

private:
    std::optional<std::string> saved_;
};

TEST_F(RunnerTest, ABadProjectFileIsAMessageNamingItNotAnAbort) {
    const fs::path content = dir / "content";
    fs::create_directories(content / "scenes");
    std::ofstream(content / "scenes" / "Empty.json") << R"({"objects": []})";
    const ContentFolder folder(content);
    const std::string project = (content / "project.json").string();
    for (const char* text : {R"({"layers": )", R"({"layers": {"40": "Far"}})",
                             R"({"layers": {"3": 7}})", "\xff\xfe"}) {
        SCOPED_TRACE(text);
        std::ofstream(content / "project.json", std::ios::trunc) << text;
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"scenes"},
              {"run", "Empty", "--frames", "1", "--settings", (dir / "s.json").string()},
              {"run", "--frames", "1", "--settings", (dir / "s.json").string()}}) {
            const Output out = Command(args);
            EXPECT_EQ(out.code, 1) << args.front();
            EXPECT_NE(out.err.find(project), std::string::npos) << out.err;
        }
    }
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
