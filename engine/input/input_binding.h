#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/key_code.h"
#include "engine/math/math.h"
#include "engine/xr/xr_types.h"

namespace engine {

class InputSystem;

// What a control reads: a number (in x), a 2D or 3D vector, or a rotation (x, y, z, w).
struct InputValue {
    enum class Kind : std::uint8_t { Scalar, Vector2, Vector3, Quaternion };

    Vector4 v;
    Kind kind = Kind::Scalar;

    // How far the control is pushed: |x|, or the vector's length. A rotation that was read is a
    // unit quaternion, length 1; one that was not (no device) is all zero, length 0.
    float Magnitude() const;
    bool operator==(const InputValue& other) const {
        return kind == other.kind && v.x == other.v.x && v.y == other.v.y && v.z == other.v.z &&
               v.w == other.v.w;
    }

    // As a number: x for a scalar, the length of a vector.
    float AsFloat() const { return kind == Kind::Scalar ? v.x : Magnitude(); }
    Vector2 AsVector2() const { return {v.x, v.y}; }
    Vector3 AsVector3() const { return {v.x, v.y, v.z}; }
    // The identity unless the control is a rotation that was read.
    Quaternion AsQuaternion() const;
};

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

    // A control reads as a number (buttons 0 or 1), a 2D or 3D vector or a rotation.
    InputValue::Kind ValueKind() const;
    bool IsVector() const { return ValueKind() == InputValue::Kind::Vector2; }
    // This frame's value.
    InputValue Read(const InputSystem& input) const;

    // Parses "<XRController>{LeftHand}/{grip}", "<XRController>{RightHand}/triggerTouched",
    // "<XRController>{LeftHand}/devicePosition", "<XRHMD>/userPresence",
    // "<XRHMD>/centerEyeRotation", "<XRTracker>{LeftFoot}/devicePosition", "<Keyboard>/space",
    // "<Mouse>/delta", "<Mouse>/scroll/y", "<Mouse>/leftButton". Returns nullopt and says why in
    // `error` for a path naming no control.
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
    InputValue Read(const InputSystem& input) const;
};

}  // namespace engine
