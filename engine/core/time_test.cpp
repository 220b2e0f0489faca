#include <gtest/gtest.h>

#include "engine/core/world.h"

namespace engine {
namespace {

TEST(Time, FixedUnscaledDeltaTimeIsTheRealTimeOfOneStep) {
    World world;
    world.MakeCurrent();
    struct Case {
        float fixedDeltaTime, timeScale, expected;
    };
    const Case cases[] = {
        {0.02f, 1.0f, 0.02f},
        {0.02f, 0.5f, 0.04f},  // slow motion: a step spans twice the real time
        {0.02f, 0.25f, 0.08f},
        {0.01f, 2.0f, 0.005f},
        {0.02f, 0.0f, 0.02f},  // paused: no steps, no division by zero
    };
    for (const Case& c : cases) {
        Time::SetFixedDeltaTime(c.fixedDeltaTime);
        Time::SetTimeScale(c.timeScale);
        EXPECT_FLOAT_EQ(Time::FixedUnscaledDeltaTime(), c.expected)
            << c.fixedDeltaTime << " at scale " << c.timeScale;
    }
}

}  // namespace
}  // namespace engine
