/*
 * Tests WeaponSlide on a gun in a simulated physics world, reading back its position, the charges
 * it causes, the weapon's ammunition and the sounds played. SlideFixture builds the gun with a
 * slide child, and the grab physics given to it decides who moves the slide: with None the slide's
 * own script does, with Kinematic the test places it through SlideTo. Hands are added per test,
 * and since slide sounds need a held gun or slide, the tests that count sounds grab the gun first.
 */
#include "core/weapons/weapon_slide.h"

#include <gtest/gtest.h>

#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/input/input_bridge.h"
#include "core/rig/player_teleport.h"
#include "core/weapons/raycast_weapon.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics_test_support.h"
#include "engine/physics/rigidbody.h"

namespace Vexa {
namespace {

using engine::GameObject;

// A held-or-lying gun with a slide child that carries its own Grabbable.
class SlideFixture {
public:
    explicit SlideFixture(GrabPhysicsType slidePhysics, bool slideBody = false) : world(72.0f) {
        world.MakeCurrent();
        InputBridge::Instance()->SetEnabled(false);
        world.BeginBatch();
        GameObject* go = world.Spawn("Gun");
        go->transform().SetPosition({0, 1, 0});
        go->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
        go->AddComponent<engine::BoxCollider>()->SetSize({0.05f, 0.1f, 0.2f});
        gun = go->AddComponent<Grabbable>();
        gun->GrabPhysics = GrabPhysicsType::Kinematic;
        gun->Grabtype = HoldType::Toggle;
        GameObject* s = world.Spawn("Slide");
        s->transform().SetParent(&go->transform(), false);
        if (slideBody) {
            auto* b = s->AddComponent<engine::Rigidbody>();
            // Differs from both the 0.0001 kg of an unheld gun's slide and WeaponSlide's default
            // initialMass of 1, so a restored mass can be told from either.
            b->SetMass(0.5f);
            b->SetIsKinematic(true);
        }
        slideGrab = s->AddComponent<Grabbable>();
        slideGrab->GrabPhysics = slidePhysics;
        slideGrab->GrabMechanic = GrabMechanicType::Precise;
        slideGrab->Grabtype = HoldType::Toggle;
        slide = s->AddComponent<WeaponSlide>();
        slide->LockedBackSound = &lockClip;
        slide->SlideReleaseSound = &releaseClip;
        // WeaponSlide::Start looks for the RaycastWeapon on the parent, so the weapon has to be
        // there before Start runs, although it is added after the slide.
        weapon = go->AddComponent<RaycastWeapon>();
        weapon->ReloadMethod = ReloadMethodType::InternalAmmo;
        weapon->InternalAmmo = 5;
        weapon->MustChamberRounds = true;
        weapon->onWeaponChargedEvent.AddListener([this] { ++charges; });
        world.EndBatch();
        world.StepFrames(1);
    }
    // The time scale is global, so it is put back to normal for the tests that follow.
    ~SlideFixture() { engine::Time::SetTimeScale(1.0f); }

    Grabber* Hand(ControllerHandSide side, engine::Vector3 at = {0, 1, 0}) {
        GameObject* go = world.Spawn(side == ControllerHandSide::Left ? "Left" : "Right");
        go->transform().SetPosition(at);
        go->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        go->AddComponent<engine::ConfigurableJoint>();
        auto* g = go->AddComponent<Grabber>();
        g->HandSide = side;
        return g;
    }
    // The frame step lets Update see the new position, so afterwards z may already be clamped or
    // pinned.
    void SlideTo(float z) {
        slide->transform().SetLocalPosition({0, 0, z});
        world.StepFrames(1);
    }
    int Played(const char* clip) { return engine::AudioSystem::Of(world).CountPlayed(clip); }
    float Z() const { return slide->transform().LocalPosition().z; }

