#pragma once

#include <optional>
#include <vector>

#include "core/grab/grabbable_events.h"
#include "engine/core/behaviour.h"
#include "engine/core/event_list.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine

namespace Vexa {

// Hit points of a prop or a target. Weapons, projectiles, explosions and damage colliders all
// deal their damage through DealDamage; at zero health the object dies as its settings say:
// objects shown and hidden, colliders off, an object spawned, its body frozen, then removed,
// respawned later, or left as it is.
class Damageable : public engine::Behaviour {
public:
    float Health = 100.0f;
    // Die by itself SelfDestructDelay seconds after every enable.
    bool SelfDestruct = false;
    float SelfDestructDelay = 0.1f;
    // A template created where the object stood.
    engine::Ref<engine::GameObject> SpawnOnDeath;
    // Shown on death, hidden again at respawn.
    std::vector<engine::Ref<engine::GameObject>> ActivateObjectsOnDeath;
    // Hidden on death, shown again at respawn.
    std::vector<engine::Ref<engine::GameObject>> DeactivateObjectsOnDeath;
    std::vector<engine::Ref<engine::Collider>> DeactivateCollidersOnDeath;
    bool DestroyOnDeath = true;
    // Let go of the object when a hand holds it at death.
    bool DropOnDeath = true;
    float DestroyDelay = 0.0f;
    // Only when not destroyed: back to its starting health after RespawnTime.
    bool Respawn = false;
    float RespawnTime = 10.0f;
    // The weapons' bullet holes among the children, and a direct child named "Decal".
    bool RemoveBulletHolesOnDeath = true;
    FloatEvent onDamaged;  // with the amount of every damage
    engine::EventList<> onDestroyed;
    engine::EventList<> onRespawn;

    // The death; also called by name for self-destruction.
    virtual void DestroyThis();
    // The full form at the object's own position, without a normal, reacting, from nobody.
    virtual void DealDamage(float damageAmount);
    // The base damage uses only the amount (a negative one heals); the hit, the reaction flag,
    // the sender and the receiver are for derived targets and listeners.
    virtual void DealDamage(float damageAmount, std::optional<engine::Vector3> hitPosition,
                            std::optional<engine::Vector3> hitNormal, bool reactToHit,
                            engine::GameObject* sender, engine::GameObject* receiver);

    bool Destroyed() const { return destroyed; }

    void Start() override;
    void OnEnable() override;

private:
    engine::Routine RespawnRoutine(float seconds);
    void RemoveBulletHoles();

    float startHealth = 100.0f;
    bool destroyed = false;
    engine::Ref<engine::Rigidbody> body;
    bool wasKinematic = false;
};

}  // namespace Vexa
