// Remote pulls, two-handed holding and compound objects, each against a hand that stays put or
// moves as the case says.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/grab/custom_center_of_mass.h"
#include "core/grab/grabbable.h"
#include "core/grab/grabbable_child.h"
#include "core/grab/grabbable_events.h"
#include "core/grab/grabber.h"
#include "core/input/input_bridge.h"
#include "engine/core/game_object.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_test_support.h"

namespace Vexa {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

// Counts what the object hears on release, and the throws it is given.
class CountingGrabbable : public Grabbable {
public:
    // Counts calls of Release, the path that carries the throw velocity. The OnRelease hooks are
    // counted apart in ReleaseCounter, so a case can tell a doubled throw from a doubled notice.
    int releases = 0;
    void Release(Vector3 velocity, Vector3 angular) override {
        // Counts first, then hands both velocities on to the base, so the object is still really
        // thrown and its body's speed can be checked after the drop.
        ++releases;
        Grabbable::Release(velocity, angular);
    }
};

// Sits on the same object as the grabbable and counts the hooks it hears. Releases() reads the
// count back.
class ReleaseCounter : public GrabbableEvents {
public:
    int grabs = 0;
    int releases = 0;
    void OnGrab(Grabber*) override { ++grabs; }
    void OnRelease() override { ++releases; }
};

// Owns one physics world per case. Hands and items are spawned into it, and since no case lets go
// by a button, grabs and drops are made by direct calls on them.
class HandsFixture {
public:
    // 64 Hz: the frame and the physics step are exact in binary, so every frame makes exactly
    // one physics step.
    explicit HandsFixture(float rate = 64.0f) : world(rate) {
        // The world is made current before the input bridge is asked for. The bridge is then
        // switched off, so controller input plays no part in what the hands hold.
        world.MakeCurrent();
        input = InputBridge::Instance();
        input->SetEnabled(false);
    }

    // Builds a hand that goes exactly where a case puts it: the body is kinematic, so neither
    // gravity nor the weight of a held object moves it between two SetPosition calls.
    Grabber* Hand(ControllerHandSide side, Vector3 position) {
        GameObject* go =
            world.Spawn(side == ControllerHandSide::Left ? "LeftGrabber" : "RightGrabber");
        go->transform().SetPosition(position);
        go->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        go->AddComponent<engine::ConfigurableJoint>();
        auto* grabber = go->AddComponent<Grabber>();
        grabber->HandSide = side;
        return grabber;
    }

    // Spawns a 10 cm box that a hand can take. Components and settings are made within one batch,
    // so the object is complete when EndBatch closes it. The event counter is included because
    // Releases() needs it on the object.
    template <class T = CountingGrabbable>
    T* Item(const char* name, Vector3 position, GrabPhysicsType physics = GrabPhysicsType::None) {
        world.BeginBatch();
        GameObject* go = world.Spawn(name);
        go->transform().SetPosition(position);
        go->AddComponent<engine::Rigidbody>();
        go->AddComponent<engine::BoxCollider>()->SetSize({0.1f, 0.1f, 0.1f});
        auto* counter = go->AddComponent<ReleaseCounter>();
        (void)counter;
        auto* g = go->AddComponent<T>();
        g->GrabPhysics = physics;
        g->GrabMechanic = GrabMechanicType::Snap;
        // With no grip pressed in these tests, the hold must last without one. Toggle keeps the
        // object in the hand until a case drops it in code.
        g->Grabtype = HoldType::Toggle;
        world.EndBatch();
        return g;
    }