    // Declared before the world and therefore destroyed after it, because the slide points at
    // these clips.
    engine::AudioClip lockClip{"Lock", 0.2f}, releaseClip{"Release", 0.2f};
    engine::testing::PhysicsTestWorld world;
    Grabbable* gun = nullptr;
    Grabbable* slideGrab = nullptr;
    WeaponSlide* slide = nullptr;
    RaycastWeapon* weapon = nullptr;
    int charges = 0;
};

TEST(WeaponSlide, AFullPullChargesOnceAndOnlyTheFrontArmsTheNext) {
    // Kinematic grab physics: what moves the slide is outside it, as the grab joint would be.
    SlideFixture f(GrabPhysicsType::Kinematic);
    struct Step {
        float z;
        int charges;
    };
    // Going past the rear to -0.05 charges once. Moving to -0.025 and back to -0.03 adds nothing,
    // as the slide has not been at the front. Even -0.001 falls short of it; 0.01 reaches it and
    // arms the slide, so the last pull makes the second charge.
    const Step steps[] = {{-0.01f, 0},  {-0.05f, 1}, {-0.025f, 1}, {-0.03f, 1},
                          {-0.001f, 1}, {0.01f, 1},  {-0.03f, 2}};
    for (const Step& s : steps) {
        f.SlideTo(s.z);
        EXPECT_EQ(f.charges, s.charges) << "at " << s.z;
    }
    EXPECT_EQ(f.Z(), -0.03f) << "held to its limits";
    EXPECT_TRUE(f.weapon->BulletInChamber);
    // The first pull takes the count from 5 to 4; the second ejects that round and chambers
    // another, leaving 3.
    EXPECT_EQ(f.weapon->InternalAmmo, 3) << "the second pull threw the first round out";
}

TEST(WeaponSlide, BlowbackTravelsBackWaitsAndReturnsWithoutCharging) {
    SlideFixture f(GrabPhysicsType::None);
    f.slide->BlowbackSlide();
    const float start = engine::Time::CurrentTime();
    // -1 means not seen yet. A slide that misses the rear leaves both at -1, and the check on
    // leftRear then fails.
    float reachedRear = -1, leftRear = -1;
    for (int i = 0; i < 72; ++i) {
        f.world.StepFrames(1);
        const float t = engine::Time::CurrentTime() - start;
        if (reachedRear < 0 && f.Z() <= -0.03f) reachedRear = t;
        if (reachedRear >= 0 && leftRear < 0 && f.Z() > -0.03f) leftRear = t;
    }
    // 0.03 m at 10 m/s takes a frame; the rear holds until 0.1 s; back at 5 m/s.
    EXPECT_LE(reachedRear, 1.5f / 72.0f);
    EXPECT_GE(leftRear, 0.1f);
    EXPECT_EQ(f.Z(), 0.0f);
    EXPECT_FALSE(f.slide->doingBlowBack);
    EXPECT_EQ(f.charges, 0);
    // The slide has been at the rear without counting as pulled, so it is still armed for a pull
    // by hand.
    EXPECT_TRUE(f.slide->SlideReady());
}

TEST(WeaponSlide, LockAndReleaseSoundOnceAndReleasingUnlockedDoesNothing) {
    SlideFixture f(GrabPhysicsType::Kinematic);
    Grabber* hand = f.Hand(ControllerHandSide::Right);
    f.world.StepFrames(1);
    // Sounds play while the gun or slide is held, so the counts below need this grab.
    hand->GrabGrabbable(f.gun);
    // The slide is not locked yet, so this must neither charge the weapon nor play the release
    // sound.
    f.slide->UnlockBack();
    EXPECT_EQ(f.charges, 0);
    EXPECT_FALSE(f.weapon->BulletInChamber);
    f.slide->LockBack();
    f.slide->LockBack();
    EXPECT_EQ(f.Played("Lock"), 1);
    f.weapon->UnlockSlide();  // the weapon's release input
    // The weapon's release has already unlocked the slide, so this second call must leave the
    // counts at 1.
    f.slide->UnlockBack();
    EXPECT_EQ(f.Played("Release"), 1);
    EXPECT_EQ(f.charges, 1);
    EXPECT_TRUE(f.weapon->BulletInChamber);
}

TEST(WeaponSlide, GrabbingALockedSlideChambersOneRoundAndLosesNone) {
    SlideFixture f(GrabPhysicsType::None);
    f.weapon->MustChamberRounds = false;
    f.weapon->AutoChamberRounds = false;
    Grabber* right = f.Hand(ControllerHandSide::Right);
    // The hand stays behind the gun: the slide it holds stays at the rear.
    Grabber* left = f.Hand(ControllerHandSide::Left, {0, 1, -0.2f});
    f.world.StepFrames(1);
    right->GrabGrabbable(f.gun);
    f.weapon->Shoot();
    ASSERT_TRUE(f.slide->LockedBack);
    ASSERT_TRUE(f.weapon->EmptyBulletInChamber);
    f.world.StepFrames(2);
    EXPECT_EQ(f.Z(), -0.03f) << "pinned at the rear";

    left->GrabGrabbable(f.slideGrab);
    // For these frames the slide is unlocked but still at the rear. Were it armed, the rear check
    // would charge again and throw out the round just chambered.
    f.world.StepFrames(10);
    EXPECT_FALSE(f.slide->LockedBack);
    EXPECT_EQ(f.Played("Release"), 1);
    EXPECT_TRUE(f.weapon->BulletInChamber);
    EXPECT_FALSE(f.weapon->EmptyBulletInChamber);
    EXPECT_EQ(f.weapon->InternalAmmo, 4) << "one round chambered, none thrown out";
    EXPECT_EQ(f.charges, 1);
}

TEST(WeaponSlide, TeleportKeepsItsPlaceAndMassFollowsTheGunsHold) {
    // The slide needs its own body for both halves of the test: it carries the mass, and without
    // it WeaponSlide::Start drops the teleport events.
    SlideFixture f(GrabPhysicsType::Kinematic, true);
    auto* body = f.slide->GetComponent<engine::Rigidbody>();
    f.world.StepFrames(1);
    EXPECT_FLOAT_EQ(body->Mass(), 0.0001f);
    Grabber* hand = f.Hand(ControllerHandSide::Right);
    f.world.StepFrames(1);
    hand->GrabGrabbable(f.gun);
    f.world.StepFrames(1);
    EXPECT_FLOAT_EQ(body->Mass(), 0.5f);

    f.SlideTo(-0.01f);
    PlayerTeleport::OnBeforeTeleport.Invoke();
    // Stands in for a teleport shifting the slide: Update has to put it back to the -0.01 stored
    // when the hold began.
    f.SlideTo(-0.02f);
    PlayerTeleport::OnAfterTeleport.Invoke();
    // Still within the 0.2 s that the hold outlasts the teleport, so this move is undone too.
    // After a further 0.25 s the same move is kept.
    f.SlideTo(-0.02f);
    EXPECT_EQ(f.Z(), -0.01f);
    f.world.StepSeconds(0.25f);
    f.SlideTo(-0.02f);
    EXPECT_EQ(f.Z(), -0.02f);
}

}  // namespace
}  // namespace Vexa
