/*
 * Names enemies and turns spell contacts into damage. Solid collisions and triggers end in one
 * shared method, which looks the damage up by the other object's tag and passes it to the AI
 * component fetched in Awake. The name in the log line is the handler's own field, not the one
 * AssignName sets.
 */
#include "game/enemies/vr_enemy_identity.h"

#include "engine/core/debug.h"
#include "engine/core/format.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/type_registry.h"
#include "game/enemies/vr_enemy_ai.h"

namespace Vexa {

void VREnemyIdentity::AssignName(std::string name) {
    enemyName = name;
    // "Alpha" on instance 42 makes the object "Alpha_42", while enemyName stays plain "Alpha".
    gameObject().SetName(engine::Format("{0}_{1}", name, gameObject().InstanceId()));
}

// The match is exact, case included: "fireball" gives 0, which ApplySpellHit treats as no hit.
float EnemyHealthHandler::SpellDamage(std::string_view tag) {
    if (tag == "LightBlast") return 75.0f;
    if (tag == "Fireball") return 50.0f;
    if (tag == "IceShard") return 30.0f;
    return 0.0f;
}

void EnemyHealthHandler::Awake() {
    enemy = GetComponent<VREnemyAI>();
}

void EnemyHealthHandler::OnCollisionEnter(const engine::Collision& collision) {
    if (engine::GameObject* other = collision.gameObject.Get()) ApplySpellHit(*other);
}

void EnemyHealthHandler::OnTriggerEnter(engine::Collider& other) {
    ApplySpellHit(other.gameObject());
}

void EnemyHealthHandler::ApplySpellHit(engine::GameObject& source) {
    VREnemyAI* target = enemy.Get();
    // A dead enemy takes no further damage and writes no further log lines.
    if (!target || target->currentState == VREnemyAI::EnemyState::Dead) return;
    const float damage = SpellDamage(source.Tag());
    if (damage <= 0.0f) return;
    target->TakeDamage(damage);
    engine::Debug::Log(engine::Format("<color=cyan>[BRIDGE]</color> {0} hit by {1}. Damage "
                                      "applied: {2}",
                                      enemyName, source.Tag(), damage),
                       this);
}

VEXA_COMPONENT(VREnemyIdentity, engine::Component) {
    type.Field("enemyName", &VREnemyIdentity::enemyName)
        .Doc("", "the name given to the enemy and shown by the target display")
        .Operation("AssignName", &VREnemyIdentity::AssignName);
}

VEXA_COMPONENT(EnemyHealthHandler, engine::Behaviour) {
    type.Field("enemyName", &EnemyHealthHandler::enemyName).Doc("", "for the log line only");
}

}  // namespace Vexa
