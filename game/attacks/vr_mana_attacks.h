#pragma once

#include "engine/core/behaviour.h"

namespace Vexa {

class VRSpecialAttackManager : public engine::Behaviour {
public:
    float maxMana = 100.0f;
    float currentMana = 100.0f;
};

}  // namespace Vexa
