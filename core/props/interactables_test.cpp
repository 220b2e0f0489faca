/*
 * Exercises the interactive props by placing objects, hands and angles directly, stepping a test
 * world and checking the read-outs, events and transforms that result. Most tests step one frame
 * first, so that components have started before the test disturbs them. PropWorld supplies the
 * world and hands, and the button and wheel rigs build on it; simpler props use a bare TestWorld.
 * Where physics could move a part before it is read, a test calls the component's Update itself or
 * makes the body kinematic.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/input/input_bridge.h"
#include "core/props/hinges.h"
#include "core/props/joint_helpers.h"
#include "core/props/joysticks.h"
#include "core/props/lever.h"
#include "core/props/push_button.h"
#include "core/props/sliders.h"
#include "core/props/steering_wheel.h"
#include "core/props/vehicle.h"
#include "core/ui/ui_button_collider.h"
#include "core/ui/vr_utils.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/fixed_joint.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/physics_test_support.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/assets.h"

namespace Vexa {
namespace {

using engine::GameObject;
using engine::Vector3;

// A physics world with an input bridge whose fields the tests write, and hands to hold things.
class PropWorld {
public:
    // Runs at 50 frames a second, which the timed tests count on: 25 frames are half a second.
    engine::testing::PhysicsTestWorld world{50.0f};
    InputBridge* input = nullptr;

    PropWorld() {
        // Instance takes no world as an argument, so this one is made current before the bridge is
        // fetched.
        world.MakeCurrent();
        input = InputBridge::Instance();
        input->SetEnabled(false);
    }
    // The body is kinematic so that a hand stays exactly where a test puts it. The body and joint
    // are added before the Grabber, so they are already there when it starts.
    Grabber* Hand(ControllerHandSide side, Vector3 position) {
        GameObject* go = world.Spawn(side == ControllerHandSide::Left ? "LeftHand" : "RightHand");
        go->transform().SetPosition(position);
        go->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        go->AddComponent<engine::ConfigurableJoint>();
        auto* hand = go->AddComponent<Grabber>();
        hand->HandSide = side;
        return hand;
    }
    // With a toggle hold, a test can grab once and step many frames without feeding in any grip
    // input.
    Grabbable* Handle(GameObject* go, GrabPhysicsType physics = GrabPhysicsType::None) {
        auto* g = go->AddComponent<Grabbable>();
        g->GrabPhysics = physics;
        g->GrabMechanic = GrabMechanicType::Precise;
        g->Grabtype = HoldType::Toggle;
        return g;
    }
};

// --- lever ---

TEST(Lever, PercentageOfTheHingeRangeRoundedToWholeDegrees) {
    // On a range of -45 to 45, a local x of 315 is -45 and reads 0. The 44.5 case shows the
    // rounding: a half goes to the even 44, giving 98.9 percent, where the unrounded angle would
    // give 99.4.
    struct Case {
        float localX, percentage;
    } cases[] = {
        {315.0f, 0.0f}, {0.0f, 50.0f}, {44.5f, (44.0f + 45.0f) / 90.0f * 100.0f}, {45.0f, 100.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.localX);
        engine::TestWorld world;
        GameObject* go = world.Spawn("Lever");
        go->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        auto* hinge = go->AddComponent<engine::HingeJoint>();
        hinge->SetLimits({-45.0f, 45.0f});
        auto* lever = go->AddComponent<Lever>();
        lever->AllowPhysicsForces = false;
        world.StepFrames(1);
        go->transform().SetLocalEulerAngles({c.localX, 0, 0});
        // Called directly, so the angle just set is read with no physics step in between.
        lever->Update();
        EXPECT_NEAR(lever->LeverPercentage, c.percentage, 1e-4f);
    }
}

TEST(Lever, ReadOutsStayFiniteWithoutARange) {
    // A configurable joint's range is its x angular limits; equal limits and no joint read 0.
    engine::TestWorld world;
    GameObject* a = world.Spawn("Configurable");
    a->AddComponent<engine::Rigidbody>();
    auto* joint = a->AddComponent<engine::ConfigurableJoint>();
    joint->SetLowAngularXLimit({-30.0f});
    joint->SetHighAngularXLimit({30.0f});
    joint->SetLinearLimit({0.0f});
    GameObject* b = world.Spawn("Flat");
    b->AddComponent<engine::Rigidbody>();
    b->AddComponent<engine::HingeJoint>()->SetLimits({10.0f, 10.0f});
    GameObject* c = world.Spawn("Loose");
    auto* configurable = a->AddComponent<Lever>();
    auto* flat = b->AddComponent<Lever>();
    auto* loose = c->AddComponent<Lever>();
    world.StepFrames(1);
    // 15 lies 45 degrees above the lower limit of -30, and 45 of 60 is 75 percent.
    EXPECT_FLOAT_EQ(configurable->GetAnglePercentage(15.0f), 75.0f);
    // Equal limits leave a range of 0, which would be a division by 0 if it were not caught.
    EXPECT_EQ(flat->GetAnglePercentage(10.0f), 0.0f);
    EXPECT_EQ(loose->GetAnglePercentage(10.0f), 0.0f);
}

TEST(Lever, SwitchesOncePerCrossingWithItsSounds) {
    engine::TestWorld world;
    engine::AudioClip on("On", 0.2f), off("Off", 0.2f);
    GameObject* go = world.Spawn("Lever");
    go->AddComponent<engine::Rigidbody>();
    go->AddComponent<engine::HingeJoint>()->SetLimits({-45.0f, 45.0f});
    auto* lever = go->AddComponent<Lever>();
    lever->SwitchOnSound = &on;
    lever->SwitchOffSound = &off;
    lever->AllowPhysicsForces = false;
    // Keeps the lever at the angle each pass sets, instead of letting it drift back between
    // frames.
    lever->ReturnToCenter = false;
    int ups = 0, downs = 0;
    lever->onLeverUp.AddListener([&ups] { ++ups; });
    lever->onLeverDown.AddListener([&downs] { ++downs; });
    world.StepFrames(1);
    // Percent:            50  98     100  60    2
    for (float angle : {0.0f, 43.2f, 45.0f, 9.0f, -43.2f}) {
        lever->SetLeverAngle(angle);
        world.StepFrames(1);
    }
    // The lever is near its top for two frames running, at 98 and 100 percent, yet this counts one
    // switch. The 60 percent on the way down counts as neither.
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(downs, 1);
    // The test adds no audio source, so the lever has to provide its own. The clip left on it
    // belongs to the last switch, which was downwards.
    EXPECT_EQ(go->GetComponent<engine::AudioSource>()->Clip().Get(), &off);
}

// --- push button ---

class ButtonRig : public PropWorld {
public:
    Button* button = nullptr;
    engine::Collider* cap = nullptr;
    int downs = 0, ups = 0;

    // The cap is a child of the base, so its travel is measured in local y, and gravity is off so
    // that its weight does not press it. The body and collider are in place before the Button is
    // added. The first frame brings the cap to its rest height.
    explicit ButtonRig(bool physics) {
        GameObject* base = world.Spawn("Base");
        GameObject* go = world.Spawn("Cap");
        go->transform().SetParent(&base->transform());
        go->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
        auto* box = go->AddComponent<engine::BoxCollider>();
        box->SetIsTrigger(true);
        cap = box;
        button = go->AddComponent<Button>();
        button->AllowPhysicsForces = physics;
        button->onButtonDown.AddListener([this] { ++downs; });
        button->onButtonUp.AddListener([this] { ++ups; });
        world.StepFrames(1);
    }
    float Y() const { return button->transform().LocalPosition().y; }
};

TEST(Button, AnEmptyHandPressesItToTheBottomOnceAndAHoldingHandDoesNot) {
    ButtonRig b(false);
    EXPECT_FLOAT_EQ(b.Y(), 0.55f);
    // The hand stays far from the cap, so contact begins and ends just where the test calls the
    // trigger methods itself.
    Grabber* hand = b.Hand(ControllerHandSide::Right, {5, 5, 5});
    GameObject* gun = b.world.Spawn("Gun");
    gun->AddComponent<engine::Rigidbody>();
    b.world.StepFrames(1);
    // Sets the held object directly, without going through a grab.
    hand->HeldGrabbable = b.Handle(gun);
    b.button->OnTriggerEnter(*hand->gameObject().AddComponent<engine::SphereCollider>());
    b.world.StepFrames(30);
    EXPECT_FLOAT_EQ(b.Y(), 0.55f) << "a hand holding a gun pushed the button";
    // The hand is emptied with no new trigger call, so the button has to look again at a hand that
    // is already in contact.
    hand->HeldGrabbable = nullptr;
    b.world.StepFrames(30);
    EXPECT_NEAR(b.Y(), 0.25f, 0.011f);
    // The cap stays at the bottom for many of these frames, so this also shows that the event is
    // raised per press and not per frame.
    EXPECT_EQ(b.downs, 1);
    EXPECT_EQ(b.ups, 0);
    b.button->OnTriggerExit(*hand->GetComponent<engine::SphereCollider>());
    b.world.StepFrames(60);
    EXPECT_NEAR(b.Y(), 0.55f, 0.011f);
    EXPECT_EQ(b.ups, 1);
    EXPECT_EQ(b.downs, 1);
}

TEST(Button, WithoutASpringAUITriggerStillPressesAndPhysicsCannotPushItPastTheEnds) {
    ButtonRig b(true);
    GameObject* finger = b.world.Spawn("Finger");
    // The finger has no Grabber: a UITrigger alone must count as something that can press.
    finger->AddComponent<UITrigger>();
    b.button->OnTriggerEnter(*finger->AddComponent<engine::SphereCollider>());
    b.world.StepFrames(30);
    EXPECT_EQ(b.downs, 1);
    // Puts the cap below its lowest point of 0.25, as a hard physical push might; one frame must
    // bring it back.
    b.button->transform().SetLocalPosition({0, 0.1f, 0});
    b.world.StepFrames(1);
    EXPECT_GE(b.Y(), 0.25f - 1e-4f);
}

// --- sliders and drawers ---

TEST(Slider, PercentageRunsFromTheLowerLimitOverTheRange) {
    struct Case {
        float low, high, x, percentage;
    } cases[] = {
        {-0.2f, 0.2f, -0.2f, 0},
        {-0.2f, 0.2f, 0.0f, 50},
        {-0.2f, 0.2f, 0.2f, 100},
        // Limits not centred on the rest position: measured from the lower one.
        {0.0f, 0.4f, 0.1f, 25},
        {0.0f, 0.0f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << ".." << c.high << " at " << c.x);
        engine::TestWorld world;
        auto* slider = world.Spawn("Slider")->AddComponent<Slider>();
        // There is no joint on this object, so the limits written here are the ones in force.
        slider->sliderMin = c.low;
        slider->sliderMax = c.high;
        slider->transform().SetLocalPosition({c.x, 0, 0});
        world.StepFrames(1);
        // Exact comparison is possible because the slider reports whole percentages. The last case
        // has no range and must read 0 rather than NaN.
        EXPECT_EQ(slider->SlidePercentage, c.percentage);
    }
}

TEST(Slider, TheJointsLimitSetsTheRangeAndOnlyWholePercentChangesReport) {
    engine::TestWorld world;
    GameObject* go = world.Spawn("Slider");
    go->AddComponent<engine::Rigidbody>();
    go->AddComponent<engine::ConfigurableJoint>()->SetLinearLimit({0.2f});
    auto* slider = go->AddComponent<Slider>();
    std::vector<float> reports;
    slider->onSliderChange.AddListener([&reports](float p) { reports.push_back(p); });
    world.StepFrames(1);
    // Drops whatever the first frame reported, so that the list holds just the moves below.
    reports.clear();
    // The joint's limit of 0.2 makes a range of -0.2 to 0.2. At 0 the slider reads 50, as it did
    // at the start; 0.0005 is 50.125 and still rounds to 50; 0.2 is 100 and is the one report
    // expected.
    for (float x : {0.0f, 0.0005f, 0.2f}) {
        go->transform().SetLocalPosition({x, 0, 0});
        slider->Update();
    }
    EXPECT_EQ(reports, (std::vector<float>{100}));
}

TEST(DrawerSound, PlaysOncePerPassAndNotForWhereTheDrawerStarts) {
    engine::TestWorld world;
    // The drawer's sounds are played through VRUtils, so an instance has to exist in the world.
    world.Spawn("Utils")->AddComponent<VRUtils>();
    engine::AudioClip open("Open", 0.3f), close("Close", 0.3f);
    auto* drawer = world.Spawn("Drawer")->AddComponent<DrawerSound>();
    drawer->DrawerOpenSound = &open;
    drawer->DrawerCloseSound = &close;
    world.StepFrames(1);
    // A closed drawer reports 100 at its first frame; then 90, 70, 75, 85, 70. The values come
    // within the clips' length, so every sound played is still there to count.
    for (float value : {100.0f, 90.0f, 70.0f, 75.0f, 85.0f, 70.0f}) {
        drawer->OnDrawerUpdate(value);
        world.StepFrames(1);
    }
    int opens = 0, closes = 0;
    // Sounds are counted by looking for sources that carry each clip; a comparison adds 1 when it
    // matches and 0 otherwise.
    for (engine::AudioSource* source : engine::FindObjectsOfType<engine::AudioSource>()) {
        opens += source->Clip().Get() == &open;
        closes += source->Clip().Get() == &close;
    }
    // The drawer sounds at the first 70, stays silent at 75 and is ready again by 85, so the
    // second 70 sounds too.
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(closes, 0) << "a drawer that starts closed played its closing sound";
}

// --- joysticks ---

TEST(Joystick, ReadingsFromPitchAndYaw) {
    // The axes cross over: yaw gives x and pitch gives y. Each percentage is also mapped to -1..1
    // in the vector, so 0 becomes -1, 50 becomes 0 and 100 becomes 1.
    struct Case {
        float pitch, yaw, x, y;
        engine::Vector2 vector;
    } cases[] = {{45, -45, 0, 100, {-1, 1}}, {0, 0, 50, 50, {0, 0}}, {-45, 45, 100, 0, {1, -1}}};
    for (const Case& c : cases) {
        const JoystickReading r = ReadJoystick(c.pitch, c.yaw, -45, 45, -45, 45, 0.001f);
        EXPECT_FLOAT_EQ(r.percentX, c.x);
        EXPECT_FLOAT_EQ(r.percentY, c.y);
        EXPECT_EQ(r.vector, c.vector);
    }
}

TEST(JoystickControl, TinyTiltsEitherWayReadZeroAndItsYawAndRollStayInRange) {
    // A tilt of -0.02 can read back as 359.98 degrees, which must count as a tiny tilt and not as
    // nearly a full turn.
    for (float tilt : {0.02f, -0.02f}) {
        SCOPED_TRACE(tilt);
        PropWorld w;
        GameObject* go = w.world.Spawn("Stick");
        go->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
        auto* stick = go->AddComponent<JoystickControl>();
        w.world.StepFrames(1);
        go->transform().SetLocalEulerAngles({tilt, 0, 0});
        w.world.StepFrames(1);
        EXPECT_EQ(stick->angleX, 0.0f);
        EXPECT_EQ(stick->LeverVector, engine::Vector2(0, 0));
    }
    PropWorld w;
    GameObject* go = w.world.Spawn("Stick");
    go->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
    go->AddComponent<JoystickControl>();
    w.world.StepFrames(1);
    // One frame must bring the yaw of 60 down to the limit of 45 and take the roll of 10 out
    // altogether.
    go->transform().SetLocalEulerAngles({0, 60, 10});
    w.world.StepFrames(1);
    EXPECT_NEAR(go->transform().LocalEulerAngles().y, 45.0f, 1e-3f);
    EXPECT_NEAR(go->transform().LocalEulerAngles().z, 0.0f, 1e-3f);
}

// --- steering wheel ---

class WheelRig : public PropWorld {
public:
    Grabbable* grab = nullptr;
    SteeringWheel* wheel = nullptr;
    // These initialisers can already use the world, because the PropWorld base is constructed
    // first. The hands start on the rim, the right one at 0 degrees and the left one at 180.
    Grabber* right = Hand(ControllerHandSide::Right, {0.3f, 1, 0});
    Grabber* left = Hand(ControllerHandSide::Left, {-0.3f, 1, 0});

    WheelRig() {
        GameObject* go = world.Spawn("Wheel");
        go->transform().SetPosition({0, 1, 0});
        // Kinematic, so that physics does not turn the wheel and its angle comes from the hands
        // alone.
        go->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        grab = Handle(go);
        // Lets the second hand join the first instead of taking the wheel away from it.
        grab->SecondaryGrabBehavior = OtherGrabBehavior::DualGrab;
        wheel = go->AddComponent<SteeringWheel>();
        world.StepFrames(1);
    }
    // Puts a hand on the wheel's rim at `degrees` round its z axis.
    static void Place(Grabber* hand, float degrees) {
        // The wheel's centre is at a height of 1, so 0 degrees is (0.3, 1, 0) and 90 is (0, 1.3,
        // 0).
        const float r = engine::Mathf::Deg2Rad * degrees;
        hand->transform().SetPosition({0.3f * std::cos(r), 1 + 0.3f * std::sin(r), 0});
    }
    // Moves the hand in small steps with a frame after each, since a position alone does not tell
    // which way, or how many times, it went round. The hand should already be at `from`: the first
    // step goes beyond it, and the last lands on `to`.
    void Circle(Grabber* hand, float from, float to, int steps = 18) {
        for (int i = 1; i <= steps; ++i) {
            Place(hand, from + (to - from) * static_cast<float>(i) / steps);
            world.StepFrames(1);
        }
    }
};

TEST(SteeringWheel, AQuarterTurnOfOneHandAndTwoHandsAveraged) {
    WheelRig w;
    w.right->GrabGrabbable(w.grab);
    w.world.StepFrames(1);
    // Clockwise as the wheel's z axis sees it: a positive turn, which lowers the angle.
    w.Circle(w.right, 0, -90);
    EXPECT_NEAR(w.wheel->RawAngle(), -90.0f, 0.01f);
    // A quarter turn out of 360 degrees: -90 / 360.
    EXPECT_NEAR(w.wheel->ScaleValue(), -0.25f, 1e-4f);

    // The left hand joins after the right has turned: it starts where it takes hold.
    WheelRig::Place(w.left, 90);
    w.left->GrabGrabbable(w.grab);
    w.world.StepFrames(1);
    EXPECT_NEAR(w.wheel->RawAngle(), -90.0f, 0.01f) << "the wheel jumped when a hand joined";
    // Both hands move 5 degrees a frame, so their average adds another -90. Adding the two hands
    // together would end at -270.
    for (int i = 1; i <= 18; ++i) {
        WheelRig::Place(w.right, -90 - 5.0f * i);
        WheelRig::Place(w.left, 90 - 5.0f * i);
        w.world.StepFrames(1);
    }
    EXPECT_NEAR(w.wheel->RawAngle(), -180.0f, 0.05f);
}

TEST(SteeringWheel, LimitsValueAndReturn) {
    WheelRig w;
    EXPECT_EQ(w.wheel->GetScaledValue(5, 10, 10), 0.0f) << "min == max must not divide by 0";
    w.wheel->MinAngle = 0.0f;  // no limits
    w.right->GrabGrabbable(w.grab);
    w.world.StepFrames(1);
    w.Circle(w.right, 0, -180, 36);
    w.Circle(w.right, -180, -360, 36);
    // 0 degrees is the same place on the rim as the -360 where the last sweep ended, so the hand
    // does not jump. The three sweeps add up to -180 - 180 - 90 = -450, more than a full turn.
    w.Circle(w.right, 0, -90, 18);
    EXPECT_NEAR(w.wheel->RawAngle(), -450.0f, 0.05f);

    // A fresh rig with the default limits; its constructor makes its own world current, and the
    // first is not stepped again.
    WheelRig r;
    r.wheel->ReturnToCenter = true;
    r.right->GrabGrabbable(r.grab);
    r.world.StepFrames(1);
    r.Circle(r.right, 0, -30, 6);
    r.grab->DropItem(r.right);
    const float released = r.wheel->Angle();
    EXPECT_NEAR(released, -30.0f, 0.01f);
    r.world.StepFrames(25);
    // Half a second at 45 degrees a second takes 22.5 off, leaving -7.5.
    EXPECT_NEAR(r.wheel->Angle(), -30.0f + 45.0f * 0.5f, 0.01f);
    r.world.StepSeconds(1.0f);
    // The remaining 7.5 degrees need about 0.17 s, so most of this second shows that the wheel
    // stops at exactly 0 and does not swing past.
    EXPECT_EQ(r.wheel->Angle(), 0.0f);
}

// --- vehicle ---

TEST(VehicleController, CranksWithoutAnEngineSourceAndOnlyThenDrives) {
    PropWorld w;
    GameObject* car = w.world.Spawn("Car");
    car->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
    auto* vehicle = car->AddComponent<VehicleController>();
    // Short enough to finish within the 0.2 s stepped below, yet longer than the single frame
    // after which the engine must still be cranking.
    vehicle->CrankTime = 0.1f;
    w.world.StepFrames(1);
    // Asking for torque is what starts the crank here; nothing calls CrankEngine on this vehicle.
    vehicle->SetMotorTorqueInput(1.0f);
    w.world.StepFrames(1);
    EXPECT_TRUE(vehicle->IsCranking());
    EXPECT_FALSE(vehicle->EngineOn);
    w.world.StepSeconds(0.2f);
    EXPECT_FALSE(vehicle->IsCranking());
    EXPECT_TRUE(vehicle->EngineOn);

    // A vehicle switched off mid-crank is not stuck cranking when it comes back.
    GameObject* other = w.world.Spawn("Other");
    other->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
    auto* stalled = other->AddComponent<VehicleController>();
    w.world.StepFrames(1);
    stalled->CrankEngine();
    // Interrupts the crank before it can finish. The vehicle gets a frame while inactive and
    // another after it returns.
    other->SetActive(false);
    w.world.StepFrames(1);
    other->SetActive(true);
    w.world.StepFrames(1);
    EXPECT_FALSE(stalled->IsCranking());
}

// --- joint helpers ---

TEST(JointHelpers, PinConstrainAndBreak) {
    PropWorld w;
    GameObject* part = w.world.Spawn("Part");
    auto* pin = part->AddComponent<JointHelper>();
    (void)pin;
    // The helper gets its first frame at a scale of 1, before the test changes anything.
    w.world.StepFrames(1);
    part->transform().SetLocalScale({2, 2, 2});
    part->transform().SetLocalPosition({1, 0, 0});
    w.world.StepFrames(1);
    // With default settings the scale is put back, while the position is left where it was moved.
    EXPECT_EQ(part->transform().LocalScale(), Vector3(1, 1, 1));
    EXPECT_EQ(part->transform().LocalPosition(), Vector3(1, 0, 0));

    auto* clamp = w.world.Spawn("Clamp")->AddComponent<ConstrainLocalPosition>();
    // One axis is constrained, so x and z must come through untouched while y drops from 0.7 to
    // 0.5.
    clamp->ConstrainLocalY = true;
    clamp->LocalYMin = 0.0f;
    clamp->LocalYMax = 0.5f;
    clamp->transform().SetLocalPosition({2, 0.7f, -3});
    w.world.StepFrames(1);
    EXPECT_EQ(clamp->transform().LocalPosition(), Vector3(2, 0.5f, -3));

    GameObject* handle = w.world.Spawn("Handle");
    // Kinematic, so the joint does not pull it back before the breaker looks.
    handle->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    // Held as a Ref, which tests false once the joint has been destroyed; a raw pointer could not
    // be checked safely after that.
    engine::Ref<engine::FixedJoint> joint = handle->AddComponent<engine::FixedJoint>();
    Grabbable* grab = w.Handle(handle);
    auto* breaker = handle->AddComponent<JointBreaker>();
    std::vector<Grabber*> pulledBy;
    breaker->OnBreakEvent.AddListener([&pulledBy](Grabber* g) { pulledBy.push_back(g); });
    Grabber* hand = w.Hand(ControllerHandSide::Right, {0, 0, 0});
    w.world.StepFrames(1);
    // Knocked away with nobody holding it: the joint goes, no one is named yet.
    handle->transform().SetLocalPosition({0.3f, 0, 0});
    w.world.StepFrames(1);
    EXPECT_FALSE(joint);
    EXPECT_TRUE(pulledBy.empty());
    hand->GrabGrabbable(grab);
    w.world.StepFrames(2);
    // Comparing the whole list also proves that the event came once, although two frames passed
    // after the grab.
    EXPECT_EQ(pulledBy, std::vector<Grabber*>{hand});
}

}  // namespace
}  // namespace Vexa

namespace Vexa {
namespace {

// --- hinges and doors ---

TEST(HingeHelper, StepsRoundHalvesToEvenAndAStepOfZeroIsNoStep) {
    engine::TestWorld world;
    auto* hinge = world.Spawn("Hinge")->AddComponent<HingeHelper>();
    // With the default step of 5, 12.5 is 2.5 steps and goes to 2, 17.5 is 3.5 and goes to 4, and
    // 358 rounds up to 360, which reads 0.
    EXPECT_EQ(hinge->SnappedAngle(12.5f), 10.0f);
    EXPECT_EQ(hinge->SnappedAngle(17.5f), 20.0f);
    EXPECT_EQ(hinge->SnappedAngle(358.0f), 0.0f);
    hinge->SnapDegrees = 0.0f;
    EXPECT_EQ(hinge->SnappedAngle(12.5f), 12.5f);
}

TEST(DoorHelper, TheHandleDrawsTheLatchAndUnlocksTheClosedDoor) {
    // latchIn is how far the latch moves: a turn of 18.333 gives 55 / 36.667 = 1.5 and so half of
    // 0.025, while 40 would give more than the full travel and is clamped. The door is freed from
    // the default 10 degrees of turn upwards, so the first two cases stay frozen.
    struct Case {
        float handleTurn;
        float latchIn;
        bool kinematic;
    } cases[] = {{0.0f, 0.0f, true},
                 {5.0f, 0.025f * (55.0f / 50.0f - 1.0f), true},
                 {18.333f, 0.0125f, false},
                 {40.0f, 0.025f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handleTurn);
        engine::TestWorld world;
        GameObject* go = world.Spawn("Door");
        // A local y of 180 is the closed position, the one place where the lock applies.
        go->transform().SetLocalEulerAngles({0, 180, 0});
        go->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
        GameObject* latch = world.Spawn("Latch");
        latch->transform().SetParent(&go->transform(), false);
        // Set before the first frame, because the door takes the latch's resting x when it starts.
        latch->transform().SetLocalPosition({0.4f, 0, 0});
        GameObject* follower = world.Spawn("Handle");
        follower->transform().SetLocalEulerAngles({0, 270.0f - c.handleTurn, 0});
        auto* door = go->AddComponent<DoorHelper>();
        door->DoorLockTransform = &latch->transform();
        door->HandleFollower = &follower->transform();
        door->RequireHandleTurnToOpen = true;
        world.StepFrames(1);
        EXPECT_NEAR(door->DegreesTurned, c.handleTurn, 1e-2f);
        EXPECT_NEAR(latch->transform().LocalPosition().x, 0.4f - c.latchIn, 1e-4f);
        EXPECT_EQ(go->GetComponent<engine::Rigidbody>()->IsKinematic(), c.kinematic);
    }
}

}  // namespace
}  // namespace Vexa
