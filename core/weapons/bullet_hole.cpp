#include "core/weapons/bullet_hole.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

VEXA_COMPONENT(BulletHole, engine::Behaviour) {
    type.Field("BulletHoleDecal", &BulletHole::BulletHoleDecal)
        .Doc("", "the decal graphic, a child of the effect")
        .Field("RandomYRotation", &BulletHole::RandomYRotation)
        .Doc("", "give the decal a random twist about its local z axis")
        .Field("DestroyTime", &BulletHole::DestroyTime)
        .Doc("s", "lifetime of the effect and of an attached decal")
        .Operation("DestroyBulletHole", &BulletHole::DestroyBulletHole);
}

void BulletHole::Start() {
    Setup();
}

// The first frame's work, done once: a hole attached before its first frame gets it at once,
// so its size and twist are in place before the decal is parented.
void BulletHole::Setup() {
    if (setUp) return;
    setUp = true;
    const float s = engine::Random::Range(0.75f, 1.5f);
    transform().SetLocalScale({s, s, s});
    if (engine::Transform* decal = BulletHoleDecal.Get(); decal && RandomYRotation) {
        const engine::Vector3 euler = decal->LocalEulerAngles();
        decal->SetLocalEulerAngles({euler.x, euler.y, engine::Random::Range(0.0f, 90.0f)});
    }
    engine::AudioSource* audio = GetComponent<engine::AudioSource>();
    if (!audio) audio = gameObject().AddComponent<engine::AudioSource>();
    audio->SetPitch(engine::Time::TimeScale());
    Invoke(&BulletHole::DestroyBulletHole, DestroyTime);
}

void BulletHole::TryAttachTo(engine::Collider* collider) {
    Setup();
    engine::Transform* decal = BulletHoleDecal.Get();
    if (!collider || !decal) return;
    engine::Transform& target = collider->transform();
    if (HasUniformScale(target)) {
        decal->SetParent(&target, true);
        engine::Object::Destroy(&decal->gameObject(), DestroyTime);
    } else {
        // A non-uniform parent would shear the decal, so it stays where it is, and only as long
        // as what it sits on cannot move away from it.
        engine::Object::Destroy(&decal->gameObject(),
                                collider->gameObject().IsStatic() ? DestroyTime : 0.1f);
    }
}

void BulletHole::DestroyBulletHole() {
    transform().SetParent(nullptr, true);
    engine::Object::Destroy(&gameObject());
}

bool BulletHole::HasUniformScale(const engine::Transform& transform) {
    const engine::Vector3 s = transform.LocalScale();
    return s.x == s.y && s.x == s.z;
}

}  // namespace Vexa