    engine::testing::PhysicsTestWorld world;
    InputBridge* input = nullptr;
};

// Gives the OnRelease hooks heard so far. The object must come from HandsFixture::Item, since the
// counter component is dereferenced without a check.
int Releases(Grabbable* g) {
    return g->GetComponent<ReleaseCounter>()->releases;
}

// --- remote pulls ---

TEST(RemoteGrab, LinearGlidesAtGrabSpeedAndIsTakenOnArrival) {
    struct Case {
        float distance;
        int stepsToHeld;  // moving steps (distance over 15 m/s x 1/64 s, rounded up), then one
    };
    // At 15 m/s a 1/64 s step covers 0.234 m. From 2 m that takes 9 moving steps (2 / 0.234 =
    // 8.53) and the object is taken on the 10th. From 0.5 m it is 3 and then the 4th. At 1 mm the
    // object is already close enough to be taken, so there is no moving step and the first one
    // takes it.
    const Case cases[] = {{2.0f, 10}, {0.5f, 4}, {0.001f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        HandsFixture f;
        Grabber* hand = f.Hand(ControllerHandSide::Right, {0.0f, 1.0f, 0.0f});
        Grabbable* box = f.Item("Far", {0.0f, 1.0f, c.distance}, GrabPhysicsType::Velocity);
        box->RemoteGrabbable = true;
        // Resting as on a shelf: it must not sag before the pull starts.
        box->GetComponent<engine::Rigidbody>()->SetUseGravity(false);
        f.world.StepFrames(1);
        box->GrabRemoteItem(hand);
        // Read from the object rather than written as 15, but the step counts in the table still
        // assume that speed and the 64 Hz step.
        const float perStep = box->GrabSpeed * f.world.Step();
        // Runs over the moving steps alone, so the 1 mm case skips it. The object must not be held
        // early, not even at the end of the step that brings it onto the hand.
        for (int step = 1; step < c.stepsToHeld; ++step) {
            const float before = box->transform().Position().z;
            f.world.StepFrames(1);
            ASSERT_FALSE(box->BeingHeld) << "step " << step;
            // The hand stands at z = 0, so the object's z is the distance left. A full step is
            // expected until less than that remains: from 2 m, eight steps cover 1.875 m and the
            // ninth moves just the last 0.125 m, without overshooting.
            EXPECT_NEAR(before - box->transform().Position().z, std::min(perStep, before), 1e-4f);
        }
        f.world.StepFrames(1);
        EXPECT_TRUE(box->BeingHeld);
        EXPECT_EQ(hand->HeldGrabbable.Get(), box);
        EXPECT_FALSE(box->RemoteGrabbing());
        EXPECT_LT(Vector3::Distance(box->transform().Position(), hand->transform().Position()),
                  0.0025f);
    }
}

TEST(RemoteGrab, LinearReaimsAtAMovingHand) {
    HandsFixture f;
    Grabber* hand = f.Hand(ControllerHandSide::Right, {0.0f, 1.0f, 0.0f});
    Grabbable* box = f.Item("Far", {0.0f, 1.0f, 2.0f}, GrabPhysicsType::Velocity);
    f.world.StepFrames(1);
    box->GrabRemoteItem(hand);
    // The hand sweeps sideways: once within a step's reach the object sits where the hand was at
    // that step, and it is taken at the first step after the hand stops.
    for (int i = 1; i <= 15; ++i) {
        hand->transform().SetPosition({0.01f * i, 1.0f, 0.0f});
        f.world.StepFrames(1);
        // Nine steps can cover 2.11 m, while the hand is about 2.00 m away all along. From the
        // tenth step the object must therefore sit on the hand, whatever the sideways drift added
        // to its path.
        if (i >= 10) {
            EXPECT_LT(Vector3::Distance(box->transform().Position(), hand->transform().Position()),
                      1e-4f)
                << i;
        }
    }
    EXPECT_FALSE(box->BeingHeld) << "a hand moving 1 cm a step is never within 2 mm";
    f.world.StepFrames(1);
    EXPECT_TRUE(box->BeingHeld);
}

// Runs two pulls side by side in one world, a metre apart, so that cancelling one is also shown to
// leave the other on its way to its own hand.
TEST(RemoteGrab, VelocityPullArrivesAndACancelGivesGravityBack) {
    HandsFixture f;
    Grabber* hand = f.Hand(ControllerHandSide::Right, {0.0f, 1.0f, 0.0f});
    Grabbable* arriving = f.Item("Arriving", {0.0f, 1.0f, 1.5f}, GrabPhysicsType::Velocity);
    Grabbable* cancelled = f.Item("Cancelled", {1.0f, 1.0f, 1.5f}, GrabPhysicsType::Velocity);
    arriving->RemoteGrabMechanic = RemoteGrabMechanicType::Velocity;
    cancelled->RemoteGrabMechanic = RemoteGrabMechanicType::Velocity;
    Grabber* other = f.Hand(ControllerHandSide::Left, {1.0f, 1.0f, 0.0f});
    f.world.StepFrames(1);
    arriving->GrabRemoteItem(hand);
    cancelled->GrabRemoteItem(other);
    // Ten steps leave the pulls under way. The cancel below must strike an object that is still
    // flying, with its gravity off.
    f.world.StepFrames(10);
    auto* body = cancelled->GetComponent<engine::Rigidbody>();
    EXPECT_FALSE(body->UseGravity()) << "the pull flies straight";
    cancelled->ResetGrabbing();  // what the hand's cancel does
    EXPECT_TRUE(body->UseGravity());
    const float y = cancelled->transform().Position().y;
    f.world.StepFrames(20);
    // Twenty steps are 0.31 s, in which a free fall from rest covers about 0.48 m. The 5 cm asked
    // for is a loose bound that still fails for an object left hovering.
    EXPECT_LT(cancelled->transform().Position().y, y - 0.05f) << "it falls, it does not hover";
    EXPECT_FALSE(cancelled->BeingHeld);

    // The count caps the wait at 200 steps, a little over 3 s, so a pull that never arrives fails
    // the check below instead of looping forever.
    for (int i = 0; i < 200 && !arriving->BeingHeld; ++i) f.world.StepFrames(1);
    EXPECT_TRUE(arriving->BeingHeld);
    EXPECT_EQ(hand->HeldGrabbable.Get(), arriving);
}

// The launch velocity carries the body to the target in the given time under the given
// acceleration: p + v t + a t^2 / 2 = target.
TEST(RemoteGrab, FlickLaunchLandsOnTheHandInItsFlightTime) {
    struct Case {
        float distance;
        float flight;
    };
    // Flight time depends on distance: half a second from 1 m and from 2 m, a third of a second at
    // 0.7 m and a sixth at 0.3 m. The cases at 0.7 m and 0.3 m catch a launch that uses one fixed
    // time.
    const Case cases[] = {{2.0f, 0.5f}, {1.0f, 0.5f}, {0.7f, 0.5f / 1.5f}, {0.3f, 0.5f / 3.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        HandsFixture f;
        Grabber* hand = f.Hand(ControllerHandSide::Right, {0.0f, 1.2f, 0.0f});
        // The offset from the hand is the direction (0, -0.6, 0.8) times the distance. That
        // direction has length 1, so the object starts exactly c.distance away: for 2 m it is 1.2
        // m below and 1.6 m in front.
        const Vector3 start(0.0f, 1.2f - 0.6f * c.distance, 0.8f * c.distance);
        Grabbable* box = f.Item("Far", start, GrabPhysicsType::Velocity);
        box->RemoteGrabMechanic = RemoteGrabMechanicType::Flick;
        f.world.StepFrames(1);
        box->GrabRemoteItem(hand);
        const Vector3 from = box->transform().Position();  // it has fallen for a step
        box->InitiateFlick();
        // Read with no step in between, so this is the launch velocity itself, before gravity or
        // drag can change it.
        const Vector3 v = box->GetComponent<engine::Rigidbody>()->Velocity();
        // The flick is aimed for 1.1 times the world's gravity. Using plain gravity here would put
        // the computed landing point above the hand.
        const Vector3 a = engine::Physics::Gravity() * 1.1f;
        const Vector3 landing = from + v * c.flight + a * (0.5f * c.flight * c.flight);
        EXPECT_LT(Vector3::Distance(landing, hand->transform().Position()), 1e-4f) << landing;
        EXPECT_TRUE(box->RemoteGrabbing()) << "under way until the hand takes it";
    }
}

TEST(RemoteGrab, VelocityToHitTargetByTimeIsTheBallisticLaunch) {
    struct Case {
        Vector3 from, to, gravity;
        float time;
    };
    // The first case needs v = (3, 4.905, 4): the rise of 4.905 m in one second cancels the fall
    // of 4.905 m. The two vertical shots have no horizontal distance to take a direction from, and
    // there v.y is 4 + 2.4525 going up and -4 + 2.4525 going down. Without gravity v is just
    // distance over time, (0.5, 0, 0).
    const Case cases[] = {
        {{0, 0, 0}, {3, 0, 4}, {0, -9.81f, 0}, 1.0f},
        {{0, 0, 0}, {0, 2, 0}, {0, -9.81f, 0}, 0.5f},  // straight up
        {{0, 2, 0}, {0, 0, 0}, {0, -9.81f, 0}, 0.5f},  // straight down
        {{1, 1, 1}, {-2, 3, 0.5f}, {0, -10.79f, 0}, 0.3f},
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, 2.0f},  // no gravity: straight line
    };
    HandsFixture f;
    Grabbable* box = f.Item("Box", {});
    for (const Case& c : cases) {
        const Vector3 v = box->GetVelocityToHitTargetByTime(c.from, c.to, c.gravity, c.time);
        // Puts the velocity back into the equation of motion instead of comparing it with stored
        // numbers, so a wrong term shows as a miss in metres.
        const Vector3 end = c.from + v * c.time + c.gravity * (0.5f * c.time * c.time);
        EXPECT_LT(Vector3::Distance(end, c.to), 1e-4f) << c.from << " -> " << c.to;
    }
}

// --- two hands ---

struct TwoHands {
    // Must stay the first member: members are initialised in the order they are declared, and the
    // hands and the staff below are spawned from this fixture.
    HandsFixture f;
    Grabber* left = f.Hand(ControllerHandSide::Left, {-0.2f, 1.0f, 0.3f});
    Grabber* right = f.Hand(ControllerHandSide::Right, {0.2f, 1.0f, 0.3f});
    CountingGrabbable* staff = f.Item("Staff", {0.0f, 1.0f, 0.3f}, GrabPhysicsType::Velocity);

    // Both hands start 20 cm to either side of the staff and are still empty afterwards. Each test
    // grabs in the order it needs, since the hand that grabs first becomes the primary one.
    TwoHands(TwoHandedDropMechanic drop) {
        staff->SecondaryGrabBehavior = OtherGrabBehavior::DualGrab;
        staff->TwoHandedDropBehavior = drop;
        f.world.StepFrames(1);
    }
};

TEST(TwoHanded, PrimaryLettingGoByDropBehaviour) {
    struct Case {
        TwoHandedDropMechanic drop;
        bool firstLeft;  // which hand took the staff first (the primary one)
        bool stillHeld;
        int releases;  // OnRelease hooks heard
        int throws;
    };
    // Each row expects one release and one throw. With Drop two hands come off, yet the object
    // must hear it once and not once per hand. With Transfer and None the primary hand's letting
    // go is also heard once, although the second hand goes on holding.
    const Case cases[] = {
        {TwoHandedDropMechanic::Drop, true, false, 1, 1},
        {TwoHandedDropMechanic::Drop, false, false, 1, 1},
        {TwoHandedDropMechanic::Transfer, true, true, 1, 1},
        {TwoHandedDropMechanic::Transfer, false, true, 1, 1},
        {TwoHandedDropMechanic::None, true, true, 1, 1},
        {TwoHandedDropMechanic::None, false, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.drop)) + (c.firstLeft ? " left" : " right"));
        TwoHands t(c.drop);
        Grabber* first = c.firstLeft ? t.left : t.right;
        Grabber* second = c.firstLeft ? t.right : t.left;
        first->GrabGrabbable(t.staff);
        second->GrabGrabbable(t.staff);
        ASSERT_TRUE(t.staff->BeingHeldWithTwoHands());
        ASSERT_EQ(t.staff->GetPrimaryGrabber(), first);

        t.staff->DropItem(first);
        EXPECT_EQ(t.staff->BeingHeld, c.stillHeld);
        EXPECT_EQ(Releases(t.staff), c.releases);
        EXPECT_EQ(t.staff->releases, c.throws);
        EXPECT_FALSE(first->HoldingItem());
        EXPECT_EQ(second->HoldingItem(), c.stillHeld);
        if (c.stillHeld) {
            // The list is checked for exactly one hand before the primary one is read, so the
            // first hand must be gone from it and not merely stand behind the second.
            ASSERT_EQ(t.staff->HeldByGrabbers().size(), 1u);
            EXPECT_EQ(t.staff->GetPrimaryGrabber(), second);
        }
    }
}

