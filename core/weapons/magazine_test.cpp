/*
 * Checks the magazine, the well, the ejector and the bullet insert against a real weapon component
 * in a stepped physics world. WellFixture builds a gun with a well under it, and Loose makes the
 * magazines and rounds. Enter or a direct OnTriggerEnter call stands for an object entering a
 * trigger, after which stepped frames let the well slide, lock or push. Results are read from
 * HeldMagazine, MagazineLocked, the weapon's bullet count and the body's velocity.
 */
#include "core/weapons/magazine.h"

#include <gtest/gtest.h>

#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/grab/grabber_area.h"
#include "core/input/input_bridge.h"
#include "core/weapons/raycast_weapon.h"
#include "engine/audio/audio_system.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics_test_support.h"
#include "engine/physics/rigidbody.h"

namespace Vexa {
namespace {

TEST(Magazine, ShowsOneGraphicPerBulletAndStaysWithinItsBounds) {
    engine::testing::PhysicsTestWorld world;
    // Objects made between BeginBatch and EndBatch have their fields set before Magazine::Awake
    // draws the first graphics.
    world.BeginBatch();
    engine::GameObject* go = world.Spawn("Clip");
    engine::GameObject* graphics = world.Spawn("Rounds");
    graphics->transform().SetParent(&go->transform(), false);
    for (int i = 0; i < 4; ++i)
        world.Spawn("Round")->transform().SetParent(&graphics->transform(), false);
    auto* m = go->AddComponent<Magazine>();
    m->MaxBulletCount = 4;
    m->CurrentBulletCount = 2;
    m->BulletGraphicsParent = &graphics->transform();
    world.EndBatch();
    auto shown = [&] {
        int n = 0;
        // ActiveSelf adds 1 for each child that is switched on.
        for (int i = 0; i < 4; ++i)
            n += graphics->transform().GetChild(i)->gameObject().ActiveSelf();
        return n;
    };
    EXPECT_EQ(shown(), 2);
    // One removal more than the 2 bullets present, so the last one meets an empty magazine.
    for (int i = 0; i < 3; ++i) m->RemoveBullet();
    EXPECT_EQ(m->CurrentBulletCount, 0);
    EXPECT_EQ(shown(), 0);
    // Six additions to a magazine of 4: the last two must change neither the count nor the
    // graphics.
    for (int i = 0; i < 6; ++i) m->AddBullet();
    EXPECT_EQ(m->CurrentBulletCount, 4);
    EXPECT_EQ(shown(), 4);
}

}  // namespace
}  // namespace Vexa

namespace Vexa {
namespace {

using engine::GameObject;
using engine::Vector3;

// A magazine gun with its well 0.1 m under the grip, and loose magazines and rounds.
class WellFixture {
public:
    explicit WellFixture(bool withArea = false) : world(72.0f) {
        world.MakeCurrent();
        // The bridge is switched off so that the input fields a test writes stay as written.
        InputBridge::Instance()->SetEnabled(false);
        world.BeginBatch();
        gunObject = world.Spawn("Gun");
        gunObject->transform().SetPosition({0, 1, 0});
        weapon = gunObject->AddComponent<RaycastWeapon>();
        weapon->ReloadMethod = ReloadMethodType::Magazine;
        GameObject* w = world.Spawn("Well");
        // The parent link must be there when MagazineSlide wakes, since that is when it looks for
        // its weapon; the area below likewise has to be a child by then.
        w->transform().SetParent(&gunObject->transform(), false);
        w->transform().SetLocalPosition({0, -0.1f, 0});
        auto* box = w->AddComponent<engine::BoxCollider>();
        box->SetIsTrigger(true);
        if (withArea) {
            GameObject* a = world.Spawn("Area");
            a->transform().SetParent(&w->transform(), false);
            area = a->AddComponent<GrabberArea>();
        }
        well = w->AddComponent<MagazineSlide>();
        well->ClipAttachSound = &attach;
        world.EndBatch();
        world.StepSeconds(1.1f);  // past a magazine's first second and the scene's start
    }
    // A negative number of rounds leaves out the Magazine component, which makes a plain grabbable
    // or a single round. Gravity is off, so the object stays where it was put.
    Grabbable* Loose(const char* name, Vector3 at, int rounds = 5) {
        world.BeginBatch();
        GameObject* go = world.Box(name, at, {0.03f, 0.1f, 0.05f}, true);
        go->GetComponent<engine::Rigidbody>()->SetUseGravity(false);
        auto* g = go->AddComponent<Grabbable>();
        if (rounds >= 0) go->AddComponent<Magazine>()->CurrentBulletCount = rounds;
        world.EndBatch();
        return g;
    }
    // Calls the handler directly, so the entry happens at this very point of the test and not when
    // physics reports an overlap.
    void Enter(MagazineSlide* into, Grabbable* g) {
        into->OnTriggerEnter(*g->GetComponent<engine::Collider>());
    }

