/*
 * Turns a stream of hits into a running count, a damage multiplier and, when a recipe matches, a
 * finisher. RegisterHit is the way in: it stamps the time, raises count and multiplier, extends
 * the history, and then lets CheckRecipes compare that history with the recipes. A combo ends
 * through ResetCombo, called by Update after too long a pause or by ExecuteCombo once its finisher
 * is done. The multiplier is public state that enemies read while taking damage, so the order of
 * raising, striking and resetting decides how hard a hit lands.
 */
#include "game/attacks/vr_combo_manager.h"

#include <algorithm>

#include "core/input/input_bridge.h"
#include "engine/audio/audio_source.h"
#include "engine/core/debug.h"
#include "engine/core/format.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/type_registry.h"
#include "game/enemies/vr_enemy_ai.h"
#include "game/session/vr_game_manager.h"

namespace Vexa {

using HitType = VRComboManager::HitType;
using ComboRecipe = VRComboManager::ComboRecipe;

engine::WorldInstance<VRComboManager> VRComboManager::Instance;

void VRComboManager::Awake() {
    Instance = this;
}

void VRComboManager::Start() {
    // Sets the label from the starting count, so text left in it by the scene does not show before
    // the first hit.
    UpdateComboText();
}

void VRComboManager::Update() {
    // The comparison is strict: with 1.5 s allowed, a gap of exactly 1.5 s keeps the combo. The
    // history check spares an idle manager a reset every frame.
    if (!hitHistory.empty() && engine::Time::CurrentTime() - lastHitTime > comboExpiryTime) {
        ResetCombo();
    }
}

void VRComboManager::RegisterHit(HitType hit) {
    lastHitTime = engine::Time::CurrentTime();
    ++currentComboCount;
    // Raised before the recipes are checked, so a finisher gets the multiplier of the hit that
    // completes it: 1.5 on the fifth hit. If a recipe fires, the multiplier is back at 1 when
    // RegisterHit returns.
    damageMultiplier = 1.0f + 0.1f * static_cast<float>(currentComboCount);
    hitHistory.push_back(hit);
    CheckRecipes();
    UpdateComboText();
}

void VRComboManager::CheckRecipes() {
    for (const ComboRecipe& recipe : recipes) {
        // List order is priority: the first match fires and the rest are not tried. Returning at
        // once also keeps the loop from using a list that the finisher may have changed.
        if (!MatchesRecipe(recipe)) continue;
        // A copy: the finisher's hit may reach code that edits the recipe list.
        const ComboRecipe fired = recipe;
        ExecuteCombo(fired);
        hitHistory.clear();
        return;
    }
}

bool VRComboManager::MatchesRecipe(const ComboRecipe& recipe) const {
    const std::vector<HitType>& sequence = recipe.sequence;
    // Keeps the iterator subtraction below from reaching before the start of the history. With
    // four hits and a sequence of three, the comparison starts at the second hit. An empty
    // sequence compares equal to any history, so such a recipe fires on every hit that gets as far
    // as it in the list.
    if (sequence.size() > hitHistory.size()) return false;
    return std::equal(sequence.begin(), sequence.end(), hitHistory.end() - sequence.size());
}

void VRComboManager::ExecuteCombo(const ComboRecipe& recipe) {
    engine::Debug::Log(engine::Format("<color=gold>[COMBO EXECUTED]</color> {0} | Bonus Score: {1}",
                                      recipe.name, recipe.scoreReward),
                       this);
    if (VRGameManager* session = VRGameManager::Instance.Get())
        session->AddScore(recipe.scoreReward);

    const engine::GameObject* camera = engine::GameObject::FindWithTag("MainCamera");
    // Without a tagged camera the finisher is aimed from the manager's own position and direction.
    const engine::Transform& eye = camera ? camera->transform() : transform();
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(eye.Position(), eye.Forward(), hit, 6.0f)) {
        engine::Collider* collider = hit.collider.Get();
        VREnemyAI* enemy = collider && collider->CompareTag("Enemy")
                               ? collider->gameObject().GetComponent<VREnemyAI>()
                               : nullptr;
        if (enemy) {
            // TakeDamage applies the combo multiplier on top: a bonus of 1 on the fifth hit deals
            // 60 times 1.5, which is 90.
            enemy->TakeDamage(recipe.damageBonus * 60.0f);
            if (const engine::GameObject* effect = recipe.visualEffect.Get()) {
                engine::Object::Destroy(
                    engine::Instantiate(*effect, hit.point,
                                        engine::Quaternion::LookRotation(hit.normal)),
                    3.0f);
            }
        }
    }

