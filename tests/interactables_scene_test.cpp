/*
 * Loads the interactables scene into a test world and checks its props by running it, mostly with
 * a recorded hand script. Some tests step one frame at a time and keep running extremes, because a
 * lever or door passes through its end positions and has moved on by the time the script is over.
 * SoundCounter is polled in the same loops to tell which clips were started. The last test plays
 * no script and drives the car through its own inputs, comparing the path with the geometry of its
 * wheelbase and steer angle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/props/hinges.h"
#include "core/props/joysticks.h"
#include "core/props/lever.h"
#include "core/props/push_button.h"
#include "core/props/sliders.h"
#include "core/props/steering_wheel.h"
#include "core/props/vehicle.h"
#include "engine/audio/audio_source.h"
#include "engine/input/input_script.h"
#include "engine/math/mathf.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/scene/content.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/test_world.h"
#include "tests/scripted_run.h"

namespace {

using engine::Vector3;

// The interactables scene in a test world at the headset's rate, optionally played from a script.
struct InteractablesScene {
    engine::TestWorld world{72.0f};

    // The world is made current before the scene loads, and the script comes last, when the
    // objects it acts on exist. An empty name leaves the scene without scripted input.
    explicit InteractablesScene(const std::string& script = "") {
        world.MakeCurrent();
        engine::SceneManager::Of(world).LoadNow("SceneInteractables");
        if (!script.empty()) engine::PlayInputScript(world, vexa_test::ContentScript(script));
    }
    engine::GameObject* Object(const char* path) const { return world.FindObject(path); }
};

TEST(InteractablesScripts, EachRunsTheSceneTheSameEveryTime) {
    for (const char* name : {"InteractPanel", "InteractDrawerAndDoor", "InteractDrive"}) {
        SCOPED_TRACE(name);
        std::string logs[2];
        // Both runs use the same script, length and settings name, so any difference between the
        // logs comes from the run itself.
        for (std::string& log : logs)
            log = vexa_test::ScriptedRunLog("SceneInteractables", vexa_test::ContentScript(name),
                                            8.0f, "vexa-interactables-settings.json");
        EXPECT_EQ(logs[0], logs[1]);
    }
    const std::string panel =
        vexa_test::ScriptedRunLog("SceneInteractables", vexa_test::ContentScript("InteractPanel"),
                                  10.0f, "vexa-interactables-settings.json");
    // The newline added to each text makes it match only at the end of a log line.
    for (const char* line : {"Button down", "Button up", "Lever up", "Lever down"})
        EXPECT_EQ(vexa_test::Count(panel, std::string(line) + "\n"), 1) << line;
}

// Counts the sounds of each clip started while a scene runs: a source counts again when it
// plays another clip.
struct SoundCounter {
    std::vector<std::pair<engine::Ref<engine::AudioSource>, const engine::AudioClip*>> seen;
    std::map<std::string, int> started;
    // Has to be called after every step, as a sound that starts and ends between two calls is not
    // noticed. Pairs stay in the list for good, so the totals count distinct pairs of source and
    // clip and not how long or how often one plays.
    void Look() {
        for (engine::AudioSource* source : engine::FindObjectsOfType<engine::AudioSource>()) {
            if (!source->IsPlaying() || !source->Clip()) continue;
            const std::pair<engine::Ref<engine::AudioSource>, const engine::AudioClip*> voice{
                source, source->Clip().Get()};
            if (std::find(seen.begin(), seen.end(), voice) != seen.end()) continue;
            seen.push_back(voice);
            ++started[source->Clip()->Name()];
        }
    }
};

TEST(InteractablesScene, ThePanelReportsWhatTheHandDoes) {
    InteractablesScene s("InteractPanel");
    auto* lever = s.Object("Lever")->GetComponent<Vexa::Lever>();
    auto* hinge = s.Object("Lever")->GetComponent<engine::HingeJoint>();
    auto* knob = s.Object("SliderTrack/Knob")->GetComponent<Vexa::Slider>();
    auto* stick = s.Object("JoystickSocket/Stick")->GetComponent<Vexa::JoystickControl>();
    auto* cap = s.Object("ButtonBase/Cap")->GetComponent<Vexa::Button>();
    // Each minimum starts at the top of the range and each maximum at the bottom, so the first
    // reading replaces them.
    float worst = 0.0f, lowest = 100.0f, highest = 0.0f, sliderLow = 100.0f, sliderHigh = 0.0f;
    float stickX = 0.0f, stickY = 0.0f;
    bool pressedToTheBottom = false;
    for (int frame = 0; frame < 700; ++frame) {
        s.world.StepFrames(1);
        // The lever's percentage against the joint's own angle, wherever the joint is in range.
        const float angle = hinge->Angle();
        // Maps 0 to 100 percent onto -45 to 45 degrees: 75 percent gives 67.5 - 45 = 22.5 degrees.
        if (angle > -45.0f && angle < 45.0f)
            worst = std::max(worst, std::fabs(lever->LeverPercentage * 0.9f - 45.0f - angle));
        lowest = std::min(lowest, lever->LeverPercentage);
        highest = std::max(highest, lever->LeverPercentage);
        sliderLow = std::min(sliderLow, knob->SlidePercentage);
        sliderHigh = std::max(sliderHigh, knob->SlidePercentage);
        stickX = std::max(stickX, std::fabs(stick->LeverVector.x));
        stickY = std::max(stickY, std::fabs(stick->LeverVector.y));
        // Latched with |=, because the cap touches the bottom for a short while and is up again
        // when the loop ends.
        pressedToTheBottom |= cap->transform().LocalPosition().y <= 0.004f;
    }
    EXPECT_LE(worst, 0.5f) << "degrees between the read-out and the joint";
    // 2.25 percent is about -43 degrees, so the lever must come within some two degrees of either
    // end.
    EXPECT_LT(lowest, 2.25f);
    EXPECT_GT(highest, 97.75f);
    EXPECT_GE(sliderHigh, 95.0f);
    EXPECT_LE(sliderLow, 5.0f);
    EXPECT_GT(stickX, 0.5f);
    EXPECT_GT(stickY, 0.5f);
    EXPECT_TRUE(pressedToTheBottom);
    EXPECT_NEAR(cap->transform().LocalPosition().y, 0.03f, 1e-3f) << "the button came back up";
}

TEST(InteractablesScene, TheDrawerAndTheDoorSoundOncePerPass) {
    InteractablesScene s("InteractDrawerAndDoor");
    auto* door = s.Object("Door")->GetComponent<Vexa::DoorHelper>();
    SoundCounter sounds;
    float widest = 0.0f;
    for (int frame = 0; frame < 520; ++frame) {
        s.world.StepFrames(1);
        sounds.Look();
        // The widest angle is kept apart from the final one: the door has to open past 45 degrees
        // and be shut again by frame 520.
        widest = std::max(widest, door->angle);
    }
    EXPECT_GT(widest, 45.0f);
    EXPECT_LT(door->angle, 2.0f);
    for (const char* clip : {"DrawerOpen", "DrawerClose", "DoorOpen", "DoorClose"})
        EXPECT_EQ(sounds.started[clip], 1) << clip;
}

TEST(InteractablesScene, TheWheelSteersAndTheTriggerDrivesAfterTheCrank) {
    InteractablesScene s("InteractDrive");
    auto* car = s.Object("Car")->GetComponent<Vexa::VehicleController>();
    auto* front = s.Object("Car/FrontLeft")->GetComponent<engine::WheelCollider>();
    const Vector3 start = car->transform().Position();
    SoundCounter sounds;
    for (int frame = 0; frame < 400; ++frame) {
        s.world.StepFrames(1);
        sounds.Look();
        // Until the engine runs the car may settle by up to 5 cm but must not drive off.
        if (!car->EngineOn) {
            EXPECT_LT((car->transform().Position() - start).Magnitude(), 0.05f);
        }
    }
    EXPECT_TRUE(car->EngineOn);
    EXPECT_EQ(sounds.started["EngineCrank"], 1);
    EXPECT_EQ(sounds.started["EngineIdle"], 1);
    // A quarter turn of a wheel limited to half a turn each way: half of the steer to the left.
    EXPECT_NEAR(car->SteeringAngle, -0.5f, 0.1f);
    // Full steering is 20 degrees at the wheel, so -0.5 becomes -10.
    EXPECT_NEAR(front->SteerAngle(), car->SteeringAngle * 20.0f, 1e-4f);
    EXPECT_GT((car->transform().Position() - start).Magnitude(), 2.0f);
    // DeltaAngle turns a heading of 350 degrees into -10, which lets a left turn be tested with a
    // plain comparison.
    EXPECT_LT(engine::Mathf::DeltaAngle(0.0f, car->transform().EulerAngles().y), -5.0f);
}

// The centre's distance from three points on a circle: its radius.
float Circumradius(const Vector3& a, const Vector3& b, const Vector3& c) {
    const float ab = std::hypot(a.x - b.x, a.z - b.z), bc = std::hypot(b.x - c.x, b.z - c.z),
                ca = std::hypot(c.x - a.x, c.z - a.z);
    // Twice the triangle's area on the ground plane; height is ignored. Sides of 3, 4 and 5 give
    // 12, and the radius is 60 / 24 = 2.5. The points must not lie on one line, where the area is
    // zero.
    const float area2 = std::fabs((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z));
    return ab * bc * ca / (2.0f * area2);
}

TEST(InteractablesScene, TheCarTurnsOnTheArcItsWheelbaseAndSteerAngleGive) {
    InteractablesScene s;
    auto* car = s.Object("Car")->GetComponent<Vexa::VehicleController>();
    // Steered here by its input, not by the wheel (which reports its centre every frame).
    s.Object("Car/SteeringWheel")->GetComponent<Vexa::SteeringWheel>()->SetEnabled(false);
    s.world.StepSeconds(1.0f);
    car->EngineOn = true;
    car->SetSteeringAngle(1.0f);
    car->SetMotorTorqueInput(0.08f);
    std::vector<Vector3> axle;
    for (int i = 0; i < 12; ++i) {
        s.world.StepSeconds(1.0f);
        const engine::Transform& t = car->transform();
        // Moves from the car's origin back to the rear axle, half the 2.8 m wheelbase behind it.
        // That is the point whose turning radius is wheelbase / tan(steer angle).
        axle.push_back(t.Position() - t.Forward() * 1.4f);
    }
    const float speed = car->GetComponent<engine::Rigidbody>()->Velocity().Magnitude();
    EXPECT_GT(speed, 0.8f);
    EXPECT_LT(speed, 2.5f) << "not walking speed";
    // About 7.69 m, with 5 percent allowed either way.
    const float expected = 2.8f / std::tan(20.0f * engine::Mathf::Deg2Rad);
    // The samples are taken after 5, 8 and 11 seconds of driving, which leaves out the start while
    // the car gathers speed and spaces the points well along the arc.
    const float radius = Circumradius(axle[4], axle[7], axle[10]);
    EXPECT_NEAR(radius, expected, 0.05f * expected);
}

}  // namespace