// Both hands swing different ways; the primary hand lets go and the object flies with that
// hand's speed, whichever hand came first.
TEST(TwoHanded, DroppedByThePrimaryHandItIsThrownWithThatHandsSpeed) {
    for (bool firstLeft : {true, false}) {
        SCOPED_TRACE(firstLeft ? "left first" : "right first");
        TwoHands t(TwoHandedDropMechanic::Drop);
        // Without gravity the thrown velocity holds the hand's speed alone and can be compared to
        // within 1e-4.
        t.staff->GetComponent<engine::Rigidbody>()->SetUseGravity(false);
        Grabber* first = firstLeft ? t.left : t.right;
        Grabber* second = firstLeft ? t.right : t.left;
        first->GrabGrabbable(t.staff);
        second->GrabGrabbable(t.staff);
        const Vector3 firstSpeed(1.0f, 0.0f, 0.0f);
        const Vector3 secondSpeed(0.0f, 0.0f, -2.0f);
        // Each step moves a hand by its speed times 1/64 s, which matches the fixture's step. Six
        // steps feed the averaged velocity, and the assertion after the loop makes sure it has
        // settled near 1 m/s before the throw is judged.
        for (int i = 0; i < 6; ++i) {
            const float dt = 1.0f / 64.0f;
            first->transform().SetPosition(first->transform().Position() + firstSpeed * dt);
            second->transform().SetPosition(second->transform().Position() + secondSpeed * dt);
            t.f.world.StepFrames(1);
        }
        ASSERT_LT(Vector3::Distance(first->GetGrabberAveragedVelocity(), firstSpeed), 0.05f);
        // The throw adds the hand body's own velocity to the averaged one and scales the sum. Both
        // are read before DropItem, so that the expectation does not rest on state the drop may
        // change.
        const Vector3 handBody = first->GetComponent<engine::Rigidbody>()->Velocity();
        const Vector3 expected =
            (first->GetGrabberAveragedVelocity() + handBody) * t.staff->ThrowForceMultiplier;

        t.staff->DropItem(first);
        EXPECT_FALSE(t.staff->BeingHeld);
        EXPECT_EQ(t.staff->releases, 1);
        EXPECT_EQ(Releases(t.staff), 1);
        const Vector3 thrown = t.staff->GetComponent<engine::Rigidbody>()->Velocity();
        EXPECT_LT(Vector3::Distance(thrown, expected), 1e-4f) << thrown;
        // The second hand moves at -2 m/s along z and the first not at all, so even a small share
        // of the wrong hand would show up in this component.
        EXPECT_NEAR(thrown.z, 0.0f, 0.1f) << "nothing of the other hand's swing";
    }
}

