/*
 * Shows the name and health of the last enemy hit on a panel that trails the player's view.
 * RegisterHit sets the name, records the target fill and the time left, and opens the panel.
 * Update does the rest over the following frames: it runs the timer down, closes the panel, moves
 * it and eases the bar. Both share isVisible, which has to change together with the container's
 * active flag.
 */
#include "game/session/vr_target_hud.h"

#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

using engine::Mathf;
using engine::Vector3;

engine::WorldInstance<VRTargetHUD> VRTargetHUD::Instance;

void VRTargetHUD::Awake() {
    Instance = this;
    if (engine::GameObject* container = uiContainer.Get()) container->SetActive(false);
}

void VRTargetHUD::Start() {
    if (headsetCamera) return;
    if (engine::GameObject* camera = engine::GameObject::FindWithTag("MainCamera")) {
        headsetCamera = &camera->transform();
    }
}

void VRTargetHUD::RegisterHit(const std::string& name, float health, float maxHealth) {
    if (!isVisible) {
        isVisible = true;
        if (engine::GameObject* container = uiContainer.Get()) container->SetActive(true);
    }
    if (engine::Text* text = enemyNameText.Get()) text->SetText(name);
    // 30 of 120 health gives 0.25; a hit that takes health below zero clamps to an empty bar.
    targetFill = Mathf::Clamp01(health / maxHealth);
    // Each hit restarts the full duration instead of adding to it. Zero makes the next Update find
    // the timer run out.
    hideTimer = health <= 0.0f ? 0.0f : displayDuration;
}

void VRTargetHUD::Update() {
    const float dt = engine::Time::DeltaTime();
    if (isVisible) {
        hideTimer -= dt;
        if (hideTimer <= 0.0f) {
            isVisible = false;
            if (engine::GameObject* container = uiContainer.Get()) container->SetActive(false);
        }
    }
    // Runs while the panel is hidden too, so it is already near the face when a hit opens it.
    if (const engine::Transform* head = headsetCamera.Get()) {
        engine::Transform& t = transform();
        const Vector3 target =
            head->Position() + head->Forward() * distanceFromFace - Vector3::up * 0.2f;
        const Vector3 position = t.Position();
        // At smoothSpeed 5 a frame of 0.02 s covers a tenth of the remaining way. The clamp makes
        // a frame longer than 0.2 s land on the target instead of overshooting it.
        t.SetPosition(position + (target - position) * Mathf::Clamp01(dt * smoothSpeed));
        // The direction runs from the head to the panel, so the panel's forward axis points away
        // from the player.
        t.SetRotation(engine::Quaternion::LookRotation(t.Position() - head->Position()));
    }
    if (engine::Image* bar = healthBarFill.Get(); bar && isVisible) {
        const float fill = bar->FillAmount();
        // With a frame of 0.02 s the step is 0.2: a bar at 1.0 heading for 0.5 goes to 0.9, then
        // to 0.82.
        bar->SetFillAmount(fill + (targetFill - fill) * Mathf::Clamp01(dt * 10.0f));
    }
}

VEXA_COMPONENT(VRTargetHUD, engine::Behaviour) {
    type.Field("uiContainer", &VRTargetHUD::uiContainer)
        .Doc("", "the visible panel; shown and hidden")
        .Field("enemyNameText", &VRTargetHUD::enemyNameText)
        .Doc("", "enemy name")
        .Field("healthBarFill", &VRTargetHUD::healthBarFill)
        .Doc("", "enemy health bar")
        .Field("displayDuration", &VRTargetHUD::displayDuration)
        .Doc("s", "time the panel stays after a hit")
        .Field("distanceFromFace", &VRTargetHUD::distanceFromFace)
        .Doc("m", "distance in front of the headset")
        .Field("smoothSpeed", &VRTargetHUD::smoothSpeed)
        .Doc("1/s", "easing rate of the panel's movement")
        .Field("headsetCamera", &VRTargetHUD::headsetCamera)
        .Doc("", "when unset, the main camera at the first frame");
}

}  // namespace Vexa
