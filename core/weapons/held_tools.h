#pragma once

#include "core/grab/grabbable_events.h"
#include "engine/core/layers.h"
#include "engine/core/object.h"
#include "engine/math/math.h"

namespace engine {
class AudioSource;
class Camera;
class Light;
class ParticleSystem;
class Transform;
}  // namespace engine

namespace Vexa {

// A grab add-on for a sword of light. The blade grows while the holding hand's trigger is past
// 0.2 (or while the right controller's B button has toggled it on), shortens to whatever its ray
// touches, throws sparks at the contact, pulses the hand and raises its hum while touching.
class LaserSword : public GrabbableEvents {
public:
    engine::Ref<engine::Transform> BladeTransform;
    engine::Ref<engine::Transform> RaycastTransform;
    engine::LayerMask LaserCollision = 0;
    engine::Ref<engine::ParticleSystem> CollisionParticle;
    bool BladeEnabled = false;
    float LaserLength = 1.0f;
    float LaserActivateSpeed = 10.0f;
    engine::Ref<engine::AudioSource> CollisionAudio;
    bool Colliding = false;

    // Held in two hands, only the primary hand's trigger counts.
    void OnTrigger(float triggerValue) override;
    bool ToggledOn() const { return toggledOn; }

    void Start() override;
    void Update() override;

private:
    void CheckCollision();

    engine::Ref<Grabbable> swordGrabbable;
    bool toggledOn = false;
    int lastTriggerFrame = -1;
};

// A grab add-on for a torch: its spot light shines while the holding hand's trigger is past 0.2,
// and the switch graphic slides with the trigger.
class Flashlight : public GrabbableEvents {
public:
    engine::Ref<engine::Light> SpotLight;
    engine::Ref<engine::Transform> LightSwitch;

    // Held in two hands, only the primary hand's trigger counts.
    void OnTrigger(float triggerValue) override;
    void OnTriggerUp() override;

    void Start() override;

private:
    engine::Vector3 switchRestPosition;
    int lastTriggerFrame = -1;
};

// A grab add-on for a weapon's scope: its camera renders while the weapon is held or sits in a
// snap zone. While the held scope is farther than MaxCameraDistance from the player's main camera,
// the main camera is off; it comes back once the scope is near again or no longer held.
class WeaponScope : public GrabbableEvents {
public:
    engine::Ref<engine::Camera> scopeCamera;
    float MaxCameraDistance = 10.0f;

    void OnGrab(Grabber* grabber) override;
    void OnRelease() override;
    void OnSnapZoneEnter() override;
    void OnSnapZoneExit() override;

    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void SetScopeCamera(bool on);
    void RestoreMainCamera();

    engine::Ref<engine::Camera> mainCamera;
    bool mainCameraDisabled = false;
};

}  // namespace Vexa
