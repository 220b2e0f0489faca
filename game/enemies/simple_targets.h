#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/ui/controls.h"

namespace Vexa {

// A stand-alone practice target with a health bar: every projectile that touches it takes 25.
class SimpleEnemy : public engine::Behaviour {
public:
    float health = 100.0f;
    engine::Ref<engine::Slider> healthSlider;
    engine::Ref<engine::GameObject> deathEffect;

    void TakeDamage(float amount);

    void Start() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void HitBy(const engine::GameObject& source);
};

// A straight-flying enemy shot. It deals no damage itself (the player's body volumes count
// colliders tagged "EnemyAttack"); it removes itself on the player or on level geometry.
class VREnemyProjectile : public engine::Behaviour {
public:
    float speed = 10.0f;
    float lifetime = 5.0f;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace Vexa
