/*
 * Turns binding paths into controls and reads their current values from the input system. Parse
 * cuts a path into layout, usage, control and component, then fills in the fields of the matching
 * source. Read later uses those fields to fetch a value, and ValueKind says which shape that value
 * has. Parse and Read depend on each other: Parse refuses component paths that Read would not
 * apply. A binding reads either one such control or four of them combined into a vector.
 */
#include "engine/input/input_binding.h"

#include "engine/core/text.h"

#include "engine/input/input_system.h"

namespace engine {

namespace {

using C = InputDeviceCharacteristics;

// Stores the reason if the caller asked for one; a null `error` means the caller only wants to
// know whether it worked.
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// Built by appending: GCC 12 at -O3 warns falsely about "x" + std::string(...).
std::string Quoted(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out.push_back('"');
    out.append(s);
    out.push_back('"');
    return out;
}

// "{name}" or "name" -> name.
std::string_view Unbrace(std::string_view s) {
    // The size test comes first because front() and back() must not be called on an empty view. A
    // brace on one side only is left in place, so it counts as part of the name.
    if (s.size() >= 2 && s.front() == '{' && s.back() == '}') return s.substr(1, s.size() - 2);
    return s;
}

// Keeps empty pieces: "grip/" gives "grip" and "", and an empty text gives one empty piece, so the
// result always holds at least one. The pieces are views into the text passed in and must not
// outlive it.
std::vector<std::string_view> SplitSlash(std::string_view s) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= s.size(); ++i) {
        // Running up to and including size() lets the last piece end without a slash. The size
        // test has to stand first, so that s[i] is not read past the end.
        if (i == s.size() || s[i] == '/') {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// Tries the three 2D controls first and then the button names. On false `out` is unchanged, and
// the caller words the error.
bool ParseMouse(std::string_view control, InputControl& out) {
    using M = InputControl::MouseControl;
    if (EqualsIgnoringCase(control, "delta")) {
        out.mouseControl = M::Delta;
    } else if (EqualsIgnoringCase(control, "position")) {
        out.mouseControl = M::Position;
    } else if (EqualsIgnoringCase(control, "scroll")) {
        out.mouseControl = M::Scroll;
    } else if (auto button = MouseButtonFromName(control)) {
        out.mouseControl = M::Button;
        out.button = *button;
    } else {
        return false;
    }
    return true;
}

}  // namespace

// Drops the sign of a number, unlike AsFloat: a scalar of -0.5 has magnitude 0.5 but reads as
// -0.5.
float InputValue::Magnitude() const {
    switch (kind) {
        case Kind::Scalar:
            return Mathf::Abs(v.x);
        case Kind::Vector2:
            return Vector2{v.x, v.y}.Magnitude();
        case Kind::Vector3:
            return Vector3{v.x, v.y, v.z}.Magnitude();
        case Kind::Quaternion:
            return v.Magnitude();
    }
    return 0.0f;
}

Quaternion InputValue::AsQuaternion() const {
    // An all-zero quaternion is no rotation, so code that turns an object by it must get the
    // identity instead.
    if (kind != Kind::Quaternion || v.Magnitude() == 0.0f) return Quaternion::identity;
    return Quaternion{v.x, v.y, v.z, v.w};
}

InputValue::Kind InputControl::ValueKind() const {
    using K = InputValue::Kind;
    // Has to come before the source is looked at: the y of a stick is one number although the
    // stick itself is a 2D vector.
    if (component >= 0) return K::Scalar;
    switch (source) {
        case Source::XR:
            switch (TypeOf(feature)) {
                case FeatureType::Vector2:
                    return K::Vector2;
                case FeatureType::Vector3:
                    return K::Vector3;
                case FeatureType::Quaternion:
                    return K::Quaternion;
                default:
                    return K::Scalar;
            }
        case Source::Mouse:
            return mouseControl != MouseControl::Button ? K::Vector2 : K::Scalar;
        // Keys read as 0 or 1. A control with no source is a number too.
        default:
            return K::Scalar;
    }
}

// Works from left to right on views into `path`, without copying the pieces.
// "<XRController>{LeftHand}/{primary2DAxis}/y" gives the layout XRController, the usage LeftHand,
// the control primary2DAxis and component 1. The control is built in a local, so a failure part of
// the way through returns nothing half filled.
std::optional<InputControl> InputControl::Parse(std::string_view path, std::string* error) {
    InputControl c;
    auto fail = [&](std::string why) {
        Fail(error, Quoted(path) + " " + why);
        return std::nullopt;
    };
    if (path.empty() || path.front() != '<') return fail("does not start with a <Layout>");
    const auto close = path.find('>');
    if (close == std::string_view::npos) return fail("has no closing '>'");
    // For "<Mouse>/delta" the '>' is at index 6, so this takes the 5 characters from index 1:
    // "Mouse".
    const std::string_view layout = path.substr(1, close - 1);
    std::string_view rest = path.substr(close + 1);

    std::string_view usage;
    // Only a brace right after '>' opens a usage; one after the slash belongs to the control's
    // name. An empty "{}" is treated below like no usage at all.
    if (!rest.empty() && rest.front() == '{') {
        const auto end = rest.find('}');
        if (end == std::string_view::npos) return fail("has an unclosed {usage}");
        usage = rest.substr(1, end - 1);
        rest = rest.substr(end + 1);
    }
    if (rest.empty() || rest.front() != '/') return fail("names no control after the layout");
    std::vector<std::string_view> parts = SplitSlash(rest.substr(1));
    if (parts.empty() || parts.front().empty()) return fail("names no control after the layout");
    if (parts.size() > 2) return fail("has more than a control and a component");
    // The component is noted before the control is known, so each layout below has to check for
    // itself whether its control has one.
    if (parts.size() == 2) {
        if (EqualsIgnoringCase(parts[1], "x")) {
            c.component = 0;
        } else if (EqualsIgnoringCase(parts[1], "y")) {
            c.component = 1;
        } else {
            return fail("has an unknown component \"" + std::string(parts[1]) + "\" (x or y)");
        }
    }
    const std::string_view control = Unbrace(parts[0]);

    if (EqualsIgnoringCase(layout, "XRController") || EqualsIgnoringCase(layout, "XRHMD") ||
        EqualsIgnoringCase(layout, "XRTracker")) {
        c.source = Source::XR;
        if (EqualsIgnoringCase(layout, "XRHMD")) {
            if (!usage.empty()) return fail("gives a hand to the headset");
            c.devices = C::HeadMounted;
        } else if (EqualsIgnoringCase(layout, "XRTracker")) {
            // Without a usage only the device type is asked for, so a tracker of either foot fits.
            if (usage.empty()) {
                c.devices = C::TrackerDevice;
            } else if (EqualsIgnoringCase(usage, "LeftFoot")) {
                c.devices = C::TrackerDevice | C::Left;
            } else if (EqualsIgnoringCase(usage, "RightFoot")) {
                c.devices = C::TrackerDevice | C::Right;
            } else {
                return fail("has an unknown tracker {" + std::string(usage) +
                            "} (LeftFoot or RightFoot)");
            }
        } else if (usage.empty()) {
            c.devices = C::Controller;
        } else if (EqualsIgnoringCase(usage, "LeftHand")) {
            c.devices = C::Controller | C::Left;
        } else if (EqualsIgnoringCase(usage, "RightHand")) {
            c.devices = C::Controller | C::Right;
        } else {
            return fail("has an unknown hand {" + std::string(usage) + "} (LeftHand or RightHand)");
        }
        const auto feature = FeatureFromName(control);
        if (!feature) return fail("names no control of an XR device");
        const FeatureType type = TypeOf(*feature);
        // Read hands back 3D vectors and rotations before its component step, so a component let
        // through here would be ignored there.
        if (c.component >= 0 && type != FeatureType::Vector2)
            return fail("takes a component of a control that has none");
        c.feature = *feature;
        return c;
    }
    // Checked before the layout name, so an unknown layout that carries a usage gets this message
    // and not the one about the layout.
    if (!usage.empty()) return fail("gives a {usage} to a device that has none");
    if (EqualsIgnoringCase(layout, "Keyboard")) {
        c.source = Source::Keyboard;
        const auto key = KeyCodeFromName(control);
        if (!key) return fail("names no key");
        if (c.component >= 0) return fail("takes a component of a key");
        c.key = *key;
        return c;
    }
    if (EqualsIgnoringCase(layout, "Mouse")) {
        c.source = Source::Mouse;
        if (!ParseMouse(control, c)) return fail("names no control of the mouse");
        // Delta, position and scroll do have an x and y, as in "<Mouse>/scroll/y".
        if (c.component >= 0 && c.mouseControl == MouseControl::Button)
            return fail("takes a component of a button");
        return c;
    }
    return fail("has an unknown layout <" + std::string(layout) +
                "> (XRController, XRHMD, XRTracker, Keyboard or Mouse)");
}

// Device values are first gathered in `v`, with plain numbers in its x, and packed into the result
// at the end. 3D vectors and rotations do not fit there and return early.
InputValue InputControl::Read(const InputSystem& input) const {
    InputValue out;
    // Set before a device is asked, so a missing one still gives a zero of the kind the control
    // normally has.
    out.kind = ValueKind();
    Vector2 v;
    switch (source) {
        case Source::None:
            return out;
        case Source::XR: {
            const InputDevice device = input.runtime().FindDevice(devices, feature);
            switch (TypeOf(feature)) {
                case FeatureType::Bool: {
                    bool b = false;
                    // The result is ignored here and in the number and vector cases: if nothing
                    // reports the feature, the starting value stands for it.
                    device.TryGetFeatureValue(InputFeatureUsage<bool>{feature}, b);
                    v.x = b ? 1.0f : 0.0f;
                    break;
                }
                case FeatureType::Float:
                    device.TryGetFeatureValue(InputFeatureUsage<float>{feature}, v.x);
                    break;
                case FeatureType::Vector2:
                    device.TryGetFeatureValue(InputFeatureUsage<Vector2>{feature}, v);
                    break;
                case FeatureType::Vector3: {
                    Vector3 p;
                    device.TryGetFeatureValue(InputFeatureUsage<Vector3>{feature}, p);
                    out.v = {p.x, p.y, p.z, 0.0f};
                    return out;
                }
                case FeatureType::Quaternion: {
                    // Left all zero when nothing reports it, so an absent pose weighs nothing.
                    Quaternion q;
                    if (device.TryGetFeatureValue(InputFeatureUsage<Quaternion>{feature}, q))
                        out.v = {q.x, q.y, q.z, q.w};
                    return out;
                }
            }
            break;
        }
        case Source::Keyboard:
            v.x = input.keyboard().GetKey(key) ? 1.0f : 0.0f;
            break;
        case Source::Mouse: {
            const Mouse& m = input.mouse();
            // No mouse reads as zero, already with the right kind.
            if (!m.Present()) return out;
            switch (mouseControl) {
                case MouseControl::Delta:
                    v = m.Delta();
                    break;
                case MouseControl::Position:
                    v = m.Position();
                    break;
                case MouseControl::Scroll:
                    v = m.Scroll();
                    break;
                case MouseControl::Button:
                    v.x = m.GetButton(button) ? 1.0f : 0.0f;
                    break;
            }
            break;
        }
    }
    // Moves the chosen component into x, where a scalar is read from. A stick at (0.6, -0.8) with
    // component 1 becomes (-0.8, 0) and reads as -0.8, sign included.
    if (component == 0) v = {v.x, 0.0f};
    if (component == 1) v = {v.y, 0.0f};
    out.v = {v.x, v.y, 0.0f, 0.0f};
    return out;
}

InputValue InputBinding::Read(const InputSystem& input) const {
    // A binding whose path named no control gives a scalar 0, so it never outweighs one that is
    // pushed.
    if (!composite) return control ? control->Read(input) : InputValue{};
    // One direction of the composite as 0 to 1. A missing part counts as not pushed, and a
    // negative reading is cut to 0 so that it cannot push the opposite way.
    auto part = [&](int i) {
        const auto& p = parts[static_cast<std::size_t>(i)];
        return p ? Mathf::Clamp01(p->Read(input).AsFloat()) : 0.0f;
    };
    InputValue out;
    out.kind = InputValue::Kind::Vector2;
    // Parts are stored up, down, left, right, so x is right minus left and y is up minus down.
    // Right at 0.4 with left idle gives x = 0.4; both fully pushed give 0.
    out.v = {part(3) - part(2), part(0) - part(1), 0.0f, 0.0f};
    return out;
}

}  // namespace engine
