/*
 * The tests drive the set-up components in a real test world: scene data is loaded as JSON, a
 * frame is stepped so that Start runs, an operation is called as a button would, and the stored
 * settings, log, labels and active scene are compared. SetupWorld supplies the world and a "Next"
 * scene to move on to, and Keypad builds the keypad scene on top of it. Settings that Start should
 * see must be stored before the first frame is stepped. ParseHeight is also tested alone, without
 * a world.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/content.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/settings_store.h"
#include "engine/testing/test_world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "game/setup/height_entry.h"
#include "game/setup/height_input_manager.h"
#include "game/setup/height_scene_setup.h"
#include "game/setup/language_selector.h"

namespace Vexa {
namespace {

namespace fs = std::filesystem;
using engine::StoredSettings;

// A folder of this test's own: ctest runs the cases side by side.
fs::path OwnFolder(const char* stem) {
    // current_test_info is null outside a running test, so this can be called only from within
    // one. The process id keeps two runs of the same test apart.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return fs::temp_directory_path() /
           (std::string(stem) + "-" + test->name() + "-" + std::to_string(::getpid()));
}

// A test world with one extra content scene, "Next", to move on to.
struct SetupWorld {
    // Looping tests build one SetupWorld per case, all with this same path. That works because
    // each is destroyed, folder included, before the next one is made.
    fs::path dir = OwnFolder("vexa-setup-scenes");
    std::unique_ptr<engine::TestWorld> world;

    SetupWorld() {
        fs::create_directories(dir / "scenes");
        // The temporary stream closes at the end of this statement, so the scene file is complete
        // before AddFolder is given the folder.
        std::ofstream(dir / "scenes" / "Next.json") << R"({"objects": [{"name": "Marker"}]})";
        // The cases count on a new world starting without stored settings: after a case that
        // stores 165, the next refused one expects no "PlayerHeight" key at all.
        world = std::make_unique<engine::TestWorld>();
        engine::Content::Of(*world).AddFolder(dir);
    }
    ~SetupWorld() {
        // Members are destroyed after the destructor body, so without this reset the world would
        // outlive the folder it was given.
        world.reset();
        fs::remove_all(dir);
    }
    std::string ActiveScene() const { return engine::SceneManager::GetActiveScene().name; }
};

// The table marks the border between the two refusals. 2147483647 still fits an int and is merely
// out of range, while 2147483648 does not fit and counts as no integer. Blanks around the number,
// a plus sign and leading zeros are accepted, but a blank inside it, a decimal point or an
// exponent is not.
TEST(HeightEntry, AcceptsWholeCentimetresFromOneToThreeHundred) {
    struct Case {
        const char* text;
        HeightEntry result;
        int centimetres;
    } cases[] = {
        {"165", HeightEntry::Valid, 165},
        {"1", HeightEntry::Valid, 1},
        {"300", HeightEntry::Valid, 300},
        {" 170 ", HeightEntry::Valid, 170},
        {"\t+170\n", HeightEntry::Valid, 170},
        {"007", HeightEntry::Valid, 7},
        {"0", HeightEntry::OutOfRange, 0},
        {"000", HeightEntry::OutOfRange, 0},
        {"301", HeightEntry::OutOfRange, 0},
        {"-5", HeightEntry::OutOfRange, 0},
        {"2147483647", HeightEntry::OutOfRange, 0},
        {"2147483648", HeightEntry::NotAnInteger, 0},
        {"99999999999999999999999", HeightEntry::NotAnInteger, 0},
        {"1e9", HeightEntry::NotAnInteger, 0},
        {"abc", HeightEntry::NotAnInteger, 0},
        {"", HeightEntry::NotAnInteger, 0},
        {"  ", HeightEntry::NotAnInteger, 0},
        {"-", HeightEntry::NotAnInteger, 0},
        {"1 70", HeightEntry::NotAnInteger, 0},
        {"17.0", HeightEntry::NotAnInteger, 0},
        {"+-5", HeightEntry::NotAnInteger, 0},
    };
    for (const Case& c : cases) {
        int centimetres = 0;
        EXPECT_EQ(ParseHeight(c.text, centimetres), c.result) << '"' << c.text << '"';
        // A refused text must leave 0 behind, so a parser that handed out 301 along with
        // OutOfRange would fail here.
        EXPECT_EQ(centimetres, c.centimetres) << '"' << c.text << '"';
    }
}

// Runs the same button with and without a target scene. The language must be stored in both runs,
// since storing comes before the check for an empty scene name.
TEST(LanguageSelector, StoresTheLanguageAndMovesOnUnlessItHasNoScene) {
    for (const char* scene : {"Next", ""}) {
        SCOPED_TRACE(scene);
        SetupWorld s;
        s.world->Load(R"({"objects": [{"name": "Norsk", "components": [{"type": "LanguageSelector",
            "languageIdString": "no", "languageIdInt": 2}]}]})");
        auto* selector = s.world->Find<LanguageSelector>("Norsk");
        // The scene data does not name a target, so this checks the default from the class before
        // the case replaces it.
        EXPECT_EQ(selector->sceneToLoad, "SceneSetHeight");
        selector->sceneToLoad = scene;
        selector->SelectLanguageAndProceed();
        // The scene change is checked after a frame has been stepped, not straight after the call.
        s.world->StepFrames(1);
        EXPECT_EQ(StoredSettings::GetString("SelectedLanguageStr"), "no");
        EXPECT_EQ(StoredSettings::GetInt("SelectedLanguageInt"), 2);
        // The expected text has no colour tags although the component logs them, so Logged
        // compares against the message without its markup.
        EXPECT_TRUE(
            s.world->Logged(std::string("[LANGUAGE] Saved: no (ID: 2). Loading scene: ") + scene));
        // *scene is the terminating zero for the empty name, so the error is expected in that run
        // and must be absent in the other.
        EXPECT_EQ(s.world->Logged("[LANGUAGE] Error: 'sceneToLoad' field is empty!"), !*scene);
        EXPECT_EQ(s.ActiveScene() == "Next", *scene != 0);
    }
}

// The text-field height scene: field, caption, tooltip and error label.
constexpr const char* kFieldScene = R"({"objects": [
  {"name": "Speaker", "components": [{"type": "AudioSource"}]},
  {"name": "Form", "components": [{"type": "HeightSceneSetup", "nextSceneName": "Next",
     "heightInputField": "Form/Field", "actionButtonText": "Form/Confirm",
     "tooltipText": "Form/Tip", "errorText": "Form/Error", "audioSource": "Speaker",
     "languageButtonLabels": ["Conferma", "Confirm", "Bekreft"],
     "languageTooltips": ["Altezza", "Height", "Hoyde"],
     "languageErrorMessages": ["Errore", "Wrong", "Feil"]}],
   "children": [
     {"name": "Field", "components": [{"type": "InputField"}]},
     {"name": "Confirm", "components": [{"type": "Text", "text": "OK"}]},
     {"name": "Tip", "components": [{"type": "Text", "text": "editor tip"}]},
     {"name": "Error", "components": [{"type": "Text", "text": "editor error"}]}]}]})";

// Each case gets a fresh world with language 2, so a refusal has to show the third error message,
// "Feil". 4294967296 is 2 to the power of 32, which would turn into 0 if it were cut down to 32
// bits, and must be reported as no integer rather than as out of range.
TEST(HeightSceneSetup, StoresOnlyAValidHeightAndShowsTheErrorOtherwise) {
    struct Case {
        const char* text;
        int stored;  // 0: refused
        const char* warning;
    } cases[] = {
        {"165", 165, nullptr},
        {" 170", 170, nullptr},
        {"0", 0, "Validation Failed: Number out of range (0-300)."},
        {"301", 0, "Validation Failed: Number out of range (0-300)."},
        {"-5", 0, "Validation Failed: Number out of range (0-300)."},
        {"1e9", 0, "Validation Failed: Not a valid integer."},
        {"abc", 0, "Validation Failed: Not a valid integer."},
        {"4294967296", 0, "Validation Failed: Not a valid integer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetupWorld s;
        // Stored before the frame step below, because Start reads the language once and picks the
        // texts from it.
        StoredSettings::SetInt("SelectedLanguageInt", 2);
        StoredSettings::SetString("SelectedLanguageStr", "no");
        s.world->Load(kFieldScene);
        s.world->StepFrames(1);
        auto* error = s.world->Find<engine::Text>("Form/Error");
        // The label was built with "editor error", so an empty text proves that Start cleared it.
        EXPECT_EQ(error->GetText(), "");
        s.world->Find<engine::InputField>("Form/Field")->SetText(c.text);
        s.world->Find<HeightSceneSetup>("Form")->ValidateAndLoadDemo();
        s.world->StepFrames(1);
        EXPECT_TRUE(s.world->Logged(std::string("[HEIGHT SETUP] Validating legacy input: '") +
                                    c.text + "'"));
        // The error label is looked at again only in the refused branch, where its scene is still
        // the loaded one.
        if (c.stored) {
            EXPECT_EQ(StoredSettings::GetInt("PlayerHeight", -1), c.stored);
            EXPECT_TRUE(s.world->Logged("[HEIGHT SETUP] Height valid (" + std::to_string(c.stored) +
                                        "cm). Loading: Next"));
            EXPECT_EQ(s.ActiveScene(), "Next");
        } else {
            // Asking for the key is stricter than reading a value: it shows that a refused height
            // wrote nothing, not even a 0.
            EXPECT_FALSE(StoredSettings::HasKey("PlayerHeight"));
            EXPECT_TRUE(s.world->Logged(c.warning));
            EXPECT_EQ(error->GetText(), "Feil");
            EXPECT_EQ(error->Color(), engine::Color(1, 0, 0, 1));
            EXPECT_NE(s.ActiveScene(), "Next");
        }
    }
}

// Every entry of the per-language lists is reachable, the first and the last included.
TEST(HeightSceneSetup, EachLanguageGetsItsOwnCaptionTooltipErrorAndWelcome) {
    // Ids 0 and 2 are the two ends of the three-entry lists, where an index off by one would pick
    // a wrong entry or none.
    struct Case {
        int id;
        const char* caption;
        const char* tip;
        const char* error;
    } cases[] = {{0, "Conferma", "Altezza", "Errore"}, {2, "Bekreft", "Hoyde", "Feil"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SetupWorld s;
        engine::AudioClip it("Benvenuto", 1.0f), en("Welcome", 1.0f), no("Velkommen", 1.0f);
        // The language string is left unset on purpose of the case: the texts and the clip must
        // follow the id even though the code falls back to "en".
        StoredSettings::SetInt("SelectedLanguageInt", c.id);
        s.world->Load(kFieldScene);
        // The clips are assigned from code after loading and before the first frame, so they are
        // in place well before the delayed routine looks at them.
        s.world->Find<HeightSceneSetup>("Form")->languageWelcomeClips = {&it, &en, &no};
        s.world->StepFrames(1);
        EXPECT_EQ(s.world->Find<engine::Text>("Form/Confirm")->GetText(), c.caption);
        EXPECT_EQ(s.world->Find<engine::Text>("Form/Tip")->GetText(), c.tip);
        s.world->Find<HeightSceneSetup>("Form")->ValidateAndLoadDemo();  // the empty text
        EXPECT_EQ(s.world->Find<engine::Text>("Form/Error")->GetText(), c.error);
        // The default delay ends between 1.9 and 2.1 seconds, as the test of the defaults below
        // shows, so the clip must have been started by now.
        s.world->StepSeconds(2.1f);
        EXPECT_TRUE(s.world->Logged("[HEIGHT SETUP] Playing audio index: " + std::to_string(c.id)));
        EXPECT_FALSE(s.world->Logged("out of bounds"));
    }
}

// Id 7 lies beyond the three labels and the two clips, so each lookup takes its own way out: the
// caption shows the code "xx", the tooltip keeps its built text, and the clip is replaced by an
// error in the log.
TEST(HeightSceneSetup, FallsBackWhenTheStoredLanguageHasNoEntries) {
    SetupWorld s;
    engine::AudioClip welcome("Welcome", 1.0f);
    StoredSettings::SetInt("SelectedLanguageInt", 7);
    StoredSettings::SetString("SelectedLanguageStr", "xx");
    s.world->Load(kFieldScene);
    s.world->Find<HeightSceneSetup>("Form")->languageWelcomeClips = {&welcome, &welcome};
    s.world->StepFrames(1);
    EXPECT_TRUE(s.world->Logged("[HEIGHT SETUP] Loaded Language: xx (ID: 7)"));
    EXPECT_EQ(s.world->Find<engine::Text>("Form/Confirm")->GetText(), "xx");
    EXPECT_TRUE(s.world->Logged(
        "[HEIGHT SETUP] Button Label array missing or index 7 out of bounds. Using fallback ID."));
    EXPECT_EQ(s.world->Find<engine::Text>("Form/Tip")->GetText(), "editor tip");
    s.world->StepSeconds(2.1f);
    EXPECT_TRUE(
        s.world->Logged("[HEIGHT SETUP] Error: Loaded ID (7) is out of audio array bounds."));

    // An entry error in a language without messages shows the built-in text.
    s.world->Find<engine::InputField>("Form/Field")->SetText("");
    s.world->Find<HeightSceneSetup>("Form")->ValidateAndLoadDemo();
    EXPECT_EQ(s.world->Find<engine::Text>("Form/Error")->GetText(), "Invalid Input (0-300)");
}

// With nothing stored, Start must both use and store id 1 with "en". The caption and tooltip then
// come from the second entry of their lists, which also shows that the defaults are set before the
// texts are applied.
TEST(HeightSceneSetup, WithoutAStoredLanguageWritesTheDefaultsFirstAndWelcomesInEnglish) {
    SetupWorld s;
    engine::AudioClip italian("Benvenuto", 1.0f), english("Welcome", 1.0f);
    s.world->Load(kFieldScene);
    s.world->Find<HeightSceneSetup>("Form")->languageWelcomeClips = {&italian, &english};
    s.world->StepFrames(1);
    EXPECT_TRUE(s.world->Logged(
        "[HEIGHT SETUP] Preferences not found. Applying Fail-Safe defaults (en / 1)."));
    // The -1 is returned if the key is missing, so it cannot be mistaken for a stored 1.
    EXPECT_EQ(StoredSettings::GetInt("SelectedLanguageInt", -1), 1);
    EXPECT_EQ(StoredSettings::GetString("SelectedLanguageStr"), "en");
    EXPECT_EQ(s.world->Find<engine::Text>("Form/Confirm")->GetText(), "Confirm");
    EXPECT_EQ(s.world->Find<engine::Text>("Form/Tip")->GetText(), "Height");
    // The scene data sets no delay, so the steps to 1.9 and then 2.1 seconds close in on the
    // default from both sides.
    s.world->StepSeconds(1.9f);
    EXPECT_FALSE(s.world->Logged("Playing audio index"));
    s.world->StepSeconds(0.2f);
    EXPECT_TRUE(s.world->Logged("[HEIGHT SETUP] Playing audio index: 1"));
}

// The keypad variant: a display label, keys and a confirm key.
struct Keypad : SetupWorld {
    HeightInputManager* pad = nullptr;
    engine::Text* display = nullptr;
    explicit Keypad(int stored = -1) {
        // The base class has already built the world here, and the height goes in before the frame
        // in which Start loads the entry. A negative argument stores nothing, while 0 is stored as
        // a real value.
        if (stored >= 0) StoredSettings::SetInt("PlayerHeight", stored);
        world->Load(R"({"objects": [{"name": "Pad", "components": [
            {"type": "HeightInputManager", "displayLabel": "Pad/Display", "nextSceneName": "Next"}],
          "children": [{"name": "Display", "components": [{"type": "Text"}]}]}]})");
        world->StepFrames(1);
        // These pointers belong to the keypad scene, so the tests use them after a confirm only
        // where the scene was refused a change.
        pad = world->Find<HeightInputManager>("Pad");
        display = world->Find<engine::Text>("Pad/Display");
    }
};

// The preset "165" fills all three places, which is why the "4" is dropped. Three deletions empty
// the entry, and the fourth must be harmless. The display then reads "0" while the entry itself is
// empty.
TEST(HeightInputManager, KeysEditTheEntryWithinThreeDigits) {
    Keypad k;
    EXPECT_EQ(k.display->GetText(), "165");
    k.pad->AddNumber("4");  // a fourth digit is ignored
    EXPECT_EQ(k.pad->CurrentEntry(), "165");
    for (int i = 0; i < 3; ++i) k.pad->DeleteLast();
    k.pad->DeleteLast();
    EXPECT_EQ(k.pad->CurrentEntry(), "");
    EXPECT_EQ(k.display->GetText(), "0");
    k.pad->SaveAndContinue();  // the empty entry confirms the preset
    k.world->StepFrames(1);
    EXPECT_EQ(StoredSettings::GetInt("PlayerHeight", -1), 165);
    EXPECT_TRUE(k.world->Logged("Height Saved: 165. Loading Next..."));
    EXPECT_EQ(k.ActiveScene(), "Next");
}

// In the keys, D stands for the delete key and any other character is passed to AddNumber. From a
// stored 180, "DDD7" goes through "18", "1" and the empty entry to "7", while "DD1x" ends as
// "11x". A stored 0 without keys is refused, because the entry is then "0" and not empty, so the
// preset does not step in.
TEST(HeightInputManager, ConfirmsOnlyHeightsFromOneToThreeHundred) {
    struct Case {
        int stored;  // -1: nothing stored
        const char* keys;
        int expected;  // -1: refused, the stored value stays
        const char* warning;
    } cases[] = {
        {-1, "", 165, nullptr},
        {180, "", 180, nullptr},
        {180, "DDD170", 170, nullptr},
        {180, "DDD000", -1, "Number out of range (0-300)."},
        {180, "DDD301", -1, "Number out of range (0-300)."},
        {180, "DDD999", -1, "Number out of range (0-300)."},
        {180, "DDD7", 7, nullptr},
        {0, "", -1, "Number out of range (0-300)."},
        // A key may pass any text; an entry that is no number stores nothing.
        {180, "DDDx", -1, "Not a valid integer."},
        {180, "DD1x", -1, "Not a valid integer."},
        {-1, "DDD1x", -1, "Not a valid integer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " + " << c.keys);
        Keypad k(c.stored);
        for (const char* key = c.keys; *key; ++key) {
            if (*key == 'D') {
                k.pad->DeleteLast();
            } else {
                k.pad->AddNumber(std::string(1, *key));
            }
        }
        k.pad->SaveAndContinue();
        k.world->StepFrames(1);
        // Checks that the x reached both the entry and the display, so that the refusal comes from
        // confirming and not from a key that was ignored. These cases are all refused, so the
        // keypad is still there to be read.
        if (c.keys[0] && c.keys[std::strlen(c.keys) - 1] == 'x') {
            EXPECT_EQ(k.display->GetText(), k.pad->CurrentEntry()) << "the key was appended";
            EXPECT_EQ(k.pad->CurrentEntry().back(), 'x');
        }
        if (c.expected > 0) {
            EXPECT_EQ(StoredSettings::GetInt("PlayerHeight", -1), c.expected);
            EXPECT_EQ(k.ActiveScene(), "Next");
        } else {
            // For a case with nothing stored, c.stored is -1 and equals the default passed here,
            // so one comparison covers both an unchanged height and a key that is still missing.
            EXPECT_EQ(StoredSettings::GetInt("PlayerHeight", -1), c.stored);
            EXPECT_TRUE(k.world->Logged(c.warning));
            EXPECT_FALSE(k.world->Logged("Height Saved"));
            EXPECT_NE(k.ActiveScene(), "Next");
        }
    }
}

}  // namespace
}  // namespace Vexa
