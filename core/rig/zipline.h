#pragma once

#include "core/grab/grabbable_events.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"

namespace engine {
class AudioSource;
class CharacterController;
class ParticleSystem;
class Rigidbody;
}  // namespace engine

namespace Vexa {

class PlayerGravity;
class SmoothLocomotion;

// A trolley on a cable: the holding hand's trigger (or button 2) slides it toward the end,
// button 1 back toward the start. It moves only itself; the hand holding it comes along.
class Zipline : public GrabbableEvents {
public:
    engine::Ref<engine::Transform> ZiplineStart;
    engine::Ref<engine::Transform> ZiplineEnd;
    float ZiplineSpeed = 1.0f;
    bool UseLinearMovement = true;

    void Start() override;
    void Update() override;

    void OnTrigger(float value) override;
    void OnButton1() override;
    void OnButton2() override;

private:
    void SlideTowards(engine::Vector3 target, bool forward);

    float lastMoveTime_ = -1.0f;
    bool movingForward_ = true;
    engine::Ref<engine::AudioSource> audio_;
};

// A hand-held thruster: with the trigger past a quarter it pushes the player along its forward
// and holds gravity off.
class HandJet : public GrabbableEvents {
public:
    float JetForce = 10.0f;
    engine::Ref<engine::ParticleSystem> JetFX;
    bool DisableGravityWhileHeld = true;

    void Start() override;
    void FixedUpdate() override;

    void OnGrab(Grabber* grabber) override;
    void OnRelease() override;
    void OnTrigger(float value) override;
    void OnTriggerUp() override;

    void ApplyJetThrust(float value);
    void StopJet();
    void ChangeGravity(bool on);

private:
    engine::Ref<engine::CharacterController> characterController_;
    engine::Ref<PlayerGravity> playerGravity_;
    engine::Ref<SmoothLocomotion> smoothLocomotion_;
    engine::Ref<engine::Rigidbody> playerRigid_;
    engine::Ref<engine::AudioSource> audio_;
    engine::Vector3 thrust_;
    engine::Vector3 rigidThrust_;
};

}  // namespace Vexa
