/*
 * Turns the bridge's static events into log lines and haptic pulses. While enabled, the component
 * holds one subscription for input updates and one for controller detection. Its handlers take no
 * arguments, so they read the current state from the bridge instance when called.
 */
#include "core/input/input_logger.h"

#include <string_view>

#include "core/input/input_bridge.h"
#include "engine/core/debug.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

VEXA_COMPONENT(InputLogger, engine::Behaviour) {
    type.Field("vibrationAmplitude", &InputLogger::vibrationAmplitude)
        .Doc("", "0..1")
        .Field("vibrationDuration", &InputLogger::vibrationDuration)
        .Doc("s", "seconds");
}

namespace {
constexpr std::string_view kTag = "<color=cyan>[BRIDGE]</color> ";

// Does nothing unless the edge is set, so the caller can pass its flags without testing them. With
// "A" the line reads "<color=cyan>[BRIDGE]</color> A pressed".
void Pressed(bool edge, std::string_view what, const engine::Object* context) {
    if (edge) engine::Debug::Log(std::string(kTag) + std::string(what) + " pressed", context);
}
}  // namespace

void InputLogger::OnEnable() {
    // Bound to this object, so a destroyed logger is never called.
    inputsSub_ = InputBridge::OnInputsUpdated.Subscribe(this, &InputLogger::OnInputsUpdated);
    controllerSub_ =
        InputBridge::OnControllerFound.Subscribe(this, &InputLogger::OnControllerFound);
}

// Uses the ids stored by OnEnable; enabling again overwrites them with new ones.
void InputLogger::OnDisable() {
    InputBridge::OnInputsUpdated.Unsubscribe(inputsSub_);
    InputBridge::OnControllerFound.Unsubscribe(controllerSub_);
}

// Reads the went-down flags rather than the held ones, so a button kept down does not fill the
// log.
void InputLogger::OnInputsUpdated() {
    InputBridge* bridge = InputBridge::Instance();
    if (!bridge) return;
    Pressed(bridge->AButtonDown, "A", this);
    Pressed(bridge->BButtonDown, "B", this);
    Pressed(bridge->XButtonDown, "X", this);
    Pressed(bridge->YButtonDown, "Y", this);
    Pressed(bridge->StartButtonDown, "Start", this);
    Pressed(bridge->BackButtonDown, "Back", this);
    Pressed(bridge->LeftThumbstickDown, "Left thumbstick", this);
    Pressed(bridge->RightThumbstickDown, "Right thumbstick", this);
    Pressed(bridge->LeftGripDown, "Left grip", this);
    Pressed(bridge->RightGripDown, "Right grip", this);
    Pressed(bridge->LeftTriggerDown, "Left trigger", this);
    Pressed(bridge->RightTriggerDown, "Right trigger", this);
    // Each trigger is tested on its own, so pressing both in one update pulses both controllers.
    if (bridge->LeftTriggerDown)
        bridge->VibrateController(0.0f, vibrationAmplitude, vibrationDuration,
                                  ControllerHandSide::Left);
    if (bridge->RightTriggerDown)
        bridge->VibrateController(0.0f, vibrationAmplitude, vibrationDuration,
                                  ControllerHandSide::Right);
}

// Runs at each detection, not only for a new model, so the same name can be logged repeatedly:
// three connects and one disconnect give four lines.
void InputLogger::OnControllerFound() {
    if (InputBridge* bridge = InputBridge::Instance())
        engine::Debug::Log(std::string(kTag) + "Controller found: " + bridge->GetControllerName(),
                           this);
}

}  // namespace Vexa
