#pragma once

#include <string>

#include "engine/physics/physics_types.h"
#include "engine/scene/asset.h"
#include "engine/scene/enum_class.h"

namespace engine {

// How the friction or bounciness of two touching materials is combined. When the two differ, the
// mode later in the order Average, Minimum, Multiply, Maximum wins.
VEXA_ENUM_CLASS(PhysicMaterialCombine, int, (Average, 0), (Multiply, 1), (Minimum, 2),
                (Maximum, 3));

// The surface of a collider: friction while resting and while sliding, and how much of the
// closing speed an impact gives back. Colliders without one use the defaults below.
class PhysicMaterial final : public Asset {
public:
    PhysicMaterial() = default;
    explicit PhysicMaterial(std::string name) { SetName(std::move(name)); }
    const char* KindName() const override { return "PhysicMaterial"; }

    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0.0f;
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

    // Combines two values by the mode that wins between the two materials.
    static float Combine(float a, float b, PhysicMaterialCombine modeA,
                         PhysicMaterialCombine modeB);
};

}  // namespace engine
