#pragma once

#include "engine/core/game_object.h"
#include "engine/math/math.h"

namespace Vexa {

// How long a spell's one-off effect (a fizzle, an impact, a muzzle flash) stays before it is
// removed: every cast leaves one, and a session casts hundreds.
inline constexpr float kSpellEffectLifetime = 2.5f;

// Creates the effect template at a pose and schedules its removal; nullptr without a template.
engine::GameObject* SpawnSpellEffect(const engine::Ref<engine::GameObject>& effect,
                                     const engine::Vector3& position,
                                     const engine::Quaternion& rotation);

}  // namespace Vexa
