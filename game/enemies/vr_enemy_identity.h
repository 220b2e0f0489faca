#pragma once

#include <string>
#include <string_view>

#include "engine/core/behaviour.h"
#include "engine/core/component.h"

namespace Vexa {

class VREnemyAI;

// An enemy's display name, shown on the target display; naming it renames its object too, with
// the object's instance number so that two "Alpha"s stay apart in the hierarchy.
class VREnemyIdentity : public engine::Component {
public:
    std::string enemyName;

    void AssignName(std::string name);
};

// Turns a hit by a spell object (tagged with its attack's name) into damage on the enemy of the
// same object.
class EnemyHealthHandler : public engine::Behaviour {
public:
    std::string enemyName = "Predator";  // for the log line only

    // The damage a spell object of this tag deals; 0 for a tag that is no spell.
    static float SpellDamage(std::string_view tag);

    void Awake() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void ApplySpellHit(engine::GameObject& source);

    engine::Ref<VREnemyAI> enemy;
};

}  // namespace Vexa
