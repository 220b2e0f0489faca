/*
 * Places copies of the listed templates at random points around a centre, one by one in a single
 * routine. A run begins from Start or TriggerSpawn and ends when the list is done or StopSpawning
 * is called, which the session's end also does. isSpawning marks a run in progress and keeps
 * TriggerSpawn from starting a second.
 */
#include "game/enemies/vr_random_object_spawner.h"

#include "engine/core/random.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/type_registry.h"
#include "game/enemies/vr_boss_spawner.h"
#include "game/session/session_end.h"

namespace Vexa {

using SpawnItem = VRRandomObjectSpawner::SpawnItem;

void VRRandomObjectSpawner::Awake() {
    // The session's end stops it while its object is active.
    SessionEnd::SpawnersStop.Subscribe(this, [this] {
        if (gameObject().ActiveInHierarchy()) StopSpawning();
    });
}

void VRRandomObjectSpawner::Start() {
    if (!centerPoint) centerPoint = &transform();
    if (spawnOnStart) StartRoutine(SpawnRoutine());
}

void VRRandomObjectSpawner::TriggerSpawn() {
    if (isSpawning) return;
    StartRoutine(SpawnRoutine());
}

// The stopped routine never reaches its own last line, so the flag is cleared here; otherwise
// TriggerSpawn would refuse every later run.
void VRRandomObjectSpawner::StopSpawning() {
    isSpawning = false;
    StopAllRoutines();
}

engine::Routine VRRandomObjectSpawner::SpawnRoutine() {
    // Set before the start delay, so a TriggerSpawn during that wait is refused too.
    isSpawning = true;
    if (startDelay > 0.0f) co_await engine::WaitForSeconds(startDelay);
    // A copy: a designer's edit of the list while the run waits must not pull it from under us.
    const std::vector<SpawnItem> items = itemsToSpawn;
    for (const SpawnItem& item : items) {
        // A quantity of 0 or less places nothing and costs no wait.
        for (int i = 0; i < item.quantity; ++i) {
            if (!isSpawning) co_return;
            SpawnOne(item.template_);
            // The wait also follows the last copy: three copies at 1 s apart keep the run going
            // for 3 s after the first. An interval of 0 places them all without a pause.
            if (spawnInterval > 0.0f) co_await engine::WaitForSeconds(spawnInterval);
        }
    }
    isSpawning = false;
}

void VRRandomObjectSpawner::SpawnOne(const engine::Ref<engine::GameObject>& item) {
    const engine::GameObject* original = item.Get();
    if (!original) return;
    // Tested again for each copy, so the spawner's own position takes over if the centre is gone
    // by then.
    const engine::Vector3 centre = centerPoint ? centerPoint->Position() : transform().Position();
    const engine::Vector3 position = VRBossSpawner::FindNavMeshPoint(centre, spawnRadius, 30);
    const float yaw = static_cast<float>(engine::Random::Range(0, 360));
    engine::Instantiate(*original, position, engine::Quaternion::Euler(0.0f, yaw, 0.0f));
}

// The member has a trailing underscore because template is a C++ keyword; the registered name does
// without it.
VEXA_RECORD(SpawnItem) {
    type.Field("name", &SpawnItem::name)
        .Doc("", "label of the entry")
        .Field("template", &SpawnItem::template_)
        .Doc("", "the object template placed")
        .Field("quantity", &SpawnItem::quantity)
        .Doc("", "how many copies are placed");
}

VEXA_COMPONENT(VRRandomObjectSpawner, engine::Behaviour) {
    type.Field("spawnOnStart", &VRRandomObjectSpawner::spawnOnStart)
        .Doc("", "run the spawn routine at the first frame")
        .Field("itemsToSpawn", &VRRandomObjectSpawner::itemsToSpawn)
        .Doc("", "spawned in list order")
        .Field("spawnRadius", &VRRandomObjectSpawner::spawnRadius)
        .Doc("m", "search radius around the centre")
        .Field("centerPoint", &VRRandomObjectSpawner::centerPoint)
        .Doc("", "centre; when unset, the spawner itself")
        .Field("startDelay", &VRRandomObjectSpawner::startDelay)
        .Doc("s", "wait before the first item")
        .Field("spawnInterval", &VRRandomObjectSpawner::spawnInterval)
        .Doc("s", "wait after each item")
        .Operation("TriggerSpawn", &VRRandomObjectSpawner::TriggerSpawn)
        .Operation("StopSpawning", &VRRandomObjectSpawner::StopSpawning);
}

}  // namespace Vexa
