#include "engine/physics/physic_material.h"

#include <algorithm>

#include "engine/physics/joint_types.h"
#include "engine/scene/content.h"
#include "engine/scene/type_registry.h"

namespace engine {

namespace {

[[noreturn]] void Bad(const std::string& file, const std::string& name, const std::string& what) {
    throw DataError(file + ": asset '" + name + "': " + what);
}

PhysicMaterialCombine ReadCombine(const nlohmann::json& data, const char* key,
                                  const std::string& file, const std::string& name) {
    auto it = data.find(key);
    if (it == data.end()) return PhysicMaterialCombine::Average;
    static const std::pair<const char*, PhysicMaterialCombine> kNames[] = {
        {"Average", PhysicMaterialCombine::Average},
        {"Multiply", PhysicMaterialCombine::Multiply},
        {"Minimum", PhysicMaterialCombine::Minimum},
        {"Maximum", PhysicMaterialCombine::Maximum}};
    if (it->is_number_integer()) {
        const int v = it->get<int>();
        if (v >= 0 && v <= 3) return static_cast<PhysicMaterialCombine>(v);
    } else if (it->is_string()) {
        for (const auto& [n, mode] : kNames) {
            if (*it == n) return mode;
        }
    }
    Bad(file, name,
        std::string("field \"") + key + "\": expected Average, Multiply, Minimum or Maximum");
}

float ReadNumber(const nlohmann::json& data, const char* key, float fallback,
                 const std::string& file, const std::string& name) {
    auto it = data.find(key);
    if (it == data.end()) return fallback;
    if (!it->is_number()) Bad(file, name, std::string("field \"") + key + "\": expected a number");
    return it->get<float>();
}

// {"type": "PhysicMaterial", "dynamicFriction": 0.6, "staticFriction": 0.6, "bounciness": 0,
//  "frictionCombine": "Average", "bounceCombine": "Average"}
[[maybe_unused]] const bool kMaterialKindRegistered = [] {
    Content::RegisterAssetKind(
        "PhysicMaterial",
        [](const std::string& name, const nlohmann::json& data,
           const std::string& file) -> std::unique_ptr<Asset> {
            auto m = std::make_unique<PhysicMaterial>(name);
            m->dynamicFriction =
                ReadNumber(data, "dynamicFriction", m->dynamicFriction, file, name);
            m->staticFriction = ReadNumber(data, "staticFriction", m->staticFriction, file, name);
            m->bounciness = ReadNumber(data, "bounciness", m->bounciness, file, name);
            m->frictionCombine = ReadCombine(data, "frictionCombine", file, name);
            m->bounceCombine = ReadCombine(data, "bounceCombine", file, name);
            return m;
        });
    return true;
}();

// Average < Minimum < Multiply < Maximum: the stronger rule of the two materials applies.
int Priority(PhysicMaterialCombine mode) {
    switch (mode) {
        case PhysicMaterialCombine::Average:
            return 0;
        case PhysicMaterialCombine::Minimum:
            return 1;
        case PhysicMaterialCombine::Multiply:
            return 2;
        case PhysicMaterialCombine::Maximum:
            return 3;
    }
    return 0;
}

}  // namespace

float PhysicMaterial::Combine(float a, float b, PhysicMaterialCombine modeA,
                              PhysicMaterialCombine modeB) {
    const PhysicMaterialCombine mode = Priority(modeA) >= Priority(modeB) ? modeA : modeB;
    switch (mode) {
        case PhysicMaterialCombine::Average:
            return (a + b) * 0.5f;
        case PhysicMaterialCombine::Multiply:
            return a * b;
        case PhysicMaterialCombine::Minimum:
            return std::min(a, b);
        case PhysicMaterialCombine::Maximum:
            return std::max(a, b);
    }
    return (a + b) * 0.5f;
}

float WheelFrictionCurve::Evaluate(float slip) const {
    slip = slip < 0.0f ? -slip : slip;
    float value;
    if (extremumSlip <= 0.0f) {
        value = extremumValue;
    } else if (slip <= extremumSlip) {
        // Rises from the origin and levels off at the extremum.
        const float x = slip / extremumSlip;
        value = extremumValue * (2.0f - x) * x;
    } else if (slip < asymptoteSlip && asymptoteSlip > extremumSlip) {
        const float x = (slip - extremumSlip) / (asymptoteSlip - extremumSlip);
        const float eased = x * x * (3.0f - 2.0f * x);
        value = extremumValue + (asymptoteValue - extremumValue) * eased;
    } else {
        value = asymptoteValue;
    }
    return value * stiffness;
}

}  // namespace engine
