/*
 * Copies an effect template into the scene and at once hands the copy to the engine for delayed
 * removal, so a caller may ignore the returned pointer.
 */
#include "game/attacks/spell_effects.h"

#include "engine/scene/instantiate.h"

namespace Vexa {

engine::GameObject* SpawnSpellEffect(const engine::Ref<engine::GameObject>& effect,
                                     const engine::Vector3& position,
                                     const engine::Quaternion& rotation) {
    const engine::GameObject* original = effect.Get();
    if (!original) return nullptr;
    engine::GameObject* copy = engine::Instantiate(*original, position, rotation);
    if (copy) engine::Object::Destroy(copy, kSpellEffectLifetime);
    return copy;
}

}  // namespace Vexa
