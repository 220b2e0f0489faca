/*
 * Draws whole numbers from a Vector2Int and registers its fields for scene data.
 */
#include "game/enemies/int_range.h"

#include "engine/core/random.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

int RandomInclusive(const Vector2Int& range) {
    // The engine's upper end is exclusive, so {2, 8} becomes Range(2, 9).
    return engine::Random::Range(range.x, range.y + 1);
}

VEXA_RECORD(Vector2Int) {
    type.Field("x", &Vector2Int::x)
        .Doc("", "the lower end (or first value)")
        .Field("y", &Vector2Int::y)
        .Doc("", "the upper end (or second value)");
}

}  // namespace Vexa
