#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/scene/assets.h"

namespace engine {
class Collider;
}

namespace Vexa {

// A collectable crystal on a trigger volume. An empty hand touching it collects it: by its colour
// it heals the player, refills mana, adds session time, makes the player invulnerable for a while
// or does nothing; then it shows its effect, plays its sound and goes. It is collected once, even
// when two hands (or a hand and the body) reach it in the same step.
class VRCrystal : public engine::Behaviour {
public:
    enum class CrystalType {
        BlueLife = 0,
        PurpleMana = 1,
        WhiteTime = 2,
        YellowInvincibility = 3,
        GreenNothing = 4,
    };

    CrystalType type = CrystalType::BlueLife;
    float rewardAmount = 25.0f;
    engine::Ref<engine::GameObject> collectEffectPrefab;  // left for the effect to remove itself
    engine::Ref<engine::AudioClip> collectSound;

    bool Collected() const { return collected; }

    void OnTriggerEnter(engine::Collider& other) override;

private:
    void Collect();
    void ApplyReward();

    bool collected = false;
};

}  // namespace Vexa
