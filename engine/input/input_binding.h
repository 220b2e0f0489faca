#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/key_code.h"
#include "engine/math/math.h"
#include "engine/xr/xr_types.h"

namespace engine {

class InputSystem;

// One control a binding path names, resolved against the devices each time it is read, so a
// controller that connects later is picked up without rebinding.
struct InputControl {
    enum class Source { None, XR, Keyboard, Mouse };
    enum class MouseControl { Delta, Position, Scroll, Button };

    Source source = Source::None;
    // XR: devices carrying all of these flags, and the feature read from them.
    InputDeviceCharacteristics devices = InputDeviceCharacteristics::None;
    InputFeature feature = InputFeature::Trigger;
    KeyCode key = KeyCode::None;
    MouseControl mouseControl = MouseControl::Delta;
    MouseButton button = MouseButton::Left;
    int component = -1;  // -1 the whole control, 0 its x, 1 its y

    // A control reads as a number (buttons 0 or 1) or as a 2D vector.
    bool IsVector() const;
    // This frame's value; scalars in x.
    Vector2 Read(const InputSystem& input) const;

    // Parses "<XRController>{LeftHand}/{grip}", "<XRController>{RightHand}/triggerTouched",
    // "<XRHMD>/userPresence", "<Keyboard>/space", "<Mouse>/delta", "<Mouse>/scroll/y",
    // "<Mouse>/leftButton". Returns nullopt and says why in `error` for a path naming no control.
    static std::optional<InputControl> Parse(std::string_view path, std::string* error = nullptr);
};

// A binding of an action: one control, or a 2D composite of four (up, down, left, right) that
// reads as a vector of -1..1 per axis.
struct InputBinding {
    std::string path;                     // as given; for composites "2DVector(up,down,left,right)"
    std::optional<InputControl> control;  // absent for a path that names nothing: reads 0
    bool composite = false;
    std::array<std::optional<InputControl>, 4> parts;  // up, down, left, right

    bool IsVector() const { return composite || (control && control->IsVector()); }
    Vector2 Read(const InputSystem& input) const;
};

}  // namespace engine
