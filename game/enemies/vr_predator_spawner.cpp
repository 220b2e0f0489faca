/*
 * Brings enemies in over time and rations their attacks. Start launches a spawn loop, which hands
 * each spawn to a routine of its own, and, unless pacing is Static, two routines that redraw the
 * caps. They share activeEnemies: spawns add to it, deaths and purges take from it, and both the
 * on-screen count and the attacker count are read from it. Retreats and deaths lead to a delayed
 * promotion. StopSpawning ends the routines and clears isSpawning, which no method sets again.
 */
#include "game/enemies/vr_predator_spawner.h"

#include <algorithm>

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/type_registry.h"
#include "game/enemies/vr_enemy_ai.h"
#include "game/enemies/vr_enemy_identity.h"
#include "game/session/session_end.h"
#include "game/session/vr_game_manager.h"

namespace Vexa {

using State = VREnemyAI::EnemyState;

engine::WorldInstance<VRPredatorSpawner> VRPredatorSpawner::Instance;

void VRPredatorSpawner::Awake() {
    Instance = this;
    // The session's end stops it while its object is active.
    SessionEnd::SpawnersStop.Subscribe(this, [this] {
        if (gameObject().ActiveInHierarchy()) StopSpawning();
    });
}

void VRPredatorSpawner::Start() {
    StartRoutine(SpawnLoop());
    // Tested only here, so a spawner that starts as Static never redraws its caps, even if
    // pacingMode changes later.
    if (pacingMode != PacingMode::Static) {
        StartRoutine(RerollEnemyLimit());
        StartRoutine(RerollAttackerLimit());
    }
}

// Stopping the routines is not enough: OnEnemyRetreat and OnEnemyDeath can still start new ones,
// which find the flag cleared after their delay and promote no one.
void VRPredatorSpawner::StopSpawning() {
    isSpawning = false;
    StopAllRoutines();
}

bool VRPredatorSpawner::SessionOver() const {
    const VRGameManager* session = VRGameManager::Instance.Get();
    return session && session->IsGameOver();
}

// Chasing holds a place just as Attacking does. One chasing, one attacking, one idle and one
// chasing boss give 2. Destroyed enemies can stay listed until the next purge, hence the null
// test.
int VRPredatorSpawner::CountAttackers() const {
    return static_cast<int>(std::count_if(activeEnemies.begin(), activeEnemies.end(),
                                          [](const engine::Ref<VREnemyAI>& e) {
                                              const VREnemyAI* enemy = e.Get();
                                              return enemy && !enemy->isBoss &&
                                                     (enemy->currentState == State::Chasing ||
                                                      enemy->currentState == State::Attacking);
                                          }));
}

void VRPredatorSpawner::RequestAttackPermission(VREnemyAI* enemy) {
    if (!isSpawning || !enemy) return;
    // Bosses skip the cap and, being left out of the count, take no place from others. With a cap
    // of 3 and two attackers, the caller becomes the third.
    if (enemy->isBoss || CountAttackers() < maxSimultaneousAttackers) {
        enemy->SetState(State::Chasing);
    } else {
        enemy->SetState(State::Idle);
    }
}

// The retreating enemy stays listed, so it can itself be promoted if it is Idle when the delay
// ends.
void VRPredatorSpawner::OnEnemyRetreat(VREnemyAI* /*enemy*/) {
    StartRoutine(
        PromoteAttackerAfterDelay(engine::Random::Range(minRetreatDelay, maxRetreatDelay)));
}

void VRPredatorSpawner::OnEnemyDeath(VREnemyAI* enemy) {
    // Removed here rather than at the next purge, so the dead enemy stops counting towards the
    // caps at once.
    std::erase_if(activeEnemies, [enemy](const engine::Ref<VREnemyAI>& e) { return e == enemy; });
    StartRoutine(PromoteAttackerAfterDelay(engine::Random::Range(minDeathDelay, maxDeathDelay)));
}

void VRPredatorSpawner::PurgeDestroyed() {
    std::erase_if(activeEnemies, [](const engine::Ref<VREnemyAI>& e) { return !e; });
}

// The random point supplies only a heading; its length is dropped and the distance drawn
// separately. The height stays the spawner's. From (1, 2, 3), heading (0.6, 0, 0.8) and distance
// 10 give (7, 2, 11).
engine::Vector3 VRPredatorSpawner::GetRandomSpawnPosition() const {
    const engine::Vector2 circle = engine::Random::InsideUnitCircle();
    const engine::Vector3 direction = engine::Vector3(circle.x, 0.0f, circle.y).Normalized();
    const float distance = engine::Random::Range(minDistance, maxDistance);
    const engine::Vector3 origin = transform().Position();
    return engine::Vector3(origin.x + direction.x * distance, origin.y,
                           origin.z + direction.z * distance);
}

// Starts at most one spawn per pass of 3 seconds: with the default settings and no deaths, at 2,
// 5, 8, 11 and 14 s, after which the on-screen cap of 5 holds it back.
engine::Routine VRPredatorSpawner::SpawnLoop() {
    if (waveStartDelay > 0.0f) co_await engine::WaitForSeconds(waveStartDelay);
    for (;;) {
        if (!isSpawning || SessionOver()) co_return;
        // Must come right before the count, whose lambda dereferences every entry without a null
        // test; there is no wait between the two.
        PurgeDestroyed();
        const auto onScreen =
            std::count_if(activeEnemies.begin(), activeEnemies.end(),
                          [](const engine::Ref<VREnemyAI>& e) { return !e->isBoss; });
        if (onScreen < maxEnemiesOnScreen &&
            (spawnedCount < totalEnemiesThisLevel || totalEnemiesThisLevel == 0)) {
            StartRoutine(SpawnEnemyWithPortal(GetRandomSpawnPosition()));
            // Deaths do not lower this count, so it bounds the whole level: with a total of 10,
            // the tenth spawn is the last.
            ++spawnedCount;
        }
        co_await engine::WaitForSeconds(3.0f);
    }
}

engine::Routine VRPredatorSpawner::SpawnEnemyWithPortal(engine::Vector3 position) {
    if (enemyPrefabs.empty()) co_return;
    engine::Quaternion facing = engine::Quaternion::identity;
    if (engine::GameObject* camera = engine::GameObject::FindWithTag("MainCamera")) {
        facing = engine::Quaternion::LookRotation(
            (camera->transform().Position() - position).Normalized());
    }
    engine::Ref<engine::GameObject> portal;
    if (const engine::GameObject* portalTemplate = portalPrefab.Get()) {
        portal = engine::Instantiate(*portalTemplate, position, facing);
    }
    // This refers into enemyPrefabs, so it is used only before the first wait, after which the
    // list may have changed.
    const engine::Ref<engine::GameObject>& chosen = enemyPrefabs[static_cast<std::size_t>(
        engine::Random::Range(0, static_cast<int>(enemyPrefabs.size())))];
    if (!chosen) co_return;
    engine::Ref<engine::GameObject> enemy =
        engine::Instantiate(*chosen, position, engine::Quaternion::identity);
    if (!enemy) co_return;
    if (VREnemyIdentity* identity = enemy->GetComponent<VREnemyIdentity>()) {
        std::string name = identity->enemyName;
        if (name.empty()) {
            name = randomNames.empty() ? "Unknown"
                                       : randomNames[static_cast<std::size_t>(engine::Random::Range(
                                             0, static_cast<int>(randomNames.size())))];
        }
        identity->AssignName(name);
    }
    // Listed before the first wait, so an enemy still hidden or growing already fills a place on
    // screen.
    if (VREnemyAI* ai = enemy->GetComponent<VREnemyAI>()) activeEnemies.emplace_back(ai);
    enemy->transform().SetLocalScale(engine::Vector3::zero);
    co_await engine::WaitForSeconds(waitBeforeScaling);

    float elapsed = 0.0f;
    // With a duration of 2 s and frames of 0.5 s the scales are 0, 0.25, 0.5 and 0.75, and the
    // line after the loop sets exactly 1. A duration of 0 skips the loop and its division.
    while (elapsed < scaleUpDuration) {
        // The enemy can be destroyed during a wait, so the reference is tested again after each
        // one.
        if (!enemy) co_return;  // the portal stays as it is
        enemy->transform().SetLocalScale(engine::Vector3::one *
                                         engine::Mathf::Clamp01(elapsed / scaleUpDuration));
        elapsed += engine::Time::DeltaTime();
        co_await engine::WaitForNextFrame();
    }
    if (!enemy) co_return;
    enemy->transform().SetLocalScale(engine::Vector3::one);
    if (portal) engine::Object::Destroy(portal.Get(), 1.0f);
}

// Everything is tested after the delay because attackers and session can change meanwhile. Several
// of these may be pending at once; each promotes one enemy at most, and only if a place is free.
engine::Routine VRPredatorSpawner::PromoteAttackerAfterDelay(float delay) {
    co_await engine::WaitForSeconds(delay);
    if (!isSpawning || SessionOver()) co_return;
    if (CountAttackers() >= maxSimultaneousAttackers) co_return;
    // Raw pointers are enough, as nothing waits between filling this list and using it.
    std::vector<VREnemyAI*> waiting;
    for (const engine::Ref<VREnemyAI>& e : activeEnemies) {
        VREnemyAI* enemy = e.Get();
        if (enemy && !enemy->isBoss && enemy->currentState == State::Idle) waiting.push_back(enemy);
    }
    if (waiting.empty()) co_return;
    waiting[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(waiting.size())))]
        ->SetState(State::Chasing);
}

