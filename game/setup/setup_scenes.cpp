/*
 * The code carries the player through the set-up scenes: a language button stores its choice and
 * loads the next scene, then a text field or a keypad takes the height. Control enters through
 * Start and through button operations, and the scenes pass data to each other only through
 * StoredSettings, so a value is stored and saved before the next scene is requested. Both height
 * scenes put their entry through ParseHeight and stay where they are when it is refused. The
 * registrations at the end expose the fields and operations by name to scene data.
 */
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/debug.h"
#include "engine/core/format.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/type_registry.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "game/setup/height_entry.h"
#include "game/setup/height_input_manager.h"
#include "game/setup/height_scene_setup.h"
#include "game/setup/language_selector.h"
#include "game/setup/stored_preferences.h"

namespace Vexa {

using engine::Debug;
using engine::Format;
using engine::StoredSettings;

namespace {

// Both height scenes log these same two texts, and the tests search the log for parts of them, so
// a change of wording has to be made there too.
constexpr const char* kNotAnInteger = "[HEIGHT SETUP] Validation Failed: Not a valid integer.";
constexpr const char* kOutOfRange =
    "[HEIGHT SETUP] Validation Failed: Number out of range (0-300).";

}  // namespace

// --- LanguageSelector ------------------------------------------------------------------------

void LanguageSelector::SelectLanguageAndProceed() {
    // Both forms of the language are written together: the id picks entries from the per-language
    // lists, while the code is the caption used when the id has no label.
    StoredSettings::SetString(kLanguageStr, languageIdString);
    StoredSettings::SetInt(kLanguageInt, languageIdInt);
    StoredSettings::Save();
    Debug::Log(Format("<color=green>[LANGUAGE]</color> Saved: {0} (ID: {1}). Loading scene: {2}",
                      languageIdString, languageIdInt, sceneToLoad),
               this);
    // The language is already stored at this point, so a button without a scene still changes the
    // language and just stays in the current scene.
    if (sceneToLoad.empty()) {
        Debug::LogError("[LANGUAGE] Error: 'sceneToLoad' field is empty!", this);
        return;
    }
    engine::SceneManager::LoadScene(sceneToLoad);
}

// --- HeightSceneSetup ------------------------------------------------------------------------

bool HeightSceneSetup::Within(std::size_t size) const {
    // Guards each per-language lookup. With three entries the ids 0 to 2 pass while 3 and -1 fail,
    // and an empty list refuses any id. The sign is tested before the cast because size_t cannot
    // hold a negative id.
    return languageId >= 0 && static_cast<std::size_t>(languageId) < size;
}

// The language has to be loaded first because the texts are picked by languageId. Clearing the
// error label removes whatever text the scene was built with, and the welcome clip runs as a
// routine so that its delay does not hold up the form.
void HeightSceneSetup::Start() {
    LoadLanguagePreference();
    ApplyLanguageTexts();
    if (engine::Text* error = errorText.Get()) error->SetText("");
    StartRoutine(PlayWelcomeAudio());
}

// The id key alone decides whether a language counts as stored. If it exists but the string does
// not, the id is kept and the code becomes "en": a stored 2 without a string gives id 2 with code
// "en".
void HeightSceneSetup::LoadLanguagePreference() {
    if (!StoredSettings::HasKey(kLanguageInt)) {
        Debug::LogWarning(
            "[HEIGHT SETUP] Preferences not found. Applying Fail-Safe defaults (en / 1).", this);
        languageId = 1;
        languageCode = "en";
        // The defaults are written back as well as used, so whatever reads the settings after this
        // scene finds the same language.
        StoredSettings::SetInt(kLanguageInt, languageId);
        StoredSettings::SetString(kLanguageStr, languageCode);
        StoredSettings::Save();
        return;
    }
    languageId = StoredSettings::GetInt(kLanguageInt, 1);
    languageCode = StoredSettings::GetString(kLanguageStr, "en");
    Debug::Log(Format("<color=cyan>[HEIGHT SETUP]</color> Loaded Language: {0} (ID: {1})",
                      languageCode, languageId),
               this);
}

// A label list too short for the id falls back to the language code, so id 7 with code "xx" and
// three labels shows "xx" on the button.
void HeightSceneSetup::ApplyLanguageTexts() {
    if (engine::Text* caption = actionButtonText.Get()) {
        if (Within(languageButtonLabels.size())) {
            caption->SetText(languageButtonLabels[static_cast<std::size_t>(languageId)]);
        } else {
            Debug::LogWarning(Format("[HEIGHT SETUP] Button Label array missing or index {0} out "
                                     "of bounds. Using fallback ID.",
                                     languageId),
                              this);
            caption->SetText(languageCode);
        }
    } else {
        Debug::LogWarning("[HEIGHT SETUP] Action Button Text reference is missing!", this);
    }
    // The tooltip has no fallback text: without an entry for the id it keeps the text it was built
    // with, and nothing is logged.
    engine::Text* tooltip = tooltipText.Get();
    if (tooltip && Within(languageTooltips.size())) {
        tooltip->SetText(languageTooltips[static_cast<std::size_t>(languageId)]);
    }
}

// The source and the clip list are looked at after the wait, so what counts is their state when
// the delay ends, not at Start.
engine::Routine HeightSceneSetup::PlayWelcomeAudio() {
    co_await engine::WaitForSeconds(audioDelay);
    engine::AudioSource* source = audioSource.Get();
    if (!source || languageWelcomeClips.empty()) {
        Debug::LogWarning("[HEIGHT SETUP] Audio Source or Welcome Clips array is missing!", this);
        co_return;
    }
    if (!Within(languageWelcomeClips.size())) {
        Debug::LogError(
            Format("[HEIGHT SETUP] Error: Loaded ID ({0}) is out of audio array bounds.",
                   languageId),
            this);
        co_return;
    }
    const engine::Ref<engine::AudioClip>& clip =
        languageWelcomeClips[static_cast<std::size_t>(languageId)];
    // An empty slot in the list means no welcome for that language, and is passed over without a
    // log line.
    if (!clip) co_return;
    source->PlayOneShot(clip);
    Debug::Log(Format("<color=cyan>[HEIGHT SETUP]</color> Playing audio index: {0}", languageId),
               this);
}

// Without a label this does nothing, but the callers still log their warning. A language without a
// message of its own gets the built-in English text.
void HeightSceneSetup::ShowHeightError() {
    engine::Text* error = errorText.Get();
    if (!error) return;
    error->SetText(Within(languageErrorMessages.size())
                       ? languageErrorMessages[static_cast<std::size_t>(languageId)]
                       : std::string("Invalid Input (0-300)"));
    error->SetColor({1.0f, 0.0f, 0.0f, 1.0f});
}

// Bound to the confirm button. The text goes through ParseHeight, and both refusals return before
// the store is touched, so an earlier height survives a bad entry.
void HeightSceneSetup::ValidateAndLoadDemo() {
    const engine::InputField* field = heightInputField.Get();
    if (!field) {
        Debug::LogError("[HEIGHT SETUP] Height Input Field reference is missing!", this);
        return;
    }
    const std::string text = field->GetText();
    Debug::Log("<color=yellow>[HEIGHT SETUP]</color> Validating legacy input: '" + text + "'",
               this);
    int centimetres = 0;
    switch (ParseHeight(text, centimetres)) {
        case HeightEntry::NotAnInteger:
            ShowHeightError();
            Debug::LogWarning(kNotAnInteger, this);
            return;
        case HeightEntry::OutOfRange:
            ShowHeightError();
            Debug::LogWarning(kOutOfRange, this);
            return;
        case HeightEntry::Valid:
            break;
    }
    // Saved ahead of the scene name check, so a valid height is kept even when there is no scene
    // to move on to.
    StoredSettings::SetInt(kPlayerHeight, centimetres);
    StoredSettings::Save();
    Debug::Log(Format("<color=green>[HEIGHT SETUP]</color> Height valid ({0}cm). Loading: {1}",
                      centimetres, nextSceneName),
               this);
    if (nextSceneName.empty()) {
        Debug::LogError("[HEIGHT SETUP] Next scene name is empty!", this);
        return;
    }
    engine::SceneManager::LoadScene(nextSceneName);
}

// --- HeightInputManager ----------------------------------------------------------------------

void HeightInputManager::Start() {
    LoadSavedEntry();
}

// A stored height wins over the preset, even a stored 0, which becomes the entry "0". The range is
// not checked here but when the player confirms.
void HeightInputManager::LoadSavedEntry() {
    currentEntry = StoredSettings::HasKey(prefsKey)
                       ? std::to_string(StoredSettings::GetInt(prefsKey, 0))
                       : defaultHeight;
    RefreshDisplay();
}

void HeightInputManager::RefreshDisplay() {
    if (engine::Text* label = displayLabel.Get()) {
        // The "0" is for display only. currentEntry stays empty, and SaveAndContinue then takes
        // defaultHeight instead of reading a zero.
        label->SetText(currentEntry.empty() ? std::string("0") : currentEntry);
    }
}

void HeightInputManager::AddNumber(std::string text) {
    // Keys append what they pass; an entry that is no number is refused at confirm.
    if (static_cast<int>(currentEntry.size()) >= maxDigits) return;
    // With a limit of three, a loaded "165" already fills the entry, so keys have no effect until
    // DeleteLast makes room.
    currentEntry += text;
    RefreshDisplay();
}

void HeightInputManager::DeleteLast() {
    // Calling pop_back on an empty string is undefined behaviour, so extra presses of the delete
    // key must stop here.
    if (currentEntry.empty()) return;
    currentEntry.pop_back();
    RefreshDisplay();
}

void HeightInputManager::SaveAndContinue() {
    // The preset goes through the same check as typed digits, so a defaultHeight outside the range
    // is refused too.
    const std::string& entry = currentEntry.empty() ? defaultHeight : currentEntry;
    int centimetres = 0;
    // A height outside 1..300 would size the avatar to nothing or to a giant: refuse it here as
    // the text-field scene does, and keep the player in the scene.
    switch (ParseHeight(entry, centimetres)) {
        case HeightEntry::NotAnInteger:
            Debug::LogWarning(kNotAnInteger, this);
            return;
        case HeightEntry::OutOfRange:
            Debug::LogWarning(kOutOfRange, this);
            return;
        case HeightEntry::Valid:
            break;
    }
    // LoadSavedEntry reads this same prefsKey, so the height saved here is the entry shown the
    // next time the keypad starts.
    StoredSettings::SetInt(prefsKey, centimetres);
    StoredSettings::Save();
    Debug::Log(Format("Height Saved: {0}. Loading {1}...", centimetres, nextSceneName), this);
    engine::SceneManager::LoadScene(nextSceneName);
}

// --- registration ----------------------------------------------------------------------------

VEXA_COMPONENT(LanguageSelector, engine::Behaviour) {
    // The field names double as the keys of scene data, as in "languageIdInt": 2, and so must stay
    // in step with it. A field the data leaves out keeps its initial value from the class.
    type.Field("languageIdString", &LanguageSelector::languageIdString)
        .Doc("", "code stored under \"SelectedLanguageStr\"")
        .Field("languageIdInt", &LanguageSelector::languageIdInt)
        .Doc("", "id stored under \"SelectedLanguageInt\"")
        .Field("sceneToLoad", &LanguageSelector::sceneToLoad)
        .Doc("", "scene loaded after storing")
        .Operation("SelectLanguageAndProceed", &LanguageSelector::SelectLanguageAndProceed);
}

// The clip, label, tooltip and error lists share one index, the language id, so their entries must
// stand in the same order. languageId and languageCode are not registered, as Start fills them
// from the stored settings.
VEXA_COMPONENT(HeightSceneSetup, engine::Behaviour) {
    type.Field("languageWelcomeClips", &HeightSceneSetup::languageWelcomeClips)
        .Doc("", "welcome clip per language id")
        .Field("audioSource", &HeightSceneSetup::audioSource)
        .Doc("", "plays the welcome clip")
        .Field("audioDelay", &HeightSceneSetup::audioDelay)
        .Doc("s", "wait between the first frame and the welcome clip")
        .Field("languageButtonLabels", &HeightSceneSetup::languageButtonLabels)
        .Doc("", "caption of the confirm button per language id")
        .Field("languageTooltips", &HeightSceneSetup::languageTooltips)
        .Doc("", "tooltip per language id")
        .Field("languageErrorMessages", &HeightSceneSetup::languageErrorMessages)
        .Doc("", "error text per language id")
        .Field("heightInputField", &HeightSceneSetup::heightInputField)
        .Doc("", "where the player types the height")
        .Field("actionButtonText", &HeightSceneSetup::actionButtonText)
        .Doc("", "caption of the confirm button")
        .Field("tooltipText", &HeightSceneSetup::tooltipText)
        .Doc("", "tooltip label")
        .Field("errorText", &HeightSceneSetup::errorText)
        .Doc("", "error label")
        .Field("nextSceneName", &HeightSceneSetup::nextSceneName)
        .Doc("", "scene loaded after a valid height")
        .Operation("ValidateAndLoadDemo", &HeightSceneSetup::ValidateAndLoadDemo);
}

// currentEntry is left out because Start sets it from the stored height or from defaultHeight.
VEXA_COMPONENT(HeightInputManager, engine::Behaviour) {
    type.Field("displayLabel", &HeightInputManager::displayLabel)
        .Doc("", "shows the current entry")
        .Field("nextSceneName", &HeightInputManager::nextSceneName)
        .Doc("", "scene loaded after saving")
        .Field("prefsKey", &HeightInputManager::prefsKey)
        .Doc("", "stored-settings key of the height")
        .Field("defaultHeight", &HeightInputManager::defaultHeight)
        .Doc("", "entry used when nothing is stored, and when saving an empty entry")
        .Field("maxDigits", &HeightInputManager::maxDigits)
        .Doc("", "longest entry")
        .Operation("AddNumber", &HeightInputManager::AddNumber)
        .Operation("DeleteLast", &HeightInputManager::DeleteLast)
        .Operation("SaveAndContinue", &HeightInputManager::SaveAndContinue);
}

}  // namespace Vexa