TEST(TwoHanded, SecondHandLettingGoLeavesThePrimaryHolding) {
    TwoHands t(TwoHandedDropMechanic::Drop);
    GameObject* point = t.f.world.Spawn("Grip");
    point->transform().SetParent(&t.staff->transform(), false);
    point->transform().SetLocalPosition({0.1f, 0.0f, 0.0f});
    // Set before either hand grabs, so the point can be chosen at the grab.
    t.staff->GrabPoints = {&point->transform()};
    t.left->GrabGrabbable(t.staff);
    t.right->GrabGrabbable(t.staff);
    // The second hand holds the staff at its grip point: its target is the staff's position
    // with that hand on the point.
    const Vector3 hand = t.right->transform().Position();
    // The hand is at x = 0.2 and the point lies 0.1 along the staff, so the staff's target is x =
    // 0.1. A plain subtraction is enough because neither the hand nor the staff has been turned.
    EXPECT_LT(Vector3::Distance(t.staff->GetGrabberVector3(t.right, true),
                                hand - Vector3(0.1f, 0.0f, 0.0f)),
              1e-5f);
    t.staff->DropItem(t.right);
    EXPECT_EQ(t.staff->GetGrabberVector3(t.right, true), hand) << "the grip point is let go";
    EXPECT_TRUE(t.staff->BeingHeld);
    EXPECT_EQ(t.staff->GetPrimaryGrabber(), t.left);
    EXPECT_FALSE(t.staff->BeingHeldWithTwoHands());
    // Nothing is released while the primary hand still holds, so both counters stay at zero.
    EXPECT_EQ(Releases(t.staff), 0);
    EXPECT_EQ(t.staff->releases, 0);
}

