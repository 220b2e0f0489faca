/*
 * Refreshes the wrist canvases mostly by polling: each Update reads health, mana and the clock,
 * writes them to the bars and the label, and turns the canvases to the headset. The score is the
 * exception: it arrives through UpdateScoreDisplay, and Start fetches the current one once. Health
 * and the clock are public fields that the code here reads but does not change. Every reference
 * may be unset; the part that depends on it is then left out.
 */
#include "game/session/vr_wrist_display_manager.h"

#include <cmath>

#include "engine/core/format.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/scene/type_registry.h"
#include "game/attacks/vr_mana_attacks.h"
#include "game/session/vr_game_manager.h"

namespace Vexa {

engine::WorldInstance<VRWristDisplayManager> VRWristDisplayManager::Instance;

void VRWristDisplayManager::Awake() {
    Instance = this;
}

void VRWristDisplayManager::Start() {
    // An assigned manager wins over the search. If none is found either, the mana bar keeps the
    // fill it has.
    if (!attackManager) attackManager = engine::FindObjectOfType<VRSpecialAttackManager>();
    // Without this the label would show its scene text until the next call with a score.
    if (VRGameManager* manager = VRGameManager::Instance.Get()) {
        UpdateScoreDisplay(manager->currentScore());
    }
}

void VRWristDisplayManager::UpdateScoreDisplay(int score) {
    // 1250 is shown as 001250.
    if (engine::Text* text = scoreText.Get()) text->SetText(engine::Format("{0:D6}", score));
}

void VRWristDisplayManager::Update() {
    if (engine::Image* bar = healthBarFill.Get()) {
        // Health above the maximum shows as a full bar, health below zero as an empty one.
        bar->SetFillAmount(engine::Mathf::Clamp01(currentHealth / maxHealth));
    }
    if (engine::Image* bar = manaBarFill.Get()) {
        if (const VRSpecialAttackManager* mana = attackManager.Get()) {
            bar->SetFillAmount(engine::Mathf::Clamp01(mana->currentMana / mana->maxMana));
        }
    }
    if (engine::Text* text = timerText.Get()) {
        const int minutes = engine::Mathf::FloorToInt(gameTimer / 60.0f);
        // 125.7 s gives 2 minutes and a remainder of 5.7, shown as 02:05. Both parts round down,
        // so the last fraction of a second already reads 00:00.
        const int seconds = engine::Mathf::FloorToInt(std::fmod(gameTimer, 60.0f));
        // Written once a second rather than every frame; again if something else overwrote it.
        if (minutes != shownMinutes_ || seconds != shownSeconds_ || text->GetText() != shown_) {
            // The text is kept as well as the two numbers, because the check above compares it
            // with the label to notice a change made elsewhere.
            shown_ = engine::Format("{0:00}:{1:00}", minutes, seconds);
            shownMinutes_ = minutes;
            shownSeconds_ = seconds;
            text->SetText(shown_);
        }
    }
    const engine::Transform* head = headsetCamera.Get();
    // Has to stay below the bars and the timer, which work without a headset; only the turning of
    // the canvases needs one.
    if (!head) return;
    for (const engine::Ref<engine::Transform>& canvas : {leftWristCanvas, rightWristCanvas}) {
        if (engine::Transform* t = canvas.Get()) {
            // The direction runs from the canvas to the head, so the forward axis points at the
            // player, the reverse of VRTargetHUD. The turn is set at once, without easing.
            t->SetRotation(engine::Quaternion::LookRotation(head->Position() - t->Position()));
        }
    }
}

VEXA_COMPONENT(VRWristDisplayManager, engine::Behaviour) {
    type.Field("attackManager", &VRWristDisplayManager::attackManager)
        .Doc("",
             "source of the mana values; when unset, any one found in the scene at the first frame")
        .Field("headsetCamera", &VRWristDisplayManager::headsetCamera)
        .Doc("", "the canvases turn toward it")
        .Field("leftWristCanvas", &VRWristDisplayManager::leftWristCanvas)
        .Doc("", "the two wrist canvases")
        .Field("rightWristCanvas", &VRWristDisplayManager::rightWristCanvas)
        .Doc("", "the two wrist canvases")
        .Field("healthBarFill", &VRWristDisplayManager::healthBarFill)
        .Doc("", "health bar")
        .Field("scoreText", &VRWristDisplayManager::scoreText)
        .Doc("", "score")
        .Field("manaBarFill", &VRWristDisplayManager::manaBarFill)
        .Doc("", "mana bar")
        .Field("timerText", &VRWristDisplayManager::timerText)
        .Doc("", "countdown")
        .Field("currentHealth", &VRWristDisplayManager::currentHealth)
        .Doc("", "pushed by the player's health")
        .Field("maxHealth", &VRWristDisplayManager::maxHealth)
        .Doc("", "denominator of the health bar")
        .Field("gameTimer", &VRWristDisplayManager::gameTimer)
        .Doc("s",
             "session time left; set and counted down by the session manager, raised by the time "
             "crystal")
        .Operation("UpdateScoreDisplay", &VRWristDisplayManager::UpdateScoreDisplay);
}

}  // namespace Vexa
