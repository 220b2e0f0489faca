/*
 * Runs the calibration components in a simulated world with simulated controllers. The fixtures
 * Calibration and HeightRig build a scene from JSON; the tests then move the head or press a
 * button, step frames and compare transforms, offsets, haptic pulses and stored values.
 * StoredSettings shows what the running game sees, while a new SettingsStore opened on the same
 * file shows what has reached the disk. Input set on a device is seen by the components only once
 * a frame is stepped.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/rig/vexa_player_controller.h"
#include "engine/scene/content.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/settings_store.h"
#include "engine/testing/test_world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/xr/xr_runtime.h"
#include "game/setup/calibrate_player_height.h"
#include "game/setup/user_height_settings.h"
#include "game/setup/vr_auto_apply_scale.h"
#include "game/setup/vr_calibration_manager.h"

namespace Vexa {
namespace {

namespace fs = std::filesystem;
using engine::InputDeviceCharacteristics;
using engine::Quaternion;
using engine::StoredSettings;
using engine::Vector3;
using engine::XRDeviceDescription;
using engine::FeatureUsages::secondaryButton;

// Absorbs float rounding, yet is tight enough that 1.13 would not pass for 1.125.
constexpr float kEps = 1e-4f;

// Failures are reported at the lines in here, which is why the tests that loop over cases add a
// trace naming the case.
void ExpectNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, kEps);
    EXPECT_NEAR(actual.y, expected.y, kEps);
    EXPECT_NEAR(actual.z, expected.z, kEps);
}

// The calibration scene: a headset, an avatar at scale 2 with its eye marker, a status label,
// two controllers and a store on disk, so a test sees when the store is written.
struct Calibration {
    // The test name and process id keep tests that run at the same time from sharing a store.
    fs::path file = fs::temp_directory_path() /
                    ("vexa-calibration-" +
                     std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                     "-" + std::to_string(::getpid()) + ".json");
    engine::TestWorld world;
    engine::XRRuntime& xr = engine::XRRuntime::Of(world);
    std::uint64_t left = 0, right = 0;
    VRCalibrationManager* manager = nullptr;
    engine::Transform* head = nullptr;
    engine::Transform* avatar = nullptr;

    explicit Calibration(float eyeHeight = 1.6f) {
        // A file left by an aborted run would make the checks that nothing is on disk fail.
        fs::remove(file);
        // Set before the scene loads, so that all the manager stores goes to this file.
        engine::SettingsStore::SetCurrent(std::make_shared<engine::SettingsStore>(file));
        left = xr.ConnectDevice(XRDeviceDescription::Controller(InputDeviceCharacteristics::Left));
        right =
            xr.ConnectDevice(XRDeviceDescription::Controller(InputDeviceCharacteristics::Right));
        xr.ApplyPendingChanges();
        // The avatar starts with a scale, heading and position that differ from what a calibration
        // gives, so an avatar left untouched cannot pass for a calibrated one.
        world.Load(R"({"objects": [
          {"name": "Head", "position": [0.5, 1.8, -0.3], "rotation": [0, 90, 0]},
          {"name": "Avatar", "scale": 2, "rotation": [0, 10, 0], "children": [
            {"name": "Eyes", "position": [0, )" +
                   std::to_string(eyeHeight) + R"(, 0.1]}]},
          {"name": "Status", "components": [{"type": "Text", "text": "Hold B"}]},
          {"name": "Calibration", "components": [{"type": "VRCalibrationManager",
            "headset": "Head", "avatarRoot": "Avatar", "avatarEyeLevel": "Avatar/Eyes",
            "statusText": "Status"}]}]})");
        manager = world.Find<VRCalibrationManager>("Calibration");
        head = &world.FindObject("Head")->transform();
        avatar = &world.FindObject("Avatar")->transform();
        // One frame with the button up, so each test starts from a running manager that has not
        // calibrated yet.
        world.StepFrames(1);
    }
    ~Calibration() { fs::remove(file); }

    void Hold(int frames) {
        // The button stays down on return, so calls in a row form one long hold, with one
        // calibration per frame.
        xr.SetFeatureValue(left, secondaryButton, true);
        world.StepFrames(frames);
    }
    void Release() {
        xr.SetFeatureValue(left, secondaryButton, false);
        // The manager writes the disk in the first Update that finds the button up, so the release
        // needs a frame.
        world.StepFrames(1);
    }
    // What a fresh start of the game would read.
    engine::SettingsStore OnDisk() const { return engine::SettingsStore(file); }
    std::string Status() const { return world.Find<engine::Text>("Status")->GetText(); }
};

TEST(VRCalibrationManager, ScalesTheAvatarToTheHeadsetOverTheEyeMarker) {
    // The scale is head over eye: 1.8 / 1.6 is 1.125, which the label rounds to 1.13. The markers
    // at 0.11 and 0.1 stand on the two sides of the limit: the first is accepted and gives 16.36,
    // the second is refused.
    struct Case {
        float head, eye;
        float scale;         // 1 and nothing stored when refused
        const char* status;  // nullptr: refused, the label keeps its text
    } cases[] = {
        {1.8f, 1.6f, 1.125f, "Calibrated: 1.13"},
        {1.6f, 1.6f, 1.0f, "Calibrated: 1.00"},
        {1.2f, 1.5f, 0.8f, "Calibrated: 0.80"},
        {1.8f, 0.11f, 1.8f / 0.11f, "Calibrated: 16.36"},
        {1.8f, 0.1f, 1.0f, nullptr},   // the marker at 0.1 m
        {1.8f, 0.05f, 1.0f, nullptr},  // and below
        {1.8f, 0.0f, 1.0f, nullptr},
        {1.8f, -0.3f, 1.0f, nullptr},
        {0.0f, 1.6f, 1.0f, nullptr},    // an untracked headset, at the floor
        {-0.02f, 1.6f, 1.0f, nullptr},  // or under it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "head " << c.head << ", eyes " << c.eye);
        // A new scene and store for each case, so a factor stored by one cannot satisfy or upset
        // the checks of the next.
        Calibration cal(c.eye);
        cal.head->SetPosition(Vector3(0.5f, c.head, -0.3f));
        cal.Hold(1);
        // A refused case expects 1, not the 2 from the scene, because the scale is reset before
        // the heights are checked.
        ExpectNear(cal.avatar->LocalScale(), Vector3(c.scale, c.scale, c.scale));
        if (c.status) {
            EXPECT_NEAR(StoredSettings::GetFloat("VR_ScaleFactor"), c.scale, kEps);
            EXPECT_EQ(cal.Status(), c.status);
            // The avatar takes x and z from the head and stands on the floor.
            ExpectNear(cal.avatar->Position(), Vector3(0.5f, 0.0f, -0.3f));
            // The head's heading; the scene gave the avatar 10 degrees.
            EXPECT_NEAR(cal.avatar->Rotation().EulerAngles().y, 90.0f, 0.01f);
        } else {
            EXPECT_FALSE(StoredSettings::HasKey("VR_ScaleFactor"));
            EXPECT_EQ(cal.Status(), "Hold B");
            // The scene gives the avatar no position, so the origin means it was not moved.
            ExpectNear(cal.avatar->Position(), Vector3(0, 0, 0));
            EXPECT_TRUE(cal.xr.Impulses().empty());
        }
        cal.Release();
        // Also checked after a refused hold: the release then has nothing pending and must not
        // write the key.
        EXPECT_EQ(cal.OnDisk().HasKey("VR_ScaleFactor"), c.status != nullptr);
    }
}

TEST(VRCalibrationManager, FollowsTheHeadsetWhileHeldAndWritesTheDiskOnRelease) {
    Calibration cal;
    cal.Hold(36);
    EXPECT_NEAR(StoredSettings::GetFloat("VR_ScaleFactor"), 1.125f, kEps);
    // Lowers the head during the hold: 1.68 / 1.6 gives 1.05.
    cal.head->SetPosition(Vector3(0.5f, 1.68f, -0.3f));
    cal.Hold(36);  // a second in all
    EXPECT_NEAR(StoredSettings::GetFloat("VR_ScaleFactor"), 1.05f, kEps);
    EXPECT_EQ(cal.Status(), "Calibrated: 1.05");
    EXPECT_FALSE(cal.OnDisk().HasKey("VR_ScaleFactor"));  // not written on every held frame
    // Both hands hear every held frame.
    EXPECT_EQ(cal.xr.Impulses().size(), 2u * 72u);
    EXPECT_FLOAT_EQ(cal.xr.Impulses().front().amplitude, 0.5f);
    EXPECT_FLOAT_EQ(cal.xr.Impulses().front().duration, 0.1f);

    cal.Release();
    // The disk holds the last factor of the hold, not the 1.125 it began with.
    EXPECT_NEAR(cal.OnDisk().GetFloat("VR_ScaleFactor"), 1.05f, kEps);

    // A headset looking straight down keeps the avatar's turn; the button in a menu saves at once.
    cal.head->SetRotation(Quaternion::Euler(90, 0, 0));
    // 1.6 over the marker at 1.6 gives a factor of 1, which tells this save apart from the one
    // before.
    cal.head->SetPosition(Vector3(0.0f, 1.6f, 0.0f));
    cal.manager->CalibrateAndSave();
    // Pitched by 90 degrees, the view has no horizontal part, so StandUnder leaves the heading
    // from the earlier hold.
    EXPECT_NEAR(cal.avatar->Rotation().EulerAngles().y, 90.0f, 0.01f);
    // No frame has been stepped since the call, so the write must come from CalibrateAndSave
    // itself.
    EXPECT_NEAR(cal.OnDisk().GetFloat("VR_ScaleFactor"), 1.0f, kEps);
}

TEST(VRCalibrationManager, AHoldCutShortByTheSceneEndIsStillWritten) {
    Calibration cal;
    cal.Hold(10);
    // The button is still down, so the save cannot come from a release; it has to come from
    // OnDisable.
    engine::SceneManager::LoadScene("SceneGameOver");
    cal.world.StepFrames(1);
    EXPECT_NEAR(cal.OnDisk().GetFloat("VR_ScaleFactor"), 1.125f, kEps);
}

TEST(VRAutoApplyScale, AppliesTheStoredScaleOrSendsThePlayerToCalibrate) {
    // The stored 0 and -1.2 have a key but a value that is refused, unlike the case with nothing
    // stored. The two good cases differ only in the headset.
    struct Case {
        const char* stored;  // "": nothing stored
        bool withHeadset;
        float scale;  // 0: the calibration scene loads
    } cases[] = {
        {"0.9", true, 0.9f}, {"0.9", false, 0.9f}, {"", true, 0.0f},
        {"0", true, 0.0f},   {"-1.2", true, 0.0f}, {"text", true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.stored << "' headset " << c.withHeadset);
        engine::TestWorld world;
        engine::XRRuntime& xr = engine::XRRuntime::Of(world);
        // Only a left controller is connected, so the pulse for the right hand has to be skipped.
        xr.ConnectDevice(XRDeviceDescription::Controller(InputDeviceCharacteristics::Left));
        xr.ApplyPendingChanges();
        if (std::string(c.stored) == "text") {
            // Puts a text under a key that is read as a number.
            StoredSettings::SetString("VR_ScaleFactor", "big");
        } else if (*c.stored) {
            StoredSettings::SetFloat("VR_ScaleFactor", std::stof(c.stored));
        }
        // The settings have to be stored before this call, since the component applies them while
        // the scene loads. That is also why the checks below need no frame first.
        world.Load(std::string(R"({"objects": [
          {"name": "Head", "position": [1, 1.7, 2], "rotation": [0, 180, 0]},
          {"name": "Avatar", "position": [5, 0.5, 5], "components": [{"type": "VRAutoApplyScale",
            "headset": )") +
                   (c.withHeadset ? "\"Head\"" : "null") + R"(, "calibrationSceneName":
            "SceneGameOver"}]}]})");
        engine::Transform& avatar = world.FindObject("Avatar")->transform();
        if (c.scale > 0.0f) {
            ExpectNear(avatar.LocalScale(), Vector3(c.scale, c.scale, c.scale));
            // With a headset the avatar moves to the head's floor point; without one it keeps its
            // place, including the height of 0.5.
            ExpectNear(avatar.Position(), c.withHeadset ? Vector3(1, 0, 2) : Vector3(5, 0.5f, 5));
            EXPECT_NEAR(avatar.Rotation().EulerAngles().y, c.withHeadset ? 180.0f : 0.0f, 0.01f);
            EXPECT_TRUE(world.Logged("VRAutoApplyScale: Settings Applied."));
            ASSERT_EQ(xr.Impulses().size(), 1u);  // the one valid hand
            EXPECT_FLOAT_EQ(xr.Impulses()[0].amplitude, 0.3f);
        } else {
            // Checked before the step below, while the avatar's scene is still there. The scale is
            // untouched because the component returns before setting it.
            ExpectNear(avatar.LocalScale(), Vector3(1, 1, 1));
            EXPECT_FALSE(world.Logged("Settings Applied"));
            world.StepFrames(1);
            EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "SceneGameOver");
        }
    }
}

// A rig whose camera stands 1.50 m high, under an object carrying the calibration, and an
// action asset that outlives the scenes.
struct HeightRig {
    engine::TestWorld world;
    engine::XRRuntime& xr = engine::XRRuntime::Of(world);
    std::uint64_t left = 0;
    engine::InputActionAsset* asset = nullptr;
    engine::InputAction* action = nullptr;

    HeightRig() {
        left = xr.ConnectDevice(XRDeviceDescription::Controller(InputDeviceCharacteristics::Left));
        xr.ApplyPendingChanges();
        // Moving the owning pointer into the content does not move the asset, so the plain
        // pointers taken here stay valid for as long as the content keeps it.
        auto owned = std::make_unique<engine::InputActionAsset>("Calibration");
        action = &owned->AddActionMap("Rig").AddAction("Calibrate", engine::InputActionType::Button,
                                                       "<XRController>{LeftHand}/primaryButton");
        asset = owned.get();
        engine::Content::Of(world).AddAsset(std::move(owned));
    }
    // The settings are spliced in after the last field of the component, so they have to be empty
    // or begin with a comma.
    CalibratePlayerHeight* Load(const std::string& settings) {
        // PlayerController is left unset and the controller sits on a child, so Start has to find
        // it by its search.
        world.Load(R"({"objects": [{"name": "Rig", "components": [{"type": "CalibratePlayerHeight",
            "CalibrateHeightAction": {"asset": "Calibration", "action": "Rig/Calibrate"})" +
                   settings + R"(}], "children": [{"name": "Body", "components": [
              {"type": "VexaPlayerController", "MoveCharacterWithCamera": false,
               "RotateCharacterWithCamera": false, "ResizeCharacterHeightWithCamera": false,
               "CameraHeight": 1.5}]}]}]})");
        return world.Find<CalibratePlayerHeight>("Rig");
    }
    VexaPlayerController* Body() const { return world.Find<VexaPlayerController>("Rig/Body"); }
    // Steps a frame with the button down and one with it up, so that the next call counts as a new
    // press.
    void Press() {
        xr.SetFeatureValue(left, engine::FeatureUsages::primaryButton, true);
        world.StepFrames(1);
        xr.SetFeatureValue(left, engine::FeatureUsages::primaryButton, false);
        world.StepFrames(1);
    }
};

TEST(CalibratePlayerHeight, MovesTheCameraToTheDesiredHeightAfterStartAndOnItsAction) {
    HeightRig r;
    CalibratePlayerHeight* calibration = r.Load("");
    // Still inside the delay of 0.1 s, so the rig has its own offset of -0.025.
    r.world.StepSeconds(0.05f);
    EXPECT_FLOAT_EQ(r.Body()->CharacterControllerYOffset, -0.025f);
    r.world.StepSeconds(0.1f);
    // 0.15 s have passed, so the delayed calibration has run: 1.65 - 1.5 = 0.15.
    EXPECT_NEAR(r.Body()->CharacterControllerYOffset, 0.15f, kEps);
    // Shows that the offset was recorded before the calibration replaced it.
    EXPECT_FLOAT_EQ(calibration->InitialYOffset(), -0.025f);

    r.Body()->CameraHeight = 1.7f;  // the player stood up: the action measures again
    r.Press();
    // 1.65 - 1.7 = -0.05. Had the offset been added to the earlier 0.15, it would be 0.1.
    EXPECT_NEAR(r.Body()->CharacterControllerYOffset, -0.05f, kEps);
    calibration->CalibrateHeight(1.8f);
    // The height passed in is used instead of the desired one: 1.8 - 1.7 = 0.1.
    EXPECT_NEAR(r.Body()->CharacterControllerYOffset, 0.1f, kEps);
    calibration->ResetPlayerHeight();
    // A second reset has to land on the same value, since the offset is set and not shifted.
    calibration->ResetPlayerHeight();
    EXPECT_FLOAT_EQ(r.Body()->CharacterControllerYOffset, -0.025f);
}

TEST(CalibratePlayerHeight, WithoutARigOrAtStartChangesNothing) {
    HeightRig r;
    CalibratePlayerHeight* calibration = r.Load(R"(, "CalibrateOnStart": false)");
    // Well past the 0.1 s delay, so the unchanged offset shows that no calibration was started.
    r.world.StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(r.Body()->CharacterControllerYOffset, -0.025f);
    EXPECT_FLOAT_EQ(calibration->GetCurrentPlayerHeight(), 1.5f);

    // From here on the reference to the rig is empty, and the calls below must do nothing instead
    // of failing.
    engine::Object::Destroy(r.world.FindObject("Rig/Body"));
    r.world.StepFrames(1);
    EXPECT_FLOAT_EQ(calibration->GetCurrentPlayerHeight(), 0.0f);
    calibration->CalibrateHeight();
    calibration->SetInitialOffset();
    calibration->ResetPlayerHeight();
    // The subscription does not depend on the rig, so a press still arrives and has to cope with
    // its absence.
    r.Press();
    // With CalibrateOnStart off nothing was recorded earlier, and SetInitialOffset without a rig
    // leaves the field at 0.
    EXPECT_FLOAT_EQ(calibration->InitialYOffset(), 0.0f);
}

TEST(CalibratePlayerHeight, LetsGoOfTheActionWhenItsSceneEnds) {
    HeightRig r;
    r.Load("");
    // The subscription is made in Start, so a frame has to run before the listeners are counted.
    r.world.StepFrames(1);
    EXPECT_EQ(r.action->Performed().Count(), 1);
    r.Load("");  // the scene again: one listener, not two
    r.world.StepFrames(1);
    EXPECT_EQ(r.action->Performed().Count(), 1);
    // The empty scene ends the component but not the action, which belongs to the asset and can
    // still be counted.
    r.world.Load(R"({"objects": []})");
    r.world.StepFrames(1);
    EXPECT_EQ(r.action->Performed().Count(), 0);
    r.Press();  // reaches nobody
}

TEST(UserHeightSettings, StoresTheTypedTextAndShowsItInLaterScenes) {
    engine::TestWorld world;
    // A key that the form does not own; it must come through the save unchanged.
    StoredSettings::SetInt("PlayerHeight", 172);
    world.Load(R"({"objects": [{"name": "Form", "components": [{"type": "SaveSettings",
        "inputField": "Form/Field"}], "children": [{"name": "Field", "components": [
        {"type": "InputField"}, {"type": "UseSettings", "inputField": "Form/Field"}]}]}]})");
    auto* field = world.Find<engine::InputField>("Form/Field");
    EXPECT_EQ(field->GetText(), "");  // nothing stored yet
    // The form saves to disk and then moves on to the demo scene.
    const fs::path folder =
        fs::temp_directory_path() / ("vexa-user-height-" + std::to_string(::getpid()));
    fs::create_directories(folder / "scenes");
    // SaveAndGo loads its scene by a fixed name, so an empty scene has to exist under exactly that
    // name.
    std::ofstream(folder / "scenes" / "002 Demo2 - scene.json") << R"({"objects": []})";
    engine::Content::Of(world).AddFolder(folder);
    const fs::path file = folder / "settings.json";
    engine::SettingsStore::SetCurrent(std::make_shared<engine::SettingsStore>(file));
    // Stored again because the current store has just been replaced by the one on the test's file.
    StoredSettings::SetInt("PlayerHeight", 172);
    field->SetText("180");
    world.Find<SaveSettings>("Form")->SaveAndGo();
    world.StepFrames(1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "002 Demo2 - scene");
    // Read through a new store, so this proves the text is on disk and not only in memory.
    EXPECT_EQ(engine::SettingsStore(file).GetString("userheight", ""), "180");
    EXPECT_EQ(StoredSettings::GetString("userheight"), "180");
    EXPECT_EQ(StoredSettings::GetInt("PlayerHeight"), 172);
    // Typing a height must not create a scale factor, which VRAutoApplyScale would then apply.
    EXPECT_FALSE(StoredSettings::HasKey("VR_ScaleFactor"));

    world.Load(R"({"objects": [{"name": "Field", "components": [{"type": "InputField"},
        {"type": "ReadSettings", "inputField": "Field"}]}]})");
    // ReadSettings fills the field while the scene loads, so no frame is needed before the check.
    EXPECT_EQ(world.Find<engine::InputField>("Field")->GetText(), "180");
    fs::remove_all(folder);
}

}  // namespace
}  // namespace Vexa
