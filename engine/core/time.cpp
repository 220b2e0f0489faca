#include "engine/core/world.h"

namespace engine {

float Time::FixedUnscaledDeltaTime() {
    const TimeState& t = World::Current()->Clock();
    // No steps run at a scale of 0; the step then stands for its own length.
    return t.timeScale > 0.0f ? t.fixedDeltaTime / t.timeScale : t.fixedDeltaTime;
}

}  // namespace engine
