/*
 * Keeps a health count, runs the death sequence when it reaches zero, and can bring the object
 * back after a delay. The one-argument DealDamage forwards to the full form, which lowers Health
 * and calls DestroyThis; the self-destruct timer calls DestroyThis directly. While `destroyed` is
 * set, between death and respawn, the full form ignores damage and healing alike. Start records
 * the health and the body's kinematic state that RespawnRoutine restores, so both have to be set
 * before it runs.
 */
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
    // A component may have no type information; it then counts as no bullet hole.
    const engine::TypeInfo* type = component.Type();
    return type && type->name == "BulletHole";
}

// Walks the subtree depth first, without testing `parent` itself, and skips a dead child together
// with everything below it. It only collects, so nothing is destroyed while a child list is being
// iterated.
void CollectBulletHoles(engine::Transform& parent, std::vector<engine::GameObject*>& out) {
    for (engine::Transform* child : parent.Children()) {
        engine::GameObject& go = child->gameObject();
        if (!go.Alive()) continue;
        for (const auto& component : go.Components()) {
            if (component->Alive() && IsBulletHole(*component)) {
                out.push_back(&go);
                // One match is enough: an object with two bullet holes is listed once.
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
    // A target whose Health is 40 at this point comes back with 40, whatever damage or healing
    // follows.
    startHealth = Health;
    body = GetComponent<engine::Rigidbody>();
    if (engine::Rigidbody* rb = body.Get()) wasKinematic = rb->IsKinematic();
}

void Damageable::OnEnable() {
    // The timer hangs on enabling, not on respawning: a respawn that leaves the component enabled
    // starts no new one.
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
    // Listeners hear the full amount, after Health has changed and before any death. From 100,
    // damage of 30 and then 80 raises 30 and 80, although only 70 was left.
    onDamaged.Invoke(damageAmount);
    if (Health <= 0.0f) DestroyThis();
}

void Damageable::DestroyThis() {
    // Removes the overshoot: in that example Health has reached -10 and is stored as 0.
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

    // Destruction wins over Respawn: with both set, no respawn routine is started.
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

// Bullet holes are removed at every depth, but "Decal" is looked for among the direct children
// alone. The loop stops at the first living one, so a second child of that name stays.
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

// Reverses the switches made by DestroyThis, using the same three lists. The delay is passed in at
// death, so changing RespawnTime during the wait does not move a pending respawn. The spawned
// object, the removed bullet holes and a dropped grip are not undone.
engine::Routine Damageable::RespawnRoutine(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    destroyed = false;
    Health = startHealth;
    SetAllActive(ActivateObjectsOnDeath, false);
    SetAllActive(DeactivateObjectsOnDeath, true);
    SetAllEnabled(DeactivateCollidersOnDeath, true);
    // Goes back to the state seen in Start, not simply to false, so a body that began kinematic
    // stays so.
    if (engine::Rigidbody* rb = body.Get()) rb->SetIsKinematic(wasKinematic);
    onRespawn.Invoke();
}

// DealDamage is overloaded, so its registration needs the cast to pick the one-argument form.
VEXA_COMPONENT(Damageable, engine::Behaviour) {
    type.Field("Health", &Damageable::Health)
        .Doc("", "hit points")
        .Field("SelfDestruct", &Damageable::SelfDestruct)
        .Doc("", "die by itself shortly after being enabled")
        .Field("SelfDestructDelay", &Damageable::SelfDestructDelay)
        .Doc("s", "delay of the self-destruction")
        .Field("SpawnOnDeath", &Damageable::SpawnOnDeath)
        .Doc("", "created at the object's position and rotation on death")
        .Field("ActivateObjectsOnDeath", &Damageable::ActivateObjectsOnDeath)
        .Doc("", "shown on death (hidden again at respawn)")
        .Field("DeactivateObjectsOnDeath", &Damageable::DeactivateObjectsOnDeath)
        .Doc("", "hidden on death (shown again at respawn)")
        .Field("DeactivateCollidersOnDeath", &Damageable::DeactivateCollidersOnDeath)
        .Doc("", "disabled on death (enabled again at respawn)")
        .Field("DestroyOnDeath", &Damageable::DestroyOnDeath)
        .Doc("", "destroy the object on death")
        .Field("DropOnDeath", &Damageable::DropOnDeath)
        .Doc("", "drop the object when it is held at death")
        .Field("DestroyDelay", &Damageable::DestroyDelay)
        .Doc("s", "delay of the destruction")
        .Field("Respawn", &Damageable::Respawn)
        .Doc("", "when not destroyed: restore the object after RespawnTime")
        .Field("RespawnTime", &Damageable::RespawnTime)
        .Doc("s", "respawn delay")
        .Field("RemoveBulletHolesOnDeath", &Damageable::RemoveBulletHolesOnDeath)
        .Doc("", "remove bullet holes and a child named \"Decal\" on death")
        .Field("onDamaged", &Damageable::onDamaged)
        .Doc("", "raised with the amount on every damage")
        .Field("onDestroyed", &Damageable::onDestroyed)
        .Doc("", "raised on death")
        .Field("onRespawn", &Damageable::onRespawn)
        .Doc("", "raised at respawn")
        .Operation("DestroyThis", &Damageable::DestroyThis)
        .Operation("DealDamage", static_cast<void (Damageable::*)(float)>(&Damageable::DealDamage));
}

}  // namespace Vexa