TEST(TwoHanded, TransferKeepsTheSecondHandModelWhereItWasOnTheObject) {
    TwoHands t(TwoHandedDropMechanic::Transfer);
    t.staff->GrabMechanic = GrabMechanicType::Precise;
    GameObject* model = t.f.world.Spawn("RightModel");
    model->transform().SetParent(&t.right->transform(), false);
    model->transform().SetLocalPosition({0.0f, -0.02f, -0.05f});
    // The model gets an offset and a turn about all three axes, so a transfer that puts it back to
    // a zero pose cannot pass by chance.
    model->transform().SetLocalEulerAngles({10.0f, 20.0f, 30.0f});
    t.right->HandsGraphics = &model->transform();
    t.f.world.StepFrames(1);
    t.left->GrabGrabbable(t.staff);
    t.right->GrabGrabbable(t.staff);
    // The model's rotation as seen from the staff. It is taken once before the drop and once
    // after, and stays comparable even if the staff itself turns.
    const auto relative = [&] {
        return Quaternion::Inverse(t.staff->transform().Rotation()) * model->transform().Rotation();
    };
    const Vector3 onStaff =
        t.staff->transform().InverseTransformPoint(model->transform().Position());
    const Quaternion turnedOnStaff = relative();
    // No frame runs between the two measurements, so the transfer itself must keep the model in
    // place. Later following of the hand cannot cover up a jump.
    t.staff->DropItem(t.left);
    EXPECT_EQ(t.staff->GetPrimaryGrabber(), t.right);
    EXPECT_LT(
        Vector3::Distance(t.staff->transform().InverseTransformPoint(model->transform().Position()),
                          onStaff),
        1e-4f);
    EXPECT_LT(Quaternion::Angle(relative(), turnedOnStaff), 0.01f);
}

