#pragma once

#include "engine/core/behaviour.h"
#include "engine/math/math.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"

namespace Vexa {

// A charge meter: a slider shown or hidden through the canvas group on its own object.
class VRChargeUI : public engine::Behaviour {
public:
    engine::Ref<engine::Slider> chargeSlider;

    void UpdateUI(float value, bool visible);
    // Tints the slider's fill image, when it has one.
    void SetColor(engine::Color color);

    void Awake() override;

private:
    engine::Ref<engine::CanvasGroup> group;
};

}  // namespace Vexa
