/*
 * Loads animation clips, masks, avatars and animator controllers from JSON and checks both the
 * good and the bad path. A fixture gives each test its own asset folder on disk and points the
 * world's Content at it, so tests write JSON text first and look assets up by name afterwards. One
 * test builds a full set of assets that refer to each other and plays them on a small scene; the
 * other feeds in broken files and compares the error text.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "engine/animation/animator.h"
#include "engine/scene/content.h"
#include "engine/scene/type_registry.h"
#include "engine/testing/test_world.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Owns a temporary asset folder for the length of one test. Files may be written after SetFolders
// has run, as long as they exist before the lookup that needs them.
class AnimationData : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes that run at the same time out of
        // each other's folders.
        folder = fs::temp_directory_path() /
                 ("vexa-animation-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that ended before TearDown may have left a folder of the same name, and its files
        // would mix with this test's assets.
        fs::remove_all(folder);
        for (const char* sub : {"animation", "animators", "avatars", "masks"})
            fs::create_directories(folder / "assets" / sub);
        Content::Of(world).SetFolders({folder});
    }
    void TearDown() override { fs::remove_all(folder); }
    // The stream is a temporary, so it is flushed and closed at the end of the statement and the
    // file is complete before a lookup reads it. The name includes the kind's subfolder, such as
    // "masks/Upper.json".
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(folder / "assets" / name) << text;
    }
    // Looks the asset up as the base type Asset, so one helper serves the four kinds of file. A
    // file that loads without error returns "accepted", which then shows up in the failed
    // comparison. Exceptions other than DataError pass through and fail the test.
    std::string FailureOf(const std::string& file, const std::string& text) {
        Write(file, text);
        try {
            Content::Of(world).FindAsset("Bad", typeid(Asset));
        } catch (const DataError& e) {
            return e.what();
        }
        return "accepted";
    }

    // A frame lasts 1/64 s, which a float holds exactly, so 32 frames add up to 0.5 s without
    // rounding error.
    TestWorld world{64.0f};
    fs::path folder;
};

TEST_F(AnimationData, ControllerClipsAvatarAndMaskPlayFromAScene) {
    // The two rotation keys use different notations on purpose: a list of three numbers and an
    // object with x, y, z and w. The second one is a turn of 90 degrees about y.
    Write("animation/Walk.json", R"({"length": 2, "wrapMode": "Loop", "curves": [
        {"path": "Hips", "property": "localPosition", "keys": [
            {"time": 0, "value": [0, 1, 0]}, {"time": 2, "value": [0, 1, 4]}]},
        {"path": "Hips/Head", "property": "localRotation", "keys": [
            {"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": {"x": 0, "y": 0.7071068, "z": 0, "w": 0.7071068}}]},
        {"path": "Hips/Head", "property": "active", "keys": [{"time": 0, "value": true}]}],
      "events": [{"time": 0.5, "function": "Step", "parameter": 2}]})");
    Write("animation/Idle.json", R"({"length": 1, "curves": [
        {"path": "Hips", "property": "localPosition", "keys": [{"time": 0, "value": [0, 1, 0]}]}]})");
    Write("masks/Upper.json", R"({"paths": ["Hips/Head"]})");
    Write("avatars/Body.json", R"({"bones": {"Hips": "Hips", "Head": "Hips/Head"}})");
    // Clips, masks and parameters are referred to by name here, and transitions name their target
    // state. The "Still" transition gives an exitTime without a separate flag, and the check on
    // hasExitTime below expects that to be enough.
    Write("animators/Walker.json", R"({
      "parameters": [{"name": "ForwardVelocity", "type": "Float", "default": 0.5},
                     {"name": "Hit", "type": "Trigger"}],
      "layers": [
        {"name": "Base", "ikPass": true, "defaultState": "Move", "states": [
          {"name": "Move", "blendTree": {"blendType": "1D", "parameter": "ForwardVelocity",
             "children": [{"clip": "Idle", "threshold": 0}, {"clip": "Walk", "threshold": 1}]},
           "transitions": [{"to": "Still", "conditions": [{"parameter": "Hit", "mode": "If"}]}]},
          {"name": "Still", "clip": "Idle", "speed": 2,
           "transitions": [{"to": "Move", "exitTime": 1, "duration": 0.25}]}]},
        {"name": "Upper", "weight": 0.5, "mask": "Upper", "blending": "Additive",
         "states": [{"name": "Nod", "clip": "Walk"}]}]})");

    auto* controller = Content::Of(world).Find<AnimatorController>("Walker");
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->layers.size(), 2u);
    const auto& base = controller->layers[0];
    EXPECT_TRUE(base.iKPass);
    EXPECT_EQ(base.stateMachine.states[0].motion.kind, Motion::Kind::Blend1D);
    EXPECT_EQ(base.stateMachine.states[0].motion.children[1].clip->Name(), "Walk");
    // Using at() makes a missing transition throw instead of reading past the end of the list.
    const auto& back = base.stateMachine.states[1].transitions.at(0);
    EXPECT_TRUE(back.hasExitTime);
    EXPECT_FLOAT_EQ(back.duration, 0.25f);
    EXPECT_EQ(controller->layers[1].blendingMode, AnimatorLayerBlendingMode::Additive);
    EXPECT_EQ(controller->layers[1].mask->Name(), "Upper");
    auto* walk = Content::Of(world).Find<AnimationClip>("Walk");
    ASSERT_EQ(walk->events.size(), 1u);
    // std::get throws when the variant holds another type, so this also checks that the JSON
    // number 2 was kept as an int and not turned into a float.
    EXPECT_EQ(std::get<int>(walk->events[0].parameter), 2);
    // Curves keep their order in the file, so index 2 is the "active" curve.
    EXPECT_EQ(walk->curves[2].property, CurveProperty::Active);

    world.Load(R"({"objects": [{"name": "Body", "components": [
        {"type": "Animator", "controller": "Walker", "avatar": "Body", "speed": 1}],
        "children": [{"name": "Hips", "children": [{"name": "Head"}]}]}]})");
    auto* animator = world.Find<Animator>("Body");
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(animator->isHuman());
    // The avatar maps Head to the path "Hips/Head", so the bone lookup must end at the same
    // Transform as the scene lookup by full path.
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::Head),
              world.FindObject("Body/Hips/Head")->transform().Find(""));
    // The Upper layer's mask lists just "Hips/Head", so the z of Hips comes from the Base layer
    // alone. Idle adds 0 to it, which leaves half of Walk's 4/3.
    world.StepFrames(32);  // 0.5 s at velocity 0.5: half idle, half walk (2 s long)
    // Blended length 1.5 s: 0.5 s is a third of a loop; walk reads at 2/3 s, z = 4/3.
    EXPECT_NEAR(world.FindObject("Body/Hips")->transform().LocalPosition().z, 0.5f * 4.0f / 3.0f,
                1e-3f);
}

// Runs a table of broken files through the loader. Each message must contain the expected text,
// which is matched as a substring, and the file's name.
TEST_F(AnimationData, BadEntriesNameTheFileTheAssetAndTheField) {
    // The case that gives a state both a clip and a blend tree refers to Idle, so the clip has to
    // exist for the conflict to be the error reported.
    Write("animation/Idle.json", R"({"length": 1})");
    struct Case {
        const char* file;
        const char* json;
        const char* message;
    };
    // Each entry is meant to have one mistake and to rely on defaults for the rest. The "active"
    // key at time 2, for example, is out of range because a clip without a "length" is 1 s long.
    // The misspelt "lenght" is deliberate.
    const Case cases[] = {
        {"animation/Bad.json", R"({"length": 0})", "field 'length': must be above 0"},
        {"animation/Bad.json", R"({"lenght": 1})", "has no field \"lenght\""},
        {"animation/Bad.json", R"({"wrapMode": "PingPong"})", "field 'wrapMode': unknown value"},
        {"animation/Bad.json",
         R"({"curves": [{"property": "localPosition", "keys": [{"time": 0, "value": [1, 2]}]}]})",
         "curves[0].keys[0].value': expected a list of 3 numbers"},
        {"animation/Bad.json",
         R"({"curves": [{"property": "localRotation", "keys": [{"time": 0, "value": [0, 0, 0, 0]}]}]})",
         "curves[0].keys[0].value': a rotation can't be all zeros"},
        {"animation/Bad.json",
         R"({"curves": [{"property": "localScale", "keys": [{"time": 0.5, "value": [1, 1, 1]}, {"time": 0.5, "value": [1, 1, 1]}]}]})",
         "curves[0].keys[1].time': keys must come in ascending time"},
        {"animation/Bad.json",
         R"({"curves": [{"property": "active", "keys": [{"time": 2, "value": true}]}]})",
         "curves[0].keys[0].time': must lie within the clip's length"},
        {"animation/Bad.json",
         R"({"curves": [{"property": "float", "keys": [{"time": 0, "value": 1}]}]})",
         "names its \"component\" and \"field\""},
        {"animation/Bad.json",
         R"({"curves": [{"property": "bool", "component": "Light", "field": "on", "keys": [{"time": 0, "value": 1}]}]})",
         "expected true or false"},
        {"animation/Bad.json", R"({"events": [{"time": 0.5}]})", "events[0].function'"},
        {"animation/Bad.json",
         R"({"events": [{"time": 0.1, "function": "F", "parameter": [1, 2, 3]}]})",
         "events[0].parameter'"},
        {"avatars/Bad.json", R"({"bones": {"Hip": "Hips"}})",
         "field 'bones.Hip': no humanoid bone"},
        {"masks/Bad.json", R"({"paths": "Hips"})", "field 'paths': expected a list"},
        {"animators/Bad.json",
         R"({"parameters": [{"name": "A", "type": "Float", "default": true}]})",
         "parameters[0].default': a float parameter's default is a number"},
        {"animators/Bad.json", R"({"parameters": [{"name": "A"}, {"name": "A"}]})",
         "'A' is named twice"},
        {"animators/Bad.json",
         R"({"layers": [{"states": [{"name": "S", "transitions": [{"to": "T"}]}]}]})",
         "layers[0].states[0].transitions[0].to': no state 'T'"},
        {"animators/Bad.json", R"({"layers": [{"defaultState": "X", "states": [{"name": "S"}]}]})",
         "layers[0].defaultState': no state 'X'"},
        {"animators/Bad.json", R"({"layers": [{"weight": 2}]})",
         "layers[0].weight': expected a number from 0 to 1, found 2"},
        {"animators/Bad.json",
         R"({"parameters": [{"name": "F", "type": "Float"}], "layers": [{"states": [{"name": "S", "transitions": [{"to": "S", "conditions": [{"parameter": "F", "mode": "If"}]}]}]}]})",
         "'F' is not a bool or trigger"},
        {"animators/Bad.json",
         R"({"layers": [{"states": [{"name": "S", "transitions": [{"to": "S", "conditions": [{"parameter": "G", "mode": "Greater"}]}]}]}]})",
         "no parameter 'G'"},
        {"animators/Bad.json",
         R"({"layers": [{"states": [{"name": "S", "transitions": [{"to": "S", "duration": -1}]}]}]})",
         "transitions[0].duration': must not be negative"},
        {"animators/Bad.json",
         R"({"layers": [{"states": [{"name": "S", "clip": "Idle", "blendTree": {"parameter": "x"}}]}]})",
         "a clip or a blend tree, not both"},
        {"animators/Bad.json",
         R"({"parameters": [{"name": "V", "type": "Float"}], "layers": [{"states": [{"name": "S", "blendTree": {"parameter": "V"}}]}]})",
         "blendTree.children': a blend tree needs children"},
        {"animators/Bad.json", R"({"layers": [{"states": [{"name": "S", "clip": "Nothing"}]}]})",
         "no asset \"Nothing\""},
    };
    for (const Case& c : cases) {
        // The table shares one set of expectations, so the trace adds the JSON of the failing
        // entry to the output.
        SCOPED_TRACE(c.json);
        const std::string message = FailureOf(c.file, c.json);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_NE(message.find("Bad.json"), std::string::npos) << message;
        // The entries reuse the name Bad in several folders. Without the removal, a file from an
        // earlier entry would still be there when the table moves on to another kind.
        fs::remove(folder / "assets" / c.file);
    }
}

}  // namespace
}  // namespace engine