// A rifle held at its grip by one hand and at its fore-grip (a grabbable of its own) by the
// other.
struct Rifle {
    HandsFixture f;
    Grabber* left = f.Hand(ControllerHandSide::Left, {0.0f, 1.0f, 0.2f});
    Grabber* right = f.Hand(ControllerHandSide::Right, {0.0f, 1.1f, 0.6f});
    CountingGrabbable* body = f.Item("Rifle", {0.0f, 1.0f, 0.2f});
    CountingGrabbable* foreGrip = f.Item("ForeGrip", {0.0f, 1.1f, 0.6f});

    // Links the two parts both ways, then takes them. The body is grabbed first because the
    // fore-grip names it as the object that must be grabbed. A Rifle is thus already held by two
    // hands once it is constructed.
    explicit Rifle(TwoHandedDropMechanic drop) {
        body->SecondaryGrabbable = foreGrip;
        body->TwoHandedDropBehavior = drop;
        foreGrip->OtherGrabbableMustBeGrabbed = body;
        f.world.StepFrames(1);
        left->GrabGrabbable(body);
        right->GrabGrabbable(foreGrip);
    }
};

TEST(TwoHanded, RifleGripLettingGoByDropBehaviour) {
    {
        // Each variant has its own scope, so one rifle and its world are gone before the next is
        // built.
        Rifle r(TwoHandedDropMechanic::Transfer);
        // The right hand holds the fore-grip and not the body, yet the body counts as held with
        // two hands through its SecondaryGrabbable.
        ASSERT_TRUE(r.body->BeingHeldWithTwoHands());
        r.body->DropItem(r.left);
        EXPECT_TRUE(r.body->BeingHeld) << "the fore-grip hand takes the rifle over";
        EXPECT_EQ(r.body->GetPrimaryGrabber(), r.right);
        EXPECT_EQ(r.right->HeldGrabbable.Get(), r.body);
        EXPECT_FALSE(r.foreGrip->BeingHeld);
        EXPECT_FALSE(r.left->HoldingItem());
    }
    {
        Rifle r(TwoHandedDropMechanic::Drop);
        r.body->DropItem(r.left);
        EXPECT_FALSE(r.body->BeingHeld);
        // Dropping the body also empties the other hand, although what that hand held was the
        // fore-grip and not the body that was dropped.
        EXPECT_FALSE(r.foreGrip->BeingHeld);
        EXPECT_FALSE(r.right->HoldingItem());
        EXPECT_EQ(Releases(r.body), 1);
    }
    {
        Rifle r(TwoHandedDropMechanic::Transfer);
        r.foreGrip->DropItem(r.right);  // the fore-grip hand first: the grip hand keeps the rifle
        EXPECT_TRUE(r.body->BeingHeld);
        EXPECT_FALSE(r.body->BeingHeldWithTwoHands());
        EXPECT_EQ(r.body->GetPrimaryGrabber(), r.left);
    }
}

// Held target between two hands: position blended by the clamped amount; the look-at rotation
// points the object's forward axis from the fore-grip hand back to the grip hand.
TEST(TwoHanded, BlendedPositionFollowsTheClampedAmount) {
    // Zero is the primary hand at x = -0.2 and one the second hand at x = 0.2, so 0.25 gives x =
    // -0.1. The amounts -1 and 3 lie outside the range and must stop at the hands instead of
    // running past them.
    const float amounts[] = {-1.0f, 0.0f, 0.25f, 0.5f, 1.0f, 3.0f};
    TwoHands t(TwoHandedDropMechanic::Drop);
    t.left->GrabGrabbable(t.staff);
    t.right->GrabGrabbable(t.staff);
    const Vector3 a = t.left->transform().Position();
    const Vector3 b = t.right->transform().Position();
    for (float amount : amounts) {
        t.staff->TwoHandedPostionLerpAmount = amount;
        const float k = std::clamp(amount, 0.0f, 1.0f);
        EXPECT_LT(Vector3::Distance(t.staff->GetGrabbersAveragedPosition(), a + (b - a) * k), 1e-5f)
            << amount;
    }
}

