/*
 * Tests the bridge end to end against a simulated XR runtime. Most tests connect fake devices,
 * create a bridge, set feature values, step a frame and compare the published fields. A Set shows
 * in those fields only after the next Frame, and edges compare that read with the one before, so
 * the order of Set and Frame calls is part of each case. Tests whose rows need different sources,
 * clocks or devices build a new BridgeWorld per row, while the fixture tests reuse one bridge and
 * carry its state from row to row. The binding and axis queries are checked on a bare bridge whose
 * fields are written by hand.
 */
#include "core/input/input_bridge.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/input/bridge_test_support.h"
#include "engine/input/input_system.h"
#include "engine/scene/content.h"

namespace Vexa {
namespace {

using namespace Vexa::testing;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

// Inheriting BridgeWorld lets a test body call Frame, Set or ConnectLeft unqualified. GoogleTest
// builds a new fixture for each TEST_F, so devices and bridges do not carry over between tests,
// only between the rows inside one.
class InputBridgeTest : public ::testing::Test, public BridgeWorld {};

TEST(InputBridgeSettings, DesignerSettingsComeFromSceneData) {
    namespace fs = std::filesystem;
    // The process id keeps two test processes running at once from sharing, and deleting, the same
    // folder.
    const fs::path dir = fs::temp_directory_path() / ("vexa-bridge-" + std::to_string(::getpid()));
    fs::create_directories(dir / "assets");
    // The stream is a temporary, destroyed at the end of this statement, so the asset is flushed
    // and closed before the scene below asks for it.
    std::ofstream(dir / "assets" / "Emulator.json") << R"({"type": "InputActionAsset", "maps": [
        {"name": "Player", "actions": [{"name": "Look", "bindings": ["<Mouse>/delta"]}]}]})";
    {
        // The inner block ends this world before the folder behind its content is removed.
        BridgeWorld w;
        // The folder has to be set before Load, because the scene names its action set only as
        // "Emulator", the file's name without the extension.
        engine::Content::Of(w.world).SetFolders({dir});
        w.world.Load(R"({"name": "S", "objects": [{"name": "Rig", "components": [
            {"type": "InputBridge", "InputSource": "ActionInput", "actionSet": "Emulator",
             "TrackingOrigin": "Device", "ThumbstickDeadzoneX": 0.1, "ThumbstickDeadzoneY": 0.2,
             "CheckFixedDeltaTime": false}]}]})");
        auto* b = w.world.Find<InputBridge>("Rig");
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->InputSource, XRInputSource::ActionInput);
        ASSERT_TRUE(b->actionSet);
        // Shows more than a resolved reference: the action is enabled, so the bridge's own enable
        // has already run on the loaded set.
        EXPECT_TRUE(b->actionSet->FindAction("Player/Look")->Enabled());
        EXPECT_EQ(b->TrackingOrigin, engine::TrackingOriginModeFlags::Device);
        EXPECT_EQ(b->ThumbstickDeadzoneX, 0.1f);
        EXPECT_EQ(b->ThumbstickDeadzoneY, 0.2f);
        EXPECT_FALSE(b->CheckFixedDeltaTime);
        EXPECT_EQ(b->ExecutionOrder(), -100) << "reads before the components that use it";
    }
    fs::remove_all(dir);
}

// The product must be taken in float. 0.0125f is really about 0.0125000002; in float, times 1000
// lands on exactly 12.5 and goes to the even 12, while in double it would stay just above the half
// and give 13.
TEST(RoundToThousandths, RoundsInFloatWithHalvesToEven) {
    const std::pair<float, float> cases[] = {
        {0.0125f, 0.012f}, {0.0135f, 0.014f},  {0.0005f, 0.0f},     {0.0015f, 0.002f},
        {0.0004f, 0.0f},   {0.0006f, 0.001f},  {-0.0125f, -0.012f}, {0.2f, 0.2f},
        {1.0f, 1.0f},      {0.12345f, 0.123f},
    };
    // Exact equality is sound here: a whole number divided by 1000 is correctly rounded, so 12 /
    // 1000 is the same float as the literal 0.012f.
    for (const auto& [in, out] : cases) EXPECT_EQ(InputBridge::RoundToThousandths(in), out) << in;
}

// Two frames: the controller reports `before`, then `after`; the fields of the second read.
struct AnalogCase {
    // Two reads are needed because an edge depends on the previous read as well as on the new one.
    float before, after;
    float published;
    bool down, up;
};

