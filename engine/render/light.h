#pragma once

#include "engine/core/behaviour.h"
#include "engine/math/color.h"

namespace engine {

// A light source: its colour and, for point and spot lights, how far it reaches.
class Light final : public Behaviour {
public:
    Color color = Color::white;
    float range = 10.0f;
};

}  // namespace engine
