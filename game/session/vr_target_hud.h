#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/world_local.h"
#include "engine/ui/graphic.h"

namespace Vexa {

// The head-up panel of the enemy last hit: its name and an eased health bar, floating in front
// of the player's face, hidden a few seconds after the last hit.
class VRTargetHUD : public engine::Behaviour {
public:
    // The visible panel. Keep it a child of this object: hiding this object would stop the HUD.
    engine::Ref<engine::GameObject> uiContainer;
    engine::Ref<engine::Text> enemyNameText;
    engine::Ref<engine::Image> healthBarFill;
    float displayDuration = 5.0f;
    float distanceFromFace = 2.5f;
    float smoothSpeed = 5.0f;
    // When unset, the object tagged "MainCamera" at the first frame.
    engine::Ref<engine::Transform> headsetCamera;

    static engine::WorldInstance<VRTargetHUD> Instance;

    // Called by an enemy on every hit it takes. A killing hit (health 0 or less) hides the panel
    // on the next frame.
    void RegisterHit(const std::string& name, float health, float maxHealth);
    bool IsVisible() const { return isVisible; }

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    float hideTimer = 0.0f;
    bool isVisible = false;
    float targetFill = 0.0f;
};

}  // namespace Vexa
