#pragma once

#include "engine/core/behaviour.h"
#include "engine/ui/graphic.h"

namespace Vexa {

class VRSpecialAttackManager;

// A mana bar of its own, for canvases without the full wrist display.
class VRWristManaUI : public engine::Behaviour {
public:
    engine::Ref<VRSpecialAttackManager> attackManager;
    engine::Ref<engine::Image> manaBarFill;

    void Update() override;
};

}  // namespace Vexa
