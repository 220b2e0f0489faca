/*
 * Runs real grabbables and grabbers in a small stepped physics world and checks holding, dropping,
 * contacts, throws, following, grab points and hooks. GrabFixture builds the world, the hands and
 * the boxes, GrabPointFixture adds grab points to a box, and RecordingAddOn writes the hooks it
 * hears to a log that a test lends it through a global pointer. Tests grab through the hand
 * directly and then move the hand's controller, so no grip input is needed. Where a test changes
 * the body or the add-ons after the box is made, it calls Awake again before grabbing so that the
 * new state is picked up.
 */
#include "core/grab/grabbable.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/grab/grab_point.h"
#include "core/grab/grabbable_events.h"
#include "core/grab/grabber.h"
#include "core/input/input_bridge.h"
#include "engine/core/game_object.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/fixed_joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_test_support.h"

namespace Vexa {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

// A world with one physics step per frame, no gravity surprises from the input bridge (it is
// switched off so tests write its fields), a controller with its grabber, and boxes to hold.
class GrabFixture {
public:
    explicit GrabFixture(float rate = 50.0f) : world(rate) {
        world.MakeCurrent();
        input = InputBridge::Instance();
        input->SetEnabled(false);
    }

    // A controller at `position` with a kinematic grabber and its configurable joint.
    Grabber* Hand(ControllerHandSide side, Vector3 position = {0.0f, 1.0f, 0.0f}) {
        GameObject* controller =
            world.Spawn(side == ControllerHandSide::Left ? "LeftController" : "RightController");
        controller->transform().SetPosition(position);
        GameObject* go = world.Spawn("Grabber");
        // Parented without keeping its world pose, so the grabber sits on the controller and goes
        // wherever a test moves it. The controller has its position already.
        go->transform().SetParent(&controller->transform(), false);
        auto* body = go->AddComponent<engine::Rigidbody>();
        // Kinematic, so neither gravity nor the weight of a held box can move the hand; what a
        // test measures is then the object's own following.
        body->SetIsKinematic(true);
        // The body and the joint are added before the Grabber, so both are already on the object
        // when that component is created.
        auto* joint = go->AddComponent<engine::ConfigurableJoint>();
        joint->SetRotationDriveMode(engine::RotationDriveMode::Slerp);
        auto* grabber = go->AddComponent<Grabber>();
        grabber->HandSide = side;
        (void)joint;
        return grabber;
    }

    // Builds a loose box with a dynamic body. The mode fields are set after the component is
    // added, and a test may change them again before the grab. Changes to the body's own flags
    // need another Awake if they are to be restored on release.
    Grabbable* Box(Vector3 position, GrabPhysicsType physics = GrabPhysicsType::Velocity,
                   GrabMechanicType mechanic = GrabMechanicType::Snap) {
        GameObject* go = world.Spawn("Box");
        go->transform().SetPosition(position);
        go->AddComponent<engine::Rigidbody>();
        // A 10 cm cube: its faces lie 5 cm from its centre, which the distances in the contact
        // test are built on.
        go->AddComponent<engine::BoxCollider>()->SetSize({0.1f, 0.1f, 0.1f});
        auto* g = go->AddComponent<Grabbable>();
        g->GrabPhysics = physics;
        g->GrabMechanic = mechanic;
        // Toggle: the hand lets go only on a fresh press, so tests can hold without a grip.
        g->Grabtype = HoldType::Toggle;
        return g;
    }

    // Goes straight to the hand's grab call, so the box need not be in reach and no button has to
    // be pressed.
    static void Grab(Grabber* hand, Grabbable* item) { hand->GrabGrabbable(item); }

    // Relies on the parent that Hand gives every grabber; for a grabber without a parent this
    // would dereference null. Tests move this transform rather than the grabber itself.
    static engine::Transform& Controller(Grabber* hand) { return *hand->transform().Parent(); }

