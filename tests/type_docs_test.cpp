// Every registered type is named on a page of docs/, and `vexa types` describes what scene data
// can write: defaults, units, ranges and meanings.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "apps/vexa/runner.h"
#include "engine/scene/type_registry.h"
#include "tests/scripted_run.h"
#include "vexa_content_dir.h"

// Two types of one short name, as the engine's and the framework's controls can be.
namespace engine {
namespace {
class Knob : public Behaviour {};
VEXA_COMPONENT(Knob, Behaviour) {}
}  // namespace
}  // namespace engine
namespace Vexa {
namespace {
class Knob : public engine::Behaviour {};
VEXA_COMPONENT(Knob, engine::Behaviour) {}
}  // namespace
}  // namespace Vexa

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = fs::path(VEXA_CONTENT_DIR).parent_path();

// The names each page of docs/ gives in code: `NavMeshAgent`, `Vexa::Button`, and the types of
// the scene-data examples ("type": "Grabbable"). Code spans are paired within a paragraph, as
// they are read, so one stray backtick cannot shift the rest of the page.
std::map<std::string, std::set<std::string>> NamesByPage() {
    static const std::regex code("`([^`]+)`");
    static const std::regex typeKey("\"type\"\\s*:\\s*\"([A-Za-z_:][A-Za-z0-9_:]*)\"");
    static const std::regex name("[A-Za-z_][A-Za-z0-9_]*(::[A-Za-z_][A-Za-z0-9_]*)*");
    std::map<std::string, std::set<std::string>> pages;
    for (const auto& entry : fs::directory_iterator(kRoot / "docs")) {
        if (entry.path().extension() != ".md") continue;
        auto& names = pages["docs/" + entry.path().filename().string()];
        std::ifstream in(entry.path());
        std::vector<std::string> paragraphs(1);
        for (std::string line; std::getline(in, line);) {
            if (line.find_first_not_of(" \t") == std::string::npos) {
                paragraphs.emplace_back();
            } else if (!line.starts_with("```")) {
                paragraphs.back() += line + "\n";
            }
        }
        for (const std::string& text : paragraphs) {
            for (std::sregex_iterator it(text.begin(), text.end(), code), end; it != end; ++it) {
                const std::string span = (*it)[1];
                for (std::sregex_iterator n(span.begin(), span.end(), name); n != end; ++n) {
                    names.insert(n->str());
                }
            }
            for (std::sregex_iterator it(text.begin(), text.end(), typeKey), end; it != end; ++it) {
                names.insert((*it)[1]);
            }
        }
    }
    return pages;
}

// "core/grab/grabbable.cpp" for a type registered there, however the build named the file.
std::string SourceOf(const engine::TypeInfo& info) {
    fs::path file = fs::path(info.file).lexically_normal();
    if (file.is_absolute()) file = file.lexically_relative(kRoot);
    fs::path inside;
    for (const auto& part : file) {
        if (part != ".." && part != ".") inside /= part;
    }
    return inside.generic_string();
}

std::string FolderOf(const engine::TypeInfo& info) {
    return fs::path(SourceOf(info)).parent_path().generic_string();
}

TEST(TypeDocs, EveryRegisteredTypeIsNamedOnAPageOfDocs) {
    const auto pages = NamesByPage();
    ASSERT_FALSE(pages.empty());
    const engine::TypeRegistry& registry = engine::TypeRegistry::Get();
    // Which pages name the types of each folder: where a new type of that folder belongs.
    std::map<std::string, std::map<std::string, int>> pagesOfFolder;
    std::vector<const engine::TypeInfo*> missing;
    for (const auto& info : registry.All()) {
        if (info->file.ends_with("_test.cpp")) continue;  // fixtures of the tests themselves
        const std::string name = registry.DataName(*info);
        bool named = false;
        for (const auto& [page, names] : pages) {
            if (!names.contains(name)) continue;
            named = true;
            ++pagesOfFolder[FolderOf(*info)][page];
        }
        if (!named) missing.push_back(info.get());
    }
    for (const engine::TypeInfo* info : missing) {
        const std::string folder = FolderOf(*info);
        std::string page;
        int most = 0;
        for (const auto& [candidate, count] : pagesOfFolder[folder]) {
            if (count > most) most = count, page = candidate;
        }
        if (page.empty()) page = "docs/" + fs::path(folder).filename().string() + ".md";
        ADD_FAILURE() << "the registered type `" << registry.DataName(*info) << "` ("
                      << SourceOf(*info) << ") is named on no page of docs/: describe it, with its "
                      << "name in backticks, on " << page << " (the page of " << folder << ")";
    }
}

