/*
 * Drives whole hands and items through simulated frames and checks what the grabber does with
 * them. A test typically builds a hand and an item, puts the item within reach, sets grip or
 * trigger values and steps the world, then looks at the holding state and at the calls the
 * recording item logged. Input takes effect only when a frame runs, so the order of setting values
 * and stepping frames is part of each scenario.
 */
#include "core/grab/grabber.h"

#include <gtest/gtest.h>

#include "core/grab/auto_grab_grabbable.h"
#include "core/grab/grab_test_support.h"
#include "core/grab/velocity_tracker.h"
#include "engine/physics/configurable_joint.h"

namespace Vexa {
namespace {

using engine::Vector3;
using testing::RecordingGrabbable;

// The leading colons matter: inside Vexa, plain `testing` names the project's own test-support
// namespace, which supplies GrabWorld, and not the one of GoogleTest.
class GrabberTest : public ::testing::Test, public testing::GrabWorld {};

TEST_F(GrabberTest, GripAndTriggerThresholdsGrabAndRelease) {
    // The bridge publishes values rounded to thousandths; the grabber compares them with
    // GripAmount (at or above grabs) and ReleaseGripAmount (at or below releases).
    struct Case {
        // One row is one press and, if that press grabs, one opening of the same input. For a row
        // that must not grab, `open` and `releases` are not used.
        GrabButtonType button;
        float press;
        bool grabs;
        float open;
        bool releases;
    };
    // The rows sit on both sides of the default limits: 0.9 grabs and 0.899 does not, 0.5 releases
    // and 0.501 still holds.
    const Case cases[] = {
        {GrabButtonType::Grip, 0.9f, true, 0.5f, true},
        {GrabButtonType::Grip, 0.899f, false, 0.0f, false},
        {GrabButtonType::Grip, 1.0f, true, 0.501f, false},
        {GrabButtonType::Trigger, 0.9f, true, 0.5f, true},
        {GrabButtonType::Trigger, 0.899f, false, 0.0f, false},
        {GrabButtonType::GripOrTrigger, 0.95f, true, 0.2f, true},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(i++);
        Grabber* hand = MakeHand(ControllerHandSide::Right);
        RecordingGrabbable* item = MakeItem("Item");
        item->GrabButton = c.button;
        item->Grabtype = HoldType::HoldDown;
        Reach(hand, item);
        // A frame with open inputs first, so the press that follows is the only thing that can
        // cause the grab.
        Frame();
        // GripOrTrigger is exercised through the grip; only the Trigger rows move the trigger.
        const bool grip = c.button != GrabButtonType::Trigger;
        (grip ? Grip(right, c.press) : Trigger(right, c.press));
        Frame();
        EXPECT_EQ(hand->HoldingItem(), c.grabs);
        if (c.grabs) {
            (grip ? Grip(right, c.open) : Trigger(right, c.open));
            Frame();
            EXPECT_EQ(hand->HoldingItem(), !c.releases);
        }
        // The row that opens to 0.501 is still holding at this point. Opening both inputs fully
        // and running a frame clears that, so the next row starts with a fresh grip.
        Grip(right, 0);
        Trigger(right, 0);
        Frame();
        engine::Object::Destroy(hand->gameObject());
        engine::Object::Destroy(item->gameObject());
        Frame();
    }
}

TEST_F(GrabberTest, AGripClosedBeforeTheItemArrivedDoesNotGrabIt) {
    Grabber* hand = MakeHand(ControllerHandSide::Left);
    RecordingGrabbable* box = MakeItem("Box");
    box->GrabButton = GrabButtonType::Grip;
    RecordingGrabbable* tool = MakeItem("Tool", {0, 0, 1});
    tool->GrabButton = GrabButtonType::Trigger;

    Grip(left, 1.0f);
    // Longer than the default GrabCheckSeconds of 0.5, so the grip is stale before the box is
    // reachable.
    world.StepSeconds(0.55f);
    EXPECT_FALSE(hand->FreshGrip);
    Reach(hand, box);
    Frame(3);
    EXPECT_FALSE(hand->HoldingItem()) << "the grip went stale before the box came within reach";

    // Exactly the release amount is enough, since the comparison includes the limit.
    Grip(left, 0.5f);  // opening to the release amount re-arms it
    Frame();
    EXPECT_TRUE(hand->FreshGrip);
    Grip(left, 1.0f);
    Frame();
    EXPECT_EQ(hand->HeldGrabbable.Get(), box);
    EXPECT_FALSE(hand->FreshGrip) << "a grab uses the fresh grip up";

    // A trigger item arrives under a trigger held all along: taken on arrival.
    Grabber* other = MakeHand(ControllerHandSide::Right, {}, "Other");
    // The fresh-grip rule covers only items on the Grip button, so a trigger held for a full
    // second still takes the tool.
    Trigger(right, 1.0f);
    world.StepSeconds(1.0f);
    Reach(other, tool);
    Frame(2);
    EXPECT_EQ(other->HeldGrabbable.Get(), tool);
}

TEST_F(GrabberTest, ToggleGrabsOnOnePressAndReleasesOnTheNext) {
    Grabber* hand = MakeHand(ControllerHandSide::Right);
    RecordingGrabbable* item = MakeItem("Item");
    item->Grabtype = HoldType::Toggle;
    item->GrabButton = GrabButtonType::Grip;
    Reach(hand, item);
    Frame();

    // The first 1.0 is a press and grabs; holding it and opening the hand change nothing, because
    // a toggle item reacts to press edges only. The second press releases. The final 0.3 grabs
    // again although it is far below GripAmount, which shows that the analogue limit plays no part
    // for toggle items.
    const struct {
        float grip;
        bool holding;
    } steps[] = {{1.0f, true},  {1.0f, true},  {0.0f, true}, {0.0f, true},
                 {1.0f, false}, {0.0f, false}, {0.3f, true}};
    int i = 0;
    for (const auto& s : steps) {
        Grip(right, s.grip);
        Frame();
        EXPECT_EQ(hand->HoldingItem(), s.holding) << "step " << i++;
    }
}

TEST_F(GrabberTest, InheritResolvesToTheGrabbersDefaultsAndWarnsWhenBothInherit) {
    Grabber* hand = MakeHand(ControllerHandSide::Left);
    RecordingGrabbable* item = MakeItem("Item");
    hand->DefaultGrabButton = GrabButtonType::Trigger;
    hand->DefaultHoldType = HoldType::Toggle;
    EXPECT_EQ(hand->GetGrabButton(item), GrabButtonType::Trigger);
    EXPECT_EQ(hand->ResolveHoldType(item), HoldType::Toggle);
    // With both defaults set, neither lookup falls through to a warning. This relies on the item
    // still having Inherit for both settings.
    EXPECT_FALSE(world.Logged("Inherit found"));

    hand->DefaultGrabButton = GrabButtonType::Inherit;
    hand->DefaultHoldType = HoldType::Inherit;
    EXPECT_EQ(hand->GetGrabButton(item), GrabButtonType::Grip);
    EXPECT_EQ(hand->ResolveHoldType(item), HoldType::HoldDown);
    EXPECT_TRUE(
        world.Logged("Inherit found on both Grabber and Grabbable. Consider updating the Grabber's "
                     "DefaultHoldType"));
    // One warning from each lookup, the button's and the hold type's.
    EXPECT_EQ(world.CountLogs("Inherit found on both"), 2);
}

TEST_F(GrabberTest, ForceGrabTriesEveryFrameAndForceReleaseLetsGo) {
    Grabber* hand = MakeHand(ControllerHandSide::Left);
    hand->ForceGrab = true;
    // With no candidate a forced grab finds nothing to take, however many frames it runs.
    Frame(3);
    EXPECT_FALSE(hand->HoldingItem());
    RecordingGrabbable* item = MakeItem("Item");
    Reach(hand, item);
    Frame();
    EXPECT_TRUE(hand->HoldingItem()) << "taken with the grip open";
    // Has to be cleared first, because Update returns from the grab branch before it looks at
    // ForceRelease.
    hand->ForceGrab = false;
    hand->ForceRelease = true;
    // A closed grip would keep a hold-down item in the hand, so only ForceRelease can explain the
    // drop.
    Grip(left, 1.0f);
    Frame();
    EXPECT_FALSE(hand->HoldingItem());
}

TEST_F(GrabberTest, AHandOfNoSideNeverGrabsByInput) {
    Grabber* hand = MakeHand(ControllerHandSide::None);
    RecordingGrabbable* item = MakeItem("Item");
    // Accepts either input, and both controllers are fully closed below, so the missing side is
    // the only thing that prevents the grab.
    item->GrabButton = GrabButtonType::GripOrTrigger;
    Reach(hand, item);
    Grip(left, 1);
    Grip(right, 1);
    Trigger(left, 1);
    Trigger(right, 1);
    Frame(3);
    EXPECT_FALSE(hand->HoldingItem());
}

TEST_F(GrabberTest, AnItemThatMayNotBeDroppedKeepsTheHandFromTakingAnother) {
    Grabber* hand = MakeHand(ControllerHandSide::Left);
    RecordingGrabbable* stuck = MakeItem("Stuck");
    stuck->CanBeDropped = false;
    RecordingGrabbable* other = MakeItem("Other");
    Frame();
    hand->GrabGrabbable(stuck);
    hand->GrabGrabbable(other);
    EXPECT_EQ(hand->HeldGrabbable.Get(), stuck);
    EXPECT_TRUE(stuck->BeingHeld);
    // The message is built only when the check fails, that is when the list has an entry, so
    // front() is not called on an empty list.
    EXPECT_TRUE(other->calls.empty()) << other->calls.front();

    // A droppable one is let go of first, then the new one taken.
    stuck->CanBeDropped = true;
    hand->GrabGrabbable(other);
    EXPECT_EQ(hand->HeldGrabbable.Get(), other);
    // A single drop is logged: the refused attempt never reached DropItem, because TryRelease
    // checks CanBeDropped first.
    EXPECT_EQ(stuck->calls, (std::vector<std::string>{"grab LeftHand", "drop LeftHand"}));
}

TEST_F(GrabberTest, RemoteGrabsStartEmptyHandedAndGiveUpAfterFiveSeconds) {
    Grabber* hand = MakeHand(ControllerHandSide::Left);
    auto* volume = hand->GetComponent<GrabbablesInTrigger>();
    RecordingGrabbable* far = MakeItem("Far", {0, 0, 1.5f});
    far->RemoteGrabbable = true;
    // On the trigger, so the fresh-grip rule does not come into play when the pull is started a
    // second time.
    far->GrabButton = GrabButtonType::Trigger;
    // Puts the item straight into the volume's remote collection, which a RemoteGrabber would
    // otherwise fill.
    volume->AddValidRemoteGrabbable(Key(far), far);
    Trigger(left, 1.0f);
    Frame();
    ASSERT_TRUE(hand->RemoteGrabbingItem());
    EXPECT_EQ(far->calls.back(), "remote LeftHand");

    // Meanwhile another item cannot be put into the hand, and opening it does not cancel.
    RecordingGrabbable* near = MakeItem("Near");
    hand->GrabGrabbable(near);
    EXPECT_FALSE(hand->HoldingItem());
    Trigger(left, 0.0f);
    Frame();
    EXPECT_TRUE(hand->RemoteGrabbingItem()) << "CanDropMidGrab is off";

    // The timer has run for 4.9 s plus the single frames so far, just under the limit of 5; the
    // next 0.2 s takes it past. The trigger is already open, so no new pull starts after the
    // time-out.
    world.StepSeconds(4.9f);
    EXPECT_TRUE(hand->RemoteGrabbingItem());
    world.StepSeconds(0.2f);
    EXPECT_FALSE(hand->RemoteGrabbingItem());
    EXPECT_EQ(far->calls.back(), "reset");

    // With CanDropMidGrab, opening the hand cancels at once.
    far->CanDropMidGrab = true;
    Trigger(left, 1.0f);
    Frame();
    ASSERT_TRUE(hand->RemoteGrabbingItem());
    Trigger(left, 0.0f);
    Frame();
    EXPECT_FALSE(hand->RemoteGrabbingItem());
}

TEST_F(GrabberTest, ClosestCandidateNoticesGoOutOnChangesOnly) {
    // Writes a plus for becoming the candidate and a minus for ceasing to be it, under the name of
    // the overload called, so the log shows both the changes and the order of the two overloads.
    struct Listener : GrabbableEvents {
        std::vector<std::string>* log = nullptr;
        using GrabbableEvents::OnBecomesClosestGrabbable;
        using GrabbableEvents::OnNoLongerClosestGrabbable;
        void OnBecomesClosestGrabbable(ControllerHandSide) override { log->push_back("hand+"); }
        void OnBecomesClosestGrabbable(Grabber*) override { log->push_back("grabber+"); }
        void OnNoLongerClosestGrabbable(ControllerHandSide) override { log->push_back("hand-"); }
        void OnNoLongerClosestGrabbable(Grabber*) override { log->push_back("grabber-"); }
    };
    std::vector<std::string> log;
    Grabber* hand = MakeHand(ControllerHandSide::Left);
    RecordingGrabbable* item = MakeItem("Item");
    // The log pointer must be set before the item comes within reach, because the hooks write
    // through it unchecked.
    item->gameObject().AddComponent<Listener>()->log = &log;
    Reach(hand, item);
    Frame(3);
    EXPECT_EQ(log, (std::vector<std::string>{"hand+", "grabber+"}));
    EXPECT_GE(item->addValid, 3) << "re-asserted every frame while the hand is empty";
    hand->GetComponent<GrabbablesInTrigger>()->RemoveNearbyGrabbable(item);
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"hand+", "grabber+", "hand-", "grabber-"}));
    // The grabber is taken off the item after the notices have gone out, so this is the last call
    // recorded.
    EXPECT_EQ(item->calls.back(), "invalid LeftHand");
}

