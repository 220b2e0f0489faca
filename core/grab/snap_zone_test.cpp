/*
 * Steps a snap zone through a small physics world at 72 frames a second and checks what it takes,
 * refuses, keeps and gives back. Every test builds fresh fixtures, places items and hands by code,
 * steps whole frames and then reads the zone's HeldItem along with the item's parent, pose, body
 * and enabled state. Items get in by a fresh drop, as StartingItem, through AutoSnapItem, by a
 * direct GrabGrabbable or by being set as HeldItem beforehand. They are taken out with
 * GrabEquipped or ReleaseAll. Settings and listeners are put in place before the frame that should
 * react to them.
 */
#include "core/grab/snap_zone.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/grab/grabbable.h"
#include "core/grab/grabbable_events.h"
#include "core/grab/grabbables_in_trigger.h"
#include "core/grab/grabber.h"
#include "core/input/input_bridge.h"
#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_test_support.h"
#include "engine/physics/rigidbody.h"

namespace Vexa {
namespace {

using engine::GameObject;
using engine::Vector3;

// Records the zone notices an item's add-ons hear.
class NoticeLog : public GrabbableEvents {
public:
    std::vector<std::string> heard;
    void OnSnapZoneEnter() override { heard.push_back("enter"); }
    void OnSnapZoneExit() override { heard.push_back("exit"); }
};

// A floor, a snap zone 1 m up with its trigger and detection volume, boxes to put in it, and
// hands that take them by their grabber (no input needed).
class ZoneFixture {
public:
    ZoneFixture() {
        world.MakeCurrent();
        InputBridge::Instance()->SetEnabled(false);
        world.Floor();
    }

    // The trigger reaches 0.15 m from its centre, so a zone at the default place spans heights
    // 0.85 to 1.15 m. An item at its own default place therefore starts inside, while one at 3 m
    // up or 2 m to the side starts outside.
    SnapZone* Zone(const char* name = "Zone", Vector3 at = {0.0f, 1.0f, 0.0f}) {
        GameObject* go = world.Spawn(name);
        go->transform().SetPosition(at);
        auto* trigger = go->AddComponent<engine::BoxCollider>();
        trigger->SetSize({0.3f, 0.3f, 0.3f});
        trigger->SetIsTrigger(true);
        go->AddComponent<GrabbablesInTrigger>();
        return go->AddComponent<SnapZone>();
    }
    Grabbable* Item(const char* name = "Item", Vector3 at = {0.0f, 1.0f, 0.0f},
                    bool collider = true, Vector3 scale = Vector3::one) {
        GameObject* go = world.Spawn(name);
        go->transform().SetPosition(at);
        go->transform().SetLocalScale(scale);
        go->AddComponent<engine::Rigidbody>();
        if (collider) go->AddComponent<engine::BoxCollider>()->SetSize({0.1f, 0.1f, 0.1f});
        auto* g = go->AddComponent<Grabbable>();
        g->GrabPhysics = GrabPhysicsType::None;
        g->Grabtype = HoldType::Toggle;
        return g;
    }
    Grabber* Hand(Vector3 at = {0.5f, 1.0f, 0.0f}) {
        GameObject* go = world.Spawn("Hand");
        go->transform().SetPosition(at);
        // Kinematic, so the hand stays where it was put instead of falling during the frames.
        go->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        auto* g = go->AddComponent<Grabber>();
        g->HandSide = ControllerHandSide::Right;
        return g;
    }
    // As if a hand had just let go of it here.
    void JustDropped(Grabbable* item) { item->LastDropTime = engine::Time::CurrentTime(); }
    void Frames(int n = 1) { world.StepFrames(n); }

