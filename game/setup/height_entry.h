#pragma once

#include <string_view>

namespace engine {
class Object;
}

namespace Vexa {

// What a typed height turned out to be.
enum class HeightEntry { Valid = 0, NotAnInteger = 1, OutOfRange = 2 };

// Player heights are whole centimetres from 1 to 300.
inline constexpr int kMinHeightCm = 1;
inline constexpr int kMaxHeightCm = 300;

// Reads a typed height: a whole decimal number with optional surrounding white space and one
// leading sign. Anything else, a number too large for an int included, is not an integer;
// whole numbers outside 1..300 are out of range. `centimetres` is set only for a valid height.
HeightEntry ParseHeight(std::string_view text, int& centimetres);

inline constexpr int kDefaultHeightCm = 165;

// The stored "PlayerHeight" in centimetres, 165 when none is stored. A stored value outside
// 1..300 (a hand-edited settings file) is ignored with a warning naming it, and 165 is used.
int StoredPlayerHeight(const engine::Object* context);

}  // namespace Vexa