TEST(TwoHanded, RotationSlerpsBetweenTheHandsAndLooksAlongThem) {
    TwoHands t(TwoHandedDropMechanic::Drop);
    t.left->transform().SetRotation(Quaternion::Euler(0, 0, 0));
    t.right->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    t.left->GrabGrabbable(t.staff);
    t.right->GrabGrabbable(t.staff);
    t.staff->TwoHandedRotation = TwoHandedRotationType::Slerp;
    t.staff->TwoHandedRotationLerpAmount = 0.5f;
    const Vector3 forward = t.staff->GetGrabbersAveragedRotation() * Vector3::forward;
    // Halfway between yaws of 0 and 90 degrees is 45. Comparing the turned forward axis avoids
    // comparing quaternions directly, where q and -q mean the same rotation.
    EXPECT_LT(Vector3::Distance(forward, Quaternion::Euler(0, 45, 0) * Vector3::forward), 1e-4f);

    // Look-at: the second point comes from a held fore-grip, whichever way the hands stand.
    const Vector3 foreGripHands[] = {{0, 1, 1}, {0.5f, 1.2f, 0.5f}, {-1, 0.8f, 0.2f}};
    for (const Vector3& p : foreGripHands) {
        HandsFixture f;
        Grabber* grip = f.Hand(ControllerHandSide::Left, {0.0f, 1.0f, 0.0f});
        Grabber* fore = f.Hand(ControllerHandSide::Right, p);
        Grabbable* rifle = f.Item("Rifle", {0.0f, 1.0f, 0.0f});
        Grabbable* foreGrip = f.Item("ForeGrip", p);
        rifle->SecondaryGrabBehavior = OtherGrabBehavior::DualGrab;
        rifle->TwoHandedRotation = TwoHandedRotationType::LookAtSecondary;
        rifle->SecondaryGrabbable = foreGrip;
        f.world.StepFrames(1);
        grip->GrabGrabbable(rifle);
        fore->GrabGrabbable(foreGrip);
        // Points from the fore-grip hand to the grip hand. For the first case that is (0, 1, 0) -
        // (0, 1, 1) = (0, 0, -1), so the object's forward axis runs backwards along z.
        const Vector3 along = (grip->transform().Position() - p).Normalized();
        const Vector3 got = rifle->GetGrabbersAveragedRotation() * Vector3::forward;
        EXPECT_LT(Vector3::Distance(got, along), 1e-4f) << p << " gave " << got;
    }
}

// With the joint physics the grip hand's grabber looks at a target put straight ahead of it as
// far as the fore-grip, which then moves with the fore-grip hand; the grabber keeps its roll.
// Once the fore-grip is let go the temporary target goes and the grabber is put back.
TEST(TwoHanded, LookAtRotationTurnsTheGripHandTowardTheForeGripUntilItIsLetGo) {
    HandsFixture f;
    Grabber* grip = f.Hand(ControllerHandSide::Left, {0.0f, 1.0f, 0.0f});
    Grabber* fore = f.Hand(ControllerHandSide::Right, {0.4f, 1.2f, 0.5f});
    Grabbable* rifle = f.Item("Rifle", {0.0f, 1.0f, 0.0f}, GrabPhysicsType::PhysicsJoint);
    Grabbable* foreGrip = f.Item("ForeGrip", {0.4f, 1.2f, 0.5f});
    rifle->TwoHandedRotation = TwoHandedRotationType::LookAtSecondary;
    rifle->SecondaryGrabbable = foreGrip;
    for (Grabbable* g : {rifle, foreGrip})
        g->GetComponent<engine::Rigidbody>()->SetUseGravity(false);
    f.world.StepFrames(1);
    grip->GrabGrabbable(rifle);
    fore->GrabGrabbable(foreGrip);
    f.world.StepFrames(5);

    engine::Ref<GameObject> target = GameObject::Find("LookAtTransformTemp");
    // The reference is tested before it is used, and kept: after the fore-grip is dropped the same
    // reference must read as empty, which shows that the object itself was destroyed.
    ASSERT_TRUE(target);
    EXPECT_EQ(rifle->SecondaryLookAtTransform.Get(), &target->transform());
    // The fore-grip hand is 0.4 m aside, 0.2 m up and 0.5 m ahead. Just the 0.5 m ahead counts for
    // the target, not the straight distance of 0.67 m, so the grip hand does not turn at first.
    EXPECT_LT(Vector3::Distance(target->transform().Position(), {0.0f, 1.0f, 0.5f}), 1e-4f);
    EXPECT_LT(Vector3::Angle(grip->transform().Forward(), Vector3::forward), 0.5f);

    // Moving the fore-grip hand 0.3 m sideways shifts the target to (0.3, 1, 0.5), about 31
    // degrees off the first direction. The 30 frames give the grabber time to turn there.
    fore->transform().SetPosition(fore->transform().Position() + Vector3(0.3f, 0.0f, 0.0f));
    f.world.StepFrames(30);
    const Vector3 toTarget = Vector3(0.3f, 0.0f, 0.5f).Normalized();
    EXPECT_LT(Vector3::Angle(grip->transform().Forward(), toTarget), 0.5f);
    EXPECT_NEAR(grip->transform().LocalEulerAngles().z, 0.0f, 1e-3f) << "the roll is kept";

    foreGrip->DropItem(fore);
    f.world.StepFrames(1);
    EXPECT_FALSE(target);
    EXPECT_FALSE(rifle->SecondaryLookAtTransform);
    // The grabber began with no local rotation, so being put back means identity.
    EXPECT_LT(Quaternion::Angle(grip->transform().LocalRotation(), Quaternion::identity), 1e-3f);
}

