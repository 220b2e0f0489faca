/*
 * Flies shots, launches them from a muzzle and sets off explosions. A shot records its velocity in
 * FixedUpdate, and OnCollisionEvent tests that speed before it passes the hit to DoHitFX and then
 * to the target's Damageable. The raycast-bullet path ends in the same DoHitFX but deals no damage
 * itself. A launcher creates its template at the muzzle and gives it a starting velocity. An
 * explosion deals its direct damage inside the call that starts it, pushes bodies after waiting
 * for a physics step, and damages neighbouring explosives after a short delay.
 */
#include "core/weapons/projectile.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/damage/damageable.h"
#include "core/ui/vr_utils.h"
#include "core/weapons/bullet_hole.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

VEXA_COMPONENT(Projectile, engine::Behaviour) {
    type.Field("HitFXPrefab", &Projectile::HitFXPrefab)
        .Doc("", "effect created at the hit point")
        .Field("Damage", &Projectile::Damage)
        .Doc("", "damage per hit")
        .Field("AddRigidForce", &Projectile::AddRigidForce)
        .Doc("m/s", "velocity change pushed into a hit body along the projectile's forward axis")
        .Field("ValidLayers", &Projectile::ValidLayers)
        .Doc("", "layers the raycast-bullet ray can hit")
        .Field("IsLaserGuided", &Projectile::IsLaserGuided)
        .Doc("", "steering toward the guide and accelerating")
        .Field("MissileForce", &Projectile::MissileForce)
        .Doc("N", "force along its forward axis every physics step while guided")
        .Field("TurningSpeed", &Projectile::TurningSpeed)
        .Doc("1/s", "turn rate toward the guide's rotation")
        .Field("MuzzleOrigin", &Projectile::MuzzleOrigin)
        .Doc("", "the guide, a gun's muzzle point")
        .Field("StickToObject", &Projectile::StickToObject)
        .Doc("", "stay in the world after a hit instead of being destroyed")
        .Field("MinForceHit", &Projectile::MinForceHit)
        .Doc("m/s", "least forward speed for a contact to count; 0 turns the test off")
        .Field("onDealtDamageEvent", &Projectile::onDealtDamageEvent)
        .Doc("", "raised after damage was dealt")
        .Operation("MarkAsRaycastBullet", &Projectile::MarkAsRaycastBullet)
        .Operation("DoRayCastProjectile", &Projectile::DoRayCastProjectile);
}

// ShootProjectile has two overloads, so the cast picks the one without parameters; the bare member
// name would be ambiguous here.
VEXA_COMPONENT(ProjectileLauncher, engine::Behaviour) {
    type.Field("ProjectileObject", &ProjectileLauncher::ProjectileObject)
        .Doc("", "template launched; it must hold a rigid body")
        .Field("ProjectileForce", &ProjectileLauncher::ProjectileForce)
        .Doc("m/s", "launch velocity change along the muzzle's forward axis")
        .Field("LaunchSound", &ProjectileLauncher::LaunchSound)
        .Doc("", "played at the launched object")
        .Field("LaunchParticles", &ProjectileLauncher::LaunchParticles)
        .Doc("", "played at each launch")
        .Field("MuzzleTransform", &ProjectileLauncher::MuzzleTransform)
        .Doc("", "where and which way projectiles leave")
        .Operation("ShootProjectile", static_cast<void (ProjectileLauncher::*)()>(
                                          &ProjectileLauncher::ShootProjectile))
        .Operation("SetForce", &ProjectileLauncher::SetForce);
}

VEXA_COMPONENT(Explosive, engine::Behaviour) {
    type.Field("ExplosionRadius", &Explosive::ExplosionRadius)
        .Doc("m", "reach of the damage and the push")
        .Field("ExplosionDamage", &Explosive::ExplosionDamage)
        .Doc("", "flat damage to every damageable in reach; 0 damages nothing")
        .Field("ExplosionForce", &Explosive::ExplosionForce)
        .Doc("N", "explosion force on every body in reach")
        .Field("ExplosiveUpwardsModifier", &Explosive::ExplosiveUpwardsModifier)
        .Doc("m", "upward lift of the explosion force")
        .Field("ShowExplosionRadius", &Explosive::ShowExplosionRadius)
        .Doc("", "editor drawing only")
        .Operation("DoExplosion", &Explosive::DoExplosion);
}

engine::Rigidbody* FirstRigidbodyIn(engine::GameObject& object) {
    if (auto* body = object.GetComponent<engine::Rigidbody>()) return body;
    return object.GetComponentInChildren<engine::Rigidbody>(true);
}

// --- Projectile ---

void Projectile::Start() {
    // MarkAsLaserGuided may have looked the body up already, if a gun called it before this ran,
    // so a body that is set is kept.
    if (!projectileRigid) projectileRigid = GetComponent<engine::Rigidbody>();
}