using vexa_test::Command;

TEST(TypeDocs, VexaTypesDescribesOneTypeOrRefusesAnUnknownName) {
    const vexa_test::CommandOutput manager = Command({"types", "VRGameManager"});
    EXPECT_EQ(manager.code, 0) << manager.err;
    EXPECT_EQ(manager.out.find("VRGameManager : Behaviour\n"), 0u) << manager.out;
    for (const char* line : {
             "  field sessionDuration: float = 300 s -- ",
             "  field endSceneLoadDelay: float = 10 s -- ",
             "  field isStoryMode: bool = true -- ",
             "  from Behaviour:\n    field enabled: bool = true",
         }) {
        EXPECT_NE(manager.out.find(line), std::string::npos) << line << "\n" << manager.out;
    }
    // No field of any type shows its C++ spelling.
    const vexa_test::CommandOutput all = Command({"types"});
    EXPECT_EQ(all.code, 0);
    for (const char* cxx : {"std::", "__cxx11", "basic_string", "(anonymous"}) {
        EXPECT_EQ(all.out.find(cxx), std::string::npos) << cxx;
    }

    const vexa_test::CommandOutput unknown = Command({"types", "NoSuchType"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_NE(unknown.err.find("unknown type \"NoSuchType\""), std::string::npos) << unknown.err;
    const vexa_test::CommandOutput ambiguous = Command({"types", "Knob"});
    EXPECT_EQ(ambiguous.code, 2);
    EXPECT_NE(ambiguous.err.find("\"Knob\" is ambiguous: write engine::Knob or Vexa::Knob"),
              std::string::npos)
        << ambiguous.err;
    EXPECT_EQ(Command({"types", "Vexa::Knob"}).out,
              "Vexa::Knob : Behaviour\n  from Behaviour:\n"
              "    field enabled: bool = true -- whether its callbacks run\n"
              "    operation SetEnabled(bool)\n");
}

// The tracked-device, controller, toggle, keyboard and tooltip types each have an entry, and the
// enumerations their fields take are listed with their values.
TEST(TypeDocs, VexaTypesListsTheDeviceControllerAndInWorldUiTypes) {
    const std::string all = Command({"types"}).out;
    for (const char* entry : {
             "TrackedDevice : Behaviour",
             "ControllerOffset (record)",
             "ControllerOffsetHelper : Behaviour",
             "ControllerModelSelector : Behaviour",
             "VREmulator : Behaviour",
             "ToggleActiveOnInputAction : Behaviour",
             "XRHandsController : Behaviour",
             "HandRepresentationHelper : Behaviour",
             "AnimationInput (record)",
             "VRKeyboard : Behaviour",
             "VRKeyboardKey : Behaviour",
             "VRTextInput : Behaviour",
             "Tooltip : Behaviour",
             "FPSText : Behaviour",
             "UICanvasGroup : Behaviour",
         }) {
        EXPECT_NE(all.find("\n" + std::string(entry) + "\n"), std::string::npos) << entry;
    }
    for (const char* enumeration : {
             "TrackedDeviceType {HMD, LeftController, RightController}",
             "ControllerHandSide {Left, Right, None}",
             "ControllerBinding {None, AButton, AButtonDown, BButton, BButtonDown,",
         }) {
        EXPECT_NE(all.find(enumeration), std::string::npos) << enumeration;
    }
}

// Data out of range stops the run before it starts: exit 1, the field named on standard error,
// and no clamping line in the log.
TEST(TypeDocs, ASceneWithAValueOutOfRangeFailsToLoad) {
    const fs::path dir = fs::temp_directory_path() / "vexa-type-docs-range";
    fs::create_directories(dir);
    std::ofstream(dir / "Steep.json") << R"({"objects": [{"name": "Navigation", "components": [
        {"type": "NavMeshBakeSettings", "maxSlope": 95}]}]})";
    const vexa_test::CommandOutput run =
        Command({"run", (dir / "Steep.json").string(), "--frames", "2", "--settings",
                 (dir / "settings.json").string()});
    fs::remove_all(dir);
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("Steep.json: object 'Navigation', component 'NavMeshBakeSettings', "
                           "field 'maxSlope': expected a number from 0 to 89, found 95"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out.find("baking with"), std::string::npos) << run.out;
}

}  // namespace
