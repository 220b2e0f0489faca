/*
 * Plays small scripts on a TestWorld, steps it frame by frame and checks on which frame each entry
 * takes effect. Other tests feed in broken scripts and look for the right error text and an
 * untouched world, or run the example scripts of the content folder to their end. Frame numbers in
 * the checks count from the moment the script was played, because Play itself applies the entries
 * due at zero and each step after it moves the script on by one frame.
 */
#include "engine/input/input_script.h"
#include "engine/core/debug.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/input_system.h"
#include "engine/scene/content.h"
#include "engine/scene/type_registry.h"
#include "engine/testing/test_world.h"
#include "engine/xr/xr_runtime.h"

namespace engine {
namespace {

using C = InputDeviceCharacteristics;

// Starts at -1, a value none of the scripts sets, so a read that leaves v alone can't pass for a
// trigger at 0, 0.25 or 1.
float Trigger(const InputDevice& d) {
    float v = -1.0f;
    d.TryGetFeatureValue(FeatureUsages::trigger, v);
    return v;
}

// Covers frame and time entries in one timeline. The world is ten frames old when the script
// starts, so an entry counted from the world's start would land on the wrong frame.
TEST(InputScript, PlaysFrameExactFromWhereItStarts) {
    TestWorld world;
    world.StepFrames(10);  // frames count from when the script starts, not from the world's start
    XRRuntime& runtime = XRRuntime::Of(world);
    PlayInputScriptText(world, R"({"events": [
        {"frame": 0, "connect": "left", "preset": "LeftController", "name": "L"},
        {"frame": 0, "subsystem": {"modes": ["Floor"], "runningFrom": 3}},
        {"frame": 2, "keyDown": ["Space", "R"]},
        {"frame": 3, "device": "left", "set": {"trigger": 0.25}},
        {"frame": 4, "keyUp": "Space"},
        {"frame": 5, "mouse": {"move": [3, -1]}},
        {"at": 0.5, "device": "left", "set": {"trigger": 1}},
        {"frame": 40, "disconnect": "left"}
    ]})",
                        "timeline.json");

    // Fetched before any step, which works only because Play applies the frame 0 entries itself.
    // The same object is kept to the end to see it turn invalid on disconnect.
    const InputDevice left = runtime.GetDeviceAtXRNode(XRNode::LeftHand);
    ASSERT_TRUE(left.IsValid()) << "frame 0 entries apply at once";
    EXPECT_EQ(left.Name(), "L");
    const XRInputSubsystem& subsystem = *runtime.InputSubsystems().at(0);
    const Keyboard& keys = InputSystem::Of(world).keyboard();

    // What one frame showed. Key-down, key-up and mouse delta last a single frame, so they are
    // recorded as the frames go by and checked afterwards.
    struct Seen {
        float trigger;
        bool space, spaceDown, spaceUp;
        bool running;
        float mouseX;
    };
    std::vector<Seen> frames;
    for (int f = 1; f <= 40; ++f) {
        world.StepFrames();
        frames.push_back({Trigger(left), keys.GetKey(KeyCode::Space),
                          keys.GetKeyDown(KeyCode::Space), keys.GetKeyUp(KeyCode::Space),
                          subsystem.Running(), InputSystem::Of(world).mouse().Delta().x});
    }
    // Frame 1 is the first step after Play and sits at index 0, hence f - 1.
    auto at = [&](int f) { return frames[static_cast<std::size_t>(f - 1)]; };
    EXPECT_FALSE(at(1).space);
    EXPECT_TRUE(at(2).spaceDown);
    // Read after all 40 frames: R went down at frame 2 and only Space was released, so R is still
    // held.
    EXPECT_TRUE(keys.GetKey(KeyCode::R));
    EXPECT_EQ(at(2).trigger, 0.0f);
    EXPECT_EQ(at(3).trigger, 0.25f) << "applied at its frame's start, read in that frame";
    EXPECT_FALSE(at(2).running);
    EXPECT_TRUE(at(3).running) << "runningFrom counts from the script's start";
    EXPECT_TRUE(at(4).spaceUp);
    EXPECT_EQ(at(5).mouseX, 3.0f);
    EXPECT_EQ(at(6).mouseX, 0.0f);
    // 35 / 72 is about 0.486 s, still short of 0.5, so the value from frame 3 stands for one more
    // frame.
    EXPECT_EQ(at(35).trigger, 0.25f);
    EXPECT_EQ(at(36).trigger, 1.0f) << "0.5 s at 72 frames a second is the 36th frame";
    EXPECT_EQ(at(39).trigger, 1.0f);
    EXPECT_FALSE(left.IsValid()) << "disconnected at frame 40";
    EXPECT_TRUE(InputScriptPlayer::Of(world).Finished());
}

