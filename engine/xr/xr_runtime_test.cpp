/*
 * Drives the simulated XR runtime inside a test world and checks what game code sees through
 * device handles, notices and records. Most tests connect devices, write hardware values, step
 * frames and then read back, because a written value becomes readable only once the runtime has
 * sampled it. The fixture holds the world and its runtime, and a shared helper applies the
 * connection at once where the queue itself is not under test. The last two tests do without the
 * fixture: one has to destroy the world halfway, the other checks name conversions that need no
 * world.
 */
#include "engine/xr/xr_runtime.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/testing/test_world.h"

namespace engine {
namespace {

using C = InputDeviceCharacteristics;

// GoogleTest builds a new fixture for each test, so devices, impulses and subsystems never carry
// over from one test to another.
class XRRuntimeTest : public ::testing::Test {
protected:
    TestWorld world;
    // Must stay below `world`: members are initialised in declaration order, and this reference is
    // obtained from the world.
    XRRuntime& runtime = XRRuntime::Of(world);

    // Connects without stepping a frame, so the frame count stays untouched and the returned id
    // gives a valid handle straight away. Applying the queue also takes in whatever else was
    // pending. Values written after this call still need a frame start before they can be read.
    std::uint64_t ConnectNow(XRDeviceDescription d) {
        const std::uint64_t id = runtime.ConnectDevice(std::move(d));
        runtime.ApplyPendingChanges();
        return id;
    }
};

// Every read of an invalid device fails and yields the type's default, so callers that ignore
// the success flag still see "nothing pressed, nothing moved".
void ExpectAllReadsFail(const InputDevice& device) {
    // The outputs start away from their defaults, so a failed read that left its argument
    // untouched would be caught by the value checks below.
    bool b = true;
    float f = 1.0f;
    Vector2 v2{1, 1};
    Vector3 v3{1, 1, 1};
    Quaternion q{0.5f, 0.5f, 0.5f, 0.5f};
    EXPECT_FALSE(device.TryGetFeatureValue(FeatureUsages::primaryButton, b));
    EXPECT_FALSE(device.TryGetFeatureValue(FeatureUsages::trigger, f));
    EXPECT_FALSE(device.TryGetFeatureValue(FeatureUsages::primary2DAxis, v2));
    EXPECT_FALSE(device.TryGetFeatureValue(FeatureUsages::devicePosition, v3));
    EXPECT_FALSE(device.TryGetFeatureValue(FeatureUsages::deviceRotation, q));
    EXPECT_FALSE(b);
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(v2.x, 0.0f);
    EXPECT_EQ(v2.y, 0.0f);
    EXPECT_EQ(v3.x, 0.0f);
    EXPECT_EQ(q.w, 1.0f) << "an unreadable rotation is the identity, never all zero";
    HapticCapabilities caps{3, true, true};
    EXPECT_FALSE(device.TryGetHapticCapabilities(caps));
    EXPECT_FALSE(caps.supportsImpulse);
    // Channel 0 at full amplitude is a request a connected controller would accept, so the refusal
    // comes from the device being invalid.
    EXPECT_FALSE(device.SendHapticImpulse(0, 1.0f, 1.0f));
}

TEST_F(XRRuntimeTest, InvalidDevicesFailEveryRead) {
    SCOPED_TRACE("default handle");
    ExpectAllReadsFail(InputDevice{});
    EXPECT_FALSE(runtime.GetDeviceAtXRNode(XRNode::LeftHand).IsValid());

    const auto id = ConnectNow(XRDeviceDescription::Controller(C::Left, "Left", "Maker"));
    // Leaves a pressed button behind, so the reads after the disconnect show that the old value no
    // longer gets through.
    runtime.SetFeatureValue(id, FeatureUsages::primaryButton, true);
    world.StepFrames();
    const InputDevice device = runtime.Device(id);
    ASSERT_TRUE(device.IsValid());
    runtime.DisconnectDevice(id);
    // The disconnect is only queued until this frame starts.
    world.StepFrames();
    // The earlier trace is still in scope, so a failure from here on prints both messages; the one
    // naming the disconnected handle marks this half.
    SCOPED_TRACE("disconnected handle");
    EXPECT_FALSE(device.IsValid());
    EXPECT_EQ(device.Name(), "Left") << "identity stays readable for the disconnect notice";
    ExpectAllReadsFail(device);
    // Two impulses were refused on invalid handles, and a refused impulse must not enter the
    // record.
    EXPECT_TRUE(runtime.Impulses().empty());
}

TEST_F(XRRuntimeTest, UnreportedFeatureFailsWhileOthersRead) {
    const auto id =
        ConnectNow(XRDeviceDescription::Controller(C::Right).Unreport(InputFeature::Grip));
    runtime.SetFeatureValue(id, FeatureUsages::grip, 0.7f);
    runtime.SetFeatureValue(id, FeatureUsages::trigger, 0.4f);
    world.StepFrames();
    // Starting at -1 shows that the 0 expected for grip was written by the failing read.
    float grip = -1.0f, trigger = -1.0f;
    const InputDevice device = runtime.Device(id);
    EXPECT_FALSE(device.TryGetFeatureValue(FeatureUsages::grip, grip));
    EXPECT_EQ(grip, 0.0f);
    EXPECT_TRUE(device.TryGetFeatureValue(FeatureUsages::trigger, trigger));
    EXPECT_FLOAT_EQ(trigger, 0.4f);
}

TEST_F(XRRuntimeTest, ChangesWaitForTheNextFrameStartAndNoticesComeThen) {
    std::vector<std::string> notices;
    // Reading inside the handler pins the order within a frame start: the device is sampled before
    // its connect notice is raised.
    runtime.DeviceConnected().Subscribe([&](InputDevice d) {
        float trigger = 0.0f;
        d.TryGetFeatureValue(FeatureUsages::trigger, trigger);
        // A handler already reads the frame it connected in.
        notices.push_back("connected " + std::string(d.Name()) + " " + std::to_string(trigger));
    });
    runtime.DeviceDisconnected().Subscribe(
        [&](InputDevice d) { notices.push_back("disconnected " + std::string(d.Name())); });
    runtime.DeviceConfigChanged().Subscribe(
        [&](InputDevice d) { notices.push_back("changed " + std::string(d.Name())); });

    const auto left = runtime.ConnectDevice(XRDeviceDescription::Controller(C::Left, "L"));
    const auto right = runtime.ConnectDevice(XRDeviceDescription::Controller(C::Right, "R"));
    // The id is usable while the connection is still queued, and the value written here is the one
    // the connect notice reports.
    runtime.SetFeatureValue(left, FeatureUsages::trigger, 0.5f);
    EXPECT_TRUE(notices.empty());
    EXPECT_FALSE(runtime.Device(left).IsValid()) << "not before the frame starts";

    world.StepFrames();
    // std::to_string prints six decimals, so 0.5 becomes "0.500000"; R's trigger was never written
    // and reads 0.
    EXPECT_EQ(notices, (std::vector<std::string>{"connected L 0.500000", "connected R 0.000000"}));
    std::vector<InputDevice> devices;
    runtime.GetDevices(devices);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].Name(), "L") << "connection order";

