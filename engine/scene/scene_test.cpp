/*
 * Tests the path from JSON text to live objects: setting fields, resolving references, copying
 * templates, loading scenes and the order of lifecycle calls. Everything, a behaviour with many
 * kinds of field, is registered once and serves as the probe for much of it. The SceneData fixture
 * writes templates, assets and a scene to a temporary folder and hands that folder to the world's
 * Content before a test runs. Tests that need templates loaded from scratch make a second
 * TestWorld over the same folder. Failures are checked through the text of the DataError thrown,
 * and in places also by looking for objects left behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/scene/assets.h"
#include "engine/scene/content.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/type_registry.h"
#include "engine/testing/test_world.h"

namespace engine {
namespace {

// The gap between 0 and 3 lets a number lie inside the range and still name nothing. The
// registration pairs names with values, so a name maps to its own number and not to its position:
// Angry is 3, not 1.
enum class Mode { Calm = 0, Angry = 3 };
VEXA_ENUM(Mode, {"Calm", 0}, {"Angry", 3});

// A plain struct, not a component, nested in Everything as one JSON object. Its marker shows that
// references inside a nested record are resolved as well, and its steps list gives error messages
// a path such as tuning.steps[1].
struct Tuning {
    float speed = 1.0f;
    std::vector<int> steps;
    Ref<GameObject> marker;
};
VEXA_RECORD(Tuning) {
    type.Field("speed", &Tuning::speed)
        .Field("steps", &Tuning::steps)
        .Field("marker", &Tuning::marker);
}

// A behaviour with a field of every kind scene data can set.
class Everything : public Behaviour {
public:
    bool flag = false;
    int count = 0;
    float amount = 0.0f;
    std::string label;
    Mode mode = Mode::Calm;
    Vector3 offset;
    Quaternion turn = Quaternion::identity;
    Color tint = Color::white;
    LayerMask mask;
    Ref<GameObject> other;
    Ref<Transform> pivot;
    Ref<Everything> peer;
    Ref<AudioClip> clip;
    Ref<GameObject> prefab;
    std::vector<Ref<GameObject>> list;
    Tuning tuning;
    EventList<int> onFire;
    int received = 0;
    std::string said;

    // Adds instead of assigning, so a notice delivered twice would show: Invoke(4) must leave 4,
    // and two deliveries would leave 8.
    void Receive(int value) { received += value; }
    void Say(std::string text) { said = std::move(text); }
};

// The strings given here are the JSON keys and operation names, matched by text; a key with no
// Field entry is refused as "no such field". The members received and said have none, so scene
// data can change them only through the operations.
VEXA_COMPONENT(Everything, Behaviour) {
    type.Field("flag", &Everything::flag)
        .Field("count", &Everything::count)
        .Field("amount", &Everything::amount)
        .Field("label", &Everything::label)
        .Field("mode", &Everything::mode)
        .Field("offset", &Everything::offset)
        .Field("turn", &Everything::turn)
        .Field("tint", &Everything::tint)
        .Field("mask", &Everything::mask)
        .Field("other", &Everything::other)
        .Field("pivot", &Everything::pivot)
        .Field("peer", &Everything::peer)
        .Field("clip", &Everything::clip)
        .Field("prefab", &Everything::prefab)
        .Field("list", &Everything::list)
        .Field("tuning", &Everything::tuning)
        .Field("onFire", &Everything::onFire)
        .Operation("Receive", &Everything::Receive)
        .Operation("Say", &Everything::Say);
}

namespace fs = std::filesystem;

// A content folder of its own per test, with a template and an asset.
class SceneData : public ::testing::Test {
protected:
    void SetUp() override {
        // The run's random seed and the test's name both go into the path, which keeps the tests
        // of one run apart.
        folder =
            fs::temp_directory_path() /
            ("vexa-scene-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "templates");
        fs::create_directories(folder / "assets");
        fs::create_directories(folder / "scenes");
        // Both references start at the template's own root name, Orb. In a copy they must point
        // into that copy, even when the copy has another name.
        Write("templates/Orb.json",
              R"({"name": "Orb", "tag": "Enemy", "children": [{"name": "Core"}],
            "components": [{"type": "Everything", "count": 7, "pivot": "Orb/Core", "other": "Orb"}]})");
        Write("assets/sounds.json",
              R"({"assets": [{"type": "AudioClip", "name": "Punch", "length": 0.5}]})");
        Write("scenes/Second.json", R"({"objects": [{"name": "InSecond"}]})");
        Content::Of(world).SetFolders({folder});
    }
    void TearDown() override { fs::remove_all(folder); }
    void Write(const std::string& name, const std::string& text) {
        // The stream is a temporary, so it is closed and its text written out at the end of this
        // statement, before a later line reads the file. It doesn't create directories, which is
        // why SetUp makes them first.
        std::ofstream(folder / name) << text;
    }

    TestWorld world;
    fs::path folder;
};

TEST_F(SceneData, EveryFieldKindReferencesAndListeners) {
    world.Load(R"({"objects": [
      {"name": "A", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2, "tag": "Player",
       "layer": "UI", "children": [{"name": "Hand"}],
       "components": [{"type": "Everything", "flag": true, "count": 3, "amount": 1.5,
         "label": "hi", "mode": "Angry", "offset": {"x": 1, "y": 0, "z": 0}, "turn": [0, 0, 90],
         "tint": "#FF000080", "mask": ["Default", "UI"], "other": "B", "pivot": "A/Hand",
         "peer": "B", "clip": "Punch", "prefab": "Orb", "list": ["A", "B", null],
         "tuning": {"speed": 2, "steps": [1, 2], "marker": "./Hand"},
         "onFire": [{"target": "B", "component": "Everything", "operation": "Receive",
                     "passArguments": true},
                    {"target": "B", "component": "Everything", "operation": "Say",
                     "argument": "fired"},
                    {"target": "A/Hand", "operation": "SetActive", "argument": false}]}]},
      {"name": "B", "components": [{"type": "Everything", "enabled": false}]}]})");

    GameObject* a = world.FindObject("A");
    ASSERT_NE(a, nullptr);
    auto* e = a->GetComponent<Everything>();
    auto* b = world.Find<Everything>("B");
    EXPECT_EQ(a->transform().Position(), Vector3(1, 2, 3));
    // 90 degrees about y swings the forward axis onto +x.
    EXPECT_EQ(a->transform().Forward(), Vector3::right);
    EXPECT_EQ(a->transform().LocalScale(), Vector3(2, 2, 2));
    EXPECT_EQ(a->Tag(), "Player");
    EXPECT_EQ(a->Layer(), 5);
    EXPECT_TRUE(e->flag);
    EXPECT_EQ(e->count, 3);
    EXPECT_EQ(e->amount, 1.5f);
    EXPECT_EQ(e->label, "hi");
    EXPECT_EQ(e->mode, Mode::Angry);
    EXPECT_EQ(EnumValueName(Mode::Angry), "Angry");
    // A number with no registered name gives "?" here, whereas scene data holding such a number is
    // refused.
    EXPECT_EQ(EnumValueName(static_cast<Mode>(7)), "?");
    EXPECT_EQ(e->offset, Vector3(1, 0, 0));
    // The three-number form of a rotation is in degrees per axis; 90 about z takes +x to +y.
    EXPECT_EQ(e->turn * Vector3::right, Vector3::up);
    // The last two hex digits of the tint are alpha: 0x80 is 128, so 128 / 255, about 0.502.
    EXPECT_NEAR(e->tint.a, 128.0f / 255.0f, 1e-6f);
    // Names in the list become bits: Default is bit 0 and UI bit 5, so the mask is 1 + 32 = 33.
    EXPECT_EQ(e->mask.value, (1 << 0) | (1 << 5));
    EXPECT_EQ(e->other.Get(), &b->gameObject());
    EXPECT_EQ(e->pivot.Get(), &world.FindObject("A/Hand")->transform());
    EXPECT_EQ(e->peer.Get(), b);
    ASSERT_TRUE(e->clip);
    EXPECT_EQ(e->clip->Length(), 0.5f);
    ASSERT_TRUE(e->prefab);
    // No object in this scene is called Orb, so the name resolves to the template, which is a
    // prototype and not a live object.
    EXPECT_TRUE(e->prefab->IsPrototype());
    ASSERT_EQ(e->list.size(), 3u);
    // A null entry keeps its place as an empty reference, so the list still has three elements.
    EXPECT_FALSE(e->list[2]);
    EXPECT_EQ(e->tuning.speed, 2.0f);
    EXPECT_EQ(e->tuning.steps, (std::vector<int>{1, 2}));
    // The ./ starts at the object that holds the component, here A, so this is A/Hand.
    EXPECT_EQ(e->tuning.marker.Get(), world.FindObject("A/Hand"));
    EXPECT_FALSE(b->Enabled());

    // One notice reaches three listeners. The first gets the 4 because of passArguments, the
    // second its constant text, and the third calls SetActive on the object itself, as it names no
    // component.
    e->onFire.Invoke(4);
    EXPECT_EQ(b->received, 4);
    EXPECT_EQ(b->said, "fired");
    // FindObject doesn't return this object once it is inactive, so an empty result means
    // SetActive(false) arrived.
    EXPECT_FALSE(world.FindObject("A/Hand"));
}

TEST_F(SceneData, BadFilesNameTheFileTheObjectAndTheField) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Each message is a part of the full text, so a row checks just the piece that matters to it.
    // The numeric rows sit where a cast would go wrong: 4294967301 is 2^32 + 5 and would wrap to
    // 5, 4294967296 would wrap to layer 0, and 1e39 is beyond float's maximum of about 3.4e38.
    // 1e400 doesn't even fit a double, so the text is refused as JSON and no field is named.
    const Case cases[] = {
        {R"({"objects": [{"name": "X", "components": [{"type": "Everything", "count": "many"}]}]})",
         "<test scene>: object 'X', component 'Everything', field 'count': expected a whole "
         "number"},
        {R"({"objects": [{"name": "X", "children": [{"name": "Y", "components": [{"type": "Nope"}]}]}]})",
         "object 'X/Y', component 'Nope': unknown component type"},
        {R"({"objects": [{"name": "X", "components": [{"type": "Everything", "nosuch": 1}]}]})",
         "field 'nosuch': no such field"},
        {R"({"objects": [{"name": "X", "components": [{"type": "Everything", "mode": "Sleepy"}]}]})",
         "unknown value \"Sleepy\" (one of: Calm, Angry)"},
        {R"({"objects": [{"name": "X", "components": [{"type": "Everything", "other": "Ghost"}]}]})",
         "field 'other': nothing named 'Ghost'"},
        {R"({"objects": [{"name": "X", "components": [{"type": "Everything", "clip": "Kick"}]}]})",
         "no asset \"Kick\""},
        {R"({"objects": [{"name": "X", "components": [{"type": "Everything",
            "onFire": [{"target": "X", "component": "Everything", "operation": "Explode"}]}]}]})",
         "\"Everything\" has no operation \"Explode\""},
        {R"({"objects": [{"name": "X", "colour": 1}]})", "an object has no key \"colour\""},
        {R"({"objects": [{"name": "X", "template": "Missing"}]})",
         "unknown template \"Missing\" (looked for Missing.json in "},
        {R"({"objects": [{"name": "X", "template": "Orb", "overrides": [{"path": "Nope", "children": []}]}]})",
         "no object 'Nope' in this template instance"},
        {R"({"objects": [{"name": "X", "template": "Orb", "overrides": [{"children": {}}]}]})",
         "an override's \"children\" must be a list"},
        {R"({"objects": [{"name": "X", "template": "Orb", "overrides": [{"children": [], "count": 3}]}]})",
         "an override without a \"type\" has no key \"count\""},
        {R"({"objects": [)", "not valid JSON"},
        // Numbers outside their field's type are refused, never cast.
        {R"({"objects": [{"name": "X", "components": [{"type": "Everything", "count": 1e18}]}]})",
         "field 'count': expected a whole number from -2147483648 to 2147483647"},
        {R"({"objects": [{"name": "X", "components": [{"type": "Everything", "count": 4294967301}]}]})",
         "field 'count': expected a whole number from"},
        {R"({"objects": [{"name": "X", "components": [{"type": "Everything", "mode": 99}]}]})",
         "field 'mode': no value 99 (one of: Calm, Angry)"},
        {R"({"objects": [{"name": "X", "components": [{"type": "Everything", "amount": 1e39}]}]})",
         "field 'amount': expected a number within float range"},
        {R"({"objects": [{"name": "X", "position": [0, 1e39, 0]}]})",
         "object 'X', field 'position': expected a number within float range"},
        {R"({"objects": [{"name": "X", "components": [{"type": "Everything", "amount": 1e400}]}]})",
         "<test scene>: not valid JSON"},
        {R"({"objects": [{"name": "X", "layer": 4294967296}]})", "field 'layer': unknown layer"},
        {R"({"objects": [{"name": "X", "components": [{"type": "Everything",
            "tuning": {"steps": [1, 2.5]}}]}]})",
         "field 'tuning.steps[1]': expected a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            world.Load(c.json);
            // Without this line a load that succeeds would go unnoticed, since no exception would
            // reach the check below.
            ADD_FAILURE() << "loaded";
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // The look-up waits one frame, so that anything removed only at the end of a frame has
        // gone by then.
        world.StepFrames(1);
        EXPECT_EQ(world.FindObject("X"), nullptr);  // nothing of a failed load stays
    }
}

TEST_F(SceneData, DeepDataIsRefusedWithAShortMessage) {
    // Returns the text "loaded" when nothing is thrown, so the searches for an error message below
    // fail instead of passing by accident.
    auto failure = [&](const std::string& text) -> std::string {
        try {
            world.Load(text);
        } catch (const DataError& e) {
            return e.what();
        }
        return "loaded";
    };
    // 12,000 nested children: past the objects' depth limit, nothing built.
    std::string children = R"({"name": "X"})";
    // Each turn wraps the text once more, so the object made first ends up innermost.
    for (int i = 0; i < 12000; ++i) children = R"({"name": "X", "children": [)" + children + "]}";
    std::string message = failure(R"({"objects": [)" + children + "]}");
    EXPECT_NE(message.find("nested deeper than"), std::string::npos) << message.substr(0, 200);
    // The message must not quote the offending data, which here is over 300 kilobytes long.
    EXPECT_LT(message.size(), 300u);
    // A 100,000-deep value in a field, and a single deep object as the whole document.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    message = failure(R"({"objects": [{"name": "X", "components": [{"type": "Everything",
        "label": )" + deep +
                      "}]}]}");
    EXPECT_NE(message.find("nested deeper than 256 levels"), std::string::npos);
    EXPECT_LT(message.size(), 300u);
    // With no "objects" list the whole document is read as one object, and the depth limit has to
    // hold on this route too.
    message = failure(R"({"name": "X", "tag": )" + deep + "}");
    EXPECT_NE(message.find("nested deeper than 256 levels"), std::string::npos);
    // Within the limits a wrong-kind value is quoted as a short excerpt only.
    message = failure(R"({"objects": [{"name": "X", "components": [{"type": "Everything",
        "label": )" + std::string(200, '[') +
                      std::string(200, ']') + "}]}]}");
    // 200 levels are below 256, so it is the field's own type check that refuses this. The value
    // is 400 characters long, yet the whole message stays under 200.
    EXPECT_NE(message.find("field 'label': expected a string, found [[[..."), std::string::npos)
        << message;
    EXPECT_LT(message.size(), 200u);
    world.StepFrames(1);
    EXPECT_EQ(world.FindObject("X"), nullptr);
    // Brackets inside a string are text, escaped quotes included.
    const std::string bracketed = R"(\"\\)" + std::string(300, '[') + R"(\")";
    world.Load(R"({"objects": [{"name": ")" + bracketed + R"("}]})");
    // After JSON unescaping the name is a quote, a backslash, 300 brackets and a quote. Counted as
    // nesting, the 300 brackets would be past the limit of 256.
    EXPECT_NE(world.FindObject("\"\\" + std::string(300, '[') + "\""), nullptr);

    // Huge quaternion components still give a unit rotation.
    world.Load(R"({"objects": [{"name": "Q", "components": [{"type": "Everything",
        "turn": {"x": 3e38, "y": 0, "z": 0, "w": 3e38}}]}]})");
    const Quaternion turn = world.FindObject("Q")->GetComponent<Everything>()->turn;
    // 3e38 fits a float but its square doesn't, so a length computed in float would overflow. x
    // and w are equal, so each normalises to 1 / sqrt(2), about 0.70711.
    EXPECT_NEAR(turn.x, 0.70710678f, 1e-6f);
    EXPECT_NEAR(turn.w, 0.70710678f, 1e-6f);
}

TEST_F(SceneData, InstantiateCopiesFieldsAndRemapsInsideReferences) {
    world.Load(R"({"objects": [{"name": "Outside"}, {"name": "Spawn", "template": "Orb",
        "position": [0, 1, 0], "overrides": [{"type": "Everything", "count": 9}]}]})");
    GameObject* placed = world.FindObject("Spawn");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->Tag(), "Enemy");
    // The override replaces the template's 7 for this copy only; a copy of Orb made below still
    // has 7.
    EXPECT_EQ(placed->GetComponent<Everything>()->count, 9);
    // The template's data says "Orb/Core", yet this copy is named Spawn: the reference follows the
    // copied object, not its name.
    EXPECT_EQ(placed->GetComponent<Everything>()->pivot.Get(),
              &placed->transform().Find("Core")->transform());

    GameObject* proto = Resources::Load<GameObject>("Orb");
    ASSERT_NE(proto, nullptr);
    auto* original = proto->GetComponent<Everything>();
    // Points the prototype at a component that isn't part of Orb. This is the case where remapping
    // must leave a reference alone.
    original->peer = Ref<Everything>(world.Find<Everything>("Spawn"));
    GameObject* copy = Instantiate(*proto, Vector3{5, 0, 0}, Quaternion::identity);
    auto* e = copy->GetComponent<Everything>();
    // Instantiate appends (Clone) to the name, while an object placed by scene data has the name
    // the scene gives it.
    EXPECT_EQ(copy->Name(), "Orb(Clone)");
    EXPECT_EQ(copy->transform().Position(), Vector3(5, 0, 0));
    EXPECT_EQ(e->count, 7);
    EXPECT_EQ(e->pivot.Get(), copy->transform().Find("Core"));  // inside: remapped
    EXPECT_EQ(e->other.Get(), copy);
    EXPECT_EQ(e->peer.Get(), placed->GetComponent<Everything>());  // outside: kept
    // Being a prototype isn't copied: the result is an ordinary active object.
    EXPECT_FALSE(copy->IsPrototype());
    EXPECT_TRUE(copy->ActiveInHierarchy());

    // A live object copies too, and the typed form returns the copy's component.
    Everything* again = Instantiate(*e, Vector3::zero, Quaternion::identity);
    // A component is enough as the source: its whole object is copied, children included, and the
    // result is the counterpart of e on the new object.
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, e);
    EXPECT_EQ(again->pivot.Get(), again->transform().Find("Core"));
}

TEST_F(SceneData, OverridesAddChildrenAnywhereInsideATemplateCopy) {
    // The second override has no path, so it applies to the copy's root. In pivot, the first ../
    // leads from Light to Core, the second to Spawn, and Core goes down again. The absolute path
    // starts with Spawn, the name of the copy and not of the template.
    world.Load(R"({"objects": [{"name": "Spawn", "template": "Orb", "overrides": [
        {"path": "Core", "children": [{"name": "Light", "position": [0, 1, 0],
            "components": [{"type": "Everything", "pivot": "../../Core", "other": "Spawn/Core/Light"}],
            "children": [{"name": "Bulb"}]}]},
        {"type": "Everything", "count": 9, "children": [{"name": "Top"}]}]}]})");
    GameObject* spawn = world.FindObject("Spawn");
    ASSERT_NE(spawn, nullptr);
    Transform* light = spawn->transform().Find("Core/Light");
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->Parent(), spawn->transform().Find("Core"));
    EXPECT_NE(light->Find("Bulb"), nullptr);
    // Spawn and Core are both at the origin, so the local position given in the data is also the
    // world position.
    EXPECT_EQ(light->Position(), Vector3(0, 1, 0));
    auto* lit = light->gameObject().GetComponent<Everything>();
    ASSERT_NE(lit, nullptr);
    EXPECT_EQ(lit->pivot.Get(), light->Parent()) << "relative paths start at the new child";
    EXPECT_EQ(lit->other.Get(), &light->gameObject());
    EXPECT_NE(spawn->transform().Find("Top"), nullptr);
    EXPECT_EQ(spawn->GetComponent<Everything>()->count, 9) << "fields and children in one override";
}

TEST_F(SceneData, SceneLoadsAtTheEndOfTheFrame) {
    world.Load(R"({"objects": [{"name": "Keep"}, {"name": "Drop"}]})");
    Object::DontDestroyOnLoad(world.FindObject("Keep"));
    int loaded = 0;
    // The handler captures a local by reference, and the world outlives this test's body, so no
    // scene may load after the body ends while it is subscribed. Counting calls would reveal a
    // load announced twice.
    SceneManager::Of(world).SceneLoaded().Subscribe([&](const Scene& s, LoadSceneMode) {
        EXPECT_EQ(s.name, "Second");
        ++loaded;
    });
    SceneManager::LoadScene("Second");
    EXPECT_TRUE(world.FindObject("Drop"));  // not yet
    world.StepFrames(1);
    EXPECT_EQ(loaded, 1);
    EXPECT_FALSE(world.FindObject("Drop"));
    EXPECT_TRUE(world.FindObject("Keep"));
    EXPECT_TRUE(world.FindObject("InSecond"));
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Second");

    SceneManager::LoadScene("Nowhere");
    // An unknown name is logged at the call, before a frame has passed, and the current scene is
    // left standing.
    EXPECT_TRUE(world.Logged("Scene 'Nowhere' couldn't be loaded"));
    world.StepFrames(1);
    EXPECT_TRUE(world.FindObject("InSecond"));

    SceneManager::LoadScene("Second", LoadSceneMode::Additive);
    world.StepFrames(1);
    // The same scene loaded twice counts as two scenes. Keep has outlived its own scene but adds
    // nothing to the count.
    EXPECT_EQ(SceneManager::SceneCount(), 2);
}

// Creates an object during Awake without naming a scene, so the engine has to decide which one it
// belongs to.
class MakesOne : public Behaviour {
public:
    void Awake() override { GameObject::Create("Spawned"); }
};
VEXA_COMPONENT(MakesOne, Behaviour) {}

TEST_F(SceneData, WhatAwakeCreatesBelongsToTheSceneBeingLoaded) {
    Object::DontDestroyOnLoad(world.Spawn("Keep"));
    const Scene a = world.Load(R"({"name": "A", "objects": [{"name": "S",
        "components": [{"type": "MakesOne"}]}]})");
    ASSERT_NE(world.FindObject("Spawned"), nullptr);
    // The handle ties the object to A, so it goes when A does: loading B removes it, while Keep
    // stays.
    EXPECT_EQ(world.FindObject("Spawned")->SceneHandle(), a.handle);
    world.Load(R"({"name": "B", "objects": []})");
    EXPECT_EQ(world.FindObject("Spawned"), nullptr);
    EXPECT_NE(world.FindObject("Keep"), nullptr);
}

TEST_F(SceneData, TemplatesThatIncludeThemselvesNameTheFileAndTheChain) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> templates;
        std::string expected;
    };
    // One template can need another in two ways: placed as a child, as here, or held in a prefab
    // field, as in the next helper. Both load the other template, so both can close a loop.
    const auto child = [](const std::string& name, const std::string& next) {
        return R"({"name": ")" + name + R"(", "children": [{"template": ")" + next + R"("}]})";
    };
    const auto reference = [](const std::string& name, const std::string& next) {
        return R"({"name": ")" + name + R"(", "components": [{"type": "Everything", "prefab": ")" +
               next + R"("}]})";
    };
    // The file named is the one that closes the loop, not the one the load began with: starting
    // from A, it is B.json that leads back to A. The chain begins and ends with the same name.
    const Case cases[] = {
        {"itself", {{"Loop", child("Loop", "Loop")}}, "Loop.json: template 'Loop' includes itself"},
        {"each other",
         {{"A", child("A", "B")}, {"B", child("B", "A")}},
         "B.json: templates include each other in a loop: A -> B -> A"},
        {"by reference, through a third",
         {{"A", reference("A", "B")}, {"B", child("B", "C")}, {"C", reference("C", "A")}},
         "C.json: templates include each other in a loop: A -> B -> C -> A"},
    };
    for (const Case& c : cases) {
        for (const auto& [name, text] : c.templates) Write("templates/" + name + ".json", text);
        TestWorld fresh;
        Content::Of(fresh).SetFolders({folder});
        try {
            // Loading starts at the first template of the list, which decides where the reported
            // chain begins.
            Content::Of(fresh).FindTemplate(c.templates.front().first);
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const DataError& e) {
            EXPECT_NE(
                std::string(e.what()).find((folder / "templates").string() + "/" + c.expected),
                std::string::npos)
                << c.what << ": " << e.what();
        }
        // A refused load leaves none of the templates it had begun, so the count is 0 again.
        EXPECT_EQ(Content::Of(fresh).TemplateObjects(), 0u) << c.what;
    }
}

// The project's physics step stands in for the engine's default; a step set by hand stays.
TEST_F(SceneData, TheProjectsFixedStepReplacesOnlyTheDefault) {
    // The fixture's world was given its folders before this file existed, so each pass uses a new
    // world to pick the setting up.
    Write("project.json", R"({"fixedDeltaTime": 0.01})");
    // Here 0 means that no step is set by hand: that pass keeps the engine's default and expects
    // the project's 0.01. The other sets 0.005 and expects it back.
    for (const float byHand : {0.0f, 0.005f}) {
        SCOPED_TRACE(byHand);
        TestWorld fresh;
        // Has to come before SetFolders, since the project's value is in effect as soon as that
        // call returns.
        fresh.Clock().fixedDeltaTime = byHand > 0.0f ? byHand : TimeState{}.fixedDeltaTime;
        Content::Of(fresh).SetFolders({folder});
        EXPECT_FLOAT_EQ(fresh.Clock().fixedDeltaTime, byHand > 0.0f ? byHand : 0.01f);
    }
}

TEST_F(SceneData, TemplatesInsideTemplatesKeepTheDepthAndObjectLimits) {
    // Templates T0..Tn, each placing the next (`links` times) under `levels` of its own.
    const auto chain = [&](int count, int links, int levels, bool byReference) {
        // Builds each body from the inside out: the links to the next template, a Leaf around
        // them, then the wrappers.
        for (int i = 0; i < count; ++i) {
            const std::string name = "T" + std::to_string(i);
            std::string next;
            // The last template gets no links, so the chain ends instead of asking for a file that
            // isn't there. The separator goes in from the second link on.
            for (int k = 0; i + 1 < count && k < links; ++k) {
                next += std::string(k ? ", " : "") + R"({"template": "T)" + std::to_string(i + 1) +
                        R"("})";
            }
            std::string body = R"({"name": "Leaf", "children": [)" + next + "]}";
            for (int l = 0; l < levels; ++l) body = R"({"name": "L", "children": [)" + body + "]}";
            // Replaces the body built above, so levels and links have no effect on such a
            // template; the last one keeps its plain body.
            if (byReference && i + 1 < count) {
                body = R"({"name": ")" + name +
                       R"(", "components": [{"type": "Everything", "prefab": "T)" +
                       std::to_string(i + 1) + R"("}]})";
            }
            Write("templates/" + name + ".json", body);
        }
    };
    const auto failure = [&]() -> std::string {
        TestWorld fresh;
        Content::Of(fresh).SetFolders({folder});
        try {
            Content::Of(fresh).FindTemplate("T0");
        } catch (const DataError& e) {
            return e.what();
        }
        return "loaded";
    };
    struct Case {
        const char* what;
        int count, links, levels;
        bool byReference;
        const char* expected;
    };
    // 60 templates of one level each stay under 100, while 30 templates of 3 wrappers and a Leaf
    // make 120 levels. In the doubling chain each template holds one object and two copies of the
    // next, so n templates make 2^n - 1 objects: 17 already give 131,071. In the chain by
    // reference no objects are nested; it is the loads that go too deep.
    const Case cases[] = {
        {"a chain of 60 templates", 60, 1, 0, false, "loaded"},
        {"3,000 templates by reference", 3000, 1, 0, true,
         "templates load other templates more than 100 deep: T0 -> T1 -> T2 -> (94 more)"},
        {"30 templates of 3 levels each", 30, 1, 3, false,
         "children nested deeper than 100 levels, counting those of template 'T"},
        {"a doubling chain of 18 templates", 18, 2, 0, false,
         "a copy of this template would hold more than 100000 objects"},
    };
    for (const Case& c : cases) {
        fs::remove_all(folder / "templates");
        fs::create_directories(folder / "templates");
        chain(c.count, c.links, c.levels, c.byReference);
        const std::string message = failure();
        EXPECT_NE(message.find(c.expected), std::string::npos) << c.what << ": " << message;
    }
    // A scene's own levels count with those of the copy it places.
    chain(1, 0, 60, false);
    // T0 is now 60 wrappers and a Leaf, 61 levels. Under 41 more in the scene that makes 102,
    // while each part alone stays below 100.
    std::string scene = R"({"name": "Deep", "template": "T0"})";
    for (int l = 0; l < 41; ++l) scene = R"({"name": "L", "children": [)" + scene + "]}";
    try {
        world.Load(scene);
        ADD_FAILURE() << "loaded";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("counting those of template 'T0'"), std::string::npos)
            << e.what();
    }
}

// A notice of two values reaches an operation of two parameters whole; such an operation has no
// constant argument to fall back on.
class TwoValuePad : public Behaviour {
public:
    EventList<float, float> onMove;
    float x = 0.0f, y = 0.0f;
    // Stores the two values apart, so swapped arguments would show: 37.5 and -12 differ in size
    // and sign.
    void Aim(float ax, float ay) { x = ax, y = ay; }
};
VEXA_COMPONENT(TwoValuePad, Behaviour) {
    type.Field("onMove", &TwoValuePad::onMove).Operation("Aim", &TwoValuePad::Aim);
}

TEST(SceneEventLists, AnOperationOfTwoParametersTakesBothValuesOfTheNotice) {
    TestWorld world;
    // The two texts differ only in passArguments, so a refusal of the second can have no other
    // cause.
    const auto scene = [](bool pass) {
        return std::string(R"({"name": "Pad", "components": [{"type": "TwoValuePad", "onMove": [
            {"target": "Pad", "component": "TwoValuePad", "operation": "Aim")") +
               (pass ? R"(, "passArguments": true)" : "") + "}]}]}";
    };
    world.Load(scene(true));
    auto* pad = world.Find<TwoValuePad>("Pad");
    pad->onMove.Invoke(37.5f, -12.0f);
    EXPECT_EQ(pad->x, 37.5f);
    EXPECT_EQ(pad->y, -12.0f);
    try {
        world.Load(scene(false));
        ADD_FAILURE() << "loaded";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("\"Aim\" takes the notice's own values: it needs "
                                             "\"passArguments\": true"),
                  std::string::npos)
            << e.what();
    }
}

// A copy's objects in order, with their tags and their Everything fields; references read as
// paths from the copy's root ("@" the root itself), or as the template they name.
std::string Outline(const GameObject& root) {
    // A null target gives null from both casts, so an empty reference reads "-". A component is
    // reduced to the object that owns it. Prototypes are answered before the climb, as they aren't
    // under the copy's root.
    const auto where = [&root](const Object* target) -> std::string {
        const auto* component = dynamic_cast<const Component*>(target);
        const GameObject* go =
            component ? &component->gameObject() : dynamic_cast<const GameObject*>(target);
        if (!go) return "-";
        if (go->IsPrototype()) return "template " + go->Name();
        std::string path;
        // Climbs from the target to the root and puts each name in front: for Core under Left the
        // path grows from /Core to /Left/Core. Running out of parents first means the target lies
        // in another tree.
        for (const Transform* t = &go->transform(); t != &root.transform(); t = t->Parent()) {
            if (!t) return "outside";
            path = "/" + t->gameObject().Name() + path;
        }
        return "@" + path;
    };
    std::string text;
    // An explicit stack in place of recursion, with the level kept beside each transform for the
    // indent.
    std::vector<std::pair<const Transform*, int>> pending{{&root.transform(), 0}};
    while (!pending.empty()) {
        // Taken by value, since the next line destroys the element.
        const auto [t, level] = pending.back();
        pending.pop_back();
        const GameObject& go = t->gameObject();
        text += std::string(static_cast<std::size_t>(level) * 2, ' ') + go.Name();
        if (go.Tag() != "Untagged") text += " [" + go.Tag() + "]";
        if (const auto* e = go.GetComponent<Everything>()) {
            text += " count " + std::to_string(e->count) + ", other " + where(e->other.Get()) +
                    ", pivot " + where(e->pivot.Get()) + ", peer " + where(e->peer.Get()) +
                    ", prefab " + where(e->prefab.Get());
        }
        text += "\n";
        const auto& children = t->Children();
        // Pushed last to first, so the first child is on top and comes out next: the outline is
        // depth first, in child order.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.emplace_back(*it, level + 1);
    }
    return text;
}

// Pair places Orb twice, reaching inside one of them; Outer places Pair as its root and reaches
// through it into the first Orb.
TEST_F(SceneData, TemplatesPlacedByTemplatesCopyAsWholeCopiesWould) {
    // The override on Left reaches below its root, to Core, while Right's touches only the root.
    // In Spark's data ../../ leads over Core to Left, and Pair is the template's root.
    Write("templates/Pair.json", R"({"name": "Pair",
        "components": [{"type": "Everything", "prefab": "Orb", "other": "Pair/Left/Core"}],
        "children": [
          {"name": "Left", "template": "Orb", "overrides": [{"path": "Core", "children": [
            {"name": "Spark", "components": [{"type": "Everything", "other": "../../", "peer": "Pair"}]}]}]},
          {"name": "Right", "template": "Orb", "overrides": [{"type": "Everything", "count": 3}],
           "children": [{"name": "Tail"}]}]})");
    // Outer's root is itself a copy of Pair, so Spark's peer, written as Pair, must end up at
    // Outer's root.
    Write("templates/Outer.json", R"({"name": "Outer", "template": "Pair",
        "overrides": [{"path": "Left/Core/Spark", "type": "Everything", "count": 5}],
        "children": [{"name": "Extra", "components": [
          {"type": "Everything", "other": "Outer/Right", "prefab": "Pair"}]}]})");
    // Instance ids serve as a counter: marks spawned before and after the load show how many ids
    // it used.
    const std::uint64_t before = world.Spawn("Mark")->InstanceId();
    GameObject* outer = Content::Of(world).FindTemplate("Outer");
    ASSERT_NE(outer, nullptr);
    const std::uint64_t loaded = world.Spawn("Mark")->InstanceId();
    // Orb 2, Pair 6 (Left taken in whole, Right by reference), Outer 7 (Pair's children taken in,
    // the Orb on the right still by reference): a whole copy of each would be 17.
    EXPECT_EQ(Content::Of(world).TemplateObjects(), 15u);

    GameObject* copy = Instantiate(*outer);
    ASSERT_NE(copy, nullptr);
    std::string outline = Outline(*copy);
    // Spark's count of 5 comes from Outer's override, Right's 3 from Pair's and Left's 7 from Orb,
    // so one outline covers values set at three depths. References must read as paths inside this
    // copy, whichever template they were written in.
    EXPECT_EQ(outline,
              "Outer(Clone) count 0, other @/Left/Core, pivot -, peer -, prefab template Orb\n"
              "  Left [Enemy] count 7, other @/Left, pivot @/Left/Core, peer -, prefab -\n"
              "    Core\n"
              "      Spark count 5, other @/Left, pivot -, peer @, prefab -\n"
              "  Right [Enemy] count 3, other @/Right, pivot @/Right/Core, peer -, prefab -\n"
              "    Core\n"
              "    Tail\n"
              "  Extra count 0, other @/Right, pivot -, peer -, prefab template Pair\n");
    // Placing it in a scene makes the same objects.
    world.Load(R"({"objects": [{"name": "Placed", "template": "Outer"}]})");
    GameObject* placed = world.FindObject("Placed");
    ASSERT_NE(placed, nullptr);
    // The two copies differ in the root's name alone; paths start with @, so nothing else in the
    // text mentions it.
    outline.replace(0, std::string("Outer(Clone)").size(), "Placed");
    EXPECT_EQ(Outline(*placed), outline);

    // Loading took the ids whole copies of the three templates take.
    std::uint64_t copies = 0;
    for (const char* name : {"Orb", "Pair", "Outer"}) {
        const std::uint64_t from = world.Spawn("Mark")->InstanceId();
        ASSERT_NE(Instantiate(*Content::Of(world).FindTemplate(name)), nullptr);
        copies += world.Spawn("Mark")->InstanceId() - from - 2;
    }
    EXPECT_EQ(loaded - before - 2, copies);

    // A placed template destroyed under a template that holds it by reference is said so.
    Object::Destroy(Content::Of(world).FindTemplate("Orb"));
    GameObject* pair = Instantiate(*Content::Of(world).FindTemplate("Pair"));
    ASSERT_NE(pair, nullptr);
    // A copy is still made. Right held Orb by reference and has lost it, so the log names that
    // place.
    EXPECT_TRUE(world.Logged("'Pair/Right': the template 'Orb' placed inside it was destroyed"));
    EXPECT_NE(pair->transform().Find("Left/Core/Spark"), nullptr) << "taken in whole, so kept";
}

// T0 places T1 as its root and adds a child, T1 places T2, and so on: each template holds two
// objects, and a copy of T0 holds every template's child, the innermost first.
TEST_F(SceneData, AChainOfTemplatesHoldsEachOnceAndCopiesWhole) {
    constexpr int kCount = 2000;
    // Each child's count is the number of its template, which identifies it in a copy. Its other
    // points at the parent, whichever root that ends up being.
    for (int i = 0; i < kCount; ++i) {
        const std::string own =
            R"({"name": "Own", "components": [{"type": "Everything", "count": )" +
            std::to_string(i) + R"(, "other": "../"}]})";
        Write("templates/T" + std::to_string(i) + ".json",
              R"({"name": "T)" + std::to_string(i) + "\"" +
                  (i + 1 < kCount ? R"(, "template": "T)" + std::to_string(i + 1) + "\"" : "") +
                  R"(, "children": [)" + own + "]}");
    }
    // From the far end, so no load waits on more than one other.
    GameObject* first = nullptr;
    // Beginning at T0 would make loads wait on each other 2000 deep, where the limit tested above
    // is 100.
    for (int i = kCount - 1; i >= 0; --i)
        first = Content::Of(world).FindTemplate("T" + std::to_string(i));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Content::Of(world).TemplateObjects(), 2u * kCount);

    GameObject* copy = Instantiate(*first);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->transform().ChildCount(), kCount);
    for (int i = 0; i < kCount; ++i) {
        const auto* e = copy->transform().GetChild(i)->gameObject().GetComponent<Everything>();
        ASSERT_NE(e, nullptr);
        // Child 0 comes from T1999 and the last one from T0, so the counts run down from 1999 to
        // 0.
        EXPECT_EQ(e->count, kCount - 1 - i);
        EXPECT_EQ(e->other.Get(), copy) << "child " << i;
    }

    // Reaching inside by path takes in every template's child on the way, the innermost first:
    // that is the one the path names.
    Write("templates/Reach.json", R"({"name": "Reach", "template": "T0",
        "overrides": [{"path": "Own", "type": "Everything", "count": -1}]})");
    GameObject* reach = Content::Of(world).FindTemplate("Reach");
    ASSERT_NE(reach, nullptr);
    // 4000 for the chain, 1 for Reach's root and 2000 for the children it takes in: 6001. The
    // templates of the chain still hold two objects each.
    EXPECT_EQ(Content::Of(world).TemplateObjects(), 2u * kCount + 1 + kCount);
    GameObject* reached = Instantiate(*reach);
    ASSERT_NE(reached, nullptr);
    ASSERT_EQ(reached->transform().ChildCount(), kCount);
    // All 2000 children are named Own, so the path picks the first. It would have had 1999 without
    // the override; the last, T0's own, keeps its 0.
    const auto* inner = reached->transform().GetChild(0)->gameObject().GetComponent<Everything>();
    EXPECT_EQ(inner->count, -1);
    EXPECT_EQ(inner->other.Get(), reached);
    EXPECT_EQ(
        reached->transform().GetChild(kCount - 1)->gameObject().GetComponent<Everything>()->count,
        0);

    // The ceiling counts the copy whole.
    while (world.Objects().size() < kMaxObjectsPerWorld - kCount) world.CreateGameObject("Filler");
    // The copy needs 2001 objects, its root and 2000 children, and at most 2000 places are left.
    // T0 itself holds just two, which would fit, so the check has to use the copy's full size.
    // Past the ceiling the result is null, not an exception.
    EXPECT_EQ(Instantiate(*first), nullptr);
}

// Fields are set before Awake, and every object of a scene wakes before any of them starts.
std::vector<std::string> order;
// Writes its calls to the shared list, with the value seen at Awake: a 0 there would mean Awake
// ran before the field was set.
class Waker : public Behaviour {
public:
    int value = 0;
    void Awake() override { order.push_back(Name() + ".Awake(" + std::to_string(value) + ")"); }
    void OnEnable() override { order.push_back(Name() + ".OnEnable"); }
    void Start() override { order.push_back(Name() + ".Start"); }
};
VEXA_COMPONENT(Waker, Behaviour) {
    type.Field("value", &Waker::value);
}

TEST_F(SceneData, FieldsBeforeAwakeAndAllAwakeBeforeAnyStart) {
    // The list is global and outlives a test, so it is emptied first.
    order.clear();
    world.Load(R"({"objects": [{"name": "A", "components": [{"type": "Waker", "value": 1}]},
        {"name": "B", "active": false, "components": [{"type": "Waker", "value": 2}]},
        {"name": "C", "components": [{"type": "Waker", "value": 3}]}]})");
    // A is enabled before C wakes: Awake and OnEnable run as a pair for each object. B is inactive
    // and gets neither call.
    EXPECT_EQ(order,
              (std::vector<std::string>{"A.Awake(1)", "A.OnEnable", "C.Awake(3)", "C.OnEnable"}));
    // Start waits for the first frame, and its last entry belongs to C, the last active object in
    // the data.
    world.StepFrames(1);
    EXPECT_EQ(order.back(), "C.Start");
    // B is counted only when inactive objects are asked for.
    EXPECT_EQ(FindObjectsOfType<Waker>().size(), 2u);
    EXPECT_EQ(FindObjectsOfType<Waker>(true).size(), 3u);
}

}  // namespace
}  // namespace engine
