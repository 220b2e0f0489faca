/*
 * Takes a spell projectile from its charge loop through launch and homing flight to its end by
 * impact or expiry. Awake caches the body and audio source, and later methods check them before
 * use, so a projectile lacking either skips that part. Launch sets the flag that lets FixedUpdate
 * steer and the contact callbacks act, picks the target once and starts the lifetime timer. Each
 * of the three endings plays its sound at a point in the world and then destroys the game object.
 */
#include "game/attacks/homing_projectile.h"

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/type_registry.h"
#include "game/attacks/spell_effects.h"
#include "game/enemies/simple_targets.h"

namespace Vexa {

namespace {
// The projectile's own share of a hit, the same for solid and trigger contact. An enemy that also
// reacts to the touch by itself loses more than this.
constexpr float kSimpleEnemyDamage = 25.0f;
}

void SpecialAttackProjectile::Awake() {
    body = GetComponent<engine::Rigidbody>();
    projectileSource = GetComponent<engine::AudioSource>();
    engine::AudioSource* source = projectileSource.Get();
    if (source && startChargeClip) {
        source->SetClip(startChargeClip);
        // The charge may outlast the clip, so it loops until PlayReadySound or Launch stops it.
        source->SetLoop(true);
        source->Play();
    }
}

// Pitch rises linearly with progress: 0 gives 0.8, 0.5 gives 1.15 and 1 gives 1.5. Progress is not
// clamped, and no method here sets the pitch back.
void SpecialAttackProjectile::UpdateChargeProgress(float progress) {
    if (engine::AudioSource* source = projectileSource.Get())
        source->SetPitch(0.8f + 0.7f * progress);
}

void SpecialAttackProjectile::PlayReadySound() {
    engine::AudioSource* source = projectileSource.Get();
    if (!source) return;
    // Ends the charge loop first, which would otherwise carry on under the ready sound.
    source->Stop();
    source->SetLoop(false);
    source->PlayOneShot(readyClip);
}

// Leaves the charge loop and the object as they are; only the clip is added.
void SpecialAttackProjectile::PlayFailedSound() {
    PlayAt(failedChargeClip);
}

// Plays at a position instead of through projectileSource, because that source goes away with the
// object on impact or expiry. An unset clip is skipped.
void SpecialAttackProjectile::PlayAt(const engine::Ref<engine::AudioClip>& clip) {
    if (clip) engine::AudioSource::PlayClipAtPoint(clip, transform().Position());
}

// Direction should have unit length, since it is multiplied by speed: a vector of length 2 at 25
// m/s flies at 50, and homing keeps that speed because it only turns the velocity.
void SpecialAttackProjectile::Launch(engine::Vector3 direction) {
    launched = true;
    if (engine::AudioSource* source = projectileSource.Get()) {
        source->Stop();
        source->SetLoop(false);
        source->PlayOneShot(launchClip);
    }
    SpawnSpellEffect(muzzleFlashPrefab, transform().Position(),
                     engine::Quaternion::LookRotation(direction));
    if (engine::Rigidbody* rb = body.Get()) rb->SetVelocity(direction * speed);
    // With homing off the target stays empty and FixedUpdate leaves the velocity alone.
    if (useHoming) FindClosestTarget();
    // The lifetime counts from launch, so a projectile still charging does not expire.
    Invoke(&SpecialAttackProjectile::OnLifetimeExpired, lifeTime);
}

// Starts with the range as the best distance and accepts only strictly smaller ones. With a range
// of 25, enemies at 22.4 and 24.9 yield the first, and one at exactly 25 is ignored. If none
// qualifies, the target becomes null.
void SpecialAttackProjectile::FindClosestTarget() {
    float best = detectionRange;
    engine::Transform* closest = nullptr;
    for (engine::GameObject* enemy : engine::GameObject::FindGameObjectsWithTag(enemyTag)) {
        const float d =
            engine::Vector3::Distance(enemy->transform().Position(), transform().Position());
        if (d < best) {
            best = d;
            closest = &enemy->transform();
        }
    }
    target = closest;
}

// The target is read through its Ref on every step; once that enemy is destroyed the Ref is empty
// and the projectile keeps its last course. No new target is sought.
void SpecialAttackProjectile::FixedUpdate() {
    engine::Rigidbody* rb = body.Get();
    const engine::Transform* goal = target.Get();
    if (!launched || !rb || !goal) return;
    const engine::Vector3 wanted = (goal->Position() - transform().Position()).Normalized() * speed;
    // Turns by at most homingStrength times the step: 5 rad/s over 0.02 s is 0.1 rad. The final 0
    // allows no change of length, so speed is kept.
    const engine::Vector3 velocity = engine::Vector3::RotateTowards(
        rb->Velocity(), wanted, homingStrength * engine::Time::FixedDeltaTime(), 0.0f);
    rb->SetVelocity(velocity);
    // A velocity close to zero has no direction to look along, so the previous rotation stays.
    if (velocity.SqrMagnitude() >= 1e-10f) {
        transform().SetRotation(engine::Quaternion::LookRotation(velocity));
    }
}

void SpecialAttackProjectile::Explode() {
    SpawnSpellEffect(impactExplosionPrefab, transform().Position(), transform().Rotation());
}

// Any solid contact ends the flight. The tag chooses the sound and the SimpleEnemy component
// decides on damage, so a tagged object without that component gets the enemy sound but loses
// nothing.
void SpecialAttackProjectile::OnCollisionEnter(const engine::Collision& collision) {
    if (!launched) return;
    Explode();
    engine::GameObject* other = collision.gameObject.Get();
    if (other && other->CompareTag(enemyTag)) {
        PlayAt(impactEnemyClip);
        if (auto* enemy = other->GetComponent<SimpleEnemy>()) enemy->TakeDamage(kSimpleEnemyDamage);
    } else {
        PlayAt(impactEnvClip);
    }
    engine::Object::Destroy(&gameObject());
}

// Unlike a solid contact, a trigger without the enemy tag is ignored, so the projectile flies on
// through such volumes.
void SpecialAttackProjectile::OnTriggerEnter(engine::Collider& other) {
    if (!launched || !other.CompareTag(enemyTag)) return;
    Explode();
    PlayAt(impactEnemyClip);
    if (auto* enemy = other.gameObject().GetComponent<SimpleEnemy>()) {
        enemy->TakeDamage(kSimpleEnemyDamage);
    }
    engine::Object::Destroy(&gameObject());
}

// Expiry makes a sound but no explosion, and deals no damage.
void SpecialAttackProjectile::OnLifetimeExpired() {
    PlayAt(expirationClip);
    engine::Object::Destroy(&gameObject());
}

// Scene data sets the fields by these strings, so renaming one means changing the data that uses
// it.
VEXA_COMPONENT(SpecialAttackProjectile, engine::Behaviour) {
    type.Field("speed", &SpecialAttackProjectile::speed)
        .Doc("m/s", "flight speed at launch")
        .Field("lifeTime", &SpecialAttackProjectile::lifeTime)
        .Doc("s", "lifetime after launch before it expires")
        .Field("enemyTag", &SpecialAttackProjectile::enemyTag)
        .Doc("", "tag of the objects it damages and homes on")
        .Field("useHoming", &SpecialAttackProjectile::useHoming)
        .Doc("", "steer toward the nearest enemy within detectionRange")
        .Field("homingStrength", &SpecialAttackProjectile::homingStrength)
        .Doc("rad/s", "how fast it turns toward its target")
        .Field("detectionRange", &SpecialAttackProjectile::detectionRange)
        .Doc("m", "how far it looks for an enemy to home on")
        .Field("impactExplosionPrefab", &SpecialAttackProjectile::impactExplosionPrefab)
        .Doc("", "removed 2.5 s after the impact")
        .Field("muzzleFlashPrefab", &SpecialAttackProjectile::muzzleFlashPrefab)
        .Doc("", "removed 2.5 s after the launch")
        .Field("startChargeClip", &SpecialAttackProjectile::startChargeClip)
        .Doc("", "looped while the spell charges")
        .Field("failedChargeClip", &SpecialAttackProjectile::failedChargeClip)
        .Doc("", "played when the charge fails")
        .Field("readyClip", &SpecialAttackProjectile::readyClip)
        .Doc("", "played when the charge is full")
        .Field("launchClip", &SpecialAttackProjectile::launchClip)
        .Doc("", "played at launch")
        .Field("impactEnemyClip", &SpecialAttackProjectile::impactEnemyClip)
        .Doc("", "played on hitting an enemy")
        .Field("impactEnvClip", &SpecialAttackProjectile::impactEnvClip)
        .Doc("", "played on hitting anything else")
        .Field("expirationClip", &SpecialAttackProjectile::expirationClip)
        .Doc("", "played when its lifetime runs out")
        .Operation("UpdateChargeProgress", &SpecialAttackProjectile::UpdateChargeProgress)
        .Operation("PlayReadySound", &SpecialAttackProjectile::PlayReadySound)
        .Operation("PlayFailedSound", &SpecialAttackProjectile::PlayFailedSound)
        .Operation("Launch", &SpecialAttackProjectile::Launch)
        .Operation("OnLifetimeExpired", &SpecialAttackProjectile::OnLifetimeExpired);
}

}  // namespace Vexa