// The press edge needs an old value below 0.2 and a new one of at least 0.2. So 0.1 to 0.2 is a
// press, but 0.2 to 0.25 is not, since 0.2 already counted as pressed. The published value is
// limited to 0..1 and rounded: 1.3 gives 1, -0.05 gives 0 and 0.0125 gives 0.012.
TEST_F(InputBridgeTest, GripEdgesCountTheThresholdAsPressed) {
    // The bridge publishes no release edge for grips, so the last column stays false in this
    // table.
    const AnalogCase cases[] = {
        {0.1f, 0.2f, 0.2f, true, false},       {0.2f, 0.25f, 0.25f, false, false},
        {0.0f, 0.19f, 0.19f, false, false},    {0.3f, 0.0f, 0.0f, false, false},
        {0.0f, -0.05f, 0.0f, false, false},    {0.0f, 1.3f, 1.0f, true, false},
        {0.0f, 0.0125f, 0.012f, false, false},
    };
    const auto left = ConnectLeft();
    const auto right = ConnectRight();
    auto* bridge = MakeBridge();
    // The members are references into the bridge, so each check reads the value of the latest
    // frame. They stay usable only as long as the bridge lives.
    const struct {
        std::uint64_t device;
        float &grip, &other;
        bool& down;
        const char* hand;
    } hands[] = {{left, bridge->LeftGrip, bridge->RightGrip, bridge->LeftGripDown, "left"},
                 {right, bridge->RightGrip, bridge->LeftGrip, bridge->RightGripDown, "right"}};
    for (const auto& hand : hands) {
        for (const AnalogCase& c : cases) {
            Set(hand.device, Usages::grip, c.before);
            // This frame turns the first value into the old one. Without it the edge would be
            // measured against the end of the previous row.
            Frame();
            Set(hand.device, Usages::grip, c.after);
            Frame();
            SCOPED_TRACE(std::string(hand.hand) + " " + std::to_string(c.before) + " -> " +
                         std::to_string(c.after));
            EXPECT_EQ(hand.grip, c.published);
            EXPECT_EQ(hand.down, c.down);
            EXPECT_EQ(hand.other, 0.0f) << "the other hand stays still";
        }
        // The last row leaves the grip at 0.0125. Without this reset the right hand's rows would
        // find 0.012 on the left grip and fail the check that the other hand is still.
        Set(hand.device, Usages::grip, 0.0f);
    }
}

TEST_F(InputBridgeTest, TriggerReleaseNeedsAnOldValueStrictlyAboveTheThreshold) {
    const AnalogCase cases[] = {
        {0.2f, 0.1f, 0.1f, false, false},  // the documented quirk: no release from exactly 0.2
        {0.3f, 0.1f, 0.1f, false, true},  {0.3f, 0.2f, 0.2f, false, false},
        {0.1f, 0.2f, 0.2f, true, false},  {0.5f, 1.7f, 1.0f, false, false},
    };
    const auto right = ConnectRight();
    auto* bridge = MakeBridge();
    for (const AnalogCase& c : cases) {
        Set(right, Usages::trigger, c.before);
        Frame();
        Set(right, Usages::trigger, c.after);
        Frame();
        SCOPED_TRACE(std::to_string(c.before) + " -> " + std::to_string(c.after));
        EXPECT_EQ(bridge->RightTrigger, c.published);
        EXPECT_EQ(bridge->RightTriggerDown, c.down);
        EXPECT_EQ(bridge->RightTriggerUp, c.up);
    }
}

// A component is zeroed when its size is below its own deadzone, and otherwise passes unscaled.
// With deadzones 0.2 and 0.1 the stick (0.15, 0.15) becomes (0, 0.15); a test on the vector's
// length would treat both parts alike.
TEST_F(InputBridgeTest, DeadzonesZeroEachComponentOnItsOwn) {
    struct Case {
        Vector2 raw;
        float deadzoneX, deadzoneY;
        Vector2 published;
    };
    const Case cases[] = {
        {{0.001f, 0.5f}, 0.001f, 0.001f, {0.001f, 0.5f}},  // equal to the deadzone passes
        {{0.0009f, 0.5f}, 0.001f, 0.001f, {0.0f, 0.5f}},
        {{0.5f, -0.0009f}, 0.001f, 0.001f, {0.5f, 0.0f}},
        {{-0.0009f, -0.0009f}, 0.001f, 0.001f, {0.0f, 0.0f}},
        {{0.15f, 0.15f}, 0.2f, 0.1f, {0.0f, 0.15f}},
    };
    const auto left = ConnectLeft();
    const auto right = ConnectRight();
    auto* bridge = MakeBridge();
    for (const Case& c : cases) {
        // The deadzones are changed on a running bridge and must apply at the very next read, so
        // the reader may not cache them at start.
        bridge->ThumbstickDeadzoneX = c.deadzoneX;
        bridge->ThumbstickDeadzoneY = c.deadzoneY;
        for (const auto device : {left, right}) {
            // Stick and touch pad get the same raw value because both pass through the same two
            // deadzones; one frame then covers four fields.
            Set(device, Usages::primary2DAxis, c.raw);
            Set(device, Usages::secondary2DAxis, c.raw);
        }
        Frame();
        // The braces copy the four vectors, so the list has to be built after the frame has
        // published them.
        for (const Vector2& published : {bridge->LeftThumbstickAxis, bridge->LeftTouchPadAxis,
                                         bridge->RightThumbstickAxis, bridge->RightTouchPadAxis}) {
            EXPECT_EQ(published.x, c.published.x) << c.raw;
            EXPECT_EQ(published.y, c.published.y) << c.raw;
        }
    }
}