// --- compound objects ---

TEST(GrabbableChildren, ChildCollidersFindTheirGrabbableAndCentreOfMassIsSetOnce) {
    HandsFixture f;
    f.world.BeginBatch();
    GameObject* hammer = f.world.Spawn("Hammer");
    hammer->AddComponent<engine::Rigidbody>();
    hammer->AddComponent<engine::BoxCollider>();
    GameObject* head = f.world.Spawn("Head");
    head->transform().SetParent(&hammer->transform(), false);
    auto* headCollider = head->AddComponent<engine::BoxCollider>();
    GameObject* own = f.world.Spawn("OwnGrabbable");
    own->transform().SetParent(&hammer->transform(), false);
    auto* ownCollider = own->AddComponent<engine::BoxCollider>();
    // This child carries a Grabbable of its own, unlike the head. The two show both outcomes of
    // the search from a collider to its grabbable.
    auto* ownGrabbable = own->AddComponent<Grabbable>();
    GameObject* point = f.world.Spawn("Balance");
    point->transform().SetParent(&hammer->transform(), false);
    point->transform().SetLocalPosition({0.0f, 0.3f, 0.0f});
    auto* com = hammer->AddComponent<CustomCenterOfMass>();
    // Both sources are set, to different values, so the check below can tell which one is used: y
    // = 0.3 from the transform or y = -0.1 from the field.
    com->CenterOfMass = {0.0f, -0.1f, 0.0f};
    com->CenterOfMassTransform = &point->transform();
    auto* grabbable = hammer->AddComponent<Grabbable>();
    grabbable->MakeChildCollidersGrabbable = true;
    f.world.EndBatch();
    f.world.StepFrames(1);

    EXPECT_EQ(GrabbableOfCollider(*headCollider), grabbable);
    EXPECT_EQ(GrabbableOfCollider(*ownCollider), ownGrabbable) << "its own grabbable wins";
    EXPECT_EQ(own->GetComponent<GrabbableChild>(), nullptr);
    EXPECT_EQ(hammer->GetComponent<GrabbableChild>(), nullptr);
    auto* body = hammer->GetComponent<engine::Rigidbody>();
    EXPECT_EQ(body->CenterOfMass(), Vector3(0.0f, 0.3f, 0.0f)) << "the transform wins";
    // Moves the point after the centre of mass was taken from it. The value must stay at 0.3 and
    // not follow to 0.5.
    point->transform().SetLocalPosition({0.0f, 0.5f, 0.0f});
    f.world.StepFrames(1);
    EXPECT_EQ(body->CenterOfMass(), Vector3(0.0f, 0.3f, 0.0f)) << "set once";

    GameObject* loose = f.world.Spawn("NoBody");
    loose->AddComponent<CustomCenterOfMass>()->CenterOfMass = {1, 2, 3};
    f.world.StepFrames(1);  // nothing to move, nothing reported
}

}  // namespace
}  // namespace Vexa
