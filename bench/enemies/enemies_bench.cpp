// What a fight costs: one whole frame of the combat arena with 8, 32 and 128 of the content's
// grunts (agent, animator, behaviour, body and fist colliders) chasing a player who walks a circle
// round the arena's middle, striking when they reach him.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/core/debug.h"
#include "engine/core/world.h"
#include "engine/scene/content.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/scene_manager.h"
#include "game/enemies/vr_enemy_ai.h"
#include "game/enemies/vr_predator_spawner.h"

namespace {

constexpr float kFrame = 1.0f / 72.0f;

struct Fight {
    std::unique_ptr<engine::World> world = std::make_unique<engine::World>(1);
    engine::Transform* player = nullptr;
    float clock = 0.0f;

    explicit Fight(int enemies) {
        world->MakeCurrent();
        engine::SceneManager::Of(*world).LoadNow("SceneCombatArena");
        // The enemies are placed by hand; the wave spawner stays out of the count.
        if (auto* spawner = engine::FindObjectOfType<Vexa::VRPredatorSpawner>()) {
            spawner->StopSpawning();
        }
        player = &engine::GameObject::FindWithTag("Player")->transform();
        engine::GameObject* grunt = engine::Content::Of(*world).FindTemplate("PredatorGrunt");
        for (int i = 0; i < enemies; ++i) {
            // Two rings, 12 and 16 m out, clear of the pillars' ring at 9 m.
            const float a = static_cast<float>(i) * 2.399963f;
            const float r = i % 2 == 0 ? 12.0f : 16.0f;
            engine::GameObject* enemy = engine::Instantiate(
                *grunt, {r * std::cos(a), 0, r * std::sin(a)}, engine::Quaternion::identity);
            auto* ai = enemy->GetComponent<Vexa::VREnemyAI>();
            ai->attacksAlways = true;
            ai->useChaseAudio = ai->useAttackAudio = ai->useSpawnAudio = false;
        }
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
