/*
 * Tests the hub and its trigger zones in a small simulated world built from a scene text. Each Hub
 * fixture stores the preferences first, loads the scene, fills the playlists and steps one frame,
 * so that the manager starts with all of them in place. The tests then step the narration directly
 * or move tagged visitors into zones, and judge the result by the clips started, the log, the
 * stored settings, the active scene and the quit request.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/settings_store.h"
#include "engine/testing/test_world.h"
#include "game/setup/demo_trigger_zone.h"
#include "game/setup/scene_demo_manager.h"

namespace Vexa {
namespace {

using engine::StoredSettings;

// The hub with a next zone, a back zone and a tag detector, and visitors parked far away that a
// test moves into a zone: two hands, a tagged prop and the player.
constexpr const char* kHubScene = R"({"objects": [
  {"name": "Hub", "components": [{"type": "AudioSource"}, {"type": "SceneDemoManager"}]},
  {"name": "Next", "position": [-2, 1, 0], "components": [
    {"type": "BoxCollider", "isTrigger": true, "size": [0.4, 0.4, 0.4]},
    {"type": "DemoTriggerZone", "zoneType": "NextAudio"}]},
  {"name": "Back", "position": [2, 1, 0], "components": [
    {"type": "BoxCollider", "isTrigger": true, "size": [0.4, 0.4, 0.4]},
    {"type": "DemoTriggerZone", "zoneType": "PreviousAudio"}]},
  {"name": "Door", "position": [0, 1, 5], "components": [
    {"type": "BoxCollider", "isTrigger": true, "size": [1, 2, 1]},
    {"type": "DemoTriggerZone", "zoneType": "TagDetector"}]},
  {"name": "LeftHand", "tag": "Hand", "position": [-20, 0, 0], "components": [
    {"type": "Rigidbody", "isKinematic": true}, {"type": "SphereCollider", "radius": 0.05}]},
  {"name": "RightHand", "tag": "Hand", "position": [20, 0, 0], "components": [
    {"type": "Rigidbody", "isKinematic": true}, {"type": "SphereCollider", "radius": 0.05}]},
  {"name": "Prop", "position": [0, 0, -20], "components": [
    {"type": "Rigidbody", "isKinematic": true}, {"type": "SphereCollider", "radius": 0.05}]}
]})";

// Owns the world and the clips that the playlists refer to, so a test can compare clips by name.
// The short names are a language and a position in its list, with three for English and one for
// each of the others.
struct Hub {
    engine::TestWorld world;
    engine::AudioClip it0{"it0", 5.0f}, en0{"en0", 5.0f}, en1{"en1", 5.0f}, en2{"en2", 5.0f},
        no0{"no0", 5.0f}, es0{"es0", 5.0f}, fr0{"fr0", 5.0f}, de0{"de0", 5.0f};
    SceneDemoManager* hub = nullptr;

    // `language` < 0 leaves the language unstored, `height` < 0 the height.
    explicit Hub(int language = 1, int height = 170, int englishTracks = 3) {
        // The preferences must be stored before the scene loads, because the manager reads them
        // once, in Start. The code is made up from the id, for example "code3", so a test can tell
        // a value that was read from the default "en".
        if (language >= 0) {
            StoredSettings::SetInt("SelectedLanguageInt", language);
            StoredSettings::SetString("SelectedLanguageStr", "code" + std::to_string(language));
        }
        if (height >= 0) StoredSettings::SetInt("PlayerHeight", height);
        world.Load(kHubScene);
        hub = world.Find<SceneDemoManager>("Hub");
        hub->audioClipsIT = {&it0};
        std::vector<engine::Ref<engine::AudioClip>> english = {&en0, &en1, &en2};
        // Shortens the list to the number of tracks wanted: 1 leaves en0 alone and 0 gives an
        // empty playlist. More than 3 would add empty slots.
        english.resize(static_cast<std::size_t>(englishTracks));
        hub->audioClipsEN = english;
        hub->audioClipsNO = {&no0};
        hub->audioClipsES = {&es0};
        hub->audioClipsFR = {&fr0};
        hub->audioClipsDE = {&de0};
        // The first frame runs Start. It comes after the playlists are filled, or the manager
        // would find nothing to play.
        world.StepFrames(1);
    }
    // The clips started so far, in order.
    std::vector<std::string> Played() const {
        std::vector<std::string> names;
        for (const auto& sound :
             engine::AudioSystem::Of(const_cast<engine::TestWorld&>(world)).Played()) {
            names.push_back(sound.clipName);
        }
        return names;
    }
    // A clip can have been started several times, so one start that still sounds is enough.
    bool Playing(const char* clip) const {
        for (const auto* sound :
             engine::AudioSystem::Of(const_cast<engine::TestWorld&>(world)).PlayedClip(clip)) {
            if (sound->Playing()) return true;
        }
        return false;
    }
    // Moves a visitor to a zone (or away) and lets physics see it.
    void Move(const char* visitor, const char* zone) {
        // A name that matches no object, such as "", gives null and sends the visitor to y = -50,
        // far from the zones. That is how the tests take a hand out again.
        engine::GameObject* target = world.FindObject(zone);
        world.FindObject(visitor)->transform().SetPosition(target ? target->transform().Position()
                                                                  : engine::Vector3(0, -50, 0));
        world.StepFrames(2);
    }
    std::string ActiveScene() const { return engine::SceneManager::GetActiveScene().name; }
};

// Goes through the six known languages, an unknown id and no stored language. Id 9 plays the
// English list but is reported and kept as 9; with nothing stored, the English defaults are both
// used and written back.
TEST(SceneDemoManager, PlaysTheNarrationOfTheStoredLanguage) {
    struct Case {
        int language;  // -1: nothing stored
        const char* firstClip;
        int playlistSize;
        const char* startLine;
    } cases[] = {
        {0, "it0", 1, "Started. Lang: code0 (ID: 0), Height: 170, Playlist Size: 1"},
        {1, "en0", 3, "Started. Lang: code1 (ID: 1), Height: 170, Playlist Size: 3"},
        {2, "no0", 1, "Started. Lang: code2 (ID: 2), Height: 170, Playlist Size: 1"},
        {3, "es0", 1, "Started. Lang: code3 (ID: 3), Height: 170, Playlist Size: 1"},
        {4, "fr0", 1, "Started. Lang: code4 (ID: 4), Height: 170, Playlist Size: 1"},
        {5, "de0", 1, "Started. Lang: code5 (ID: 5), Height: 170, Playlist Size: 1"},
        {9, "en0", 3, "Started. Lang: code9 (ID: 9), Height: 170, Playlist Size: 3"},
        {-1, "en0", 3, "Started. Lang: en (ID: 1), Height: 170, Playlist Size: 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        Hub h(c.language);
        EXPECT_EQ(h.Played(), std::vector<std::string>{c.firstClip});
        // The manager logs this line with colour tags around "[AUDIO]", so the match has to be
        // made on text without them.
        EXPECT_TRUE(h.world.Logged("[AUDIO] Playing track index: 0"));
        EXPECT_TRUE(h.world.Logged(c.startLine)) << h.world.LogText();
        EXPECT_EQ(h.world.Logged("[DEMO MANAGER] Invalid Language ID (9). Fallback to EN."),
                  c.language == 9);
        EXPECT_EQ(h.world.Logged("[DEMO MANAGER] Language prefs missing. Defaults set (en/1)."),
                  c.language < 0);
        // The fallback -1 would show a value that was never stored. Just the missing language is
        // repaired; the unknown id 9 stays in the settings.
        EXPECT_EQ(StoredSettings::GetInt("SelectedLanguageInt", -1),
                  c.language < 0 ? 1 : c.language);
        EXPECT_EQ(StoredSettings::GetString("SelectedLanguageStr", ""),
                  c.language < 0 ? "en" : "code" + std::to_string(c.language));
        // The fixture stored 170, so the repair of the height must not run along with that of the
        // language.
        EXPECT_FALSE(h.world.Logged("Height prefs missing"));
    }
}

// Two separate worlds: one without a stored height, which is repaired and saved, and one whose
// English playlist is empty.
TEST(SceneDemoManager, RepairsAMissingHeightAndSpeaksWithoutAnyClips) {
    {
        Hub h(1, -1);
        EXPECT_TRUE(h.world.Logged("[DEMO MANAGER] Height prefs missing. Defaults set (165)."));
        EXPECT_EQ(StoredSettings::GetInt("PlayerHeight", -1), 165);
        EXPECT_EQ(h.hub->PlayerHeight(), 165);
        EXPECT_EQ(engine::SettingsStore::Current().GetInt("PlayerHeight", -1), 165);
    }
    Hub h(1, 170, 0);  // an empty playlist: nothing plays, stepping only logs
    EXPECT_TRUE(h.Played().empty());
    EXPECT_TRUE(h.world.Logged("Playlist Size: 0"));
    // With no tracks the last index is -1, so index 0 counts as past the end going forward and as
    // the start going back. Both steps therefore log and leave the index alone.
    h.hub->GoNext();
    h.hub->GoBack();
    EXPECT_TRUE(h.world.Logged("[AUDIO] Already at the last track."));
    EXPECT_TRUE(h.world.Logged("[AUDIO] Already at the first track."));
    EXPECT_TRUE(h.Played().empty());
}

// A hand-edited height outside 1..300 is not believed: one warning, the default in its place,
// and the stored value is left for the player to fix in the set-up scene.
TEST(SceneDemoManager, AStoredHeightOutOfRangeIsIgnoredWithOneWarning) {
    // The pairs sit on both sides of each limit: 0 and 301 are just outside and give 165, while 1
    // and 300 are accepted as they are.
    const std::pair<int, int> cases[] = {{0, 165}, {301, 165}, {1, 1}, {300, 300}};
    for (auto [stored, used] : cases) {
        SCOPED_TRACE(stored);
        Hub h(1, stored);
        EXPECT_EQ(h.hub->PlayerHeight(), used);
        EXPECT_TRUE(h.world.Logged("Height: " + std::to_string(used) + ","));
        // A stored value that is used unchanged must not warn; a replaced one warns exactly once.
        EXPECT_EQ(h.world.CountLogs("[HEIGHT SETUP] Stored PlayerHeight"), stored == used ? 0 : 1);
        EXPECT_EQ(StoredSettings::GetInt("PlayerHeight", -1), stored);
    }
}

// Each row is a walk through the playlist. "NBBN" on three tracks goes to en1, back to en0, is
// refused once at the first track, then plays en1 again, which gives index 1 and one "first" line.
// The opening en0 comes from Start, before any step.
TEST(SceneDemoManager, StepsThroughTheTracksAndStopsAtBothEnds) {
    struct Case {
        int tracks;
        const char* steps;  // N next, B back
        std::vector<std::string> played;
        int index;
        int atLast, atFirst;  // "Already at" lines
    } cases[] = {
        {3, "NN", {"en0", "en1", "en2"}, 2, 0, 0},
        {3, "NNN", {"en0", "en1", "en2"}, 2, 1, 0},
        {3, "NNBB", {"en0", "en1", "en2", "en1", "en0"}, 0, 0, 0},
        {3, "B", {"en0"}, 0, 0, 1},
        {3, "NBBN", {"en0", "en1", "en0", "en1"}, 1, 0, 1},
        {1, "NB", {"en0"}, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tracks << " tracks, " << c.steps);
        Hub h(1, 170, c.tracks);
        for (const char* step = c.steps; *step; ++step) {
            if (*step == 'N') h.hub->GoNext();
            if (*step == 'B') h.hub->GoBack();
        }
        // Refused steps add nothing here: "NNN" starts three clips, not four, and a single track
        // is both the first and the last.
        EXPECT_EQ(h.Played(), c.played);
        EXPECT_EQ(h.hub->CurrentTrackIndex(), c.index);
        EXPECT_EQ(h.world.CountLogs("[AUDIO] Already at the last track."), c.atLast);
        EXPECT_EQ(h.world.CountLogs("[AUDIO] Already at the first track."), c.atFirst);
        // Each step cuts off the clip before it: only the current one still sounds.
        EXPECT_TRUE(h.Playing(c.played.back().c_str()));
        int sounding = 0;
        for (const auto& sound : engine::AudioSystem::Of(h.world).Played()) {
            sounding += sound.Playing() ? 1 : 0;
        }
        // Counting all the sounds catches an earlier clip left running under the current one,
        // which the check by name would miss.
        EXPECT_EQ(sounding, 1);
    }
}

TEST(SceneDemoManager, AnEmptySlotPlaysNothingAndKeepsTheClipBefore) {
    Hub h;
    // Emptied after Start has chosen the playlist. The manager sees the change because it points
    // at this list and holds no copy.
    h.hub->audioClipsEN[1] = nullptr;
    h.hub->GoNext();
    // The index moves onto the empty slot even though nothing plays there, and en0 goes on
    // sounding.
    EXPECT_EQ(h.hub->CurrentTrackIndex(), 1);
    EXPECT_EQ(h.Played(), std::vector<std::string>{"en0"});
    EXPECT_TRUE(h.Playing("en0"));
    EXPECT_FALSE(h.world.Logged("Playing track index: 1"));
}

// Follows the index through a series of entries: the right hand moves it to 1, the left hand to 2,
// the return of the right hand is refused at the end, and the back zone brings it down to 1.
TEST(DemoTriggerZone, HandsStepTheNarrationOncePerEntry) {
    Hub h;
    h.Move("RightHand", "Next");
    EXPECT_TRUE(h.world.Logged("[TRIGGER] Hand detected in NEXT zone: Next"));
    h.world.StepFrames(30);  // staying in does not step again
    EXPECT_EQ(h.Played(), (std::vector<std::string>{"en0", "en1"}));
    h.Move("LeftHand", "Next");  // the other hand is an entry of its own
    // Both hands leave first, so that the next move counts as a new entry and not as staying
    // inside.
    h.Move("RightHand", "");
    h.Move("LeftHand", "");
    h.Move("RightHand", "Next");  // back in again: the last track only logs
    EXPECT_EQ(h.Played(), (std::vector<std::string>{"en0", "en1", "en2"}));
    EXPECT_EQ(h.world.CountLogs("[AUDIO] Already at the last track."), 1);
    h.Move("LeftHand", "Back");
    EXPECT_TRUE(h.world.Logged("[TRIGGER] Hand detected in BACK zone: Back"));
    EXPECT_EQ(h.hub->CurrentTrackIndex(), 1);

    // Anything but a hand is ignored by the audio zones.
    h.world.ClearLogs();
    h.Move("Prop", "Next");
    h.Move("Prop", "Back");
    // The audio zones test the tag before they log, so an untagged prop leaves the log empty as
    // well as the index unchanged.
    EXPECT_EQ(h.world.LogText(), "");
    EXPECT_EQ(h.hub->CurrentTrackIndex(), 1);
}

// The same prop enters the door with a different tag in each row. A hand does nothing there, since
// a tag detector ignores the hand tag, and an empty scene name turns the fight tag into an error
// with no change of scene.
TEST(DemoTriggerZone, TagDetectorQuitsOrLoadsTheFightByTag) {
    struct Case {
        const char* tag;
        const char* fightSceneName;
        bool quits;
        const char* scene;  // the active scene afterwards ("": still the hub's)
        const char* line;
    } cases[] = {
        {"exitdemo", "SceneCombatArena", true, "",
         "[TRIGGER] Object with tag 'exitdemo' detected. Exiting..."},
        {"demofight", "SceneGameOver", false, "SceneGameOver",
         "[TRIGGER] Object with tag 'demofight' detected. Loading Fight..."},
        {"demofight", "", false, "", "[SCENE] Fight Scene Name is empty!"},
        {"Hand", "SceneGameOver", false, "", nullptr},
        {"Untagged", "SceneGameOver", false, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag << " / '" << c.fightSceneName << "'");
        Hub h;
        // Noted before the entry, to compare with in the rows where the scene must not change.
        const std::string hubScene = h.ActiveScene();
        h.hub->fightSceneName = c.fightSceneName;
        h.world.FindObject("Prop")->SetTag(c.tag);
        // Removes the lines of the start, so the rows that expect silence can require an empty
        // log.
        h.world.ClearLogs();
        h.Move("Prop", "Door");
        EXPECT_EQ(h.world.QuitRequested(), c.quits);
        EXPECT_EQ(h.world.Logged("[EXIT] Quitting Application..."), c.quits);
        // A row without a line expects no output at all, not just the absence of a known message.
        if (c.line) {
            EXPECT_TRUE(h.world.Logged(c.line)) << h.world.LogText();
        } else {
            EXPECT_EQ(h.world.LogText(), "");
        }
        // An empty scene name in the row means no load is expected, so its first character decides
        // both this check and the next.
        EXPECT_EQ(h.world.Logged("[SCENE] Loading Fight Scene: SceneGameOver"), *c.scene != 0);
        EXPECT_EQ(h.ActiveScene(), *c.scene ? std::string(c.scene) : hubScene);
    }
}

TEST(DemoTriggerZone, TheExitTagWinsAndZonesWaitForAHub) {
    Hub h;
    // A zone listening for the same tag as exit and fight quits.
    auto* door = h.world.Find<DemoTriggerZone>("Door");
    // The exit tag of this door is already "exitdemo" by default, so now both tags match the prop.
    door->fightTag = "exitdemo";
    h.world.FindObject("Prop")->SetTag("exitdemo");
    h.Move("Prop", "Door");
    EXPECT_TRUE(h.world.QuitRequested());
    // This text begins both the zone's fight message and the manager's loading message, so its
    // absence rules out either step.
    EXPECT_FALSE(h.world.Logged("Loading Fight"));

    Hub lonely;
    engine::Object::Destroy(lonely.world.FindObject("Hub"));
    // Lets the removal of the hub take effect before the log is cleared and the visitors move.
    lonely.world.StepFrames(1);
    lonely.world.ClearLogs();
    lonely.world.FindObject("Prop")->SetTag("demofight");
    // Each visitor has the tag its zone acts on, so the silence below comes from the missing hub
    // and not from a tag that fails to match.
    lonely.Move("RightHand", "Next");
    lonely.Move("Prop", "Door");
    EXPECT_EQ(lonely.world.LogText(), "");
    EXPECT_FALSE(lonely.world.QuitRequested());
}

}  // namespace
}  // namespace Vexa
