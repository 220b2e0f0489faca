/*
 * Drives asset loading from files to finished objects: the tests write JSON into a temporary
 * folder, ask Content for an asset by name, and check the fields read or the text of the
 * DataError. The Tune kind declared here registers itself at start-up under the "tunes" folder, so
 * files there need no "type". The fixture gives Content the folder before any asset file is
 * written, and the later lookups read what the test has put there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/scene/asset_kind.h"
#include "engine/scene/assets.h"
#include "engine/scene/content.h"
#include "engine/testing/test_world.h"

namespace engine {
namespace {

// The gap at 1 is deliberate test data: the number 2 reads as Step, while 1 lies between two
// values and must be refused.
enum class Blend { Linear = 0, Step = 2 };
VEXA_ENUM(Blend, {"Linear", 0}, {"Step", 2});

struct Cue {
    float time = 0.0f;
    std::string name;
    std::vector<Cue> inner;  // records nest in records
};
VEXA_RECORD(Cue) {
    type.Field("time", &Cue::time).Field("name", &Cue::name).Field("inner", &Cue::inner);
}

// A kind with a field of each sort an asset may hold.
class Tune final : public Asset {
public:
    const char* KindName() const override { return "Tune"; }
    int beats = 4;
    std::uint8_t channel = 0;
    Blend blend = Blend::Linear;
    std::vector<Cue> cues;
    std::optional<Vector3> origin;
    Quaternion turn = Quaternion::identity;
    Ref<AudioClip> sound;
    Ref<Tune> next;
};
VEXA_ASSET(Tune, "tunes") {
    type.Field("beats", &Tune::beats)
        .Field("channel", &Tune::channel)
        .Field("blend", &Tune::blend)
        .Field("cues", &Tune::cues)
        .Field("origin", &Tune::origin)
        .Field("turn", &Tune::turn)
        .Field("sound", &Tune::sound)
        .Field("next", &Tune::next)
        .Check([](Tune& tune, LoadContext& context) {
            // Runs after the fields are read, so an entry without "beats" is checked with the
            // default 4 and passes.
            if (tune.beats < 1) context.FailAt("beats", "must be 1 or more");
        });
}

namespace fs = std::filesystem;

class AssetData : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep test processes that run side by side out of each
        // other's folders.
        folder = fs::temp_directory_path() /
                 ("vexa-assets-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed never reached TearDown, and its process id can come round again,
        // so leftovers are cleared first.
        fs::remove_all(folder);
        fs::create_directories(folder / "assets" / "tunes");
        Content::Of(world).SetFolders({folder});
    }
    void TearDown() override { fs::remove_all(folder); }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(folder / "assets" / name) << text;
    }
    // Loads the text as the tune "Bad" and returns the error message. "accepted" matches none of
    // the expected fragments, so an entry that loads by mistake fails the caller's check.
    // Exceptions other than DataError pass through and fail the test.
    std::string FailureOf(const std::string& text) {
        Write("tunes/Bad.json", text);
        try {
            Content::Of(world).FindAsset("Bad", typeid(Asset));
        } catch (const DataError& e) {
            return e.what();
        }
        return "accepted";
    }

    TestWorld world;
    fs::path folder;
};

TEST_F(AssetData, ARegisteredKindReadsItsRecordsListsEnumsAndReferences) {
    // "next" points at a tune of a later file; the folder gives the kind without a "type".
    Write("a.json", R"({"assets": [{"type": "AudioClip", "name": "Drum", "length": 1},
        {"type": "Tune", "name": "First", "beats": 3, "channel": 255, "blend": "Step",
         "cues": [{"time": 0.5, "name": "in", "inner": [{"name": "deep"}]}],
         "origin": [1, 2, 3], "turn": {"x": 0, "y": 3e38, "z": 0, "w": 3e38},
         "sound": "Drum", "next": "Second"}]})");
    // The entry has neither name nor type: the file name makes it "Second" and the folder makes it
    // a Tune. The number 2 selects Step just as the string does.
    Write("tunes/Second.json", R"({"blend": 2})");

    auto* first = Content::Of(world).Find<Tune>("First");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->beats, 3);
    EXPECT_EQ(first->channel, 255);
    EXPECT_EQ(first->blend, Blend::Step);
    ASSERT_EQ(first->cues.size(), 1u);
    EXPECT_EQ(first->cues[0].time, 0.5f);
    EXPECT_EQ(first->cues[0].inner.at(0).name, "deep");
    EXPECT_EQ(first->origin, Vector3(1, 2, 3));
    // Huge components still normalise to a unit rotation (90 degrees about y).
    EXPECT_NEAR(first->turn.y, 0.70710678f, 1e-6f);
    // 3e38 squared overflows a float, so a length computed plainly in floats would be infinite and
    // both components would become 0. Equal y and w must each give 1/sqrt(2), about 0.7071.
    EXPECT_NEAR(first->turn.w, 0.70710678f, 1e-6f);
    // Compares addresses: the reference must lead to the very clip Content holds, not to an equal
    // one.
    EXPECT_EQ(first->sound.Get(), Content::Of(world).Find<AudioClip>("Drum"));
    ASSERT_TRUE(first->next);
    EXPECT_EQ(first->next->Name(), "Second");
    EXPECT_EQ(first->next->blend, Blend::Step);
    // Second.json has no "origin", so the optional stays empty rather than holding a zero vector.
    EXPECT_FALSE(first->next->origin);
}

TEST_F(AssetData, BadEntriesNameTheFileTheAssetAndTheField) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Several numbers would slip through a careless conversion: 4294967301 is 2^32 + 5 and would
    // wrap to a valid 5, and 256 and -1 would become 0 and 255 in a byte. 1e39 fits a double but
    // not a float, so the field is blamed; 1e400 fits neither, so the parser refuses the whole
    // file and no field is named.
    const Case cases[] = {
        {R"({"beets": 3})", "asset 'Bad': \"Tune\" has no field \"beets\""},
        {R"({"beats": "three"})", "asset 'Bad', field 'beats': expected a whole number"},
        {R"({"beats": 1e18})", "field 'beats': expected a whole number from -2147483648"},
        {R"({"beats": 4294967301})", "field 'beats': expected a whole number from"},
        {R"({"beats": 2.5})", "field 'beats': expected a whole number, found 2.5"},
        {R"({"channel": 256})", "field 'channel': expected a whole number from 0 to 255"},
        {R"({"channel": -1})", "field 'channel': expected a whole number from 0 to 255"},
        {R"({"beats": 1e400})", "Bad.json: not valid JSON"},
        {R"({"cues": [{"time": 1e39}]})",
         "field 'cues[0].time': expected a number within float range"},
        {R"({"blend": 99})", "field 'blend': no value 99 (one of: Linear, Step)"},
        {R"({"blend": 1})", "field 'blend': no value 1"},
        {R"({"blend": "Cubic"})", "field 'blend': unknown value \"Cubic\""},
        {R"({"cues": [{"inner": [{"nme": "x"}]}]})",
         "field 'cues[0].inner[0]': \"Cue\" has no field \"nme\""},
        {R"({"turn": {"x": 0, "y": 0, "z": 0, "w": 0}})",
         "field 'turn': is not a rotation (all zero)"},
        {R"({"sound": "Nothing"})", "field 'sound': no asset \"Nothing\""},
        {R"({"beats": 0})", "asset 'Bad', field 'beats': must be 1 or more"},
        {R"({"type": "Tuna"})", "field 'type': unknown asset kind \"Tuna\" (one of:"},
    };
    // The cases share one world and overwrite the same file. This works because a failed load
    // keeps nothing, so the next lookup reads the new text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const std::string message = FailureOf(c.json);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_NE(message.find("Bad.json"), std::string::npos) << message;
    }
}

TEST_F(AssetData, DeepDataIsRefusedWithoutDumpingIt) {
    // Cues inside cues past the field limit, and a document past the parser's limit.
    std::string cues = R"({"name": "x"})";
    // Each turn adds an object and a list, so with the outer pair the JSON is 2 * 40 + 3 = 83
    // levels deep. That is below the parser's 256, so the refusal must come from the field limit.
    for (int i = 0; i < 40; ++i) cues = R"({"inner": [)" + cues + "]}";
    EXPECT_NE(FailureOf(R"({"cues": [)" + cues + "]}").find("nested deeper than"),
              std::string::npos);
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string message = FailureOf(R"({"cues": )" + deep + "}");
    EXPECT_NE(message.find("nested deeper than 256 levels"), std::string::npos) << message;
    // The document has over 200,000 characters, so a message this short cannot be quoting it.
    EXPECT_LT(message.size(), 200u);
}

TEST_F(AssetData, AFailedIndexKeepsNothingAndFailsAgain) {
    Write("good.json", R"({"type": "AudioClip", "length": 1})");
    Write("tunes/Bad.json", R"({"beats": "x"})");
    // good.json is valid, yet its lookup throws because of Bad.json beside it. The second call
    // must throw too: the first failure may not leave behind an index that looks complete.
    EXPECT_THROW(Content::Of(world).FindAsset("good", typeid(Asset)), DataError);
    EXPECT_THROW(Content::Of(world).FindAsset("good", typeid(Asset)), DataError);
    fs::remove(folder / "assets" / "tunes" / "Bad.json");
    // With the bad file gone, the same Content recovers without being reset.
    EXPECT_NE(Content::Of(world).FindAsset("good", typeid(AudioClip)), nullptr);
}

}  // namespace
}  // namespace engine
