/*
 * Checks the three zone helpers in a small physics world stepped at 72 frames per second. The
 * fixture builds zones, items and hands, and the tests then grab, drop and snap by direct calls
 * and look at the result after a counted number of frames. The frame counts follow from the
 * helpers' default delay and speed, so a change to those defaults or to the frame rate means
 * working them out again.
 */
#include "core/grab/snap_zone_helpers.h"

#include <gtest/gtest.h>

#include "core/grab/grabbable.h"
#include "core/grab/grabbables_in_trigger.h"
#include "core/grab/grabber.h"
#include "core/grab/snap_zone.h"
#include "core/input/input_bridge.h"
#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_test_support.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace Vexa {
namespace {

using engine::GameObject;
using engine::Vector3;

// A zone at 1 m, items that fly or are held, and the player's two hands.
class HelperFixture {
public:
    HelperFixture() {
        world.MakeCurrent();
        // The tests work the hands through GrabGrabbable and DropItem, so the input bridge is
        // switched off to stay out of their way.
        InputBridge::Instance()->SetEnabled(false);
    }
    // The trigger reaches 0.1 m from the centre on each side, so items placed metres away are no
    // candidates. SnapZone looks for the GrabbablesInTrigger on its own object.
    SnapZone* Zone(Vector3 at = {0.0f, 1.0f, 0.0f}) {
        GameObject* go = world.Spawn("Zone");
        go->transform().SetPosition(at);
        auto* trigger = go->AddComponent<engine::BoxCollider>();
        trigger->SetSize({0.2f, 0.2f, 0.2f});
        trigger->SetIsTrigger(true);
        go->AddComponent<GrabbablesInTrigger>();
        return go->AddComponent<SnapZone>();
    }
    // Without gravity a loose item stays where the test puts it. With body false it has a collider
    // but no rigid body, which exercises the helpers' branches for a missing one.
    Grabbable* Item(const char* name, Vector3 at, bool body = true) {
        GameObject* go = world.Spawn(name);
        go->transform().SetPosition(at);
        if (body) go->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
        go->AddComponent<engine::BoxCollider>()->SetSize({0.1f, 0.1f, 0.1f});
        auto* g = go->AddComponent<Grabbable>();
        g->GrabPhysics = GrabPhysicsType::None;
        g->Grabtype = HoldType::Toggle;
        return g;
    }
    // The player with a left and a right hand.
    Grabber* Hand(ControllerHandSide side) {
        // Both hands hang under one object tagged Player, which is how SnapZonePreview finds them.
        // Create them before the first frame, because its Start searches just once.
        if (!player) {
            player = world.Spawn("Player");
            player->SetTag("Player");
        }
        GameObject* go = world.Spawn(side == ControllerHandSide::Left ? "Left" : "Right");
        go->transform().SetParent(&player->transform(), false);
        auto* g = go->AddComponent<Grabber>();
        g->HandSide = side;
        return g;
    }
    void Frames(int n = 1) { world.StepFrames(n); }

