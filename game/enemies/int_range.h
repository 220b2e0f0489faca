#pragma once

namespace Vexa {

// A pair of whole numbers, written {"x": 2, "y": 8} in scene data; the spawners read it as a
// range with both ends included.
struct Vector2Int {
    int x = 0;
    int y = 0;
};

// A whole number from range.x to range.y, both included.
int RandomInclusive(const Vector2Int& range);

}  // namespace Vexa
