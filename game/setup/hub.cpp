/*
 * Runs the narration of the hub scene and the zones that control it. At start the manager reads
 * the stored language and height, points at the playlist of that language and plays its first
 * track. A trigger zone finds the manager through the shared Instance and, depending on its type
 * and the tag of what entered, steps the track, quits or loads the fight. The steps all go through
 * PlayCurrentTrack, so the track index and the playlist pointer are the state that decides what
 * sounds.
 */
#include <algorithm>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/debug.h"
#include "engine/core/format.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/type_registry.h"
#include "engine/storage/settings_store.h"
#include "game/setup/demo_trigger_zone.h"
#include "game/setup/height_entry.h"
#include "game/setup/scene_demo_manager.h"
#include "game/setup/stored_preferences.h"

namespace Vexa {

using engine::Debug;
using engine::Format;
using engine::StoredSettings;

// --- SceneDemoManager ------------------------------------------------------------------------

engine::WorldInstance<SceneDemoManager> SceneDemoManager::Instance;

// Both members are set before Start, which plays through the audio source, and before a zone can
// ask for the hub.
void SceneDemoManager::Awake() {
    Instance = this;
    audioSource = GetComponent<engine::AudioSource>();
}

// The order matters: the language id picks the playlist, and playback reads the playlist chosen.
void SceneDemoManager::Start() {
    LoadPreferences();
    SelectPlaylist();
    PlayCurrentTrack();
    Debug::Log(Format("<color=cyan>[DEMO MANAGER]</color> Started. Lang: {0} (ID: {1}), Height: "
                      "{2}, Playlist Size: {3}",
                      languageCode, languageId, playerHeight, PlaylistSize()),
               this);
}

// The key of the language id decides for the pair: without it the code is overwritten too, even if
// one is stored. Missing values are written back and saved, so the next start finds them.
void SceneDemoManager::LoadPreferences() {
    if (StoredSettings::HasKey(kLanguageInt)) {
        languageId = StoredSettings::GetInt(kLanguageInt, 1);
        languageCode = StoredSettings::GetString(kLanguageStr, "en");
    } else {
        languageId = 1;
        languageCode = "en";
        StoredSettings::SetInt(kLanguageInt, languageId);
        StoredSettings::SetString(kLanguageStr, languageCode);
        StoredSettings::Save();
        Debug::LogWarning("[DEMO MANAGER] Language prefs missing. Defaults set (en/1).", this);
    }
    if (!StoredSettings::HasKey(kPlayerHeight)) {
        playerHeight = 165;
        StoredSettings::SetInt(kPlayerHeight, playerHeight);
        StoredSettings::Save();
        Debug::LogWarning("[DEMO MANAGER] Height prefs missing. Defaults set (165).", this);
    } else {
        // Unlike a missing height, one out of range is replaced only in this object; the stored
        // value stays as it is.
        playerHeight = StoredPlayerHeight(this);
    }
}

// Keeps a pointer to one of this object's own lists, not a copy, so later changes to that list are
// heard at the next step. An unknown id such as 9 falls back to English, while languageId itself
// keeps the 9.
void SceneDemoManager::SelectPlaylist() {
    switch (languageId) {
        case 0:
            currentPlaylist = &audioClipsIT;
            break;
        case 1:
            currentPlaylist = &audioClipsEN;
            break;
        case 2:
            currentPlaylist = &audioClipsNO;
            break;
        case 3:
            currentPlaylist = &audioClipsES;
            break;
        case 4:
            currentPlaylist = &audioClipsFR;
            break;
        case 5:
            currentPlaylist = &audioClipsDE;
            break;
        default:
            currentPlaylist = &audioClipsEN;
            Debug::LogError(
                Format("[DEMO MANAGER] Invalid Language ID ({0}). Fallback to EN.", languageId),
                this);
            break;
    }
}

// The size is returned as a signed int so that GoNext can subtract one from an empty list and get
// -1 instead of a huge unsigned number.
int SceneDemoManager::PlaylistSize() const {
    return currentPlaylist ? static_cast<int>(currentPlaylist->size()) : 0;
}

void SceneDemoManager::PlayCurrentTrack() {
    const int size = PlaylistSize();
    // Must come before the clamp, whose upper bound would be -1 for an empty list, below the lower
    // one.
    if (size == 0) return;
    currentTrackIndex = std::clamp(currentTrackIndex, 0, size - 1);
    const engine::Ref<engine::AudioClip>& clip =
        (*currentPlaylist)[static_cast<std::size_t>(currentTrackIndex)];
    // An empty slot leaves the clip before it sounding and logs nothing, though the index has
    // already moved, so the next step goes on from the empty slot.
    if (!clip) return;
    if (engine::AudioSource* source = audioSource.Get()) {
        // Ends the previous track first; a one-shot would otherwise sound on top of it.
        source->Stop();
        source->PlayOneShot(clip);
    }
    Debug::Log(Format("<color=green>[AUDIO]</color> Playing track index: {0}", currentTrackIndex),
               this);
}

void SceneDemoManager::GoNext() {
    if (!currentPlaylist) return;
    // With three tracks, index 1 moves to 2 and index 2 stays. An empty playlist also ends here,
    // since 0 >= -1, and a refused step does not restart the current track.
    if (currentTrackIndex >= PlaylistSize() - 1) {
        Debug::Log("[AUDIO] Already at the last track.", this);
        return;
    }
    ++currentTrackIndex;
    PlayCurrentTrack();
}

void SceneDemoManager::GoBack() {
    if (!currentPlaylist) return;
    if (currentTrackIndex <= 0) {
        Debug::Log("[AUDIO] Already at the first track.", this);
        return;
    }
    --currentTrackIndex;
    PlayCurrentTrack();
}

void SceneDemoManager::LoadFightScene() {
    // Without a name the hub scene stays active and only the error is logged.
    if (fightSceneName.empty()) {
        Debug::LogError("[SCENE] Fight Scene Name is empty!", this);
        return;
    }
    Debug::Log("<color=red>[SCENE]</color> Loading Fight Scene: " + fightSceneName, this);
    engine::SceneManager::LoadScene(fightSceneName);
}

void SceneDemoManager::ExitApplication() {
    Debug::Log("<color=red>[EXIT]</color> Quitting Application...", this);
    engine::Application::Quit();
}

// --- DemoTriggerZone -------------------------------------------------------------------------

void DemoTriggerZone::OnTriggerEnter(engine::Collider& other) {
    // Looked up on each entry, so a zone keeps no pointer to a hub that may be gone. The test
    // comes before the tags, which keeps zones silent without a hub.
    SceneDemoManager* hub = SceneDemoManager::Instance.Get();
    if (!hub) return;
    switch (zoneType) {
        case ZoneType::NextAudio:
            if (!other.CompareTag(handTag)) return;
            Debug::Log("[TRIGGER] Hand detected in NEXT zone: " + Name(), this);
            hub->GoNext();
            return;
        case ZoneType::PreviousAudio:
            if (!other.CompareTag(handTag)) return;
            Debug::Log("[TRIGGER] Hand detected in BACK zone: " + Name(), this);
            hub->GoBack();
            return;
        case ZoneType::TagDetector:
            // The exit tag is tested first, so a zone with the same text in both tags quits.
            if (other.CompareTag(exitTag)) {
                Debug::Log("[TRIGGER] Object with tag '" + exitTag + "' detected. Exiting...",
                           this);
                hub->ExitApplication();
            } else if (other.CompareTag(fightTag)) {
                Debug::Log(
                    "[TRIGGER] Object with tag '" + fightTag + "' detected. Loading Fight...",
                    this);
                hub->LoadFightScene();
            }
            return;
    }
}

// --- registration ----------------------------------------------------------------------------

using ZoneType = DemoTriggerZone::ZoneType;
// Pairs the names used in scene data, such as "NextAudio", with the enum's numbers; the two must
// stay in step.
VEXA_ENUM(ZoneType, {"NextAudio", 0}, {"PreviousAudio", 1}, {"TagDetector", 2});

// The strings are the names by which fields and operations are reached from outside the code. The
// audio source is not among them because Awake takes it from the same object.
VEXA_COMPONENT(SceneDemoManager, engine::Behaviour) {
    type.Field("audioClipsIT", &SceneDemoManager::audioClipsIT)
        .Doc("", "playlist for language id 0 (Italian)")
        .Field("audioClipsEN", &SceneDemoManager::audioClipsEN)
        .Doc("", "playlist for id 1 (English), also the fallback")
        .Field("audioClipsNO", &SceneDemoManager::audioClipsNO)
        .Doc("", "playlist for id 2 (Norwegian)")
        .Field("audioClipsES", &SceneDemoManager::audioClipsES)
        .Doc("", "playlist for id 3 (Spanish)")
        .Field("audioClipsFR", &SceneDemoManager::audioClipsFR)
        .Doc("", "playlist for id 4 (French)")
        .Field("audioClipsDE", &SceneDemoManager::audioClipsDE)
        .Doc("", "playlist for id 5 (German)")
        .Field("fightSceneName", &SceneDemoManager::fightSceneName)
        .Doc("", "scene loaded by LoadFightScene")
        .Operation("GoNext", &SceneDemoManager::GoNext)
        .Operation("GoBack", &SceneDemoManager::GoBack)
        .Operation("LoadFightScene", &SceneDemoManager::LoadFightScene)
        .Operation("ExitApplication", &SceneDemoManager::ExitApplication);
}

// A zone that sets just its type, like those in the hub test's scene, keeps the default tags of
// the class.
VEXA_COMPONENT(DemoTriggerZone, engine::Behaviour) {
    type.Field("zoneType", &DemoTriggerZone::zoneType)
        .Doc("", "what the zone does")
        .Field("exitTag", &DemoTriggerZone::exitTag)
        .Doc("", "tag that quits the application (tag detector)")
        .Field("fightTag", &DemoTriggerZone::fightTag)
        .Doc("", "tag that loads the fight scene (tag detector)")
        .Field("handTag", &DemoTriggerZone::handTag)
        .Doc("", "tag of the player's hands (next and back zones)");
}

}  // namespace Vexa