    engine::testing::PhysicsTestWorld world{72.0f};
    GameObject* player = nullptr;
};

TEST(ReturnToSnapZone, WaitsThenFliesHomeAtItsSpeedAndSnaps) {
    HelperFixture f;
    SnapZone* zone = f.Zone();
    Grabbable* item = f.Item("Item", {1.0f, 1.0f, 0.0f});
    // Kept still by physics so only the return moves it.
    item->GetComponent<engine::Rigidbody>()->SetUseGravity(true);
    // Gravity is on so that the test can see it go off and come back; being kinematic keeps the
    // item from falling meanwhile.
    item->GetComponent<engine::Rigidbody>()->SetIsKinematic(true);
    item->gameObject().AddComponent<ReturnToSnapZone>()->ReturnTo = zone;
    const float step = 15.0f / 72.0f;
    f.Frames(7);  // 0.097 s without a hand: still waiting
    EXPECT_EQ(item->transform().Position(), Vector3(1.0f, 1.0f, 0.0f));
    // The eighth frame brings the wait to 8/72, about 0.111 s, past the 0.1 s delay, so the first
    // step is taken in it.
    f.Frames(1);
    EXPECT_NEAR(item->transform().Position().x, 1.0f - step, 1e-4f);
    EXPECT_FALSE(item->GetComponent<engine::Rigidbody>()->UseGravity());
    // Five steps of 0.208 m cover the distance of 1 m. After four the item is still about 0.17 m
    // away, beyond SnapDistance; the fifth ends at the zone and snaps.
    f.Frames(4);
    EXPECT_EQ(zone->HeldItem.Get(), item);
    EXPECT_TRUE(item->GetComponent<engine::Rigidbody>()->UseGravity()) << "given back";
}

TEST(ReturnToSnapZone, StopsWhereItIsWhenTheZoneFillsAndCopesWithoutABody) {
    HelperFixture f;
    SnapZone* zone = f.Zone();
    Grabbable* item = f.Item("Item", {2.0f, 1.0f, 0.0f});
    item->GetComponent<engine::Rigidbody>()->SetUseGravity(true);
    item->GetComponent<engine::Rigidbody>()->SetIsKinematic(true);
    item->gameObject().AddComponent<ReturnToSnapZone>()->ReturnTo = zone;
    // No rigid body: it flies all the same.
    Grabbable* bare = f.Item("Bare", {-1.0f, 1.0f, 0.0f}, false);
    bare->gameObject().AddComponent<ReturnToSnapZone>()->ReturnTo = zone;
    // Three steps, in frames 8 to 10, cover 0.625 m: the item is near x = 1.375 and the bare one
    // near x = -0.375, both still on their way when the zone fills.
    f.Frames(10);
    zone->GrabGrabbable(f.Item("Other", {0.0f, 1.0f, 0.0f}));
    const Vector3 stopped = item->transform().Position();
    const Vector3 bareStopped = bare->transform().Position();
    // Long enough for both to have arrived if they had kept flying: the bare one needs five steps
    // in all, the other ten.
    f.Frames(10);
    EXPECT_EQ(item->transform().Position(), stopped);
    EXPECT_EQ(bare->transform().Position(), bareStopped);
    EXPECT_LT(stopped.x, 2.0f);
    EXPECT_GT(bareStopped.x, -1.0f);
    EXPECT_FALSE(item->GetComponent<engine::Rigidbody>()->UseGravity()) << "off until a snap";
}

TEST(SnapZonePreview, ShowsWhileTheZoneIsEmptyAndAHandHoldsAMatch) {
    struct Case {
        const char* prefix;
        const char* held;
        bool mustHoldOther;
        bool shows;
    };
    // The rows cover a name that begins with the prefix, one that merely contains it, an empty
    // prefix, and a match held back because the second grabbable is in no hand.
    const Case cases[] = {
        {"Pistol", "PistolLong", false, true},
        {"Pistol", "OldPistol", false, false},
        {"", "Anything", false, true},
        {"Pistol", "Pistol", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        // A new world for each row, so no zone, hand or item carries over.
        HelperFixture f;
        SnapZone* zone = f.Zone();
        GameObject* previewer = f.world.Spawn("Preview");
        // The preview finds its zone by searching its parents, so it has to hang under the zone.
        previewer->transform().SetParent(&zone->transform(), false);
        GameObject* ghost = f.world.Spawn("Ghost");
        ghost->SetActive(false);
        auto* preview = previewer->AddComponent<SnapZonePreview>();
        preview->ObjectPrefix = c.prefix;
        preview->PreviewObject = ghost;
        if (c.mustHoldOther) preview->OtherGrabbableMustBeGrabbed = f.Item("Grip", {5, 0, 0});
        f.Hand(ControllerHandSide::Left);
        Grabber* right = f.Hand(ControllerHandSide::Right);
        Grabbable* item = f.Item(c.held, {3.0f, 1.0f, 0.0f});
        // Runs Start, which finds the hands, and shows that empty hands leave the ghost hidden.
        f.Frames(1);
        EXPECT_FALSE(ghost->ActiveSelf());
        right->GrabGrabbable(item);
        f.Frames(1);
        EXPECT_EQ(ghost->ActiveSelf(), c.shows);
        // Filled directly, while the matching item is still in the hand, so the zone's HeldItem is
        // what hides the ghost.
        zone->GrabGrabbable(f.Item("Filler", {0, 1, 0}));
        f.Frames(1);
        EXPECT_FALSE(ghost->ActiveSelf()) << "hidden once the zone holds something";
    }
}

TEST(SnapZonePreview, AnUnsetPreviewObjectIsSkipped) {
    HelperFixture f;
    SnapZone* zone = f.Zone();
    zone->gameObject().AddComponent<SnapZonePreview>();
    Grabber* right = f.Hand(ControllerHandSide::Right);
    f.Frames(1);
    right->GrabGrabbable(f.Item("Item", {3, 1, 0}));
    // The wanted state differs from previewActive_ in each of these frames, so the null test on
    // the preview object is reached every time.
    f.Frames(2);  // a match to show, and nothing to show it on
    EXPECT_EQ(right->HeldGrabbable.Get()->gameObject().Name(), "Item");
}

TEST(SnapZoneRingHelper, TurnsValidOnTheFirstCandidateFrameAndBackAtTheSnap) {
    HelperFixture f;
    SnapZone* zone = f.Zone();
    GameObject* ringObject = f.world.Spawn("Ring");
    auto* scaler = ringObject->AddComponent<engine::CanvasScaler>();
    auto* label = ringObject->AddComponent<engine::Text>();
    auto* ring = ringObject->AddComponent<SnapZoneRingHelper>();
    ring->Snap = zone;
    Grabber* right = f.Hand(ControllerHandSide::Right);
    // Put there once the first 0.1 s are over, when it no longer counts as just dropped.
    f.Frames(10);
    Grabbable* item = f.Item("Item", {0.0f, 1.0f, 0.0f});
    // The item lies inside the trigger, but it is neither held nor freshly dropped, so the zone
    // does not offer it as a candidate.
    f.Frames(2);
    EXPECT_EQ(label->Color(), ring->RestingColor);
    right->GrabGrabbable(item);  // a held item inside the zone waits as its candidate
    f.Frames(1);
    EXPECT_EQ(label->Color(), ring->ValidSnapColor);
    EXPECT_LT(scaler->DynamicPixelsPerUnit(), 1000.0f);
    // One frame later the drop is about 0.014 s old, well within MaxDropTime, so the zone snaps
    // the item, and the ring must already rest in that same frame.
    item->DropItem(right);
    f.Frames(1);
    EXPECT_EQ(zone->HeldItem.Get(), item);
    EXPECT_EQ(label->Color(), ring->RestingColor);

    // A ring without a zone rests; one without a scaler or a label still follows its zone.
    ring->Snap = nullptr;
    auto* bare = f.world.Spawn("Bare")->AddComponent<SnapZoneRingHelper>();
    // Set before the next frame, because Start takes the trigger from Snap.
    bare->Snap = zone;
    zone->ReleaseAll();
    // Back in the hand at the emptied zone, the item is a candidate again, which gives the bare
    // ring something to report.
    right->GrabGrabbable(item);
    f.Frames(1);
    // Ready() is checked in place of the colour, since the bare ring has no label to read.
    EXPECT_FALSE(ring->Ready());
    EXPECT_TRUE(bare->Ready());
}

}  // namespace
}  // namespace Vexa
