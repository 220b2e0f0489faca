/*
 * Turns the player's entry into a trigger volume into one activation: objects are switched on,
 * then the boss spawners and the item spawners are told to start. Empty references are skipped.
 */
#include "game/enemies/vr_trigger_zone.h"

#include "engine/core/debug.h"
#include "engine/physics/collider.h"
#include "engine/scene/type_registry.h"
#include "game/enemies/vr_boss_spawner.h"
#include "game/enemies/vr_random_object_spawner.h"

namespace Vexa {

void VRTriggerZone::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Player")) return;
    // With triggerOnce off, hasFired is still recorded but no longer blocks, so each entry
    // activates the zone again.
    if (triggerOnce && hasFired) return;
    ActivateZone();
}

void VRTriggerZone::ActivateZone() {
    // Set before anything is started, so an entry caused by the activation itself already finds
    // the zone fired.
    hasFired = true;
    engine::Debug::Log("<color=green>[TRIGGER]</color> Player entered zone: " + Name(), this);
    // Objects come before spawners, so a spawner on one of them is already switched on when it is
    // told to spawn.
    for (const engine::Ref<engine::GameObject>& object : objectsToActivate) {
        if (object) object->SetActive(true);
    }
    // Copies: a spawner's first spawn may run code that edits these lists.
    const auto bosses = bossSpawners;
    for (const engine::Ref<VRBossSpawner>& spawner : bosses) {
        if (spawner) spawner->TriggerSpawn();
    }
    const auto items = randomObjectSpawners;
    for (const engine::Ref<VRRandomObjectSpawner>& spawner : items) {
        if (spawner) spawner->TriggerSpawn();
    }
}

VEXA_COMPONENT(VRTriggerZone, engine::Behaviour) {
    type.Field("triggerOnce", &VRTriggerZone::triggerOnce)
        .Doc("", "fire only at the first entry of the player")
        .Field("objectsToActivate", &VRTriggerZone::objectsToActivate)
        .Doc("", "shown when the zone fires")
        .Field("bossSpawners", &VRTriggerZone::bossSpawners)
        .Doc("", "told to spawn when the zone fires")
        .Field("randomObjectSpawners", &VRTriggerZone::randomObjectSpawners)
        .Doc("", "told to spawn when the zone fires");
}

}  // namespace Vexa
