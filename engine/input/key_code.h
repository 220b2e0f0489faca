#pragma once

#include <optional>
#include <string_view>

#include "engine/scene/enum_class.h"

namespace engine {

// Keys of the keyboard the game and the desktop emulation use.
VEXA_ENUM_CLASS(KeyCode, int, (None, 0), (A, 1), (B, 2), (C, 3), (D, 4), (E, 5), (F, 6), (G, 7),
                (H, 8), (I, 9), (J, 10), (K, 11), (L, 12), (M, 13), (N, 14), (O, 15), (P, 16),
                (Q, 17), (R, 18), (S, 19), (T, 20), (U, 21), (V, 22), (W, 23), (X, 24), (Y, 25),
                (Z, 26), (Alpha0, 27), (Alpha1, 28), (Alpha2, 29), (Alpha3, 30), (Alpha4, 31),
                (Alpha5, 32), (Alpha6, 33), (Alpha7, 34), (Alpha8, 35), (Alpha9, 36), (Escape, 37),
                (Space, 38), (Return, 39), (Backspace, 40), (Tab, 41), (UpArrow, 42),
                (DownArrow, 43), (LeftArrow, 44), (RightArrow, 45), (LeftShift, 46),
                (RightShift, 47), (LeftControl, 48), (RightControl, 49), (LeftAlt, 50),
                (RightAlt, 51), (F1, 52), (F2, 53), (F3, 54), (F4, 55), (F5, 56), (F6, 57),
                (F7, 58), (F8, 59), (F9, 60), (F10, 61), (F11, 62), (F12, 63));
// How many keys there are: every key's number is below it.
inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::F12) + 1;

// A key by name, case-insensitive: "R", "Alpha1" or "1", "Space", "Return" or "Enter", "Escape"
// or "Esc", "UpArrow" or "Up", "LeftShift" or "Shift", "LeftCtrl", "F5"...
std::optional<KeyCode> KeyCodeFromName(std::string_view name);

VEXA_ENUM_CLASS(MouseButton, int, (Left, 0), (Right, 1), (Middle, 2), (Back, 3), (Forward, 4));
inline constexpr int kMouseButtonCount = 5;

// "Left" or "LeftButton" (case-insensitive), or the button's number "0".."4".
std::optional<MouseButton> MouseButtonFromName(std::string_view name);

}  // namespace engine
