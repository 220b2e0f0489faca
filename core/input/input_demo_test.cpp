/*
 * Loads the InputDemo scene into a test world, plays its JSON input script for 100 frames and then
 * inspects what is left behind. The checks follow the signal outward: log lines first, then the
 * haptic impulses recorded by the XR runtime, then the state of the bridge and the input
 * subsystem. Nothing is asserted between frames, so the timing is read from the recorded impulse
 * frames.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/input/input_bridge.h"
#include "engine/input/input_script.h"
#include "engine/scene/content.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/test_world.h"
#include "engine/xr/xr_runtime.h"

namespace Vexa {
namespace {

// The runner's path end to end: the InputDemo scene from content, its input script, and what the
// player would feel and the log would show.
TEST(InputDemo, ScriptedPressesAreLoggedAndTriggersPulseTheirController) {
    // The script names a disconnect at frame 90, so 100 frames leave room for it to be seen.
    engine::TestWorld world;
    const engine::Scene scene = engine::SceneManager::Of(world).LoadNow("InputDemo");
    ASSERT_TRUE(scene.IsValid());
    engine::PlayInputScript(world, engine::Content::DefaultFolder() / "input" / "InputDemo.json");
    world.StepFrames(100);

    // The expected text has no colour tags although InputLogger writes them; the check after the
    // loop covers the tagged form. B is listed with 0 to show that an unpressed button stays
    // silent.
    const std::vector<std::pair<std::string, int>> logged = {
        {"[BRIDGE] A pressed", 1},
        {"[BRIDGE] Right trigger pressed", 1},
        {"[BRIDGE] Left trigger pressed", 1},
        {"[BRIDGE] Y pressed", 1},
        {"[BRIDGE] B pressed", 0},
        // Detection runs at every device change: three connects and the disconnect.
        {"[BRIDGE] Controller found: Oculus Touch Controller", 4},
    };
    for (const auto& [line, times] : logged) EXPECT_EQ(world.CountLogs(line), times) << line;
    EXPECT_TRUE(world.Logged("<color=cyan>[BRIDGE]</color> A pressed")) << "rich text kept";

    const auto& pulses = engine::XRRuntime::Of(world).Impulses();
    // Must stop the test on a mismatch, because the next lines index both entries.
    ASSERT_EQ(pulses.size(), 2u);
    EXPECT_EQ(pulses[0].frame, 20);
    EXPECT_EQ(pulses[1].frame, 30);
    const auto right = engine::XRRuntime::Of(world).GetDeviceAtXRNode(engine::XRNode::RightHand);
    EXPECT_EQ(pulses[0].device, right.Id());
    // The left controller is gone by now, so its pulse is recognised as not being the right one's.
    EXPECT_NE(pulses[1].device, right.Id());
    for (const auto& p : pulses) {
        // These are the default amplitude and duration in InputLogger.
        EXPECT_EQ(p.amplitude, 0.5f);
        EXPECT_EQ(p.duration, 0.1f);
    }

    InputBridge* bridge = InputBridge::Instance();
    EXPECT_EQ(bridge->gameObject().Name(), "InputBridge") << "the scene's bridge, not a new one";
    EXPECT_TRUE(bridge->IsOculusQuest());
    EXPECT_EQ(bridge->ConnectedControllerType, ControllerModelType::OculusTouch);
    EXPECT_TRUE(bridge->HMDActive);
    EXPECT_FLOAT_EQ(engine::Time::FixedDeltaTime(), 1.0f / 72.0f);
    const auto& requests = engine::XRRuntime::Of(world).InputSubsystems().at(0)->Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_TRUE(requests.front().accepted);
    EXPECT_EQ(engine::XRRuntime::Of(world).InputSubsystems().at(0)->GetTrackingOriginMode(),
              engine::TrackingOriginModeFlags::Floor);
    EXPECT_FALSE(bridge->GetLeftController().IsValid()) << "the script disconnects it at frame 90";
    // Leaving out the first letter matches both "Error" and "error".
    EXPECT_FALSE(world.Logged("rror"));
}

}  // namespace
}  // namespace Vexa
