#pragma once

#include "engine/core/behaviour.h"

namespace engine {
class BoxCollider;
class Button;
}  // namespace engine

namespace Vexa {

// A collider whose object carries this marker (a fingertip) can press physical buttons.
class UITrigger final : public engine::Component {};

// Lets a finger press a world-space UI button physically. It sits on a trigger box on the
// button's key (its parent is the moving key): a UITrigger collider entering the box sinks the
// key in and clicks the button at once, then, while the finger stays, again after
// InitialHoldDownDelay and from then on every HoldDownDelay.
class UIButtonCollider : public engine::Behaviour {
public:
    bool CanBeHeldDown = true;
    float InitialHoldDownDelay = 0.5f;
    float HoldDownDelay = 0.1f;
    bool AnimateKey = true;
    float PressedInZValue = 0.01f;  // the key's local z when pressed in (0 when released)
    float PressInSpeed = 15.0f;

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    int Clicks() const { return clickCount_; }

private:
    void MoveKey(float keyZ, float boxZ, float t);

    engine::Ref<engine::Button> button_;
    engine::Ref<engine::BoxCollider> box_;
    float boxCenterZ_ = 0.0f;
    int inside_ = 0;
    bool readyToClick_ = true;
    int clickCount_ = 0;
    float lastClickTime_ = 0.0f;
};

}  // namespace Vexa