    // A value written between frames is read from the next frame start on, not at once.
    runtime.SetFeatureValue(left, FeatureUsages::trigger, 0.9f);
    float trigger = 0.0f;
    runtime.Device(left).TryGetFeatureValue(FeatureUsages::trigger, trigger);
    EXPECT_FLOAT_EQ(trigger, 0.5f);
    world.StepFrames();
    runtime.Device(left).TryGetFeatureValue(FeatureUsages::trigger, trigger);
    EXPECT_FLOAT_EQ(trigger, 0.9f);

    notices.clear();
    runtime.ReconfigureDevice(right, XRDeviceDescription::Controller(C::Right, "R2"));
    runtime.DisconnectDevice(left);
    world.StepFrames();
    // Notices follow the order of the requests, not of the connections: R was changed before L was
    // disconnected, although L connected first.
    EXPECT_EQ(notices, (std::vector<std::string>{"changed R2", "disconnected L"}));
    EXPECT_EQ(runtime.DeviceCount(), 1);
}

TEST_F(XRRuntimeTest, PosesAreSampledAgainBeforeRenderButButtonsAreNot) {
    const auto id = ConnectNow(XRDeviceDescription::Controller(C::Left));
    // Tracking moves the controller, and a button changes, while the frame runs.
    struct Mover : Behaviour {
        XRRuntime* runtime = nullptr;
        std::uint64_t id = 0;
        // Runs after the frame-start sample and before rendering, so only the second sampling of
        // the same frame can pick up what is written here.
        void Update() override {
            runtime->SetPose(id, {1, 2, 3}, Quaternion::Euler(0, 90, 0));
            runtime->SetFeatureValue(id, FeatureUsages::primaryButton, true);
        }
    };
    auto* mover = world.Spawn("Mover")->AddComponent<Mover>();
    // Both fields must be set before the first step, since Update dereferences the pointer.
    mover->runtime = &runtime;
    mover->id = id;
    Vector3 seenBeforeRender;
    // Starts true, so the false expected below has to come from the read.
    bool buttonBeforeRender = true;
    runtime.BeforeRender().Subscribe([&] {
        runtime.Device(id).TryGetFeatureValue(FeatureUsages::devicePosition, seenBeforeRender);
        runtime.Device(id).TryGetFeatureValue(FeatureUsages::primaryButton, buttonBeforeRender);
    });
    world.StepFrames(1);
    EXPECT_EQ(seenBeforeRender, (Vector3{1, 2, 3}));
    EXPECT_FALSE(buttonBeforeRender) << "buttons keep the frame-start sample";
}

