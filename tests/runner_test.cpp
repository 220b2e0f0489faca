/*
 * Runs the vexa program and checks its exit codes, its two output streams and the files it leaves.
 * RunScene hands an options struct straight to vexa_app::Run, while Command passes a list of
 * arguments and so covers their parsing too. The expected codes follow one scheme: 0 for a good
 * run, 2 for a request refused before the scene starts, 1 for bad data or a failed save.
 * RunnerTest gives a test its own temporary folder, and the Environment guards put changed
 * variables back, so tests don't see each other's files or settings. The last two tests check the
 * spark fountain and the colour tags without a run.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "apps/vexa/demo.h"
#include "apps/vexa/runner.h"
#include "engine/core/format.h"
#include "engine/scene/content.h"
#include "engine/scene/instantiate.h"
#include "engine/testing/file_size_limit.h"
#include "engine/testing/state_hash.h"
#include "engine/testing/test_world.h"
#include "engine/testing/without_privileges.h"
#include "tests/scripted_run.h"

namespace {

namespace fs = std::filesystem;

using Output = vexa_test::CommandOutput;
using vexa_test::Command;

// Takes the options by value, so a test can change its own copy and run again. Both streams are
// new for the call, which lets a test expect an empty one.
Output RunScene(vexa_app::RunOptions options) {
    std::ostringstream out, err;
    const auto result = vexa_app::Run(options, out, err);
    return {result.exitCode, out.str(), err.str()};
}

// Asks for a settings path up front so that a test's run stores its settings in the test's folder
// and not in the user's own file.
vexa_app::RunOptions Options(std::string scene, const fs::path& settings) {
    vexa_app::RunOptions o;
    o.scene = std::move(scene);
    o.settingsFile = settings.string();
    return o;
}

struct RunnerTest : ::testing::Test {
    // The test's name is part of the path, so two tests of this fixture don't share a folder even
    // when they run at the same time.
    fs::path dir = fs::temp_directory_path() /
                   ("vexa-runner-" +
                    std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    void SetUp() override {
        // A run that was killed skips TearDown, so what it left behind is cleared before the
        // folder is made.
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
    // Uses the same settings path as the first run, so whatever that run stored must not change
    // the log either.
    const Output second = RunScene(Options("SceneDemo", dir / "settings.json"));
    EXPECT_EQ(first.out, second.out);
}

TEST_F(RunnerTest, NoSceneRunsTheProjectDefault) {
    const Output out = RunScene(Options("", dir / "settings.json"));
    EXPECT_EQ(out.code, 0) << out.err;
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(out.out.rfind("== scene SceneLanguage ==", 0), 0u) << out.out;
}

TEST_F(RunnerTest, BadArgumentsFilesAndScenesFailClearly) {
    Output unknown = RunScene(Options("NoSuchScene", dir / "s.json"));
    EXPECT_EQ(unknown.code, 2);
    EXPECT_NE(unknown.err.find("unknown scene 'NoSuchScene'"), std::string::npos);

    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the run reads it.
    std::ofstream(dir / "Broken.json")
        << R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})";
    Output broken = RunScene(Options((dir / "Broken.json").string(), dir / "s.json"));
    EXPECT_EQ(broken.code, 1);
    EXPECT_NE(broken.err.find("Broken.json: object 'A', component 'Nope': unknown component type"),
              std::string::npos)
        << broken.err;

    // Set directly in the options, so this rate meets the check inside Run and not the one on the
    // command line.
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
    // The scene is given as a file path, and the template "Local" has to be found in the templates
    // folder next to that file.
    auto options = Options((dir / "Here.json").string(), dir / "s.json");
    // The fountain needs about 0.2 s for two bursts 0.1 s apart and is told not to quit, so the
    // frame limit is what ends this run.
    options.frames = 36;  // half a second at 72 Hz
    const Output out = RunScene(options);
    EXPECT_EQ(out.code, 0) << out.err;
    EXPECT_NE(out.out.find("Spark 2"), std::string::npos);
}

TEST_F(RunnerTest, ArgumentsOutsideTheirRangesAreRefusedWithExitTwo) {
    const std::string settings = (dir / "s.json").string();
    // Rows sit close to their limits where they can. At 10 frames a second a frame lasts 0.1 s, so
    // 0.09 s is less than one. 18446744073709551616 is 2^64, one more than 64 bits hold, and 1e39
    // is beyond the largest float. The --no-save row has no partner of its own: it clashes with
    // the --settings that the loop puts in front.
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
        {{"--seconds", "0.001"}, "--seconds must be at least one frame"},
        {{"--rate", "10", "--seconds", "0.09"}, "--seconds must be at least one frame"},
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
        {{"--no-save"}, "excludes"},
    };
    for (const auto& c : cases) {
        // A complete, valid command to start from, so that the row's own arguments are the one
        // reason for a refusal.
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
             // The accepting side of the limits above: zero frames is a valid run, 0.0139 s is
             // just over one frame of 1/72 s (0.01389), 0.1 s at rate 10 is exactly one frame, and
             // the seed is 2^64 - 1.
             std::vector<std::string>{"--rate", "1", "--frames", "1"},
             {"--rate", "1000", "--frames", "0"},
             {"--seconds", "0.0139", "--seed", "18446744073709551615"},
             {"--rate", "10", "--seconds", "0.1"},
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
    // Two paths that can't become a file: one is itself a folder, the other lies below "plain",
    // which is a regular file.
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
        // The inner block ends the limit as soon as the run is over, before the checks below
        // report anything. Output is declared outside so that it outlives the block.
        const engine::FileSizeLimit limit(8);  // the check's empty scratch file still fits
        out = RunScene(options);
    }
    EXPECT_EQ(out.code, 1);
    EXPECT_NE(out.err.find("could not save the stored settings"), std::string::npos) << out.err;
    EXPECT_NE(out.err.find((dir / "settings.json").string()), std::string::npos) << out.err;
}

// An environment variable set for the length of a test.
class Environment {
public:
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may not stay valid once the variable changes.
    Environment(const char* name, const fs::path& value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    // Tells a variable that was unset from one that was set to an empty value, and restores
    // whichever it was.
    ~Environment() {
        if (saved_) {
            ::setenv(name_, saved_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // A copy would restore the variable a second time, at the end of its own life, so copying is
    // ruled out.
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    // Kept as a bare pointer and used again in the destructor, so the name must outlive the guard;
    // the string literals passed here do.
    const char* name_;
    // Holds no value when the variable did not exist beforehand.
    std::optional<std::string> saved_;
};

// A content folder of its own for the length of a test.
struct ContentFolder : Environment {
    // The base class does the restoring, so the previous content folder is back when this goes out
    // of scope.
    explicit ContentFolder(const fs::path& folder) : Environment("VEXA_CONTENT", folder) {}
};

TEST_F(RunnerTest, ABadProjectFileIsAMessageNamingItNotAnAbort) {
    const fs::path content = dir / "content";
    fs::create_directories(content / "scenes");
    // A valid scene, so that the project file is the one thing wrong with this folder.
    std::ofstream(content / "scenes" / "Empty.json") << R"({"objects": []})";
    const ContentFolder folder(content);
    const std::string project = (content / "project.json").string();
    // In turn: JSON that breaks off, a layer number that is too high, a layer name that is not a
    // string, a fixed step of zero, one that is too long, and bytes that are not JSON text.
    for (const char* text :
         {R"({"layers": )", R"({"layers": {"40": "Far"}})", R"({"layers": {"3": 7}})",
          R"({"fixedDeltaTime": 0})", R"({"fixedDeltaTime": 0.5})", "\xff\xfe"}) {
        SCOPED_TRACE(text);
        std::ofstream(content / "project.json", std::ios::trunc) << text;
        // Listing scenes, running a named scene and running the default one must all report the
        // bad file, since each of them depends on the project.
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

TEST_F(RunnerTest, AMissingOrEmptyContentFolderIsNamed) {
    const std::string settings = (dir / "s.json").string();
    {
        // Lives in its own block, so the variable is restored before the second guard below sets
        // it to another folder.
        const ContentFolder folder(dir / "nowhere");
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"scenes"}, {"run", "--settings", settings}}) {
            const Output out = Command(args);
            EXPECT_EQ(out.code, 2) << args.front();
            EXPECT_NE(out.err.find("no content folder at '" + (dir / "nowhere").string() +
                                   "' (set by VEXA_CONTENT)"),
                      std::string::npos)
                << out.err;
        }
    }
    // This time the folder exists and its scenes folder is empty, which has to give a different
    // message from a missing one.
    fs::create_directories(dir / "content" / "scenes");
    const ContentFolder folder(dir / "content");
    const Output out = Command({"scenes"});
    EXPECT_EQ(out.code, 2);
    EXPECT_NE(out.err.find("has no scenes"), std::string::npos) << out.err;
}

TEST_F(RunnerTest, AnInputScriptIsPlayedOnlyIntoItsSceneAndAMissingOneIsBadData) {
    std::ofstream(dir / "Here.json") << R"({"objects": [{"name": "A"}]})";
    // A script may name the scene it was made for or leave it out. Naming another scene is a wrong
    // request, code 2; a field of the wrong kind is bad data, code 1.
    const struct {
        const char* script;
        int code;
        const char* message;
    } cases[] = {
        {R"({"scene": "Here", "events": [{"frame": 1, "log": "on"}]})", 0, ""},
        {R"({"events": [{"frame": 1, "log": "on"}]})", 0, ""},
        {R"({"scene": "SceneDemo", "events": []})", 2,
         "is an input script for scene 'SceneDemo', not 'Here'"},
        {R"({"scene": 3, "events": []})", 1, "\"scene\" must be a scene's name"},
        {R"({"hardware": "some", "events": []})", 1, "\"hardware\" must be"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        std::ofstream(dir / "script.json", std::ios::trunc) << c.script;
        auto options = Options((dir / "Here.json").string(), dir / "s.json");
        options.inputFile = (dir / "script.json").string();
        // The event is set for frame 1, so two frames are enough for its log line to appear.
        options.frames = 2;
        const Output out = RunScene(options);
        EXPECT_EQ(out.code, c.code) << out.err;
        EXPECT_NE(out.err.find(c.message), std::string::npos) << out.err;
        if (c.code == 0) {
            EXPECT_NE(out.out.find("[SCRIPT] on"), std::string::npos) << out.out;
        }
    }
    // A content scene is refused before any of it runs.
    std::ofstream(dir / "script.json", std::ios::trunc)
        << R"({"scene": "SceneGrabTest", "events": []})";
    // The loop above ran a scene from a file; this one is found by name, and the mismatch must
    // still stop it before any output.
    auto demo = Options("SceneDemo", dir / "s.json");
    demo.inputFile = (dir / "script.json").string();
    const Output refused = RunScene(demo);
    EXPECT_EQ(refused.code, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("for scene 'SceneGrabTest', not 'SceneDemo'"), std::string::npos)
        << refused.err;

    const Output missing = Command({"run", "SceneDemo", "--settings", (dir / "s.json").string(),
                                    "--input", (dir / "missing.json").string()});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("missing.json: can't be read"), std::string::npos) << missing.err;
}

TEST_F(RunnerTest, TheStateTheTimesAndTheProgressLineShowWhatARunDid) {
    auto options = Options("SceneDemo", dir / "s.json");
    options.frames = 36;
    options.state = true;
    options.stateHash = true;
    const Output stated = RunScene(options);
    ASSERT_EQ(stated.code, 0) << stated.err;
    // The state is printed whole, just before the hash that is made from it.
    const auto hashLine = stated.out.rfind("state hash ");
    const auto stateStart = stated.out.find("scene 9:SceneDemo\n");
    ASSERT_NE(stateStart, std::string::npos) << stated.out;
    ASSERT_NE(hashLine, std::string::npos);
    // Cuts out exactly the text from the scene's line up to the hash line; one character more or
    // less would give another hash below.
    const std::string state = stated.out.substr(stateStart, hashLine - stateStart);
    // Names carry their length in front: "Fountain" has 8 letters, just as "SceneDemo" above has
    // 9.
    EXPECT_NE(state.find("\no 8:Fountain 1 "), std::string::npos) << state;
    // Hashes the printed state again and compares everything up to the end of the output, so
    // nothing may follow the hash line.
    EXPECT_EQ(stated.out.substr(hashLine),
              "state hash " + engine::Format("{0:x16}", engine::Fnv1a64(state)) + "\n");

    options.state = options.stateHash = false;
    options.timestamps = true;
    const Output timed = RunScene(options);
    ASSERT_EQ(timed.code, 0) << timed.err;
    EXPECT_EQ(timed.out.rfind("[frame 0 0.000 s] == scene SceneDemo ==\n", 0), 0u) << timed.out;
    // Splits the log so that the stamp is required on every line, not just on the header checked
    // above.
    std::istringstream lines(timed.out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.starts_with("[frame ")) << line;

    // On a terminal both streams share the screen: the progress line is cleared before every
    // line of the log, never written into.
    options.timestamps = false;
    options.progress = true;
    // One stream is passed as both output and error, which keeps the two in the order in which a
    // terminal would show them.
    std::ostringstream screen;
    ASSERT_EQ(vexa_app::Run(options, screen, screen).exitCode, 0);
    const std::string shown = screen.str();
    int logLines = 0;
    for (auto at = shown.find("[DEMO]"); at != std::string::npos;
         at = shown.find("[DEMO]", at + 1)) {
        ++logLines;
        // The five characters are a carriage return, the escape character and "[2K", which
        // together go to the start of the line and erase it. The bound of 40 keeps the failure
        // text from starting before the beginning of the string.
        EXPECT_EQ(shown.substr(at - 5, 5), "\r\x1b[2K") << shown.substr(at >= 40 ? at - 40 : 0, 60);
    }
    EXPECT_GT(logLines, 0);
    EXPECT_NE(shown.find("  frame 9/36"), std::string::npos) << "the progress line showed";
}

TEST_F(RunnerTest, NoSaveRunsFromNothingStoredAndLeavesNothing) {
    // The per-user default lives under XDG_DATA_HOME: point it here to see it stay untouched.
    const Environment data("XDG_DATA_HOME", dir / "data");
    const std::string script =
        (engine::Content::DefaultFolder() / "input" / "PickLanguage.json").string();
    std::string logs[2];
    for (std::string& log : logs) {
        // Had the first run stored the language it picked, the second would start from that choice
        // and its log or state hash could differ.
        const Output out = Command({"run", "SceneLanguage", "--input", script, "--seconds", "6",
                                    "--no-save", "--state-hash"});
        EXPECT_EQ(out.code, 0) << out.err;
        log = out.out;
    }
    EXPECT_EQ(logs[0], logs[1]);
    EXPECT_FALSE(fs::exists(dir / "data")) << "nothing saved";
}

TEST_F(RunnerTest, NoShippedSceneWarnsOfTheFixedStepOrTheTrackingOriginInItsDefaultRun) {
    const auto scenes = vexa_app::SceneNames();
    // Without a minimum, an empty list of scenes would let the loop below pass without running
    // anything.
    ASSERT_GT(scenes.size(), 10u);
    for (const std::string& scene : scenes) {
        auto options = Options(scene, dir / "s.json");
        options.noSave = true;
        // Options filled in a settings path, which doesn't go together with noSave, so it is taken
        // out again.
        options.settingsFile.clear();
        options.seconds = 1.0f;
        const Output out = RunScene(options);
        EXPECT_EQ(out.code, 0) << scene << ": " << out.err;
        EXPECT_EQ(out.out.find("fixed physics step"), std::string::npos) << scene;
        EXPECT_EQ(out.out.find("No subsystems detected"), std::string::npos) << scene;
    }
}

// Met as a player who can't read them would meet them: a test run as root does it as "nobody".
TEST_F(RunnerTest, UnreadableSettingsScenesOrAssetsEndTheRunNamingThem) {
    const fs::path content = dir / "content";
    fs::create_directories(content / "scenes");
    fs::create_directories(content / "assets" / "sounds");
    std::ofstream(content / "scenes" / "Sound.json") << R"({"objects": [{"name": "A",
        "components": [{"type": "AudioSource", "clip": "Punch"}]}]})";
    std::ofstream(content / "assets" / "sounds" / "punch.json")
        << R"({"type": "AudioClip", "name": "Punch", "length": 0.5})";
    const std::string stored = R"({"version": 1, "settings": {"HighScore": {"int": 900}}})";
    // Kept in a variable because the file is compared with it at the end: the refused runs must
    // leave the stored score untouched.
    std::ofstream(dir / "settings.json") << stored;
    fs::permissions(dir, fs::perms::all);  // anyone may save settings here
    const ContentFolder folder(content);
    // Builds the command for one frame of the Sound scene; the rows differ in the settings file it
    // uses and in what is locked.
    const auto run = [&](const fs::path& settings) {
        return std::vector<std::string>{"run", "Sound",      "--frames",
                                        "1",   "--settings", settings.string()};
    };
    struct Case {
        const char* what;
        // The file or folder that loses all its permissions while the command runs.
        fs::path locked;
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    const std::string scenes = (content / "scenes").string() + ": the folder can't be read";
    // Unreadable settings are refused with code 2, while unreadable scenes or assets count as bad
    // data with code 1. The rows about folders use another settings file, so the locked folder is
    // their one obstacle.
    const Case cases[] = {
        {"the settings file", dir / "settings.json", run(dir / "settings.json"), 2,
         "stored-settings file can't be read (cannot read " + (dir / "settings.json").string()},
        {"the scenes folder, listed", content / "scenes", {"scenes"}, 1, scenes},
        {"the scenes folder, run", content / "scenes", run(dir / "other.json"), 1, scenes},
        {"a folder of assets", content / "assets" / "sounds", run(dir / "other.json"), 1,
         (content / "assets" / "sounds").string() + ": the folder can't be read"},
    };
    for (const Case& c : cases) {
        const fs::perms before = fs::status(c.locked).permissions();
        fs::permissions(c.locked, fs::perms::none);
        // The body answers with 0 or 1 and prints the details itself, so the verdict reaches this
        // test as a number. A negative number means that no suitable process was to be had.
        const int code = engine::RunWithoutPrivileges([&] {
            const Output out = Command(c.args);
            if (out.code == c.code && out.err.find(c.message) != std::string::npos &&
                out.out.empty())
                return 0;
            std::cerr << c.what << ": exit " << out.code << ": " << out.err << out.out << '\n';
            return 1;
        });
        // Comes before the skip and the check, so the permissions are back however this turn ends;
        // the next rows, the last run and the clean-up need them.
        fs::permissions(c.locked, before);
        if (code < 0) GTEST_SKIP() << "no process that file permissions hold back";
        EXPECT_EQ(code, 0) << c.what;
    }
    std::ifstream in(dir / "settings.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), stored);
    EXPECT_EQ(Command(run(dir / "settings.json")).code, 0) << "readable, it all runs";
}

TEST(SparkFountain, AWorldAtItsObjectCeilingGetsNoSparksAndNoCrash) {
    engine::TestWorld world;
    // The spark to copy has to exist before the world is filled, since nothing can be created
    // after that.
    engine::GameObject* spark = world.Spawn("Spark");
    auto* fountain = world.Spawn("Fountain")->AddComponent<vexa_app::SparkFountain>();
    fountain->spark = engine::Ref<engine::GameObject>(spark);
    fountain->interval = 0.1f;
    fountain->quitWhenDone = false;
    // Starts at -1 so that a fountain that never finishes can be told from one that finishes with
    // 0 sparks.
    int heard = -1;
    fountain->onFinished.AddListener([&heard](int n) { heard = n; });
    while (world.Objects().size() < engine::kMaxObjectsPerWorld) world.CreateGameObject("Filler");
    // Twenty intervals of 0.1 s, time enough for the fountain to go through its bursts and report.
    world.StepSeconds(2.0f);
    EXPECT_EQ(heard, 0);
    // The refusal may be logged once in the whole two seconds, not again at later intervals.
    EXPECT_EQ(world.CountLogs("was not copied"), 1);
}

TEST(RichText, ColoursOnATerminalStrippedElsewhere) {
    // The flag says whether the text goes to a terminal: false drops the tags, true turns them
    // into escape codes.
    EXPECT_EQ(vexa_app::RenderRichText("<color=cyan>[BRIDGE]</color> ok", false), "[BRIDGE] ok");
    EXPECT_EQ(vexa_app::RenderRichText("<color=cyan>[BRIDGE]</color> ok", true),
              "\x1b[36m[BRIDGE]\x1b[0m ok");
    // Six hex digits become a 24-bit colour, two digits to a channel: ff is 255 and 00 is 0.
    EXPECT_EQ(vexa_app::RenderRichText("<color=#ff0000>x</color>", true),
              "\x1b[38;2;255;0;0mx\x1b[0m");
    // A colour that can't be read becomes a plain reset, so the text still shows and the tag
    // doesn't.
    EXPECT_EQ(vexa_app::RenderRichText("<color=#zz>x</color>", true), "\x1b[0mx\x1b[0m");
    // Only the known tags are markup; anything else is text.
    EXPECT_EQ(vexa_app::RenderRichText("a <3 b <hp=5> <b>c</b> <", false), "a <3 b <hp=5> c <");
}

}  // namespace
