/*
 * Turns the first valid contact of a flying object into one impact. Solid collisions and trigger
 * overlaps arrive through separate callbacks, and both end in HandleImpact with a point and a
 * normal. The hasHit flag set there keeps later contacts from counting, and the object is then
 * destroyed.
 */
#include "game/attacks/vr_magic_projectile.h"

#include "engine/audio/audio_source.h"
#include "engine/core/debug.h"
#include "engine/core/format.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/type_registry.h"
#include "game/attacks/spell_effects.h"
#include "game/attacks/vr_combo_manager.h"
#include "game/enemies/vr_enemy_ai.h"
#include "game/session/vr_game_manager.h"

namespace Vexa {

void VRMagicProjectile::Start() {
    // Schedules the removal up front; a hit before then destroys the object sooner.
    engine::Object::Destroy(&gameObject(), autoDestroyTime);
}

void VRMagicProjectile::OnCollisionEnter(const engine::Collision& collision) {
    engine::GameObject* other = collision.gameObject.Get();
    if (!other) return;
    if (collision.contactCount > 0) {
        const engine::ContactPoint& contact = collision.contacts.front();
        HandleImpact(*other, contact.point, contact.normal);
    } else {
        // With no contact point to use, the spell's own position stands in, and the reversed
        // flight direction serves as the surface normal.
        HandleImpact(*other, transform().Position(), -transform().Forward());
    }
}

void VRMagicProjectile::OnTriggerEnter(engine::Collider& other) {
    // Sensing volumes (grab reach, zones) are flown through; an enemy's volume is a hit.
    if (other.IsTrigger() && !other.CompareTag("Enemy")) return;
    HandleImpact(other.gameObject(), transform().Position(), -transform().Forward());
}

void VRMagicProjectile::HandleImpact(engine::GameObject& other, const engine::Vector3& point,
                                     const engine::Vector3& normal) {
    // Player and hand contacts return before hasHit is set, so a spell that brushes its caster can
    // still hit something later.
    if (hasHit || other.CompareTag("Player") || other.CompareTag("Hand")) return;
    hasHit = true;

    // An object tagged Enemy without a VREnemyAI, or the reverse, takes no damage and gives no
    // score, but still ends the spell with its impact effect.
    VREnemyAI* enemy = other.CompareTag("Enemy") ? other.GetComponent<VREnemyAI>() : nullptr;
    if (enemy) {
        float damage = baseDamage;
        if (useComboMultiplier) {
            if (const VRComboManager* combo = VRComboManager::Instance.Get()) {
                // A base damage of 40 with a multiplier of 1.5 passes 60 to TakeDamage.
                damage *= combo->damageMultiplier;
            }
        }
        enemy->TakeDamage(damage);
        if (VRGameManager* session = VRGameManager::Instance.Get()) session->AddScore(scoreOnHit);
        engine::Debug::Log(engine::Format("<color=cyan>[MAGIC]</color> Hit {0} for {1} damage",
                                          other.Name(), damage),
                           this);
    }

    // The effect's forward axis points along the normal, away from the surface that was hit.
    SpawnSpellEffect(impactPrefab, point, engine::Quaternion::LookRotation(normal));
    if (impactSound) engine::AudioSource::PlayClipAtPoint(impactSound, point);
    engine::Object::Destroy(&gameObject());
}

VEXA_COMPONENT(VRMagicProjectile, engine::Behaviour) {
    type.Field("baseDamage", &VRMagicProjectile::baseDamage)
        .Doc("", "damage of a hit")
        .Field("scoreOnHit", &VRMagicProjectile::scoreOnHit)
        .Doc("", "points for an enemy hit")
        .Field("useComboMultiplier", &VRMagicProjectile::useComboMultiplier)
        .Doc("", "multiply the damage by the combo manager's multiplier before dealing it")
        .Field("impactPrefab", &VRMagicProjectile::impactPrefab)
        .Doc("", "created at the impact, destroyed after 2.5 s")
        .Field("impactSound", &VRMagicProjectile::impactSound)
        .Doc("", "played at the impact point")
        .Field("autoDestroyTime", &VRMagicProjectile::autoDestroyTime)
        .Doc("s", "lifetime");
}

}  // namespace Vexa
