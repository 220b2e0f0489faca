/*
 * Moves a button between two local heights and raises one event at each end. The trigger callbacks
 * keep lists of the hands and UI triggers inside the button, and each frame Update asks IsPressed
 * about them, moves the button by code or leaves it to the spring, clamps it and then looks for a
 * click. The events depend on the height reached and not on the press itself, so a button pushed
 * down by physics clicks as well.
 */
#include "core/props/push_button.h"

#include <algorithm>

#include "core/grab/grabber.h"
#include "core/ui/ui_button_collider.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/spring_joint.h"
#include "engine/scene/assets.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

VEXA_COMPONENT(Button, engine::Behaviour) {
    type.Field("MinLocalY", &Button::MinLocalY)
        .Doc("local units", "local y of the down position")
        .Field("MaxLocalY", &Button::MaxLocalY)
        .Doc("local units", "local y of the up position")
        .Field("ClickTolerance", &Button::ClickTolerance)
        .Doc("local units", "distance from an end that counts as reaching it")
        .Field("AllowPhysicsForces", &Button::AllowPhysicsForces)
        .Doc("", "leave the body non-kinematic so that physics can move the lever")
        .Field("ButtonClick", &Button::ButtonClick)
        .Doc("", "sound of the down event")
        .Field("ButtonClickUp", &Button::ButtonClickUp)
        .Doc("", "sound of the up event")
        .Field("onButtonDown", &Button::onButtonDown)
        .Doc("", "raised on the down event")
        .Field("onButtonUp", &Button::onButtonUp)
        .Doc("", "raised on the up event");
}

namespace {

// One object can enter more than once, for example through several colliders, and a null means
// that the collider carries no such component. Keeping entries unique lets a single exit remove
// the item.
template <class T>
void AddOnce(std::vector<engine::Ref<T>>& list, T* item) {
    if (item && std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

template <class T>
void Remove(std::vector<engine::Ref<T>>& list, T* item) {
    // Destroyed entries go too: they can press nothing.
    std::erase_if(list, [item](const engine::Ref<T>& r) { return !r || r.Get() == item; });
}

}  // namespace

void Button::Start() {
    buttonSpring = GetComponent<engine::SpringJoint>();
    buttonBody = GetComponent<engine::Rigidbody>();
    if (!AllowPhysicsForces && buttonBody) buttonBody->SetIsKinematic(true);
    engine::Vector3 local = transform().LocalPosition();
    local.y = MaxLocalY;
    transform().SetLocalPosition(local);
    buttonAudio = GetComponent<engine::AudioSource>();
}

void Button::OnTriggerEnter(engine::Collider& other) {
    AddOnce(grabbersInButton, other.GetComponent<Grabber>());
    AddOnce(uiTriggersInButton, other.GetComponent<UITrigger>());
}

void Button::OnTriggerExit(engine::Collider& other) {
    Remove(grabbersInButton, other.GetComponent<Grabber>());
    Remove(uiTriggersInButton, other.GetComponent<UITrigger>());
}

engine::Vector3 Button::GetButtonUpPosition() {
    const engine::Vector3 local = transform().LocalPosition();
    return {local.x, MaxLocalY, local.z};
}

engine::Vector3 Button::GetButtonDownPosition() {
    const engine::Vector3 local = transform().LocalPosition();
    return {local.x, MinLocalY, local.z};
}

// The references are tested one by one because an object destroyed inside the button may leave its
// entry in the list.
bool Button::IsPressed() const {
    for (const auto& trigger : uiTriggersInButton)
        if (trigger) return true;
    // A hand that holds something does not press.
    for (const auto& hand : grabbersInButton)
        if (hand && !hand->HoldingItem()) return true;
    return false;
}

void Button::Update() {
    buttonDownPosition = GetButtonDownPosition();
    buttonUpPosition = GetButtonUpPosition();
    const bool pressed = IsPressed();
    if (pressed || !AllowPhysicsForces) {
        const engine::Vector3 goal = pressed ? buttonDownPosition : buttonUpPosition;
        const engine::Vector3 local = transform().LocalPosition();
        // The step is a share of the distance still left, and the clamp stops a long frame from
        // carrying the button past its goal. With 0.1 units left and t = 0.25 it moves 0.025, so
        // it nears the end ever more slowly and ClickTolerance decides when it has arrived.
        const float t = std::clamp(buttonSpeed * engine::Time::DeltaTime(), 0.0f, 1.0f);
        transform().SetLocalPosition(local + (goal - local) * t);
        // The spring is optional: a button without one works on code alone.
        if (buttonSpring) buttonSpring->SetSpring(0.0f);
    } else if (buttonSpring) {
        // The force is given back only when nothing presses and physics is allowed; until then it
        // stays at 0 so that the spring does not pull against the movement made above.
        buttonSpring->SetSpring(springForce);
    }

    const float y = transform().LocalPosition().y;
    if (y < MinLocalY) {
        transform().SetLocalPosition(buttonDownPosition);
    } else if (y > MaxLocalY) {
        transform().SetLocalPosition(buttonUpPosition);
    }

    // The height is read again because the clamp may have changed it. isClicked makes each event
    // fire once per arrival: after a down event the button must come within the tolerance of the
    // top before it can click again.
    const float now = transform().LocalPosition().y;
    if (now - buttonDownPosition.y <= ClickTolerance && !isClicked) {
        isClicked = true;
        OnButtonDown();
    }
    if (buttonUpPosition.y - now <= ClickTolerance && isClicked) {
        isClicked = false;
        OnButtonUp();
    }
}

void Button::Play(const engine::Ref<engine::AudioClip>& clip) {
    if (!buttonAudio || !clip) return;
    // Both sounds share one source, so the clip has to be set before each Play, and a new sound
    // takes the place of one still running.
    buttonAudio->SetClip(clip);
    buttonAudio->Play();
}

void Button::OnButtonDown() {
    Play(ButtonClick);
    onButtonDown.Invoke();
}

void Button::OnButtonUp() {
    Play(ButtonClickUp);
    onButtonUp.Invoke();
}

}  // namespace Vexa