TEST(InputScript, TimedEntriesLandOnTheirFrameAtEveryRate) {
    // At 50 and 100 frames a second the float frame time sums to just under a whole second.
    for (float rate : {50.0f, 72.0f, 100.0f}) {
        SCOPED_TRACE(rate);
        TestWorld world(rate);
        PlayInputScriptText(world, R"({"events": [{"at": 1.0, "keyDown": "R"}]})", "t.json");
        const Keyboard& keys = InputSystem::Of(world).keyboard();
        // One second lasts as many frames as the rate, so the key is due on frame 50, 72 or 100.
        const int frame = static_cast<int>(std::lround(rate));
        world.StepFrames(frame - 1);
        // One frame early must still be too soon, which keeps the time tolerance well below a
        // frame.
        EXPECT_FALSE(keys.GetKey(KeyCode::R));
        world.StepFrames(1);
        // GetKeyDown holds only in the frame of the press, so this pins the exact frame and not
        // just that the key is down.
        EXPECT_TRUE(keys.GetKeyDown(KeyCode::R));
    }
}

// The script is a bare list, without the "events" object. Its "connect" at frame 0 stands below
// entries of later frames, which shows that frames decide when an entry runs; it still has to
// stand above "reconfigure", which needs the handle.
TEST(InputScript, FocusRuntimeAndPresenceEntries) {
    TestWorld world;
    PlayInputScriptText(world, R"([
        {"frame": 0, "runtime": {"loadedDeviceName": "Oculus", "refreshRate": 90,
                                 "deviceActive": true, "loader": "L"}},
        {"frame": 1, "focus": false},
        {"frame": 2, "input": {"keyboard": false}},
        {"frame": 3, "runtime": {"loader": null}},
        {"frame": 0, "connect": "h", "characteristics": ["HeadMounted"], "reports": ["userPresence"]},
        {"frame": 3, "reconfigure": "h", "preset": "Headset", "name": "later"}
    ])",
                        "misc.json");
    XRRuntime& runtime = XRRuntime::Of(world);
    EXPECT_EQ(runtime.LoadedDeviceName(), "Oculus");
    EXPECT_EQ(runtime.RefreshRate(), 90.0f);
    EXPECT_TRUE(runtime.IsDeviceActive());
    ASSERT_NE(runtime.ActiveLoader(), nullptr);
    const InputDevice head = runtime.GetDeviceAtXRNode(XRNode::Head);
    // The device was described by characteristics and a "reports" list alone, so it reports what
    // was listed and no position.
    EXPECT_TRUE(head.Reports(InputFeature::UserPresence));
    EXPECT_FALSE(head.Reports(InputFeature::DevicePosition));
    world.StepFrames();
    EXPECT_FALSE(world.Focused());
    world.StepFrames();
    EXPECT_FALSE(InputSystem::Of(world).keyboard().Present());
    // The third step applies both entries of frame 3: the loader is removed and the headset
    // reconfigured.
    world.StepFrames();
    EXPECT_EQ(runtime.Loader(), nullptr);
    // Read through the object fetched before the change, so "reconfigure" kept the same device and
    // did not connect a new one.
    EXPECT_EQ(head.Name(), "later");
}

TEST(InputScript, LogEntriesWriteTheirLineWhenDue) {
    TestWorld world;
    std::vector<std::string> lines;
    const SubscriptionId sink =
        Debug::AddSink([&lines](const LogEntry& entry) { lines.push_back(entry.message); });
    // The later line is listed first, so the order of the output must come from the frames and not
    // from the list.
    PlayInputScriptText(world, R"([{"frame": 2, "log": "walk on"}, {"frame": 0, "log": "start"}])",
                        "log.json");
    // Compares the whole list: the frame 0 line is written during Play, and the frame 2 line is
    // not there yet.
    EXPECT_EQ(lines, std::vector<std::string>{"[SCRIPT] start"});
    world.StepFrames(1);
    EXPECT_EQ(lines.size(), 1u);
    world.StepFrames(1);
    EXPECT_EQ(lines.back(), "[SCRIPT] walk on");
    // The sink refers to the local `lines`, so it has to be removed before the test returns.
    Debug::RemoveSink(sink);
}