    // Declared before the world, so it is destroyed after it; the well in that world refers to
    // this clip.
    engine::AudioClip attach{"Attach", 0.2f};
    engine::testing::PhysicsTestWorld world;
    GameObject* gunObject = nullptr;
    RaycastWeapon* weapon = nullptr;
    MagazineSlide* well = nullptr;
    GrabberArea* area = nullptr;
};

TEST(MagazineSlide, TakesAClipByNameSnapsItInAndEjectsIt) {
    WellFixture f;
    // "Mag" does not contain the default "Clip", so the well must leave it alone.
    Grabbable* wrong = f.Loose("Mag", {0, 0.85f, 0});
    f.Enter(f.well, wrong);
    EXPECT_FALSE(f.well->HeldMagazine);

    // The well is at y 0.9, so this clip enters 0.05 m below it, within the snap distance of
    // 0.075.
    Grabbable* clip = f.Loose("PistolClip", {0, 0.85f, 0});
    f.Enter(f.well, clip);
    ASSERT_EQ(f.well->HeldMagazine.Get(), clip);
    f.world.StepSeconds(0.2f);
    EXPECT_TRUE(f.well->MagazineLocked());
    // The count comes from the Magazine that Loose filled with 5 rounds.
    EXPECT_EQ(f.weapon->GetBulletCount(), 5);
    EXPECT_FALSE(clip->GetComponent<engine::Rigidbody>()) << "a snapped magazine has no body";
    EXPECT_EQ(engine::AudioSystem::Of(f.world).CountPlayed("Attach"), 1);
    f.world.StepFrames(3);  // following the well, with its body gone

    f.weapon->EjectMagazine();
    EXPECT_FALSE(f.well->HeldMagazine);
    EXPECT_EQ(f.weapon->GetBulletCount(), 0);
    f.world.StepFrames(2);
    auto* body = clip->GetComponent<engine::Rigidbody>();
    ASSERT_TRUE(body);
    // The default EjectForce of 1 and direction Down give -1 m/s, and with gravity off nothing
    // adds to it.
    EXPECT_NEAR(body->Velocity().y, -1.0f, 0.05f) << "pushed down along its -up axis";
    EXPECT_FALSE(clip->transform().Parent());

    // Back into the well at once: too soon after the eject.
    f.world.StepSeconds(0.1f);
    // Two frames at 72 per second and 0.1 s make about 0.13 s since the eject, less than the
    // interval of 0.2 s.
    f.Enter(f.well, clip);
    EXPECT_FALSE(f.well->HeldMagazine);
}

TEST(MagazineSlide, AnOpenHandInTheWellPullsTheMagazineOutOnlyFromAHeldGun) {
    WellFixture f(true);
    GrabberArea* area = f.area;
    GameObject* hand = f.world.Spawn("LeftHand");
    hand->transform().SetPosition({0, 0.9f, 0});
    hand->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    hand->AddComponent<engine::ConfigurableJoint>();
    auto* grabber = hand->AddComponent<Grabber>();
    grabber->HandSide = ControllerHandSide::Left;
    // The well of a gun lying on a table keeps its magazine.
    Grabbable* gun = f.gunObject->AddComponent<Grabbable>();
    // With AttachedWeapon set, the well also asks whether the gun is held; at this point it is
    // not.
    f.well->AttachedWeapon = gun;
    f.world.StepFrames(1);
    // The hand is entered in the area's list by the test itself, without waiting for an overlap.
    area->grabbersInArea.emplace_back(grabber);
    Grabbable* clip = f.Loose("Clip", {0, 0.9f, 0});
    f.Enter(f.well, clip);
    f.world.StepSeconds(0.2f);
    ASSERT_TRUE(f.well->MagazineLocked());

    InputBridge* input = InputBridge::Instance();
    // The flag stays set for the rest of the test, so the only thing that changes between the two
    // outcomes is whether the gun is held.
    input->LeftGripDown = true;
    input->LeftGrip = 1.0f;  // and keeps holding
    f.world.StepFrames(1);
    EXPECT_EQ(f.well->HeldMagazine.Get(), clip);
    Grabber* other = nullptr;
    {
        GameObject* r = f.world.Spawn("RightHand");
        r->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        r->AddComponent<engine::ConfigurableJoint>();
        other = r->AddComponent<Grabber>();
        other->HandSide = ControllerHandSide::Right;
    }
    f.world.StepFrames(1);
    // Once the right hand holds the gun, the same left grip pulls the clip out in the next frame.
    other->GrabGrabbable(gun);
    f.world.StepFrames(1);
    EXPECT_FALSE(f.well->HeldMagazine);
    // The clip goes straight from the well into the gripping hand.
    EXPECT_EQ(grabber->HeldGrabbable.Get(), clip);
    EXPECT_EQ(f.weapon->GetBulletCount(), 0);
}

// The lone well has no parent, so it finds no weapon. The clip starts 0.05 m below it, near enough
// to snap, and half a second is longer than a snap takes in the other tests.
TEST(MagazineSlide, AWellWithoutAWeaponNeverSnaps) {
    WellFixture f;
    GameObject* lone = f.world.Spawn("LoneWell");
    lone->transform().SetPosition({2, 1, 0});
    auto* well = lone->AddComponent<MagazineSlide>();
    well->ClipAttachSound = &f.attach;
    f.world.StepFrames(1);
    Grabbable* clip = f.Loose("Clip", {2, 0.95f, 0});
    f.Enter(well, clip);
    f.world.StepSeconds(0.5f);
    EXPECT_FALSE(well->MagazineLocked());
    EXPECT_EQ(engine::AudioSystem::Of(f.world).CountPlayed("Attach"), 0);
}

TEST(MagazineEjector, ANewMagazineDropsTheOldOneWithoutAPush) {
    WellFixture f;
    Grabbable* old = f.Loose("Clip", {0, 0.9f, 0});
    f.Enter(f.well, old);
    f.world.StepSeconds(0.2f);
    ASSERT_TRUE(f.well->MagazineLocked());
    auto* ejector = f.world.Spawn("Ejector")->AddComponent<MagazineEjector>();
    ejector->magazineSlide = f.well;
    // Without a Magazine component this object must not trigger the eject.
    Grabbable* noMagazine = f.Loose("Hand", {3, 1, 0}, -1);
    ejector->OnTriggerEnter(*noMagazine->GetComponent<engine::Collider>());
    EXPECT_TRUE(f.well->HeldMagazine);
    Grabbable* fresh = f.Loose("Clip2", {3, 1, 0});
    ejector->OnTriggerEnter(*fresh->GetComponent<engine::Collider>());
    EXPECT_FALSE(f.well->HeldMagazine);
    f.world.StepFrames(2);
    // An eject with EjectForce would show -1 m/s here; the ejector passes 0, and gravity is off.
    EXPECT_NEAR(old->GetComponent<engine::Rigidbody>()->Velocity().y, 0.0f, 1e-3f);
}

// The spare magazine starts with 3 rounds, so 4 afterwards means that it took the round.
// InfiniteAmmo uses up the round while its count stays at 999, and ManualClip goes from 0 to 1
// through the marker added under the gun.
TEST(BulletInsert, LoadsEachRoundIntoOnePlace) {
    struct Case {
        ReloadMethodType method;
        float internalAmmo;  // of 10
        bool withMagazine;
        int weaponAfter;  // GetBulletCount
        int magazineAfter;
        bool consumed;
    };
    const Case cases[] = {
        {ReloadMethodType::InternalAmmo, 4, false, 5, 3, true},
        {ReloadMethodType::InternalAmmo, 10, false, 10, 3, false},  // full: refused
        {ReloadMethodType::InternalAmmo, 10, true, 10, 4, true},    // the magazine takes it
        {ReloadMethodType::ManualClip, 0, true, 1, 3, true},        // the weapon took it alone
        {ReloadMethodType::InfiniteAmmo, 0, false, 999, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.method) << " " << c.internalAmmo);
        // Each case gets a new world, so no rounds or markers carry over.
        WellFixture f;
        f.weapon->ReloadMethod = c.method;
        f.weapon->InternalAmmo = c.internalAmmo;
        auto* insert = f.world.Spawn("Insert")->AddComponent<BulletInsert>();
        insert->Weapon = f.weapon;
        Grabbable* mag = f.Loose("SpareClip", {5, 1, 0}, 3);
        if (c.withMagazine) insert->magazine = mag->GetComponent<Magazine>();
        Grabbable* round = f.Loose("Bullet", {4, 1, 0}, -1);
        // The object may be destroyed below, so it is watched through a Ref, which then reads as
        // null; the plain pointer could not be tested.
        engine::Ref<GameObject> roundObject = &round->gameObject();
        insert->OnTriggerEnter(*round->GetComponent<engine::Collider>());
        // One frame lets the destruction take effect before the Ref is read.
        f.world.StepFrames(1);
        EXPECT_EQ(f.weapon->GetBulletCount(), c.weaponAfter);
        EXPECT_EQ(mag->GetComponent<Magazine>()->CurrentBulletCount, c.magazineAfter);
        EXPECT_EQ(!roundObject, c.consumed);
    }
}

}  // namespace
}  // namespace Vexa
