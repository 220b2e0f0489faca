#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/world_local.h"
#include "engine/scene/assets.h"

namespace engine {
class AudioSource;
}

namespace Vexa {

// The hub between the set-up scenes and the fight: plays the narration in the stored language,
// steps through it when a hand reaches into a next or back zone, and quits or loads the fight
// for its tag zones (DemoTriggerZone).
class SceneDemoManager : public engine::Behaviour {
public:
    // Narration per language id (0 it, 1 en, 2 no, 3 es, 4 fr, 5 de); English is the fallback.
    std::vector<engine::Ref<engine::AudioClip>> audioClipsIT;
    std::vector<engine::Ref<engine::AudioClip>> audioClipsEN;
    std::vector<engine::Ref<engine::AudioClip>> audioClipsNO;
    std::vector<engine::Ref<engine::AudioClip>> audioClipsES;
    std::vector<engine::Ref<engine::AudioClip>> audioClipsFR;
    std::vector<engine::Ref<engine::AudioClip>> audioClipsDE;
    std::string fightSceneName = "SceneCombatArena";

    // The latest hub created; no check for a second one.
    static engine::WorldInstance<SceneDemoManager> Instance;

    void Awake() override;
    void Start() override;

    void GoNext();
    void GoBack();
    void LoadFightScene();
    void ExitApplication();

    int LanguageId() const { return languageId; }
    const std::string& LanguageCode() const { return languageCode; }
    int PlayerHeight() const { return playerHeight; }
    // The list chosen at the first frame; nullptr before it.
    const std::vector<engine::Ref<engine::AudioClip>>* CurrentPlaylist() const {
        return currentPlaylist;
    }
    int CurrentTrackIndex() const { return currentTrackIndex; }

private:
    void LoadPreferences();
    void SelectPlaylist();
    void PlayCurrentTrack();
    int PlaylistSize() const;

    int languageId = 1;
    std::string languageCode = "en";
    int playerHeight = 165;
    const std::vector<engine::Ref<engine::AudioClip>>* currentPlaylist = nullptr;
    int currentTrackIndex = 0;
    engine::Ref<engine::AudioSource> audioSource;
};

}  // namespace Vexa
