// Stacks of resting boxes must stand still and sleep, at the step rates the game runs at.

#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/physics_test_support.h"

namespace engine {
namespace {

using testing::PhysicsTestWorld;

struct Stack {
    std::vector<GameObject*> boxes;
    std::vector<Vector3> start;

    // How far any box moved from where it was set down: creeping, toppling and sinking.
    float LargestDrift() const {
        float drift = 0.0f;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            drift = std::max(drift, (boxes[i]->transform().Position() - start[i]).Magnitude());
        return drift;
    }
    // How far any box sank: the contacts below it give a little each.
    float LargestSink() const {
        float sink = 0.0f;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            sink = std::max(sink, start[i].y - boxes[i]->transform().Position().y);
        }
        return sink;
    }
    bool AllAsleep() const {
        for (GameObject* box : boxes) {
            if (!box->GetComponent<Rigidbody>()->IsSleeping()) return false;
        }
        return true;
    }
};

// Unit boxes of 1 kg set down exactly touching: each at (x, layer + 0.5).
Stack Build(PhysicsTestWorld& world, const std::vector<Vector2>& places) {
    world.Floor();
    Stack stack;
    for (const Vector2& p : places) {
        const Vector3 at{p.x, p.y + 0.5f, 0.0f};
        stack.boxes.push_back(world.Box("Box", at, Vector3::one, true));
        stack.start.push_back(at);
    }
    return stack;
}

struct StackCase {
    const char* name;
    float rate;
    bool pyramid;  // 55 boxes, ten in the bottom row; otherwise a column of ten
    float allowed;
};

TEST(Stacking, ColumnsAndPyramidsStandAndSleep) {
    const StackCase cases[] = {
        {"column at 50 Hz", 50.0f, false, 0.01f},
        {"column at 90 Hz", 90.0f, false, 0.01f},
        {"pyramid at 50 Hz", 50.0f, true, 0.02f},
        {"pyramid at 90 Hz", 90.0f, true, 0.02f},
    };
    for (const StackCase& c : cases) {
        PhysicsTestWorld world(c.rate);
        std::vector<Vector2> places;
        if (c.pyramid) {
            for (int layer = 0; layer < 10; ++layer) {
                for (int i = 0; i < 10 - layer; ++i) {
                    // A hair of air between neighbours, so they rest on the row below only.
                    places.push_back({(static_cast<float>(i) - (9 - layer) * 0.5f) * 1.001f,
                                      static_cast<float>(layer)});
                }
            }
        } else {
            for (int layer = 0; layer < 10; ++layer) places.push_back({0, float(layer)});
        }
        Stack stack = Build(world, places);
        world.StepSeconds(10.0f);
        EXPECT_LT(stack.LargestDrift(), c.allowed) << c.name;
        EXPECT_TRUE(stack.AllAsleep()) << c.name;
        // Ten contacts under the top box, a few millimetres each at most.
        EXPECT_LT(stack.LargestSink(), 0.025f) << c.name;
    }
}

}  // namespace
}  // namespace engine