// Runs three frames on the default source: press, hold, release. The presses are spread unevenly
// over the two hands, so a reader that swapped hands would set a field that is expected to be
// false.
TEST_F(InputBridgeTest, ButtonsSticksAndTouchesComeFromTheirHands) {
    const auto left = ConnectLeft();
    const auto right = ConnectRight();
    auto* bridge = MakeBridge();
    Set(right, Usages::primaryButton, true);
    // The menu button of the right controller is Start; that of the left one is Back, which stays
    // false here.
    Set(right, Usages::menuButton, true);
    Set(left, Usages::secondaryButton, true);
    Set(left, Usages::primary2DAxisClick, true);
    Set(right, Usages::indexTouch, 0.4f);
    Set(left, Usages::primary2DAxis, Vector2{0.3f, 0.4f});
    Set(right, Usages::secondary2DAxis, Vector2{-0.5f, 0.0f});
    Frame();
    EXPECT_TRUE(bridge->AButton && bridge->AButtonDown && !bridge->AButtonUp);
    EXPECT_FALSE(bridge->XButton) << "A is the right hand's primary button, X the left's";
    EXPECT_TRUE(bridge->YButton && bridge->YButtonDown);
    EXPECT_FALSE(bridge->BButton);
    EXPECT_TRUE(bridge->StartButton && bridge->StartButtonDown);
    EXPECT_FALSE(bridge->BackButton);
    EXPECT_TRUE(bridge->LeftThumbstick && bridge->LeftThumbstickDown);
    EXPECT_TRUE(bridge->RightTriggerNear);
    EXPECT_FALSE(bridge->LeftTriggerNear);
    EXPECT_EQ(bridge->LeftThumbstickAxis, (Vector2{0.3f, 0.4f}));
    EXPECT_EQ(bridge->RightTouchPadAxis, (Vector2{-0.5f, 0.0f}));

    // Nothing is set before this frame, so old and new values agree and the edges must fall while
    // the held flags remain.
    Frame();
    EXPECT_TRUE(bridge->AButton && !bridge->AButtonDown) << "held: the edge lasts one frame";
    EXPECT_FALSE(bridge->StartButtonDown);

    Set(right, Usages::primaryButton, false);
    Set(right, Usages::menuButton, false);
    Frame();
    EXPECT_TRUE(!bridge->AButton && bridge->AButtonUp);
    // Start has no release field, so only the held flag can be checked.
    EXPECT_FALSE(bridge->StartButton);
}

// The XR reader takes any index touch above zero, before rounding: 0.0004 counts although it would
// round to 0. The action source differs and needs a value that survives rounding.
TEST_F(InputBridgeTest, IndexTouchDrivesEachHandsTriggerNear) {
    const std::pair<float, bool> cases[] = {
        {0.0f, false}, {0.001f, true}, {0.0004f, true}, {1.5f, true}, {-0.5f, false}};
    const auto left = ConnectLeft();
    const auto right = ConnectRight();
    auto* bridge = MakeBridge();
    for (const auto& [touch, near] : cases) {
        // Both hands are written before each frame, so the touch moves from one hand to the other
        // in a single read and no earlier row lingers.
        Set(left, Usages::indexTouch, touch);
        Set(right, Usages::indexTouch, 0.0f);
        Frame();
        EXPECT_EQ(bridge->LeftTriggerNear, near) << touch;
        EXPECT_FALSE(bridge->RightTriggerNear) << touch;
        Set(left, Usages::indexTouch, 0.0f);
        Set(right, Usages::indexTouch, touch);
        Frame();
        EXPECT_EQ(bridge->RightTriggerNear, near) << touch;
        EXPECT_FALSE(bridge->LeftTriggerNear) << touch;
    }
}

TEST_F(InputBridgeTest, ActionSourceReadsBStartBackAndThumbNear) {
    const auto left = ConnectLeft();
    const auto right = ConnectRight();
    // The source is chosen in the set-up callback, so the first frame already reads through the
    // actions.
    auto* bridge = MakeBridge([](InputBridge& b) { b.InputSource = XRInputSource::ActionInput; });
    Set(right, Usages::secondaryButton, true);
    Set(right, Usages::menuButton, true);
    Set(left, Usages::menuButton, true);
    Set(left, Usages::primary2DAxisTouch, true);
    Frame();
    EXPECT_TRUE(bridge->BButton && bridge->BButtonDown && !bridge->BButtonUp);
    EXPECT_FALSE(bridge->YButton) << "B is the right hand's second button, Y the left's";
    EXPECT_TRUE(bridge->StartButton && bridge->StartButtonDown);
    EXPECT_TRUE(bridge->BackButton && bridge->BackButtonDown);
    EXPECT_TRUE(bridge->LeftThumbNear);
    EXPECT_FALSE(bridge->RightThumbNear);

    // The thumb moves to the other hand while the buttons stay down, so one frame checks both that
    // the touch follows its hand and that held buttons lose their edge.
    Set(left, Usages::primary2DAxisTouch, false);
    Set(right, Usages::primary2DAxisTouch, true);
    Frame();
    EXPECT_TRUE(bridge->BButton && !bridge->BButtonDown);
    EXPECT_TRUE(bridge->StartButton && !bridge->StartButtonDown) << "the edge lasts one frame";
    EXPECT_FALSE(bridge->LeftThumbNear);
    EXPECT_TRUE(bridge->RightThumbNear);

    // Only the right hand lets go. The left menu button stays down, so Back must remain held while
    // Start clears, which shows the two do not share a state.
    Set(right, Usages::secondaryButton, false);
    Set(right, Usages::menuButton, false);
    Frame();
    EXPECT_TRUE(!bridge->BButton && bridge->BButtonUp);
    EXPECT_FALSE(bridge->StartButton || bridge->StartButtonDown);
    EXPECT_TRUE(bridge->BackButton && !bridge->BackButtonDown);
}

