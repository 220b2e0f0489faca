// The emulator scene played as a person at a desk plays it, with keyboard and mouse and no
// headset, and the same scene played with a headset and controllers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/scripted_run.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kScene = "SceneEmulatorTest";

// One object's line of the runner's final state: "o <id>:<path> <active> <x y z> <euler> ...",
// lengths in tenths of a millimetre and angles in thousandths of a degree.
struct ObjectState {
    bool active = false;
    float x = 0, y = 0, z = 0;
    float yaw = 0;
};

std::optional<ObjectState> Find(const std::string& state, const std::string& path) {
    std::istringstream lines(state);
    for (std::string line; std::getline(lines, line);) {
        const auto colon = line.find(':');
        if (line.rfind("o ", 0) != 0 || colon == std::string::npos) continue;
        std::istringstream fields(line.substr(colon + 1));
        std::string name;
        long active, x, y, z, pitch, yaw;
        fields >> name >> active >> x >> y >> z >> pitch >> yaw;
        if (name != path) continue;
        return ObjectState{active != 0, x / 1e4f, y / 1e4f, z / 1e4f, yaw / 1e3f};
    }
    return std::nullopt;
}

struct EmulatorScene : vexa_test::ScratchFolder {
    EmulatorScene() : ScratchFolder("vexa-emulator-scene") {}

    // The log and final state of one run from no stored settings.
    std::string Run(const std::string& scene, const std::string& script, float seconds) {
        fs::remove(dir / "settings.json");
        vexa_app::RunOptions options;
        options.scene = scene;
        options.inputFile = script;
        options.seconds = seconds;
        options.state = true;
        options.settingsFile = (dir / "settings.json").string();
        std::string err;
        std::string log = vexa_test::RunLog(options, &err);
        EXPECT_EQ(err, "");
        return log;
    }
    ObjectState State(const std::string& log, const std::string& path) {
        const std::optional<ObjectState> found = Find(log, path);
        EXPECT_TRUE(found) << path << " missing from the final state";
        return found.value_or(ObjectState{});
    }
    static void ExpectInOrder(const std::string& log, const std::vector<std::string>& lines) {
        std::size_t from = 0;
        for (const std::string& line : lines) {
            const std::size_t at = log.find(line, from);
            ASSERT_NE(at, std::string::npos) << "missing, or out of order: " << line << "\n" << log;
            from = at + line.size();
        }
    }

    // The scene with its smooth locomotion switched on, so a thumbstick walks it as well; and
    // a headset script whose controllers switch on once the scene is up (the model selectors
    // hear of controllers found after they are enabled), pinches the ball at the left hand, then
    // walks with the left stick in the frames the emulator script walks with W.
    std::string HeadsetScene() {
        nlohmann::json scene = vexa_test::ContentScene(kScene);
        EXPECT_EQ(vexa_test::EditComponents(scene, "SmoothLocomotion",
                                            [](nlohmann::json& c) { c["enabled"] = true; }),
                  1);
        return WriteScene(scene, kScene).string();
    }
    std::string HeadsetScript() {
        const fs::path file = dir / "Headset.json";
        std::ofstream(file) << R"({"events": [
 {"frame": 0, "subsystem": {"modes": ["Device", "Floor"]}},
 {"frame": 0, "runtime": {"loadedDeviceName": "Oculus", "refreshRate": 72, "deviceActive": true}},
 {"frame": 0, "connect": "head", "preset": "Headset", "name": "Oculus Quest", "manufacturer": "Oculus"},
 {"frame": 0, "device": "head", "set": {"userPresence": true}, "pose": {"position": [0, 1.7, 0]}},
 {"frame": 1, "connect": "left", "preset": "LeftController", "name": "Oculus Quest Controller", "manufacturer": "Oculus"},
 {"frame": 1, "connect": "right", "preset": "RightController", "name": "Oculus Quest Controller", "manufacturer": "Oculus"},
 {"frame": 1, "device": "left", "pose": {"position": [-0.2, 1.45, 0.5]}},
 {"frame": 1, "device": "right", "pose": {"position": [0.2, 1.2, 0.2]}},
 {"frame": 20, "log": "Pinch the ball"},
 {"frame": 20, "device": "left", "set": {"trigger": 1}},
 {"frame": 40, "log": "Ease the pinch"},
 {"frame": 40, "device": "left", "set": {"trigger": 0.99}},
 {"frame": 60, "device": "left", "set": {"thumbstick": [0, 1]}},
 {"frame": 132, "device": "left", "set": {"thumbstick": [0, 0]}}
]})";
        return file.string();
    }
};

TEST_F(EmulatorScene, KeyboardAndMouseLookWalkGripPressAndToggleTheSameWayEachTime) {
    const std::string script = vexa_test::ContentScript("EmulatorPlay");
    const std::string log = Run(kScene, script, 5.0f);
    ExpectInOrder(log, {"[SCRIPT] Walk forward with W for one second",
                        "[SCRIPT] Grip the crate with the right mouse button",
                        "Crate in the right hand", "[SCRIPT] Let the crate go", "Crate let go",
                        "[SCRIPT] Pull the right trigger with F on the button ahead",
                        "Button pressed", "[SCRIPT] Switch the lamp off with L"});
    EXPECT_EQ(vexa_test::Count(log, "Button pressed"), 1);
    EXPECT_EQ(vexa_test::Count(log, "Crate in the right hand"), 1);

    // Looked back to straight ahead, walked a metre and a quarter, lamp off, view half a metre
    // higher than where the emulator started it.
    const ObjectState rig = State(log, "PlayerRig");
    EXPECT_NEAR(rig.yaw, 0.0f, 0.01f);
    EXPECT_NEAR(rig.z, 1.25f, 0.01f);
    EXPECT_FALSE(State(log, "Lamp").active);
    EXPECT_NEAR(State(log, "PlayerRig/CameraRig").y, 0.875f + 0.5f, 0.03f);
    EXPECT_EQ(Run(kScene, script, 5.0f), log);

    // Mid-way through the look: the mouse turned the player 30 degrees.
    EXPECT_NEAR(State(Run(kScene, script, 0.35f), "PlayerRig").yaw, 30.0f, 0.01f);
}

TEST_F(EmulatorScene, WalkingThroughTheEmulatorEndsWhereTheThumbstickWalks) {
    const ObjectState byKeys =
        State(Run(kScene, vexa_test::ContentScript("EmulatorPlay"), 5.0f), "PlayerRig");
    const std::string scene = HeadsetScene();
    const std::string script = HeadsetScript();
    const std::string log = Run(scene, script, 5.0f);
    const ObjectState byStick = State(log, "PlayerRig");
    EXPECT_GT(byStick.z, 1.0f);
    EXPECT_NEAR(byStick.x, byKeys.x, 0.01f);
    EXPECT_NEAR(byStick.z, byKeys.z, 0.01f);

    // A complete pinch holds the ball and an eased one lets it go; the controllers are of the
    // Quest family, not the Quest 2 the models start on.
    ExpectInOrder(
        log, {"[SCRIPT] Pinch the ball", "Ball pinched", "[SCRIPT] Ease the pinch", "Ball let go"});
    const std::string models =
        "PlayerRig/CameraRig/TrackingSpace/LeftHandAnchor/"
        "LeftControllerAnchor/ControllerModels/";
    EXPECT_FALSE(State(log, models + "Quest2Controller").active);
    EXPECT_TRUE(State(log, models + "QuestController").active);
    EXPECT_FALSE(State(log, models + "RiftController").active);
    EXPECT_EQ(Run(scene, script, 5.0f), log);
}

}  // namespace