void Projectile::Update() {
    if (!IsLaserGuided) return;
    if (const engine::Transform* guide = MuzzleOrigin.Get()) {
        // Covers a fraction of the remaining angle per frame, so the turn slows as the shot lines
        // up. With TurningSpeed 1 and a frame of 0.02 s that is 2% of what is left. Only the
        // guide's rotation is followed, not its position.
        transform().SetRotation(engine::Quaternion::Slerp(
            transform().Rotation(), guide->Rotation(), engine::Time::DeltaTime() * TurningSpeed));
    }
}

void Projectile::FixedUpdate() {
    engine::Rigidbody* body = projectileRigid.Get();
    if (!body) return;
    // Contacts are reported after the step has stopped the shot, so the speed that counts is the
    // one it flew in with.
    incomingVelocity = body->Velocity();
    // Thrust follows the current facing, not the flight direction, so turning in Update bends the
    // path gradually while the old sideways speed remains.
    if (IsLaserGuided) body->AddForce(transform().Forward() * MissileForce);
}

void Projectile::OnCollisionEnter(const engine::Collision& collision) {
    OnCollisionEvent(collision);
}

// Runs the whole contact path: reject, locate, show and push, damage, end. A rejected contact
// changes nothing, so the shot stays alive and a later contact can still count.
void Projectile::OnCollisionEvent(const engine::Collision& collision) {
    engine::Collider* other = collision.collider.Get();
    if (!other || other->IsTrigger()) return;
    // A shot without a rigid body skips the speed test, just as MinForceHit 0 does, and its
    // contacts count.
    if (const engine::Rigidbody* body = projectileRigid.Get(); body && MinForceHit != 0.0f) {
        // In local space z is the speed along the shot's own forward axis, so sideways sliding
        // does not count. The larger of the speeds before and after the step is used: a shot that
        // flew in at 8 m/s and was stopped dead still scores 8, while one creeping at 0.01 fails
        // the default 0.02.
        const float before = transform().InverseTransformDirection(incomingVelocity).z;
        const float after = transform().InverseTransformDirection(body->Velocity()).z;
        if (std::max(std::fabs(before), std::fabs(after)) < MinForceHit) return;
    }
    // Fallback for a collision reported without contact points: the shot's own position, and a
    // normal facing back along its flight.
    engine::Vector3 point = transform().Position();
    engine::Vector3 normal = -transform().Forward();
    if (collision.contactCount > 0) {
        point = collision.contacts.front().point;
        normal = collision.contacts.front().normal;
    }
    // The rotation turns +z onto the surface normal, so the effect faces out of the surface. This
    // also pushes the body, whether or not the object can take damage.
    DoHitFX(point, engine::Quaternion::FromToRotation(engine::Vector3::forward, normal), other);
    // The lookup covers just the object that holds the collider, so a Damageable on its parent is
    // not found. The event is raised only when there was one to damage.
    if (Damageable* target = other->gameObject().GetComponent<Damageable>()) {
        target->DealDamage(Damage, point, normal, true, &gameObject(), &other->gameObject());
        onDealtDamageEvent.Invoke();
    }
    if (!StickToObject) engine::Object::Destroy(&gameObject());
}

// Shared by contacts and the ray. Effect and push are independent: without a prefab the body is
// still pushed, and without a collider the effect is still created.
void Projectile::DoHitFX(const engine::Vector3& position, const engine::Quaternion& rotation,
                         engine::Collider* collider) {
    if (const engine::GameObject* fx = HitFXPrefab.Get()) {
        if (engine::GameObject* made = engine::Instantiate(*fx, position, rotation)) {
            if (BulletHole* hole = made->GetComponent<BulletHole>()) hole->TryAttachTo(collider);
        }
    }
    if (!collider) return;
    if (engine::Rigidbody* body = collider->AttachedRigidbody()) {
        // VelocityChange ignores mass, so light and heavy bodies get the same kick. It acts along
        // the shot's forward axis at the hit point, so an off-centre hit also spins the body.
        body->AddForceAtPosition(transform().Forward() * AddRigidForce, position,
                                 engine::ForceMode::VelocityChange);
    }
}

// Can be called before Start, hence its own body lookup. The launch velocity is dropped so that
// speed comes from the thrust in FixedUpdate. With a null guide the shot does not turn but is
// still driven straight ahead.
void Projectile::MarkAsLaserGuided(engine::Transform* guide) {
    if (!projectileRigid) projectileRigid = GetComponent<engine::Rigidbody>();
    if (engine::Rigidbody* body = projectileRigid.Get()) body->SetVelocity(engine::Vector3::zero);
    MuzzleOrigin = guide;
    IsLaserGuided = true;
}

void Projectile::MarkAsRaycastBullet() {
    // Must be set before the routine first checks it, or the routine would end without casting.
    RaycastBulletFlag = true;
    StartRoutine(RaycastRoutine());
}

