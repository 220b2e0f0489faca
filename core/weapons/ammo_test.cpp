/*
 * Tests the ammunition box and the two bullet displays with real grabbers in a physics world. The
 * fixture builds two hands with input switched off, and the tests put items into them by calling
 * the grabbers directly. A frame is stepped after each change of hands, because the box's
 * visibility and the labels are refreshed by per-frame methods. GetAmmo, GrabAmmo and AddAmmo are
 * called directly, and their effect is read from the stock counters.
 */
#include "core/weapons/ammo.h"

#include <gtest/gtest.h>

#include "core/grab/addons/ring_helper.h"
#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/input/input_bridge.h"
#include "core/weapons/magazine.h"
#include "core/weapons/raycast_weapon.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics_test_support.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/graphic.h"

namespace Vexa {
namespace {

using engine::GameObject;

// The world is made current before InputBridge::Instance() is called and the hands are spawned,
// and one frame is stepped at the end so that tests start with hands that have already been
// through a frame.
class AmmoFixture {
public:
    AmmoFixture() : world(72.0f) {
        world.MakeCurrent();
        // With the bridge disabled, grabs and releases in these tests come from direct calls and
        // not from controller input.
        InputBridge::Instance()->SetEnabled(false);
        left = Hand(ControllerHandSide::Left);
        right = Hand(ControllerHandSide::Right);
        world.StepFrames(1);
    }
    Grabber* Hand(ControllerHandSide side) {
        GameObject* go = world.Spawn(side == ControllerHandSide::Left ? "Left" : "Right");
        go->transform().SetPosition({side == ControllerHandSide::Left ? -0.3f : 0.3f, 1, 0});
        // Kinematic, so the hands stay where they are put and are not moved by gravity or by what
        // they hold.
        go->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        go->AddComponent<engine::ConfigurableJoint>();
        auto* g = go->AddComponent<Grabber>();
        g->HandSide = side;
        return g;
    }
    Grabbable* Item(const char* name) {
        // The body, the Grabbable and its settings are put together inside one batch, so the item
        // is fully configured when the batch ends.
        world.BeginBatch();
        GameObject* go = world.Spawn(name);
        // Far above the hands at height 1, and without gravity, so that items wait out of reach
        // until a test grabs them.
        go->transform().SetPosition({0, 500, 0});
        go->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
        auto* g = go->AddComponent<Grabbable>();
        g->GrabPhysics = GrabPhysicsType::Kinematic;
        // No button is held in these tests; a toggled item stays in the hand until TryRelease is
        // called.
        g->Grabtype = HoldType::Toggle;
        world.EndBatch();
        return g;
    }
    engine::testing::PhysicsTestWorld world;
    Grabber* left = nullptr;
    Grabber* right = nullptr;
};

TEST(AmmoDispenser, HandsOutTheKindOfTheHeldGunFromItsStock) {
    struct Case {
        const char* leftGun;
        const char* rightGun;
        int pistolStock;
        const char* handedOut;  // template name, or nullptr
        bool shown;
    };
    // The guns' names choose the kind, and the templates' names tell which one came out.
    // "RiflePistol" matches two kinds at once, so only the search order decides. In the third row
    // the box stays visible with no pistol magazines left, since its visibility depends on the
    // held gun and not on the stock.
    const Case cases[] = {
        {"RiflePistol", nullptr, 5, "RifleMag", true},  // rifles come before pistols
        {"Pistol", "Shotgun", 5, "Shell", true},        // shells first, whichever hand
        {nullptr, "Pistol", 0, nullptr, true},          // out of pistol magazines
        {nullptr, "Crate", 5, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handedOut ? c.handedOut : "none");
        AmmoFixture f;
        GameObject* box = f.world.Spawn("Box");
        auto* d = f.world.Spawn("Dispenser")->AddComponent<AmmoDispenser>();
        d->AmmoDispenserObject = box;
        d->LeftGrabber = f.left;
        d->RightGrabber = f.right;
        d->PistolClip = &f.Item("PistolMag")->gameObject();
        d->RifleClip = &f.Item("RifleMag")->gameObject();
        d->ShotgunShell = &f.Item("Shell")->gameObject();
        d->CurrentPistolClips = c.pistolStock;
        if (c.leftGun) f.left->GrabGrabbable(f.Item(c.leftGun));
        if (c.rightGun) f.right->GrabGrabbable(f.Item(c.rightGun));
        // The box starts out active and is switched by Update, so a frame has to pass before its
        // state means anything.
        f.world.StepFrames(1);
        EXPECT_EQ(box->ActiveSelf(), c.shown);
        // The sum over all kinds is compared, so taking from a second counter as well would show
        // up. It must drop by one when something is handed out and stay the same otherwise.
        const int stock = d->CurrentPistolClips + d->CurrentRifleClips + d->CurrentShotgunShells;
        const GameObject* out = d->GetAmmo();
        EXPECT_EQ(out ? out->Name() : "", c.handedOut ? c.handedOut : "");
        EXPECT_EQ(d->CurrentPistolClips + d->CurrentRifleClips + d->CurrentShotgunShells,
                  stock - (out ? 1 : 0));
    }
}

TEST(AmmoDispenser, GrabAmmoPutsAFreshRinglessMagazineInTheHand) {
    AmmoFixture f;
    auto* d = f.world.Spawn("Dispenser")->AddComponent<AmmoDispenser>();
    d->RightGrabber = f.right;
    Grabbable* clip = f.Item("PistolMag");
    // Gives the template a ring helper, so that its absence on the copy shows it was removed on
    // the way to the hand.
    clip->gameObject().AddComponent<GrabbableRingHelper>();
    d->PistolClip = &clip->gameObject();
    f.right->GrabGrabbable(f.Item("Pistol"));
    f.world.StepFrames(1);
    // The left hand grabs while the right holds the pistol: the kind comes from the gun, the item
    // goes to the hand that asked.
    d->GrabAmmo(f.left);
    f.world.StepFrames(1);
    const Grabbable* inHand = f.left->HeldGrabbable.Get();
    ASSERT_TRUE(inHand);
    // The suffix shows that the hand holds a copy and not the template, and the stock has gone
    // from 5 to 4.
    EXPECT_EQ(inHand->gameObject().Name(), "PistolMag(Clone)");
    EXPECT_FALSE(inHand->GetComponent<GrabbableRingHelper>());
    EXPECT_EQ(d->CurrentPistolClips, 4);

    struct Case {
        const char* name;
        int pistol, rifle, shells;
    };
    for (const Case& c : {Case{"Pistol mag", 5, 5, 30}, Case{"RifleClip", 4, 4, 30},
                          Case{"ShotgunShell", 4, 5, 31}, Case{"Crate", 4, 5, 30}}) {
        // Reset for each row, so that the rows do not build on one another: "ShotgunShell" takes
        // the shells from 30 to 31, and "Crate" matches no kind and leaves all three as they were.
        d->CurrentPistolClips = 4;
        d->CurrentRifleClips = 5;
        d->CurrentShotgunShells = 30;
        d->AddAmmo(c.name);
        EXPECT_EQ(d->CurrentPistolClips, c.pistol) << c.name;
        EXPECT_EQ(d->CurrentRifleClips, c.rifle) << c.name << ": a rifle magazine lowers it";
        EXPECT_EQ(d->CurrentShotgunShells, c.shells) << c.name;
    }
}

TEST(AmmoDisplays, ShowTheHeldAndTheDesignatedWeapon) {
    AmmoFixture f;
    GameObject* ui = f.world.Spawn("Label");
    auto* label = ui->AddComponent<engine::Text>();
    auto* held = f.world.Spawn("Held")->AddComponent<HeldAmmoDisplay>();
    held->LeftGrabber = f.left;
    held->RightGrabber = f.right;
    held->AmmoDisplayText = label;

    Grabbable* infinite = f.Item("Blaster");
    infinite->gameObject().AddComponent<RaycastWeapon>();
    Grabbable* rifle = f.Item("Rifle");
    auto* rifleWeapon = rifle->gameObject().AddComponent<RaycastWeapon>();
    rifleWeapon->ReloadMethod = ReloadMethodType::Magazine;
    auto* mag = f.world.Spawn("Clip")->AddComponent<Magazine>();
    mag->MaxBulletCount = 15;
    // Empty on purpose: with a maximum of 15, a count of 0 must still be shown as a number and not
    // as dashes.
    mag->CurrentBulletCount = 0;
    rifleWeapon->OnAttachedAmmo(mag);

    f.left->GrabGrabbable(infinite);
    f.world.StepFrames(1);
    // The right hand is empty here, so the display falls through to the weapon in the left. It has
    // no magazine attached and reports 999 for both numbers.
    EXPECT_EQ(label->GetText(), "999 / 999");
    f.right->GrabGrabbable(rifle);
    f.world.StepFrames(1);
    EXPECT_EQ(label->GetText(), "0 / 15") << "the right hand's weapon wins";
    // Both hands must let go: after releasing only the right, the display would fall back to the
    // left hand's weapon.
    f.left->TryRelease();
    f.right->TryRelease();
    f.world.StepFrames(1);
    EXPECT_EQ(label->GetText(), "-- / --");

    GameObject* other = f.world.Spawn("Label2");
    auto* chamberLabel = other->AddComponent<engine::Text>();
    auto* display = f.world.Spawn("Display")->AddComponent<AmmoDisplay>();
    // The rifle is no longer held at this point; this display follows the weapon assigned to it,
    // whether or not it is in a hand.
    display->Weapon = rifleWeapon;
    display->AmmoLabel = chamberLabel;
    mag->CurrentBulletCount = 5;
    rifleWeapon->BulletInChamber = true;
    f.world.StepFrames(1);
    // The chambered round is shown by itself and the magazine's 5 are not changed by it.
    EXPECT_EQ(chamberLabel->GetText(), "1 / 5");
}

}  // namespace
}  // namespace Vexa