TEST_F(XRRuntimeTest, EnumerationByMaskAndNode) {
    // Connected first on purpose: the foot tracker also carries Left, so the LeftHand lookup has
    // to pass over it to reach the controller.
    ConnectNow(XRDeviceDescription::Tracker(C::Left, "LeftFoot"));
    ConnectNow(XRDeviceDescription::Headset("Head"));
    ConnectNow(XRDeviceDescription::Controller(C::Left, "LeftHand"));
    ConnectNow(XRDeviceDescription::Controller(C::Right, "RightHand"));

    struct MaskCase {
        C mask;
        std::vector<std::string> names;
    };
    // A device matches when it carries all flags of the mask, so None matches all four devices,
    // and Left with Controller leaves out the foot tracker.
    const MaskCase masks[] = {
        {C::None, {"LeftFoot", "Head", "LeftHand", "RightHand"}},
        {C::Left, {"LeftFoot", "LeftHand"}},
        {C::Left | C::Controller, {"LeftHand"}},
        {C::HeadMounted, {"Head"}},
        {C::TrackerDevice, {"LeftFoot"}},
        {C::EyeTracking, {}},
    };
    std::vector<InputDevice> out;
    for (const auto& c : masks) {
        // `out` is reused between cases and has to be replaced, not appended to: the EyeTracking
        // case expects nothing although the case before it found LeftFoot.
        runtime.GetDevicesWithCharacteristics(c.mask, out);
        std::vector<std::string> names;
        for (const auto& d : out) names.emplace_back(d.Name());
        EXPECT_EQ(names, c.names) << CharacteristicsToString(c.mask);
    }

    // Head and CenterEye lead to the same headset, while no connected device sits at
    // TrackingReference.
    const std::pair<XRNode, std::string_view> nodes[] = {
        {XRNode::Head, "Head"},
        {XRNode::CenterEye, "Head"},
        {XRNode::LeftHand, "LeftHand"},
        {XRNode::RightHand, "RightHand"},
        {XRNode::HardwareTracker, "LeftFoot"},
        {XRNode::TrackingReference, ""},
    };
    for (const auto& [node, name] : nodes) {
        EXPECT_EQ(runtime.GetDeviceAtXRNode(node).Name(), name) << static_cast<int>(node);
    }
}

