/*
 * Each collision that begins while the component is active and enabled is measured by impulse or
 * by relative speed and, if strong enough, becomes one DealDamage call. The other object's
 * Damageable is the first choice; the one found on this object in Start is the fallback and takes
 * CollisionDamage instead of Damage. Both readings are stored before the threshold is tested, so
 * they describe weak contacts too.
 */
#include "core/damage/damage_collider.h"

#include <optional>

#include "core/damage/damageable.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

void DamageCollider::Start() {
    ownDamageable = GetComponent<Damageable>();
}

void DamageCollider::OnCollisionEnter(const engine::Collision& collision) {
    // The enabled check sits here and not in OnCollisionEvent, so code that calls OnCollisionEvent
    // directly is not filtered by it.
    if (IsActiveAndEnabled()) OnCollisionEvent(collision);
}

void DamageCollider::OnCollisionEvent(const engine::Collision& collision) {
    LastDamageForce = collision.impulse.Magnitude();
    LastRelativeVelocity = collision.relativeVelocity.Magnitude();
    const float force = UseRelativeVelocity ? LastRelativeVelocity : LastDamageForce;
    // A reading equal to MinForce still counts.
    if (force < MinForce) return;

    engine::GameObject* other = collision.gameObject.Get();
    Damageable* target = other ? other->GetComponent<Damageable>() : nullptr;
    float amount = Damage;
    if (!target) {
        if (!TakeCollisionDamage || !ownDamageable) return;
        target = ownDamageable.Get();
        amount = CollisionDamage;
    }

    std::optional<engine::Vector3> point;
    std::optional<engine::Vector3> normal;
    // A collision without contact points still deals its damage; both optionals then stay empty.
    if (collision.contactCount > 0) {
        point = collision.contacts.front().point;
        normal = collision.contacts.front().normal;
    }
    target->DealDamage(amount, point, normal, true, &gameObject(), other);
}

VEXA_COMPONENT(DamageCollider, engine::Behaviour) {
    type.Field("Damage", &DamageCollider::Damage)
        .Doc("", "damage dealt to the other object's Damageable")
        .Field("MinForce", &DamageCollider::MinForce)
        .Doc("", "minimum contact force (or relative speed) for any damage")
        .Field("UseRelativeVelocity", &DamageCollider::UseRelativeVelocity)
        .Doc("", "measure the contact by relative speed instead of impulse")
        .Field("LastRelativeVelocity", &DamageCollider::LastRelativeVelocity)
        .Doc("", "output: relative speed of the last contact")
        .Field("LastDamageForce", &DamageCollider::LastDamageForce)
        .Doc("", "output: impulse magnitude of the last contact")
        .Field("TakeCollisionDamage", &DamageCollider::TakeCollisionDamage)
        .Doc("", "when the other object has no Damageable, damage this object's own")
        .Field("CollisionDamage", &DamageCollider::CollisionDamage)
        .Doc("", "damage dealt to its own Damageable");
}

}  // namespace Vexa
