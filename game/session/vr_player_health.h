#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/world_local.h"
#include "engine/scene/assets.h"

namespace Vexa {

class VRWristDisplayManager;

// The player's hit points in a fight: damage with a short invulnerability after each hit,
// healing, a crystal's timed invulnerability with its aura, the wrist display kept in step, and
// the session told when the player dies.
//
// The short invulnerability after a hit and the crystal's long one are kept apart: the first
// ending while the second runs must not leave the player open before the aura is gone.
// isInvulnerable reads as either of them.
class VRPlayerHealth : public engine::Behaviour {
public:
    float maxHealth = 100.0f;
    float currentHealth = 100.0f;  // never below 0
    bool isInvulnerable = false;   // damage is ignored while set
    float invulnerabilityDuration = 0.5f;
    engine::Ref<engine::GameObject> invincibilityAura;
    engine::Ref<engine::AudioClip> auraActivationSound;
    engine::Ref<engine::AudioSource> auraLoopSource;
    engine::Ref<VRWristDisplayManager> uiManager;

    static engine::WorldInstance<VRPlayerHealth> Instance;

    void TakeDamage(float amount, float multiplier);
    void Heal(float amount);
    // Restarts the full duration when one already runs.
    void StartSpecialInvulnerability(float duration);

    bool HitInvulnerable() const { return hitInvulnerable; }
    bool SpecialInvulnerable() const { return specialInvulnerable; }

    void Awake() override;
    void Start() override;

private:
    engine::Routine HitInvulnerabilityRoutine();
    engine::Routine SpecialInvulnerabilityRoutine(float duration);
    void RefreshInvulnerable() { isInvulnerable = hitInvulnerable || specialInvulnerable; }
    void PushToDisplay();
    void ShowAura(bool shown);

    bool hitInvulnerable = false;
    bool specialInvulnerable = false;
    engine::RoutineHandle hitRoutine;
    engine::RoutineHandle specialRoutine;
};

// A trigger volume on a part of the player's body; enemy attack colliders (tag "EnemyAttack")
// that sweep into it cost the player one point times the part's multiplier.
class VRBodyPart : public engine::Behaviour {
public:
    float damageMultiplier = 1.0f;
    bool isParryZone = false;
    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<engine::AudioClip> impactSound;
    engine::Ref<engine::GameObject> hitEffectPrefab;
    float effectDestroyTime = 2.0f;

    void OnTriggerEnter(engine::Collider& other) override;
};

// The feet's trigger volume: standing in a hazard zone costs its damage every second, from the
// moment the feet enter until they leave the zone; a zone tagged "Wrong" kills at once.
class VRFootManager : public engine::Behaviour {
public:
    struct HazardDamage {
        std::string zoneTag;  // the tag of the zone's collider
        float damagePerSecond = 0.0f;
        engine::Ref<engine::GameObject> visualEffectPrefab;
    };

    std::vector<HazardDamage> hazards;

    bool InHazard() const { return damageRoutine.Running(); }
    const HazardDamage& CurrentHazard() const { return currentHazard; }

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    engine::Routine HazardDamageRoutine();
    void StopHazard();

    engine::RoutineHandle damageRoutine;
    HazardDamage currentHazard;
    engine::Ref<engine::GameObject> activeEffect;
};

}  // namespace Vexa
