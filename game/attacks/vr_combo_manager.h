#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/world_local.h"
#include "engine/scene/assets.h"
#include "engine/ui/graphic.h"

namespace Vexa {

// Counts the player's consecutive hits into a combo: each hit raises the damage multiplier every
// enemy applies, a pause longer than the expiry time ends the combo, and a designer's recipe (the
// latest hit kinds) fires a finisher: bonus score, a strong hit on the enemy looked at, an
// effect, haptics on both hands and a sound.
class VRComboManager : public engine::Behaviour {
public:
    enum class HitType { LeftPunch = 0, RightPunch = 1, Kick = 2 };

    struct ComboRecipe {
        std::string name;
        std::vector<HitType> sequence;  // oldest first
        float damageBonus = 0.0f;
        int scoreReward = 0;
        engine::Ref<engine::GameObject> visualEffect;
        engine::Ref<engine::AudioClip> audioEffect;
    };

    float comboExpiryTime = 1.5f;
    int currentComboCount = 0;
    float damageMultiplier = 1.0f;  // 1 + 0.1 per hit of the running combo
    std::vector<ComboRecipe> recipes;
    engine::Ref<engine::Text> comboText;
    float finisherVibrationStrength = 1.0f;
    float finisherVibrationDuration = 0.3f;

    static engine::WorldInstance<VRComboManager> Instance;

    // Called by the punch and kick volumes before they deal their damage, so that hit already
    // carries the raised multiplier.
    void RegisterHit(HitType hit);
    void ResetCombo();
    const std::vector<HitType>& HitHistory() const { return hitHistory; }

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void CheckRecipes();
    bool MatchesRecipe(const ComboRecipe& recipe) const;
    void ExecuteCombo(const ComboRecipe& recipe);
    void UpdateComboText();

    std::vector<HitType> hitHistory;
    float lastHitTime = 0.0f;
};

}  // namespace Vexa
