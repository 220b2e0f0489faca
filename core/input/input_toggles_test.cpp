/*
 * Drives both toggle components with simulated controller input and positions, one frame at a
 * time. The toggle tests share a world holding a right controller, a bridge, a lamp and the
 * component under test, and read the lamp's active flag as the result. The distance test needs
 * only the plain bridge world.
 */
#include <gtest/gtest.h>

#include "core/input/bridge_test_support.h"
#include "core/input/input_toggles.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace Vexa {
namespace {

using namespace Vexa::testing;

// Members initialise in declaration order, so the controller is connected before the bridge is
// made.
struct ToggleWorld : BridgeWorld {
    std::uint64_t right = ConnectRight();
    InputBridge* bridge = MakeBridge();
    engine::GameObject* lamp = world.Spawn("Lamp");
    ToggleActiveOnInputAction* toggle = nullptr;

    explicit ToggleWorld(ControllerBinding binding, engine::InputActionReference action = {}) {
        // The component resolves its action in OnEnable, so the reference has to be set before
        // that runs; the batch keeps creation and setup together.
        world.BeginBatch();
        toggle = world.Spawn("Toggle")->AddComponent<ToggleActiveOnInputAction>();
        toggle->ToggleObject = lamp;
        toggle->controllerBinding = binding;
        toggle->InputAction = std::move(action);
        world.EndBatch();
        Frame();
    }
    // Holds B for `frames` frames, then lets go for one; the lamp's state after each frame.
    std::string HoldB(int frames) {
        std::string seen;
        for (int i = 0; i < frames; ++i) {
            Set(right, Usages::secondaryButton, true);
            Frame();
            seen += lamp->ActiveSelf() ? '1' : '0';
        }
        // The release gives the next call a fresh press edge. Its frame is not part of the
        // returned string.
        Set(right, Usages::secondaryButton, false);
        Frame();
        return seen;
    }
};

TEST(ToggleActiveOnInputAction, AWentDownBindingTogglesOncePerPressAHeldOneEveryFrame) {
    ToggleWorld down(ControllerBinding::BButtonDown);
    // The lamp starts on. The first press turns it off once and holding changes nothing, giving
    // "000"; the second press turns it on, giving "11".
    EXPECT_EQ(down.HoldB(3), "000");
    EXPECT_EQ(down.HoldB(2), "11");

    ToggleWorld held(ControllerBinding::BButton);
    // From on, four held frames flip it off, on, off, on.
    EXPECT_EQ(held.HoldB(4), "0101");

    ToggleWorld none(ControllerBinding::None);
    EXPECT_EQ(none.HoldB(2), "11");
}

TEST(ToggleActiveOnInputAction, EachPerformanceOfTheActionToggles) {
    // Declared before the world, so it is destroyed after the component that refers to it.
    engine::InputActionAsset asset("Toggles");
    asset.AddActionMap("Menu").AddAction("Lamp", engine::InputActionType::Button,
                                         "<XRController>{RightHand}/primaryButton");
    ToggleWorld w(ControllerBinding::None, {&asset, "Menu/Lamp"});
    // Enabled only after the toggle has subscribed, so the subscription must work on an action
    // that is not yet enabled.
    asset.Enable();
    const auto pressA = [&](bool pressed) {
        w.Set(w.right, Usages::primaryButton, pressed);
        w.Frame();
    };
    pressA(true);
    EXPECT_FALSE(w.lamp->ActiveSelf());
    // A release must not toggle. If it did, the next press would leave the lamp off and the
    // following check would fail.
    pressA(false);
    pressA(true);
    EXPECT_TRUE(w.lamp->ActiveSelf());

    // Disabled: no longer listening.
    pressA(false);
    w.toggle->SetEnabled(false);
    pressA(true);
    // The lamp was on before this press, so a listener still attached would have turned it off.
    EXPECT_TRUE(w.lamp->ActiveSelf());
}

TEST(HandRepresentationHelper, HidesTheHandCloserThanTheDistance) {
    BridgeWorld w;
    auto* hand = w.world.Spawn("Hand");
    auto* other = w.world.Spawn("Other");
    auto* helper = w.world.Spawn("Helper")->AddComponent<HandRepresentationHelper>();
    helper->HandToToggle = &hand->transform();
    helper->OtherHandTransform = &other->transform();
    // Covers the boundary, just inside it, and well outside. The last step also shows that the
    // helper, on its own object, can bring a hidden hand back.
    for (const auto& [x, shown] : {std::pair{0.1f, true}, {0.09f, false}, {0.5f, true}}) {
        SCOPED_TRACE(x);
        other->transform().SetPosition({x, 0, 0});
        w.Frame();
        EXPECT_EQ(hand->ActiveSelf(), shown);
    }
}

}  // namespace
}  // namespace Vexa