TEST(InputBridgeReader, ThumbNearTakesAnyThumbSensor) {
    struct Case {
        const char* sensor;
        // The sensors have different value types, a float for the thumb touch and a bool for the
        // others, so each row carries its own setter instead of a value.
        std::function<void(engine::XRRuntime&, std::uint64_t)> touch;
    };
    const Case cases[] = {
        {"thumb touch",
         [](auto& rt, auto id) { rt.SetFeatureValue(id, Usages::thumbTouch, 0.5f); }},
        {"primary touch",
         [](auto& rt, auto id) { rt.SetFeatureValue(id, Usages::primaryTouch, true); }},
        {"secondary touch",
         [](auto& rt, auto id) { rt.SetFeatureValue(id, Usages::secondaryTouch, true); }},
        {"stick touch",
         [](auto& rt, auto id) { rt.SetFeatureValue(id, Usages::primary2DAxisTouch, true); }},
        {"negative thumb touch is no touch",
         [](auto& rt, auto id) { rt.SetFeatureValue(id, Usages::thumbTouch, -1.0f); }},
    };
    for (const Case& c : cases) {
        // A new world per row keeps a sensor touched by one row from making the next row pass.
        BridgeWorld w;
        const auto right = w.ConnectRight();
        auto* bridge = w.MakeBridge();
        c.touch(w.runtime, right);
        w.Frame();
        // The expected result comes from the label: a row whose text contains "no touch" expects
        // false and the others expect true. Rewording a label can therefore change what its row
        // checks.
        EXPECT_EQ(bridge->RightThumbNear,
                  std::string(c.sensor).find("no touch") == std::string::npos)
            << c.sensor;
        EXPECT_FALSE(bridge->LeftThumbNear) << c.sensor;
    }
}

// A device that is gone reads as released, with false for buttons and 0 for the trigger. The usual
// comparison with the last read then yields the release edges; the trigger gets its own because
// 0.9 was above 0.2.
TEST_F(InputBridgeTest, ADisconnectDropsEveryHeldFlagWithItsReleaseEdge) {
    const auto left = ConnectLeft();
    auto* bridge = MakeBridge();
    Set(left, Usages::primaryButton, true);
    Set(left, Usages::trigger, 0.9f);
    Set(left, Usages::primary2DAxisClick, true);
    Frame();
    ASSERT_TRUE(bridge->XButton);
    runtime.DisconnectDevice(left);
    Frame();
    EXPECT_TRUE(!bridge->XButton && bridge->XButtonUp);
    EXPECT_TRUE(!bridge->LeftThumbstick && bridge->LeftThumbstickUp);
    EXPECT_EQ(bridge->LeftTrigger, 0.0f);
    EXPECT_TRUE(bridge->LeftTriggerUp);
    // The text leaves out its first letter so that it matches both "Error" and "error".
    EXPECT_FALSE(world.Logged("rror")) << "nothing is logged";
}

// A binding asks for a value above 0.2, while the press edge accepts 0.2 itself. A grip resting at
// exactly 0.2 therefore raises its Down flag in the frame it arrives but does not count as held
// here.
TEST(InputBridgeQueries, BindingsReadTheirFieldsWithStrictThresholds) {
    struct Case {
        ControllerBinding binding;
        std::function<void(InputBridge&)> set;
        bool expected;
    };
    // Several rows set a neighbour of the field they ask for and expect false: a held B is not a B
    // press, Back is not Start, and None ignores a held A.
    const Case cases[] = {
        {ControllerBinding::None, [](InputBridge& b) { b.AButton = true; }, false},
        {ControllerBinding::LeftTrigger, [](InputBridge& b) { b.LeftTrigger = 0.2f; }, false},
        {ControllerBinding::LeftTrigger, [](InputBridge& b) { b.LeftTrigger = 0.201f; }, true},
        {ControllerBinding::RightGrip, [](InputBridge& b) { b.RightGrip = 0.2f; }, false},
        {ControllerBinding::RightGrip, [](InputBridge& b) { b.RightGrip = 0.5f; }, true},
        {ControllerBinding::LeftGrip, [](InputBridge& b) { b.LeftGrip = 0.2f; }, false},
        {ControllerBinding::LeftGrip, [](InputBridge& b) { b.LeftGrip = 0.201f; }, true},
        {ControllerBinding::RightTrigger, [](InputBridge& b) { b.RightTrigger = 0.2f; }, false},
        {ControllerBinding::RightTrigger, [](InputBridge& b) { b.RightTrigger = 0.201f; }, true},
        {ControllerBinding::LeftTriggerDown, [](InputBridge& b) { b.LeftTriggerDown = true; },
         true},
        {ControllerBinding::BButtonDown, [](InputBridge& b) { b.BButton = true; }, false},
        {ControllerBinding::BButtonDown, [](InputBridge& b) { b.BButtonDown = true; }, true},
        {ControllerBinding::RightThumbstick, [](InputBridge& b) { b.RightThumbstick = true; },
         true},
        {ControllerBinding::BackButtonDown, [](InputBridge& b) { b.BackButtonDown = true; }, true},
        {ControllerBinding::StartButton, [](InputBridge& b) { b.BackButton = true; }, false},
    };
    for (const Case& c : cases) {
        // There is no world and no frame, so nothing but the row's setter writes to this bridge.
        InputBridge fresh;  // all fields false / 0
        c.set(fresh);
        // Several rows share a binding, so the message adds the row's index. The subtraction works
        // only while the loop variable is a reference into the array, not a copy.
        EXPECT_EQ(fresh.GetControllerBindingValue(c.binding), c.expected)
            << EnumName(c.binding) << " case " << (&c - cases);
    }
}

