#include "core/input/input_types.h"

#include <array>

#include "engine/scene/type_registry.h"

namespace Vexa {

namespace {

template <std::size_t N, class E>
std::string_view NameIn(const std::array<std::string_view, N>& names, E value) {
    const auto i = static_cast<std::size_t>(value);
    return i < N ? names[i] : std::string_view("?");
}

constexpr std::array<std::string_view, 3> kHands{"Left", "Right", "None"};
constexpr std::array<std::string_view, 7> kSources{"XRInput",     "OVRInput", "SteamVR", "Pico",
                                                   "ActionInput", "WebXR",    "None"};
constexpr std::array<std::string_view, 5> kModels{"None", "Unknown", "OculusTouch", "Wand",
                                                  "Knuckles"};
constexpr std::array<std::string_view, 3> kSdks{"Unknown", "OculusSDK", "OpenVR"};
constexpr std::array<std::string_view, 25> kBindings{
    "None",          "AButton",          "AButtonDown",
    "BButton",       "BButtonDown",      "XButton",
    "XButtonDown",   "YButton",          "YButtonDown",
    "LeftTrigger",   "LeftTriggerDown",  "LeftGrip",
    "LeftGripDown",  "LeftThumbstick",   "LeftThumbstickDown",
    "RightTrigger",  "RightTriggerDown", "RightGrip",
    "RightGripDown", "RightThumbstick",  "RightThumbstickDown",
    "StartButton",   "StartButtonDown",  "BackButton",
    "BackButtonDown"};
constexpr std::array<std::string_view, 9> kGrabbed{"None",        "Button1",     "Button1Down",
                                                   "Button2",     "Button2Down", "Trigger",
                                                   "TriggerDown", "Grip",        "GripDown"};
constexpr std::array<std::string_view, 5> kAxes{"None", "LeftThumbStickAxis", "LeftTouchPadAxis",
                                                "RightThumbStickAxis", "RightTouchPadAxis"};

}  // namespace

VEXA_ENUM(ControllerHandSide, {"Left", 0}, {"Right", 1}, {"None", 2});
VEXA_ENUM(XRInputSource, {"XRInput", 0}, {"OVRInput", 1}, {"SteamVR", 2}, {"Pico", 3},
          {"ActionInput", 4}, {"WebXR", 5}, {"None", 6});
VEXA_ENUM(ControllerModelType, {"None", 0}, {"Unknown", 1}, {"OculusTouch", 2}, {"Wand", 3},
          {"Knuckles", 4});
VEXA_ENUM(SDKProvider, {"Unknown", 0}, {"OculusSDK", 1}, {"OpenVR", 2});
VEXA_ENUM(ControllerBinding, {"None", 0}, {"AButton", 1}, {"AButtonDown", 2}, {"BButton", 3},
          {"BButtonDown", 4}, {"XButton", 5}, {"XButtonDown", 6}, {"YButton", 7},
          {"YButtonDown", 8}, {"LeftTrigger", 9}, {"LeftTriggerDown", 10}, {"LeftGrip", 11},
          {"LeftGripDown", 12}, {"LeftThumbstick", 13}, {"LeftThumbstickDown", 14},
          {"RightTrigger", 15}, {"RightTriggerDown", 16}, {"RightGrip", 17}, {"RightGripDown", 18},
          {"RightThumbstick", 19}, {"RightThumbstickDown", 20}, {"StartButton", 21},
          {"StartButtonDown", 22}, {"BackButton", 23}, {"BackButtonDown", 24});
VEXA_ENUM(GrabbedControllerBinding, {"None", 0}, {"Button1", 1}, {"Button1Down", 2}, {"Button2", 3},
          {"Button2Down", 4}, {"Trigger", 5}, {"TriggerDown", 6}, {"Grip", 7}, {"GripDown", 8});
VEXA_ENUM(InputAxis, {"None", 0}, {"LeftThumbStickAxis", 1}, {"LeftTouchPadAxis", 2},
          {"RightThumbStickAxis", 3}, {"RightTouchPadAxis", 4});

std::string_view EnumName(ControllerHandSide value) {
    return NameIn(kHands, value);
}
std::string_view EnumName(XRInputSource value) {
    return NameIn(kSources, value);
}
std::string_view EnumName(ControllerModelType value) {
    return NameIn(kModels, value);
}
std::string_view EnumName(SDKProvider value) {
    return NameIn(kSdks, value);
}
std::string_view EnumName(ControllerBinding value) {
    return NameIn(kBindings, value);
}
std::string_view EnumName(GrabbedControllerBinding value) {
    return NameIn(kGrabbed, value);
}
std::string_view EnumName(InputAxis value) {
    return NameIn(kAxes, value);
}

}  // namespace Vexa
