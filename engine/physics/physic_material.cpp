/*
 * Registers the material's fields for loading as an asset and holds two pure calculations: merging
 * one property of two touching surfaces, and reading a wheel's friction curve at a given slip.
 * Neither keeps state between calls.
 */
#include "engine/physics/physic_material.h"

#include <algorithm>

#include "engine/physics/joint_types.h"
#include "engine/scene/asset_kind.h"

namespace engine {

// {"type": "PhysicMaterial", "dynamicFriction": 0.6, "staticFriction": 0.6, "bounciness": 0,
//  "frictionCombine": "Average", "bounceCombine": "Average"}
VEXA_ASSET(PhysicMaterial, "physics") {
    type.Field("dynamicFriction", &PhysicMaterial::dynamicFriction)
        .Field("staticFriction", &PhysicMaterial::staticFriction)
        .Field("bounciness", &PhysicMaterial::bounciness)
        .Field("frictionCombine", &PhysicMaterial::frictionCombine)
        .Field("bounceCombine", &PhysicMaterial::bounceCombine);
}

namespace {

// Average < Minimum < Multiply < Maximum: the stronger rule of the two materials applies.
int Priority(PhysicMaterialCombine mode) {
    // The ranks are spelled out because the enum's own numbers differ: there Multiply is 1 and
    // Minimum 2, so comparing the raw values would let Minimum beat Multiply.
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
    // On a tie both modes are the same, so the result doesn't depend on the argument order.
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
    // The curve is symmetric: only the size of the slip counts.
    slip = slip < 0.0f ? -slip : slip;
    float value;
    // Without a rising part the extremum value holds at any slip, which also avoids dividing by
    // zero below.
    if (extremumSlip <= 0.0f) {
        value = extremumValue;
    } else if (slip <= extremumSlip) {
        // Rises from the origin and levels off at the extremum.
        const float x = slip / extremumSlip;
        // Halfway to the extremum x is 0.5 and gives 1.5 * 0.5 = 0.75 of its value.
        value = extremumValue * (2.0f - x) * x;
    } else if (slip < asymptoteSlip && asymptoteSlip > extremumSlip) {
        const float x = (slip - extremumSlip) / (asymptoteSlip - extremumSlip);
        // Flat at both ends, so the curve has no kink at either point.
        const float eased = x * x * (3.0f - 2.0f * x);
        value = extremumValue + (asymptoteValue - extremumValue) * eased;
    } else {
        // Also reached right past the extremum when the asymptote doesn't lie beyond it.
        value = asymptoteValue;
    }
    return value * stiffness;
}

}  // namespace engine
