#pragma once

#include <cstdint>
#include <string_view>

namespace Vexa {

// The hand of every component that serves one hand.
enum class ControllerHandSide : std::int32_t { Left = 0, Right = 1, None = 2 };

// Where InputBridge takes its per-frame values from.
enum class XRInputSource : std::int32_t {
    XRInput = 0,
    OVRInput = 1,
    SteamVR = 2,
    Pico = 3,
    ActionInput = 4,
    WebXR = 5,
    None = 6,
};

enum class ControllerModelType : std::int32_t {
    None = 0,
    Unknown = 1,
    OculusTouch = 2,
    Wand = 3,
    Knuckles = 4,
};

enum class SDKProvider : std::int32_t { Unknown = 0, OculusSDK = 1, OpenVR = 2 };

// A button or button edge of either hand, as components name one in their settings.
enum class ControllerBinding : std::int32_t {
    None = 0,
    AButton = 1,
    AButtonDown = 2,
    BButton = 3,
    BButtonDown = 4,
    XButton = 5,
    XButtonDown = 6,
    YButton = 7,
    YButtonDown = 8,
    LeftTrigger = 9,
    LeftTriggerDown = 10,
    LeftGrip = 11,
    LeftGripDown = 12,
    LeftThumbstick = 13,
    LeftThumbstickDown = 14,
    RightTrigger = 15,
    RightTriggerDown = 16,
    RightGrip = 17,
    RightGripDown = 18,
    RightThumbstick = 19,
    RightThumbstickDown = 20,
    StartButton = 21,
    StartButtonDown = 22,
    BackButton = 23,
    BackButtonDown = 24,
};

// An input of the hand that holds the asking object.
enum class GrabbedControllerBinding : std::int32_t {
    None = 0,
    Button1 = 1,
    Button1Down = 2,
    Button2 = 3,
    Button2Down = 4,
    Trigger = 5,
    TriggerDown = 6,
    Grip = 7,
    GripDown = 8,
};

enum class InputAxis : std::int32_t {
    None = 0,
    LeftThumbStickAxis = 1,
    LeftTouchPadAxis = 2,
    RightThumbStickAxis = 3,
    RightTouchPadAxis = 4,
};

// Names for log lines, as data spells them.
std::string_view EnumName(ControllerHandSide value);
std::string_view EnumName(XRInputSource value);
std::string_view EnumName(ControllerModelType value);
std::string_view EnumName(SDKProvider value);
std::string_view EnumName(ControllerBinding value);
std::string_view EnumName(GrabbedControllerBinding value);
std::string_view EnumName(InputAxis value);

}  // namespace Vexa
