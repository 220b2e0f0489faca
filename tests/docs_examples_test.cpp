// Every JSON example in docs/ loads as what it shows, against the shipped content: a scene, an
// object, a component, the project file, assets, an input script or one of its entries. A block
// that is only part of a file (a field's value, lines out of a list) is marked "```json fragment"
// and only read by people.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input_script.h"
#include "engine/scene/asset.h"
#include "engine/scene/content.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/type_registry.h"
#include "tests/scripted_run.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

struct Example {
    std::string where;  // "docs/rig.md line 12"
    std::string text;
};

// Scans each page line by line, where a line starting with three backquotes either opens or closes
// a block. Only pages directly in docs are read, not those in subfolders.
std::vector<Example> JsonExamples(const fs::path& docs) {
    std::vector<fs::path> pages;
    for (const auto& entry : fs::directory_iterator(docs)) {
        if (entry.path().extension() == ".md") pages.push_back(entry.path());
    }
    // Directory order is unspecified; sorting fixes the order of the examples, and so which one a
    // search finds first.
    std::sort(pages.begin(), pages.end());
    std::vector<Example> examples;
    for (const fs::path& page : pages) {
        std::ifstream in(page);
        std::string line;
        int number = 0;
        int opened = 0;
        bool inBlock = false, wanted = false;
        std::string text;
        while (std::getline(in, line)) {
            ++number;
            if (!line.starts_with("```")) {
                if (inBlock && wanted) text += line + '\n';
                continue;
            }
            if (inBlock) {
                if (wanted)
                    examples.push_back(
                        {"docs/" + page.filename().string() + " line " + std::to_string(opened),
                         text});
                inBlock = false;
                continue;
            }
            inBlock = true;
            opened = number;
            // Only an exact match is kept for loading. Other blocks are still tracked through
            // inBlock, so that their closing fence is not taken for an opening one.
            wanted = line == "```json";
            text.clear();
        }
        // An unclosed block is never added to examples, so this check is what keeps it from being
        // skipped silently.
        EXPECT_FALSE(inBlock) << page << ": the code block opened at line " << opened
                              << " is never closed";
    }
    return examples;
}

// Unregistered names give false, as do records and types without create. Load then treats an
// example of such a type as an asset.
bool IsComponentType(const std::string& name) {
    const engine::TypeInfo* type = engine::TypeRegistry::Get().Find(name);
    return type && !type->isRecord && type->create;
}

// Loads one example into a fresh world; throws what loading throws.
void Load(const json& example, const fs::path& scratch) {
    engine::World world;
    world.MakeCurrent();
    engine::Content& content = engine::Content::Of(world);
    const auto write = [&](const fs::path& file, const json& data) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << data.dump(2);
    };
    // The first matching branch wins, so the order matters: an object with both "at" and "type" is
    // played as a script entry, not loaded as a component.
    if (example.is_object() && (example.contains("frame") || example.contains("at"))) {
        // One entry, played with the standard devices its handles name.
        const json script = {{"hardware", "standard"}, {"events", json::array({example})}};
        engine::PlayInputScriptText(world, script.dump(), "example");
    } else if (example.is_object() && example.contains("events") && !example.contains("type")) {
        engine::PlayInputScriptText(world, example.dump(), "example", true);  // as the runner
    } else if (example.is_object() && example.contains("defaultScene")) {
        write(scratch / "project.json", example);
        content.SetFolders({scratch, engine::Content::DefaultFolder()});
    } else if (example.is_object() &&
               (example.contains("assets") ||
                (example.contains("type") && !IsComponentType(example["type"])))) {
        write(scratch / "assets" / "example.json", example);
        // The shipped folder stays in the list, so what the example refers to can be found there.
        content.SetFolders({engine::Content::DefaultFolder(), scratch});
        content.FindAsset("", typeid(engine::Asset));  // reads every asset file
    } else if (example.is_object() && example.contains("type")) {
        // Builds {"objects": [{"name": "Example", "components": [example]}]}, a scene of one
        // object that holds just this component.
        const json scene = {{"objects", {{{"name", "Example"}, {"components", {example}}}}}};
        engine::SceneManager::Of(world).LoadFromText(scene.dump(), "example");
    } else {
        // Whatever matched nothing above, arrays included, must load as scene text.
        engine::SceneManager::Of(world).LoadFromText(example.dump(), "example");
    }
}

