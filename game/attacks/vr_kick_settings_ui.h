#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"

namespace Vexa {

class VRKickManager;

// The panel behind the pause menu's kick-settings button: a toggle for natural kicks and four
// sliders for the kick legs' tuning, saved to the stored settings.
class VRKickSettingsUI : public engine::Behaviour {
public:
    engine::Ref<VRKickManager> kickManager;
    engine::Ref<engine::Toggle> naturalKicksToggle;
    engine::Ref<engine::Slider> extensionSlider;
    engine::Ref<engine::Slider> lateralSlider;
    engine::Ref<engine::Slider> heightThresholdSlider;
    engine::Ref<engine::Slider> rotationDeadzoneSlider;
    engine::Ref<engine::Text> extensionText;
    engine::Ref<engine::Text> lateralText;
    engine::Ref<engine::Text> heightText;
    engine::Ref<engine::Text> rotationText;
    engine::Ref<engine::GameObject> panelSettings;

    void OnEnable() override;
    void UpdateLabels();
    void SaveAndApply();
    void ResetToDefaults();
    void OpenSettings();
    void CloseSettings();
};

}  // namespace Vexa
