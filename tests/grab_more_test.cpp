// Remote grabs, two hands, climbing and the locomotion choice, played from the content's input
// scripts in the grab and climbing scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "apps/vexa/runner.h"
#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/rig/locomotion_manager.h"
#include "core/rig/player_climbing.h"
#include "core/rig/player_gravity.h"
#include "engine/core/game_object.h"
#include "engine/input/input_script.h"
#include "engine/scene/content.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/settings_store.h"
#include "engine/testing/test_world.h"
#include "tests/scripted_run.h"

namespace {

using engine::Vector3;

std::string Script(const std::string& name) {
    return (engine::Content::DefaultFolder() / "input" / (name + ".json")).string();
}

std::filesystem::path SettingsFile(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("vexa-grab-more-" + name + ".json");
}

// Runs the scene with the script through the runner twice on the same settings file and
// returns the log, which must be the same both times.
std::string RunTwice(const char* scene, const char* script, const std::filesystem::path& settings,
                     bool freshSettings) {
    std::string logs[2];
    for (std::string& log : logs) {
        if (freshSettings) std::filesystem::remove(settings);
        vexa_app::RunOptions options;
        options.scene = scene;
        options.inputFile = Script(script);
        options.seconds = 3.0f;
        options.settingsFile = settings.string();
        std::ostringstream out, err;
        const vexa_app::RunResult result = vexa_app::Run(options, out, err);
        EXPECT_EQ(result.exitCode, 0) << err.str();
        EXPECT_EQ(err.str(), "");
        log = out.str();
    }
    EXPECT_EQ(logs[0], logs[1]);
    return logs[0];
}

// Each script's run logs what its objects' event lists report, the same every run.
TEST(GrabMoreScripts, EachRunLogsWhatHappenedTheSameEveryTime) {
    struct Line {
        const char* text;
        int count;
    };
    struct Case {
        const char* scene;
        const char* script;
        std::vector<Line> lines;
    };
    const Case cases[] = {
        {"SceneGrabTest", "GrabRemoteLinear", {{"RemoteLinearBox in the hand", 1}}},
        {"SceneGrabTest", "GrabRemoteVelocity", {{"RemoteVelocityBox in the hand", 1}}},
        {"SceneGrabTest", "GrabRemoteFlick", {{"RemoteFlickBox in the hand", 1}}},
        // The second hand joining raises no grab of its own.
        {"SceneGrabTest", "GrabStaffTwoHands", {{"Staff lifted", 1}, {"Staff let go", 0}}},
        // The fore-grip hand takes the rifle over: a grab anew.
        {"SceneGrabTest", "GrabRifleHandOver", {{"Rifle taken", 2}, {"Fore-grip held", 1}}},
        {"SceneClimbTest", "ClimbWall", {{"Hold1 taken", 1}, {"Hold2 taken", 1}, {"Hold3", 0}}},
        {"SceneClimbTest", "ClimbChooseLocomotion", {{"Locomotion switched", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const std::string log = RunTwice(c.scene, c.script, SettingsFile(c.script), true);
        for (const Line& line : c.lines)
            EXPECT_EQ(vexa_test::Count(log, line.text), line.count) << log;
        EXPECT_EQ(log.find("rror"), std::string::npos) << log;
    }
}

// A content scene in a test world, played from a script.
struct Played {
    engine::TestWorld world;

    Played(const char* scene, const char* script,
           std::shared_ptr<engine::SettingsStore> settings = nullptr) {
        world.MakeCurrent();
        if (settings) engine::SettingsStore::SetCurrent(std::move(settings));
        engine::SceneManager::Of(world).LoadNow(scene);
        engine::PlayInputScript(world, Script(script));
    }
    Vexa::Grabber* Hand(const char* name) const { return world.Find<Vexa::Grabber>(name); }
    Vexa::Grabbable* Item(const char* path) const { return world.Find<Vexa::Grabbable>(path); }
    // Frames counted like the script's entries: frame N is the N-th frame stepped.
    void StepTo(int frame) {
        while (engine::Time::FrameCount() < frame) world.StepFrames(1);
    }
};

// --- the grab scene ---

TEST(GrabMoreScene, EachRemoteMechanicBringsItsBoxFromTheShelfIntoTheHand) {
    struct Case {
        const char* script;
        const char* item;
        int pullStarts;  // the frame the hand asks for it
        int inHandBy;
        float offHand;  // how far from the hand it is held
    };
    const Case cases[] = {
        // Pulled onto the hand itself: 1.5 m at 15 m/s.
        {"GrabRemoteLinear", "RemoteLinearBox", 20, 30, 0.002f},
        {"GrabRemoteVelocity", "RemoteVelocityBox", 20, 90, 0.0025f},
        // Thrown at the hand by the flick at frame 30, 0.5 s in the air, caught on touch.
        {"GrabRemoteFlick", "RemoteFlickBox", 20, 70, 0.15f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Played run("SceneGrabTest", c.script);
        Vexa::Grabber* right = run.Hand("RightHand");
        Vexa::Grabbable* box = run.Item(c.item);
        ASSERT_NE(box, nullptr);
        const Vector3 onShelf = box->transform().Position();
        run.StepTo(c.pullStarts);
        EXPECT_TRUE(box->RemoteGrabbing());
        EXPECT_EQ(box->FlyingToGrabber(), right);
        EXPECT_FALSE(right->HoldingItem());
        run.StepTo(c.inHandBy);
        EXPECT_EQ(right->HeldGrabbable.Get(), box);
        EXPECT_FALSE(box->RemoteGrabbing());
        run.StepTo(200);
        EXPECT_EQ(right->HeldGrabbable.Get(), box);
        EXPECT_LT(Vector3::Distance(box->transform().Position(), right->transform().Position()),
                  c.offHand)
            << box->transform().Position();
        EXPECT_GT(Vector3::Distance(box->transform().Position(), onShelf), 1.0f);
        EXPECT_FALSE(run.Hand("LeftHand")->HoldingItem());
    }
}

TEST(GrabMoreScene, TwoHandsLiftTheStaffAndTurnItAboutItsMiddle) {
    Played run("SceneGrabTest", "GrabStaffTwoHands");
    Vexa::Grabber* left = run.Hand("LeftHand");
    Vexa::Grabber* right = run.Hand("RightHand");
    Vexa::Grabbable* staff = run.Item("Staff");
    run.StepTo(30);
    EXPECT_EQ(staff->GetPrimaryGrabber(), left);
    ASSERT_EQ(staff->HeldByGrabbers().size(), 2u);
    EXPECT_EQ(staff->HeldByGrabbers()[1].Get(), right);
    EXPECT_TRUE(staff->BeingHeldWithTwoHands());
    EXPECT_EQ(right->HeldGrabbable.Get(), staff);

    run.StepTo(55);
    const Vector3 lifted = staff->transform().Position();
    // Held as it was taken, its middle 2.9 cm under the hands, which rose 0.4 m.
    EXPECT_NEAR(lifted.y, 1.171f, 0.002f) << lifted;
    run.StepTo(200);
    const engine::Transform& t = staff->transform();
    EXPECT_LT(Vector3::Distance(t.Position(), {-2.5f, 1.171f, 0.4f}), 0.002f) << t.Position();
    // Its length runs from the left hand to the right one, turned 45 degrees.
    const Vector3 across =
        (right->transform().Position() - left->transform().Position()).Normalized();
    EXPECT_GT(Vector3::Dot(t.Right(), across), 0.999f) << t.Right() << " vs " << across;
    EXPECT_NEAR(t.EulerAngles().y, 45.0f, 1.0f);
    EXPECT_TRUE(staff->BeingHeldWithTwoHands());
}

TEST(GrabMoreScene, TheRifleGoesOverToTheForeGripHand) {
    Played run("SceneGrabTest", "GrabRifleHandOver");
    Vexa::Grabber* left = run.Hand("LeftHand");
    Vexa::Grabber* right = run.Hand("RightHand");
    Vexa::Grabbable* rifle = run.Item("Rifle");
    Vexa::Grabbable* foreGrip = run.Item("Rifle/ForeGrip");
    ASSERT_NE(foreGrip, nullptr);
    run.StepTo(59);
    EXPECT_EQ(left->HeldGrabbable.Get(), rifle);
    EXPECT_FALSE(right->HoldingItem()) << "the fore-grip is out of reach of a first hand";
    run.StepTo(70);
    EXPECT_EQ(right->HeldGrabbable.Get(), foreGrip);
    EXPECT_TRUE(rifle->BeingHeldWithTwoHands());
    run.StepTo(75);
    EXPECT_EQ(right->HeldGrabbable.Get(), rifle);
    EXPECT_FALSE(left->HoldingItem());
    EXPECT_FALSE(foreGrip->BeingHeld);
    run.StepTo(200);
    EXPECT_EQ(right->HeldGrabbable.Get(), rifle);
    // Snapped by its grip to the hand that took it over.
    const Vector3 grip = run.world.FindObject("Rifle/Grip")->transform().Position();
    EXPECT_LT(Vector3::Distance(grip, right->transform().Position()), 0.01f) << grip;
}

// --- the climbing scene ---

struct ClimbRun : Played {
    engine::GameObject* rig = nullptr;
    ClimbRun(const char* script, std::shared_ptr<engine::SettingsStore> settings = nullptr)
        : Played("SceneClimbTest", script, std::move(settings)) {
        rig = world.FindObject("PlayerRig");
    }
    Vector3 Position() const { return rig->transform().Position(); }
    Vexa::PlayerClimbing& Climbing() const { return *rig->GetComponent<Vexa::PlayerClimbing>(); }
};

TEST(GrabMoreClimb, TwoPullsUpTheWallRaiseThePlayerAndLettingGoDropsThem) {
    ClimbRun run("ClimbWall");
    run.StepTo(19);
    // The rig's own height: its capsule shrinks while it climbs.
    const float standing = run.Position().y;
    run.StepTo(48);
    EXPECT_TRUE(run.Climbing().GrippingClimbable);
    EXPECT_FALSE(run.rig->GetComponent<Vexa::PlayerGravity>()->GravityEnabled);
    EXPECT_NEAR(run.Position().y - standing, 0.3f, 0.002f);
    run.StepTo(95);
    EXPECT_EQ(run.Hand("PlayerRig/CameraRig/TrackingSpace/LeftHand")->HeldGrabbable.Get(),
              run.Item("Hold2"));
    EXPECT_FALSE(run.Hand("PlayerRig/CameraRig/TrackingSpace/RightHand")->HoldingItem());
    EXPECT_NEAR(run.Position().y - standing, 0.6f, 0.002f);
    run.StepTo(216);
    EXPECT_FALSE(run.Climbing().GrippingClimbable);
    EXPECT_TRUE(run.Climbing().Climbers().empty());
    EXPECT_TRUE(run.rig->GetComponent<Vexa::PlayerGravity>()->GravityEnabled);
    EXPECT_NEAR(run.Position().y, standing, 0.002f) << "back on the floor";
}

// The choice made on the panel is stored, and the next run starts with it.
TEST(GrabMoreClimb, TheLocomotionChosenOnThePanelIsTheOneTheNextRunWalksWith) {
    const std::filesystem::path file = SettingsFile("choice");
    std::filesystem::remove(file);
    RunTwice("SceneClimbTest", "ClimbChooseLocomotion", file, true);
    EXPECT_EQ(engine::SettingsStore(file).GetInt("LocomotionSelection", -1), 1);
    // Walking does not change the choice: both reading runs see the same.
    RunTwice("SceneClimbTest", "ClimbWalkBack", file, false);

    struct Case {
        const char* what;
        bool chosen;
        Vexa::LocomotionType expected;
        float z;  // where the stick takes the player
    };
    const Case cases[] = {
        {"nothing stored: teleport", false, Vexa::LocomotionType::Teleport, 0.0f},
        {"smooth locomotion stored", true, Vexa::LocomotionType::SmoothLocomotion, -1.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClimbRun run("ClimbWalkBack", c.chosen ? std::make_shared<engine::SettingsStore>(file)
                                               : std::make_shared<engine::SettingsStore>());
        run.StepTo(200);
        EXPECT_EQ(run.rig->GetComponent<Vexa::LocomotionManager>()->SelectedLocomotion(),
                  c.expected);
        EXPECT_NEAR(run.Position().z, c.z, 0.01f);
    }
    std::filesystem::remove(file);
}

}  // namespace