    engine::testing::PhysicsTestWorld world{72.0f};
};

// An item without colliders also gives true, so the answer only means something for items made
// with one.
bool CollidersOn(const Grabbable* item) {
    for (auto* c : item->gameObject().GetComponentsInChildren<engine::Collider>(true))
        if (!c->Enabled()) return false;
    return true;
}

TEST(SnapZone, AReleasedItemSnapsToTheZonePoseAndEasesToItsScale) {
    struct Case {
        const char* name;
        float zoneScale;
        float itemScale;  // SnapZoneScale, 0 for none
        Vector3 offset;
        float expected;  // final local scale factor
    };
    const Case cases[] = {
        {"zone scale", 0.5f, 0.0f, Vector3::zero, 0.5f},
        {"item's own scale wins", 1.0f, 0.5f, Vector3::zero, 0.5f},
        {"item's own offset", 1.0f, 0.0f, {0.0f, 0.05f, 0.02f}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZoneFixture f;
        SnapZone* zone = f.Zone();
        zone->ScaleItem = c.zoneScale;
        zone->transform().SetEulerAngles({0.0f, 90.0f, 0.0f});
        // Starting 2 cm off centre shows that the snap really moves the item. The starting scale
        // of 2 shows that the factor multiplies the item's own scale: 0.5 must end at 1.0, not at
        // 0.5.
        Grabbable* item = f.Item("Item", {0.02f, 1.02f, 0.0f}, true, Vector3::one * 2.0f);
        if (c.itemScale > 0.0f)
            item->gameObject().AddComponent<SnapZoneScale>()->Scale = c.itemScale;
        if (c.offset != Vector3::zero)
            item->gameObject().AddComponent<SnapZoneOffset>()->LocalPositionOffset = c.offset;
        auto* notices = item->gameObject().AddComponent<NoticeLog>();
        std::vector<Grabbable*> snapped;
        zone->OnSnapEvent.AddListener([&](Grabbable* g) { snapped.push_back(g); });
        f.Frames(2);
        // The drop time is stamped after the volume has had two frames to notice the item, right
        // before the frame in which the zone should take it.
        f.JustDropped(item);
        f.Frames(1);

        ASSERT_EQ(zone->HeldItem.Get(), item);
        EXPECT_EQ(snapped, std::vector<Grabbable*>{item});
        EXPECT_EQ(notices->heard, std::vector<std::string>{"enter"});
        EXPECT_EQ(item->transform().Parent(), &zone->transform());
        // Compared exactly after a single frame: the position is set at once, and only the scale
        // is eased over the following frames.
        EXPECT_EQ(item->transform().LocalPosition(), c.offset);
        EXPECT_NEAR(item->transform().EulerAngles().y, 90.0f, 0.01f);
        // Every item gets an offset, empty unless it brought its own.
        EXPECT_NE(item->GetComponent<SnapZoneOffset>(), nullptr);
        EXPECT_TRUE(item->GetComponent<engine::Rigidbody>()->IsKinematic());
        EXPECT_FALSE(item->Enabled());
        EXPECT_FALSE(item->GetComponent<engine::Collider>()->Enabled());

        f.Frames(36);  // half a second of easing at 30 per second
        EXPECT_NEAR(item->transform().LocalScale().x, 2.0f * c.expected, 1e-3f);
        EXPECT_EQ(zone->HeldItem.Get(), item);
    }
}

TEST(SnapZone, OnlyAFreshDropOrAnAutoSnapTakesAnItem) {
    ZoneFixture f;
    SnapZone* zone = f.Zone();
    f.Item("Item", {0.0f, 3.0f, 0.0f});
    Grabbable* item = f.world.Find<Grabbable>("Item");
    // Falls through the zone long after its last drop (at time 0): not taken.
    f.Frames(90);
    // This check needs the next one: an item that ended near the floor did come down past the
    // zone, so the zone is empty because it refused the item and not because the item never got
    // there.
    EXPECT_FALSE(zone->HeldItem);
    EXPECT_LT(item->transform().Position().y, 0.2f);

    // Carried in by a hand: waits for the hand, unless the zone pulls it out.
    Grabber* hand = f.Hand({0.0f, 1.0f, 0.0f});
    f.Frames(1);
    hand->GrabGrabbable(item);
    // The item was lying on the floor when the hand took it, so it is put into the trigger by
    // code.
    item->transform().SetPosition({0.0f, 1.0f, 0.0f});
    f.Frames(5);
    EXPECT_FALSE(zone->HeldItem);
    // The zone does see the item as its candidate, so the empty HeldItem above is a refusal of
    // something in a hand, not a missed detection.
    EXPECT_EQ(zone->ClosestGrabbable.Get(), item);
    zone->AutoSnapItem = true;
    f.Frames(1);
    EXPECT_EQ(zone->HeldItem.Get(), item);
    EXPECT_FALSE(hand->HoldingItem());
    EXPECT_FALSE(item->BeingHeld);

    // Just after a release the zone leaves a held candidate in the hand (kept still in it).
    f.Frames(10);
    zone->GrabEquipped(hand);
    // A falling item would leave the trigger, and then neither the wait nor the later pull would
    // be tested. AutoSnapItem is still on from the step above.
    item->GetComponent<engine::Rigidbody>()->SetIsKinematic(true);
    EXPECT_EQ(hand->HeldGrabbable.Get(), item);
    f.Frames(10);
    EXPECT_FALSE(zone->HeldItem);
    // Ten frames after the release are about 0.14 s, too early for the pull. These thirty bring it
    // to 40 / 72 = 0.56 s, just past the half second.
    f.Frames(30);
    EXPECT_EQ(zone->HeldItem.Get(), item) << "0.5 s after the release it pulls again";
}

TEST(SnapZone, NameFiltersAreCaseSensitiveSubstrings) {
    struct Case {
        std::vector<std::string> only;
        std::vector<std::string> exclude;
        const char* item;
        bool taken;
    };
    // An empty allow list admits any name, and with several entries one match is enough. Exclusion
    // wins over permission: "PistolClip" contains both "Pistol" and "Clip" and is refused.
    const Case cases[] = {
        {{}, {}, "Anything", true},
        {{"Pistol"}, {}, "PistolLong", true},
        {{"Pistol"}, {}, "OldPistol", true},
        {{"Pistol"}, {}, "pistol", false},
        {{"Pistol", "Knife"}, {}, "Knife", true},
        {{}, {"Clip"}, "RifleClip", false},
        {{"Pistol"}, {"Clip"}, "PistolClip", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        ZoneFixture f;
        SnapZone* zone = f.Zone();
        zone->OnlyAllowNames = c.only;
        zone->ExcludeTransformNames = c.exclude;
        Grabbable* item = f.Item(c.item);
        f.Frames(2);
        f.JustDropped(item);
        f.Frames(1);
        EXPECT_EQ(zone->HeldItem.Get() == item, c.taken);
    }
}

TEST(SnapZone, TakingTheItemOutRestoresItAndHonoursTheZoneRules) {
    ZoneFixture f;
    SnapZone* zone = f.Zone();
    // Two metres away, outside the trigger, and never marked as dropped, so only the handling of
    // StartingItem can bring it in.
    zone->StartingItem = f.Item("Item", {2.0f, 0.05f, 0.0f});
    Grabbable* item = zone->StartingItem.Get();
    Grabber* hand = f.Hand({0.5f, 1.0f, 0.0f});
    std::vector<Grabbable*> detached;
    zone->OnDetachEvent.AddListener([&](Grabbable* g) { detached.push_back(g); });
    f.Frames(2);
    ASSERT_EQ(zone->HeldItem.Get(), item) << "the starting item is moved in and snapped";

    // A toggle item stays for its first 0.1 s; a zone that may not lose it keeps it.
    zone->GrabEquipped(hand);
    EXPECT_EQ(zone->HeldItem.Get(), item);
    // Ten frames are about 0.14 s, which outlasts the 0.1 s stay. From here CanRemoveItem alone
    // decides, so the next refusal cannot be put down to the delay.
    f.Frames(10);
    zone->CanRemoveItem = false;
    zone->GrabEquipped(hand);
    EXPECT_EQ(zone->HeldItem.Get(), item);
    EXPECT_FALSE(hand->HoldingItem());

    zone->CanRemoveItem = true;
    zone->GrabEquipped(hand);
    EXPECT_FALSE(zone->HeldItem);
    // Exactly one entry: the two refused attempts before must not have raised the event.
    EXPECT_EQ(detached, std::vector<Grabbable*>{item});
    EXPECT_EQ(hand->HeldGrabbable.Get(), item);
    EXPECT_TRUE(item->BeingHeld);
    // No frame is stepped between the grab and these checks, so everything the zone had switched
    // off or changed must be undone within GrabEquipped itself.
    EXPECT_TRUE(item->Enabled());
    EXPECT_TRUE(CollidersOn(item));
    EXPECT_FALSE(item->GetComponent<engine::Rigidbody>()->IsKinematic());
    EXPECT_EQ(item->transform().LocalScale(), item->OriginalScale);
    EXPECT_EQ(item->transform().Parent(), nullptr);
    // It was 0.5 m from the hand: brought to it.
    EXPECT_EQ(item->transform().Position(), hand->transform().Position());
}

TEST(SnapZone, AZoneThatMayNotLoseItsItemTakesItBackWhenNoHandHoldsIt) {
    ZoneFixture f;
    SnapZone* zone = f.Zone();
    zone->CanDropItem = false;
    zone->StartingItem = f.Item();
    Grabbable* item = zone->StartingItem.Get();
    Grabber* hand = f.Hand({0.1f, 1.0f, 0.0f});
    f.Frames(10);
    zone->GrabEquipped(hand);
    ASSERT_EQ(hand->HeldGrabbable.Get(), item);
    // Far outside the trigger, so the ordinary fresh-drop path cannot explain the return; the zone
    // has to remember the item and fetch it.
    item->transform().SetPosition({3.0f, 1.0f, 0.0f});
    f.Frames(5);
    EXPECT_FALSE(zone->HeldItem) << "stays out while a hand holds it";
    item->DropItem(hand);
    f.Frames(1);
    EXPECT_EQ(zone->HeldItem.Get(), item);
    EXPECT_EQ(item->transform().Parent(), &zone->transform());

    // The kept item may go away for good; the zone goes on without it.
    zone->GrabEquipped(hand);
    // The frames after this let the destruction take effect and make the zone update with its item
    // gone.
    engine::Object::Destroy(&item->gameObject());
    f.Frames(3);
    EXPECT_FALSE(zone->HeldItem);
}

TEST(SnapZone, DuplicatingZoneLeavesACopyAndHandsOutTheItem) {
    ZoneFixture f;
    SnapZone* zone = f.Zone();
    zone->DuplicateItemOnGrab = true;
    zone->StartingItem = f.Item("Potion");
    Grabbable* item = zone->StartingItem.Get();
    // At 0.1 m the hand is near enough for the item to stay in place, unlike the hand 0.5 m away
    // in the removal test.
    Grabber* hand = f.Hand({0.1f, 1.0f, 0.0f});
    f.Frames(10);
    zone->GrabEquipped(hand);
    EXPECT_EQ(hand->HeldGrabbable.Get(), item);
    // Read before any frame passes: the copy must already be in the zone, and already frozen like
    // a snapped item, when GrabEquipped returns.
    Grabbable* copy = zone->HeldItem.Get();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, item);
    EXPECT_EQ(copy->gameObject().Name(), "Potion(Clone)");
    EXPECT_FALSE(copy->Enabled());
    EXPECT_TRUE(copy->GetComponent<engine::Rigidbody>()->IsKinematic());
    // Within 0.2 m of the hand: taken where it was.
    EXPECT_EQ(item->transform().Position(), zone->transform().Position());
}

TEST(SnapZone, AnUnparentedItemFollowsAMovingZoneEveryPhysicsStep) {
    ZoneFixture f;
    SnapZone* zone = f.Zone();
    zone->ParentObjectToSnapZone = false;
    zone->StartingItem = f.Item();
    Grabbable* item = zone->StartingItem.Get();
    f.Frames(2);
    ASSERT_EQ(zone->HeldItem.Get(), item);
    EXPECT_EQ(item->transform().Parent(), nullptr);
    // The zone moves 2 cm a frame and ends at x = 0.38. An item one step behind is then at 0.36, a
    // gap of 0.02 m, which the 0.021 m limit allows; two steps behind would fail.
    for (int i = 0; i < 20; ++i) {
        zone->transform().SetPosition({0.02f * static_cast<float>(i), 1.0f, 0.0f});
        f.Frames(1);
    }
    EXPECT_LT(Vector3::Distance(item->transform().Position(), zone->transform().Position()),
              0.021f);
    EXPECT_GT(item->transform().Position().x, 0.3f);
}

TEST(SnapZone, AnItemAlreadyUnderTheZoneIsHeldFrozenFromTheFirstFrame) {
    ZoneFixture f;
    SnapZone* zone = f.Zone();
    Grabbable* item = f.Item();
    item->transform().SetParent(&zone->transform(), true);
    // Set before the first frame, as if the item had been saved inside the zone, so the usual snap
    // that would freeze its body does not run.
    zone->HeldItem = item;
    std::vector<Grabbable*> snapped;
    zone->OnSnapEvent.AddListener([&](Grabbable* g) { snapped.push_back(g); });
    // Two seconds, far more than a free body needs to fall 1 m to the floor.
    f.Frames(144);
    EXPECT_TRUE(snapped.empty()) << "not snapped again";
    EXPECT_EQ(zone->HeldItem.Get(), item);
    EXPECT_TRUE(item->GetComponent<engine::Rigidbody>()->IsKinematic());
    EXPECT_NEAR(item->transform().Position().y, 1.0f, 1e-4f) << "it must not fall";
    // Released, it is a dynamic body again.
    zone->ReleaseAll();
    EXPECT_FALSE(item->GetComponent<engine::Rigidbody>()->IsKinematic());
}

TEST(SnapZone, AnItemInAnotherZoneStaysThere) {
    ZoneFixture f;
    SnapZone* first = f.Zone("First");
    // Only 0.1 m from the first zone, so the two triggers overlap and an item at the centre of the
    // first also lies within the second.
    SnapZone* second = f.Zone("Second", {0.0f, 1.0f, 0.1f});
    first->StartingItem = f.Item();
    Grabbable* item = first->StartingItem.Get();
    f.Frames(2);
    ASSERT_EQ(first->HeldItem.Get(), item);
    // Two ways of claiming an item held elsewhere: a direct request, and a HeldItem already set
    // when Start runs. Both must leave the second zone empty and the item's parent unchanged.
    second->GrabGrabbable(item);
    second->HeldItem = item;  // as an editor might have set it
    second->Start();
    f.Frames(3);
    EXPECT_FALSE(second->HeldItem);
    EXPECT_EQ(first->HeldItem.Get(), item);
    EXPECT_EQ(item->transform().Parent(), &first->transform());
}

TEST(SnapZone, ItemsWithoutRecordedCollidersAreHandledEveryFrame) {
    struct Case {
        const char* name;
        bool disableColliders;
        bool collider;
    };
    // In both cases the zone has no collider of the item to switch off, once by its setting and
    // once because there is none. Its upkeep of the item must not depend on having some.
    const Case cases[] = {{"colliders kept on", false, true}, {"no colliders", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZoneFixture f;
        SnapZone* zone = f.Zone();
        zone->DisableColliders = c.disableColliders;
        zone->StartingItem = f.Item("Item", {0.0f, 1.0f, 0.0f}, c.collider);
        Grabbable* item = zone->StartingItem.Get();
        f.Frames(5);
        ASSERT_EQ(zone->HeldItem.Get(), item);
        // Something switches the grabbable on again: the zone switches it off.
        item->SetEnabled(true);
        f.Frames(1);
        EXPECT_FALSE(item->Enabled());
        if (!c.disableColliders) {
            EXPECT_TRUE(CollidersOn(item));
        }
        zone->ReleaseAll();
        // A zone still looking after the item would switch it off again within these frames.
        f.Frames(2);
        EXPECT_TRUE(item->Enabled());
    }
}

TEST(SnapZone, AGrabbableZoneIsACandidateOnlyWhileItHoldsAnItem) {
    ZoneFixture f;
    SnapZone* zone = f.Zone();
    auto* zoneGrab = zone->gameObject().AddComponent<Grabbable>();
    zoneGrab->GrabPhysics = GrabPhysicsType::None;
    GameObject* handObject = f.world.Spawn("Volume");
    handObject->transform().SetPosition({0.0f, 1.0f, 0.0f});
    auto* volume = handObject->AddComponent<GrabbablesInTrigger>();
    f.Frames(1);
    // The volume's object has no collider of its own to detect anything, so the zone is entered as
    // a nearby grabbable by hand.
    volume->AddNearbyGrabbable(zone->GetComponent<engine::Collider>(), zoneGrab);
    f.Frames(1);
    EXPECT_FALSE(volume->ClosestGrabbable);
    // A direct call needs no recent drop. The frame after it lets the volume choose its closest
    // candidate again, now that the zone is filled.
    zone->GrabGrabbable(f.Item());
    f.Frames(1);
    EXPECT_EQ(volume->ClosestGrabbable.Get(), zoneGrab);
}

}  // namespace
}  // namespace Vexa
