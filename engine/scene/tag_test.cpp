/*
 * Checks how the tags in scene and template data are held against the tag list in a project's
 * project.json. The fixture writes a temporary content folder and points the test world's content
 * at it; the tests then load scenes from inline JSON and look at the objects or the error text.
 * Tests that need another list rewrite project.json and call SetFolders again, since that call is
 * what takes in the list and refuses a bad one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/scene/content.h"
#include "engine/scene/type_registry.h"
#include "engine/testing/test_world.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A content folder whose project lists one tag of its own.
class ProjectTags : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("vexa-tags-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left behind; a missing folder is no error here.
        fs::remove_all(folder);
        fs::create_directories(folder / "templates");
        Write("project.json", R"({"tags": ["Untagged", "MainCamera", "Enemy"]})");
        Write("templates/Imp.json", R"({"name": "Imp", "tag": "Demon"})");
        Content::Of(world).SetFolders({folder});
    }
    void TearDown() override { fs::remove_all(folder); }
    void Write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is written out
        // before content reads it.
        std::ofstream(folder / name) << text;
    }
    // An empty result means the scene loaded. Only DataError is caught, so another exception fails
    // the test.
    std::string LoadError(std::string_view scene) {
        try {
            world.Load(scene);
        } catch (const DataError& e) {
            return e.what();
        }
        return {};
    }

    TestWorld world;
    fs::path folder;
};

TEST_F(ProjectTags, ListedAndBuiltInTagsLoad) {
    world.Load(R"({"objects": [{"name": "Orc", "tag": "Enemy"},
      {"name": "Rig", "tag": "Player", "children": [{"name": "Head", "tag": "MainCamera"}]}]})");
    EXPECT_EQ(world.FindObject("Orc")->Tag(), "Enemy");
    EXPECT_EQ(world.FindObject("Rig")->Tag(), "Player") << "built in, though the list omits it";
}

TEST_F(ProjectTags, AnUnlistedTagIsRefusedNamingFileAndObject) {
    const std::string error = LoadError(
        R"({"objects": [{"name": "Arena", "children": [{"name": "Orc", "tag": "Enmy"}]}]})");
    EXPECT_NE(error.find("<test scene>: object 'Arena/Orc': unknown tag \"Enmy\""),
              std::string::npos)
        << error;
    EXPECT_EQ(world.FindObject("Arena"), nullptr) << "nothing of the refused scene stays";

    // The error has to blame the template's file and object, not the scene or the Pit that uses
    // it.
    const std::string fromTemplate =
        LoadError(R"({"objects": [{"name": "Pit", "children": [{"template": "Imp"}]}]})");
    EXPECT_NE(fromTemplate.find("Imp.json: object 'Imp': unknown tag \"Demon\""), std::string::npos)
        << fromTemplate;
}

TEST_F(ProjectTags, ABadListIsRefused) {
    for (const char* project :
         {R"({"tags": "Enemy"})", R"({"tags": ["Enemy", 3]})", R"({"tags": [""]})"}) {
        Write("project.json", project);
        EXPECT_THROW(Content::Of(world).SetFolders({folder}), DataError) << project;
    }
}

TEST_F(ProjectTags, AProjectWithoutAListAllowsAnyTag) {
    // Without a "tags" key, the second SetFolders call must lift the restriction that SetUp's list
    // imposed.
    Write("project.json", R"({"layers": {}})");
    Content::Of(world).SetFolders({folder});
    world.Load(R"({"objects": [{"name": "Odd", "tag": "Whatever"}]})");
    EXPECT_EQ(world.FindObject("Odd")->Tag(), "Whatever");
}

}  // namespace
}  // namespace engine
