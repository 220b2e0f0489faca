#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/scene/assets.h"

namespace engine {
class Rigidbody;
}

namespace Vexa {

class Grabbable;
class Grabber;

// Moves a hand's kinematic body onto the controller it follows at every physics step, so that the
// body's velocity is the hand's real speed: a body whose transform is written teleports and reads
// as still. The pose is taken at the physics step's own moment, between the last two frames'
// poses, so a hand moving steadily reads its speed whatever the frame and physics rates.
class VRHandBodyFollower : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> target;  // the tracked controller's anchor

    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;

private:
    engine::Ref<engine::Rigidbody> body;
    engine::Vector3 lastPosition;
    engine::Quaternion lastRotation;
    float lastFrameTime = 0.0f;  // time since level load of the last frame's pose
    float levelOffset = 0.0f;    // game time minus time since level load
    bool hasLast = false;
};

// An empty hand that strikes: a punch, a slap or a finger jab by the hand's grip and trigger,
// dealt when the hand enters an enemy fast enough. A hand holding something never strikes; what
// it holds hits instead.
class VRHandInteraction : public engine::Behaviour {
public:
    float maxPunchForce = 15.0f;  // m/s that gives full haptic strength
    float basePunchDamage = 15.0f;
    float fistMultiplier = 1.0f;
    float slapMultiplier = 0.7f;
    float fingerMultiplier = 0.5f;
    engine::Ref<Grabber> handGrabber;
    engine::Ref<engine::AudioClip> punchImpactSound;
    engine::Ref<engine::GameObject> punchImpactEffect;
    float hapticDuration = 0.1f;

    struct HitType {
        std::string name;
        float multiplier = 1.0f;
    };
    HitType GetHitType() const;

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Ref<engine::Rigidbody> body;
};

// A held weapon that damages enemies it strikes fast enough, at most once per cooldown.
class VRMeleeWeapon : public engine::Behaviour {
public:
    float baseDamage = 20.0f;
    float damageMultiplier = 1.0f;
    int scorePerHit = 15;
    float minImpactVelocity = 2.0f;  // m/s of the contact's relative velocity
    float hitCooldown = 0.5f;
    engine::Ref<engine::AudioClip> hitSound;
    engine::Ref<engine::GameObject> hitEffectPrefab;
    float hapticStrength = 0.8f;

    void Start() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    void ApplyMeleeHit(const engine::Collision& collision);

    engine::Ref<Grabbable> grabbable;
    float lastHitTime = 0.0f;
};

// A foot's kick volume: while the kick legs switch its collider on, an enemy it enters takes the
// kick's damage and is pushed back from the foot.
class VRKickHitBox : public engine::Behaviour {
public:
    float kickDamage = 25.0f;
    float knockbackForce = 15.0f;
    engine::Ref<engine::AudioClip> kickSound;
    engine::Ref<engine::GameObject> kickImpactEffect;

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace Vexa
