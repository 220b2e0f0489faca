#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/vector3.h"

namespace engine {
class AudioClip;
class AudioSource;
class Collider;
class Renderer;
}  // namespace engine

namespace Vexa {

class Grabbable;

// Plays an impact clip when its object hits something: louder for harder hits, quietly for a
// held object's gentle touches, and once, not twice, when both objects carry the same clip.
class CollisionSound : public engine::Behaviour {
public:
    engine::Ref<engine::AudioClip> CollisionAudio;
    float MinimumVolume = 0.25f;
    float MaximumVolume = 1.0f;
    bool RecentlyPlayedSound = false;   // for 0.1 s after each sound
    float LastRelativeVelocity = 0.0f;  // m/s: contact speed of the last sound

    void Start() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    void ResetRecentSoundCollision() { RecentlyPlayedSound = false; }
    engine::AudioSource* ImpactAudio() const { return impactAudio.Get(); }

private:
    engine::Ref<engine::AudioSource> impactAudio;
    float soundStartTime = 0.0f;
    engine::Ref<engine::Collider> soundCollider;
    engine::Ref<Grabbable> soundGrabbable;
};

// Sloshes the liquid in a container: its movement and turning become two decaying sine waves
// fed to the liquid material's "_WobbleX" and "_WobbleZ".
class LiquidWobble : public engine::Behaviour {
public:
    float MaxWobble = 0.0f;    // scale of the input and limit of each frame's addition
    float WobbleSpeed = 0.0f;  // cycles per second
    float Recovery = 0.0f;     // per second: how fast the wobble dies down

    void Start() override;
    void Update() override;

    float WobbleX() const { return wobbleAmountX; }
    float WobbleZ() const { return wobbleAmountZ; }

private:
    engine::Ref<engine::Renderer> liquidRenderer;
    engine::Vector3 lastLiquidPosition;
    engine::Vector3 liquidVelocity;
    engine::Vector3 lastLiquidEuler;
    engine::Vector3 liquidAngularChange;
    float wobbleAmountX = 0.0f;
    float wobbleAmountZ = 0.0f;
    float wobbleToAddX = 0.0f;
    float wobbleToAddZ = 0.0f;
    float wobblePulse = 0.0f;
    float wobbleTime = 0.0f;
};

}  // namespace Vexa