TEST_F(GrabberTest, AutoGrabTakesTheItemWhenItBecomesClosest) {
    Grabber* hand = MakeHand(ControllerHandSide::Right);
    RecordingGrabbable* item = MakeItem("Item");
    item->Grabtype = HoldType::Toggle;  // a hold-down item would be let go of by the open grip
    item->gameObject().AddComponent<AutoGrabGrabbable>();
    Frame();
    Reach(hand, item);
    // One frame is enough, with no input set: the grab happens inside the closest-candidate
    // notice, and the release check later in that frame finds no press edge and leaves the toggle
    // item in the hand.
    Frame();
    EXPECT_EQ(hand->HeldGrabbable.Get(), item);
    EXPECT_EQ(item->calls, (std::vector<std::string>{"grab RightHand"}));
}

TEST_F(GrabberTest, FirstFrameSetUpAndTheHandModelComesBackAfterADrop) {
    world.BeginBatch();
    engine::GameObject* go = world.Spawn("Hand");
    // Position and turn are set before the first frame, when Start records them. The yaw of 90
    // degrees puts the model at about {0.9, 1, 0} in the world, so the offset {0, 0, -0.1}
    // expected below comes out only if it is measured in the hand's own space.
    go->transform().SetPosition({1, 1, 0});
    go->transform().SetEulerAngles({0, 90, 0});
    go->AddComponent<GrabbablesInTrigger>();
    auto* hand = go->AddComponent<Grabber>();
    hand->HandSide = ControllerHandSide::Right;
    engine::GameObject* model = world.Spawn("Model");
    model->transform().SetParent(&go->transform(), false);
    model->transform().SetLocalPosition({0, 0, -0.1f});
    model->transform().SetLocalEulerAngles({10, 0, 0});
    hand->HandsGraphics = &model->transform();
    world.EndBatch();
    Frame();

    auto* joint = go->GetComponent<engine::ConfigurableJoint>();
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->RotationDriveMode(), engine::RotationDriveMode::Slerp);
    EXPECT_EQ(joint->SlerpDrive().positionSpring, 600.0f);
    EXPECT_EQ(joint->XDrive().positionSpring, 2500.0f);
    EXPECT_EQ(joint->ZDrive().positionSpring, 2500.0f);
    auto* tracker = go->GetComponent<VelocityTracker>();
    ASSERT_NE(tracker, nullptr);
    EXPECT_EQ(hand->velocityTracker.Get(), tracker);
    EXPECT_EQ(tracker->controllerHand, ControllerHandSide::Right);
    EXPECT_LT(Vector3::Distance(hand->handsGraphicsGrabberOffset(), {0, 0, -0.1f}), 1e-5f);
    // This is the hand's own turn; the model's 10 degrees of pitch do not enter into it.
    EXPECT_LT(Vector3::Distance(hand->handsGraphicsGrabberOffsetRotation(), {0, 90, 0}), 1e-3f);

    // Held items hide or re-parent the model; the drop puts it back and zeroes the hand's turn.
    RecordingGrabbable* item = MakeItem("Item");
    hand->GrabGrabbable(item);
    // The model is hidden and moved to the item by the test itself, and the hand is turned by 45
    // degrees, so each thing the drop restores has really been changed.
    hand->HideHandGraphics();
    model->transform().SetParent(&item->transform(), true);
    go->transform().SetLocalEulerAngles({0, 45, 0});
    Frame();
    hand->TryRelease();
    EXPECT_TRUE(model->ActiveSelf());
    EXPECT_EQ(model->transform().Parent(), &go->transform());
    EXPECT_LT(Vector3::Distance(model->transform().LocalPosition(), {0, 0, -0.1f}), 1e-5f);
    EXPECT_LT(Vector3::Distance(model->transform().LocalEulerAngles(), {10, 0, 0}), 1e-3f);
    EXPECT_LT(go->transform().LocalEulerAngles().Magnitude(), 1e-3f);
    EXPECT_EQ(hand->LastDropTime, engine::Time::CurrentTime());
}

}  // namespace
}  // namespace Vexa
