#pragma once

// The whole game's fight as one world: the combat arena (its wrist displays, target HUD and
// combo text included) played by its own player rig, the headset walking a circle round the
// arena's middle with the body, hit volumes and avatar following it, the two fists on simulated
// controllers, the right one holding a box, a number of the content's grunts (navigation,
// animation, body and fist colliders) chasing the player, and 50 loose physics props. The wave
// spawner stays out of it, so the count is the benchmark's.

#include <memory>

#include "engine/core/world.h"

namespace Vexa {
class Grabbable;
}

namespace vexa_bench {

struct FightWorld {
    static constexpr float kFrame = 1.0f / 72.0f;
    static constexpr int kProps = 50;
    static constexpr int kWarmUpFrames = 288;  // four seconds: everyone is chasing

    explicit FightWorld(int enemies);
    ~FightWorld();

    // One frame of the fight: the headset walks on, the hands sway, the world steps.
    void Frame();

    // True while the box is still held and every grunt is alive.
    bool Intact() const;

    std::unique_ptr<engine::World> world;

private:
    engine::Ref<Vexa::Grabbable> box_;
    std::uint64_t head_ = 0;
    std::uint64_t leftHand_ = 0;
    std::uint64_t rightHand_ = 0;
    float clock_ = 0.0f;
    int enemies_ = 0;
    std::uint64_t quietSink_ = 0;
};

}  // namespace vexa_bench
