#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/scene/assets.h"

namespace engine {
class AudioSource;
class Collider;
class Collision;
class Rigidbody;
}  // namespace engine

namespace Vexa {

// A self-propelled spell that can home in on the nearest enemy, with its own charge, ready and
// launch sounds. Until Launch it only plays its charge loop and ignores what it touches.
class SpecialAttackProjectile : public engine::Behaviour {
public:
    float speed = 25.0f;
    float lifeTime = 7.0f;
    std::string enemyTag = "Enemy";
    bool useHoming = true;
    float homingStrength = 5.0f;  // radians per second
    float detectionRange = 25.0f;
    engine::Ref<engine::GameObject> impactExplosionPrefab;  // removed 2.5 s after the impact
    engine::Ref<engine::GameObject> muzzleFlashPrefab;      // removed 2.5 s after the launch
    engine::Ref<engine::AudioClip> startChargeClip;
    engine::Ref<engine::AudioClip> failedChargeClip;
    engine::Ref<engine::AudioClip> readyClip;
    engine::Ref<engine::AudioClip> launchClip;
    engine::Ref<engine::AudioClip> impactEnemyClip;
    engine::Ref<engine::AudioClip> impactEnvClip;
    engine::Ref<engine::AudioClip> expirationClip;

    void UpdateChargeProgress(float progress);
    void PlayReadySound();
    void PlayFailedSound();
    void Launch(engine::Vector3 direction);
    void OnLifetimeExpired();

    bool Launched() const { return launched; }
    engine::Transform* Target() const { return target.Get(); }

    void Awake() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void FindClosestTarget();
    void Explode();
    void PlayAt(const engine::Ref<engine::AudioClip>& clip);

    engine::Ref<engine::AudioSource> projectileSource;
    engine::Ref<engine::Rigidbody> body;
    bool launched = false;
    engine::Ref<engine::Transform> target;
};

}  // namespace Vexa
