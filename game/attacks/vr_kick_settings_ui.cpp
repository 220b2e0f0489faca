/*
 * Copies the kick manager's current tuning into the panel's controls on enable, and hands the
 * controls' values back through UpdateSettings in SaveAndApply. The controls hold the edits in
 * between, so moving a slider changes nothing on the kicks by itself, and enabling the component
 * again overwrites edits that were not applied. ResetToDefaults sets the controls to fixed values
 * and then takes the same SaveAndApply path. Unassigned controls are tolerated: writing to one is
 * skipped, and reading one gives 0 or off.
 */
#include "game/attacks/vr_kick_settings_ui.h"

#include "engine/core/debug.h"
#include "engine/core/format.h"
#include "engine/scene/type_registry.h"
#include "engine/storage/settings_store.h"
#include "game/attacks/vr_kick_manager.h"

namespace Vexa {

using engine::StoredSettings;

namespace {

void SetSlider(const engine::Ref<engine::Slider>& slider, float value) {
    if (engine::Slider* s = slider.Get()) s->SetValue(value);
}

// A missing slider reads as 0, and that 0 goes on to the label or to UpdateSettings like a real
// value.
float SliderValue(const engine::Ref<engine::Slider>& slider) {
    const engine::Slider* s = slider.Get();
    return s ? s->Value() : 0.0f;
}

void SetLabel(const engine::Ref<engine::Text>& label, const engine::Ref<engine::Slider>& slider,
              const char* format) {
    if (engine::Text* text = label.Get())
        text->SetText(engine::Format(format, SliderValue(slider)));
}

}  // namespace

// Without a kick manager the controls and labels keep whatever they showed before.
void VRKickSettingsUI::OnEnable() {
    const VRKickManager* kicks = kickManager.Get();
    if (!kicks) return;
    if (naturalKicksToggle) naturalKicksToggle->SetIsOn(kicks->useNaturalKicks);
    SetSlider(extensionSlider, kicks->extensionAggression);
    SetSlider(lateralSlider, kicks->lateralOpener);
    SetSlider(heightThresholdSlider, kicks->highKickThreshold);
    SetSlider(rotationDeadzoneSlider, kicks->rotationDeadzone);
    // Runs last because the labels take their numbers from the sliders, not from the kick manager.
    UpdateLabels();
}

void VRKickSettingsUI::UpdateLabels() {
    SetLabel(extensionText, extensionSlider, "{0:F1}");
    SetLabel(lateralText, lateralSlider, "{0:F2}");
    SetLabel(heightText, heightThresholdSlider, "{0:F2}");
    SetLabel(rotationText, rotationDeadzoneSlider, "{0:F0}°");
}

void VRKickSettingsUI::SaveAndApply() {
    VRKickManager* kicks = kickManager.Get();
    if (!kicks) return;
    // The arguments are matched by position, and four of them are floats, so swapping two would
    // still compile.
    kicks->UpdateSettings(naturalKicksToggle && naturalKicksToggle->IsOn(),
                          SliderValue(extensionSlider), SliderValue(lateralSlider),
                          SliderValue(heightThresholdSlider), SliderValue(rotationDeadzoneSlider));
    engine::Debug::Log("[UI] Tracker Settings Saved.", this);
    CloseSettings();
}

// The stored keys go first, then the controls get the defaults, because SaveAndApply reads the
// controls. The panel closes as part of that call. Without a kick manager SaveAndApply returns
// early: the keys are still deleted and the controls reset, but the panel stays open.
void VRKickSettingsUI::ResetToDefaults() {
    for (const char* key :
         {kKickNaturalKey, kKickExtensionKey, kKickLateralKey, kKickHeightKey, kKickDeadzoneKey}) {
        StoredSettings::DeleteKey(key);
    }
    StoredSettings::Save();
    if (naturalKicksToggle) naturalKicksToggle->SetIsOn(false);
    SetSlider(extensionSlider, 3.0f);
    SetSlider(lateralSlider, 0.2f);
    SetSlider(heightThresholdSlider, 0.45f);
    SetSlider(rotationDeadzoneSlider, 20.0f);
    SaveAndApply();
    // SaveAndApply leaves the labels alone, so they are refreshed here.
    UpdateLabels();
    engine::Debug::Log("[UI] Tracker Settings Reset to Factory Defaults.", this);
}

void VRKickSettingsUI::OpenSettings() {
    if (engine::GameObject* panel = panelSettings.Get()) panel->SetActive(true);
}

void VRKickSettingsUI::CloseSettings() {
    if (engine::GameObject* panel = panelSettings.Get()) panel->SetActive(false);
}

VEXA_COMPONENT(VRKickSettingsUI, engine::Behaviour) {
    type.Field("kickManager", &VRKickSettingsUI::kickManager)
        .Doc("", "the kick legs whose stored tuning the panel edits")
        .Field("naturalKicksToggle", &VRKickSettingsUI::naturalKicksToggle)
        .Doc("", "switches natural kicks (\"Kick_NaturalMode\")")
        .Field("extensionSlider", &VRKickSettingsUI::extensionSlider)
        .Doc("", "edits \"Kick_Extension\"")
        .Field("lateralSlider", &VRKickSettingsUI::lateralSlider)
        .Doc("", "edits \"Kick_Lateral\"")
        .Field("heightThresholdSlider", &VRKickSettingsUI::heightThresholdSlider)
        .Doc("", "edits \"Kick_HeightThreshold\"")
        .Field("rotationDeadzoneSlider", &VRKickSettingsUI::rotationDeadzoneSlider)
        .Doc("", "edits \"Kick_RotationDeadzone\"")
        .Field("extensionText", &VRKickSettingsUI::extensionText)
        .Doc("", "shows the extension value")
        .Field("lateralText", &VRKickSettingsUI::lateralText)
        .Doc("", "shows the lateral value")
        .Field("heightText", &VRKickSettingsUI::heightText)
        .Doc("", "shows the height threshold")
        .Field("rotationText", &VRKickSettingsUI::rotationText)
        .Doc("", "shows the rotation dead zone")
        .Field("panelSettings", &VRKickSettingsUI::panelSettings)
        .Doc("", "the settings panel shown and hidden")
        .Operation("UpdateLabels", &VRKickSettingsUI::UpdateLabels)
        .Operation("SaveAndApply", &VRKickSettingsUI::SaveAndApply)
        .Operation("ResetToDefaults", &VRKickSettingsUI::ResetToDefaults)
        .Operation("OpenSettings", &VRKickSettingsUI::OpenSettings)
        .Operation("CloseSettings", &VRKickSettingsUI::CloseSettings);
}

}  // namespace Vexa
