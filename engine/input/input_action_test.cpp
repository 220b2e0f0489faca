/*
 * Checks how binding paths become controls, how actions sample those controls and report changes,
 * and how JSON text becomes maps of actions. The path tests call InputControl::Parse directly and
 * need no world. The action tests share a fixture and mostly follow one cycle: enable an action,
 * feed a device, step the world, then read the value or the notices. The feed has to come before
 * the step, because an action picks up device changes at a frame start. The asset tests run the
 * same cycle on actions looked up by name, then check error texts and loading from disk.
 */
#include "engine/input/input_action.h"

#include <unistd.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/scene/assets.h"
#include "engine/scene/content.h"
#include "engine/scene/type_registry.h"
#include "engine/testing/test_world.h"

namespace engine {
namespace {

using C = InputDeviceCharacteristics;
using Source = InputControl::Source;

// Compares the parsed fields rather than a value read, so no device has to exist. The rows cover
// names with and without braces, a path with a component, and devices named with and without a
// side.
TEST(BindingPaths, ResolveToTheirControls) {
    struct Case {
        std::string_view path;
        Source source;
        // The exact flag set expected. A path without {usage} must carry the device type alone,
        // with no Left or Right, so it is not tied to one side.
        C devices;
        InputFeature feature;
        // True for 2D controls only. Positions and rotations expect false although they hold
        // several numbers, and so does primary2DAxis/y, because picking a component turns the
        // stick into a single number.
        bool vector;
    };
    const Case cases[] = {
        {"<XRController>{LeftHand}/{grip}", Source::XR, C::Controller | C::Left, InputFeature::Grip,
         false},
        {"<XRController>{RightHand}/triggerTouched", Source::XR, C::Controller | C::Right,
         InputFeature::IndexTouch, false},
        {"<XRController>{LeftHand}/primary2DAxis", Source::XR, C::Controller | C::Left,
         InputFeature::Primary2DAxis, true},
        {"<XRController>{LeftHand}/{primary2DAxis}/y", Source::XR, C::Controller | C::Left,
         InputFeature::Primary2DAxis, false},
        {"<XRController>{RightHand}/{menu}", Source::XR, C::Controller | C::Right,
         InputFeature::MenuButton, false},
        {"<XRController>/thumbstickTouched", Source::XR, C::Controller,
         InputFeature::Primary2DAxisTouch, false},
        {"<XRHMD>/userPresence", Source::XR, C::HeadMounted, InputFeature::UserPresence, false},
        {"<XRHMD>/centerEyeRotation", Source::XR, C::HeadMounted, InputFeature::DeviceRotation,
         false},
        {"<XRController>{LeftHand}/devicePosition", Source::XR, C::Controller | C::Left,
         InputFeature::DevicePosition, false},
        {"<XRTracker>{LeftFoot}/devicePosition", Source::XR, C::TrackerDevice | C::Left,
         InputFeature::DevicePosition, false},
        {"<XRTracker>{RightFoot}/{deviceRotation}", Source::XR, C::TrackerDevice | C::Right,
         InputFeature::DeviceRotation, false},
        {"<XRTracker>/devicePosition", Source::XR, C::TrackerDevice, InputFeature::DevicePosition,
         false},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto control = InputControl::Parse(c.path, &error);
        // Stops the test here on failure, since the checks below dereference the optional.
        ASSERT_TRUE(control) << c.path << ": " << error;
        EXPECT_EQ(control->source, c.source) << c.path;
        EXPECT_EQ(control->devices, c.devices) << c.path;
        EXPECT_EQ(control->feature, c.feature) << c.path;
        EXPECT_EQ(control->IsVector(), c.vector) << c.path;
    }
    const auto p = InputControl::Parse("<Keyboard>/p");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->key, KeyCode::P);
    EXPECT_EQ(InputControl::Parse("<Keyboard>/space")->key, KeyCode::Space);
    EXPECT_TRUE(InputControl::Parse("<Mouse>/delta")->IsVector());
    EXPECT_TRUE(InputControl::Parse("<Mouse>/scroll")->IsVector());
    EXPECT_EQ(InputControl::Parse("<Mouse>/leftButton")->button, MouseButton::Left);
}

// Pairs each bad path with a fragment of the reason Parse must give. Matching a fragment leaves
// the rest of the wording free to change, but the quoted part has to survive edits to the messages
// in Parse.
TEST(BindingPaths, RejectWhatNamesNoControl) {
    const std::pair<std::string_view, std::string_view> bad[] = {
        {"XRController/grip", "does not start with a <Layout>"},
        {"<XRController{LeftHand}/grip", "has no closing '>'"},
        {"<XRController>{Foot}/{grip}", "unknown hand {Foot}"},
        {"<XRController>{LeftHand}/{gripp}", "names no control of an XR device"},
        {"<XRTracker>{Waist}/devicePosition", "unknown tracker {Waist}"},
        {"<XRHMD>/centerEyePosition/x", "takes a component of a control that has none"},
        {"<XRController>{LeftHand}/{grip}/x", "takes a component of a control that has none"},
        {"<XRController>{LeftHand}", "names no control"},
        {"<Keyboard>/ß", "names no key"},
        {"<Keyboard>{LeftHand}/a", "gives a {usage}"},
        {"<Mouse>/wheel", "names no control of the mouse"},
        {"<Mouse>/delta/z", "unknown component"},
        {"<Gamepad>/buttonSouth", "unknown layout <Gamepad>"},
    };
    // A fresh error string per row keeps the text of an earlier row from satisfying a later one.
    for (const auto& [path, why] : bad) {
        std::string error;
        EXPECT_FALSE(InputControl::Parse(path, &error)) << path;
        EXPECT_NE(error.find(why), std::string::npos) << path << " -> " << error;
    }
}

class InputActionTest : public ::testing::Test {
protected:
    // Must stay the first member: the two references below are initialised from it, and members
    // are built in declaration order.
    TestWorld world;
    XRRuntime& runtime = XRRuntime::Of(world);
    InputSystem& input = InputSystem::Of(world);
};

// Enables the actions before a controller exists, then connects both hands. This holds only if the
// device is looked up on each read and not once when the action is enabled.
TEST_F(InputActionTest, XRBindingsReadTheirHandAndFindLateControllers) {
    InputAction leftGrip("leftGrip", InputActionType::Value, "<XRController>{LeftHand}/{grip}");
    InputAction near("near", InputActionType::Value, "<XRController>{RightHand}/triggerTouched");
    InputAction stick("stick", InputActionType::Value, "<XRController>{LeftHand}/primary2DAxis");
    leftGrip.Enable();
    near.Enable();
    stick.Enable();
    world.StepFrames();
    EXPECT_EQ(leftGrip.ReadValue<float>(), 0.0f) << "nothing connected yet";

    // The right hand connects first and gets a different grip, so an action that took the first
    // controller it found would read 0.9 instead of 0.3.
    const auto right = runtime.ConnectDevice(XRDeviceDescription::Controller(C::Right));
    const auto left = runtime.ConnectDevice(XRDeviceDescription::Controller(C::Left));
    runtime.SetFeatureValue(right, FeatureUsages::grip, 0.9f);
    runtime.SetFeatureValue(left, FeatureUsages::grip, 0.3f);
    runtime.SetFeatureValue(right, FeatureUsages::indexTouch, 1.0f);
    runtime.SetFeatureValue(left, FeatureUsages::primary2DAxis, Vector2{0.6f, -0.8f});
    world.StepFrames();
    EXPECT_FLOAT_EQ(leftGrip.ReadValue<float>(), 0.3f) << "the left hand, not the right";
    EXPECT_EQ(near.ReadValue<float>(), 1.0f);
    EXPECT_EQ(stick.ReadValue<Vector2>(), (Vector2{0.6f, -0.8f}));
    // Reading a 2D control as a float gives its length: sqrt(0.6² + 0.8²) = 1. The sign of y is
    // lost on the way.
    EXPECT_FLOAT_EQ(stick.ReadValue<float>(), 1.0f) << "a 2D control's length";
}

// Writes to the devices from inside Update and reads the action straight after. The read must
// still give the sample taken at the start of that frame, so game code sees one value for the
// whole frame.
TEST_F(InputActionTest, ValuesAreSampledOnceAtFrameStart) {
    const auto left = runtime.ConnectDevice(XRDeviceDescription::Controller(C::Left));
    InputAction trigger("t", InputActionType::Value, "<XRController>{LeftHand}/{trigger}");
    trigger.Enable();
    // Changes made by game code in the middle of a frame wait for the next frame start.
    struct Writer : Behaviour {
        std::function<void()> body;
        void Update() override { body(); }
    };
    // Starts at a value the trigger never has, so the 0 expected below also proves that Update
    // ran.
    float seenInUpdate = -1.0f;
    auto* writer = world.Spawn("Writer")->AddComponent<Writer>();
    writer->body = [&] {
        runtime.SetFeatureValue(left, FeatureUsages::trigger, 0.75f);
        input.keyboard().Press(KeyCode::Space);
        seenInUpdate = trigger.ReadValue<float>();
    };
    world.StepFrames();
    EXPECT_EQ(seenInUpdate, 0.0f);
    EXPECT_EQ(trigger.ReadValue<float>(), 0.0f);
    // The second frame writes nothing, so the 0.75 it reads can only come from the write made
    // during the first frame.
    writer->body = [] {};
    world.StepFrames();
    EXPECT_EQ(trigger.ReadValue<float>(), 0.75f);
}

// Runs the three action types side by side and compares the exact list of notices per frame.
// Button and Value go through started, performed and canceled; PassThrough reports performed
// alone, on each change of value.
TEST_F(InputActionTest, ButtonEdgesAndNoticesPerType) {
    InputAction button("fire", InputActionType::Button, "<Keyboard>/space");
    InputAction value("aim", InputActionType::Value, "<Mouse>/delta");
    InputAction pass("raw", InputActionType::PassThrough, "<Mouse>/delta");
    std::vector<std::string> heard;
    // The actions are enabled in this order, and the expected lists name aim before raw, so
    // changing the order here may change the order of the lines.
    for (InputAction* a : {&button, &value, &pass}) {
        a->Enable();
        a->Started().Subscribe(
            [&heard](InputAction& x) { heard.push_back(x.Name() + " started"); });
        a->Performed().Subscribe(
            [&heard](InputAction& x) { heard.push_back(x.Name() + " performed"); });
        a->Canceled().Subscribe(
            [&heard](InputAction& x) { heard.push_back(x.Name() + " canceled"); });
    }
    // Runs one frame: forget the old notices, feed the devices, step, and hand back a copy of what
    // was heard. Clearing before the feed keeps notices of the previous frame out of the result.
    auto frame = [&](auto feed) {
        heard.clear();
        feed();
        world.StepFrames();
        return heard;
    };
    using Lines = std::vector<std::string>;

    EXPECT_EQ(frame([&] { input.keyboard().Press(KeyCode::Space); }),
              (Lines{"fire started", "fire performed"}));
    EXPECT_TRUE(button.WasPressedThisFrame());
    EXPECT_TRUE(button.IsPressed());
    // The key is still down because nothing released it. The action stays pressed, but the press
    // edge lasts for one frame only.
    EXPECT_EQ(frame([] {}), Lines{}) << "held: no new notice";
    EXPECT_FALSE(button.WasPressedThisFrame());
    EXPECT_TRUE(button.IsPressed());
    EXPECT_EQ(frame([&] { input.keyboard().Release(KeyCode::Space); }), (Lines{"fire canceled"}));
    EXPECT_TRUE(button.WasReleasedThisFrame());

    // The mouse goes from rest to (2, 0). The Value action reports started and performed in the
    // same frame, while the pass-through action has no start to report.
    EXPECT_EQ(frame([&] {
                  input.mouse().Move({2, 0});
              }),
              (Lines{"aim started", "aim performed", "raw performed"}));
    // Still away from zero but with a new value, so the Value action repeats performed without a
    // second started.
    EXPECT_EQ(frame([&] {
                  input.mouse().Move({3, 0});
              }),
              (Lines{"aim performed", "raw performed"}));
    // Moving by the same amount again gives the same delta as the frame before. Notices follow a
    // change of value, not the arrival of input.
    EXPECT_EQ(frame([&] { input.mouse().Move({3, 0}); }), Lines{}) << "same value: no change";
    // With no movement fed, the delta falls back to zero by itself, which ends the Value action.
    EXPECT_EQ(frame([] {}), (Lines{"aim canceled", "raw performed"}))
        << "pass-through reports the return to zero too";
}

TEST_F(InputActionTest, DisabledActionsReadZeroAndCancel) {
    InputAction button("fire", InputActionType::Button, "<Keyboard>/f");
    int canceled = 0;
    button.Canceled().Subscribe([&](InputAction&) { ++canceled; });
    button.Enable();
    input.keyboard().Press(KeyCode::F);
    world.StepFrames();
    ASSERT_TRUE(button.IsPressed());
    button.Disable();
    // The count is checked before another step: Disable itself sends the canceled notice and does
    // not leave it to the next frame.
    EXPECT_EQ(canceled, 1);
    EXPECT_FALSE(button.IsPressed());
    EXPECT_EQ(button.ReadValue<float>(), 0.0f);
    EXPECT_EQ(button.Phase(), InputActionPhase::Disabled);
    // F is still held down, so a sample taken in this frame would read 1. The 0 shows that a
    // disabled action is skipped.
    world.StepFrames();
    EXPECT_EQ(button.ReadValue<float>(), 0.0f) << "not sampled while disabled";
}

// One action has two bindings on different devices. The one pushed furthest supplies the value;
// they are not added together.
TEST_F(InputActionTest, TheMostActuatedBindingWins) {
    const auto right = runtime.ConnectDevice(XRDeviceDescription::Controller(C::Right));
    InputAction grab("grab");
    grab.AddBinding("<XRController>{RightHand}/{grip}").AddBinding("<Keyboard>/g");
    grab.Enable();
    runtime.SetFeatureValue(right, FeatureUsages::grip, 0.4f);
    world.StepFrames();
    // Grip 0.4 beats the idle key at 0. Once G is down, the key's 1 beats 0.4, where a sum would
    // have given 1.4.
    EXPECT_FLOAT_EQ(grab.ReadValue<float>(), 0.4f);
    input.keyboard().Press(KeyCode::G);
    world.StepFrames();
    EXPECT_EQ(grab.ReadValue<float>(), 1.0f);
}

TEST_F(InputActionTest, CompositeReadsFourKeysAsAVector) {
    InputAction move("move");
    // The arguments run up, down, left, right. Swapping a pair would flip the sign of one axis.
    move.AddCompositeBinding("<Keyboard>/w", "<Keyboard>/s", "<Keyboard>/a", "<Keyboard>/d");
    move.Enable();
    input.keyboard().Press(KeyCode::W);
    input.keyboard().Press(KeyCode::A);
    world.StepFrames();
    // W gives y = 1 - 0 = 1 and A gives x = 0 - 1 = -1. The diagonal is left as it is, not scaled
    // to length 1.
    EXPECT_EQ(move.ReadValue<Vector2>(), (Vector2{-1, 1}));
    input.keyboard().Press(KeyCode::D);
    world.StepFrames();
    // With A and D both down, x = 1 - 1 = 0, and W still holds y at 1.
    EXPECT_EQ(move.ReadValue<Vector2>(), (Vector2{0, 1})) << "opposite keys cancel out";
}

// A wrong path given in code is logged instead of thrown, and the action stays usable and reads 0.
// Wrong paths in asset files are stricter and throw DataError, as tested further down.
TEST_F(InputActionTest, BadCodePathsWarnAndReadNothing) {
    InputAction a("broken", InputActionType::Button, "<Keyboard>/notakey");
    a.Enable();
    world.StepFrames();
    // The text after the action's name is the message InputControl::Parse wrote, so changing that
    // wording breaks this line too.
    EXPECT_TRUE(world.Logged("Input action 'broken': binding \"<Keyboard>/notakey\" names no key"));
    EXPECT_EQ(a.ReadValue<float>(), 0.0f);
}

// Both actions listen to the same key, so both are due in the same frame. The handler of the first
// destroys the second while notices are going out; the dispatch must then neither call nor touch
// the destroyed action.
TEST_F(InputActionTest, HandlersMayDestroyOtherActionsMidDispatch) {
    auto first = std::make_unique<InputAction>("first", InputActionType::Button, "<Keyboard>/k");
    auto second = std::make_unique<InputAction>("second", InputActionType::Button, "<Keyboard>/k");
    int secondHeard = 0;
    // Captures the unique_ptr variable by reference, so the reset empties the very pointer that is
    // checked at the end.
    first->Performed().Subscribe([&](InputAction&) { second.reset(); });
    second->Performed().Subscribe([&](InputAction&) { ++secondHeard; });
    first->Enable();
    second->Enable();
    input.keyboard().Press(KeyCode::K);
    world.StepFrames();
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(secondHeard, 0);
}

// Covers both orders of destruction. One action is destroyed while still enabled and its world
// still alive; the other stays enabled after its world has gone.
TEST(InputActionLifetime, ActionsAndWorldsMayEndInEitherOrder) {
    auto outlives = std::make_unique<InputAction>("a", InputActionType::Value, "<Mouse>/delta");
    {
        TestWorld world;
        outlives->Enable();
        // Declared after the world, so it is destroyed before it when the block ends.
        InputAction dies("b", InputActionType::Value, "<Mouse>/delta");
        dies.Enable();
        world.StepFrames();
    }
    // The end of the world does not disable the action. Disable and the destructor then have to
    // work without the world it was enabled in.
    EXPECT_TRUE(outlives->Enabled());
    outlives->Disable();
    outlives.reset();
}

// --- assets -----------------------------------------------------------------------------------

constexpr const char* kAsset = R"({
  "type": "InputActionAsset",
  "maps": [
    {"name": "Player", "actions": [
      {"name": "Look", "type": "Value", "bindings": ["<Mouse>/delta"]},
      {"name": "Up", "type": "Button", "bindings": [{"path": "<Keyboard>/e"}]},
      {"name": "Move", "bindings": [{"composite": "2DVector", "up": "<Keyboard>/w",
                                    "down": "<Keyboard>/s", "left": "<Keyboard>/a",
                                    "right": "<Keyboard>/d"}]}]},
    {"name": "Hands", "actions": [
      {"name": "Up", "type": "PassThrough", "bindings": ["<XRController>{LeftHand}/{trigger}"]}]}
  ]
})";

