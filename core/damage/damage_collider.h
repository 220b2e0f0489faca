#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class Collision;
}

namespace Vexa {

class Damageable;

// Turns impacts into damage: a contact hard enough hurts the other object's Damageable, or, when
// the other object has none, optionally this object's own.
class DamageCollider : public engine::Behaviour {
public:
    float Damage = 25.0f;
    // The least impulse (or relative speed) that does any damage.
    float MinForce = 0.1f;
    // Measure a contact by its closing speed instead of the solver's impulse.
    bool UseRelativeVelocity = false;
    // Of the last contact, for designers and listeners.
    float LastRelativeVelocity = 0.0f;
    float LastDamageForce = 0.0f;
    bool TakeCollisionDamage = false;
    float CollisionDamage = 5.0f;

    virtual void OnCollisionEvent(const engine::Collision& collision);

    void Start() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    engine::Ref<Damageable> ownDamageable;
};

}  // namespace Vexa