// Waits before drawing, so the configured cap holds for the first period. A lower cap removes no
// one: falling from 5 to 2 with four non-boss enemies alive, it holds back spawns until one is
// left.
engine::Routine VRPredatorSpawner::RerollEnemyLimit() {
    for (;;) {
        if (!isSpawning || SessionOver()) co_return;
        co_await engine::WaitForSeconds(
            pacingMode == PacingMode::Hybrid
                ? hybridIntervalTotal
                : engine::Random::Range(fullRandomIntervalTotal.x, fullRandomIntervalTotal.y));
        maxEnemiesOnScreen = RandomInclusive(rangeTotalEnemies);
    }
}

// Enemies already attacking keep their state when this cap falls; the new value only decides later
// requests and promotions.
engine::Routine VRPredatorSpawner::RerollAttackerLimit() {
    for (;;) {
        if (!isSpawning || SessionOver()) co_return;
        co_await engine::WaitForSeconds(pacingMode == PacingMode::Hybrid
                                            ? hybridIntervalAttackers
                                            : engine::Random::Range(fullRandomIntervalAttackers.x,
                                                                    fullRandomIntervalAttackers.y));
        maxSimultaneousAttackers = RandomInclusive(rangeSimultaneousAttackers);
    }
}

VEXA_ENUM(VRPredatorSpawner::PacingMode, {"Static", 0}, {"Hybrid", 1}, {"FullRandom", 2});

