#pragma once

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/world_local.h"
#include "engine/scene/assets.h"
#include "game/session/session_end.h"

namespace Vexa {

class CharacterIKFollow;
class InputBridge;
class VRKickManager;
class VRPlayerHealth;
class VRWristDisplayManager;

// The spine of a fight scene: it owns the session from the first frame to the scene that follows
// it. It resets the session score, hands the wrist display its countdown, starts the music,
// pauses and resumes, decides the end (mission complete, time out, the player's death), stores
// the results, stops the spawners, tells the enemies how it ended, plays the end jingle and then
// loads the victory or game-over scene. Every point the player scores goes through AddScore.
//
// It runs early in the frame (execution order -50): after the input bridge (-100), so the pause
// press of this frame is seen this frame, and before the avatar rigs (0), so ApplyAvatarHeights
// in its Start writes CharacterIKFollow::PlayerHeight before the rig's own Start scales the model.
class VRGameManager : public engine::Behaviour {
public:
    using GameEndReason = Vexa::GameEndReason;

    engine::Ref<CharacterIKFollow> mainCharacterIK;
    engine::Ref<CharacterIKFollow> mirrorCharacterIK;
    bool isStoryMode = true;  // running out of time loses a story; it wins a challenge
    float sessionDuration = 300.0f;
    bool isMissionComplete = false;
    std::string lastLevel;
    std::string auxData;
    std::string victorySceneName;
    std::string gameOverSceneName;
    float endSceneLoadDelay = 10.0f;
    engine::Ref<VRKickManager> kickManager;
    engine::Ref<engine::AudioSource> musicSource;
    engine::Ref<engine::AudioSource> sfxSource;
    engine::Ref<engine::AudioClip> audioStart;
    engine::Ref<engine::AudioClip> audioBackgroundMusic;
    engine::Ref<engine::AudioClip> audioVictory;
    engine::Ref<engine::AudioClip> audioGameOver;
    engine::Ref<engine::AudioClip> pauseClip;
    engine::Ref<engine::AudioClip> resumeClip;
    float backgroundMusicDelay = 2.0f;
    bool stopBackgroundMusicOnEnd = true;
    engine::Ref<VRWristDisplayManager> uiManager;  // its gameTimer is the session clock
    engine::Ref<VRPlayerHealth> playerHealth;
    engine::Ref<engine::Transform> headsetCamera;
    engine::Ref<engine::GameObject> pauseCanvas;
    engine::Ref<engine::GameObject> pauseCanvasBtSettings;
    float uiDistance = 2.0f;

    // The last one created; absent once it is destroyed. Callers skip their call when absent.
    static engine::WorldInstance<VRGameManager> Instance;

    // Ignored once the session is over.
    void AddScore(int points);
    // The stored "CurrentSessionScore".
    int currentScore() const;
    // Ends the session as a win at the next frame's check; ignored once the session is over.
    void SetMissionComplete(bool complete);
    bool GetMissionComplete() const { return isMissionComplete; }
    bool IsGameOver() const { return isGameOver; }
    bool IsPaused() const { return isPaused; }
    void OnPlayerDeath();
    void TogglePause();
    void ApplyAvatarHeights();

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void SaveSessionResults(bool victory);
    void TickSessionTimer();
    void HandleTimeOut();
    void EndGame(bool victory, GameEndReason reason);
    void ShowPausePanel();
    void CheckPauseInput();
    // The scene's bridge when there is one; the pause check must not make one appear.
    InputBridge* ExistingInputBridge();
    engine::Routine PlayStartMusic();
    engine::Routine LoadEndSceneAfterDelay(std::string sceneName);

    bool isGameOver = false;
    bool timerRunning = true;
    bool isPaused = false;
    engine::Ref<InputBridge> inputBridge;
};

}  // namespace Vexa
