/*
 * Checks how a GrabbablesInTrigger volume chooses its closest near and remote candidates, and how
 * trigger contacts, RemoteGrabber and GrabberArea supply hands and items. The fixture holds one
 * volume at the origin; tests enter items in its maps directly through Near and Remote, so no
 * physics contact is needed. A change to an item shows in the closest candidate only after the
 * volume has searched again, so a Frame comes between each change and its check. Tests of real
 * contacts step the world for 0.1 s instead.
 */
#include <gtest/gtest.h>

#include "core/grab/grab_test_support.h"
#include "core/grab/grabbables_in_trigger.h"
#include "core/grab/grabber_area.h"
#include "core/grab/remote_grabber.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"

namespace Vexa {
namespace {

using engine::Vector3;
using testing::RecordingGrabbable;

// A volume at the origin, fed by hand, and items placed around it.
class DetectionTest : public ::testing::Test, public testing::GrabWorld {
public:
    GrabbablesInTrigger* volume = nullptr;

    // A frame passes before the test body, so the volume is already running when items are added.
    void SetUp() override {
        world.BeginBatch();
        volume = world.Spawn("Volume")->AddComponent<GrabbablesInTrigger>();
        world.EndBatch();
        Frame();
    }
    // Enters the item under its collider, as a trigger contact would. The position does not decide
    // whether it is listed, only how far away it counts.
    RecordingGrabbable* Near(const char* name, Vector3 at) {
        RecordingGrabbable* item = MakeItem(name, at);
        volume->AddNearbyGrabbable(Key(item), item);
        return item;
    }
    RecordingGrabbable* Remote(const char* name, Vector3 at, float reach = 2.0f) {
        RecordingGrabbable* item = MakeItem(name, at);
        // Must be set before the item is added, because the volume refuses an item that is not
        // remote at that moment.
        item->RemoteGrabbable = true;
        item->RemoteGrabDistance = reach;
        volume->AddValidRemoteGrabbable(Key(item), item);
        return item;
    }
    engine::GameObject* Wall(Vector3 at, Vector3 size, int layer = 0) {
        engine::GameObject* wall = world.Spawn("Wall");
        wall->SetLayer(layer);
        wall->transform().SetPosition(at);
        wall->AddComponent<engine::BoxCollider>()->SetSize(size);
        return wall;
    }
};

TEST_F(DetectionTest, TheNearestValidCandidateWinsAndTiesGoToTheEarlierEntry) {
    // A and B are both 0.3 m from the origin, so only their order of entry separates them; C at
    // 0.5 m is out of the running.
    RecordingGrabbable* a = Near("A", {0.3f, 0, 0});
    RecordingGrabbable* b = Near("B", {0, 0.3f, 0});
    RecordingGrabbable* c = Near("C", {0, 0, 0.5f});
    Frame();
    EXPECT_EQ(volume->ClosestGrabbable.Get(), a);

    a->grabbable = false;  // no longer IsGrabbable: the tie goes to the next entry
    Frame();
    EXPECT_EQ(volume->ClosestGrabbable.Get(), b);
    EXPECT_EQ(volume->ValidGrabbables.Count(), 2);
    EXPECT_EQ(volume->NearbyGrabbables.Count(), 3) << "raw entries stay while alive";

    // Disabling B removes its raw entry, whereas A's cleared flag only made A invalid. That leaves
    // C as the one valid candidate, now at 0.2 m.
    b->SetEnabled(false);
    c->transform().SetPosition({0, 0, 0.2f});
    Frame();
    EXPECT_EQ(volume->ClosestGrabbable.Get(), c);
    EXPECT_EQ(volume->NearbyGrabbables.Count(), 2) << "a disabled grabbable is sanitised away";

    // Only the collider is destroyed, not the grabbable. The collider is the key of the entry, so
    // C stops being a candidate, and A is still not grabbable.
    engine::Object::Destroy(Key(c));
    Frame();
    EXPECT_EQ(volume->ClosestGrabbable.Get(), nullptr) << "its collider went";
}

// Two distances are tested apart here: the item's own, which matters only for the current closest,
// and its collider's, which decides whether the entry stays listed.
TEST_F(DetectionTest, BreakDistanceDropsDriftingEntriesAndInvalidatesOnlyTheClosest) {
    // Items whose collider sits on a child near the volume while the item itself is farther.
    const auto item = [&](const char* name, float x) {
        RecordingGrabbable* g = MakeItem(name, {x, 0, 0});
        g->BreakDistance = 0.3f;
        engine::GameObject* key = world.Spawn("Key");
        key->transform().SetParent(&g->transform(), false);
        // Set in world space after parenting, so the collider sits at 0.05 m wherever the item is.
        key->transform().SetPosition({0.05f, 0, 0});
        auto* collider = key->AddComponent<engine::SphereCollider>();
        collider->SetRadius(0.01f);
        volume->AddNearbyGrabbable(collider, g);
        return g;
    };
    // With a break distance of 0.3 m, A at 0.2 m is inside it and B at 0.31 m is already outside.
    RecordingGrabbable* a = item("A", 0.2f);
    RecordingGrabbable* b = item("B", 0.31f);
    Frame();
    EXPECT_EQ(volume->ClosestGrabbable.Get(), a);
    EXPECT_EQ(volume->ValidGrabbables.Count(), 2) << "0.31 m does not invalidate B: not closest";

    a->transform().SetPosition({0.32f, 0, 0});
    // Moving A by 0.12 m carried its collider along to 0.17 m; putting it back leaves the item's
    // own distance as the only change.
    a->transform().GetChild(0)->SetPosition({0.05f, 0, 0});
    Frame();
    // The check falls on the item that was closest so far: A at 0.32 m is thrown out, while B at
    // 0.31 m is also past 0.3 m but takes its place.
    EXPECT_EQ(volume->ClosestGrabbable.Get(), b) << "the closest beyond its break distance";
    EXPECT_EQ(volume->ValidGrabbables.Count(), 1);

    // A collider that drifts 0.31 m away leaves the nearby map at the next near update.
    b->transform().GetChild(0)->SetPosition({0.31f, 0, 0});
    Frame();
    // A's entry survives although the item is at 0.32 m, because its collider is still at 0.05 m.
    EXPECT_EQ(volume->NearbyGrabbables.Count(), 1);
    EXPECT_EQ(volume->NearbyGrabbables.Entries()[0].grabbable.Get(), a);
}

TEST_F(DetectionTest, NearCandidatesWinOverRemoteOnesAndRemoteOnesNeedReach) {
    // Beyond is nearer at 1.0 m but can be taken only from 0.9 m; Far at 1.5 m is within its 2 m,
    // so the farther item wins.
    RecordingGrabbable* far = Remote("Far", {0, 0, 1.5f});
    RecordingGrabbable* beyond = Remote("Beyond", {0, 0, 1.0f}, 0.9f);
    RecordingGrabbable* notRemote = MakeItem("NotRemote", {0, 0, 0.5f});
    volume->AddValidRemoteGrabbable(Key(notRemote), notRemote);
    EXPECT_EQ(volume->ValidRemoteGrabbables.Count(), 2) << "a non-remote item is not even added";
    Frame();
    EXPECT_EQ(volume->ClosestRemoteGrabbable.Get(), far) << "Beyond is out of its own reach";
    (void)beyond;

    // One near candidate is enough to clear the remote choice, though both remote entries stay
    // listed.
    RecordingGrabbable* near = Near("Near", {0, 0, 0.3f});
    Frame();
    EXPECT_EQ(volume->ClosestGrabbable.Get(), near);
    EXPECT_EQ(volume->ClosestRemoteGrabbable.Get(), nullptr);

    // Beyond is what remains: being out of reach kept it from being chosen, not from being listed.
    volume->RemoveValidRemoteGrabbable(Key(far), far);
    EXPECT_EQ(volume->ValidRemoteGrabbables.Count(), 1);
}

TEST_F(DetectionTest, LineOfSightFromTheHandAndTheMainCamera) {
    volume->RaycastRemoteGrabbables = true;
    RecordingGrabbable* item = Remote("Item", {0, 0, 1.5f});
    // A wall hit 0.05 m from the hand does not block; 0.5 m away it does.
    struct Case {
        float wallZ;
        int layer;
        bool blocked;
    };
    const Case cases[] = {
        {0.05f, 0, false},  // within 0.09 m of the start
        {0.5f, 0, true},
        {0.5f, 4, false},  // not a blocking layer
        {1.5f, 0, false},  // the item's own object
    };
    for (const Case& c : cases) {
        // The 1.5 m case builds no wall. The item itself is what the line meets there, so the
        // clean-up below must not destroy it.
        engine::GameObject* wall =
            c.wallZ == 1.5f ? &item->gameObject() : Wall({0, 0, c.wallZ}, {1, 1, 0.01f}, c.layer);
        Frame();
        EXPECT_EQ(volume->ClosestRemoteGrabbable.Get() == nullptr, c.blocked) << c.wallZ;
        if (wall != &item->gameObject()) engine::Object::Destroy(wall);
        // Lets the destroyed wall disappear before the next case puts up its own.
        Frame();
    }

    // With visibility required, the camera's line counts as well.
    volume->RemoteGrabbablesMustBeVisible = true;
    world.BeginBatch();
    engine::GameObject* cam = world.Spawn("Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 1, 0});
    cam->AddComponent<engine::Camera>();
    // A second volume spawned in the same batch as the camera; the fixture's volume had its first
    // frame before any camera existed.
    auto* looker = world.Spawn("Looker")->AddComponent<GrabbablesInTrigger>();
    looker->RaycastRemoteGrabbables = true;
    looker->RemoteGrabbablesMustBeVisible = true;
    looker->AddValidRemoteGrabbable(Key(item), item);
    world.EndBatch();
    // The line from the camera at height 1 to the item at z 1.5 is at height 0.47 when z is 0.8,
    // inside the wall's span of 0.35 to 0.85. The hand's line runs at height 0 and passes below
    // it.
    Wall({0, 0.6f, 0.8f}, {1, 0.5f, 0.01f});  // blocks the camera's line only
    Frame();
    EXPECT_EQ(looker->ClosestRemoteGrabbable.Get(), nullptr);
    // With the same wall in place, giving up the visibility rule brings the item back, so the
    // camera's line was the only obstacle.
    looker->RemoteGrabbablesMustBeVisible = false;
    Frame();
    EXPECT_EQ(looker->ClosestRemoteGrabbable.Get(), item);
}

TEST_F(DetectionTest, TheNearSearchRunsAtItsFrequency) {
    // Acts as the interval between searches in seconds, so 0.1 means ten a second at most.
    volume->UpdateGrabbableFrequency = 0.1f;
    RecordingGrabbable* a = Near("A", {0.1f, 0, 0});
    RecordingGrabbable* b = Near("B", {0.2f, 0, 0});
    int changes = 0;
    Grabbable* last = nullptr;
    for (int i = 0; i < 72; ++i) {
        // Every frame the other item is the only valid one: each search finds a new closest.
        const bool aIsClosest = volume->ClosestGrabbable.Get() == a;
        // Swapping validity makes every search visible as a change; frames without a search keep
        // the old closest and are not counted.
        a->grabbable = !aIsClosest;
        b->grabbable = aIsClosest;
        Frame();
        if (volume->ClosestGrabbable.Get() != last) ++changes;
        last = volume->ClosestGrabbable.Get();
    }
    // The 72 frames stand for one second, so 0.1 s is 7.2 frames. A search that waits for the next
    // whole frame comes every 8 frames, 9 times in all; 10 is the limit of the rate itself.
    EXPECT_GE(changes, 9);
    EXPECT_LE(changes, 10) << "at most ten a second";
}

TEST_F(DetectionTest, TriggerContactsFillTheNearMapAndRemoteGrabbersTheRemoteOne) {
    // A kinematic hand with a trigger, and a box that falls into it.
    world.BeginBatch();
    engine::GameObject* hand = world.Spawn("Hand");
    hand->transform().SetPosition({5, 1, 0});
    auto* body = hand->AddComponent<engine::Rigidbody>();
    // A kinematic body is not moved by gravity, so the hand stays where the box expects it.
    body->SetIsKinematic(true);
    auto* trigger = hand->AddComponent<engine::SphereCollider>();
    trigger->SetIsTrigger(true);
    trigger->SetRadius(0.2f);
    auto* handVolume = hand->AddComponent<GrabbablesInTrigger>();
    world.EndBatch();
    // The box's centre is 0.1 m from the hand and the trigger's radius is 0.2 m, so the two
    // overlap from the start.
    RecordingGrabbable* box = MakeItem("Box", {5, 1, 0.1f});
    box->gameObject().AddComponent<engine::BoxCollider>()->SetSize({0.1f, 0.1f, 0.1f});
    world.StepSeconds(0.1f);
    EXPECT_EQ(handVolume->ClosestGrabbable.Get(), box);
    // Two metres up is well outside the trigger; the entry has to go through the physics step,
    // since nothing here removes it by hand.
    box->transform().SetPosition({5, 3, 0});
    world.StepSeconds(0.1f);
    EXPECT_EQ(handVolume->NearbyGrabbables.Count(), 0);
    EXPECT_EQ(handVolume->ClosestGrabbable.Get(), nullptr);

    // A ray moving from one grabbable to another swaps them in the same frame.
    box->RemoteGrabbable = true;
    RecordingGrabbable* other = MakeItem("Other", {6, 3, 3});
    other->RemoteGrabbable = true;
    other->gameObject().AddComponent<engine::BoxCollider>()->SetSize({0.2f, 0.2f, 0.2f});
    world.BeginBatch();
    engine::GameObject* pointer = world.Spawn("Pointer");
    // The ray runs along z: from x 5 it meets Box at z 0, from x 6 it meets Other at z 3, and from
    // x 9 it meets nothing.
    pointer->transform().SetPosition({5, 3, -2});
    auto* remote = pointer->AddComponent<RemoteGrabber>();
    remote->PhysicsCheckType = RemoteGrabCheckType::Raycast;
    remote->ParentGrabber = handVolume;
    world.EndBatch();
    Frame();
    ASSERT_EQ(handVolume->ValidRemoteGrabbables.Count(), 1);
    EXPECT_EQ(handVolume->ValidRemoteGrabbables.Entries()[0].grabbable.Get(), box);
    pointer->transform().SetPosition({6, 3, -2});
    Frame();
    // A count of 1 shows that Box was removed in the same frame in which Other was added.
    ASSERT_EQ(handVolume->ValidRemoteGrabbables.Count(), 1);
    EXPECT_EQ(handVolume->ValidRemoteGrabbables.Entries()[0].grabbable.Get(), other);
    pointer->transform().SetPosition({9, 3, -2});
    Frame();
    EXPECT_EQ(handVolume->ValidRemoteGrabbables.Count(), 0);
}

// A remote volume lists what comes into it and drops it again on leaving, moved out or
// destroyed.
TEST_F(DetectionTest, AnObjectLeavingTheRemoteVolumeIsNoLongerATarget) {
    world.BeginBatch();
    engine::GameObject* pointer = world.Spawn("Pointer");
    pointer->transform().SetPosition({0, 5, 3});
    pointer->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    auto* reach = pointer->AddComponent<engine::BoxCollider>();
    reach->SetIsTrigger(true);
    // Centred on z 3, the volume reaches from z 1 to 5 and from height 4.5 to 5.5, so the box is
    // inside at (0, 5, 4) and outside at height 20.
    reach->SetSize({1, 1, 4});
    auto* remote = pointer->AddComponent<RemoteGrabber>();
    remote->ParentGrabber = volume;
    world.EndBatch();
    RecordingGrabbable* box = MakeItem("Box", {0, 20, 3});
    box->RemoteGrabbable = true;
    box->gameObject().AddComponent<engine::BoxCollider>()->SetSize({0.1f, 0.1f, 0.1f});
    Frame();
    // The second pass brings the same box back in, so it also shows that an item can be listed
    // again after leaving.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "moved out" : "destroyed");
        box->transform().SetPosition({0, 5, 4});
        world.StepSeconds(0.1f);
        ASSERT_EQ(volume->ValidRemoteGrabbables.Count(), 1);
        EXPECT_EQ(volume->ValidRemoteGrabbables.Entries()[0].grabbable.Get(), box);
        if (pass == 0) {
            box->transform().SetPosition({0, 20, 3});
        } else {
            // The box is destroyed while still inside, so the entry must go without the box ever
            // moving out.
            engine::Object::Destroy(&box->gameObject());
        }
        world.StepSeconds(0.1f);
        EXPECT_EQ(volume->ValidRemoteGrabbables.Count(), 0);
    }
}

TEST_F(DetectionTest, ARemoteGrabberInTriggerModeWithoutAColliderWarns) {
    world.BeginBatch();
    // The check type is left at its default, which the warning shows to be the trigger mode.
    auto* remote = world.Spawn("Pointer")->AddComponent<RemoteGrabber>();
    remote->ParentGrabber = volume;
    world.EndBatch();
    Frame();
    EXPECT_TRUE(world.Logged(
        "Remote Grabber set to 'Trigger', but no Trigger Collider was found. You may need to add "
        "a collider, or switch to a different physics check type."));
    // The parent volume must have its line-of-sight check on even though the set-up ended in a
    // warning.
    EXPECT_TRUE(volume->RaycastRemoteGrabbables);
}

TEST_F(DetectionTest, AGrabberAreaPublishesTheFirstFreeHand) {
    Grabber* left = MakeHand(ControllerHandSide::Left);
    Grabber* right = MakeHand(ControllerHandSide::Right);
    world.BeginBatch();
    auto* area = world.Spawn("Well")->AddComponent<GrabberArea>();
    left->gameObject().AddComponent<engine::SphereCollider>()->SetRadius(0.05f);
    right->gameObject().AddComponent<engine::SphereCollider>()->SetRadius(0.05f);
    world.EndBatch();
    Frame();
    RecordingGrabbable* item = MakeItem("Item");
    item->Grabtype = HoldType::Toggle;  // stays in the open hand
    left->GrabGrabbable(item);
    // Calls the handler directly, and twice for the same hand, to show that a repeated contact
    // lists the hand only once.
    area->OnTriggerEnter(*left->GetComponent<engine::Collider>());
    area->OnTriggerEnter(*left->GetComponent<engine::Collider>());
    Frame();
    EXPECT_EQ(area->grabbersInArea.size(), 1u);
    EXPECT_EQ(area->InArea.Get(), nullptr) << "listed, but holding something";
    area->OnTriggerEnter(*right->GetComponent<engine::Collider>());
    // Left entered first but is still holding the item, so Right is the first free hand.
    Frame();
    EXPECT_EQ(area->InArea.Get(), right);
    left->TryRelease();
    Frame();
    EXPECT_EQ(area->InArea.Get(), left) << "first in order of entry";
    // Left is free at this point, so only its leaving the area can hand the place to Right.
    area->OnTriggerExit(*left->GetComponent<engine::Collider>());
    Frame();
    EXPECT_EQ(area->InArea.Get(), right);
}

// An item on its way to one hand is no candidate of any other; a flicked one, which has no arrival
// of its own, is one of the hand it was thrown to, so that hand can catch it.
TEST_F(DetectionTest, AnItemInFlightIsACandidateOnlyOfTheHandCatchingAFlick) {
    struct Case {
        RemoteGrabMechanicType mechanic;
        bool target, other;  // a near candidate of the hand it flies to, of the other hand
    };
    const Case cases[] = {
        {RemoteGrabMechanicType::Flick, true, false},
        {RemoteGrabMechanicType::Linear, false, false},
        {RemoteGrabMechanicType::Velocity, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mechanic));
        Grabber* target = MakeHand(ControllerHandSide::Right, {0, 1, 0});
        Grabber* other = MakeHand(ControllerHandSide::Left, {0, 1, 0.2f});
        world.BeginBatch();
        engine::GameObject* go = world.Spawn("Thrown");
        go->transform().SetPosition({0, 1, 1.5f});
        // Without gravity the item's movement comes from the remote grab alone.
        go->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
        auto* key = go->AddComponent<engine::SphereCollider>();
        key->SetRadius(0.05f);
        auto* item = go->AddComponent<Grabbable>();
        item->RemoteGrabbable = true;
        item->RemoteGrabMechanic = c.mechanic;
        world.EndBatch();
        Frame();
        item->GrabRemoteItem(target);
        // Both hands get the same near entry by hand, so the item's flight, not contact, decides
        // whose candidate it is.
        for (Grabber* hand : {target, other})
            hand->GetComponent<GrabbablesInTrigger>()->AddNearbyGrabbable(key, item);
        Frame();
        // Guards the two checks below: had the flight already ended, they would say nothing about
        // an item on its way.
        ASSERT_TRUE(item->RemoteGrabbing());
        EXPECT_EQ(target->GetComponent<GrabbablesInTrigger>()->ClosestGrabbable.Get() == item,
                  c.target);
        EXPECT_EQ(other->GetComponent<GrabbablesInTrigger>()->ClosestGrabbable.Get() == item,
                  c.other);
        // Each case builds its own item and hands in the same world, so these must be gone before
        // the next one starts.
        engine::Object::Destroy(go);
        engine::Object::Destroy(&target->gameObject());
        engine::Object::Destroy(&other->gameObject());
        Frame();
    }
}

}  // namespace
}  // namespace Vexa