TEST(InputScript, BadFilesNameTheFileAndTheEntryAndPlayNothing) {
    // Pairs of a bad script and a piece of the error it must give. 1e39 is a valid double but
    // beyond the largest float, about 3.4e38, so it fails at its field; 1e400 is too large even
    // for a double and fails in the parser. 4294967301 is 2^32 + 5, which would become 5 if it
    // were cut to 32 bits.
    const std::pair<const char*, std::string_view> bad[] = {
        {"{", "s.json: not valid JSON"},
        {R"({"evnts": []})", "s.json: unknown key \"evnts\""},
        {R"([{"connect": "l", "preset": "LeftController"}])",
         "s.json: entry 1 (\"connect\"): needs exactly one of \"frame\" and \"at\""},
        {R"([{"frame": 1, "at": 2, "focus": true}])", "needs exactly one of"},
        {R"([{"frame": -1, "focus": true}])", "\"frame\" must be a whole number from 0 on"},
        {R"([{"frame": 1}])", "entry 1: says nothing to do"},
        {R"([{"frame": 1, "focus": true, "keyDown": "A"}])", "has both \"keyDown\" and \"focus\""},
        {R"([{"frame": 1, "connect": "l"}])", "needs a \"preset\" or \"characteristics\""},
        {R"([{"frame": 1, "connect": "l", "preset": "Glove"}])", "unknown preset \"Glove\""},
        {R"([{"frame": 1, "connect": "l", "characteristics": ["Lft"]}])",
         "unknown characteristic \"Lft\""},
        {R"([{"frame": 1, "connect": "l", "preset": "Headset", "colour": "red"}])",
         "unknown key \"colour\""},
        {R"([{"frame": 0, "connect": "l", "preset": "LeftController"},
             {"frame": 1, "device": "r", "set": {"trigger": 1}}])",
         "entry 2 (\"device\"): no device \"r\" was connected"},
        {R"([{"frame": 0, "connect": "l", "preset": "LeftController"},
             {"frame": 1, "device": "l", "set": {"trigger": true}}])",
         "\"trigger\" must be a number"},
        {R"([{"frame": 0, "connect": "l", "preset": "LeftController"},
             {"frame": 1, "device": "l", "set": {"primary2DAxis": [1]}}])",
         "\"primary2DAxis\" must be a list of 2 numbers"},
        {R"([{"frame": 0, "connect": "l", "preset": "LeftController"},
             {"frame": 1, "device": "l", "set": {"trgger": 1}}])",
         "unknown feature \"trgger\""},
        {R"([{"frame": 0, "connect": "l", "preset": "LeftController"},
             {"frame": 1, "device": "l", "pose": {"rotation": {"x": 0, "y": 0, "z": 0, "w": 0}}}])",
         "is not a rotation (all zero)"},
        {R"([{"frame": 1, "keyDown": "Hyper"}])", "unknown key \"Hyper\""},
        {R"([{"frame": 1, "mouse": {"buttonDown": "Thumb"}}])", "unknown mouse button \"Thumb\""},
        {R"([{"frame": 1, "subsystem": {"modes": ["Ceiling"]}}])",
         "unknown tracking-origin mode \"Ceiling\""},
        {R"([{"frame": 1, "runtime": {"refreshRate": -1}}])", "\"refreshRate\" must be 0 or more"},
        // Numbers a float can't hold are refused, not turned into infinities.
        {R"([{"frame": 0, "connect": "l", "preset": "LeftController"},
             {"frame": 1, "device": "l", "pose": {"position": [1e39, 0, 0]}}])",
         "entry 2 (\"device\"), field 'devicePosition': expected a number within float range"},
        {R"([{"frame": 0, "connect": "l", "preset": "LeftController"},
             {"frame": 1, "device": "l", "pose": {"velocity": [0, -1e39, 0]}}])",
         "field 'deviceVelocity': expected a number within float range"},
        {R"([{"frame": 0, "connect": "l", "preset": "LeftController"},
             {"frame": 1, "device": "l", "set": {"primary2DAxis": [0, 1e39]}}])",
         "field 'primary2DAxis': expected a number within float range"},
        {R"([{"at": 1e400, "focus": true}])", "s.json: not valid JSON"},
        {R"([{"frame": 1e30, "focus": true}])", "field 'frame': expected a whole number from 0"},
        {R"([{"frame": 1, "connect": "l", "preset": "Headset", "haptics": {"channels": 4294967301}}])",
         "field 'haptics.channels': expected a whole number from 0 to 4294967295"},
    };
    for (const auto& [text, message] : bad) {
        // A new world for each row, so a device left by one script can't show up in the count of
        // the next.
        TestWorld world;
        try {
            PlayInputScriptText(world, text, "s.json");
            // Reached only when nothing was thrown, which means the bad script was accepted.
            ADD_FAILURE() << "accepted " << text;
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos)
                << "wanted: " << message << "\n   got: " << e.what();
        }
        // Two steps pass frames 0 and 1, where the rows with a valid "connect" would act. A count
        // of 0 shows that the good first entry was held back along with the bad second one.
        world.StepFrames(2);
        EXPECT_EQ(XRRuntime::Of(world).DeviceCount(), 0) << "nothing of a bad file plays";
    }
}

// Runs every .json script in the input folder, so an example that no longer loads or doesn't
// finish fails here under its own path.
TEST(InputScript, ExampleScriptsOfTheContentFolderPlay) {
    namespace fs = std::filesystem;
    const fs::path folder = Content::DefaultFolder() / "input";
    int played = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().string());
        TestWorld world;
        EXPECT_NO_THROW(PlayInputScript(world, entry.path()));
        // The scripts that play the whole game run for minutes.
        for (int seconds = 0; seconds < 400 && !InputScriptPlayer::Of(world).Finished();
             seconds += 5) {
            // Steps of 5 seconds up to 400 make at most 80 rounds, and the loop stops as soon as
            // the script is done. An example with an entry beyond that time fails the check below.
            world.StepSeconds(5.0f);
        }
        EXPECT_TRUE(InputScriptPlayer::Of(world).Finished());
        ++played;
    }
    // Without a minimum, an empty folder would pass with nothing played.
    EXPECT_GE(played, 2);
    TestWorld world;
    // A file that isn't there is reported with the same exception type as one with bad content.
    EXPECT_THROW(PlayInputScript(world, folder / "NoSuchScript.json"), DataError);
}

}  // namespace
}  // namespace engine
