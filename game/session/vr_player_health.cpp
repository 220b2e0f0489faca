/*
 * Turns trigger contacts on the player's body and feet into lost hit points, with two separate
 * invulnerability timers deciding whether a hit counts. Body parts and feet reach the health
 * component through its Instance and go through TakeDamage, so both obey the same refusal rules.
 * TakeDamage stores the new points, copies them to the wrist display, then either opens the short
 * window or reports the death. The timers run as routines on the health component, while hazard
 * ticks run as a routine on the feet. The registrations at the end give scene data its names for
 * the fields.
 */
#include "game/session/vr_player_health.h"

#include <algorithm>

#include "engine/core/debug.h"
#include "engine/physics/collider.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/type_registry.h"
#include "game/session/vr_game_manager.h"
#include "game/session/vr_wrist_display_manager.h"

namespace Vexa {

using engine::GameObject;
using engine::Quaternion;

engine::WorldInstance<VRPlayerHealth> VRPlayerHealth::Instance;

namespace {
constexpr const char* kEnemyAttackTag = "EnemyAttack";
constexpr const char* kWrongTag = "Wrong";
// Far above the default 100 points, so max(100 - 9999, 0) leaves 0. It is still ordinary damage to
// TakeDamage, which refuses it while an invulnerability runs.
constexpr float kWrongZoneDamage = 9999.0f;
}  // namespace

void VRPlayerHealth::Awake() {
    Instance = this;
}

// Overwrites whatever currentHealth held before, so a starting value has to be given through
// maxHealth. The aura and its loop are switched off here whatever state the scene left them in.
void VRPlayerHealth::Start() {
    currentHealth = maxHealth;
    ShowAura(false);
    if (engine::AudioSource* loop = auraLoopSource.Get()) loop->Stop();
}

void VRPlayerHealth::TakeDamage(float amount, float multiplier) {
    // The second test keeps a death from being reported twice: once the points are 0, later hits
    // end here until Heal raises them.
    if (isInvulnerable || currentHealth <= 0.0f) return;
    currentHealth = std::max(currentHealth - amount * multiplier, 0.0f);
    PushToDisplay();
    // Compares the exact float, so 0.5 points left still counts as alive and opens a window.
    if (currentHealth > 0.0f) {
        // No earlier hit routine needs stopping, because an open hit window would have returned at
        // the top. The routine runs to its first wait at once, so a second hit in the same frame
        // is already refused.
        hitRoutine = StartRoutine(HitInvulnerabilityRoutine());
    } else if (VRGameManager* session = VRGameManager::Instance.Get()) {
        session->OnPlayerDeath();
    }
}

void VRPlayerHealth::Heal(float amount) {
    currentHealth = std::min(currentHealth + amount, maxHealth);
    PushToDisplay();
}

void VRPlayerHealth::StartSpecialInvulnerability(float duration) {
    // Without this, the older timer would clear the flag early: 5 s started at 0 and again at 2
    // would end at 5 instead of 7.
    StopRoutine(specialRoutine);
    specialRoutine = StartRoutine(SpecialInvulnerabilityRoutine(duration));
}

// Writes only its own flag and then recomputes the shared one. With a hit window ending at 0.5 s
// and a special one at 5.2 s, the refresh at 0.5 s yields false || true, so protection holds.
engine::Routine VRPlayerHealth::HitInvulnerabilityRoutine() {
    hitInvulnerable = true;
    RefreshInvulnerable();
    co_await engine::WaitForSeconds(invulnerabilityDuration);
    hitInvulnerable = false;
    RefreshInvulnerable();
}

// A restart stops this routine at its wait, so the closing steps are skipped and the aura stays on
// while the new run sets everything again.
engine::Routine VRPlayerHealth::SpecialInvulnerabilityRoutine(float duration) {
    specialInvulnerable = true;
    RefreshInvulnerable();
    ShowAura(true);
    if (auraActivationSound) {
        engine::AudioSource::PlayClipAtPoint(auraActivationSound, transform().Position());
    }
    if (engine::AudioSource* loop = auraLoopSource.Get()) loop->Play();
    co_await engine::WaitForSeconds(duration);
    ShowAura(false);
    // Fetched again after the wait, since the source may have been destroyed meanwhile and a
    // pointer kept from before would dangle.
    if (engine::AudioSource* loop = auraLoopSource.Get()) loop->Stop();
    specialInvulnerable = false;
    RefreshInvulnerable();
}

// Callers change currentHealth first, as this copies the value of the moment.
void VRPlayerHealth::PushToDisplay() {
    if (VRWristDisplayManager* display = uiManager.Get()) display->currentHealth = currentHealth;
}

void VRPlayerHealth::ShowAura(bool shown) {
    if (GameObject* aura = invincibilityAura.Get()) aura->SetActive(shown);
}

// Log, sound and effect answer the contact itself, not its outcome, so they also occur when
// TakeDamage refuses the hit.
void VRBodyPart::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag(kEnemyAttackTag)) return;
    if (VRPlayerHealth* health = VRPlayerHealth::Instance.Get()) {
        engine::Debug::Log({"<color=red>[PLAYER HIT]</color> Hit on: ", gameObject().Name(),
                            " | Damage received!"},
                           this);
        health->TakeDamage(1.0f, damageMultiplier);
    }
    if (audioSource && impactSound) audioSource->PlayOneShot(impactSound);
    if (const GameObject* prefab = hitEffectPrefab.Get()) {
        if (GameObject* effect =
                engine::Instantiate(*prefab, transform().Position(), Quaternion::identity)) {
            engine::Object::Destroy(effect, effectDestroyTime);
        }
    }
    if (isParryZone) engine::Debug::Log("Attack Parried!", this);
}