TEST_F(XRRuntimeTest, ImpulsesAreRecordedWithTheirFrameAndTime) {
    XRDeviceDescription twoChannels = XRDeviceDescription::Controller(C::Left, "L");
    // Two channels make 0 and 1 valid, so channel 1 is accepted below and channel 2 is the first
    // one out of range.
    twoChannels.haptics.numChannels = 2;
    const InputDevice left = runtime.Device(ConnectNow(twoChannels));
    const InputDevice head = runtime.Device(ConnectNow(XRDeviceDescription::Headset()));
    world.StepFrames(3);

    EXPECT_TRUE(left.SendHapticImpulse(1, 1.5f, 0.25f));
    EXPECT_FALSE(left.SendHapticImpulse(2, 0.5f, 0.25f)) << "no third channel";
    EXPECT_FALSE(head.SendHapticImpulse(0, 0.5f, 0.25f)) << "no impulse support";

    ASSERT_EQ(runtime.Impulses().size(), 1u);
    const HapticImpulse& pulse = runtime.Impulses()[0];
    EXPECT_EQ(pulse.device, left.Id());
    EXPECT_EQ(pulse.deviceName, "L");
    EXPECT_EQ(pulse.channel, 1u);
    EXPECT_EQ(pulse.amplitude, 1.0f) << "amplitude is limited to 0..1";
    EXPECT_EQ(pulse.duration, 0.25f);
    EXPECT_EQ(pulse.frame, 3);
    // The test world advances 1/72 s per frame, so three frames give about 0.0417 s.
    EXPECT_FLOAT_EQ(pulse.time, 3.0f / 72.0f);
}

// A controller that vibrates every frame of a long session must not grow the record without end.
TEST_F(XRRuntimeTest, TheImpulseRecordKeepsTheMostRecentPulsesInOrder) {
    const InputDevice left = runtime.Device(
        ConnectNow(XRDeviceDescription::Controller(C::Left, "A controller with a long name")));
    constexpr std::size_t kLimit = XRRuntime::kImpulseRecordLimit;
    // 3 * 4096 + 5 = 12293 pulses, which takes the record past its limit several times. Each pulse
    // carries its index as duration, and floats hold whole numbers of this size exactly.
    const std::size_t sent = kLimit * 3 + 5;
    for (std::size_t i = 0; i < sent; ++i)
        ASSERT_TRUE(left.SendHapticImpulse(0, 0.5f, static_cast<float>(i)));

    const auto pulses = runtime.Impulses();
    ASSERT_LE(pulses.size(), kLimit);
    // Any size from 2048 to 4096 passes, which lets the runtime drop old pulses in blocks instead
    // of one by one.
    ASSERT_GE(pulses.size(), kLimit / 2);
    for (std::size_t i = 0; i < pulses.size(); ++i) {
        // The kept pulses must be the last ones sent, without gaps: with 4096 kept, the first
        // duration is 12293 - 4096 = 8197 and the last is 12292.
        ASSERT_EQ(pulses[i].duration, static_cast<float>(sent - pulses.size() + i)) << i;
        // deviceName is only a view, and the description passed at connection is long gone, so the
        // text must live in storage the runtime keeps.
        ASSERT_EQ(pulses[i].deviceName, "A controller with a long name");
    }
    runtime.ClearImpulses();
    EXPECT_TRUE(runtime.Impulses().empty());
    EXPECT_TRUE(left.SendHapticImpulse(0, 0.5f, 1.0f));
    ASSERT_EQ(runtime.Impulses().size(), 1u);
    EXPECT_EQ(runtime.Impulses()[0].duration, 1.0f);
}

TEST_F(XRRuntimeTest, SubsystemsAnswerOriginRequestsByStateAndRecordThem) {
    // The third value is the first running frame: 3 starts late, empty braces mean never, 0 means
    // from the beginning. The references stay valid as more subsystems are added, because the
    // runtime's list holds pointers to them.
    auto& later = runtime.AddInputSubsystem({"later", TrackingOriginModeFlags::Floor, 3, true});
    auto& never = runtime.AddInputSubsystem({"never", TrackingOriginModeFlags::Floor, {}, true});
    auto& refuses =
        runtime.AddInputSubsystem({"refuses", TrackingOriginModeFlags::Floor, 0, false});
    auto& deviceOnly =
        runtime.AddInputSubsystem({"device", TrackingOriginModeFlags::Device, 0, true});

    world.StepFrames(2);
    EXPECT_FALSE(later.Running());
    EXPECT_FALSE(later.TrySetTrackingOriginMode(TrackingOriginModeFlags::Floor));
    // Reaches frame 3, and the starting frame itself already counts as running.
    world.StepFrames(1);
    EXPECT_TRUE(later.Running());
    EXPECT_TRUE(later.TrySetTrackingOriginMode(TrackingOriginModeFlags::Floor));
    EXPECT_EQ(later.GetTrackingOriginMode(), TrackingOriginModeFlags::Floor);
    EXPECT_FALSE(later.TrySetTrackingOriginMode(TrackingOriginModeFlags::Floor |
                                                TrackingOriginModeFlags::Device))
        << "one mode at a time";

    EXPECT_FALSE(never.Running());
    EXPECT_FALSE(refuses.TrySetTrackingOriginMode(TrackingOriginModeFlags::Floor));
    EXPECT_FALSE(deviceOnly.TrySetTrackingOriginMode(TrackingOriginModeFlags::Floor));
    // A refused request leaves the mode as it was, here still the initial Unknown.
    EXPECT_EQ(deviceOnly.GetTrackingOriginMode(), TrackingOriginModeFlags::Unknown);

    // Refused calls are recorded too: one at frame 2 before the start, then the accepted one and
    // the combined-mode one at frame 3.
    ASSERT_EQ(later.Requests().size(), 3u);
    EXPECT_FALSE(later.Requests()[0].accepted);
    EXPECT_EQ(later.Requests()[0].frame, 2);
    EXPECT_TRUE(later.Requests()[1].accepted);
    EXPECT_EQ(later.Requests()[1].frame, 3);
}

