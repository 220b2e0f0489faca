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
    if (IsActiveAndEnabled()) OnCollisionEvent(collision);
}

void DamageCollider::OnCollisionEvent(const engine::Collision& collision) {
    LastDamageForce = collision.impulse.Magnitude();
    LastRelativeVelocity = collision.relativeVelocity.Magnitude();
    const float force = UseRelativeVelocity ? LastRelativeVelocity : LastDamageForce;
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
    if (collision.contactCount > 0) {
        point = collision.contacts.front().point;
        normal = collision.contacts.front().normal;
    }
    target->DealDamage(amount, point, normal, true, &gameObject(), other);
}

VEXA_COMPONENT(DamageCollider, engine::Behaviour) {
    type.Field("Damage", &DamageCollider::Damage)
        .Field("MinForce", &DamageCollider::MinForce)
        .Field("UseRelativeVelocity", &DamageCollider::UseRelativeVelocity)
        .Field("LastRelativeVelocity", &DamageCollider::LastRelativeVelocity)
        .Field("LastDamageForce", &DamageCollider::LastDamageForce)
        .Field("TakeCollisionDamage", &DamageCollider::TakeCollisionDamage)
        .Field("CollisionDamage", &DamageCollider::CollisionDamage);
}

}  // namespace Vexa