void VRFootManager::OnTriggerEnter(engine::Collider& other) {
    const GameObject& zone = other.gameObject();
    // Tested before the hazard list, so an entry tagged "Wrong" would never be reached.
    if (zone.CompareTag(kWrongTag)) {
        if (VRPlayerHealth* health = VRPlayerHealth::Instance.Get()) {
            health->TakeDamage(kWrongZoneDamage, 1.0f);
        }
        return;
    }
    // The first match wins if two entries share a tag.
    const auto hazard = std::find_if(hazards.begin(), hazards.end(), [&](const HazardDamage& h) {
        return zone.CompareTag(h.zoneTag);
    });
    if (hazard == hazards.end()) return;
    // Must precede the start of the routine, which deals its first damage from this copy straight
    // away.
    currentHazard = *hazard;
    // A second zone entered while one is running only changes what the next tick deals.
    if (!damageRoutine.Running()) damageRoutine = StartRoutine(HazardDamageRoutine());
    if (currentHazard.visualEffectPrefab && !activeEffect) {
        activeEffect =
            engine::Instantiate(*currentHazard.visualEffectPrefab, transform().Position(),
                                Quaternion::identity, &transform());
    }
}

void VRFootManager::OnTriggerExit(engine::Collider& other) {
    // Only the zone entered last counts: after Lava and then Acid, leaving Lava changes nothing.
    if (damageRoutine.Running() && other.gameObject().CompareTag(currentHazard.zoneTag)) {
        StopHazard();
    }
}

// Never returns by itself; StopHazard ends it. Damage comes before the wait, so 10 a second takes
// 100 to 90 on entry and to 80 one second later. A tick refused by an invulnerability is lost, not
// postponed.
engine::Routine VRFootManager::HazardDamageRoutine() {
    for (;;) {
        if (VRPlayerHealth* health = VRPlayerHealth::Instance.Get()) {
            health->TakeDamage(currentHazard.damagePerSecond, 1.0f);
        }
        co_await engine::WaitForSeconds(1.0f);
    }
}

void VRFootManager::StopHazard() {
    StopRoutine(damageRoutine);
    if (GameObject* effect = activeEffect.Get()) engine::Object::Destroy(effect);
    // Cleared by hand so the next entry can create an effect without depending on when Destroy
    // takes hold.
    activeEffect = {};
}

// The strings are the keys used in scene data, so renaming one also means changing the scenes that
// set it.
VEXA_COMPONENT(VRPlayerHealth, engine::Behaviour) {
    type.Field("maxHealth", &VRPlayerHealth::maxHealth)
        .Doc("", "upper limit; currentHealth starts here")
        .Field("currentHealth", &VRPlayerHealth::currentHealth)
        .Doc("", "current hit points, never below 0")
        .Field("isInvulnerable", &VRPlayerHealth::isInvulnerable)
        .Doc("", "damage is ignored while set; one flag for both kinds of invulnerability")
        .Field("invulnerabilityDuration", &VRPlayerHealth::invulnerabilityDuration)
        .Doc("s", "invulnerability after each hit that does not kill")
        .Field("invincibilityAura", &VRPlayerHealth::invincibilityAura)
        .Doc("", "shown during the special invulnerability")
        .Field("auraActivationSound", &VRPlayerHealth::auraActivationSound)
        .Doc("", "played once when the special invulnerability starts")
        .Field("auraLoopSource", &VRPlayerHealth::auraLoopSource)
        .Doc("", "played during the special invulnerability")
        .Field("uiManager", &VRPlayerHealth::uiManager)
        .Doc("", "receives currentHealth after every change")
        .Operation("Heal", &VRPlayerHealth::Heal)
        .Operation("StartSpecialInvulnerability", &VRPlayerHealth::StartSpecialInvulnerability);
}

VEXA_COMPONENT(VRBodyPart, engine::Behaviour) {
    type.Field("damageMultiplier", &VRBodyPart::damageMultiplier)
        .Doc("", "damage taken per hit of an \"EnemyAttack\" collider")
        .Field("isParryZone", &VRBodyPart::isParryZone)
        .Doc("", "logs \"Attack Parried!\" on a hit (the damage is dealt all the same)")
        .Field("audioSource", &VRBodyPart::audioSource)
        .Doc("", "plays impactSound")
        .Field("impactSound", &VRBodyPart::impactSound)
        .Doc("", "played on a hit")
        .Field("hitEffectPrefab", &VRBodyPart::hitEffectPrefab)
        .Doc("", "created at the body part on a hit")
        .Field("effectDestroyTime", &VRBodyPart::effectDestroyTime)
        .Doc("s", "lifetime of the hit effect");
}

// Describes one element of hazards, letting a scene list them as objects with a zoneTag and a
// damagePerSecond.
VEXA_RECORD(VRFootManager::HazardDamage) {
    type.Field("zoneTag", &VRFootManager::HazardDamage::zoneTag)
        .Doc("", "the tag of the zone's collider")
        .Field("damagePerSecond", &VRFootManager::HazardDamage::damagePerSecond)
        .Doc("", "dealt at entry and every second after while the feet stay in the zone")
        .Field("visualEffectPrefab", &VRFootManager::HazardDamage::visualEffectPrefab)
        .Doc("", "created while the feet stand in the zone");
}

VEXA_COMPONENT(VRFootManager, engine::Behaviour) {
    type.Field("hazards", &VRFootManager::hazards)
        .Doc("", "the hazard zones the feet react to, by tag");
}

}  // namespace Vexa
