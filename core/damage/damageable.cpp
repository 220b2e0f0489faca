#include "core/damage/damageable.h"

#include "core/grab/grabbable.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

namespace {

// Bullet holes are the weapons' components; the damage model knows them by their registered
// name so that it needs nothing from the weapons it serves.
bool IsBulletHole(const engine::Component& component) {
    const engine::TypeInfo* type = component.Type();
    return type && type->name == "BulletHole";
}

void CollectBulletHoles(engine::Transform& parent, std::vector<engine::GameObject*>& out) {
    for (engine::Transform* child : parent.Children()) {
        engine::GameObject& go = child->gameObject();
        if (!go.Alive()) continue;
        for (const auto& component : go.Components()) {
            if (component->Alive() && IsBulletHole(*component)) {
                out.push_back(&go);
                break;
            }
        }
        CollectBulletHoles(*child, out);
    }
}

void SetAllActive(const std::vector<engine::Ref<engine::GameObject>>& objects, bool active) {
    for (const auto& object : objects) {
        if (engine::GameObject* go = object.Get()) go->SetActive(active);
    }
}

void SetAllEnabled(const std::vector<engine::Ref<engine::Collider>>& colliders, bool enabled) {
    for (const auto& collider : colliders) {
        if (engine::Collider* c = collider.Get()) c->SetEnabled(enabled);
    }
}

}  // namespace

void Damageable::Start() {
    startHealth = Health;
    body = GetComponent<engine::Rigidbody>();
    if (engine::Rigidbody* rb = body.Get()) wasKinematic = rb->IsKinematic();
}

void Damageable::OnEnable() {
    if (SelfDestruct) Invoke(&Damageable::DestroyThis, SelfDestructDelay);
}

void Damageable::DealDamage(float damageAmount) {
    DealDamage(damageAmount, transform().Position(), std::nullopt, true, nullptr, nullptr);
}

void Damageable::DealDamage(float damageAmount, std::optional<engine::Vector3> /*hitPosition*/,
                            std::optional<engine::Vector3> /*hitNormal*/, bool /*reactToHit*/,
                            engine::GameObject* /*sender*/, engine::GameObject* /*receiver*/) {
    if (destroyed) return;
    Health -= damageAmount;
    onDamaged.Invoke(damageAmount);
    if (Health <= 0.0f) DestroyThis();
}

void Damageable::DestroyThis() {
    Health = 0.0f;
    destroyed = true;

    SetAllActive(ActivateObjectsOnDeath, true);
    SetAllActive(DeactivateObjectsOnDeath, false);
    SetAllEnabled(DeactivateCollidersOnDeath, false);

    if (const engine::GameObject* spawn = SpawnOnDeath.Get()) {
        engine::Instantiate(*spawn, transform().Position(), transform().Rotation());
    }
    if (engine::Rigidbody* rb = body.Get()) rb->SetIsKinematic(true);

    onDestroyed.Invoke();

    if (DestroyOnDeath) {
        engine::Object::Destroy(&gameObject(), DestroyDelay);
    } else if (Respawn) {
        StartRoutine(RespawnRoutine(RespawnTime));
    }

    if (DropOnDeath) {
        Grabbable* grab = GetComponent<Grabbable>();
        if (grab && grab->BeingHeld) grab->DropItem(false, true);
    }

    if (RemoveBulletHolesOnDeath) RemoveBulletHoles();
}

void Damageable::RemoveBulletHoles() {
    std::vector<engine::GameObject*> holes;
    CollectBulletHoles(transform(), holes);
    for (engine::GameObject* hole : holes) engine::Object::Destroy(hole);
    for (engine::Transform* child : transform().Children()) {
        if (child->gameObject().Alive() && child->gameObject().Name() == "Decal") {
            engine::Object::Destroy(&child->gameObject());
            break;
        }
    }
}

engine::Routine Damageable::RespawnRoutine(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    destroyed = false;
    Health = startHealth;
    SetAllActive(ActivateObjectsOnDeath, false);
    SetAllActive(DeactivateObjectsOnDeath, true);
    SetAllEnabled(DeactivateCollidersOnDeath, true);
    if (engine::Rigidbody* rb = body.Get()) rb->SetIsKinematic(wasKinematic);
    onRespawn.Invoke();
}

VEXA_COMPONENT(Damageable, engine::Behaviour) {
    type.Field("Health", &Damageable::Health)
        .Field("SelfDestruct", &Damageable::SelfDestruct)
        .Field("SelfDestructDelay", &Damageable::SelfDestructDelay)
        .Field("SpawnOnDeath", &Damageable::SpawnOnDeath)
        .Field("ActivateObjectsOnDeath", &Damageable::ActivateObjectsOnDeath)
        .Field("DeactivateObjectsOnDeath", &Damageable::DeactivateObjectsOnDeath)
        .Field("DeactivateCollidersOnDeath", &Damageable::DeactivateCollidersOnDeath)
        .Field("DestroyOnDeath", &Damageable::DestroyOnDeath)
        .Field("DropOnDeath", &Damageable::DropOnDeath)
        .Field("DestroyDelay", &Damageable::DestroyDelay)
        .Field("Respawn", &Damageable::Respawn)
        .Field("RespawnTime", &Damageable::RespawnTime)
        .Field("RemoveBulletHolesOnDeath", &Damageable::RemoveBulletHolesOnDeath)
        .Field("onDamaged", &Damageable::onDamaged)
        .Field("onDestroyed", &Damageable::onDestroyed)
        .Field("onRespawn", &Damageable::onRespawn)
        .Operation("DestroyThis", &Damageable::DestroyThis)
        .Operation("DealDamage", static_cast<void (Damageable::*)(float)>(&Damageable::DealDamage));
}

}  // namespace Vexa
