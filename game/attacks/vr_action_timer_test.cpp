/*
 * Drives a timer through a simulated right controller and keyboard, stepping whole frames and then
 * checking its state, its log lines and the object it creates. The fixture builds a fresh world in
 * SetUp, which the table tests call again for each case so that no charge, log line or clone
 * carries over. Input set through Hold or Keys shows in the timer once a frame has been stepped.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/input/input_system.h"
#include "engine/testing/test_world.h"
#include "engine/xr/xr_runtime.h"
#include "game/attacks/vr_action_timer.h"

namespace Vexa {
namespace {

using C = engine::InputDeviceCharacteristics;
namespace Usages = engine::FeatureUsages;
using Hand = VRActionTimer::ActionTimerHand;

struct ActionTimer : ::testing::Test {
    std::unique_ptr<engine::TestWorld> world;  // 72 frames a second
    engine::XRRuntime* runtime = nullptr;
    std::uint64_t right = 0;
    VRActionTimer* timer = nullptr;

    void SetUp() override {
        // The old world goes before its successor is built; runtime, right and timer are then
        // fetched anew, since they belong to the old one.
        world.reset();
        world = std::make_unique<engine::TestWorld>();
        runtime = &engine::XRRuntime::Of(*world);
        right = runtime->ConnectDevice(
            engine::XRDeviceDescription::Controller(C::Right, "Right Controller", "Vexa"));
        runtime->ApplyPendingChanges();
        world->Load(R"({"objects": [
            {"name": "Timer", "position": [1, 2, 3], "components": [{"type": "VRActionTimer"}]},
            {"name": "Won"}, {"name": "Lost"}]})");
        timer = world->Find<VRActionTimer>("Timer");
        // Plain scene objects serve as prefabs; their copies are told apart by the names
        // Won(Clone) and Lost(Clone).
        timer->successPrefab = world->FindObject("Won");
        timer->failPrefab = world->FindObject("Lost");
    }
    void Hold(float grip, float trigger) {
        runtime->SetFeatureValue(right, Usages::grip, grip);
        runtime->SetFeatureValue(right, Usages::trigger, trigger);
    }
    engine::Keyboard& Keys() { return engine::InputSystem::Of(*world).keyboard(); }
};

TEST_F(ActionTimer, AHoldOfTheRequiredTimeSucceedsAndAShorterOneFails) {
    // At 72 frames a second, 360 frames make 5 s and succeed, while 359 make 4.986 s, which the
    // log rounds to 5.0 although the hold fails.
    struct Case {
        int frames;
        const char* line;
        const char* made;
    } cases[] = {
        {360, "Right SUCCESS: Held for 5.0s", "Won(Clone)"},
        {359, "Right FAILED: Released at 5.0s", "Lost(Clone)"},
        {72, "Right FAILED: Released at 1.0s", "Lost(Clone)"},
    };
    for (const Case& c : cases) {
        SetUp();
        Hold(0.5f, 0.5f);
        world->StepFrames(c.frames);
        EXPECT_TRUE(timer->IsCharging());
        // Letting go of the grip alone ends the hold, though the trigger stays at 0.5.
        Hold(0.0f, 0.5f);
        world->StepFrames(1);
        EXPECT_FALSE(timer->IsCharging());
        EXPECT_EQ(world->CountLogs(c.line), 1) << c.frames;
        EXPECT_EQ(world->CountLogs("Right Hand: Started Charging..."), 1);
        const engine::GameObject* made = engine::GameObject::Find(c.made);
        ASSERT_NE(made, nullptr) << c.made;
        EXPECT_EQ(made->transform().Position(), engine::Vector3(1, 2, 3));
    }
}

TEST_F(ActionTimer, OnlyGripAndTriggerTogetherOrThisHandsKeyStartAHold) {
    // The timer is right-handed by default, so T does nothing and Y charges. A value of 0.1 sits
    // on the threshold and does not count; 0.11 does.
    struct Case {
        float grip, trigger;
        engine::KeyCode key;
        bool charges;
    } cases[] = {
        {0.9f, 0.0f, engine::KeyCode::None, false}, {0.0f, 0.9f, engine::KeyCode::None, false},
        {0.1f, 0.9f, engine::KeyCode::None, false}, {0.11f, 0.11f, engine::KeyCode::None, true},
        {0.0f, 0.0f, engine::KeyCode::T, false},    {0.0f, 0.0f, engine::KeyCode::Y, true},
    };
    for (const Case& c : cases) {
        SetUp();
        Hold(c.grip, c.trigger);
        if (c.key != engine::KeyCode::None) Keys().Press(c.key);
        world->StepFrames(3);
        EXPECT_EQ(timer->IsCharging(), c.charges) << c.grip << " " << c.trigger;
        if (c.key != engine::KeyCode::None) Keys().Release(c.key);
    }
}

TEST_F(ActionTimer, TheLeftTimerAnswersTOnly) {
    timer->handSelection = Hand::Left;
    Keys().Press(engine::KeyCode::Y);
    world->StepFrames(2);
    EXPECT_FALSE(timer->IsCharging());
    Keys().Release(engine::KeyCode::Y);
    Keys().Press(engine::KeyCode::T);
    world->StepFrames(2);
    EXPECT_TRUE(timer->IsCharging());
    // Two frames are about 0.028 s, shown as 0.0.
    EXPECT_TRUE(world->Logged("Left Charging: 0.0s"));
}

}  // namespace
}  // namespace Vexa
