#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class AudioSource;
class Collider;
class Transform;
}  // namespace engine

namespace Vexa {

// The hit effect a shot leaves where it lands: a decal with a sound. Each hole gets its own size
// and twist, its sound follows the time scale, and the decal sticks to what was hit when the
// parenting cannot distort it.
class BulletHole : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> BulletHoleDecal;
    bool RandomYRotation = true;
    float DestroyTime = 10.0f;

    // Called by the creator right after creating the effect. Safe before the hole's first frame:
    // the hole is set up first, and a hole without a decal attaches nothing.
    void TryAttachTo(engine::Collider* collider);
    void DestroyBulletHole();
    static bool HasUniformScale(const engine::Transform& transform);

    void Start() override;

private:
    void Setup();

    bool setUp = false;
};

}  // namespace Vexa
