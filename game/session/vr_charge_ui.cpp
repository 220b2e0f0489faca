/*
 * Shows a charge value on a slider and fades the whole meter in or out; a missing canvas group,
 * slider or fill image is skipped.
 */
#include "game/session/vr_charge_ui.h"

#include "engine/scene/type_registry.h"

namespace Vexa {

void VRChargeUI::Awake() {
    group = GetComponent<engine::CanvasGroup>();
}

void VRChargeUI::UpdateUI(float value, bool visible) {
    // Hiding only sets the alpha to 0, so the slider keeps taking values while unseen.
    if (engine::CanvasGroup* g = group.Get()) g->SetAlpha(visible ? 1.0f : 0.0f);
    if (engine::Slider* slider = chargeSlider.Get()) slider->SetValue(value);
}

void VRChargeUI::SetColor(engine::Color color) {
    engine::Slider* slider = chargeSlider.Get();
    if (!slider) return;
    if (engine::Image* fill = slider->FillRect().Get()) fill->SetColor(color);
}

VEXA_COMPONENT(VRChargeUI, engine::Behaviour) {
    type.Field("chargeSlider", &VRChargeUI::chargeSlider)
        .Doc("", "the meter's slider")
        .Operation("SetColor", &VRChargeUI::SetColor);
}

}  // namespace Vexa
