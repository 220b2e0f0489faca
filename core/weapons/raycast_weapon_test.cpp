/*
 * Runs a real gun in a small simulated world to check its firing rate, damage, recoil, ammunition
 * counts and slide. Each test builds a WeaponFixture, configures the gun through Gun, then drives
 * the trigger hook with Pull, calls Shoot directly, or writes input values that reach the gun
 * through a grabbing hand. Results come back through shotTimes, target health, body movement and
 * the weapon's own state. Between direct shots the tests wait 0.3 s, longer than the default
 * FiringRate of 0.2 s, so the rate limit doesn't decide the outcome.
 */
#include "core/weapons/raycast_weapon.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/damage/damageable.h"
#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/input/input_bridge.h"
#include "core/weapons/magazine.h"
#include "core/weapons/projectile.h"
#include "core/weapons/weapon_slide.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics_test_support.h"
#include "engine/physics/rigidbody.h"

namespace Vexa {
namespace {

using engine::GameObject;
using engine::Vector3;

// A gun at the origin pointing along +z, hands beside it and a bridge whose values the tests
// write themselves.
class WeaponFixture {
public:
    explicit WeaponFixture(float rate = 72.0f) : world(rate) {
        // Made current first, because the bridge's Instance and the static Time calls take no
        // world argument and so depend on which world is current.
        world.MakeCurrent();
        input = InputBridge::Instance();
        // Disabled so that its own update can't overwrite the triggers and buttons a test has set;
        // a test must also clear them itself.
        input->SetEnabled(false);
    }
    // The time scale is static and outlives the world, so a test that slows time would otherwise
    // slow the ones after it.
    ~WeaponFixture() { engine::Time::SetTimeScale(1.0f); }

    // Builds the whole gun inside one batch and runs `setup` before the batch ends, so the
    // configuration stands before the first frame is stepped. `setup` is a plain function pointer:
    // only a lambda without captures converts to it, and per-case values have to be set on the
    // returned weapon.
    RaycastWeapon* Gun(void (*setup)(RaycastWeapon&) = nullptr, bool withSlide = false) {
        world.BeginBatch();
        GameObject* go = world.Spawn("Gun");
        go->transform().SetPosition({0, 1, 0});
        body = go->AddComponent<engine::Rigidbody>();
        // Without gravity an unheld gun stays at its height, so any velocity a test reads comes
        // from the shot.
        body->SetUseGravity(false);
        go->AddComponent<engine::BoxCollider>()->SetSize({0.05f, 0.1f, 0.2f});
        grabbable = go->AddComponent<Grabbable>();
        grabbable->GrabPhysics = GrabPhysicsType::Kinematic;
        grabbable->GrabMechanic = GrabMechanicType::Precise;
        // With a toggle hold the gun stays in the hand although the tests never write a grip
        // value.
        grabbable->Grabtype = HoldType::Toggle;
        grabbable->SecondaryGrabBehavior = OtherGrabBehavior::DualGrab;
        muzzle = world.Spawn("Muzzle");
        muzzle->transform().SetParent(&go->transform(), false);
        muzzle->transform().SetLocalPosition({0, 0, 0.15f});
        // `slide` stays null unless the test asks for one, so only tests that pass true may read
        // it.
        if (withSlide) {
            GameObject* s = world.Spawn("Slide");
            s->transform().SetParent(&go->transform(), false);
            slide = s->AddComponent<WeaponSlide>();
        }
        auto* w = go->AddComponent<RaycastWeapon>();
        w->MuzzlePointTransform = &muzzle->transform();
        w->ValidLayers = engine::LayerMask::kEverything;
        // The listener captures the fixture, so the fixture must stay in place while its gun can
        // fire.
        w->onShootEvent.AddListener([this] { shotTimes.push_back(engine::Time::CurrentTime()); });
        if (setup) setup(*w);
        world.EndBatch();
        world.StepFrames(1);
        return w;
    }
    // The hand is a kinematic body with a joint, 0.1 m to its side of the gun. A test steps a
    // frame after creating hands and before grabbing with them.
    Grabber* Hand(ControllerHandSide side) {
        GameObject* go = world.Spawn(side == ControllerHandSide::Left ? "Left" : "Right");
        go->transform().SetPosition({side == ControllerHandSide::Left ? -0.1f : 0.1f, 1, 0});
        go->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        go->AddComponent<engine::ConfigurableJoint>();
        auto* g = go->AddComponent<Grabber>();
        g->HandSide = side;
        return g;
    }
    // A fixed box 0.2 m thick centred at `z`, so its near face is at z - 0.1 on the gun's line of
    // fire.
    Damageable* Target(const char* name, float z, int layer = 0) {
        GameObject* go = world.Box(name, {0, 1, z}, {1, 1, 0.2f}, false);
        go->SetLayer(layer);
        auto* d = go->AddComponent<Damageable>();
        // Keeps the object alive at zero health, so the returned pointer stays usable for the
        // checks.
        d->DestroyOnDeath = false;
        return d;
    }
    // Frames with the weapon's trigger hook at `value`, as a held gun hears it.
    void Pull(RaycastWeapon* w, float value, int frames) {
        // One call, then one frame: the hook counts once a frame, so a second call before the step
        // would be ignored. With nobody holding the gun, `value` is used as given.
        for (int i = 0; i < frames; ++i) {
            w->OnTrigger(value);
            world.StepFrames(1);
        }
    }

