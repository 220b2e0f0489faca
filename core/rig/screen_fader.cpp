/*
 * Covers the view with a coloured image held just in front of the main camera and changes its
 * opacity over time. Awake builds the cover once, and fade requests go through StartFade, which
 * replaces the running fade with a routine stepping the canvas group's alpha once a frame. A scene
 * load covers the view directly and uncovers it after a delay. Alpha runs from 0, clear, to 1,
 * covered, and is the only record of the current level.
 */
#include "core/rig/screen_fader.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace Vexa {

using engine::Vector2;
using engine::Vector3;

VEXA_COMPONENT(ScreenFader, engine::Behaviour) {
    type.Field("FadeOnSceneLoaded", &ScreenFader::FadeOnSceneLoaded)
        .Doc("", "cover the view at each scene load and fade out after a delay")
        .Field("FadeColor", &ScreenFader::FadeColor)
        .Doc("", "colour of the cover")
        .Field("FadeInSpeed", &ScreenFader::FadeInSpeed)
        .Doc("1/s", "speed of covering; the teleport overwrites it")
        .Field("FadeOutSpeed", &ScreenFader::FadeOutSpeed)
        .Doc("1/s", "speed of uncovering")
        .Field("SceneFadeInDelay", &ScreenFader::SceneFadeInDelay)
        .Doc("s", "wait after a scene load before uncovering")
        .Operation("DoFadeIn", &ScreenFader::DoFadeIn)
        .Operation("DoFadeOut", &ScreenFader::DoFadeOut)
        .Operation("SetFadeLevel", &ScreenFader::SetFadeLevel);
}

void ScreenFader::Awake() {
    BuildFadeCanvas();
}

void ScreenFader::OnEnable() {
    // The callback captures this, so OnDisable has to remove the subscription, and a disabled
    // fader ignores scene loads.
    sceneLoadedSub_ = engine::SceneManager::OnSceneLoaded().Subscribe(
        this, [this](const engine::Scene&, engine::LoadSceneMode) { OnSceneLoaded(); });
}

void ScreenFader::OnDisable() {
    engine::SceneManager::OnSceneLoaded().Unsubscribe(sceneLoadedSub_);
    sceneLoadedSub_ = 0;
}

void ScreenFader::BuildFadeCanvas() {
    if (fadeObject_) return;
    // The search includes inactive objects because a cover at level 0 is switched off and would
    // otherwise be missed.
    if (auto* canvas = GetComponentInChildren<engine::Canvas>(true);
        canvas && canvas->gameObject().Name() == faderObjectName_) {
        // The object already carries a cover. Only this second fader goes: the object is
        // usually the main camera of the rig, which must stay.
        engine::Object::Destroy(this);
        return;
    }
    engine::Transform* camera = nullptr;
    if (engine::Camera* main = engine::Camera::Main()) {
        camera = &main->transform();
    } else if (engine::GameObject* tagged = engine::GameObject::FindWithTag("MainCamera")) {
        camera = &tagged->transform();
    }
    engine::GameObject* cover = engine::GameObject::Create(faderObjectName_);
    fadeObject_ = cover;
    cover->transform().SetParent(camera, false);
    cover->transform().SetLocalPosition(Vector3(0.0f, 0.0f, 0.03f));
    cover->transform().SetLocalEulerAngles(Vector3::zero);

    auto* canvas = cover->AddComponent<engine::Canvas>();
    canvas->SetMode(engine::RenderMode::WorldSpace);
    canvas->SetSortingOrder(100);
    fadeCanvas_ = canvas;
    auto* group = cover->AddComponent<engine::CanvasGroup>();
    group->SetInteractable(false);
    canvasGroup_ = group;
    auto* image = cover->AddComponent<engine::Image>();
    image->SetColor(FadeColor);
    // The cover lies between the eye and the interface, so it must not catch pointer rays.
    image->SetRaycastTarget(false);
    fadeImage_ = image;

    auto* rect = cover->AddComponent<engine::RectTransform>();
    rect->SetAnchorMin(Vector2(1.0f, 0.0f));
    rect->SetAnchorMax(Vector2(0.0f, 1.0f));
    rect->SetPivot(Vector2(0.5f, 0.5f));
    rect->SetSizeDelta(Vector2(0.2f, 0.2f));
    fadeObjectRect_ = rect;
    cover->transform().SetLocalScale(Vector3(2.0f, 2.0f, 0.0f));
}

float ScreenFader::FadeLevel() const {
    return canvasGroup_ ? canvasGroup_->Alpha() : 0.0f;
}

// The cover is active only while it shows something: it is switched on before the alpha is set and
// off again at exactly 0. Routines run on the fader, not on the cover, so switching the cover off
// does not stop a fade.
void ScreenFader::ApplyFadeLevel(float level) {
    if (!canvasGroup_) return;
    if (fadeObject_ && !fadeObject_->ActiveSelf()) fadeObject_->SetActive(true);
    canvasGroup_->SetAlpha(level);
    if (level == 0.0f && fadeObject_) fadeObject_->SetActive(false);
}

// The old fade is stopped first, or two routines would write the alpha in turn. The new one begins
// at the current alpha, so reversing at 0.4 goes on from 0.4 without a jump.
void ScreenFader::StartFade(float to) {
    StopRoutine(fadeRoutine_);
    if (!canvasGroup_) return;
    fadeRoutine_ = StartRoutine(FadeRoutine(canvasGroup_->Alpha(), to));
}

void ScreenFader::DoFadeIn() {
    StartFade(1.0f);
}

void ScreenFader::DoFadeOut() {
    StartFade(0.0f);
}

void ScreenFader::SetFadeLevel(float level) {
    StartFade(level);
}

// Moves the level linearly: with a FadeOutSpeed of 2, going from 1 to 0 takes half a second, or 36
// frames at 72 per second.
engine::Routine ScreenFader::FadeRoutine(float from, float to) {
    ApplyFadeLevel(from);
    float level = from;
    while (level != to) {
        const float dt = engine::Time::DeltaTime();
        // The min and max land exactly on the goal, which the loop's comparison and the switch-off
        // at 0 both rely on.
        level = to > from ? std::min(to, level + FadeInSpeed * dt)
                          : std::max(to, level - FadeOutSpeed * dt);
        ApplyFadeLevel(level);
        co_await engine::WaitForEndOfFrame();
    }
    co_await engine::WaitForEndOfFrame();
    ApplyFadeLevel(to);
}

engine::Routine ScreenFader::FadeOutAfterDelay() {
    co_await engine::WaitForSeconds(SceneFadeInDelay);
    DoFadeOut();
}

// Sets the level directly instead of fading, so the new scene does not show before the cover is
// up.
void ScreenFader::OnSceneLoaded() {
    if (!FadeOnSceneLoaded || !fadeObject_) return;
    ApplyFadeLevel(FadeColor.a);
    StartRoutine(FadeOutAfterDelay());
}

}  // namespace Vexa
