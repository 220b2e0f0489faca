#pragma once

#include <optional>
#include <string_view>

namespace engine {

// Keys of the keyboard the game and the desktop emulation use.
enum class KeyCode {
    None = 0,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Escape,
    Space,
    Return,
    Backspace,
    Tab,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count,
};
inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Count);

// A key by name, case-insensitive: "R", "Alpha1" or "1", "Space", "Return" or "Enter", "Escape"
// or "Esc", "UpArrow" or "Up", "LeftShift" or "Shift", "LeftCtrl", "F5"...
std::optional<KeyCode> KeyCodeFromName(std::string_view name);
std::string_view EnumName(KeyCode key);

enum class MouseButton { Left = 0, Right = 1, Middle = 2, Back = 3, Forward = 4 };
inline constexpr int kMouseButtonCount = 5;

// "Left" or "LeftButton" (case-insensitive), or the button's number "0".."4".
std::optional<MouseButton> MouseButtonFromName(std::string_view name);
std::string_view EnumName(MouseButton button);

}  // namespace engine