struct DocsExamples : vexa_test::ScratchFolder {
    DocsExamples() : ScratchFolder("vexa_docs_examples") {}
};

TEST_F(DocsExamples, EveryJsonExampleLoads) {
    const auto examples = JsonExamples(engine::Content::DefaultFolder().parent_path() / "docs");
    // If the scan found nothing, the loop below would pass without loading anything; the minimum
    // guards against that.
    ASSERT_GT(examples.size(), 20u);
    for (const Example& e : examples) {
        // Files written for one example, such as project.json or assets/example.json, would
        // otherwise still be there when the next one loads.
        fs::remove_all(dir);
        // Parsing is inside the try as well, so malformed JSON is reported with its page and line
        // and the remaining examples still run.
        try {
            Load(json::parse(e.text), dir);
        } catch (const std::exception& error) {
            ADD_FAILURE() << e.where << ": " << error.what();
        }
    }
}

// The recipe of docs/rig.md, as written there, walked by the stick for a second: the hands under
// the tracking space keep their place beside the body.
TEST_F(DocsExamples, TheRigRecipesHandsRideWithTheRig) {
    const auto examples = JsonExamples(engine::Content::DefaultFolder().parent_path() / "docs");
    const auto recipe = std::find_if(examples.begin(), examples.end(), [](const Example& e) {
        return e.where.starts_with("docs/rig.md") &&
               e.text.find("RightHandGrabber") != std::string::npos;
    });
    ASSERT_NE(recipe, examples.end());

    engine::World world;
    world.MakeCurrent();
    engine::PlayInputScriptText(world, R"({"hardware": "standard", "events": [
        {"at": 0.5, "device": "left", "set": {"primary2DAxis": [0, 1]}},
        {"at": 1.5, "device": "left", "set": {"primary2DAxis": [0, 0]}}]})",
                                "walk.json");
    engine::SceneManager::Of(world).LoadFromText(recipe->text, "docs/rig.md");
    const float dt = 1.0f / 72.0f;
    const auto stepSeconds = [&](float seconds) {
        // Adding 0.5 rounds to the nearest step: 0.4 s is 28.8, so 29 steps, and 1.5 s is 108. The
        // two calls together end near 1.9 s, after the stick is released at 1.5 s.
        for (int i = 0; i < static_cast<int>(seconds * 72.0f + 0.5f); ++i) world.Step(dt);
    };
    const char* kHands[] = {"PlayerRig/CameraRig/TrackingSpace/LeftHand",
                            "PlayerRig/CameraRig/TrackingSpace/RightHand"};
    const auto where = [](const char* path) {
        const engine::GameObject* go = engine::GameObject::Find(path);
        // ASSERT_NE cannot be used in a lambda that returns a value, so a missing object is
        // recorded as a failure and a default vector returned instead of dereferencing null.
        EXPECT_NE(go, nullptr) << path;
        return go ? go->transform().Position() : engine::Vector3();
    };
    stepSeconds(0.4f);  // settled on the floor, before the stick
    const engine::Vector3 rigBefore = where("PlayerRig");
    const engine::Vector3 handsBefore[] = {where(kHands[0]), where(kHands[1])};
    stepSeconds(1.5f);
    const engine::Vector3 walked = where("PlayerRig") - rigBefore;
    // Height is left out so that a fall does not count as walking.
    EXPECT_GT(engine::Vector3(walked.x, 0, walked.z).Magnitude(), 1.0f) << "the rig walked";
    for (int i = 0; i < 2; ++i) {
        // Comparing displacements, height included, needs no knowledge of where the hands sit on
        // the rig; each must stay within 1 cm of the rig's own movement.
        const engine::Vector3 moved = where(kHands[i]) - handsBefore[i];
        EXPECT_LT((moved - walked).Magnitude(), 0.01f) << kHands[i] << " rode with the rig";
    }
}

}  // namespace
