#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/scene/assets.h"

namespace engine {
class AudioSource;
class InputField;
class Text;
}  // namespace engine

namespace Vexa {

// The height scene with a text field: captions, tooltip, error text and a welcome clip in the
// stored language, and a confirm button that accepts a whole number of centimetres from 1 to 300.
class HeightSceneSetup : public engine::Behaviour {
public:
    // Lists indexed by the language id.
    std::vector<engine::Ref<engine::AudioClip>> languageWelcomeClips;
    engine::Ref<engine::AudioSource> audioSource;
    float audioDelay = 2.0f;  // seconds between the first frame and the welcome clip
    std::vector<std::string> languageButtonLabels;
    std::vector<std::string> languageTooltips;
    std::vector<std::string> languageErrorMessages;
    engine::Ref<engine::InputField> heightInputField;
    engine::Ref<engine::Text> actionButtonText;
    engine::Ref<engine::Text> tooltipText;
    engine::Ref<engine::Text> errorText;
    std::string nextSceneName = "SceneDemo3";

    void Start() override;
    // Bound to the confirm button.
    void ValidateAndLoadDemo();

    int LanguageId() const { return languageId; }
    const std::string& LanguageCode() const { return languageCode; }

private:
    void LoadLanguagePreference();
    void ApplyLanguageTexts();
    void ShowHeightError();
    engine::Routine PlayWelcomeAudio();
    // Whether the id indexes a list of `size` entries.
    bool Within(std::size_t size) const;

    int languageId = 1;
    std::string languageCode = "en";
};

}  // namespace Vexa
