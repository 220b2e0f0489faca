#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/event_list.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"
#include "engine/scene/assets.h"

namespace engine {
class Collider;
class Collision;
class ParticleSystem;
class Rigidbody;
class Transform;
}  // namespace engine

namespace Vexa {

class Damageable;

// A physical shot in flight. Its first contact fast enough along its forward axis shows the hit
// effect, pushes what it hit, damages it and ends the shot. A gun can make it a slow-motion
// stand-in for a hitscan ray, which turns into that ray once time runs at full speed again, or a
// missile that steers toward where the muzzle points and keeps accelerating.
class Projectile : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> HitFXPrefab;
    float Damage = 25.0f;
    float AddRigidForce = 5.0f;
    engine::LayerMask ValidLayers = 0;
    bool IsLaserGuided = false;
    float MissileForce = 2.0f;
    float TurningSpeed = 1.0f;
    engine::Ref<engine::Transform> MuzzleOrigin;
    bool StickToObject = false;
    float MinForceHit = 0.02f;
    engine::EventList<> onDealtDamageEvent;

    virtual void DoRayCastProjectile();
    virtual void OnCollisionEvent(const engine::Collision& collision);
    virtual void DoHitFX(const engine::Vector3& position, const engine::Quaternion& rotation,
                         engine::Collider* collider);
    virtual void MarkAsRaycastBullet();
    void MarkAsLaserGuided(engine::Transform* guide);

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    engine::Routine RaycastRoutine();

    bool RaycastBulletFlag = false;
    engine::Ref<engine::Rigidbody> projectileRigid;
    engine::Vector3 incomingVelocity;  // at the start of the last physics step
};

// Creates a projectile template at a muzzle and launches it.
class ProjectileLauncher : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> ProjectileObject;
    float ProjectileForce = 15.0f;
    engine::Ref<engine::AudioClip> LaunchSound;
    engine::Ref<engine::ParticleSystem> LaunchParticles;
    engine::Ref<engine::Transform> MuzzleTransform;

    void ShootProjectile();
    // The created object, or none when the muzzle or the template is missing.
    engine::GameObject* ShootProjectile(float force);
    void SetForce(float force);
    float GetInitialProjectileForce() const { return initialProjectileForce; }

    void Start() override;

private:
    float initialProjectileForce = 15.0f;
};

// Damages what is within its radius, sets off neighbouring explosives a moment later, and throws
// nearby bodies away.
class Explosive : public engine::Behaviour {
public:
    float ExplosionRadius = 5.0f;
    float ExplosionDamage = 0.0f;
    float ExplosionForce = 500.0f;
    float ExplosiveUpwardsModifier = 3.0f;
    bool ShowExplosionRadius = false;

    virtual void DoExplosion();

private:
    engine::Routine ExplosionRoutine();
    engine::Routine DelayedDamageRoutine(engine::Ref<Damageable> damageable, float delay);
};

// The first rigid body of an object: its own, else a descendant's.
engine::Rigidbody* FirstRigidbodyIn(engine::GameObject& object);

}  // namespace Vexa