    // The scene's own bridge only: a finisher must not make one appear.
    if (engine::FindObjectOfType<InputBridge>()) {
        if (InputBridge* bridge = InputBridge::Instance()) {
            bridge->VibrateController(1.0f, finisherVibrationStrength, finisherVibrationDuration,
                                      ControllerHandSide::Left);
            bridge->VibrateController(1.0f, finisherVibrationStrength, finisherVibrationDuration,
                                      ControllerHandSide::Right);
        }
    }
    if (recipe.audioEffect) {
        engine::AudioSource::PlayClipAtPoint(recipe.audioEffect, transform().Position());
    }
    // Must stay after TakeDamage, or the finisher would land with a multiplier of 1.
    ResetCombo();
}

// lastHitTime may keep its old value, because Update ignores it while the history is empty and the
// next hit overwrites it.
void VRComboManager::ResetCombo() {
    currentComboCount = 0;
    damageMultiplier = 1.0f;
    hitHistory.clear();
    UpdateComboText();
}

void VRComboManager::UpdateComboText() {
    engine::Text* label = comboText.Get();
    if (!label) return;
    label->SetText(currentComboCount <= 0 ? std::string()
                                          : engine::Format("x{0}", currentComboCount));
    // The label goes from white to red over ten hits: five give green and blue of 0.5, and from
    // ten on it stays fully red while the multiplier keeps growing.
    const float a = std::clamp(static_cast<float>(currentComboCount) / 10.0f, 0.0f, 1.0f);
    label->SetColor(engine::Color(1.0f, 1.0f - a, 1.0f - a, 1.0f));
}

VEXA_ENUM(VRComboManager::HitType, {"LeftPunch", 0}, {"RightPunch", 1}, {"Kick", 2});

VEXA_RECORD(ComboRecipe) {
    type.Field("name", &ComboRecipe::name)
        .Doc("", "shown in the log when the combo fires")
        .Field("sequence", &ComboRecipe::sequence)
        .Doc("", "the hit kinds, oldest first, that the latest hits must end with")
        .Field("damageBonus", &ComboRecipe::damageBonus)
        .Doc("", "the finisher deals 60 times this to the enemy in view")
        .Field("scoreReward", &ComboRecipe::scoreReward)
        .Doc("", "points added when the combo fires")
        .Field("visualEffect", &ComboRecipe::visualEffect)
        .Doc("", "created where the finisher lands")
        .Field("audioEffect", &ComboRecipe::audioEffect)
        .Doc("", "played when the combo fires");
}

VEXA_COMPONENT(VRComboManager, engine::Behaviour) {
    type.Field("comboExpiryTime", &VRComboManager::comboExpiryTime)
        .Doc("s", "a combo ends when no hit comes for longer than this")
        .Field("currentComboCount", &VRComboManager::currentComboCount)
        .Doc("", "hits in the running combo (public)")
        .Field("damageMultiplier", &VRComboManager::damageMultiplier)
        .Doc("", "factor read by every enemy's TakeDamage (public)")
        .Field("recipes", &VRComboManager::recipes)
        .Doc("", "finisher recipes, tried in list order")
        .Field("comboText", &VRComboManager::comboText)
        .Doc("", "shows the count")
        .Field("finisherVibrationStrength", &VRComboManager::finisherVibrationStrength)
        .Doc("", "amplitude of the finisher's haptic pulse")
        .Field("finisherVibrationDuration", &VRComboManager::finisherVibrationDuration)
        .Doc("s", "length of the finisher's haptic pulse")
        .Operation("ResetCombo", &VRComboManager::ResetCombo);
}

}  // namespace Vexa