// Only settings are registered; the enemy list, spawn count and running flag are state of the
// current run.
VEXA_COMPONENT(VRPredatorSpawner, engine::Behaviour) {
    type.Field("enemyPrefabs", &VRPredatorSpawner::enemyPrefabs)
        .Doc("", "enemies to create; one is chosen uniformly per spawn")
        .Field("randomNames", &VRPredatorSpawner::randomNames)
        .Doc("", "names for enemies whose identity has no name")
        .Field("portalPrefab", &VRPredatorSpawner::portalPrefab)
        .Doc("", "portal effect shown at the spawn point")
        .Field("scaleUpDuration", &VRPredatorSpawner::scaleUpDuration)
        .Doc("s", "time to grow a new enemy from scale 0 to 1")
        .Field("waitBeforeScaling", &VRPredatorSpawner::waitBeforeScaling)
        .Doc("s", "time the enemy stays at scale 0 after creation")
        .Field("waveStartDelay", &VRPredatorSpawner::waveStartDelay)
        .Doc("s", "wait before the first spawn")
        .Field("totalEnemiesThisLevel", &VRPredatorSpawner::totalEnemiesThisLevel)
        .Doc("", "enemies spawned in the level at most; 0 = no limit")
        .Field("maxEnemiesOnScreen", &VRPredatorSpawner::maxEnemiesOnScreen)
        .Doc("", "live non-boss enemies at most; re-drawn by the pacing modes")
        .Field("maxSimultaneousAttackers", &VRPredatorSpawner::maxSimultaneousAttackers)
        .Doc("",
             "non-boss enemies chasing or attacking at once at most; re-drawn by the pacing modes")
        .Field("minDistance", &VRPredatorSpawner::minDistance)
        .Doc("m", "ring around the spawner where enemies appear")
        .Field("maxDistance", &VRPredatorSpawner::maxDistance)
        .Doc("m", "ring around the spawner where enemies appear")
        .Field("minRetreatDelay", &VRPredatorSpawner::minRetreatDelay)
        .Doc("s", "promotion delay after a retreat")
        .Field("maxRetreatDelay", &VRPredatorSpawner::maxRetreatDelay)
        .Doc("s", "promotion delay after a retreat")
        .Field("minDeathDelay", &VRPredatorSpawner::minDeathDelay)
        .Doc("s", "promotion delay after a death")
        .Field("maxDeathDelay", &VRPredatorSpawner::maxDeathDelay)
        .Doc("s", "promotion delay after a death")
        .Field("pacingMode", &VRPredatorSpawner::pacingMode)
        .Doc("", "whether and how the caps are re-drawn")
        .Field("rangeTotalEnemies", &VRPredatorSpawner::rangeTotalEnemies)
        .Doc("", "range for maxEnemiesOnScreen, both ends included")
        .Field("rangeSimultaneousAttackers", &VRPredatorSpawner::rangeSimultaneousAttackers)
        .Doc("", "range for maxSimultaneousAttackers, both ends included")
        .Field("hybridIntervalTotal", &VRPredatorSpawner::hybridIntervalTotal)
        .Doc("s", "hybrid: period of the on-screen cap re-draw")
        .Field("hybridIntervalAttackers", &VRPredatorSpawner::hybridIntervalAttackers)
        .Doc("s", "hybrid: period of the attacker cap re-draw")
        .Field("fullRandomIntervalTotal", &VRPredatorSpawner::fullRandomIntervalTotal)
        .Doc("", "FullRandom: range of each on-screen cap re-draw period")
        .Field("fullRandomIntervalAttackers", &VRPredatorSpawner::fullRandomIntervalAttackers)
        .Doc("", "FullRandom: range of each attacker cap re-draw period")
        .Operation("StopSpawning", &VRPredatorSpawner::StopSpawning);
}

}  // namespace Vexa