// One bridge serves all rows, since the queries are const. Held and went-down fields are read
// separately: X is held without its Down flag, so Button1Down is false, and the right grip's Down
// flag does not make Grip true.
TEST(InputBridgeQueries, GrabbedBindingsReadTheHoldingHand) {
    InputBridge b;
    b.XButton = true;
    b.BButtonDown = true;
    b.LeftTrigger = 0.2f;
    b.RightTrigger = 0.3f;
    b.RightGripDown = true;
    using G = GrabbedControllerBinding;
    using H = ControllerHandSide;
    struct Case {
        G binding;
        bool left, right;
    };
    const Case cases[] = {
        {G::None, false, false},        {G::Button1, true, false},  // X on the left, A on the right
        {G::Button1Down, false, false}, {G::Button2Down, false, true},
        {G::Trigger, false, true},  // exactly 0.2 is not held
        {G::GripDown, false, true},     {G::Grip, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(b.GetGrabbedControllerBinding(c.binding, H::Left), c.left) << EnumName(c.binding);
        EXPECT_EQ(b.GetGrabbedControllerBinding(c.binding, H::Right), c.right)
            << EnumName(c.binding);
        // Without a hand the answer is false even for the rows that are true on the left or the
        // right.
        EXPECT_FALSE(b.GetGrabbedControllerBinding(c.binding, H::None)) << EnumName(c.binding);
    }
    // Exactly at the threshold is not held, on either hand; a thousandth above is.
    b.LeftGrip = b.RightGrip = b.LeftTrigger = b.RightTrigger = 0.2f;
    for (const H hand : {H::Left, H::Right}) {
        EXPECT_FALSE(b.GetGrabbedControllerBinding(G::Grip, hand)) << EnumName(hand);
        EXPECT_FALSE(b.GetGrabbedControllerBinding(G::Trigger, hand)) << EnumName(hand);
    }
    // The two raised values lie crosswise, left grip and right trigger, so mixing up either the
    // hands or the two controls fails one of the four checks below.
    b.LeftGrip = b.RightTrigger = 0.201f;
    EXPECT_TRUE(b.GetGrabbedControllerBinding(G::Grip, H::Left));
    EXPECT_FALSE(b.GetGrabbedControllerBinding(G::Grip, H::Right));
    EXPECT_TRUE(b.GetGrabbedControllerBinding(G::Trigger, H::Right));
    EXPECT_FALSE(b.GetGrabbedControllerBinding(G::Trigger, H::Left));

    // Only two of the four axes are filled, with different numbers; a query that read a
    // neighbouring field would return zero.
    b.LeftThumbstickAxis = {0.1f, 0.2f};
    b.RightTouchPadAxis = {0.3f, 0.4f};
    EXPECT_EQ(b.GetInputAxisValue(InputAxis::LeftThumbStickAxis), (Vector2{0.1f, 0.2f}));
    EXPECT_EQ(b.GetInputAxisValue(InputAxis::RightTouchPadAxis), (Vector2{0.3f, 0.4f}));
    EXPECT_EQ(b.GetInputAxisValue(InputAxis::None), Vector2::zero);
}

// The None hand has two meanings. Position and rotation give zero and the identity, but both
// velocities fall through to the right controller. The two hands get different poses and speeds so
// that each answer shows where it came from.
TEST_F(InputBridgeTest, PoseQueriesAndTheirNoneHand) {
    const auto left = ConnectLeft();
    const auto right = ConnectRight();
    auto* bridge = MakeBridge();
    runtime.SetPose(left, {-1, 1, 0}, Quaternion::Euler(0, 30, 0));
    runtime.SetPose(right, {1, 1, 0}, Quaternion::Euler(0, -30, 0));
    Set(left, Usages::deviceVelocity, Vector3{1, 0, 0});
    Set(right, Usages::deviceVelocity, Vector3{0, 0, 2});
    Set(right, Usages::deviceAngularVelocity, Vector3{0, 3, 0});
    Frame();
    using H = ControllerHandSide;
    EXPECT_EQ(bridge->GetControllerLocalPosition(H::Left), (Vector3{-1, 1, 0}));
    EXPECT_EQ(bridge->GetControllerLocalRotation(H::Right), Quaternion::Euler(0, -30, 0));
    EXPECT_EQ(bridge->GetControllerLocalPosition(H::None), Vector3::zero);
    EXPECT_EQ(bridge->GetControllerLocalRotation(H::None), Quaternion::identity);
    EXPECT_EQ(bridge->GetControllerVelocity(H::Left), (Vector3{1, 0, 0}));
    EXPECT_EQ(bridge->GetControllerVelocity(H::None), (Vector3{0, 0, 2})) << "None reads the right";
    EXPECT_EQ(bridge->GetControllerAngularVelocity(H::None), (Vector3{0, 3, 0}));

    // No headset: zero position and, rather than an all-zero quaternion that would poison any
    // transform it reached, the identity.
    EXPECT_FALSE(bridge->GetHMD().IsValid());
    EXPECT_EQ(bridge->GetHMDLocalPosition(), Vector3::zero);
    const Quaternion r = bridge->GetHMDLocalRotation();
    EXPECT_EQ(r.w, 1.0f);
    EXPECT_EQ(bridge->GetHMDName(), "");
}

// Pulses depend on the source. XRInput and ActionInput reach the devices, OVRInput sends none
// through this runtime, and WebXR does so only in the editor. Any hand other than Right goes to
// the left devices.
TEST(InputBridgeVibration, RoutesToTheHandsDevicesBySource) {
    struct Case {
        XRInputSource source;
        ControllerHandSide hand;
        bool editor;
        std::vector<std::string> pulsed;
    };
    using H = ControllerHandSide;
    const Case cases[] = {
        {XRInputSource::XRInput, H::Right, false, {"R"}},
        {XRInputSource::XRInput, H::Left, false, {"L", "LeftFoot"}},  // every left device
        {XRInputSource::XRInput, H::None, false, {"L", "LeftFoot"}},
        {XRInputSource::ActionInput, H::Right, false, {"R"}},
        {XRInputSource::OVRInput, H::Right, false, {}},
        {XRInputSource::WebXR, H::Right, false, {}},
        {XRInputSource::WebXR, H::Right, true, {"R"}},
    };
    for (const Case& c : cases) {
        BridgeWorld w;
        w.world.SetIsEditor(c.editor);
        w.ConnectLeft("L");
        w.ConnectRight("R");
        auto foot = engine::XRDeviceDescription::Tracker(C::Left, "LeftFoot");
        // A foot tracker is given haptics and the knee below is not. Both belong to the left
        // hand's side, so the knee can be passed over only because it cannot take an impulse.
        foot.haptics = {1, true, false};
        w.Connect(foot);
        w.Connect(engine::XRDeviceDescription::Tracker(C::Left, "LeftKnee"));  // no haptics
        auto* bridge = w.MakeBridge([&](InputBridge& b) { b.InputSource = c.source; });
        w.Frame();
        // The three numbers differ so that swapped arguments show: 0.8 must arrive as the
        // amplitude and 0.2 as the duration, while the frequency of 0.5 appears in no check.
        bridge->VibrateController(0.5f, 0.8f, 0.2f, c.hand);
        std::vector<std::string> pulsed;
        for (const auto& pulse : w.runtime.Impulses()) {
            pulsed.emplace_back(pulse.deviceName);
            EXPECT_EQ(pulse.amplitude, 0.8f) << "strength is the second number";
            EXPECT_EQ(pulse.duration, 0.2f) << "length is the third";
            EXPECT_EQ(pulse.channel, 0u);
        }
        // The lists are compared in order, so the devices must be pulsed in the order they were
        // connected: "L", then "LeftFoot".
        EXPECT_EQ(pulsed, c.pulsed) << EnumName(c.source) << " " << EnumName(c.hand);
    }
}

// The notice is raised even when nothing was read, because the subscribers may supply the input
// themselves. OVRInput raises it twice a frame, so a handler must cope with being called again in
// the same frame.
TEST(InputBridgeSources, SourcesWithoutAReaderLeaveTheFieldsAlone) {
    struct Case {
        XRInputSource source;
        int noticesPerFrame;
    };
    const Case cases[] = {{XRInputSource::SteamVR, 1},
                          {XRInputSource::Pico, 1},
                          {XRInputSource::WebXR, 1},
                          {XRInputSource::None, 1},
                          {XRInputSource::OVRInput, 2}};
    for (const Case& c : cases) {
        BridgeWorld w;
        const auto right = w.ConnectRight();
        w.Connect(engine::XRDeviceDescription::Headset());
        auto* bridge = w.MakeBridge([&](InputBridge& b) { b.InputSource = c.source; });
        // The fields are preset to values the controller contradicts (0.42 against 0.9, held
        // against released), so any read from the device would show.
        bridge->RightTrigger = 0.42f;
        bridge->AButton = true;
        w.Set(right, Usages::trigger, 0.9f);
        w.Set(right, Usages::primaryButton, false);
        int notices = 0;
        // Locals are destroyed in reverse order, so this listener goes before both the counter its
        // handler writes to and the world.
        Listening listen(InputBridge::OnInputsUpdated, [&] { ++notices; });
        w.Frame(3);
        EXPECT_EQ(bridge->RightTrigger, 0.42f) << EnumName(c.source);
        EXPECT_TRUE(bridge->AButton) << EnumName(c.source);
        EXPECT_EQ(notices, 3 * c.noticesPerFrame) << EnumName(c.source);
    }
}

// The presence sensor decides when the headset reports one; otherwise the runtime's active flag
// does. The stages build on each other, so their order matters.
TEST_F(InputBridgeTest, HeadsetPresenceFallsBackToTheRuntimesActiveFlag) {
    auto* bridge = MakeBridge();
    runtime.SetDeviceActive(true);
    Frame();
    EXPECT_TRUE(bridge->HMDActive) << "no headset: the runtime's flag";

    const auto head = Connect(engine::XRDeviceDescription::Headset());
    // The runtime's flag is still true from the first stage, so a false result can come only from
    // the sensor.
    Set(head, Usages::userPresence, false);
    Frame();
    EXPECT_FALSE(bridge->HMDActive) << "the presence sensor wins when there is one";

    runtime.ReconfigureDevice(
        head, engine::XRDeviceDescription::Headset().Unreport(engine::InputFeature::UserPresence));
    runtime.SetDeviceActive(false);
    Frame();
    EXPECT_FALSE(bridge->HMDActive);

    // The source is switched on a live bridge and takes effect at the next frame. The flag is
    // raised at the same time, so a false result means the old value was kept.
    bridge->InputSource = XRInputSource::WebXR;
    runtime.SetDeviceActive(true);
    Frame();
    EXPECT_FALSE(bridge->HMDActive) << "a source without XR keeps the value";
}

// This reader rounds grips and triggers but does not limit them, and passes sticks through
// untouched: 0.0005 survives although the default deadzone is 0.001. Code that uses the fields
// cannot rely on 0..1 with this source.
TEST_F(InputBridgeTest, ActionSourceReadsUnlimitedRoundedValues) {
    const auto left = ConnectLeft();
    auto* bridge = MakeBridge([](InputBridge& b) { b.InputSource = XRInputSource::ActionInput; });
    Set(left, Usages::grip, 1.2f);
    Set(left, Usages::trigger, 0.0125f);
    Set(left, Usages::primary2DAxis, Vector2{0.0005f, 0.5f});
    Frame();
    EXPECT_EQ(bridge->LeftGrip, 1.2f) << "no limit to 0..1 here, unlike the XR reader";
    EXPECT_EQ(bridge->LeftTrigger, 0.012f);
    EXPECT_EQ(bridge->LeftThumbstickAxis, (Vector2{0.0005f, 0.5f})) << "no deadzone, no rounding";

    // Analogue presses count from the first thousandth that survives rounding.
    const std::pair<float, bool> touches[] = {{0.0004f, false}, {0.0005f, false}, {0.0006f, true}};
    // 0.0005 times 1000 is 0.5, which goes to the even 0 and is no touch; 0.0006 gives 0.6, rounds
    // to 1 and is published as pressed.
    for (const auto& [touch, near] : touches) {
        Set(left, Usages::indexTouch, touch);
        Frame();
        EXPECT_EQ(bridge->LeftTriggerNear, near) << touch;
    }

    Set(left, Usages::secondary2DAxisClick, true);
    Set(left, Usages::primaryButton, true);
    Frame();
    EXPECT_TRUE(bridge->XButton && bridge->XButtonDown);
    EXPECT_FALSE(bridge->LeftThumbstick) << "touch-pad presses change no field";
    const auto actions = bridge->InputActions();
    ASSERT_EQ(actions.size(), 22u);
    // The index follows creation order, so an action added ahead of this one shifts it and breaks
    // callers that go by position.
    EXPECT_EQ(actions[10]->Name(), "leftTouchpadDown");
    EXPECT_TRUE(actions[10]->Enabled());
    EXPECT_TRUE(actions[10]->IsPressed());
}

TEST_F(InputBridgeTest, EnableAndDisableFollowDevicesAndTheActionSet) {
    engine::InputActionAsset set("Emulator");
    auto& look = set.AddActionMap("Player").AddAction("Look", engine::InputActionType::Value,
                                                      "<Mouse>/delta");
    // The set is handed over before the bridge is enabled, because enabling the bridge is what
    // enables the set's actions.
    auto* bridge = MakeBridge([&](InputBridge& b) { b.actionSet = &set; });
    EXPECT_TRUE(look.Enabled());
    const auto before = bridge->InputActions();
    ASSERT_EQ(before.size(), 22u);
    EXPECT_EQ(before.front()->Name(), "leftGrip");
    EXPECT_EQ(before.back()->Name(), "backButton");

    // No frame is stepped before the check, so detection must run inside the connect notice
    // itself.
    ConnectRight("Knuckles Right");
    EXPECT_EQ(bridge->ConnectedControllerType, ControllerModelType::Knuckles)
        << "a connect while enabled runs detection";

    bridge->SetEnabled(false);
    EXPECT_FALSE(look.Enabled());
    // Disabling the bridge switches off only the designer's set; the bridge's own actions stay
    // enabled.
    for (const auto* a : bridge->InputActions()) EXPECT_TRUE(a->Enabled()) << a->Name();
    // The device is looked up by its node because the id returned at connection was not kept. The
    // disconnect should change the detected type, and its staying Knuckles shows the subscription
    // ended with the disable.
    runtime.DisconnectDevice(runtime.GetDeviceAtXRNode(engine::XRNode::RightHand).Id());
    Frame();
    EXPECT_EQ(bridge->ConnectedControllerType, ControllerModelType::Knuckles)
        << "no longer listening while disabled";

    // Enabling builds a new set of actions and frees the old ones, so the pointers in the earlier
    // list must not be used from here on; the list is fetched again below.
    bridge->SetEnabled(true);
    EXPECT_TRUE(look.Enabled());
    const auto after = bridge->InputActions();
    ASSERT_EQ(after.size(), 22u);
    EXPECT_EQ(after.front()->Name(), "leftGrip");
    // From here the bridge no longer refers to the set, which is a local of this test and is
    // destroyed before the fixture's world.
    bridge->actionSet = nullptr;
    bridge->SetEnabled(false);  // a missing set is skipped
}

// At the first frame a step of 0.019 or more becomes the time scale divided by the refresh rate:
// 0.02 at 90 Hz gives 1/90, and 0.019 at 72 Hz with a time scale of 0.5 gives 0.5/72. A step of
// 0.0185 is left alone, as is any step when the check is off.
TEST(InputBridgeFirstFrame, ShortensADefaultPhysicsStepToTheHeadsetsFrame) {
    struct Case {
        bool check;
        float step, refreshRate, timeScale;
        float expected;
        bool warned;
    };
    // The fallback is given as the decimal 0.0138889, about twelve float steps away from 1.0f /
    // 72.0f. EXPECT_FLOAT_EQ allows four, so the two are not interchangeable here.
    const Case cases[] = {
        {true, 0.02f, 90.0f, 1.0f, 1.0f / 90.0f, true},
        {true, 0.02f, 0.0f, 1.0f, 0.0138889f, true},
        {true, 0.019f, 72.0f, 0.5f, 0.5f / 72.0f, true},
        {true, 0.0185f, 90.0f, 1.0f, 0.0185f, false},
        {false, 0.02f, 90.0f, 1.0f, 0.02f, false},
        // A rate too small for a finite step gets the clock's longest step, not infinity; one
        // below zero is no rate.
        {true, 0.02f, 1e-45f, 1.0f, engine::Time::kMaxFixedDeltaTime, true},
        {true, 0.02f, -90.0f, 1.0f, 0.0138889f, true},
    };
    for (const Case& c : cases) {
        BridgeWorld w;
        w.runtime.SetRefreshRate(c.refreshRate);
        // The clock is reached through static functions, so each row sets both step and time scale
        // and takes nothing over from the row before. They must be in place before the first
        // frame, where the check runs.
        engine::Time::SetFixedDeltaTime(c.step);
        engine::Time::SetTimeScale(c.timeScale);
        w.MakeBridge([&](InputBridge& b) { b.CheckFixedDeltaTime = c.check; });
        w.Frame();
        EXPECT_FLOAT_EQ(engine::Time::FixedDeltaTime(), c.expected)
            << c.step << " " << c.refreshRate;
        // The warning must appear exactly in the rows where the step is changed.
        EXPECT_EQ(w.world.Logged("makes movement and rotations jitter in VR"), c.warned);
    }
}

// The expected list fixes the order as well as the calls: subsystems stop before the loader is
// deinitialised. With a source that does not use XR the loader is left untouched.
TEST(InputBridgeQuit, StopsAndDeinitialisesTheActiveLoader) {
    for (XRInputSource source : {XRInputSource::XRInput, XRInputSource::None}) {
        BridgeWorld w;
        engine::XRLoader& loader = w.runtime.SetLoader("Loader");
        w.MakeBridge([&](InputBridge& b) { b.InputSource = source; });
        w.Frame();
        w.world.Quit();
        const std::vector<std::string> expected =
            source == XRInputSource::XRInput
                ? std::vector<std::string>{"StopSubsystems", "Deinitialize"}
                : std::vector<std::string>{};
        EXPECT_EQ(loader.Calls(), expected) << EnumName(source);
    }
    BridgeWorld w;  // no loader at all: nothing to stop
    w.MakeBridge();
    w.Frame();
    w.world.Quit();
}

// The second bridge finds the first one registered in its world and destroys its own component,
// not the object that carries it.
TEST(InputBridgeSingleton, ASecondBridgeRemovesOnlyItself) {
    BridgeWorld w;
    auto* first = w.MakeBridge({}, "First");
    auto* second = w.MakeBridge({}, "Second");
    EXPECT_EQ(InputBridge::Instance(), first);
    // The component is marked dead at once but leaves its object only during the next frame, so
    // this pointer may be asked here and must not be used after the Frame below.
    EXPECT_FALSE(second->Alive());
    engine::GameObject* secondObject = w.world.FindObject("Second");
    ASSERT_NE(secondObject, nullptr) << "the object stays";
    w.Frame();
    EXPECT_EQ(secondObject->GetComponent<InputBridge>(), nullptr);
    EXPECT_EQ(w.world.FindObjectsOfType<InputBridge>().size(), 1u);
}

// Covers the whole path of Instance: create when the world has none, return the same one again,
// replace a destroyed one, and start afresh in a new world.
TEST(InputBridgeSingleton, InstanceFindsOrCreatesAndNeverDangles) {
    {
        BridgeWorld w;
        InputBridge* created = InputBridge::Instance();
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(created->gameObject().Name(), "InputBridge");
        EXPECT_EQ(InputBridge::Instance(), created);
        engine::Object::Destroy(created);
        InputBridge* again = InputBridge::Instance();
        // No frame has run since the Destroy, so the old bridge has not been swept and its address
        // cannot have been reused; comparing the pointers is meaningful.
        EXPECT_NE(again, created) << "a destroyed bridge is not handed out";
        EXPECT_TRUE(again->Alive());
    }
    BridgeWorld later;  // the last world's bridge is gone with it
    InputBridge* fresh = InputBridge::Instance();
    ASSERT_NE(fresh, nullptr);
    // Checks the owner and not the address, because a new bridge may be given the memory of one
    // that was freed with the earlier world.
    EXPECT_EQ(&fresh->world(), &later.world);
    later.Frame();
}

// The singleton is kept per world and Instance answers for the current one. Both worlds stay alive
// here, so switching between them must change the answer without removing either bridge.
TEST(InputBridgeSingleton, EachWorldFindsItsOwnBridge) {
    BridgeWorld a;
    auto* first = a.MakeBridge();
    BridgeWorld b;  // the current world from here on
    auto* second = b.MakeBridge();
    EXPECT_TRUE(second->Alive()) << "a bridge of another world is no duplicate";
    EXPECT_EQ(InputBridge::Instance(), second);
    a.world.MakeCurrent();
    EXPECT_EQ(InputBridge::Instance(), first) << "found again among its own world's objects";
}

TEST(InputBridgeSingleton, DestroyedSubscribersAreNotCalled) {
    BridgeWorld w;
    w.MakeBridge();
    struct Listener : engine::Behaviour {
        int heard = 0;
        void OnEnable() override {
            // Passing the listener as owner ties the subscription to its life. The handler
            // captures the raw pointer, so a call after the listener is gone would write into
            // freed memory.
            InputBridge::OnInputsUpdated.Subscribe(this, [this] { ++heard; });
        }
    };
    auto* listener = w.world.Spawn("Listener")->AddComponent<Listener>();
    w.Frame();
    EXPECT_EQ(listener->heard, 1);
    engine::Object::Destroy(listener->gameObject());
    // Two frames are needed: the first sweeps the listener away, and the second raises the notice
    // with its memory already released.
    w.Frame(2);  // the listener's memory is gone after the first sweep
    EXPECT_EQ(InputBridge::OnInputsUpdated.Count(), 0);
}

}  // namespace
}  // namespace Vexa