// Reads two maps that both hold an action named "Up". A bare name takes the one in the earlier
// map, and "Hands/Up" reaches the other.
TEST(InputActionAsset, ReadsMapsActionsAndBindings) {
    TestWorld world;
    auto asset = InputActionAsset::FromJson("Emulator", nlohmann::json::parse(kAsset), "e.json");
    ASSERT_EQ(asset->ActionMaps().size(), 2u);
    EXPECT_EQ(asset->FindAction("Up")->ActionMap()->Name(), "Player") << "first map wins";
    EXPECT_EQ(asset->FindAction("Hands/Up")->Type(), InputActionType::PassThrough);
    // A composite has no path of its own, so its four part paths are joined into one text in the
    // order up, down, left, right.
    EXPECT_EQ(asset->FindAction("Player/Move")->Bindings().at(0).path,
              "2DVector(<Keyboard>/w,<Keyboard>/s,<Keyboard>/a,<Keyboard>/d)");
    // An unknown action in a known map gives null and does not throw.
    EXPECT_EQ(asset->FindAction("Player/Nope"), nullptr);

    // The same content also has to load from a generic JsonAsset, not just from parsed JSON and a
    // file name.
    const JsonAsset raw("Raw", "InputActionAsset", nlohmann::json::parse(kAsset));
    EXPECT_EQ(InputActionAsset::FromJsonAsset(raw)->FindAction("Hands/Up")->Name(), "Up");

    // Enabling or disabling the asset reaches the actions inside its maps, so none is switched on
    // individually here.
    asset->Enable();
    InputSystem::Of(world).keyboard().Press(KeyCode::E);
    world.StepFrames();
    EXPECT_TRUE(asset->FindAction("Player/Up")->WasPressedThisFrame());
    asset->Disable();
    EXPECT_FALSE(asset->FindAction("Player/Up")->Enabled());
}

