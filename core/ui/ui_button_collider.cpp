/*
 * Counts the marked colliders inside the trigger box and, once per frame, turns that count into
 * key movement and button clicks. The trigger callbacks only change the count, so a touch that
 * enters and leaves between two updates clicks nothing. Awake has to run first, as it finds the
 * button and the box.
 */
#include "core/ui/ui_button_collider.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/physics/box_collider.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/controls.h"

namespace Vexa {

using engine::Vector3;

void UIButtonCollider::Awake() {
    button_ = GetComponentInParent<engine::Button>();
    box_ = GetComponent<engine::BoxCollider>();
    // Kept now because Update shifts the centre; read later, a half-pressed position would pass
    // for the resting one.
    if (const engine::BoxCollider* box = box_.Get()) boxCenterZ_ = box->Center().z;
}

void UIButtonCollider::OnTriggerEnter(engine::Collider& other) {
    if (other.GetComponent<UITrigger>()) ++inside_;
}

void UIButtonCollider::OnTriggerExit(engine::Collider& other) {
    if (other.GetComponent<UITrigger>()) --inside_;
}

// Covers the fraction t of the remaining distance, so the movement slows towards its end: from 0
// to 0.01 with t = 0.15 the key reaches 0.0015, then 0.002775.
void UIButtonCollider::MoveKey(float keyZ, float boxZ, float t) {
    if (engine::Transform* key = transform().Parent()) {
        const Vector3 p = key->LocalPosition();
        key->SetLocalPosition(Vector3::Lerp(p, {p.x, p.y, keyZ}, t));
    }
    if (engine::BoxCollider* box = box_.Get()) {
        const Vector3 c = box->Center();
        box->SetCenter(Vector3::Lerp(c, {c.x, c.y, boxZ}, t));
    }
}

void UIButtonCollider::Update() {
    // Clamped so that a long frame lands on the target instead of overshooting: 0.1 s x 15 gives
    // 1.5, used as 1.
    const float t = engine::Mathf::Clamp01(engine::Time::DeltaTime() * PressInSpeed);
    if (inside_ <= 0) {
        if (AnimateKey) MoveKey(0.0f, boxCenterZ_, t);
        clickCount_ = 0;
        readyToClick_ = true;
        return;
    }
    // The box moves out as the key moves in, so it stays where the finger is.
    if (AnimateKey) MoveKey(PressedInZValue, boxCenterZ_ - PressedInZValue, t);
    const float now = engine::Time::CurrentTime();
    if (CanBeHeldDown && !readyToClick_) {
        // The count is 1 only between the first click and the first repeat.
        const float delay = clickCount_ == 1 ? InitialHoldDownDelay : HoldDownDelay;
        // Frame times are sums of float steps: a repeat due at 0.5 s must land on that frame.
        if (now - lastClickTime_ >= delay - static_cast<float>(engine::TimeState::kEpsilon)) {
            readyToClick_ = true;
        }
    }
    // Tested after the block above, so a repeat that falls due clicks in the same frame. With
    // CanBeHeldDown off, only a release sets the flag again.
    if (readyToClick_) {
        if (engine::Button* button = button_.Get()) button->onClick.Invoke();
        ++clickCount_;
        lastClickTime_ = now;
        readyToClick_ = false;
    }
}

VEXA_COMPONENT(UITrigger, engine::Component) {}

VEXA_COMPONENT(UIButtonCollider, engine::Behaviour) {
    type.Field("CanBeHeldDown", &UIButtonCollider::CanBeHeldDown)
        .Doc("", "repeat the click while pressed")
        .Field("InitialHoldDownDelay", &UIButtonCollider::InitialHoldDownDelay)
        .Doc("s", "wait after the first click before the first repeat")
        .Field("HoldDownDelay", &UIButtonCollider::HoldDownDelay)
        .Doc("s", "wait between later repeats")
        .Field("AnimateKey", &UIButtonCollider::AnimateKey)
        .Doc("", "move the key in and out")
        .Field("PressedInZValue", &UIButtonCollider::PressedInZValue)
        .Doc("m", "the key's local Z when pressed (0 when released)")
        .Field("PressInSpeed", &UIButtonCollider::PressInSpeed)
        .Doc("", "speed factor of the key movement");
}

}  // namespace Vexa
