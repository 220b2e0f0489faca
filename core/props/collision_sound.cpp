/*
 * Turns collisions into impact sounds, and a container's motion into wobble values for its liquid
 * material. The two components share no state. CollisionSound works on events: a hit passes a
 * chain of early returns, then plays on the object's audio source and raises a flag that the other
 * object in the contact can read. LiquidWobble works per frame: it decays the stored wobble, shows
 * it, then adds this frame's motion for the next frame to show.
 */
#include "core/props/collision_sound.h"

#include <algorithm>
#include <cmath>

#include "core/grab/grabbable.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/render/renderer.h"
#include "engine/scene/assets.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

VEXA_COMPONENT(CollisionSound, engine::Behaviour) {
    type.Field("CollisionAudio", &CollisionSound::CollisionAudio)
        .Doc("", "the impact sound")
        .Field("MinimumVolume", &CollisionSound::MinimumVolume)
        .Doc("", "volume floor of a hit")
        .Field("MaximumVolume", &CollisionSound::MaximumVolume)
        .Doc("", "volume ceiling of a hit")
        .Operation("ResetRecentSoundCollision", &CollisionSound::ResetRecentSoundCollision);
}

VEXA_COMPONENT(LiquidWobble, engine::Behaviour) {
    type.Field("MaxWobble", &LiquidWobble::MaxWobble)
        .Doc("", "scale of the input and limit of each frame's addition")
        .Field("WobbleSpeed", &LiquidWobble::WobbleSpeed)
        .Doc("Hz", "wobble frequency")
        .Field("Recovery", &LiquidWobble::Recovery)
        .Doc("", "rate at which the wobble dies down");
}

namespace {
// Objects settling at scene start make no sound.
constexpr float kSettleSeconds = 0.2f;
constexpr float kAudibleSpeed = 0.1f;
constexpr float kHeldTouchVolume = 0.1f;
constexpr float kRecentSeconds = 0.1f;
}  // namespace

void CollisionSound::Start() {
    impactAudio = GetComponent<engine::AudioSource>();
    // A source already on the object keeps its own spatial blend; one added here is made fully 3D.
    if (!impactAudio) {
        impactAudio = gameObject().AddComponent<engine::AudioSource>();
        impactAudio->SetSpatialBlend(1.0f);
    }
    soundStartTime = engine::Time::CurrentTime();
    soundCollider = GetComponent<engine::Collider>();
    soundGrabbable = GetComponent<Grabbable>();
}

void CollisionSound::OnCollisionEnter(const engine::Collision& collision) {
    if (engine::Time::CurrentTime() - soundStartTime < kSettleSeconds) return;
    if (!soundCollider || !soundCollider->Enabled()) return;

    const float speed = collision.relativeVelocity.Magnitude();
    // Floor first, then ceiling: a floor set above the ceiling gives the ceiling.
    float volume = std::min(std::max(speed / 10.0f, MinimumVolume), MaximumVolume);
    // A held touch replaces the volume worked out above. By default 5 m/s gives 0.5 and 1 m/s is
    // lifted from 0.1 to the floor of 0.25, but a held touch at 0.05 m/s plays at 0.1, below that
    // floor.
    if (speed <= kAudibleSpeed) {
        if (!soundGrabbable || !soundGrabbable->BeingHeld) return;
        volume = kHeldTouchVolume;
    }
    // When both objects carry this component, whichever handles the contact second finds the
    // other's flag raised and stays silent if the clips match.
    if (collision.collider) {
        const auto* other = collision.collider->GetComponent<CollisionSound>();
        if (other && other->RecentlyPlayedSound && other->CollisionAudio == CollisionAudio) return;
    }
    if (!impactAudio || !CollisionAudio) return;

    LastRelativeVelocity = speed;
    if (impactAudio->IsPlaying()) impactAudio->Stop();
    impactAudio->SetClip(CollisionAudio);
    // Pitch follows the time scale, so a hit at half speed plays at half pitch.
    impactAudio->SetPitch(engine::Time::TimeScale());
    impactAudio->SetVolume(volume);
    impactAudio->Play();
    RecentlyPlayedSound = true;
    Invoke(&CollisionSound::ResetRecentSoundCollision, kRecentSeconds);
}

void LiquidWobble::Start() {
    liquidRenderer = GetComponent<engine::Renderer>();
    // The container starts from where it stands: measured from the origin, a still container
    // would slosh at its first frame.
    lastLiquidPosition = transform().Position();
    lastLiquidEuler = transform().EulerAngles();
}

void LiquidWobble::Update() {
    const float dt = engine::Time::DeltaTime();
    wobbleTime += dt;
    // Without the upper bound a long frame would overshoot: a dt * Recovery of 1.5 would turn a
    // wobble of 0.02 into -0.01 instead of 0.
    const float recovery = std::clamp(dt * Recovery, 0.0f, 1.0f);
    wobbleToAddX -= wobbleToAddX * recovery;
    wobbleToAddZ -= wobbleToAddZ * recovery;

    wobblePulse = 2.0f * engine::Mathf::PI * WobbleSpeed;
    const float s = engine::Mathf::Sin(wobblePulse * wobbleTime);
    wobbleAmountX = wobbleToAddX * s;
    wobbleAmountZ = wobbleToAddZ * s;
    if (liquidRenderer) {
        if (engine::Material* material = liquidRenderer->material()) {
            material->SetFloat("_WobbleX", wobbleAmountX);
            material->SetFloat("_WobbleZ", wobbleAmountZ);
        }
    }

    const engine::Vector3 position = transform().Position();
    const engine::Vector3 euler = transform().EulerAngles();
    // A frame of no time (a paused game) moves nothing: no velocity rather than a division by 0.
    liquidVelocity = dt > 0.0f ? (lastLiquidPosition - position) / dt : engine::Vector3::zero;
    liquidAngularChange = euler - lastLiquidEuler;
    // MaxWobble may be negative, so the absolute value keeps the clamp's bounds in order. With
    // 0.03, a sideways velocity of 0.5 adds 0.015 and one of 2 adds 0.03, not 0.06.
    const float limit = std::fabs(MaxWobble);
    wobbleToAddX +=
        std::clamp((liquidVelocity.x + liquidAngularChange.z * 0.2f) * MaxWobble, -limit, limit);
    wobbleToAddZ +=
        std::clamp((liquidVelocity.z + liquidAngularChange.x * 0.2f) * MaxWobble, -limit, limit);
    lastLiquidPosition = position;
    lastLiquidEuler = euler;
}

}  // namespace Vexa
