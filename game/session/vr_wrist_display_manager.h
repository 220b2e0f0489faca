#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/transform.h"
#include "engine/core/world_local.h"
#include "engine/ui/graphic.h"

namespace Vexa {

class VRSpecialAttackManager;

// The canvases on the player's wrists: health and mana bars, the score and the countdown. It also
// holds the session clock: gameTimer is what the session manager counts down.
class VRWristDisplayManager : public engine::Behaviour {
public:
    // Source of the mana values; when unset, any one in the scene at the first frame.
    engine::Ref<VRSpecialAttackManager> attackManager;
    engine::Ref<engine::Transform> headsetCamera;
    engine::Ref<engine::Transform> leftWristCanvas;
    engine::Ref<engine::Transform> rightWristCanvas;
    engine::Ref<engine::Image> healthBarFill;
    engine::Ref<engine::Text> scoreText;
    engine::Ref<engine::Image> manaBarFill;
    engine::Ref<engine::Text> timerText;
    float currentHealth = 100.0f;  // pushed by the player's health
    float maxHealth = 100.0f;
    float gameTimer = 300.0f;  // seconds left in the session

    static engine::WorldInstance<VRWristDisplayManager> Instance;

    // Six digits, zero-padded; longer scores are shown in full.
    void UpdateScoreDisplay(int score);

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    // What the timer label was last given.
    std::string shown_;
    int shownMinutes_ = 0;
    int shownSeconds_ = 0;
};

}  // namespace Vexa
