/*
 * Implements a practice target and a straight-flying shot. The target's collision and trigger
 * callbacks both go through HitBy, which decides whether the toucher counts, and on to TakeDamage,
 * which lowers the health, updates the bar and destroys the object at zero. The shot moves itself
 * every frame and ends by contact or by age.
 */
#include "game/enemies/simple_targets.h"

#include "engine/core/layers.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/type_registry.h"
#include "game/attacks/homing_projectile.h"

namespace Vexa {

void SimpleEnemy::Start() {
    // The bar starts full whatever `health` is set to; the first hit brings it in line.
    if (healthSlider) healthSlider->SetValue(1.0f);
}

void SimpleEnemy::Update() {
    engine::Slider* slider = healthSlider.Get();
    const engine::GameObject* camera = engine::GameObject::FindWithTag("MainCamera");
    if (!slider || !camera) return;
    engine::Transform& t = slider->transform();
    // Aims along the camera's forward direction rather than at its position, so the bar stays
    // parallel to the view instead of tilting when it is off to one side.
    t.LookAt(t.Position() + camera->transform().Forward());
}

void SimpleEnemy::OnCollisionEnter(const engine::Collision& collision) {
    if (const engine::GameObject* other = collision.gameObject.Get()) HitBy(*other);
}

void SimpleEnemy::OnTriggerEnter(engine::Collider& other) {
    HitBy(other.gameObject());
}

void SimpleEnemy::HitBy(const engine::GameObject& source) {
    // A self-propelled spell counts whatever its tag: it deals its own hit as well, so one
    // launched at a target costs it both.
    if (source.CompareTag("Projectile") || source.GetComponent<SpecialAttackProjectile>())
        TakeDamage(25.0f);
}

void SimpleEnemy::TakeDamage(float amount) {
    health -= amount;
    // The bar is scaled to 100 points: the first hit on a default target shows 75 / 100 = 0.75.
    if (healthSlider) healthSlider->SetValue(health / 100.0f);
    // Exactly zero counts as dead, so four hits of 25 finish the default 100.
    if (health > 0.0f) return;
    if (const engine::GameObject* effect = deathEffect.Get()) {
        engine::Instantiate(*effect, transform().Position(), engine::Quaternion::identity);
    }
    engine::Object::Destroy(&gameObject());
}

void VREnemyProjectile::Start() {
    // The delayed destroy is scheduled once here, so a shot that touches nothing still goes away.
    engine::Object::Destroy(&gameObject(), lifetime);
}

void VREnemyProjectile::Update() {
    engine::Transform& t = transform();
    t.SetPosition(t.Position() + t.Forward() * (speed * engine::Time::DeltaTime()));
}

void VREnemyProjectile::OnTriggerEnter(engine::Collider& other) {
    // Anything that is neither tagged as the player nor on the Default layer is passed through.
    if (other.CompareTag("Player") ||
        other.gameObject().Layer() == engine::LayerMask::NameToLayer("Default")) {
        engine::Object::Destroy(&gameObject());
    }
}

VEXA_COMPONENT(SimpleEnemy, engine::Behaviour) {
    type.Field("health", &SimpleEnemy::health)
        .Doc("", "hit points; each \"Projectile\" takes 25")
        .Field("healthSlider", &SimpleEnemy::healthSlider)
        .Doc("", "shows the health left")
        .Field("deathEffect", &SimpleEnemy::deathEffect)
        .Doc("", "created where it dies")
        .Operation("TakeDamage", &SimpleEnemy::TakeDamage);
}

VEXA_COMPONENT(VREnemyProjectile, engine::Behaviour) {
    type.Field("speed", &VREnemyProjectile::speed)
        .Doc("m/s", "flight speed along its forward direction")
        .Field("lifetime", &VREnemyProjectile::lifetime)
        .Doc("s", "removed after this long");
}

}  // namespace Vexa
