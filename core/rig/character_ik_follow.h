#pragma once

#include "engine/core/behaviour.h"

namespace Vexa {

class CharacterIKFollow : public engine::Behaviour {
public:
    float BaseModelHeight = 1.65f;
    float PlayerHeight = 1.65f;

    void Start() override;
    void AdjustPlayerScale();
    void UpdateBasePlayerHeight(float height);
};

}  // namespace Vexa
