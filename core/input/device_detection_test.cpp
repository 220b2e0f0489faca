/*
 * Checks what the input bridge concludes from simulated hardware and how it asks for a tracking
 * origin. Detection cases describe a headset, plug-in and controllers, create the bridge and read
 * its answers without stepping a frame. The origin tests add input subsystems that support, refuse
 * or delay a mode, let time pass and then compare the requests each subsystem recorded with the
 * expected ones. Hardware is put in place before the bridge is made wherever the result at
 * creation matters.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/input/bridge_test_support.h"
#include "core/input/input_bridge.h"
#include "engine/input/input_system.h"

namespace Vexa {
namespace {

using namespace Vexa::testing;
using engine::TrackingOriginModeFlags;
using Mode = TrackingOriginModeFlags;

// The defaults describe a machine with nothing attached, so a case spells out only the leading
// fields it needs.
struct Hardware {
    const char* headsetName = nullptr;  // nullptr: no headset
    const char* headsetMaker = "";
    const char* loadedDevice = "";
    float refreshRate = 0.0f;
    const char* rightName = nullptr;  // nullptr: no right controller
    const char* leftName = nullptr;
    XRInputSource source = XRInputSource::XRInput;
};

// The tables fill this by position, so reordering the five flags would silently change what the
// cases expect.
struct Detected {
    bool oculus, quest, htc, pico, index;
    SDKProvider sdk;
    ControllerModelType type;
};

struct DetectionCase {
    const char* what;
    Hardware hardware;
    Detected detected;
};

TEST(DeviceDetection, FromNamesMakersAndRefreshRates) {
    using S = SDKProvider;
    using T = ControllerModelType;
    // Neighbouring rows tend to differ in one input, to isolate it. The first two differ only in
    // refresh rate, and the Pico row at 72 Hz shows that the rate alone does not make a Quest. The
    // flags are independent: a headset named "Oculus Quest 2" without maker or plug-in is a Quest
    // yet not an Oculus device.
    const DetectionCase cases[] = {
        {"a Quest known only by its plug-in and its 72 Hz",
         {"Headset", "Meta", "Oculus XR", 72.0f, "Touch R", "Touch L"},
         {true, true, false, false, false, S::OculusSDK, T::OculusTouch}},
        {"the same at 90 Hz is no Quest",
         {"Headset", "Meta", "Oculus XR", 90.0f, "Touch R", "Touch L"},
         {true, false, false, false, false, S::OculusSDK, T::OculusTouch}},
        {"a Quest by its headset's name",
         {"Oculus Quest 2", "", "", 0.0f},
         {false, true, false, false, false, S::Unknown, T::Unknown}},
        {"a Quest through the other plug-in",
         {"OpenVR Headset(Oculus Quest)", "", "OpenVR Display", 90.0f},
         {false, true, false, false, false, S::OpenVR, T::Unknown}},
        {"the maker alone makes an Oculus device",
         {"Rift", "Oculus", "", 90.0f},
         {true, false, false, false, false, S::Unknown, T::OculusTouch}},
        {"HTC by maker",
         {"Vive", "HTC", "OpenVR", 90.0f},
         {false, false, true, false, false, S::OpenVR, T::Wand}},
        {"HTC by plug-in name",
         {"Vive", "", "HTC Vive", 90.0f},
         {false, false, true, false, false, S::Unknown, T::Wand}},
        {"the plug-in's case matters for HTC",
         {"Vive", "", "htc vive", 90.0f},
         {false, false, false, false, false, S::Unknown, T::Unknown}},
        {"Pico by plug-in name",
         {"Neo", "", "PicoXR", 72.0f},
         {false, false, false, true, false, S::Unknown, T::Unknown}},
        {"Pico by input source",
         {"Neo", "", "", 72.0f, nullptr, nullptr, XRInputSource::Pico},
         {false, false, false, true, false, S::Unknown, T::Unknown}},
        {"Index controllers win over an Oculus headset",
         {"Rift", "Oculus", "oculus", 90.0f, "Knuckles Right", "Knuckles Left"},
         {true, false, false, false, true, S::OculusSDK, T::Knuckles}},
        {"only the right controller tells Index",
         {"Vive", "", "", 90.0f, "Wand", "Knuckles Left"},
         {false, false, false, false, false, S::Unknown, T::Unknown}},
        {"nothing connected", {}, {false, false, false, false, false, S::Unknown, T::Unknown}},
    };
    for (const DetectionCase& c : cases) {
        SCOPED_TRACE(c.what);
        BridgeWorld w;
        const Hardware& h = c.hardware;
        // Names, rate and devices must be set before MakeBridge, because the checks below follow
        // it with no frame between.
        w.runtime.SetLoadedDeviceName(h.loadedDevice);
        w.runtime.SetRefreshRate(h.refreshRate);
        if (h.headsetName)
            w.Connect(engine::XRDeviceDescription::Headset(h.headsetName, h.headsetMaker));
        if (h.rightName) w.ConnectRight(h.rightName);
        if (h.leftName) w.ConnectLeft(h.leftName);
        auto* b = w.MakeBridge([&](InputBridge& bridge) { bridge.InputSource = h.source; });
        EXPECT_EQ(b->IsOculusDevice(), c.detected.oculus);
        EXPECT_EQ(b->IsOculusQuest(), c.detected.quest);
        EXPECT_EQ(b->IsHTCDevice(), c.detected.htc);
        EXPECT_EQ(b->IsPicoDevice(), c.detected.pico);
        EXPECT_EQ(b->IsValveIndexController(), c.detected.index);
        // The table has no column for this: a device with both touch pad and joystick is expected
        // exactly where Index controllers are.
        EXPECT_EQ(b->SupportsBothTouchPadAndJoystick, c.detected.index);
        EXPECT_EQ(b->LoadedSDK(), c.detected.sdk);
        EXPECT_EQ(b->ConnectedControllerType, c.detected.type);
        // Expected true whatever the hardware, including the case with nothing connected.
        EXPECT_TRUE(b->SupportsIndexTouch && b->SupportsThumbTouch);
    }
}

TEST(DeviceDetection, SourcesWithoutXRSkipDetectionAtCreation) {
    BridgeWorld w;
    // With the XRInput source this maker alone would make an Oculus device, so the false below
    // shows that detection was skipped.
    w.Connect(engine::XRDeviceDescription::Headset("Rift", "Oculus"));
    auto* b = w.MakeBridge([](InputBridge& bridge) { bridge.InputSource = XRInputSource::None; });
    EXPECT_FALSE(b->IsOculusDevice());
    // None differs from Unknown, which is the result when detection ran and recognised nothing.
    EXPECT_EQ(b->ConnectedControllerType, ControllerModelType::None);
}

TEST(DeviceDetection, ControllerNamePrefersTheRightHandAndAnnouncesItself) {
    BridgeWorld w;
    int found = 0;
    // Needs the world above to exist, since it subscribes in the current world. Declared after it,
    // it also unsubscribes before that world is destroyed.
    Listening listen(InputBridge::OnControllerFound, [&] { ++found; });
    auto* b = w.MakeBridge();
    EXPECT_EQ(b->GetControllerName(), "");
    EXPECT_EQ(found, 0) << "no controller, no notice";

    w.ConnectLeft("Touch L");
    EXPECT_EQ(b->GetControllerName(), "Touch L");
    EXPECT_EQ(found, 1);
    w.ConnectRight("Touch R");
    // The right controller takes over although the left one is still connected and was there
    // first.
    EXPECT_EQ(b->GetControllerName(), "Touch R");
    EXPECT_EQ(found, 2);
}

TEST(DeviceDetection, IndexControllersSwapStickAndTouchPad) {
    for (const char* name : {"Touch Right", "Knuckles Right"}) {
        BridgeWorld w;
        const auto right = w.ConnectRight(name);
        auto* b = w.MakeBridge();
        // The two axes get different directions, so each reading below shows which of them it came
        // from.
        w.Set(right, Usages::primary2DAxis, engine::Vector2{0.5f, 0.0f});
        w.Set(right, Usages::secondary2DAxis, engine::Vector2{0.0f, 0.5f});
        // Only the secondary axis is clicked, so the thumbstick button reads true just for the
        // swapped layout.
        w.Set(right, Usages::secondary2DAxisClick, true);
        w.Frame();
        const bool index = std::string(name).starts_with("Knuckles");
        const engine::Vector2 primary{0.5f, 0.0f}, secondary{0.0f, 0.5f};
        EXPECT_EQ(b->RightThumbstickAxis, index ? secondary : primary) << name;
        EXPECT_EQ(b->RightTouchPadAxis, index ? primary : secondary) << name;
        EXPECT_EQ(b->RightThumbstick, index) << name;
    }
}

// --- tracking origin --------------------------------------------------------------------------

struct OriginCase {
    // Used as the trace label, so a failing case names itself.
    const char* what;
    std::vector<engine::XRInputSubsystemDescription> subsystems;
    float seconds;
    std::vector<std::string> logs;            // in order, every line from the routine
    // An inner list that is empty means the subsystem was never asked, as opposed to asked and
    // refused, which is a false.
    std::vector<std::vector<bool>> requests;  // per subsystem, the answers it gave
};

TEST(TrackingOrigin, RoutineAgainstMissingRefusingIdleAndAcceptingSubsystems) {
    using D = engine::XRInputSubsystemDescription;
    // Each subsystem gives its name, the modes it supports, the frame from which it runs
    // (std::nullopt for never) and whether it accepts a request. In the case with a, b and c, a
    // accepts, b lacks Floor and logs one line without being asked, and c is still asked, which
    // gives {true}, {} and {true}. The idle case gets 6 s, because the first subsystem uses up
    // about 5 s before the second has its turn.
    const OriginCase cases[] = {
        {"no subsystem",
         {},
         1.0f,
         {"No subsystems detected. Unable to set Tracking Origin to Floor"},
         {}},
        {"one without the mode",
         {D{"a", Mode::Device, 0, true}},
         1.0f,
         {"No support for mode Floor"},
         {{}}},
        {"one that accepts", {D{"a", Mode::Device | Mode::Floor, 0, true}}, 1.0f, {}, {{true}}},
        {"one that refuses",
         {D{"a", Mode::Floor, 0, false}},
         1.0f,
         {"Failed to set TrackingOriginMode to Floor"},
         {{false}}},
        {"one that never runs is skipped silently after about 5 s, then the next is tried",
         {D{"a", Mode::Floor, std::nullopt, true}, D{"b", Mode::Floor, 0, true}},
         6.0f,
         {},
         {{}, {true}}},
        {"every subsystem is asked, even after a success",
         {D{"a", Mode::Floor, 0, true}, D{"b", Mode::Device, 0, true},
          D{"c", Mode::Floor, 0, true}},
         1.0f,
         {"No support for mode Floor"},
         {{true}, {}, {true}}},
    };
    for (const OriginCase& c : cases) {
        SCOPED_TRACE(c.what);
        BridgeWorld w;
        std::vector<const engine::XRInputSubsystem*> subsystems;
        for (const auto& d : c.subsystems) subsystems.push_back(&w.runtime.AddInputSubsystem(d));
        w.MakeBridge([](InputBridge& b) { b.CheckFixedDeltaTime = false; });
        // Drops what creating the bridge logged. The routine's own lines are kept, because it
        // waits a frame before it does anything.
        w.world.ClearLogs();
        w.world.StepSeconds(c.seconds);
        std::vector<std::string> logs;
        for (const auto& e : w.world.Logs()) logs.push_back(e.message);
        // The whole list is compared, so an extra line fails a case as much as a missing one.
        EXPECT_EQ(logs, c.logs);
        for (std::size_t i = 0; i < subsystems.size(); ++i) {
            std::vector<bool> answers;
            for (const auto& r : subsystems[i]->Requests()) {
                answers.push_back(r.accepted);
                EXPECT_EQ(r.mode, Mode::Floor);
            }
            // The answers are compared in order and in number, so asking twice fails as well.
            EXPECT_EQ(answers, c.requests[i]) << "subsystem " << i;
        }
    }
}

TEST(TrackingOrigin, WaitsAFrameThenForTheSubsystemToRun) {
    BridgeWorld w;
    // Supports Floor and would accept, but runs only from frame 30, so an earlier request would
    // mean the wait was skipped.
    auto& input = w.runtime.AddInputSubsystem({"late", Mode::Floor, 30, true});
    w.MakeBridge();
    w.world.StepSeconds(1.0f);
    ASSERT_EQ(input.Requests().size(), 1u);
    EXPECT_TRUE(input.Requests()[0].accepted);
    EXPECT_GE(input.Requests()[0].frame, 30);
    // The upper bound leaves room for one polling interval: at 72 frames a second 0.1 s is 7.2
    // frames, which fits in 8.
    EXPECT_LE(input.Requests()[0].frame, 30 + 8) << "checked every 0.1 s";

    // A second world with a subsystem that is ready from the start separates the fixed one-frame
    // wait from the polling wait.
    BridgeWorld now;
    auto& ready = now.runtime.AddInputSubsystem();
    now.MakeBridge();
    now.Frame(1);
    EXPECT_TRUE(ready.Requests().empty()) << "the routine first waits one frame";
    now.Frame(1);
    ASSERT_EQ(ready.Requests().size(), 1u);
    EXPECT_EQ(ready.Requests()[0].frame, 2);
}

TEST(TrackingOrigin, RequestsAfterASuccessDoNothingButARefusalIsRetried) {
    for (bool accepts : {true, false}) {
        SCOPED_TRACE(accepts ? "accepted" : "refused");
        BridgeWorld w;
        auto& input = w.runtime.AddInputSubsystem({"a", Mode::Floor, 0, accepts});
        w.MakeBridge();
        // The request goes out in the second frame after creation, so three frames are enough for
        // each attempt to finish before the next trigger.
        w.Frame(3);
        ASSERT_EQ(input.Requests().size(), 1u);

        engine::InputSystem::Of(w.world).keyboard().Press(engine::KeyCode::R);
        w.Frame(3);
        w.ConnectLeft();  // a device change asks again too
        w.Frame(3);
        // A refusing subsystem is asked at the start, after the key press and after the
        // connection, three times in all. An accepting one keeps its first request only.
        EXPECT_EQ(input.Requests().size(), accepts ? 1u : 3u);
    }
}

TEST(TrackingOrigin, UnknownModeAndSourcesWithoutXRAskNothing) {
    struct Case {
        XRInputSource source;
        Mode mode;
    };
    for (const Case c :
         {Case{XRInputSource::XRInput, Mode::Unknown}, Case{XRInputSource::WebXR, Mode::Floor},
          Case{XRInputSource::None, Mode::Floor}}) {
        BridgeWorld w;
        // The default subsystem is one that gets asked by frame 2 under default settings, so an
        // empty list after five frames comes from the source or the mode.
        auto& input = w.runtime.AddInputSubsystem();
        // Both values are set in the set-up callback, before the bridge wakes; changed afterwards,
        // they could come too late for the first request.
        w.MakeBridge([&](InputBridge& b) {
            b.InputSource = c.source;
            b.TrackingOrigin = c.mode;
        });
        w.world.ClearLogs();
        w.Frame(5);
        EXPECT_TRUE(input.Requests().empty()) << EnumName(c.source);
        // Skipping must also be quiet: the message for missing subsystems and the one for a
        // refusal both contain this word.
        EXPECT_FALSE(w.world.Logged("Tracking")) << EnumName(c.source);
    }
}

}  // namespace
}  // namespace Vexa
