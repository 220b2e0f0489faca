/*
 * Runs the emulator inside a whole rig world and checks what it leaves in the input bridge, the
 * player controller, the teleport and the cursor. Each test builds its own EmulatorWorld, sets
 * simulated controls, steps frames and reads the result, so the emulator is driven through input
 * and the frame loop and not by calls to its own methods. Grip and trigger are crossed in the
 * bindings, which lets a test tell an emulated value from the bridge's own.
 */
#include "core/rig/vr_emulator.h"

#include <gtest/gtest.h>

#include "core/rig/rig_test_support.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"

namespace Vexa {
namespace {

using engine::Vector3;

// The rig without the headset worn, two controller anchors and an emulator reading its values from
// controls the bridge does not map to the same fields.
struct EmulatorWorld : testing::RigWorld {
    // The emulator's references find an action in this asset by map and name, as in
    // Emu/LeftTrigger, so the names added below have to match those strings.
    engine::InputActionAsset actions{"Emulator"};
    VREmulator* emulator = nullptr;

    EmulatorWorld()
        : RigWorld(false,
                   R"(, {"name": "LeftControllerAnchor"}, {"name": "RightControllerAnchor"})") {
        auto& map = actions.AddActionMap("Emu");
        map.AddAction("LeftTrigger", engine::InputActionType::Value,
                      "<XRController>{LeftHand}/{grip}");
        map.AddAction("RightGrip", engine::InputActionType::Value,
                      "<XRController>{RightHand}/{trigger}");
        map.AddAction("RightThumb", engine::InputActionType::Value,
                      "<XRController>{RightHand}/primaryButton");
        map.AddAction("Up", engine::InputActionType::Value,
                      "<XRController>{LeftHand}/primaryButton");
        map.AddAction("Look", engine::InputActionType::Value,
                      "<XRController>{RightHand}/secondary2DAxis");
        map.AddAction("Move").AddCompositeBinding("<Keyboard>/w", "<Keyboard>/s", "<Keyboard>/a",
                                                  "<Keyboard>/d");
        // The fields are set before the batch ends, and the Frame after it gives the emulator an
        // update, so each test starts with emulation already under way.
        world.BeginBatch();
        emulator = world.Spawn("Emulator")->AddComponent<VREmulator>();
        emulator->EditorOnly = false;
        emulator->EmulatorActionSet = &actions;
        emulator->LeftTriggerAction = {&actions, "Emu/LeftTrigger"};
        emulator->RightGripAction = {&actions, "Emu/RightGrip"};
        emulator->RightThumbNearAction = {&actions, "Emu/RightThumb"};
        emulator->PlayerUpAction = {&actions, "Emu/Up"};
        world.EndBatch();
        Frame();
    }
    InputBridge& Bridge() const { return *InputBridge::Instance(); }
};

TEST(VREmulator, EmulatedPressesAreSingleEdgesOverTheBridgesOwnRead) {
    EmulatorWorld w;
    // The bridge's own read of the trigger says 0.9; the emulator's source says otherwise.
    w.Set(w.left, testing::Usages::trigger, 0.9f);
    struct Step {
        float leftSource;
        float rightSource;
        bool rightThumb;
        bool leftDown, leftUp, rightDown;
    };
    const Step steps[] = {
        {0.1f, 0.0f, false, false, false, false}, {0.5f, 0.5f, true, true, false, true},
        {0.5f, 0.6f, true, false, false, false},  // held: no second press
        {0.6f, 1.0f, false, false, false, false}, {0.1f, 0.1f, false, false, true, false},
        {0.5f, 0.5f, false, true, false, true},  // pressed again
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        w.Set(w.left, testing::Usages::grip, s.leftSource);
        w.Set(w.right, testing::Usages::trigger, s.rightSource);
        w.Set(w.right, testing::Usages::primaryButton, s.rightThumb);
        // One frame per step, because a press or release flag lasts a single frame and has to be
        // read in it.
        w.Frame();
        EXPECT_FLOAT_EQ(w.Bridge().LeftTrigger, s.leftSource);
        EXPECT_EQ(w.Bridge().LeftTriggerDown, s.leftDown);
        EXPECT_EQ(w.Bridge().LeftTriggerUp, s.leftUp);
        EXPECT_FLOAT_EQ(w.Bridge().RightGrip, s.rightSource);
        EXPECT_EQ(w.Bridge().RightGripDown, s.rightDown);
        EXPECT_EQ(w.Bridge().RightThumbNear, s.rightThumb);
    }
}

TEST(VREmulator, PlacesTheAnchorsWhileEmulatingAndRestoresOnTheHeadset) {
    EmulatorWorld w;
    auto* left = w.world.FindObject("LeftControllerAnchor");
    auto* right = w.world.FindObject("RightControllerAnchor");
    EXPECT_EQ(left->transform().LocalPosition(), Vector3(-0.2f, -0.2f, 0.5f));
    EXPECT_EQ(right->transform().LocalPosition(), Vector3(0.2f, -0.2f, 0.5f));

    // The view rises while the up control is held, and stops at the highest height.
    const float start = w.Controller().ElevateCameraHeight;
    w.Set(w.left, testing::Usages::primaryButton, true);
    w.world.StepSeconds(0.5f);
    EXPECT_NEAR(w.Controller().ElevateCameraHeight, start + 0.5f, 0.03f);
    // The height climbs about 1 m per second, so 4.5 s in all ask for about 4.5 m above the start;
    // the clamp at MaxPlayerHeight, 5.0 by default, cuts that off.
    w.world.StepSeconds(4.0f);
    EXPECT_FLOAT_EQ(w.Controller().ElevateCameraHeight, 5.0f);
    w.Set(w.left, testing::Usages::primaryButton, false);
    EXPECT_TRUE(w.Teleport().ForceStraightArrow);

    // The headset goes on: nothing is emulated any more, and what was changed comes back.
    w.Set(w.head, testing::Usages::userPresence, true);
    // The grip feeds the emulated left trigger, so emulation still running would publish 0.7; the
    // real trigger is untouched and gives the 0 expected below.
    w.Set(w.left, testing::Usages::grip, 0.7f);
    w.Frame(2);
    EXPECT_EQ(left->transform().LocalPosition(), Vector3::zero);
    EXPECT_FLOAT_EQ(w.Controller().ElevateCameraHeight, start);
    EXPECT_FALSE(w.Teleport().ForceStraightArrow);
    EXPECT_FLOAT_EQ(w.Bridge().LeftTrigger, 0.0f);
}

// Both runs start in a new world and walk for one second: once the locomotion reads the stick
// itself, once it is disabled and the emulator has to do the walking. W stands for the same (0, 1)
// as the stick, so the end points must agree.
TEST(VREmulator, WalksTheSwitchedOffLocomotionAsTheStickWalksIt) {
    const auto walk = [](bool emulated) {
        EmulatorWorld w;
        if (emulated) {
            w.Locomotion().SetEnabled(false);
            w.Locomotion().MoveAction.asset = &w.actions;
            w.Locomotion().MoveAction.action = "Emu/Move";
            engine::InputSystem::Of(w.world).keyboard().Press(engine::KeyCode::W);
        } else {
            w.Set(w.left, testing::Usages::primary2DAxis, engine::Vector2(0, 1));
        }
        w.world.StepSeconds(1.0f);
        return w.rig->transform().Position();
    };
    const Vector3 byStick = walk(false);
    const Vector3 byKeys = walk(true);
    EXPECT_GT(byStick.z, 0.5f);
    EXPECT_LT(Vector3::Distance(byStick, byKeys), 0.01f);
}

TEST(VREmulator, AClickLocksTheCursorForLookingAndThePitchStopsAtItsLimit) {
    EmulatorWorld w;
    w.emulator->AutoLockCursor = true;
    w.emulator->LockCameraAction = {&w.actions, "Emu/Look"};
    w.emulator->CameraLookAction = {&w.actions, "Emu/Look"};
    auto& input = engine::InputSystem::Of(w.world);
    const auto pitch = [&] {
        // Euler angles come back as 0 to 360, so looking up by 90 degrees reads as 270; taking off
        // 360 gives the -90 that MinimumCameraY uses.
        float x = w.CameraRig().LocalEulerAngles().x;
        return x > 180.0f ? x - 360.0f : x;
    };

    // Not locked: looking does nothing.
    w.Set(w.right, testing::Usages::secondary2DAxis, engine::Vector2(0, 100));
    w.Frame(3);
    EXPECT_NEAR(pitch(), 0.0f, 0.01f);

    input.mouse().Press(engine::MouseButton::Left);
    w.Frame();
    input.mouse().Release(engine::MouseButton::Left);
    EXPECT_TRUE(input.CursorVisible()) << "locked only 0.1 s after the click";
    w.world.StepSeconds(0.15f);
    EXPECT_FALSE(input.CursorVisible());
    EXPECT_EQ(input.CursorLock(), engine::CursorLockMode::Locked);
    // 10 degrees a frame upward, held at the top.
    w.Frame(12);
    // A look delta of 100 at the default sensitivity of 0.1 is 10 degrees a frame, so 12 frames
    // ask for 120 and the clamp leaves 90.
    EXPECT_NEAR(pitch(), -90.0f, 0.01f);

    input.keyboard().Press(engine::KeyCode::Escape);
    w.Frame();
    input.keyboard().Release(engine::KeyCode::Escape);
    EXPECT_TRUE(input.CursorVisible());
    w.Set(w.right, testing::Usages::secondary2DAxis, engine::Vector2(0, -100));
    w.Frame(2);
    EXPECT_NEAR(pitch(), -90.0f, 0.01f) << "freed: no more looking";
}

// OnInputsUpdated is static and outlasts the world, so a handler left in it could be called for an
// emulator that is gone. Disabling after Quit must remove exactly one subscriber.
TEST(VREmulator, LeavesNoSubscriberBehindWhenTheApplicationQuits) {
    EmulatorWorld w;
    const int withEmulator = InputBridge::OnInputsUpdated.Count();
    w.world.Quit();
    w.emulator->SetEnabled(false);
    EXPECT_EQ(InputBridge::OnInputsUpdated.Count(), withEmulator - 1);
}

}  // namespace
}  // namespace Vexa
