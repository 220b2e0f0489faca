/*
 * Registers the names and numbers of the input enums with the engine and offers typed lookups over
 * that table. The EnumName overloads hold no names themselves, so a new enumerator needs an entry
 * here with the same number as in the header.
 */
#include "core/input/input_types.h"

#include "engine/scene/type_registry.h"

namespace Vexa {

// None is 2 here, so a zero value means Left, not "no hand".
VEXA_ENUM(ControllerHandSide, {"Left", 0}, {"Right", 1}, {"None", 2});
// None comes last here too; zero is XRInput.
VEXA_ENUM(XRInputSource, {"XRInput", 0}, {"OVRInput", 1}, {"SteamVR", 2}, {"Pico", 3},
          {"ActionInput", 4}, {"WebXR", 5}, {"None", 6});
// None and Unknown are separate values, so a missing model can be told from an unrecognised one.
VEXA_ENUM(ControllerModelType, {"None", 0}, {"Unknown", 1}, {"OculusTouch", 2}, {"Wand", 3},
          {"Knuckles", 4});
VEXA_ENUM(SDKProvider, {"Unknown", 0}, {"OculusSDK", 1}, {"OpenVR", 2});
// After None, odd numbers are held buttons and the following even number is the same button's
// press edge: BButton is 3, BButtonDown 4.
VEXA_ENUM(ControllerBinding, {"None", 0}, {"AButton", 1}, {"AButtonDown", 2}, {"BButton", 3},
          {"BButtonDown", 4}, {"XButton", 5}, {"XButtonDown", 6}, {"YButton", 7},
          {"YButtonDown", 8}, {"LeftTrigger", 9}, {"LeftTriggerDown", 10}, {"LeftGrip", 11},
          {"LeftGripDown", 12}, {"LeftThumbstick", 13}, {"LeftThumbstickDown", 14},
          {"RightTrigger", 15}, {"RightTriggerDown", 16}, {"RightGrip", 17}, {"RightGripDown", 18},
          {"RightThumbstick", 19}, {"RightThumbstickDown", 20}, {"StartButton", 21},
          {"StartButtonDown", 22}, {"BackButton", 23}, {"BackButtonDown", 24});
// Keeps the same odd and even pairing, but names no hand.
VEXA_ENUM(GrabbedControllerBinding, {"None", 0}, {"Button1", 1}, {"Button1Down", 2}, {"Button2", 3},
          {"Button2Down", 4}, {"Trigger", 5}, {"TriggerDown", 6}, {"Grip", 7}, {"GripDown", 8});
VEXA_ENUM(InputAxis, {"None", 0}, {"LeftThumbStickAxis", 1}, {"LeftTouchPadAxis", 2},
          {"RightThumbStickAxis", 3}, {"RightTouchPadAxis", 4});

// The argument's type selects the enum: ControllerHandSide::Right gives "Right", while
// XRInputSource with the same number gives "OVRInput".
std::string_view EnumName(ControllerHandSide value) {
    return engine::EnumValueName(value);
}
std::string_view EnumName(XRInputSource value) {
    return engine::EnumValueName(value);
}
std::string_view EnumName(ControllerModelType value) {
    return engine::EnumValueName(value);
}
std::string_view EnumName(SDKProvider value) {
    return engine::EnumValueName(value);
}
std::string_view EnumName(ControllerBinding value) {
    return engine::EnumValueName(value);
}
std::string_view EnumName(GrabbedControllerBinding value) {
    return engine::EnumValueName(value);
}
std::string_view EnumName(InputAxis value) {
    return engine::EnumValueName(value);
}

}  // namespace Vexa
