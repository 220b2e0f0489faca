/*
 * Spawns a group of bosses once, when TriggerSpawn is called. The trigger starts a routine that
 * plays the sound, waits out the delay and calls SpawnBoss for each boss, which picks a prefab and
 * a pivot and asks FindNavMeshPoint for a place to stand. The session's end disables the
 * component, and TriggerSpawn checks that flag.
 */
#include "game/enemies/vr_boss_spawner.h"

#include "engine/audio/audio_source.h"
#include "engine/core/format.h"
#include "engine/core/random.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/type_registry.h"
#include "game/enemies/vr_enemy_ai.h"
#include "game/enemies/vr_enemy_identity.h"
#include "game/session/session_end.h"

namespace Vexa {

void VRBossSpawner::Awake() {
    // The session's end stops it while its object is active.
    SessionEnd::SpawnersStop.Subscribe(this, [this] {
        if (gameObject().ActiveInHierarchy()) SetEnabled(false);
    });
}

void VRBossSpawner::TriggerSpawn() {
    // The session's end switches the component off; a trigger after it must not bring bosses.
    if (!isSpawnerActive || !Enabled() || hasTriggered) return;
    // Set before the routine starts, so a second trigger during the spawn delay is refused too.
    hasTriggered = true;
    StartRoutine(SpawnRoutine());
}

engine::Routine VRBossSpawner::SpawnRoutine() {
    if (spawnSound) engine::AudioSource::PlayClipAtPoint(spawnSound, transform().Position());
    if (spawnDelay > 0.0f) co_await engine::WaitForSeconds(spawnDelay);
    const int count = RandomInclusive(bossCountRange);
    for (int i = 0; i < count; ++i) SpawnBoss();
}

void VRBossSpawner::SpawnBoss() {
    // Either list being empty would leave no valid index to draw.
    if (bossPrefabs.empty() || spawnPivots.empty()) return;
    const engine::Ref<engine::GameObject>& chosen = bossPrefabs[static_cast<std::size_t>(
        engine::Random::Range(0, static_cast<int>(bossPrefabs.size())))];
    const engine::Ref<engine::Transform>& pivot = spawnPivots[static_cast<std::size_t>(
        engine::Random::Range(0, static_cast<int>(spawnPivots.size())))];
    // An unset entry costs its boss: nothing is drawn again, so fewer than `count` may appear.
    if (!chosen || !pivot) return;
    const engine::Vector3 position = FindNavMeshPoint(pivot->Position(), spawnRadius);
    // Whole degrees from 0 to 359, turning the boss about the vertical axis only.
    const float yaw = static_cast<float>(engine::Random::Range(0, 360));
    engine::GameObject* boss =
        engine::Instantiate(*chosen, position, engine::Quaternion::Euler(0.0f, yaw, 0.0f));
    if (!boss) return;
    if (const engine::GameObject* effect = spawnVFX.Get()) {
        engine::Object::Destroy(
            engine::Instantiate(*effect, position, engine::Quaternion::identity), 2.0f);
    }
    if (VREnemyIdentity* identity = boss->GetComponent<VREnemyIdentity>()) {
        // The upper end is exclusive, so the number runs from 100 to 998, and two bosses can share
        // one.
        identity->AssignName(engine::Format("BOSS {0}", engine::Random::Range(100, 999)));
    }
    if (VREnemyAI* ai = boss->GetComponent<VREnemyAI>()) ai->isBoss = true;
}

engine::Vector3 VRBossSpawner::FindNavMeshPoint(const engine::Vector3& centre, float radius,
                                                int tries) {
    // A draw lies up to `radius` from the centre and the mesh point up to 2 m from the draw, so
    // with the default radius of 3 a boss can stand up to 5 m from its pivot.
    for (int i = 0; i < tries; ++i) {
        const engine::Vector3 candidate = centre + engine::Random::InsideUnitSphere() * radius;
        engine::NavMeshHit hit;
        if (engine::NavMesh::SamplePosition(candidate, hit, 2.0f, engine::NavMesh::AllAreas)) {
            return hit.position;
        }
    }
    // This fallback is not checked against the mesh, so pivots are best placed on it.
    return centre;
}

VEXA_COMPONENT(VRBossSpawner, engine::Behaviour) {
    type.Field("isSpawnerActive", &VRBossSpawner::isSpawnerActive)
        .Doc("", "the spawner answers TriggerSpawn")
        .Field("spawnDelay", &VRBossSpawner::spawnDelay)
        .Doc("s", "wait between the trigger (and its sound) and the spawn")
        .Field("bossCountRange", &VRBossSpawner::bossCountRange)
        .Doc("", "number of bosses, both ends included")
        .Field("bossPrefabs", &VRBossSpawner::bossPrefabs)
        .Doc("", "one chosen uniformly per boss")
        .Field("spawnPivots", &VRBossSpawner::spawnPivots)
        .Doc("", "one chosen uniformly per boss")
        .Field("spawnRadius", &VRBossSpawner::spawnRadius)
        .Doc("m", "search radius around the pivot")
        .Field("spawnSound", &VRBossSpawner::spawnSound)
        .Doc("", "played at the spawner when the spawn routine starts")
        .Field("spawnVFX", &VRBossSpawner::spawnVFX)
        .Doc("", "created at each boss, destroyed after 2 s")
        .Operation("TriggerSpawn", &VRBossSpawner::TriggerSpawn);
}

}  // namespace Vexa