    engine::testing::PhysicsTestWorld world;
    InputBridge* input = nullptr;
};

// --- grab and drop ---

TEST(GrabbableLifecycle, GrabAndDropKeepHeldStateAndHolders) {
    GrabFixture f;
    Grabber* hand = f.Hand(ControllerHandSide::Right);
    // With no grab physics the test sees only the bookkeeping of the hold, free of any motion.
    Grabbable* box = f.Box({0.0f, 1.0f, 0.0f}, GrabPhysicsType::None);
    f.world.StepFrames(1);

    GrabFixture::Grab(hand, box);
    EXPECT_TRUE(box->BeingHeld);
    ASSERT_EQ(box->HeldByGrabbers().size(), 1u);
    EXPECT_EQ(box->GetPrimaryGrabber(), hand);
    EXPECT_EQ(box->GetControllerHand(hand), ControllerHandSide::Right);
    // A null grabber is a valid question and answers None, even while another hand holds the box.
    EXPECT_EQ(box->GetControllerHand(nullptr), ControllerHandSide::None);

    box->DropItem(hand);
    EXPECT_FALSE(box->BeingHeld);
    EXPECT_TRUE(box->HeldByGrabbers().empty());
    // No frame is stepped between the drop and this check, so the clock still reads the time of
    // the drop.
    EXPECT_FLOAT_EQ(box->LastDropTime, engine::Time::CurrentTime());
}

TEST(GrabbableLifecycle, SwapHandsMakesTheNewHandPrimary) {
    GrabFixture f;
    Grabber* left = f.Hand(ControllerHandSide::Left);
    Grabber* right = f.Hand(ControllerHandSide::Right);
    Grabbable* box = f.Box({0.0f, 1.0f, 0.0f}, GrabPhysicsType::None);
    box->SecondaryGrabBehavior = OtherGrabBehavior::SwapHands;
    f.world.StepFrames(1);

    GrabFixture::Grab(left, box);
    // A held object is normally closed to other hands; swapping is what keeps it open here, and
    // the second grab below depends on it.
    EXPECT_TRUE(box->IsGrabbable());
    GrabFixture::Grab(right, box);
    EXPECT_TRUE(box->BeingHeld);
    // Two holders here would mean that the left hand had not been let go when the right one took
    // over.
    ASSERT_EQ(box->HeldByGrabbers().size(), 1u);
    EXPECT_EQ(box->HeldByGrabbers()[0].Get(), right);
}

TEST(GrabbableLifecycle, Eligibility) {
    GrabFixture f;
    Grabber* hand = f.Hand(ControllerHandSide::Right);
    Grabbable* box = f.Box({0.0f, 1.0f, 0.0f}, GrabPhysicsType::None);
    Grabbable* handle = f.Box({0.5f, 1.0f, 0.0f}, GrabPhysicsType::None);
    f.world.StepFrames(1);

    EXPECT_TRUE(box->IsGrabbable());
    // The box now depends on the handle: it can be taken only while the handle is held. The handle
    // stays held from its grab to the end of the test, so the later answers change only through
    // the fields set in between.
    box->OtherGrabbableMustBeGrabbed = handle;
    EXPECT_FALSE(box->IsGrabbable());
    GrabFixture::Grab(hand, handle);
    EXPECT_TRUE(box->IsGrabbable());
    // Held with no second-hand behaviour: no other hand may take it.
    EXPECT_FALSE(handle->IsGrabbable());
    // A dual grab takes a second hand, unless the object has a fore-grip for that hand.
    handle->SecondaryGrabBehavior = OtherGrabBehavior::DualGrab;
    EXPECT_TRUE(handle->IsGrabbable());
    handle->SecondaryGrabbable = box;
    EXPECT_FALSE(handle->IsGrabbable());
    // The fore-grip is still set, yet the handle opens again: it blocks a dual grab but not a
    // swap.
    handle->SecondaryGrabBehavior = OtherGrabBehavior::SwapHands;
    EXPECT_TRUE(handle->IsGrabbable());
    // The handle is still held, so the box's own condition is met and only the disabled component
    // can make the answer false.
    box->SetEnabled(false);
    EXPECT_FALSE(box->IsGrabbable());
}

TEST(GrabbableLifecycle, AnObjectFlyingToOneHandIsNotGrabbableByAnother) {
    GrabFixture f;
    Grabber* hand = f.Hand(ControllerHandSide::Left, {0.0f, 1.0f, 0.0f});
    Grabbable* box = f.Box({0.0f, 1.0f, 1.5f}, GrabPhysicsType::Velocity);
    box->RemoteGrabbable = true;
    f.world.StepFrames(1);

    // No frame is stepped after this, so the box is still on its way during the checks and nothing
    // has arrived. ResetGrabbing then ends the flight and opens it to every hand again.
    box->GrabRemoteItem(hand);
    EXPECT_TRUE(box->RemoteGrabbing());
    EXPECT_EQ(box->FlyingToGrabber(), hand);
    EXPECT_FALSE(box->IsGrabbable());
    box->ResetGrabbing();
    EXPECT_TRUE(box->IsGrabbable());
}

// --- break distance ---

TEST(GrabbableBreakDistance, DropsOnlyPastTheDistanceAndNotRightAfterAJump) {
    struct Case {
        const char* name;
        float breakDistance;
        float handOffset;
        bool objectJumps;
        bool held;
    };
    // The limit of 0.25 m is tried from both sides, with the hand 0.2 m and 0.3 m away. Only the
    // third case may drop the box: the first has no limit, and the last exceeds it just after a
    // jump.
    const Case cases[] = {
        {"off at 0", 0.0f, 2.0f, false, true},
        {"within", 0.25f, 0.2f, false, true},
        {"beyond", 0.25f, 0.3f, false, false},
        {"beyond, object just jumped", 0.25f, 0.3f, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GrabFixture f;
        Grabber* hand = f.Hand(ControllerHandSide::Right);
        Grabbable* box = f.Box({0.0f, 1.0f, 0.0f}, GrabPhysicsType::None);
        // A kinematic body does not fall or get pushed, so the distance to the hand is exactly the
        // offset the case sets.
        box->GetComponent<engine::Rigidbody>()->SetIsKinematic(true);
        box->Awake();  // a body kinematic from the start stays so while held
        box->BreakDistance = c.breakDistance;
        f.world.StepFrames(1);
        GrabFixture::Grab(hand, box);
        // The first held frame sees the object "jump" from where it was last held; let that
        // settle.
        f.world.StepSeconds(0.25f);
        // The hand is placed relative to the box after the jump, so this case has the same 0.3 m
        // gap as the one before it and differs from it only by the jump.
        if (c.objectJumps) box->transform().SetPosition({0.0f, 1.5f, 0.0f});
        GrabFixture::Controller(hand).SetPosition(box->transform().Position() +
                                                  Vector3(c.handOffset, 0.0f, 0.0f));
        f.world.StepFrames(1);
        EXPECT_EQ(box->BeingHeld, c.held);
        // The message has to appear exactly when the box is dropped, so a silent drop fails as
        // well as a warning without one.
        EXPECT_EQ(f.world.Logged("Break Distance Exceeded. Dropping item."), !c.held);
    }
}

// --- restore on release ---

TEST(GrabbableRelease, RestoresParentKinematicGravityAndLayer) {
    struct Case {
        const char* name;
        GrabPhysicsType physics;
        bool parentToHands;
        bool startKinematic;
    };
    const Case cases[] = {
        {"kinematic, parented to the hand", GrabPhysicsType::Kinematic, true, false},
        {"velocity, parented to the hand", GrabPhysicsType::Velocity, true, false},
        {"joint", GrabPhysicsType::PhysicsJoint, false, false},
        {"fixed joint, kinematic at rest", GrabPhysicsType::FixedJoint, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GrabFixture f;
        Grabber* hand = f.Hand(ControllerHandSide::Right);
        GameObject* shelf = f.world.Spawn("Shelf");
        Grabbable* box = f.Box({0.0f, 1.0f, 0.05f}, c.physics);
        // The world pose is kept, so the box stays 5 cm in front of the hand while the shelf
        // becomes the parent that the drop has to give back.
        box->transform().SetParent(&shelf->transform(), true);
        box->gameObject().SetLayer(8);
        auto* body = box->GetComponent<engine::Rigidbody>();
        body->SetIsKinematic(c.startKinematic);
        box->ParentToHands = c.parentToHands;
        box->Awake();  // take the body's flags as they are now
        f.world.StepFrames(1);

        GrabFixture::Grab(hand, box);
        // Twenty frames at 50 per second are 0.4 s, enough for the pull to the hand to end. The
        // parent and body checks below look at the settled hold, not at the way there.
        f.world.StepFrames(20);
        if (c.physics == GrabPhysicsType::Kinematic) {
            EXPECT_TRUE(body->IsKinematic());
            EXPECT_EQ(box->transform().Parent(), &hand->transform());
        }
        if (c.physics == GrabPhysicsType::Velocity) {
            EXPECT_FALSE(body->UseGravity());
            EXPECT_EQ(box->transform().Parent(), &hand->transform());
        }
        if (c.physics == GrabPhysicsType::FixedJoint) {
            EXPECT_NE(hand->GetComponent<engine::FixedJoint>(), nullptr);
        }

        box->DropItem(hand);
        f.world.StepFrames(1);
        EXPECT_EQ(box->transform().Parent(), &shelf->transform());
        // Compared with the case's own start value, because the fixed joint case begins kinematic
        // and has to end so, while the others have to be dynamic again.
        EXPECT_EQ(body->IsKinematic(), c.startKinematic);
        EXPECT_TRUE(body->UseGravity());
        EXPECT_EQ(box->gameObject().Layer(), 8);
        // The fixed joint exists only for the length of a hold and must be gone. The configurable
        // joint belongs to the hand from the start, so it stays and only has to let go of the
        // body.
        EXPECT_EQ(hand->GetComponent<engine::FixedJoint>(), nullptr);
        EXPECT_FALSE(hand->GetComponent<engine::ConfigurableJoint>()->ConnectedBody());
    }
}

TEST(GrabbableRelease, NoneModeLeavesTheBodyAlone) {
    GrabFixture f;
    Grabber* hand = f.Hand(ControllerHandSide::Right);
    Grabbable* box = f.Box({0.0f, 1.0f, 0.0f}, GrabPhysicsType::None);
    auto* body = box->GetComponent<engine::Rigidbody>();
    f.world.StepFrames(1);
    GrabFixture::Grab(hand, box);
    // Changed during the hold on purpose: a drop that restored the flags saved earlier would turn
    // gravity back on and fail the check.
    body->SetUseGravity(false);
    box->DropItem(hand);
    EXPECT_FALSE(body->UseGravity());
}

// --- contacts while held ---

// A held box pressed into a wall, a stray bullet, a joint part and the player's capsule lists
// only the wall, stops colliding with the capsule for good, and reads as colliding until 0.1 s
// after it was pulled clear.
TEST(GrabbableContacts, ListsWhatItTouchesExceptAmmunitionJointsAndThePlayer) {
    GrabFixture f;
    Grabber* hand = f.Hand(ControllerHandSide::Right);
    Grabbable* box = f.Box({0.0f, 1.0f, 0.0f});
    // Without this the box would sink onto the block below it before the grab, and the distances
    // set up here would no longer hold.
    box->GetComponent<engine::Rigidbody>()->SetUseGravity(false);
    // Makes a fixed obstacle without a body of its own. The blocks differ from one another only in
    // name and place, so their names are what must keep the bullet and the joint off the list.
    const auto block = [&](const char* name, Vector3 at) {
        GameObject* go = f.world.Spawn(name);
        go->transform().SetPosition(at);
        auto* c = go->AddComponent<engine::BoxCollider>();
        c->SetSize({0.1f, 0.1f, 0.1f});
        return c;
    };
    // Two half widths of 5 cm against a distance of 9.9 cm let the wall overlap the box by 1 mm, a
    // sure contact without a hard push. The other two blocks overlap by the same amount.
    engine::Collider* wall = block("Wall", {0.099f, 1.0f, 0.0f});
    // Not opposite the wall: a box pinned between two faces is a different matter.
    block("Bullet (3)", {0.0f, 0.901f, 0.0f});
    block("Hinge Joint", {0.0f, 1.0f, 0.099f});
    GameObject* player = f.world.Spawn("Player");
    // Its skin, 1 cm round the 25 cm capsule, reaches 1 cm into the box.
    player->transform().SetPosition({0.0f, 1.0f, -0.3f});
    auto* capsule = player->AddComponent<engine::CharacterController>();
    capsule->SetRadius(0.25f);
    capsule->SetSkinWidth(0.01f);
    auto* boxCollider = box->GetComponent<engine::Collider>();
    // The blocks already touch the box during these frames, so the empty list shows that contacts
    // are gathered only during a hold.
    f.world.StepFrames(2);
    EXPECT_TRUE(box->collisions.empty()) << "nothing is listed while the box lies free";

    GrabFixture::Grab(hand, box);
    f.world.StepFrames(3);
    ASSERT_EQ(box->collisions.size(), 1u);
    EXPECT_EQ(box->collisions[0].Get(), wall);
    EXPECT_TRUE(box->RecentlyCollided());
    EXPECT_TRUE(engine::Physics::GetIgnoreCollision(boxCollider, capsule));

    // Lifts the hand 2 m, and the box follows it away from everything. Half a second leaves room
    // for the trip and for the 0.1 s during which it still counts as colliding.
    GrabFixture::Controller(hand).SetPosition({0.0f, 3.0f, 0.0f});
    f.world.StepSeconds(0.5f);
    EXPECT_TRUE(box->collisions.empty());
    EXPECT_FALSE(box->RecentlyCollided());
    EXPECT_TRUE(engine::Physics::GetIgnoreCollision(boxCollider, capsule)) << "for good";
}

// ResetScale gives back the scale the object was made with: its own without a parent, its
// world scale under one (a snap zone shrinks what it holds and restores it so).
TEST(GrabbableRelease, ResetScaleGivesBackTheScaleItWasMadeWith) {
    for (bool parented : {false, true}) {
        SCOPED_TRACE(parented ? "under a parent scaled by 2" : "at the root");
        GrabFixture f;
        GameObject* go = f.world.Spawn("Item");
        if (parented) {
            GameObject* shelf = f.world.Spawn("Shelf");
            shelf->transform().SetLocalScale({2.0f, 2.0f, 2.0f});
            go->transform().SetParent(&shelf->transform(), false);
        }
        // Set before the Grabbable is added, because the original scale is read when that
        // component is created.
        go->transform().SetLocalScale({1.5f, 1.0f, 0.5f});
        auto* item = go->AddComponent<Grabbable>();
        // Under the parent each axis counts twice: 1.5, 1 and 0.5 become 3, 2 and 1.
        const Vector3 made = parented ? Vector3(3.0f, 2.0f, 1.0f) : Vector3(1.5f, 1.0f, 0.5f);
        EXPECT_EQ(item->OriginalScale, made);
        go->transform().SetLocalScale({0.1f, 0.1f, 0.1f});
        item->ResetScale();
        EXPECT_EQ(go->transform().LocalScale(), made);
    }
}

// --- the throw ---

TEST(GrabbableRelease, ThrowAppliesOnlyFiniteVelocities) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        Vector3 velocity;
        Vector3 angular;
        bool applied;
    };
    // One bad component must cancel the whole throw, even when the other vector is fine, as in the
    // spin case. In the last case the value is finite as given, but doubling 3e38 passes the
    // largest float, about 3.4e38, so the check has to look at the scaled velocity.
    const Case cases[] = {
        {"finite", {1.0f, 2.0f, -3.0f}, {0.5f, 0.0f, 0.0f}, true},
        {"NaN x", {nan, 0.0f, 0.0f}, {}, false},
        {"NaN y", {0.0f, nan, 0.0f}, {}, false},
        {"infinite z", {0.0f, 0.0f, inf}, {}, false},
        {"NaN spin", {1.0f, 0.0f, 0.0f}, {0.0f, nan, 0.0f}, false},
        {"overflow once scaled", {0.0f, 3.0e38f, 0.0f}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GrabFixture f;
        Grabbable* box = f.Box({0.0f, 1.0f, 0.0f});
        auto* body = box->GetComponent<engine::Rigidbody>();
        body->SetUseGravity(false);
        // Called without a grab before it and with no frame after it, so the body shows exactly
        // what the throw wrote, or the zero it started with.
        box->Release(c.velocity, c.angular);
        if (c.applied) {
            // Linear velocity scaled by ThrowForceMultiplier (2), the spin as given.
            const Vector3 v = body->Velocity();
            EXPECT_NEAR(v.x, 2.0f, 1e-5f);
            EXPECT_NEAR(v.y, 4.0f, 1e-5f);
            EXPECT_NEAR(v.z, -6.0f, 1e-5f);
            EXPECT_NEAR(body->AngularVelocity().x, 0.5f, 1e-5f);
        } else {
            EXPECT_EQ(body->Velocity(), Vector3::zero);
            EXPECT_EQ(body->AngularVelocity(), Vector3::zero);
        }
    }
}

// --- grab physics following a moving hand ---

// The hand moves at 0.6 m/s along x and turns at 60 degrees per second about y; after 0.5 s each
// mode must have brought the object along (most of the way there and turned with the hand).
TEST(GrabPhysicsModes, EachModeFollowsAMovingKinematicHand) {
    const GrabPhysicsType modes[] = {GrabPhysicsType::Velocity, GrabPhysicsType::Kinematic,
                                     GrabPhysicsType::PhysicsJoint, GrabPhysicsType::FixedJoint};
    // Matched to the modes by index, so both arrays must keep the same order and length.
    const char* names[] = {"Velocity", "Kinematic", "PhysicsJoint", "FixedJoint"};
    for (float rate : {50.0f, 90.0f}) {
        for (int m = 0; m < 4; ++m) {
            SCOPED_TRACE(std::string(names[m]) + " at " + std::to_string(static_cast<int>(rate)));
            GrabFixture f(rate);
            Grabber* hand = f.Hand(ControllerHandSide::Right, {0.0f, 1.0f, 0.0f});
            Grabbable* box = f.Box({0.0f, 1.0f, 0.0f}, modes[m], GrabMechanicType::Snap);
            // Gravity is off so that the errors measured at the end come from following the hand
            // and not from sagging.
            box->GetComponent<engine::Rigidbody>()->SetUseGravity(false);
            f.world.StepFrames(1);
            GrabFixture::Grab(hand, box);

            engine::Transform& controller = GrabFixture::Controller(hand);
            const float dt = f.world.FrameTime();
            // Gives 25 frames at 50 per second and 45 at 90. Rounding matters, as the division can
            // land just below the whole number and a plain cast would lose a frame.
            const int frames = static_cast<int>(std::lround(0.5f / dt));
            for (int i = 0; i < frames; ++i) {
                // At 50 frames per second each pass moves the hand 12 mm and turns it 1.2 degrees,
                // so over the run it covers 0.3 m and 30 degrees.
                controller.SetPosition(controller.Position() + Vector3(0.6f * dt, 0.0f, 0.0f));
                controller.SetRotation(Quaternion::AngleAxis(60.0f * dt, Vector3::up) *
                                       controller.Rotation());
                f.world.StepFrames(1);
            }
            const Vector3 target = hand->transform().Position();
            const float positionError = Vector3::Distance(box->transform().Position(), target);
            const float rotationError =
                Quaternion::Angle(box->transform().Rotation(), hand->transform().Rotation());
            // The two error checks alone would also pass if neither the hand nor the box had
            // moved; this one proves that the box really travelled.
            EXPECT_GT(box->transform().Position().x, 0.2f);  // the hand went 0.3
            // The object may trail a little: 3 cm is what the hand covers in 0.05 s at this speed.
            EXPECT_LT(positionError, 0.03f);
            EXPECT_LT(rotationError, 5.0f);
            EXPECT_TRUE(box->BeingHeld);
        }
    }
}

TEST(GrabPhysicsModes, KinematicPullInReachesTheHandAfterDistanceOverSpeed) {
    GrabFixture f(50.0f);
    Grabber* hand = f.Hand(ControllerHandSide::Right, {0.0f, 1.0f, 0.0f});
    Grabbable* box = f.Box({0.3f, 1.0f, 0.0f}, GrabPhysicsType::Kinematic);
    f.world.StepFrames(1);
    GrabFixture::Grab(hand, box);  // 0.3 m at GrabSpeed 15: 0.02 s
    f.world.StepFrames(3);
    EXPECT_LT(Vector3::Distance(box->transform().Position(), hand->transform().Position()), 1e-3f);
}

TEST(GrabPhysicsModes, KinematicObjectPutStraightInTheHandStaysFinite) {
    GrabFixture f(50.0f);
    Grabber* hand = f.Hand(ControllerHandSide::Right, {0.0f, 1.0f, 0.0f});
    Grabbable* box = f.Box({0.0f, 1.0f, 0.0f}, GrabPhysicsType::Kinematic);
    f.world.StepFrames(1);
    GrabFixture::Grab(hand, box);  // start distance 0
    // The hand moves only after the grab, so there is now a distance to cover although the start
    // distance was zero. Any share of the way taken as distance over start distance would divide
    // by zero and put infinities into the pose.
    GrabFixture::Controller(hand).SetPosition({0.1f, 1.0f, 0.0f});
    f.world.StepFrames(3);
    const Vector3 p = box->transform().Position();
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_NEAR(p.x, 0.1f, 1e-3f);
}

TEST(GrabPhysicsModes, VelocityModeStopsOnTargetWithinTwoMillimetres) {
    GrabFixture f(50.0f);
    Grabber* hand = f.Hand(ControllerHandSide::Right, {0.0f, 1.0f, 0.0f});
    // One millimetre off is already inside the tolerance, so the box has to be set on the target
    // and stopped rather than driven towards it.
    Grabbable* box = f.Box({0.001f, 1.0f, 0.0f}, GrabPhysicsType::Velocity);
    f.world.StepFrames(1);
    GrabFixture::Grab(hand, box);
    f.world.StepFrames(2);
    EXPECT_EQ(box->GetComponent<engine::Rigidbody>()->Velocity(), Vector3::zero);
    // Tighter than the 1 mm it started with, so a box simply left where it was would fail.
    EXPECT_LT(Vector3::Distance(box->transform().Position(), hand->transform().Position()), 1e-4f);
}

TEST(GrabPhysicsModes, SpringRequestsOnlyLengthen) {
    GrabFixture f;
    Grabbable* box = f.Box({0.0f, 1.0f, 0.0f});
    const float now = engine::Time::CurrentTime();
    box->RequestSpringTime(0.5f);
    // This request would end at now + 0.1, earlier than the one already running, so the later end
    // of now + 0.5 has to stay.
    box->RequestSpringTime(0.1f);
    EXPECT_FLOAT_EQ(box->requestSpringTime(), now + 0.5f);
}

// --- grab points ---

class GrabPointFixture : public GrabFixture {
public:
    // A grab point under the box at `local`, turned by `euler`.
    GrabPoint* Point(Grabbable* box, const char* name, Vector3 local, Vector3 euler = {}) {
        GameObject* go = world.Spawn(name);
        go->transform().SetParent(&box->transform(), false);
        go->transform().SetLocalPosition(local);
        go->transform().SetLocalEulerAngles(euler);
        // The list holds transforms, and the choice of a grab point reads this list, so a point
        // missing from it would not be considered. The component is added to the same object just
        // after.
        box->GrabPoints.emplace_back(&go->transform());
        return go->AddComponent<GrabPoint>();
    }
};

TEST(GrabPoints, ChoosesTheNearestAllowedPoint) {
    GrabPointFixture f;
    Grabber* right = f.Hand(ControllerHandSide::Right, {0.0f, 1.0f, 0.0f});
    Grabber* left = f.Hand(ControllerHandSide::Left, {0.0f, 1.0f, 0.0f});
    Grabbable* box = f.Box({0.0f, 1.0f, 0.0f});
    GrabPoint* a = f.Point(box, "A", {0.1f, 0.0f, 0.0f});
    GrabPoint* b = f.Point(box, "B", {-0.1f, 0.0f, 0.0f});  // same distance, later
    GrabPoint* near = f.Point(box, "Near", {0.0f, 0.05f, 0.0f}, {0.0f, 90.0f, 0.0f});
    near->MaxDegreeDifferenceAllowed = 45.0f;  // closer, but turned too far
    f.world.StepFrames(1);

    // Near is out, as its 90 degrees exceed the limit of 45. A and B are both 0.1 m from the hand,
    // and the tie goes to the one later in the list.
    EXPECT_EQ(box->GetClosestGrabPoint(right), &b->transform());
    // Within its limit, but turned more than the points already taken: still not chosen.
    near->MaxDegreeDifferenceAllowed = 90.0f;
    EXPECT_EQ(box->GetClosestGrabPoint(right), &b->transform());
    // A point that allows any angle is taken whenever it is nearer.
    near->MaxDegreeDifferenceAllowed = 360.0f;
    EXPECT_EQ(box->GetClosestGrabPoint(right), &near->transform());
    // Validity is kept per hand: with the right hand barred from Near, that hand falls back to B
    // while the left one still gets Near.
    near->RightHandIsValid = false;
    EXPECT_EQ(box->GetClosestGrabPoint(right), &b->transform());
    EXPECT_EQ(box->GetClosestGrabPoint(left), &near->transform());
    // With B and Near both closed to the left hand, only A is left, although it lost the tie
    // before.
    b->LeftHandIsValid = false;
    near->LeftHandIsValid = false;
    EXPECT_EQ(box->GetClosestGrabPoint(left), &a->transform());
}

TEST(GrabPoints, LeftHandGetsOneMirroredCopy) {
    GrabPointFixture f;
    Grabber* left = f.Hand(ControllerHandSide::Left, {-0.1f, 1.2f, 0.3f});
    Grabbable* box = f.Box({0.0f, 1.0f, 0.0f});
    GrabPoint* point = f.Point(box, "Handle", {0.1f, 0.2f, 0.3f}, {10.0f, 20.0f, 30.0f});
    point->InvertLeftHand = true;
    f.world.StepFrames(1);

    // This query changes the box: the first left-hand request makes the mirrored copy and adds it
    // to the list, which grows from one entry to two. The second call has to find that copy and
    // not add a third.
    engine::Transform* chosen = box->GetClosestGrabPoint(left);
    ASSERT_EQ(box->GrabPoints.size(), 2u);
    box->GetClosestGrabPoint(left);
    EXPECT_EQ(box->GrabPoints.size(), 2u);
    ASSERT_NE(chosen, nullptr);
    EXPECT_NE(chosen, &point->transform());
    auto* copy = chosen->GetComponent<GrabPoint>();
    // The copy splits the work by hand: it serves only the left, and the original gives up the
    // left and keeps the right. Otherwise both would compete for the same hand.
    EXPECT_TRUE(copy->LeftHandIsValid);
    EXPECT_FALSE(copy->RightHandIsValid);
    EXPECT_FALSE(point->LeftHandIsValid);
    EXPECT_TRUE(point->RightHandIsValid);
    const Vector3 p = chosen->LocalPosition();
    // Mirrored across the box's own middle plane: x changes sign, y and z stay.
    EXPECT_NEAR(p.x, -0.1f, 1e-5f);
    EXPECT_NEAR(p.y, 0.2f, 1e-5f);
    EXPECT_NEAR(p.z, 0.3f, 1e-5f);
    // The mirror keeps the pitch and flips yaw and roll, so (10, 20, 30) becomes (10, -20, -30).
    // Compared by angle, since equal rotations can have different components.
    EXPECT_LT(Quaternion::Angle(chosen->LocalRotation(), Quaternion::Euler(10.0f, -20.0f, -30.0f)),
              0.01f);
}

TEST(GrabPoints, SnapGrabBringsTheGrabPointToTheHand) {
    GrabPointFixture f;
    Grabber* hand = f.Hand(ControllerHandSide::Right, {0.0f, 1.0f, 0.0f});
    Grabbable* box = f.Box({0.2f, 1.0f, 0.0f}, GrabPhysicsType::Kinematic);
    GrabPoint* point = f.Point(box, "Handle", {0.0f, 0.05f, 0.0f});
    point->HandPose = HandPoseId::PistolGrip;
    f.world.StepFrames(1);
    GrabFixture::Grab(hand, box);
    // The active point and its hand pose are set by the grab itself, before any frame is stepped;
    // the box moves only afterwards.
    EXPECT_EQ(box->ActiveGrabPoint.Get(), point);
    EXPECT_EQ(box->CustomHandPose, HandPoseId::PistolGrip);
    f.world.StepFrames(5);
    // Measured at the handle and not at the box's centre, which comes to rest 5 cm below the hand.
    EXPECT_LT(Vector3::Distance(point->transform().Position(), hand->transform().Position()),
              1e-3f);
    box->DropItem(hand);
    EXPECT_EQ(box->CustomHandPose, HandPoseId::Default);
}

// --- hooks ---

std::vector<std::string>* hookLog = nullptr;

// Writes each hook it overrides to the shared log, with its tag in front so that two add-ons can
// be told apart. With no log set it records nothing, so tests can also use it just for its drop.
class RecordingAddOn : public GrabbableEvents {
public:
    std::string tag;
    bool dropInOnGrab = false;
    void OnGrab(Grabber* grabber) override {
        GrabbableEvents::OnGrab(grabber);
        auto* body = GetComponent<engine::Rigidbody>();
        // Notes the body's state at the moment of the call, which shows whether the body was
        // changed before or after the hooks ran.
        Record("grab kinematic=" + std::to_string(body->IsKinematic()));
        // Ends the hold from inside the grab: when this returns, the hand's grab call is still
        // running and has to cope with an object already let go.
        if (dropInOnGrab) grab->DropItem(grabber, false, true);
    }
    void OnRelease() override {
        auto* body = GetComponent<engine::Rigidbody>();
        Record("release kinematic=" + std::to_string(body->IsKinematic()) +
               " gravity=" + std::to_string(body->UseGravity()));
    }
    void OnGrip(float v) override { Record("grip " + std::to_string(v)); }
    void OnTrigger(float v) override { Record("trigger " + std::to_string(v)); }
    void OnTriggerDown() override { Record("trigger down"); }
    void OnTriggerUp() override { Record("trigger up"); }
    void OnButton1() override { Record("button1"); }
    void OnButton1Down() override { Record("button1 down"); }
    void OnButton1Up() override { Record("button1 up"); }
    void OnButton2() override { Record("button2"); }
    void OnButton2Down() override { Record("button2 down"); }
    void OnButton2Up() override { Record("button2 up"); }

private:
    void Record(const std::string& what) {
        if (hookLog) hookLog->push_back(tag + ": " + what);
    }
};

TEST(GrabbableHooks, GrabReleaseAndInputReachAddOnsInOrder) {
    std::vector<std::string> log;
    hookLog = &log;
    GrabFixture f;
    Grabber* hand = f.Hand(ControllerHandSide::Right);
    Grabbable* box = f.Box({0.0f, 1.0f, 0.0f}, GrabPhysicsType::Kinematic);
    // Two add-ons show the order as well as the delivery: they are called in the order they were
    // added, and the first gets all its input hooks of a frame before the second gets one.
    auto* first = box->gameObject().AddComponent<RecordingAddOn>();
    first->tag = "first";
    box->gameObject().AddComponent<RecordingAddOn>()->tag = "second";
    box->Awake();  // the add-ons are taken at creation
    f.world.StepFrames(1);

    GrabFixture::Grab(hand, box);
    f.input->RightGrip = 1.0f;
    f.input->RightTrigger = 0.5f;
    // Down and up are both set in one frame, which real input would hardly do, to pin the order in
    // which they are passed on: up comes before down.
    f.input->RightTriggerDown = true;
    f.input->RightTriggerUp = true;
    // Only the press is set and not the held state, so the log must show the button going down
    // without a held call next to it.
    f.input->AButtonDown = true;
    f.input->XButtonDown = true;  // the other hand's buttons: not forwarded
    f.input->YButton = f.input->YButtonDown = f.input->YButtonUp = true;
    f.input->BButton = f.input->BButtonDown = f.input->BButtonUp = true;
    // Exactly one frame: grip and trigger are reported in each held frame, so a second one would
    // repeat their lines and the comparison would fail.
    f.world.StepFrames(1);
    f.input->RightTriggerDown = f.input->RightTriggerUp = f.input->AButtonDown = false;
    f.input->BButton = f.input->BButtonDown = f.input->BButtonUp = false;
    log.push_back("--");
    // Gives the hand a speed of its own, from which the throw is made: 1 along x, doubled to the 2
    // checked at the end.
    hand->GetComponent<engine::Rigidbody>()->SetIsKinematic(false);
    hand->GetComponent<engine::Rigidbody>()->SetVelocity({1.0f, 0.0f, 0.0f});
    box->DropItem(hand);
    // The log is a local of this test, so the global pointer must be cleared before it goes out of
    // scope; an add-on called later would write to a dead vector.
    hookLog = nullptr;

    const std::vector<std::string> expected = {
        "first: grab kinematic=1",
        "second: grab kinematic=1",
        "first: grip 1.000000",
        "first: trigger 0.500000",
        "first: trigger up",
        "first: trigger down",
        "first: button1 down",
        "first: button2",
        "first: button2 down",
        "first: button2 up",
        "second: grip 1.000000",
        "second: trigger 0.500000",
        "second: trigger up",
        "second: trigger down",
        "second: button1 down",
        "second: button2",
        "second: button2 down",
        "second: button2 up",
        "--",
        // The body is restored before the hooks hear the release.
        "first: release kinematic=0 gravity=1",
        "second: release kinematic=0 gravity=1",
    };
    // The whole list is compared, so a missing, extra or misplaced call fails alike.
    EXPECT_EQ(log, expected);
    // Thrown after them with the hand body's velocity times ThrowForceMultiplier.
    EXPECT_NEAR(box->GetComponent<engine::Rigidbody>()->Velocity().x, 2.0f, 1e-4f);
}

TEST(GrabbableHooks, EditorEventsRaiseTheirListsAndStillStoreTheGrabber) {
    GrabFixture f;
    Grabber* hand = f.Hand(ControllerHandSide::Left);
    Grabbable* box = f.Box({0.0f, 1.0f, 0.0f}, GrabPhysicsType::None);
    auto* events = box->gameObject().AddComponent<GrabbableEditorEvents>();
    box->Awake();
    f.world.StepFrames(1);
    Grabber* heard = nullptr;
    int released = 0;
    // The listeners write to locals by reference, which holds because the grab and the drop both
    // happen before the test returns.
    events->onGrab.AddListener([&](Grabber* g) { heard = g; });
    events->onRelease.AddListener([&] { ++released; });
    GrabFixture::Grab(hand, box);
    box->DropItem(hand);
    EXPECT_EQ(heard, hand);
    EXPECT_EQ(released, 1);
}

TEST(GrabbableHooks, AnAddOnThatDropsInOnGrabEndsTheGrab) {
    GrabFixture f;
    Grabber* hand = f.Hand(ControllerHandSide::Right);
    GameObject* model = f.world.Spawn("HandModel");
    model->transform().SetParent(&GrabFixture::Controller(hand), false);
    hand->HandsGraphics = &model->transform();
    Grabbable* box =
        f.Box({0.0f, 1.0f, 0.0f}, GrabPhysicsType::Velocity, GrabMechanicType::Precise);
    // Hiding the hand and a precise grab are chosen so that the hand model is involved in the
    // hold; the drop inside the hook must leave it active and under its controller.
    box->HideHandGraphics = true;
    box->gameObject().AddComponent<RecordingAddOn>()->dropInOnGrab = true;
    box->Awake();
    f.world.StepFrames(1);

    // By the time this returns, the add-on has already dropped the box. The checks below make sure
    // that the rest of the grab did not mark it held again or carry the hand model off.
    GrabFixture::Grab(hand, box);
    EXPECT_FALSE(box->BeingHeld);
    EXPECT_FALSE(box->DidParentHands());
    EXPECT_EQ(model->transform().Parent(), &GrabFixture::Controller(hand));
    EXPECT_TRUE(model->ActiveSelf());
    // A few more frames show that the hand does not pick the box up again by itself.
    f.world.StepFrames(5);
    EXPECT_FALSE(box->BeingHeld);
}

}  // namespace
}  // namespace Vexa
