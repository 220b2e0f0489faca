#pragma once

#include "core/grab/grabbable_events.h"
#include "engine/core/behaviour.h"
#include "engine/core/event_list.h"
#include "engine/core/object.h"
#include "engine/math/quaternion.h"

namespace engine {
class AudioClip;
class AudioSource;
class ConfigurableJoint;
class HingeJoint;
class Rigidbody;
}  // namespace engine

namespace Vexa {

class Grabbable;

// A grabbable handle that swings about its local x on a hinge (or configurable) joint: held, it
// turns every physics step to point at the hand; let go, it may swing back to rest. Every frame it
// reports its place in the joint's range as a percentage and switches on near the top and off
// near the bottom, once per crossing, with a sound for each.
class Lever : public engine::Behaviour {
public:
    float MinimumXRotation = -45.0f;  // degrees: the lower clamp of SetLeverAngle
    float MaximumXRotation = 45.0f;   // degrees
    float InitialXRotation = 0.0f;    // degrees, set at creation
    engine::Ref<engine::AudioClip> SwitchOnSound;
    engine::Ref<engine::AudioClip> SwitchOffSound;
    float SwitchTolerance = 1.25f;  // percent
    bool UseSmoothLook = true;
    float SmoothLookSpeed = 15.0f;
    bool AllowPhysicsForces = true;
    bool ReturnToCenter = true;
    float ReturnLookSpeed = 5.0f;
    bool SnapToGrabber = false;
    bool DropLeverOnActivation = false;
    float LeverPercentage = 0.0f;  // 0 at the joint's lower limit, 100 at its upper limit
    bool ShowEditorGizmos = true;
    engine::EventList<> onLeverDown;
    engine::EventList<> onLeverUp;
    FloatEvent onLeverChange;

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    virtual void OnLeverChange(float percentage);
    virtual void OnLeverUp();
    // The percentage of a signed local x angle in degrees, 0 without a joint.
    virtual float GetAnglePercentage(float angle);
    virtual void SetLeverAngle(float angle);
    virtual void OnLeverDown();

    bool IsSwitchedOn() const { return isSwitchedOn; }

private:
    void UpdateHeldLever(float step);
    void PlaySwitchSound(const engine::Ref<engine::AudioClip>& clip);

    engine::Ref<Grabbable> leverGrabbable;
    engine::Ref<engine::Rigidbody> leverBody;
    engine::Ref<engine::HingeJoint> leverHinge;
    engine::Ref<engine::ConfigurableJoint> leverConfigurableJoint;
    engine::Ref<engine::AudioSource> leverAudio;
    bool isSwitchedOn = false;
    engine::Quaternion grabOffsetRotation = engine::Quaternion::identity;
};

}  // namespace Vexa
