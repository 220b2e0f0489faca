/*
 * Checks how a scene file's reference fields find their targets, and how an object's static flag
 * and scale are read and copied. Two small behaviours are registered so that JSON can set their
 * fields. The fixture writes a template called Singer to a temporary folder before a load, and
 * LoadLeader builds a scene that also has an object called Singer, so a test can tell which of the
 * two a reference picked. Malformed data is expected to throw DataError.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/scene/content.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/type_registry.h"
#include "engine/testing/test_world.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class ChoirVoice : public Behaviour {
public:
    int pitch = 0;
};
VEXA_COMPONENT(ChoirVoice, Behaviour) {
    type.Field("pitch", &ChoirVoice::pitch);
}

// Holds one reference to an object and one to a component: an object reference can land on a
// template, while a component reference has to choose among several components of one type.
class ChoirLeader : public Behaviour {
public:
    Ref<GameObject> prefab;
    Ref<ChoirVoice> voice;
};
VEXA_COMPONENT(ChoirLeader, Behaviour) {
    type.Field("prefab", &ChoirLeader::prefab).Field("voice", &ChoirLeader::voice);
}

// A content folder with a template named like an object of the scenes below.
class SceneReferences : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's own name goes into the folder's name, so tests of this fixture don't
        // overwrite each other's files; the remove_all clears what an interrupted run left behind.
        folder = fs::temp_directory_path() /
                 ("vexa-references-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder / "templates");
        std::ofstream(folder / "templates" / "Singer.json") << R"({"name": "Singer"})";
        Content::Of(world).SetFolders({folder});
    }
    void TearDown() override { fs::remove_all(folder); }

    // The leader's fields after loading a scene of a "Singer" object with three voices and a
    // leader whose components are `leader`.
    ChoirLeader* LoadLeader(const std::string& leader) {
        // The three voices differ only in pitch, which is index + 1, so a pitch read back tells
        // which voice was picked.
        world.Load(R"({"objects": [
          {"name": "Singer", "components": [{"type": "ChoirVoice", "pitch": 1},
                                            {"type": "ChoirVoice", "pitch": 2},
                                            {"type": "ChoirVoice", "pitch": 3}]},
          {"name": "Leader", "components": [)" +
                   leader + "]}]}");
        return world.Find<ChoirLeader>("Leader");
    }

    TestWorld world;
    fs::path folder;
};

TEST_F(SceneReferences, ObjectFormReferencesPickTemplatesAndComponentsByIndex) {
    const struct {
        const char* fields;
        bool prefabIsTemplate;  // else the scene's object
        int pitch;              // of the voice, 0 for none
    } cases[] = {
        {R"("prefab": "Singer")", false, 0},  // a path wins over a template of the same name
        {R"("prefab": {"template": "Singer"})", true, 0},
        {R"("prefab": {"path": "Singer"})", false, 0},
        {R"("voice": "Singer")", false, 1},
        {R"("voice": {"path": "Singer"})", false, 1},
        {R"("voice": {"path": "Singer", "index": 0})", false, 1},
        {R"("voice": {"path": "Singer", "component": "ChoirVoice", "index": 2})", false, 3},
        {R"("voice": {"path": "Singer", "index": 1})", false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        ChoirLeader* leader =
            LoadLeader(std::string(R"({"type": "ChoirLeader", )") + c.fields + "}");
        ASSERT_NE(leader, nullptr);
        GameObject* singer = world.FindObject("Singer");
        // Each row names just one field, so its text decides which checks apply.
        if (std::string(c.fields).find("prefab") != std::string::npos) {
            ASSERT_TRUE(leader->prefab);
            EXPECT_EQ(leader->prefab->IsPrototype(), c.prefabIsTemplate);
            // Both sides are booleans: a template row passes only if the reference is not the
            // scene's Singer, a path row only if it is.
            EXPECT_EQ(leader->prefab.Get() == singer, !c.prefabIsTemplate);
            EXPECT_EQ(leader->prefab->Name(), "Singer");
        } else {
            ASSERT_TRUE(leader->voice);
            EXPECT_EQ(&leader->voice->gameObject(), singer);
            EXPECT_EQ(leader->voice->pitch, c.pitch);
        }
    }
}

TEST_F(SceneReferences, BadObjectFormReferencesNameTheField) {
    for (const char* fields : {
             R"("voice": {"path": "Singer", "index": 3})",  // one past the last voice
             R"("voice": {"path": "Singer", "index": -1})",
             R"("voice": {"path": "Singer", "index": 1.5})",
             R"("prefab": {"template": "NoSuchTemplate"})",
             R"("prefab": {"template": 5})",
             R"("prefab": {"index": 0})",
         }) {
        SCOPED_TRACE(fields);
        try {
            LoadLeader(std::string(R"({"type": "ChoirLeader", )") + fields + "}");
            ADD_FAILURE() << "loaded";
        } catch (const DataError& e) {
            // Each row starts with a quote, so characters 1 to 5 are "voice" or "prefa". The
            // search text has no closing quote, which lets the cut-off "field 'prefa" match "field
            // 'prefab'".
            const std::string field = std::string(fields).substr(1, 5);
            EXPECT_NE(std::string(e.what()).find("field '" + field), std::string::npos) << e.what();
        }
    }
}

TEST_F(SceneReferences, TheStaticFlagAndANonUniformScaleAreLoadedAndCopied) {
    world.Load(R"({"objects": [
      {"name": "Wall", "static": true, "scale": [1, 2.5, -3],
       "children": [{"name": "Brick", "scale": 0.5}]},
      {"name": "Ball"}]})");
    GameObject* wall = world.FindObject("Wall");
    ASSERT_NE(wall, nullptr);
    EXPECT_TRUE(wall->IsStatic());
    EXPECT_FALSE(world.FindObject("Ball")->IsStatic()) << "static is off unless asked for";
    EXPECT_EQ(wall->transform().LocalScale(), Vector3(1, 2.5f, -3));
    EXPECT_EQ(world.FindObject("Wall/Brick")->transform().LocalScale(), Vector3(0.5f, 0.5f, 0.5f));
    // Scales multiply per axis down the tree: 1 * 0.5, 2.5 * 0.5 and -3 * 0.5. The single number
    // on Brick stands for all three axes.
    EXPECT_EQ(world.FindObject("Wall/Brick")->transform().LossyScale(),
              Vector3(0.5f, 1.25f, -1.5f));

    GameObject* copy = Instantiate(*wall);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsStatic());
    EXPECT_EQ(copy->transform().LocalScale(), Vector3(1, 2.5f, -3));

    // A string isn't taken as a flag, and a scale list needs a number for each axis, so two are
    // refused.
    EXPECT_THROW(world.Load(R"({"name": "Odd", "static": "yes"})"), DataError);
    EXPECT_THROW(world.Load(R"({"name": "Odd", "scale": [1, 2]})"), DataError);
}

}  // namespace
}  // namespace engine
