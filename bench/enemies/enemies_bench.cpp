// What a fight costs: one whole frame of the combat arena with 8, 32 and 128 of the content's
// grunts (agent, animator, behaviour, body and fist colliders) chasing a player who walks a circle
// round the arena's middle, striking when they reach him.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "bench/arena_grunts.h"
#include "engine/core/debug.h"
#include "engine/core/world.h"

namespace {

constexpr float kFrame = 1.0f / 72.0f;

struct Fight {
    std::unique_ptr<engine::World> world = std::make_unique<engine::World>(1);
    engine::Transform* player = nullptr;
    float clock = 0.0f;

    explicit Fight(int enemies) {
        world->MakeCurrent();
        player = &vexa_bench::LoadArena(*world);
        vexa_bench::PlaceGrunts(*world, enemies);
        for (int i = 0; i < 288; ++i) Frame();  // into the chase before measuring
    }
    void Frame() {
        clock += kFrame;
        player->SetPosition({3.0f * std::cos(clock * 0.4f), 0, 3.0f * std::sin(clock * 0.4f)});
        world->Step(kFrame);
    }
};

void BM_FightFrame(benchmark::State& state) {
    // The log is not part of the frame's cost.
    const engine::SubscriptionId quiet = engine::Debug::AddSink([](const engine::LogEntry&) {});
    Fight fight(static_cast<int>(state.range(0)));
    for (auto _ : state) fight.Frame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    engine::Debug::RemoveSink(quiet);
}
BENCHMARK(BM_FightFrame)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);

}  // namespace
