#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/event_list.h"
#include "engine/core/object.h"
#include "engine/math/vector3.h"

namespace engine {
class AudioClip;
class AudioSource;
class Rigidbody;
class SpringJoint;
}  // namespace engine

namespace Vexa {

class Grabber;
class UITrigger;

// A physical push button: a cap that travels along its parent's local y between an up and a down
// position. An empty hand or a UI trigger in the cap's trigger volume pushes it down; a spring
// (optional) pushes it back up. Reaching the bottom raises the down event, coming back to the top
// the up event, each once per full press.
class Button : public engine::Behaviour {
public:
    float MinLocalY = 0.25f;  // local y of the down position
    float MaxLocalY = 0.55f;  // local y of the up position
    float ClickTolerance = 0.01f;
    bool AllowPhysicsForces = true;
    engine::Ref<engine::AudioClip> ButtonClick;
    engine::Ref<engine::AudioClip> ButtonClickUp;
    engine::EventList<> onButtonDown;
    engine::EventList<> onButtonUp;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    virtual engine::Vector3 GetButtonUpPosition();
    virtual engine::Vector3 GetButtonDownPosition();
    virtual void OnButtonUp();
    virtual void OnButtonDown();

    bool IsClicked() const { return isClicked; }
    bool IsPressed() const;

private:
    void Play(const engine::Ref<engine::AudioClip>& clip);

    std::vector<engine::Ref<Grabber>> grabbersInButton;
    std::vector<engine::Ref<UITrigger>> uiTriggersInButton;
    engine::Ref<engine::SpringJoint> buttonSpring;
    engine::Ref<engine::Rigidbody> buttonBody;
    engine::Ref<engine::AudioSource> buttonAudio;
    bool isClicked = false;
    float buttonSpeed = 15.0f;
    float springForce = 1500.0f;
    engine::Vector3 buttonDownPosition;
    engine::Vector3 buttonUpPosition;
};

}  // namespace Vexa
