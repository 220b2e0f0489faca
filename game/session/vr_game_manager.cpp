/*
 * Runs one play session from its first frame to the load of the scene that follows. Start clears
 * the stored score, fills the wrist display's gameTimer and launches the music routine; Update
 * then looks for a pause press and either ends a completed mission or counts that timer down. Time
 * out, mission complete and player death all meet in EndGame, where the isGameOver latch makes the
 * stored results, the end events, the jingle and the delayed scene load happen once. The score
 * lives in StoredSettings and the clock in the wrist display, so without a display the session
 * cannot time out.
 */
#include "game/session/vr_game_manager.h"

#include <algorithm>
#include <limits>

#include "core/input/input_bridge.h"
#include "core/rig/character_ik_follow.h"
#include "engine/core/debug.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/type_registry.h"
#include "engine/storage/settings_store.h"
#include "game/attacks/vr_kick_manager.h"
#include "game/session/vr_player_health.h"
#include "game/session/vr_wrist_display_manager.h"
#include "game/setup/height_entry.h"
#include "game/setup/stored_preferences.h"

namespace Vexa {

using engine::GameObject;
using engine::StoredSettings;

engine::WorldInstance<VRGameManager> VRGameManager::Instance;

namespace {
// The running score has no member variable: Start, AddScore, currentScore and SaveSessionResults
// all go through this key, so there is no second copy to keep in step.
constexpr const char* kCurrentSessionScore = "CurrentSessionScore";
}

void VRGameManager::Awake() {
    // Set without a check, so with two managers in a world the later Awake takes the slot.
    Instance = this;
}

void VRGameManager::Start() {
    // Settings outlast a session, so the previous score must go before AddScore can build on it.
    StoredSettings::SetInt(kCurrentSessionScore, 0);
    ApplyAvatarHeights();
    if (VRWristDisplayManager* display = uiManager.Get()) {
        // The duration is copied into the display once. TickSessionTimer counts the copy down, so
        // changing sessionDuration later does not move a running clock.
        display->gameTimer = sessionDuration;
        display->UpdateScoreDisplay(0);
    }
    if (GameObject* panel = pauseCanvas.Get()) panel->SetActive(false);
    StartRoutine(PlayStartMusic());
}

engine::Routine VRGameManager::PlayStartMusic() {
    if (audioStart && sfxSource) sfxSource->PlayOneShot(audioStart);
    co_await engine::WaitForSeconds(backgroundMusicDelay);
    // The session may have ended during the wait, so isGameOver is tested here and not before it;
    // otherwise the music would start over the end jingle.
    if (audioBackgroundMusic && musicSource && !isGameOver) {
        musicSource->SetClip(audioBackgroundMusic);
        musicSource->SetLoop(true);
        musicSource->Play();
    }
}

void VRGameManager::Update() {
    // Runs while paused too: it is how the game gets out of the pause.
    CheckPauseInput();
    // CheckPauseInput may have flipped isPaused a moment ago, so a pause press already holds the
    // clock in its own frame.
    if (isPaused || isGameOver) return;
    // Completion is tested before the clock: a mission finished just before time would run out
    // counts as a win, even in story mode.
    if (isMissionComplete) {
        EndGame(true, GameEndReason::LevelCompleted);
    } else {
        TickSessionTimer();
    }
}

// Searches the scene on each call until a bridge turns up, then keeps the reference.
// InputBridge::Instance() is reached only after that, which keeps a mere query from bringing a
// bridge into a scene that has none.
InputBridge* VRGameManager::ExistingInputBridge() {
    if (!inputBridge) inputBridge = engine::FindObjectOfType<InputBridge>();
    return inputBridge ? InputBridge::Instance() : nullptr;
}

void VRGameManager::CheckPauseInput() {
    bool pressed = engine::Input::GetKeyDown(engine::KeyCode::P);
    // The thumbstick is read only when P was not pressed, so both in one frame make one toggle and
    // not two that cancel out.
    if (!pressed) {
        if (InputBridge* bridge = ExistingInputBridge()) pressed = bridge->RightThumbstickDown;
    }
    if (pressed) TogglePause();
}

void VRGameManager::TickSessionTimer() {
    if (!timerRunning) return;
    VRWristDisplayManager* display = uiManager.Get();
    if (!display) return;
    display->gameTimer -= engine::Time::DeltaTime();
    if (display->gameTimer <= 0.0f) {
        // Clamped before the end is handled, because SaveSessionResults stores gameTimer as
        // TimeLeft: with 0.04 s left, a 0.1 s frame gives -0.06, which must be kept as 0.
        display->gameTimer = 0.0f;
        HandleTimeOut();
    }
}

void VRGameManager::HandleTimeOut() {
    if (isStoryMode) {
        engine::Debug::Log("[GAME MANAGER] Time Out (Story Mode) -> GAME OVER", this);
        EndGame(false, GameEndReason::TimeOutLoss);
    } else {
        engine::Debug::Log("[GAME MANAGER] Time Out (Challenge/Survival) -> VICTORY", this);
        // A survived countdown carries the same reason as a completed mission, so listeners to the
        // end cannot tell the two apart.
        EndGame(true, GameEndReason::LevelCompleted);
    }
}

void VRGameManager::AddScore(int points) {
    if (isGameOver) return;
    // Saturates: a score is a count, and one past the largest int must not wrap negative.
    const long long wide =
        static_cast<long long>(StoredSettings::GetInt(kCurrentSessionScore, 0)) + points;
    // The sum was made in 64 bits, so it cannot overflow before the clamp: 2147483647 + 1 is
    // 2147483648 there and comes back as 2147483647.
    const int sum = static_cast<int>(std::clamp<long long>(wide, std::numeric_limits<int>::min(),
                                                           std::numeric_limits<int>::max()));
    StoredSettings::SetInt(kCurrentSessionScore, sum);
    if (VRWristDisplayManager* display = uiManager.Get()) display->UpdateScoreDisplay(sum);
}

int VRGameManager::currentScore() const {
    return StoredSettings::GetInt(kCurrentSessionScore, 0);
}

// Only changes a flag that Update acts on. While the game is paused the flag waits for the resume,
// and passing false before then withdraws it.
void VRGameManager::SetMissionComplete(bool complete) {
    if (isGameOver) return;
    isMissionComplete = complete;
}

// Unlike SetMissionComplete this ends the session inside the call, paused or not: the results are
// stored and the end events sent before it returns. The guard comes before the log, so a repeated
// death is not logged again.
void VRGameManager::OnPlayerDeath() {
    if (isGameOver) return;
    engine::Debug::Log("[GAME MANAGER] Player HP 0 -> GAME OVER", this);
    EndGame(false, GameEndReason::PlayerDied);
}

void VRGameManager::TogglePause() {
    if (isGameOver) return;
    // Flipped first, because each step below picks its branch by the new state.
    isPaused = !isPaused;
    // Resuming sets the scale to 1, not to whatever it was before the pause.
    engine::Time::SetTimeScale(isPaused ? 0.0f : 1.0f);
    if (GameObject* panel = pauseCanvas.Get()) {
        if (isPaused) {
            ShowPausePanel();
        } else {
            panel->SetActive(false);
        }
    }
    if (engine::AudioSource* sfx = sfxSource.Get()) {
        const engine::Ref<engine::AudioClip>& clip = isPaused ? pauseClip : resumeClip;
        if (clip) sfx->PlayOneShot(clip);
    }
    if (engine::AudioSource* music = musicSource.Get()) {
        // Pause and UnPause keep the playing position; Stop and Play would start the track again.
        if (isPaused) {
            music->Pause();
        } else {
            music->UnPause();
        }
    }
    if (InputBridge* bridge = ExistingInputBridge()) {
        bridge->VibrateController(0.1f, 0.5f, 0.1f, ControllerHandSide::Right);
    }
}

// Places the panel once, at the moment of the pause; it does not follow the head afterwards.
// Without a headset reference the panel stays hidden, though the game is still paused.
void VRGameManager::ShowPausePanel() {
    GameObject* panel = pauseCanvas.Get();
    engine::Transform* head = headsetCamera.Get();
    if (!panel || !head) return;
    if (GameObject* button = pauseCanvasBtSettings.Get()) {
        VRKickManager* kicks = kickManager.Get();
        // Asked anew at each pause, so trackers that appear or drop out during play are reflected
        // the next time the panel opens.
        button->SetActive(kicks && kicks->IsTrackingAvailable());
    }
    panel->SetActive(true);
    engine::Transform& t = panel->transform();
    t.SetPosition(head->Position() + head->Forward() * uiDistance);
    const engine::Vector3 headPosition = head->Position();
    // The target is given the panel's own height, so the panel turns about the vertical axis only
    // and stays upright even when the player looks up or down.
    t.LookAt(engine::Vector3(headPosition.x, t.Position().y, headPosition.z));
    // A canvas is read looking along its forward axis: after LookAt it faces the wrong way.
    t.Rotate(engine::Vector3(0.0f, 180.0f, 0.0f), engine::Space::Self);
}

void VRGameManager::ApplyAvatarHeights() {
    const int centimetres = StoredPlayerHeight(this);
    // Divided as a float: 180 gives 1.8, where integer division would give 1.
    const float metres = static_cast<float>(centimetres) / 100.0f;
    engine::Debug::Log(
        engine::Format("<color=cyan>[HEIGHT SETUP]</color> Loading Player Height: {0}cm ({1}m)",
                       centimetres, metres),
        this);
    if (CharacterIKFollow* main = mainCharacterIK.Get()) main->PlayerHeight = metres;
    if (CharacterIKFollow* mirror = mirrorCharacterIK.Get()) mirror->PlayerHeight = metres;
}

void VRGameManager::EndGame(bool victory, GameEndReason reason) {
    if (isGameOver) return;
    // Latched before anything else: the listeners invoked below could call back into
    // OnPlayerDeath, AddScore or TogglePause and must find the session closed.
    isGameOver = true;
    timerRunning = false;
    // Death can end a paused session, so the time scale and the panel are put back here whatever
    // state they were in.
    engine::Time::SetTimeScale(1.0f);
    if (GameObject* panel = pauseCanvas.Get()) panel->SetActive(false);

    // Stored before the events go out, so a listener can already read the results.
    SaveSessionResults(victory);

    // Spawners and enemies listen for these; the session knows none of them.
    SessionEnd::SpawnersStop.In(world()).Invoke();
    // Sent after SpawnersStop, so whoever reacts to the reason finds the spawners stopped.
    SessionEnd::Ended.In(world()).Invoke(reason);

    if (stopBackgroundMusicOnEnd && musicSource) musicSource->Stop();
    const engine::Ref<engine::AudioClip>& jingle = victory ? audioVictory : audioGameOver;
    if (jingle && sfxSource) sfxSource->PlayOneShot(jingle);

    StartRoutine(LoadEndSceneAfterDelay(victory ? victorySceneName : gameOverSceneName));
}

void VRGameManager::SaveSessionResults(bool victory) {
    StoredSettings::SetString("LastLevel", lastLevel);
    StoredSettings::SetString("AuxData", auxData);
    const VRPlayerHealth* health = playerHealth.Get();
    // A missing reference is written as 0, which reads the same as no health left; TimeLeft below
    // does likewise.
    StoredSettings::SetFloat("LifeLeft", health ? health->currentHealth : 0.0f);
    const VRWristDisplayManager* display = uiManager.Get();
    StoredSettings::SetFloat("TimeLeft", display ? display->gameTimer : 0.0f);
    StoredSettings::SetInt("Survived", victory ? 1 : 0);
    const int score = StoredSettings::GetInt(kCurrentSessionScore, 0);
    StoredSettings::SetInt("LastSessionScore", score);
    // A tie writes nothing. With no HighScore stored the bar is 0, so a first score of 0 or less
    // leaves the key absent.
    if (score > StoredSettings::GetInt("HighScore", 0)) StoredSettings::SetInt("HighScore", score);
    // A save that failed must not read as saved: the results stay in memory for this run only.
    if (StoredSettings::Save()) {
        engine::Debug::Log(
            engine::Format(
                "<color=magenta>[DATA SAVED]</color> Level: {0} | Victory: {1} | Score: {2}",
                lastLevel, victory, score),
            this);
    } else {
        engine::Debug::LogWarning(
            engine::Format("[GAME MANAGER] Results could not be saved. Level: {0} | Victory: {1} "
                           "| Score: {2}",
                           lastLevel, victory, score),
            this);
    }
}

// The name is taken by value because the routine outlives EndGame's call: the coroutine keeps its
// own copy across the wait.
engine::Routine VRGameManager::LoadEndSceneAfterDelay(std::string sceneName) {
    co_await engine::WaitForSeconds(endSceneLoadDelay);
    // Checked after the delay, so the warning comes at the moment the load would have happened.
    if (sceneName.empty()) {
        engine::Debug::LogWarning("[GAME MANAGER] No scene name specified. Staying here.", this);
        co_return;
    }
    engine::SceneManager::LoadScene(sceneName, engine::LoadSceneMode::Single);
}

// Scene data sets fields by these strings, so renaming one breaks the scenes that use it.
// inputBridge is left out because it is looked up at run time.
VEXA_COMPONENT(VRGameManager, engine::Behaviour) {
    type.Field("mainCharacterIK", &VRGameManager::mainCharacterIK)
        .Doc("", "the player's avatar body rig; receives the player height")
        .Field("mirrorCharacterIK", &VRGameManager::mirrorCharacterIK)
        .Doc("", "the mirror avatar's body rig; receives the player height")
        .Field("isStoryMode", &VRGameManager::isStoryMode)
        .Doc("",
             "story mode: running out of time loses; otherwise (challenge or survival) running out "
             "of time wins")
        .Field("sessionDuration", &VRGameManager::sessionDuration)
        .Doc("s", "length of the session countdown")
        .Field("isMissionComplete", &VRGameManager::isMissionComplete)
        .Doc("", "set by SetMissionComplete; read every frame")
        .Field("lastLevel", &VRGameManager::lastLevel)
        .Doc("", "level label written to the results")
        .Field("auxData", &VRGameManager::auxData)
        .Doc("", "free text written to the results")
        .Field("victorySceneName", &VRGameManager::victorySceneName)
        .Doc("", "scene loaded after a win")
        .Field("gameOverSceneName", &VRGameManager::gameOverSceneName)
        .Doc("", "scene loaded after a loss")
        .Field("endSceneLoadDelay", &VRGameManager::endSceneLoadDelay)
        .Doc("s", "wait between the end of the session and the scene load")
        .Field("kickManager", &VRGameManager::kickManager)
        .Doc("", "asked whether foot trackers are available (pause panel)")
        .Field("musicSource", &VRGameManager::musicSource)
        .Doc("", "background music")
        .Field("sfxSource", &VRGameManager::sfxSource)
        .Doc("", "one-shot jingles and pause sounds")
        .Field("audioStart", &VRGameManager::audioStart)
        .Doc("", "jingle at session start")
        .Field("audioBackgroundMusic", &VRGameManager::audioBackgroundMusic)
        .Doc("", "looped background music")
        .Field("audioVictory", &VRGameManager::audioVictory)
        .Doc("", "jingle at a win")
        .Field("audioGameOver", &VRGameManager::audioGameOver)
        .Doc("", "jingle at a loss")
        .Field("pauseClip", &VRGameManager::pauseClip)
        .Doc("", "played when the game pauses")
        .Field("resumeClip", &VRGameManager::resumeClip)
        .Doc("", "played when the game resumes")
        .Field("backgroundMusicDelay", &VRGameManager::backgroundMusicDelay)
        .Doc("s", "wait between the start jingle and the music")
        .Field("stopBackgroundMusicOnEnd", &VRGameManager::stopBackgroundMusicOnEnd)
        .Doc("", "stop the music at the end of the session")
        .Field("uiManager", &VRGameManager::uiManager)
        .Doc("", "the wrist display; its gameTimer is the session clock")
        .Field("playerHealth", &VRGameManager::playerHealth)
        .Doc("", "read for the health left at the end")
        .Field("headsetCamera", &VRGameManager::headsetCamera)
        .Doc("", "the headset camera; the pause panel is placed in front of it")
        .Field("pauseCanvas", &VRGameManager::pauseCanvas)
        .Doc("", "the pause panel (world-space canvas)")
        .Field("pauseCanvasBtSettings", &VRGameManager::pauseCanvasBtSettings)
        .Doc("", "the kick-settings button on the pause panel")
        .Field("uiDistance", &VRGameManager::uiDistance)
        .Doc("m", "distance of the pause panel in front of the headset")
        .Operation("AddScore", &VRGameManager::AddScore)
        .Operation("SetMissionComplete", &VRGameManager::SetMissionComplete)
        .Operation("OnPlayerDeath", &VRGameManager::OnPlayerDeath)
        .Operation("TogglePause", &VRGameManager::TogglePause)
        .Operation("ApplyAvatarHeights", &VRGameManager::ApplyAvatarHeights)
        .ExecutionOrder(-50);
}

}  // namespace Vexa