// Polls once per frame, after the frame's other work, and lets the shot fly while time is slowed.
// At a time scale of 0.5 it keeps waiting; at 1 it casts. The contact path stays active meanwhile,
// so a shot that touches something in slow motion can still deal damage.
engine::Routine Projectile::RaycastRoutine() {
    while (true) {
        co_await engine::WaitForEndOfFrame();
        if (!gameObject().ActiveInHierarchy() || !RaycastBulletFlag) co_return;
        if (engine::Time::TimeScale() >= 1.0f) DoRayCastProjectile();
    }
}

// Casts from where the shot has got to, 25 units ahead, and then destroys it whether or not
// something was hit; StickToObject plays no part here. ValidLayers starts at 0, which matches no
// layer, so it has to be set for the ray to hit anything.
void Projectile::DoRayCastProjectile() {
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(transform().Position(), transform().Forward(), hit, 25.0f,
                                 ValidLayers, engine::QueryTriggerInteraction::Ignore)) {
        DoHitFX(hit.point, engine::Quaternion::FromToRotation(engine::Vector3::forward, hit.normal),
                hit.collider.Get());
    }
    RaycastBulletFlag = false;
    engine::Object::Destroy(&gameObject());
}

// --- ProjectileLauncher ---

void ProjectileLauncher::Start() {
    // Keeps the configured force, so it can still be read after SetForce has replaced
    // ProjectileForce. A SetForce made before Start is taken as the initial value.
    initialProjectileForce = ProjectileForce;
}

void ProjectileLauncher::ShootProjectile() {
    ShootProjectile(ProjectileForce);
}

engine::GameObject* ProjectileLauncher::ShootProjectile(float force) {
    const engine::Transform* muzzle = MuzzleTransform.Get();
    const engine::GameObject* original = ProjectileObject.Get();
    if (!muzzle || !original) return nullptr;
    engine::GameObject* made =
        engine::Instantiate(*original, muzzle->Position(), muzzle->Rotation());
    if (!made) return nullptr;
    made->transform().SetPosition(muzzle->Position());
    made->transform().SetRotation(muzzle->Rotation());
    // The body may sit on a child of the template. Without one the object is still created and
    // returned, but gets no launch speed. A force of 10 means 10 m/s whatever the mass.
    if (engine::Rigidbody* body = FirstRigidbodyIn(*made))
        body->AddForce(muzzle->Forward() * force, engine::ForceMode::VelocityChange);
    if (LaunchSound)
        VRUtils::Instance()->PlaySpatialClipAt(LaunchSound, made->transform().Position(), 1.0f,
                                               1.0f);
    if (engine::ParticleSystem* particles = LaunchParticles.Get()) particles->Play();
    return made;
}

void ProjectileLauncher::SetForce(float force) {
    ProjectileForce = force;
}

// --- Explosive ---

void Explosive::DoExplosion() {
    // The routine runs up to its first wait within this call, so directly damaged targets have
    // lost health by the time DoExplosion returns.
    StartRoutine(ExplosionRoutine());
}

engine::Routine Explosive::ExplosionRoutine() {
    const engine::Vector3 centre = transform().Position();
    if (ExplosionDamage > 0.0f) {
        // A target built of several colliders takes the blast once, not once per collider.
        std::vector<Damageable*> damaged;
        for (engine::Collider* hit : engine::Physics::OverlapSphere(centre, ExplosionRadius)) {
            engine::GameObject& owner = hit->gameObject();
            Damageable* target = owner.GetComponent<Damageable>();
            if (!target || std::find(damaged.begin(), damaged.end(), target) != damaged.end())
                continue;
            // Recorded before the branch, so a delayed target is also damaged only once per
            // explosion.
            damaged.push_back(target);
            if (owner.GetComponent<Explosive>()) {
                // Another explosive takes its damage 0.1 s later, outside this loop, so a chain of
                // explosives goes off in sequence rather than within one call.
                StartRoutine(DelayedDamageRoutine(target, 0.1f));
            } else {
                const engine::Vector3 point = hit->ClosestPoint(centre);
                target->DealDamage(ExplosionDamage, point, (point - centre).Normalized(), true,
                                   &gameObject(), &owner);
            }
        }
    }
    // The push waits for the physics step and runs even when the damage is 0. Position and
    // overlaps are read again, because the explosive and its surroundings may have changed since
    // the damage pass.
    co_await engine::WaitForFixedUpdate();
    const engine::Vector3 now = transform().Position();
    for (engine::Collider* hit : engine::Physics::OverlapSphere(now, ExplosionRadius)) {
        if (engine::Rigidbody* body = hit->gameObject().GetComponent<engine::Rigidbody>())
            body->AddExplosionForce(ExplosionForce, now, ExplosionRadius, ExplosiveUpwardsModifier);
    }
}

// Holds the target by Ref, so one that is destroyed during the delay reads as null and is skipped.
engine::Routine Explosive::DelayedDamageRoutine(engine::Ref<Damageable> damageable, float delay) {
    co_await engine::WaitForSeconds(delay);
    if (Damageable* target = damageable.Get()) target->DealDamage(ExplosionDamage);
}

}  // namespace Vexa