// Each message has to lead the reader to the faulty entry: file, map, action, binding. Places are
// counted from 1, so the first binding is "binding 1", and a map without a name is given by its
// number.
TEST(InputActionAsset, BadFilesNameTheFileMapActionAndBinding) {
    const std::pair<const char*, std::string_view> bad[] = {
        {R"({"maps": {}})", "a.json: \"maps\" must be a list"},
        {R"({"maps": [{"actions": []}]})", "a.json: map 1: missing \"name\""},
        {R"({"maps": [{"name": "P", "actions": [{"name": "A", "type": "Trigger"}]}]})",
         "a.json: map 'P': action 'A': \"type\" must be"},
        {R"({"maps": [{"name": "P", "actions": [{"name": "A", "bindings": ["<Keyboard>/zz"]}]}]})",
         "a.json: map 'P': action 'A': binding 1: \"<Keyboard>/zz\" names no key"},
        {R"({"maps": [{"name": "P", "actions": [{"name": "A", "bindings": [{"composite": "1D"}]}]}]})",
         "binding 1 needs a \"path\" or \"composite\": \"2DVector\""},
        {R"({"maps": [{"name": "P", "actions": [{"name": "A"}, {"name": "A"}]}]})",
         "map 'P': action 'A': the map has two actions of this name"},
    };
    for (const auto& [text, message] : bad) {
        try {
            // The texts are valid JSON with wrong content. A syntax error would throw the JSON
            // library's own exception, which the handler below does not catch.
            InputActionAsset::FromJson("A", nlohmann::json::parse(text), "a.json");
            // Reached only when nothing was thrown; without it, a bad file that was accepted would
            // pass the test unnoticed.
            ADD_FAILURE() << "accepted " << text;
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

TEST(InputActionAsset, ContentLoadsAssetFilesOfThisKindAndFieldsReferenceThem) {
    namespace fs = std::filesystem;
    // The process id and a random number keep test runs at the same time out of each other's
    // folder.
    const fs::path dir =
        fs::temp_directory_path() / ("vexa-input-assets-" + std::to_string(::getpid()) + "-" +
                                     std::to_string(std::random_device{}()));
    fs::create_directories(dir / "assets");
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Content looks for it.
    std::ofstream(dir / "assets" / "Emulator.json") << kAsset;
    {
        TestWorld world;
        Content::Of(world).SetFolders({dir});
        // The asset is found by its file name without the extension; the JSON itself holds no name
        // for it.
        auto* asset = Content::Of(world).Find<InputActionAsset>("Emulator");
        ASSERT_NE(asset, nullptr);
        InputActionReference ref{asset, "Player/Look"};
        EXPECT_EQ(ref.Action(), asset->FindAction("Player/Look"));
        // A reference to a missing action, like an empty reference, gives null, so callers must
        // check the result.
        EXPECT_EQ((InputActionReference{asset, "Player/Gone"}).Action(), nullptr);
        EXPECT_EQ(InputActionReference{}.Action(), nullptr);
        EXPECT_NE(TypeRegistry::Get().Find("InputActionReference"), nullptr);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace engine
