/*
 * Plays whole sessions in a test world stepped frame by frame and checks the stored settings,
 * logs, played clips and active scene that result. The Session fixture gives each test its own
 * content folder and world; Load builds a small fight scene as JSON, merges in the test's field
 * values and keeps pointers to the manager and the wrist display. A test then steps frames, acts
 * through the manager or simulated input, and reads the outcome. Tests that loop over cases call
 * MakeWorld for each one, which invalidates those pointers until the next Load.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "core/input/input_bridge.h"
#include "core/rig/character_ik_follow.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/input/input_system.h"
#include "engine/scene/content.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/type_registry.h"
#include "engine/storage/settings_store.h"
#include "engine/testing/test_world.h"
#include "engine/xr/xr_runtime.h"
#include "game/enemies/vr_boss_spawner.h"
#include "game/enemies/vr_enemy_ai.h"
#include "game/enemies/vr_predator_spawner.h"
#include "game/session/session_end.h"
#include "game/session/vr_demo_mission_controller.h"
#include "game/session/vr_game_manager.h"
#include "game/session/vr_player_health.h"
#include "game/session/vr_wrist_display_manager.h"

namespace Vexa {
namespace {

namespace fs = std::filesystem;
using engine::AudioSystem;
using engine::StoredSettings;
using nlohmann::json;

// Calls OnPlayerDeath in the frame the session clock runs out, after the manager's own Update
// ended the session by time: two ends in one frame.
class DiesAtTimeOut : public engine::Behaviour {
public:
    // LateUpdate comes after the frame's Update calls, which is what puts the death behind the
    // time out.
    void LateUpdate() override {
        VRWristDisplayManager* display = VRWristDisplayManager::Instance.Get();
        // Comparing a float with exactly zero works because the manager clamps the clock to 0.0f.
        // It holds on later frames too, so OnPlayerDeath is called again and again and has to
        // ignore it.
        if (display && display->gameTimer == 0.0f && VRGameManager::Instance) {
            VRGameManager::Instance->OnPlayerDeath();
        }
    }
};
// Registered so that scene data can create the component by its type name.
VEXA_COMPONENT(DiesAtTimeOut, engine::Behaviour) {}

// A kind of spawner and of enemy the session manager has never heard of: each writes down what it
// heard of the end and what the session had already done by then.
std::vector<std::string>* endLog = nullptr;
// Writes through endLog without a null check, so a test must point it at a live list before an
// event can fire.
class EndWitness : public engine::Behaviour {
public:
    void Awake() override {
        SessionEnd::SpawnersStop.Subscribe(this, [this] {
            // Survived is absent in a fresh world until SaveSessionResults writes it, so its
            // presence shows that the results came before this event.
            endLog->push_back(Name() + " stops; results stored: " +
                              (StoredSettings::HasKey("Survived") ? "yes" : "no"));
        });
        SessionEnd::Ended.Subscribe(this, [this](GameEndReason reason) {
            const auto* predators = engine::FindObjectOfType<VRPredatorSpawner>();
            // Without a predator spawner in the scene this reads "no", so a test that expects
            // "yes" has to add one.
            endLog->push_back(
                Name() + " hears " + std::string(engine::EnumValueName(reason)) +
                "; spawners stopped: " + (predators && !predators->IsSpawning() ? "yes" : "no"));
        });
    }
};
VEXA_COMPONENT(EndWitness, engine::Behaviour) {}

// A fight scene cut down to what the session manager touches. The avatars come first, so that
// their Start running after the manager's is the execution order at work, not creation order.
json ArenaScene(const json& managerFields) {
    // References are written as object names or paths, such as "Session/Music" for a child of
    // Session, and clips by the names MakeWorld registers.
    json manager = {
        {"type", "VRGameManager"},
        {"mainCharacterIK", "Avatar"},
        {"mirrorCharacterIK", "Mirror"},
        {"isStoryMode", false},
        {"sessionDuration", 3},
        {"lastLevel", "Arena"},
        {"auxData", "left-handed"},
        {"victorySceneName", "Won"},
        {"gameOverSceneName", "Lost"},
        {"kickManager", "Kicks"},
        {"musicSource", "Session/Music"},
        {"sfxSource", "Session/Sfx"},
        {"audioStart", "StartJingle"},
        {"audioBackgroundMusic", "ArenaMusic"},
        {"audioVictory", "VictoryJingle"},
        {"audioGameOver", "GameOverJingle"},
        {"pauseClip", "PauseOn"},
        {"resumeClip", "PauseOff"},
        {"uiManager", "Wrist"},
        {"playerHealth", "Health"},
        {"headsetCamera", "Head"},
        {"pauseCanvas", "Pause"},
        {"pauseCanvasBtSettings", "Pause/KickSettings"},
    };
    // update overwrites keys that are already there, so a test's value wins over the default, and
    // a null takes a reference away.
    manager.update(managerFields);
    // With playOnAwake off, the sources stay silent until the manager uses them, so the counts of
    // played clips reflect its calls alone.
    const json quiet = {{"type", "AudioSource"}, {"playOnAwake", false}};
    return {{"objects",
             {
                 {{"name", "Avatar"}, {"components", {{{"type", "CharacterIKFollow"}}}}},
                 {{"name", "Mirror"}, {"components", {{{"type", "CharacterIKFollow"}}}}},
                 {{"name", "Head"}, {"position", {1, 1.6, 0}}, {"rotation", {0, 90, 0}}},
                 {{"name", "Wrist"}, {"components", {{{"type", "VRWristDisplayManager"}}}}},
                 {{"name", "Health"},
                  {"components",
                   {{{"type", "VRPlayerHealth"}, {"maxHealth", 42}, {"currentHealth", 42}}}}},
                 {{"name", "Kicks"},
                  {"components",
                   {{{"type", "VRKickManager"},
                     {"leftTrackerCube", "Kicks/Left"},
                     {"rightTrackerCube", "Kicks/Right"}}}},
                  {"children", {{{"name", "Left"}}, {{"name", "Right"}}}}},
                 {{"name", "Pause"}, {"children", {{{"name", "KickSettings"}}}}},
                 {{"name", "Session"},
                  {"components", {manager}},
                  {"children",
                   {{{"name", "Music"}, {"components", {quiet}}},
                    {{"name", "Sfx"}, {"components", {quiet}}}}}},
             }}};
}

struct Session : ::testing::Test {
    // Named after the running test, so tests run side by side do not share files.
    fs::path dir = fs::temp_directory_path() /
                   ("vexa-session-" +
                    std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::unique_ptr<engine::TestWorld> world;
    VRGameManager* manager = nullptr;
    VRWristDisplayManager* wrist = nullptr;
    std::string arena;  // the name the fight scene loaded under

    void SetUp() override {
        // Clears what an interrupted earlier run may have left behind.
        fs::remove_all(dir);
        fs::create_directories(dir / "scenes");
        // The end scenes hold one plain object and no manager, so VRGameManager::Instance must be
        // empty once one of them has loaded.
        std::ofstream(dir / "scenes" / "Won.json") << R"({"objects": [{"name": "Podium"}]})";
        std::ofstream(dir / "scenes" / "Lost.json") << R"({"objects": [{"name": "Grave"}]})";
        MakeWorld(72.0f);
    }
    void TearDown() override {
        // The world has this folder as content, so it goes before the folder does.
        world.reset();
        fs::remove_all(dir);
    }

    void MakeWorld(float rate) {
        // Without this reset, make_unique would build the new world before the assignment
        // destroyed the old one, and two would exist for a moment.
        world.reset();
        world = std::make_unique<engine::TestWorld>(rate);
        engine::Content::Of(*world).AddFolder(dir);
        for (auto [name, length] : {std::pair{"StartJingle", 1.5f},
                                    {"ArenaMusic", 60.0f},
                                    {"VictoryJingle", 4.0f},
                                    {"GameOverJingle", 3.0f},
                                    {"PauseOn", 0.25f},
                                    {"PauseOff", 0.25f}}) {
            // Assets belong to one world's content, so they are added again for each new world.
            engine::Content::Of(*world).AddAsset(std::make_unique<engine::AudioClip>(name, length));
        }
    }

    void Load(const json& managerFields = json::object(), json extraObjects = json::array()) {
        json scene = ArenaScene(managerFields);
        for (auto& o : extraObjects) scene["objects"].push_back(o);
        world->Load(scene.dump());
        // Kept so that tests can tell "still in the fight" from "end scene loaded" without knowing
        // the name the engine gave the scene.
        arena = ActiveScene();
        manager = world->Find<VRGameManager>("Session");
        // Found by object name and not through uiManager, so it is set even in a test that clears
        // that reference.
        wrist = world->Find<VRWristDisplayManager>("Wrist");
        // A fatal assertion in a helper leaves only the helper; the calling test body goes on.
        ASSERT_NE(manager, nullptr);
    }

    // Frames stepped until the session is over (the ending frame included), or -1.
    int FramesUntilOver(int limit = 100000) {
        // Counts from 1, so the result is the number of frames stepped. Callers assert that it is
        // above 0, which catches the -1 of a session that never ended.
        for (int i = 1; i <= limit; ++i) {
            world->StepFrames(1);
            if (manager->IsGameOver()) return i;
        }
        return -1;
    }
    std::string ActiveScene() const { return engine::SceneManager::GetActiveScene().name; }
    AudioSystem& Audio() { return AudioSystem::Of(*world); }
    engine::Keyboard& Keys() { return engine::InputSystem::Of(*world).keyboard(); }
    // Steps two frames: one sees the key go down, the other sees it released, so that the next
    // PressP counts as a new press. Unless paused, the session clock runs during both.
    void PressP() {
        Keys().Press(engine::KeyCode::P);
        world->StepFrames(1);
        Keys().Release(engine::KeyCode::P);
        world->StepFrames(1);
    }
};

TEST_F(Session, TimeOutLosesAStoryAndWinsAChallengeThenLoadsItsSceneTenSecondsLater) {
    struct Case {
        bool story;
        int survived;
        const char* line;
        const char* jingle;
        const char* scene;
    } cases[] = {
        {true, 0, "[GAME MANAGER] Time Out (Story Mode) -> GAME OVER", "GameOverJingle", "Lost"},
        {false, 1, "[GAME MANAGER] Time Out (Challenge/Survival) -> VICTORY", "VictoryJingle",
         "Won"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story ? "story" : "challenge");
        MakeWorld(72.0f);
        Load({{"isStoryMode", c.story}});
        ASSERT_GT(FramesUntilOver(), 0);
        EXPECT_EQ(world->CountLogs(c.line), 1);
        EXPECT_EQ(StoredSettings::GetInt("Survived", -1), c.survived);
        EXPECT_EQ(Audio().CountPlayed(c.jingle), 1);
        EXPECT_EQ(Audio().CountPlayed(c.survived ? "GameOverJingle" : "VictoryJingle"), 0);
        // The 3 s session outlasts the default music delay of 2 s, so the music is already playing
        // when time runs out and there is something to stop.
        const auto music = Audio().PlayedClip("ArenaMusic");
        ASSERT_EQ(music.size(), 1u);
        EXPECT_TRUE(music[0]->stopped);
        EXPECT_EQ(engine::Time::TimeScale(), 1.0f);

        // At 72 frames per second the default 10 s delay is 720 frames; 719 must leave the fight
        // scene in place and one more must replace it.
        world->StepFrames(719);
        EXPECT_EQ(ActiveScene(), arena);
        world->StepFrames(1);  // 10 s after the end
        EXPECT_EQ(ActiveScene(), c.scene);
        EXPECT_FALSE(VRGameManager::Instance);
    }
}

TEST_F(Session, TheClockStopsAtExactlyZeroOnTheFrameItRunsOut) {
    // A frame at 64 per second is 0.015625 s, which a float holds exactly, so 32 of them take 0.5
    // to 0 without rounding. 0.1 s is 6.4 frames, so that session ends on the seventh.
    struct Case {
        float rate, duration;
        int endFrame;
    } cases[] = {
        {64.0f, 0.5f, 32},  // lands on zero exactly
        {64.0f, 0.1f, 7},   // overshoots below zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.duration << " s at " << c.rate);
        MakeWorld(c.rate);
        Load({{"sessionDuration", c.duration}});
        EXPECT_EQ(FramesUntilOver(), c.endFrame);
        EXPECT_EQ(wrist->gameTimer, 0.0f);
        EXPECT_EQ(StoredSettings::GetFloat("TimeLeft", -1.0f), 0.0f);
        // Frames after the end must not push the clock below zero.
        world->StepFrames(5);
        EXPECT_EQ(wrist->gameTimer, 0.0f);
    }
}

TEST_F(Session, ResultsAreStoredAndSavedToDiskBeforeTheEndSceneLoads) {
    auto store = std::make_shared<engine::SettingsStore>(dir / "settings.json");
    // Put in place before Load, because the manager writes to the current store from its Start
    // onwards.
    engine::SettingsStore::SetCurrent(store);
    // A reset that failed would show as 1034 instead of 35 at the end.
    StoredSettings::SetInt("CurrentSessionScore", 999);  // a previous session's
    Load({{"sessionDuration", 1}});
    // Start has to run first: points added before it would be wiped by its reset.
    world->StepFrames(1);
    manager->AddScore(10);
    manager->AddScore(25);
    ASSERT_GT(FramesUntilOver(), 0);

    std::ifstream file(dir / "settings.json");
    ASSERT_TRUE(file.good());
    const std::string onDisk((std::istreambuf_iterator<char>(file)), {});
    for (const char* key : {"LastLevel", "AuxData", "LifeLeft", "TimeLeft", "Survived",
                            "LastSessionScore", "HighScore"}) {
        EXPECT_NE(onDisk.find(key), std::string::npos) << key;
    }
    // The file was read while the fight scene was still active, so the save did not wait for the
    // scene change.
    EXPECT_EQ(ActiveScene(), arena);
    EXPECT_EQ(StoredSettings::GetString("LastLevel"), "Arena");
    EXPECT_EQ(StoredSettings::GetString("AuxData"), "left-handed");
    EXPECT_EQ(StoredSettings::GetFloat("LifeLeft"), 42.0f);
    EXPECT_EQ(StoredSettings::GetInt("LastSessionScore"), 35);
    // The manager logs colour tags around the label; the expected text leaves them out, so the
    // match is made on the text without them.
    EXPECT_TRUE(world->Logged("[DATA SAVED] Level: Arena | Victory: True | Score: 35"));
}

TEST_F(Session, AFailedSaveIsNotReportedAsSaved) {
    // A plain file stands where the path below needs a folder, so the settings file cannot be
    // created and Save fails.
    std::ofstream(dir / "blocker") << "a file where the settings folder should be";
    engine::SettingsStore::SetCurrent(
        std::make_shared<engine::SettingsStore>(dir / "blocker" / "settings.json"));
    Load();
    world->StepFrames(1);
    // The whole end runs inside this call, so the logs can be checked without stepping another
    // frame.
    manager->OnPlayerDeath();
    EXPECT_EQ(world->CountLogs("[DATA SAVED]"), 0);
    EXPECT_EQ(world->CountLogs("[GAME MANAGER] Results could not be saved. Level: Arena | "
                               "Victory: False | Score: 0"),
              1);
    EXPECT_EQ(StoredSettings::GetInt("Survived", -1), 0);  // still kept for this run
}

TEST_F(Session, TheHighScoreMovesOnlyWhenBeaten) {
    // Each pair is a score and the high score expected after it, starting from 50: below, equal
    // and above.
    const std::pair<int, int> cases[] = {{30, 50}, {50, 50}, {70, 70}};
    for (auto [score, high] : cases) {
        SCOPED_TRACE(score);
        MakeWorld(72.0f);
        StoredSettings::SetInt("HighScore", 50);
        Load();
        world->StepFrames(1);
        manager->AddScore(score);
        manager->OnPlayerDeath();
        EXPECT_EQ(StoredSettings::GetInt("HighScore"), high);
        EXPECT_EQ(StoredSettings::GetInt("LastSessionScore"), score);
        // These sessions are lost, which shows that a defeat can still set the high score.
        EXPECT_EQ(StoredSettings::GetInt("Survived", -1), 0);
    }
}

TEST_F(Session, TheScoreSaturatesAtBothEndsOfAnInt) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    // The last row needs no clamping: 2147483647 + (-2147483648) is -1, so a sum that fits must
    // pass through unchanged.
    const struct {
        int start, points, expected;
    } cases[] = {
        {kMax - 1, 1, kMax}, {kMax, 1, kMax},    {kMax, kMax, kMax}, {kMin + 1, -1, kMin},
        {kMin, -1, kMin},    {kMin, kMin, kMin}, {kMax, kMin, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.points));
        MakeWorld(72.0f);
        Load({{"sessionDuration", 100}});
        world->StepFrames(1);
        // Written straight to the store, and only after the first frame, because Start would set
        // it back to 0.
        StoredSettings::SetInt("CurrentSessionScore", c.start);
        manager->AddScore(c.points);
        EXPECT_EQ(manager->currentScore(), c.expected);
    }
}

TEST_F(Session, NothingChangesOnceTheSessionIsOver) {
    Load({{"sessionDuration", 100}});
    world->StepFrames(2);
    manager->AddScore(5);
    manager->OnPlayerDeath();
    EXPECT_EQ(world->CountLogs("[GAME MANAGER] Player HP 0 -> GAME OVER"), 1);
    // Taken after the end, so any later change means the clock is still running.
    const float clock = wrist->gameTimer;

    // From here each public way to change the session is tried on a finished one, the pause both
    // by direct call and through the keyboard.
    manager->AddScore(100);
    manager->SetMissionComplete(true);
    manager->OnPlayerDeath();
    manager->TogglePause();
    PressP();
    world->StepFrames(10);
    EXPECT_EQ(StoredSettings::GetInt("CurrentSessionScore"), 5);
    EXPECT_FALSE(manager->GetMissionComplete());
    EXPECT_FALSE(manager->IsPaused());
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_EQ(wrist->gameTimer, clock);
    EXPECT_EQ(world->CountLogs("Player HP 0"), 1);
    EXPECT_EQ(world->CountLogs("[DATA SAVED]"), 1);
    EXPECT_EQ(Audio().CountPlayed("PauseOn"), 0);
}

TEST_F(Session, PausingTwiceRestoresTimeScaleAndMusic) {
    // The short delay lets the music start within the first second, so there is something to
    // pause.
    Load({{"sessionDuration", 100}, {"backgroundMusicDelay", 0.5}});
    engine::GameObject* panel = world->FindObject("Pause");
    engine::GameObject* kickSettings = world->FindObject("Pause/KickSettings");
    world->StepSeconds(1.0f);
    auto* music = world->Find<engine::AudioSource>("Session/Music");
    ASSERT_TRUE(music->IsPlaying());
    EXPECT_FALSE(panel->ActiveSelf());

    PressP();
    EXPECT_TRUE(manager->IsPaused());
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    EXPECT_TRUE(music->IsPaused());
    EXPECT_EQ(Audio().CountPlayed("PauseOn"), 1);
    const float clock = wrist->gameTimer;
    // Position as well as state is recorded, because music that restarted would also count as
    // playing.
    const float musicAt = music->Time();
    world->StepSeconds(3.0f);  // the clock and the music hold; the pause check still runs
    EXPECT_EQ(wrist->gameTimer, clock);
    EXPECT_EQ(music->Time(), musicAt);

    // The panel stands 2 m in front of the headset (looking along +x), level, read by the player.
    ASSERT_TRUE(panel->ActiveSelf());
    const engine::Vector3 at = panel->transform().Position();
    EXPECT_NEAR(at.x, 3.0f, 1e-4f);
    EXPECT_NEAR(at.y, 1.6f, 1e-4f);
    EXPECT_NEAR(at.z, 0.0f, 1e-4f);
    // Forward points away from the player: LookAt turns the panel towards the head, along -x, and
    // the half turn after it gives +x.
    EXPECT_NEAR(engine::Vector3::Dot(panel->transform().Forward(), engine::Vector3::right), 1.0f,
                1e-4f);
    EXPECT_FALSE(kickSettings->ActiveSelf());  // no foot trackers

    PressP();
    EXPECT_FALSE(manager->IsPaused());
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_EQ(Audio().CountPlayed("PauseOff"), 1);
    // PressP steps one more frame after the resuming one, so the clock has moved again by now.
    EXPECT_LT(wrist->gameTimer, clock);
    EXPECT_EQ(Audio().CountPlayed("ArenaMusic"), 1);  // the same run of the music goes on
}

TEST_F(Session, TheRightThumbstickPausesTooAndPulsesTheRightController) {
    engine::XRRuntime& xr = engine::XRRuntime::Of(*world);
    const auto right = xr.ConnectDevice(engine::XRDeviceDescription::Controller(
        engine::InputDeviceCharacteristics::Right, "Right Controller"));
    xr.ApplyPendingChanges();
    // The scene brings its own bridge, because the manager uses one only if it exists.
    Load({{"sessionDuration", 100}},
         {{{"name", "InputBridge"}, {"components", {{{"type", "InputBridge"}}}}}});
    engine::GameObject* kickSettings = world->FindObject("Pause/KickSettings");
    // Both tracker cubes are moved off their parent's origin before the pause; in the keyboard
    // test they stay there and the settings button is hidden.
    world->FindObject("Kicks/Left")->transform().SetLocalPosition({0.1f, 0, 0});
    world->FindObject("Kicks/Right")->transform().SetLocalPosition({-0.1f, 0, 0});
    world->StepFrames(2);

    xr.SetFeatureValue(right, engine::FeatureUsages::primary2DAxisClick, true);
    world->StepFrames(3);  // held: one press, one pause
    xr.SetFeatureValue(right, engine::FeatureUsages::primary2DAxisClick, false);
    world->StepFrames(1);
    EXPECT_TRUE(manager->IsPaused());
    EXPECT_TRUE(kickSettings->ActiveSelf());  // trackers report
    // The pulse count is what proves a single toggle: three toggles over the held frames would
    // also leave the game paused, but with three pulses.
    ASSERT_EQ(xr.Impulses().size(), 1u);
    EXPECT_EQ(xr.Impulses()[0].deviceName, "Right Controller");
    EXPECT_FLOAT_EQ(xr.Impulses()[0].amplitude, 0.5f);
    EXPECT_FLOAT_EQ(xr.Impulses()[0].duration, 0.1f);
}

TEST_F(Session, TwoEndsInOneFrameSaveAndLoadOnce) {
    Load({{"sessionDuration", 0.5}},
         {{{"name", "Doom"}, {"components", {{{"type", "DiesAtTimeOut"}}}}}});
    // Subscribed after the fight scene has loaded, so only the end scene is counted.
    int loads = 0;
    engine::SceneManager::Of(*world).SceneLoaded().Subscribe(
        [&](const engine::Scene&, engine::LoadSceneMode) { ++loads; });
    ASSERT_GT(FramesUntilOver(), 0);
    // Longer than the 10 s delay, so a second scheduled load would have shown up by now.
    world->StepSeconds(12.0f);
    EXPECT_EQ(world->CountLogs("[DATA SAVED]"), 1);
    EXPECT_EQ(world->CountLogs("Player HP 0"), 0);
    // The default arena is not a story, so the time out is a win; a death handled afterwards must
    // not turn it into a loss.
    EXPECT_EQ(StoredSettings::GetInt("Survived"), 1);  // the time-out came first
    EXPECT_EQ(Audio().CountPlayed("VictoryJingle") + Audio().CountPlayed("GameOverJingle"), 1);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(ActiveScene(), "Won");
}

TEST_F(Session, TheEndStopsSpawnersAndTellsEveryEnemyWhy) {
    // The state is the one expected of an enemy that was chasing when the session ended: it
    // celebrates a lost session and goes to Perplexity after a won one.
    struct Case {
        const char* how;
        VREnemyAI::EnemyState state;
    } cases[] = {
        {"death", VREnemyAI::EnemyState::Celebrating},
        {"story time-out", VREnemyAI::EnemyState::Celebrating},
        {"mission", VREnemyAI::EnemyState::Perplexity},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        MakeWorld(72.0f);
        const std::string how = c.how;
        Load(
            {{"isStoryMode", true}, {"sessionDuration", how == "story time-out" ? 0.1 : 100}},
            {{{"name", "Spawners"},
              {"components",
               {{{"type", "VRPredatorSpawner"}},
                {{"type", "VRBossSpawner"}},
                {{"type", "VRRandomObjectSpawner"}}}}},
             {{"name", "Grunt"}, {"components", {{{"type", "Animator"}}, {{"type", "VREnemyAI"}}}}},
             {{"name", "Corpse"},
              {"components", {{{"type", "Animator"}}, {{"type", "VREnemyAI"}}}}}});
        // The 0.1 s session needs 8 frames at 72 per second, so this one cannot end it before the
        // enemy states are set below.
        world->StepFrames(1);
        // An enemy starts in Spawning whatever the data says; the fight puts them where they are.
        world->Find<VREnemyAI>("Grunt")->currentState = VREnemyAI::EnemyState::Chasing;
        // A dead enemy hears the end as well, and must not come back to life to react to it.
        world->Find<VREnemyAI>("Corpse")->currentState = VREnemyAI::EnemyState::Dead;
        if (how == "death") manager->OnPlayerDeath();
        if (how == "mission") {
            manager->SetMissionComplete(true);
            EXPECT_FALSE(manager->IsGameOver());  // seen by the next frame's check
        }
        // After a death the session is already over, so this returns 1. The mission flag is acted
        // on in that same first frame, and the time out takes several.
        ASSERT_GT(FramesUntilOver(), 0);
        EXPECT_FALSE(world->Find<VRPredatorSpawner>("Spawners")->IsSpawning());
        EXPECT_FALSE(world->Find<VRBossSpawner>("Spawners")->Enabled());
        EXPECT_EQ(world->Find<VREnemyAI>("Grunt")->currentState, c.state);
        EXPECT_EQ(world->Find<VREnemyAI>("Corpse")->currentState, VREnemyAI::EnemyState::Dead);
    }
}

TEST_F(Session, NewKindsHearTheEndInItsOrderWithoutTheManagerKnowingThem) {
    std::vector<std::string> log;
    // The witnesses write into this local list, so the pointer is set before the scene that
    // creates them loads.
    endLog = &log;
    // The witness made first would hear first if the end went by creation order alone.
    Load(json::object(),
         {{{"name", "Witness"}, {"components", {{{"type", "EndWitness"}}}}},
          {{"name", "Asleep"}, {"active", false}, {"components", {{{"type", "EndWitness"}}}}},
          {{"name", "Spawners"}, {"components", {{{"type", "VRPredatorSpawner"}}}}}});
    world->StepFrames(1);
    manager->OnPlayerDeath();
    manager->OnPlayerDeath();  // the end runs once
    // Comparing the whole list also shows that the inactive witness wrote nothing and that the
    // second death added no lines.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "Witness stops; results stored: yes",
                       "Witness hears PlayerDied; spawners stopped: yes",
                   }));
    // The list dies with this test, so the shared pointer must not go on pointing at it.
    endLog = nullptr;
}

TEST_F(Session, StartResetsTheScorePlaysTheJingleAndStartsTheMusicAfterItsDelay) {
    StoredSettings::SetInt("CurrentSessionScore", 480);
    Load({{"sessionDuration", 100}});
    world->StepFrames(1);
    EXPECT_EQ(manager->currentScore(), 0);
    // The display is filled in Start and ticked by the Update of the same frame, so one frame's
    // time is already gone.
    EXPECT_EQ(wrist->gameTimer, 100.0f - world->FrameTime());
    EXPECT_EQ(Audio().CountPlayed("StartJingle"), 1);
    EXPECT_TRUE(Audio().PlayedClip("StartJingle")[0]->oneShot);
    // With the first frame this comes to about 1.91 s, just short of the 2 s delay; the next step
    // goes past it.
    world->StepSeconds(1.9f);
    EXPECT_EQ(Audio().CountPlayed("ArenaMusic"), 0);
    world->StepSeconds(0.2f);
    ASSERT_EQ(Audio().CountPlayed("ArenaMusic"), 1);
    EXPECT_TRUE(Audio().PlayedClip("ArenaMusic")[0]->loop);
    EXPECT_EQ(Audio().PlayedClip("ArenaMusic")[0]->sourceName, "Music");

    MakeWorld(72.0f);  // a session over before the music's delay stays silent
    Load({{"sessionDuration", 100}});
    world->StepFrames(1);
    // The death comes while the music routine is still waiting, so its check after the wait is
    // what keeps the track silent.
    manager->OnPlayerDeath();
    world->StepSeconds(3.0f);
    EXPECT_EQ(Audio().CountPlayed("ArenaMusic"), 0);
}

TEST_F(Session, AvatarHeightsLandBeforeTheRigsFirstFrame) {
    // A hand-edited height outside 1..300 is ignored with one warning: the avatar keeps 165.
    struct Case {
        int stored;  // -1: nothing stored
        // The avatar has scale 1 at 165 cm, so a height of 180 is expected to give 180/165, about
        // 1.09.
        float scale;
        const char* line;
        int warnings;
    };
    const Case cases[] = {
        {180, 180.0f / 165.0f, "[HEIGHT SETUP] Loading Player Height: 180cm (1.8m)", 0},
        {-1, 1.0f, "[HEIGHT SETUP] Loading Player Height: 165cm (1.65m)", 0},
        {0, 1.0f, "[HEIGHT SETUP] Loading Player Height: 165cm (1.65m)", 1},
        {-40, 1.0f, "[HEIGHT SETUP] Loading Player Height: 165cm (1.65m)", 1},
        {301, 1.0f, "[HEIGHT SETUP] Loading Player Height: 165cm (1.65m)", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The row with nothing stored follows one that stored 180, so it relies on a new world
        // starting without the old settings.
        MakeWorld(72.0f);
        if (c.stored != -1) StoredSettings::SetInt("PlayerHeight", c.stored);
        Load();
        world->StepFrames(1);
        for (const char* avatar : {"Avatar", "Mirror"}) {
            // Checked after a single frame: a height that arrived after the rig's Start would
            // leave the scale at 1.
            EXPECT_NEAR(world->FindObject(avatar)->transform().LocalScale().x, c.scale, 1e-5f);
        }
        EXPECT_TRUE(world->Logged(c.line));
        // Two avatars but one warning at most, since the manager reads the stored height once and
        // hands the result to both.
        EXPECT_EQ(world->CountLogs("[HEIGHT SETUP] Stored PlayerHeight"), c.warnings);
    }
}

TEST_F(Session, MissingReferencesSkipTheirStepsAndAMissingSceneNameStays) {
    Load({{"uiManager", nullptr},
          {"playerHealth", nullptr},
          {"musicSource", nullptr},
          {"sfxSource", nullptr},
          {"pauseCanvas", nullptr},
          {"gameOverSceneName", ""},
          {"endSceneLoadDelay", 1}});
    // Longer than the arena's 3 s session, which would have timed out if there were a clock.
    world->StepSeconds(5.0f);
    EXPECT_FALSE(manager->IsGameOver());  // no wrist display: no clock to run out
    // One press pauses and the next resumes, taking both branches of TogglePause with no panel and
    // no audio sources.
    PressP();
    PressP();
    manager->OnPlayerDeath();
    // The -1 fallback tells a stored 0 from a key that was never written.
    EXPECT_EQ(StoredSettings::GetFloat("LifeLeft", -1.0f), 0.0f);
    EXPECT_EQ(StoredSettings::GetFloat("TimeLeft", -1.0f), 0.0f);
    EXPECT_TRUE(Audio().Played().empty());
    // Past the 1 s delay set above, so the routine has reached its check of the empty name.
    world->StepSeconds(2.0f);
    EXPECT_EQ(world->CountLogs("[GAME MANAGER] No scene name specified. Staying here."), 1);
    EXPECT_EQ(ActiveScene(), arena);
}

TEST_F(Session, DemoMissionReportsOnceWhenEveryTargetIsGone) {
    // The controller on Empty has no targets, and the check after A is destroyed would fail if an
    // empty list counted as a finished mission.
    Load({{"sessionDuration", 100}},
         {{{"name", "A"}},
          {{"name", "B"}},
          {{"name", "Demo"},
           {"components", {{{"type", "VRDemoMissionController"}, {"targetEnemies", {"A", "B"}}}}}},
          {{"name", "Empty"},
           {"components",
            {{{"type", "VRDemoMissionController"}, {"targetEnemies", json::array()}}}}}});
    world->StepFrames(2);
    engine::Object::Destroy(world->FindObject("A"));
    world->StepFrames(2);
    // B is still there, so one target gone out of two must not complete the mission.
    EXPECT_FALSE(manager->GetMissionComplete());
    engine::Object::Destroy(world->FindObject("B"));
    world->StepFrames(1);
    EXPECT_TRUE(manager->GetMissionComplete());
    // The manager acts on the flag in its own Update, so the end may come one frame after the
    // report.
    world->StepFrames(1);
    EXPECT_TRUE(manager->IsGameOver());
    EXPECT_EQ(StoredSettings::GetInt("Survived"), 1);
    // The extra frames would give the controller time to report again.
    world->StepFrames(5);
    EXPECT_EQ(world->CountLogs("[DEMO HACK] All targets destroyed! Reporting victory."), 1);
}

TEST_F(Session, DemoMissionWithoutASessionManagerSaysSoOnce) {
    // Loads through the world directly, because the fixture's Load asserts that a manager exists.
    world->Load(R"({"objects": [{"name": "Gone"}, {"name": "Demo", "components": [
        {"type": "VRDemoMissionController", "targetEnemies": ["Gone"]}]}]})");
    engine::Object::Destroy(world->FindObject("Gone"));
    // The missing manager is met on several frames, yet the message must appear once.
    world->StepFrames(5);
    EXPECT_EQ(world->CountLogs("VRGameManager not found in the scene!"), 1);
}

}  // namespace
}  // namespace Vexa