    engine::testing::PhysicsTestWorld world;
    InputBridge* input = nullptr;
    // The world owns the objects behind these pointers. Gun fills them in, and they are null until
    // then.
    engine::Rigidbody* body = nullptr;
    Grabbable* grabbable = nullptr;
    GameObject* muzzle = nullptr;
    WeaponSlide* slide = nullptr;
    std::vector<float> shotTimes;
};

// The expected interval is the default FiringRate of 0.2 s at normal speed and the default
// SlowMoRateOfFire of 0.3 s at half speed, both measured in game time. Two frame rates show that
// the spacing doesn't depend on the step.
TEST(RaycastWeapon, AutomaticFiresAtMostOncePerIntervalOfGameTime) {
    struct Case {
        float rate;
        float timeScale;
        float interval;
    };
    for (const Case c :
         {Case{72, 1, 0.2f}, Case{90, 1, 0.2f}, Case{72, 0.5f, 0.3f}, Case{90, 0.5f, 0.3f}}) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz at " << c.timeScale);
        WeaponFixture f(c.rate);
        RaycastWeapon* w = f.Gun([](RaycastWeapon& g) { g.FiringMethod = FiringType::Automatic; });
        engine::Time::SetTimeScale(c.timeScale);
        const float start = engine::Time::CurrentTime();
        while (engine::Time::CurrentTime() - start < 2.0f) f.Pull(w, 1.0f, 1);
        // With fewer than two shots the loop below would have no gap to compare and would pass
        // without testing anything.
        ASSERT_GE(f.shotTimes.size(), 2u);
        for (std::size_t i = 1; i < f.shotTimes.size(); ++i)
            EXPECT_GE(f.shotTimes[i] - f.shotTimes[i - 1], c.interval - 1e-4f);
        // The next frame after the interval fires: no shot is lost to more than a frame.
        const float frame = c.timeScale / c.rate;
        // Waiting for a frame boundary adds at most one frame per shot. At 72 Hz and normal speed
        // that is 2 / (0.2 + 0.0139) = 9.35, so at least 10 shots; at half speed it is 2 / (0.3 +
        // 0.0069) = 6.5, so at least 7.
        EXPECT_GE(static_cast<float>(f.shotTimes.size()), 2.0f / (c.interval + frame));
    }
}

TEST(RaycastWeapon, SemiFiresOncePerPullAndOnlyThePrimaryHandsTriggerCounts) {
    WeaponFixture f;
    f.Gun();
    Grabber* right = f.Hand(ControllerHandSide::Right);
    Grabber* left = f.Hand(ControllerHandSide::Left);
    f.world.StepFrames(1);
    // The right hand grabs first and so becomes the primary one, which the assertion below
    // confirms before the trigger checks rely on it.
    right->GrabGrabbable(f.grabbable);
    left->GrabGrabbable(f.grabbable);
    ASSERT_TRUE(f.grabbable->BeingHeldWithTwoHands());
    ASSERT_EQ(f.grabbable->GetPrimaryGrabber(), right);

    // The support hand's idle trigger neither re-arms the gun nor fires it.
    f.input->RightTrigger = 1.0f;
    f.input->LeftTrigger = 0.0f;
    // A full second is five firing intervals, so only the missing re-arm can hold the count at
    // one.
    f.world.StepSeconds(1.0f);
    EXPECT_EQ(f.shotTimes.size(), 1u);
    f.input->RightTrigger = 0.6f;  // between the thresholds: still not re-armed
    f.world.StepSeconds(0.5f);
    EXPECT_EQ(f.shotTimes.size(), 1u);
    // Releasing the primary trigger re-arms the gun, while the support hand's full pull in the
    // same period must not fire it.
    f.input->RightTrigger = 0.0f;
    f.input->LeftTrigger = 1.0f;
    f.world.StepSeconds(0.5f);
    EXPECT_EQ(f.shotTimes.size(), 1u);
    f.input->RightTrigger = 1.0f;
    f.world.StepSeconds(0.5f);
    EXPECT_EQ(f.shotTimes.size(), 2u);
}

TEST(RaycastWeapon, HitscanDamagesTheFirstColliderOnItsLayersAndPushesBodies) {
    WeaponFixture f;
    // The mask 1 << 8 holds layer 8 alone, so the ray passes through the nearer screen on layer 9
    // and stops at the first target, which drops from 100 to 75 by the default Damage of 25.
    RaycastWeapon* w = f.Gun([](RaycastWeapon& g) { g.ValidLayers = 1 << 8; });
    Damageable* screen = f.Target("Screen", 2, 9);  // not on the weapon's layers
    Damageable* first = f.Target("First", 4, 8);
    Damageable* second = f.Target("Second", 6, 8);
    float dealt = 0;
    w->onDealtDamageEvent.AddListener([&](float d) { dealt += d; });
    f.world.StepFrames(1);
    w->Shoot();
    EXPECT_EQ(screen->Health, 100);
    EXPECT_EQ(first->Health, 75);
    EXPECT_EQ(second->Health, 100);
    EXPECT_EQ(dealt, 25);

    // Only the collider's own object is searched; a body takes the impact force.
    GameObject* crate = f.world.Box("Crate", {0, 1, 3}, {0.5f, 0.5f, 0.5f}, true);
    // The crate's near face is at z = 2.75, in front of the first target at 3.9, so it takes the
    // second shot and the target's health stays at 75. The Damageable sits on the crate's parent
    // and must not be found.
    crate->SetLayer(8);
    crate->GetComponent<engine::Rigidbody>()->SetUseGravity(false);
    GameObject* part = f.world.Spawn("Owner");
    crate->transform().SetParent(&part->transform(), true);
    part->AddComponent<Damageable>();
    f.world.StepSeconds(0.3f);
    w->Shoot();
    // The push shows in the body's velocity only after a physics step.
    f.world.StepFrames(1);
    EXPECT_EQ(part->GetComponent<Damageable>()->Health, 100);
    EXPECT_EQ(first->Health, 75);
    EXPECT_GT(crate->GetComponent<engine::Rigidbody>()->Velocity().z, 0.1f);
}

TEST(RaycastWeapon, RecoilKicksAlongTheMuzzleAxesAndZeroRequestsNothing) {
    WeaponFixture f;
    RaycastWeapon* w = f.Gun([](RaycastWeapon& g) { g.RecoilForce = {0, 0.5f, -1}; });
    // Turning the muzzle by 90 degrees about y points its forward along world +x, so the local
    // recoil (0, 0.5, -1) becomes (-1, 0.5, 0) in world space. Recoil taken along the gun's own
    // axes would show up in z instead.
    f.muzzle->transform().SetLocalRotation(engine::Quaternion::Euler(0, 90, 0));
    w->Shoot();
    f.world.StepFrames(1);
    const Vector3 v = f.body->Velocity();
    EXPECT_NEAR(v.x, -1.0f, 1e-3f);  // the muzzle's back is world -x
    EXPECT_NEAR(v.y, 0.5f, 1e-3f);

    WeaponFixture still;
    RaycastWeapon* quiet = still.Gun();
    quiet->Shoot();
    still.world.StepFrames(1);
    EXPECT_EQ(still.body->Velocity(), Vector3::zero);
}

// A gun held by the hand's joint: the shot relaxes the joint's spring and kicks the body, and the
// spring brings it back to the hand.
TEST(RaycastWeapon, RecoilMovesTheHeldGunAndItSettlesBackInTheHand) {
    WeaponFixture f;
    RaycastWeapon* w = f.Gun([](RaycastWeapon& g) { g.RecoilForce = {0, 1, -2}; });
    f.grabbable->GrabPhysics = GrabPhysicsType::PhysicsJoint;
    Grabber* right = f.Hand(ControllerHandSide::Right);
    f.world.StepFrames(1);
    right->GrabGrabbable(f.grabbable);
    // Lets the joint settle first, so `rest` is the held position and not a point on the way into
    // the hand.
    f.world.StepSeconds(0.5f);
    const Vector3 rest = f.body->transform().Position();
    w->Shoot();
    EXPECT_GT(f.grabbable->requestSpringTime(), engine::Time::CurrentTime());
    // Unhindered, three frames at 72 Hz would carry the gun 2 * 3 / 72 = 0.083 m back and 0.042 m
    // up; the limits below are much lower to leave room for the joint's pull.
    f.world.StepFrames(3);
    const Vector3 kicked = f.body->transform().Position() - rest;
    EXPECT_LT(kicked.z, -0.01f) << "thrown back along the muzzle";
    EXPECT_GT(kicked.y, 0.005f) << "and up";
    // Longer than the default RecoilDuration of 0.3 s, so the spring has its strength back and
    // time to settle the gun.
    f.world.StepSeconds(1.0f);
    EXPECT_TRUE(f.grabbable->BeingHeld);
    EXPECT_LT(Vector3::Distance(f.body->transform().Position(), rest), 0.002f);
    EXPECT_LT(f.body->Velocity().Magnitude(), 0.01f);
}

TEST(RaycastWeapon, EachReloadMethodCountsRemovesAndRunsDry) {
    struct Case {
        ReloadMethodType method;
        int count;  // before the first shot
        int shots;  // that fire before the gun runs dry (cut at 12)
    };
    // All ammunition sources are filled at once with different amounts: 3 loose rounds, 4
    // internal, 5 in the magazine. A method that counted or consumed the wrong source would
    // therefore give a wrong number.
    for (const Case c :
         {Case{ReloadMethodType::InfiniteAmmo, 999, 12}, Case{ReloadMethodType::ManualClip, 3, 3},
          Case{ReloadMethodType::InternalAmmo, 4, 4}, Case{ReloadMethodType::Magazine, 5, 5}}) {
        SCOPED_TRACE(static_cast<int>(c.method));
        WeaponFixture f;
        RaycastWeapon* w = f.Gun([](RaycastWeapon& g) { g.InternalAmmo = 4; });
        w->ReloadMethod = c.method;
        for (int i = 0; i < 3; ++i) {
            GameObject* b = f.world.Spawn("Round");
            b->transform().SetParent(&w->transform(), false);
            b->AddComponent<Bullet>();
        }
        GameObject* mag = f.world.Spawn("Clip");
        auto* m = mag->AddComponent<Magazine>();
        m->CurrentBulletCount = 5;
        w->OnAttachedAmmo(m);
        int empties = 0;
        w->onPlayedEmptyShotEvent.AddListener([&] { ++empties; });
        f.world.StepFrames(1);
        EXPECT_EQ(w->GetBulletCount(), c.count);
        for (int i = 0; i < 12; ++i) {
            // Twenty frames at 72 Hz last 0.28 s, past the 0.2 s firing interval, so the next pull
            // is never refused for coming too early. The single frame at zero re-arms the gun.
            f.Pull(w, 1.0f, 20);
            f.Pull(w, 0.0f, 1);
        }
        EXPECT_EQ(static_cast<int>(f.shotTimes.size()), c.shots);
        // Three manual rounds leave 12 - 3 = 9 dry pulls. The hook runs on 20 frames of each pull,
        // so a sound per frame would give far more.
        EXPECT_EQ(empties, c.shots < 12 ? 12 - c.shots : 0) << "one dry fire per pull";
        EXPECT_EQ(w->GetBulletCount(), c.method == ReloadMethodType::InfiniteAmmo ? 999 : 0);
    }
}

TEST(RaycastWeapon, InternalAmmoReloadsFromTheHoldingHandsButton) {
    WeaponFixture f;
    RaycastWeapon* w = f.Gun([](RaycastWeapon& g) {
        g.ReloadMethod = ReloadMethodType::InternalAmmo;
        g.MustChamberRounds = true;
        g.BulletInChamber = true;
    });
    Grabber* right = f.Hand(ControllerHandSide::Right);
    f.world.StepFrames(1);
    right->GrabGrabbable(f.grabbable);
    EXPECT_EQ(w->GetBulletCount(), 0) << "the chamber never counts for internal ammunition";
    // Button 2 of the right hand, the default ReloadInput. The flag is up for exactly one frame,
    // as a press would be, and has to be lowered by hand. The reload fills InternalAmmo from 0 to
    // the default maximum of 10.
    f.input->BButtonDown = true;
    f.world.StepFrames(1);
    f.input->BButtonDown = false;
    EXPECT_EQ(w->GetBulletCount(), 10);
}

TEST(RaycastWeapon, LastMagazineRoundLocksTheSlideAndItsReleaseChambers) {
    WeaponFixture f;
    RaycastWeapon* w = f.Gun(
        [](RaycastWeapon& g) {
            g.ReloadMethod = ReloadMethodType::Magazine;
            g.MustChamberRounds = true;
        },
        true);
    auto* m = f.world.Spawn("Clip")->AddComponent<Magazine>();
    m->CurrentBulletCount = 2;
    w->OnAttachedAmmo(m);
    // Charging moves one of the two rounds into the chamber, and the count stays 2 because the
    // chambered round is included.
    w->OnWeaponCharged(true);  // a first pull of the slide chambers a round
    EXPECT_TRUE(w->BulletInChamber);
    EXPECT_EQ(w->GetBulletCount(), 2);
    w->Shoot();
    EXPECT_FALSE(f.slide->LockedBack);
    f.world.StepSeconds(0.3f);
    w->Shoot();
    EXPECT_FALSE(w->BulletInChamber);
    EXPECT_TRUE(f.slide->LockedBack);
    // Waits out the firing interval, so it is the locked slide that stops the third shot.
    f.world.StepSeconds(0.3f);
    w->Shoot();  // locked back: nothing fires
    EXPECT_EQ(f.shotTimes.size(), 2u);

    // Refills the magazine in place; the release then takes one round from it into the chamber, 3
    // to 2.
    m->CurrentBulletCount = 3;
    w->UnlockSlide();
    EXPECT_FALSE(f.slide->LockedBack);
    EXPECT_TRUE(w->BulletInChamber);
    EXPECT_EQ(m->CurrentBulletCount, 2);
}

TEST(RaycastWeapon, WithoutAutoChamberingTheReleaseThrowsTheCasingAndChambersOneRound) {
    WeaponFixture f;
    RaycastWeapon* w = f.Gun(
        [](RaycastWeapon& g) {
            g.ReloadMethod = ReloadMethodType::InternalAmmo;
            g.InternalAmmo = 5;
            g.AutoChamberRounds = false;
        },
        true);
    GameObject* casing = f.world.Spawn("Casing");
    // The template is parked far above the scene, without gravity, so it neither falls nor touches
    // anything.
    casing->transform().SetPosition({0, 500, 0});
    casing->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
    GameObject* eject = f.world.Spawn("EjectPoint");
    w->BulletCasingPrefab = casing;
    w->EjectPointTransform = &eject->transform();
    w->Shoot();
    EXPECT_TRUE(w->EmptyBulletInChamber);
    EXPECT_TRUE(f.slide->LockedBack);
    w->UnlockSlide();
    EXPECT_TRUE(w->BulletInChamber);
    EXPECT_FALSE(w->EmptyBulletInChamber) << "the chamber never holds a casing and a round";
    // One shot and one release together use up one round, 5 to 4.
    EXPECT_EQ(w->InternalAmmo, 4);
    int casings = 0;
    // Instances carry the "(Clone)" suffix, so the template itself isn't counted.
    for (const engine::Rigidbody* b : engine::FindObjectsOfType<engine::Rigidbody>())
        if (b->gameObject().Name() == "Casing(Clone)") ++casings;
    EXPECT_EQ(casings, 1);
    // The next pull throws the round out as the Part says, and chambers the one after it.
    w->OnWeaponCharged(true);
    EXPECT_TRUE(w->BulletInChamber);
    EXPECT_EQ(w->InternalAmmo, 3);
}

TEST(RaycastWeapon, SlowMotionShotsAreRaycastBullets) {
    WeaponFixture f;
    RaycastWeapon* w = f.Gun();
    GameObject* round = f.world.Ball("Round", {0, 500, 0}, 0.02f, true);
    round->GetComponent<engine::Rigidbody>()->SetUseGravity(false);
    round->AddComponent<Projectile>();
    w->ProjectilePrefab = round;
    Damageable* target = f.Target("Target", 3);
    // Slow time alone switches the shot from a ray to a body here: FireProjectileInSlowMo is on by
    // default and AlwaysFireProjectile is off.
    engine::Time::SetTimeScale(0.5f);
    w->Shoot();
    f.world.StepFrames(1);
    std::vector<Projectile*> flying;
    // The height test leaves out the template parked at y = 500.
    for (Projectile* p : engine::FindObjectsOfType<Projectile>())
        if (p->transform().Position().y < 100) flying.push_back(p);
    ASSERT_EQ(flying.size(), 1u);
    // Slightly under the default ShotForce of 10, to allow for a first step of flight.
    EXPECT_GT(flying[0]->GetComponent<engine::Rigidbody>()->Velocity().z, 9.0f);
    f.world.StepSeconds(1.0f);
    EXPECT_EQ(target->Health, 75) << "the shot flew into the target as a body";
}

}  // namespace
}  // namespace Vexa
