#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/math/math.h"
#include "engine/scene/assets.h"

namespace engine {
class Collider;
class Collision;
}  // namespace engine

namespace Vexa {

// A spell in flight (a thrown special-attack orb, for instance). Its first contact with anything
// but the player damages the enemy it touched, scores, shows the impact and ends the spell; it
// removes itself after its lifetime otherwise. Magic hits register no combo hit.
class VRMagicProjectile : public engine::Behaviour {
public:
    float baseDamage = 40.0f;
    int scoreOnHit = 25;
    // Multiply by the combo manager's multiplier before dealing the damage. The enemy applies
    // the multiplier once more itself, so a magic hit grows with its square.
    bool useComboMultiplier = true;
    engine::Ref<engine::GameObject> impactPrefab;  // removed 2.5 s after the impact
    engine::Ref<engine::AudioClip> impactSound;
    float autoDestroyTime = 5.0f;

    bool HasHit() const { return hasHit; }

    void Start() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void HandleImpact(engine::GameObject& other, const engine::Vector3& point,
                      const engine::Vector3& normal);

    bool hasHit = false;
};

}  // namespace Vexa