TEST_F(XRRuntimeTest, LoaderStopsSubsystemsAndDeinitialises) {
    EXPECT_EQ(runtime.ActiveLoader(), nullptr) << "a runtime may have no loader";
    auto& input = runtime.AddInputSubsystem();
    XRLoader& loader = runtime.SetLoader("Simulated Loader");
    EXPECT_EQ(runtime.ActiveLoader(), &loader);
    loader.StopSubsystems();
    loader.Deinitialize();
    EXPECT_FALSE(input.Running());
    EXPECT_EQ(runtime.ActiveLoader(), nullptr);
    // Deinitialising only makes the loader inactive; the runtime still owns it, so the reference
    // remains usable here.
    EXPECT_EQ(loader.Calls(), (std::vector<std::string>{"StopSubsystems", "Deinitialize"}));
}

TEST(XRRuntimeLifetime, HandlesOutliveTheirWorldAsInvalidDevices) {
    InputDevice kept;
    {
        TestWorld world;
        XRRuntime& runtime = XRRuntime::Of(world);
        // The handle is taken while the connection is still queued and turns valid once it is
        // applied, so it follows the device's state instead of copying it.
        kept = runtime.Device(runtime.ConnectDevice(XRDeviceDescription::Controller(C::Right)));
        runtime.ApplyPendingChanges();
        ASSERT_TRUE(kept.IsValid());
    }
    // World and runtime were destroyed at the closing brace, so the handle has to answer both
    // calls without them.
    EXPECT_FALSE(kept.IsValid());
    EXPECT_FALSE(kept.SendHapticImpulse(0, 1.0f, 1.0f));
}

TEST(XRTypes, NamesReadBackAndRejectUnknowns) {
    EXPECT_EQ(FeatureFromName("PRIMARYBUTTON"), InputFeature::PrimaryButton);
    // Some features answer to more than one name, and letter case is ignored.
    EXPECT_EQ(FeatureFromName("triggerTouched"), InputFeature::IndexTouch);
    EXPECT_EQ(FeatureFromName("thumbstick"), InputFeature::Primary2DAxis);
    EXPECT_EQ(FeatureFromName("gripp"), std::nullopt);
    // Relies on the enumerators running from 0 to kInputFeatureCount - 1 without gaps; a feature
    // whose name does not read back fails here.
    for (int i = 0; i < kInputFeatureCount; ++i) {
        const auto f = static_cast<InputFeature>(i);
        EXPECT_EQ(FeatureFromName(FeatureName(f)), f) << FeatureName(f);
    }
    EXPECT_EQ(CharacteristicFromName("heldinhand"), C::HeldInHand);
    EXPECT_EQ(EnumName(TrackingOriginModeFlags::Floor), "Floor");
    EXPECT_EQ(EnumName(TrackingOriginModeFlags::Device | TrackingOriginModeFlags::Floor),
              "Device, Floor");
    EXPECT_EQ(TrackingOriginFromName("tracKingReference"),
              TrackingOriginModeFlags::TrackingReference);
}

}  // namespace
}  // namespace engine
