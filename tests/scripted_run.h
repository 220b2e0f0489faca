#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "apps/vexa/runner.h"
#include "engine/input/input_script.h"
#include "engine/scene/content.h"
#include "engine/testing/test_world.h"

namespace vexa_test {

// What one command of the runner printed, and its exit code.
struct CommandOutput {
    int code;
    std::string out;
    std::string err;
};

// The whole command, as a shell would call it: Command({"types", "VRGameManager"}).
inline CommandOutput Command(std::vector<std::string> args) {
    args.insert(args.begin(), "vexa");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    std::ostringstream out, err;
    const int code = vexa_app::Main(static_cast<int>(argv.size()), argv.data(), out, err);
    return {code, out.str(), err.str()};
}

// The log of one run through the runner's code; a failed run fails the calling test. `err`, when
// given, receives what the run wrote on standard error.
inline std::string RunLog(const vexa_app::RunOptions& options, std::string* err = nullptr) {
    std::ostringstream out, errors;
    const vexa_app::RunResult result = vexa_app::Run(options, out, errors);
    EXPECT_EQ(result.exitCode, 0) << errors.str();
    if (err) *err = errors.str();
    return out.str();
}

// A settings file of the test process's own in the temporary folder, so suites run side by side
// never share one.
inline std::filesystem::path SettingsPath(const std::string& name) {
    return std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name);
}

// The log of one run of `scene` played by the input script at `script` through the runner's
// code, for `seconds`, with its own settings file; a failed run or anything on standard error
// fails the calling test.
inline std::string ScriptedRunLog(const std::string& scene, const std::string& script,
                                  float seconds, const std::string& settingsName) {
    vexa_app::RunOptions options;
    options.scene = scene;
    options.inputFile = script;
    options.seconds = seconds;
    options.settingsFile =
        (std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + settingsName))
            .string();
    std::string err;
    std::string log = RunLog(options, &err);
    EXPECT_EQ(err, "");
    return log;
}

// The path of a shipped input script, by name.
inline std::string ContentScript(const std::string& name) {
    return (engine::Content::DefaultFolder() / "input" / (name + ".json")).string();
}

// How many times `fragment` appears in `log`.
inline int Count(const std::string& log, const std::string& fragment) {
    int n = 0;
    for (auto at = log.find(fragment); at != std::string::npos; at = log.find(fragment, at + 1))
        ++n;
    return n;
}

// A content scene as it ships, for a test to edit and write into its own folder.
inline nlohmann::json ContentScene(const std::string& name) {
    std::ifstream in(engine::Content::DefaultFolder() / "scenes" / (name + ".json"));
    return nlohmann::json::parse(in);
}

// Edits every component of `type` in `scene`; returns how many there were.
template <class Edit>
int EditComponents(nlohmann::json& scene, const std::string& type, Edit edit) {
    int edited = 0;
    for (auto& object : scene["objects"]) {
        if (!object.contains("components")) continue;
        for (auto& component : object["components"]) {
            if (component["type"] != type) continue;
            edit(component);
            ++edited;
        }
    }
    return edited;
}

// A fixture with a fresh temporary folder of its own, removed after the test.
struct ScratchFolder : ::testing::Test {
    // The process's own, so runs of the suite side by side never share one.
    explicit ScratchFolder(const std::string& name)
        : dir(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {}
    void SetUp() override {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Writes `scene` into the folder under `name` and returns the file.
    std::filesystem::path WriteScene(const nlohmann::json& scene, const std::string& name) const {
        const std::filesystem::path file = dir / (name + ".json");
        std::ofstream(file) << scene.dump(2);
        return file;
    }

    std::filesystem::path dir;
};

// An input script built entry by entry, in any order, then played into a test world and stepped
// frame by frame.
struct InputTimeline {
    nlohmann::json events = nlohmann::json::array();
    int frame = 0;

    void At(int when, nlohmann::json entry) {
        entry["frame"] = when;
        events.push_back(std::move(entry));
    }
    void Set(int when, const char* device, nlohmann::json values) {
        At(when, {{"device", device}, {"set", std::move(values)}});
    }
    // Entries of one frame keep the order they were added in.
    void Play(engine::TestWorld& world, const char* name) {
        std::stable_sort(events.begin(), events.end(),
                         [](const nlohmann::json& a, const nlohmann::json& b) {
                             return a["frame"] < b["frame"];
                         });
        engine::PlayInputScriptText(world, nlohmann::json{{"events", events}}.dump(), name);
    }
    void StepTo(engine::TestWorld& world, int when) {
        while (frame < when) {
            world.StepFrames(1);
            ++frame;
        }
    }
};

}  // namespace vexa_test
