#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/math/color.h"

namespace engine {
class Canvas;
class CanvasGroup;
class GameObject;
class Image;
class RectTransform;
}  // namespace engine

namespace Vexa {

// Covers the headset view with a flat colour and uncovers it again, smoothly, through a small
// world-space canvas it builds just in front of the main camera. Fading in brings the colour in
// (the view becomes covered); fading out takes it away. After every scene load it covers the
// view and fades out after a delay.
class ScreenFader : public engine::Behaviour {
public:
    bool FadeOnSceneLoaded = true;
    engine::Color FadeColor{0.0f, 0.0f, 0.0f, 1.0f};
    float FadeInSpeed = 6.0f;   // opacity per second; the teleport sets its own
    float FadeOutSpeed = 6.0f;  // opacity per second
    float SceneFadeInDelay = 1.0f;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    virtual void DoFadeOut();
    virtual void SetFadeLevel(float level);
    virtual void DoFadeIn();

    // The cover's opacity (0 when there is no cover).
    float FadeLevel() const;
    engine::GameObject* Cover() const { return fadeObject_.Get(); }

protected:
    // Applies a level at once.
    virtual void ApplyFadeLevel(float level);
    // Builds the cover at creation.
    virtual void BuildFadeCanvas();

private:
    engine::Routine FadeRoutine(float from, float to);
    engine::Routine FadeOutAfterDelay();
    void StartFade(float to);
    void OnSceneLoaded();

    engine::Ref<engine::GameObject> fadeObject_;
    engine::Ref<engine::RectTransform> fadeObjectRect_;
    engine::Ref<engine::Canvas> fadeCanvas_;
    engine::Ref<engine::CanvasGroup> canvasGroup_;
    engine::Ref<engine::Image> fadeImage_;
    engine::RoutineHandle fadeRoutine_;
    engine::SubscriptionId sceneLoadedSub_ = 0;
    std::string faderObjectName_ = "ScreenFader";
};

}  // namespace Vexa
