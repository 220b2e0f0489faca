/*
 * Exercises Revolver and WeaponSpinner in a simulated physics world by calling their input methods
 * directly, stepping time and reading back transforms and state. RevolverFixture builds a gun with
 * an arm, a cylinder on that arm and trigger wells on the cylinder; the tests then open, close,
 * fire, load and empty it. Swings and spins run over several frames, so a test has to step the
 * world between a toggle and the check of its result. The setups switch InputBridge off and leave
 * button and trigger events to the tests' own calls.
 */
#include "core/weapons/revolver.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/input/input_bridge.h"
#include "core/weapons/magazine.h"
#include "core/weapons/raycast_weapon.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics_test_support.h"
#include "engine/physics/rigidbody.h"
#include "engine/xr/xr_runtime.h"

namespace Vexa {
namespace {

using engine::GameObject;

// Euler angles read back in the range 0 to 360, so an arm swung to -90 reads as 270. Taking 360
// off values above 180 gives -90 again and lets the tests compare signed angles.
float SignedZ(const engine::Transform& t) {
    const float z = t.LocalEulerAngles().z;
    return z > 180.0f ? z - 360.0f : z;
}

// A revolver lying still, its arm swung to `armZ`, with one well per chamber on the cylinder.
class RevolverFixture {
public:
    explicit RevolverFixture(int chambers = 6, float armZ = 0.0f) : world(72.0f) {
        world.MakeCurrent();
        InputBridge::Instance()->SetEnabled(false);
        world.BeginBatch();
        gun = world.Spawn("Revolver");
        gun->transform().SetPosition({0, 1, 0});
        gun->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
        gun->AddComponent<Grabbable>();
        weapon = gun->AddComponent<RaycastWeapon>();
        weapon->ReloadMethod = ReloadMethodType::ManualClip;
        arm = world.Spawn("Arm");
        arm->transform().SetParent(&gun->transform(), false);
        // The angle is set before the Revolver is added, because the revolver judges from its
        // arm's starting pose whether it begins open.
        arm->transform().SetLocalEulerAngles({0, 0, armZ});
        cylinder = world.Spawn("Cylinder");
        cylinder->transform().SetParent(&arm->transform(), false);
        for (int i = 0; i < chambers; ++i) {
            GameObject* w = world.Spawn("Chamber");
            w->transform().SetParent(&cylinder->transform(), false);
            w->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
            wells.push_back(w->AddComponent<MagazineSlide>());
        }
        // BulletInserts stays empty here, so the tests that expect the wells to react rely on the
        // revolver finding them by itself.
        revolver = gun->AddComponent<Revolver>();
        revolver->CylinderArm = &arm->transform();
        revolver->CylinderTransform = &cylinder->transform();
        world.EndBatch();
        world.StepSeconds(1.1f);
    }
    // Long enough for a swing either way at the default speeds: 90 degrees take 0.25 s to open at
    // 360 degrees per second and 0.125 s to close at 720.
    void Swing() { world.StepSeconds(0.5f); }
    // A cartridge snapped into a well: live with an active Bullet inside, spent without.
    void Load(MagazineSlide* well, bool live) {
        world.BeginBatch();
        GameObject* c =
            world.Box("Clip", well->transform().Position(), {0.01f, 0.01f, 0.03f}, true);
        c->GetComponent<engine::Rigidbody>()->SetUseGravity(false);
        auto* g = c->AddComponent<Grabbable>();
        GameObject* round = world.Spawn("Round");
        round->transform().SetParent(&c->transform(), false);
        round->AddComponent<Bullet>();
        // A spent cartridge still has its Bullet component; the inactive object is what makes it
        // count as spent.
        round->SetActive(live);
        world.EndBatch();
        // The well's trigger callback is called by hand, so loading does not depend on the physics
        // step reporting the overlap.
        well->OnTriggerEnter(*g->GetComponent<engine::Collider>());
    }

    // Owns the simulation the raw pointers below refer to; they are valid for as long as the
    // fixture lives.
    engine::testing::PhysicsTestWorld world;
    GameObject* gun = nullptr;
    GameObject* arm = nullptr;
    GameObject* cylinder = nullptr;
    RaycastWeapon* weapon = nullptr;
    Revolver* revolver = nullptr;
    std::vector<MagazineSlide*> wells;
};

TEST(Revolver, OpensAndClosesByItsArmsSwingAboutZ) {
    RevolverFixture f;
    EXPECT_FALSE(f.revolver->CylinderOpen());
    f.revolver->ToggleSpindle();
    // One frame turns the arm about 5 of its 90 degrees (360 / 72), so the swing is still under
    // way and the button press below arrives in the middle of it.
    f.world.StepFrames(1);
    EXPECT_TRUE(f.revolver->CylinderBusy());
    f.revolver->OnButton2Down();  // ignored during a swing
    f.Swing();
    EXPECT_TRUE(f.revolver->CylinderOpen());
    EXPECT_FLOAT_EQ(SignedZ(f.arm->transform()), -90.0f);
    EXPECT_TRUE(f.weapon->SafetyOn) << "an open revolver cannot fire";
    EXPECT_TRUE(f.wells[0]->CanGrabMagazine);

    f.revolver->ToggleSpindle();
    f.Swing();
    EXPECT_FALSE(f.revolver->CylinderOpen());
    EXPECT_NEAR(SignedZ(f.arm->transform()), 0.0f, 1e-3f);
    EXPECT_FALSE(f.weapon->SafetyOn);
    EXPECT_FALSE(f.wells[0]->CanGrabMagazine);

    // A revolver whose arm starts swung out starts open, and closes from there.
    RevolverFixture open(6, -90.0f);
    // Checked before the first toggle: the open state comes from the starting pose, so the toggle
    // below has to close the cylinder.
    EXPECT_TRUE(open.revolver->CylinderOpen());
    open.revolver->ToggleSpindle();
    open.Swing();
    EXPECT_FALSE(open.revolver->CylinderOpen());
}

// The open cylinder closes at the first frame in which the holding hand's tested spin is at most
// FlickCloseMagnitude (10): a signed test, so a turn the other way closes it too.
TEST(Revolver, TheOpenCylinderClosesAtTheFirstFrameTheTestedSpinIsAtMostTen) {
    struct Case {
        bool aboutX;
        engine::Vector3 spin;
        bool closes;
    };
    // The pairs sit on both sides of the limit: 10.5 keeps the cylinder open, exactly 10 closes
    // it. A spin of 40 about x closes it when z is tested, because z is then 0, and the last case
    // closes on x = 10 although z is 40.
    for (const Case c : {Case{false, {0, 0, 10.5f}, false}, Case{false, {0, 0, 10}, true},
                         Case{false, {0, 0, -40}, true}, Case{false, {40, 0, 0}, true},
                         Case{true, {10.5f, 0, 0}, false}, Case{true, {10, 0, 40}, true}}) {
        SCOPED_TRACE(testing::Message() << (c.aboutX ? "x " : "z ") << c.spin.x << " " << c.spin.z);
        RevolverFixture f;
        f.revolver->UseAngularXForFlickClose = c.aboutX;
        auto& runtime = engine::XRRuntime::Of(f.world);
        const std::uint64_t controller =
            runtime.ConnectDevice(engine::XRDeviceDescription::Controller(
                engine::InputDeviceCharacteristics::Right, "Right Controller", "Vexa"));
        runtime.ApplyPendingChanges();
        // The spin is fed in as a feature of a simulated right controller, which matches the side
        // of the grabber below.
        runtime.SetFeatureValue(controller, engine::FeatureUsages::deviceAngularVelocity, c.spin);
        GameObject* hand = f.world.Spawn("Hand");
        hand->transform().SetPosition({0, 1, 0});
        hand->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        hand->AddComponent<engine::ConfigurableJoint>();
        auto* grabber = hand->AddComponent<Grabber>();
        grabber->HandSide = ControllerHandSide::Right;
        f.world.StepFrames(1);
        auto* held = f.gun->GetComponent<Grabbable>();
        held->Grabtype = HoldType::Toggle;  // held without the grip, which the test leaves alone
        held->GrabPhysics = GrabPhysicsType::Kinematic;
        grabber->GrabGrabbable(held);
        ASSERT_TRUE(held->BeingHeld);
        f.revolver->ToggleSpindle();
        // Stops at the first frame that reports the cylinder open, so the single step after the
        // loop is the first one in which the flick test can act. The limit of 60 frames, about
        // 0.83 s, is well above the 0.25 s swing and keeps a stuck cylinder from hanging the test.
        for (int i = 0; i < 60 && !f.revolver->CylinderOpen(); ++i) f.world.StepFrames(1);
        ASSERT_TRUE(f.revolver->CylinderOpen());
        f.world.StepFrames(1);
        // Busy after that one frame means a closing swing has begun; the cylinder reports closed
        // later, once the swing is over.
        EXPECT_EQ(f.revolver->CylinderBusy(), c.closes);
        if (c.aboutX) {
            EXPECT_EQ(f.revolver->MagnitudeShower, c.spin.x);
        }
        f.world.StepSeconds(0.3f);
        EXPECT_EQ(f.revolver->CylinderOpen(), !c.closes);
    }
}

TEST(Revolver, EachShotTurnsTheCylinderOneChamber) {
    // The step is a whole number of degrees: 360 / 6 is 60, while 360 / 7 is about 51.43 and the
    // cylinder is expected to turn 51.
    for (const auto& [chambers, step] : {std::pair{6, 60.0f}, std::pair{7, 51.0f}}) {
        SCOPED_TRACE(chambers);
        RevolverFixture f(chambers);
        f.revolver->OnTrigger(0.0f);
        f.weapon->Shoot();
        EXPECT_EQ(f.revolver->CurrentChamber(), 1);
        f.world.StepSeconds(0.3f);
        f.revolver->OnTrigger(0.0f);  // re-armed
        f.revolver->OnTrigger(0.0f);
        EXPECT_NEAR(SignedZ(f.cylinder->transform()), step, 1e-3f);
        f.revolver->OnTrigger(0.5f);  // the pull turns it toward the next chamber
        // Half a pull adds half a step to the current chamber's angle: 60 + 30 = 90 for six
        // chambers, 51 + 25.5 = 76.5 for seven.
        EXPECT_NEAR(SignedZ(f.cylinder->transform()), step * 1.5f, 1e-3f);
    }
}

TEST(Revolver, LoadsEachChamberAndOpeningEjectsOnlyTheSpentOnes) {
    RevolverFixture f;
    f.revolver->AutoEjectEmptyShells = true;
    f.revolver->ToggleSpindle();
    f.Swing();
    f.revolver->ToggleSpindle();
    f.Swing();
    // Wells 0 and 1 get spent cartridges and wells 2 to 5 live ones. The cylinder is closed again
    // by now, so the ejection checked below comes from the next opening.
    for (std::size_t i = 0; i < f.wells.size(); ++i) f.Load(f.wells[i], i >= 2);
    f.world.StepSeconds(0.2f);
    int loaded = 0;
    for (MagazineSlide* w : f.wells) loaded += w->MagazineLocked();
    EXPECT_EQ(loaded, 6);
    // All six wells hold a cartridge, but the bullet count takes in just the four live ones.
    EXPECT_EQ(f.weapon->GetBulletCount(), 4);

    f.revolver->ToggleSpindle();
    f.Swing();
    int held = 0;
    for (MagazineSlide* w : f.wells) held += static_cast<bool>(w->HeldMagazine);
    EXPECT_EQ(held, 4) << "the two spent cartridges fell out";
    f.revolver->OnButton1Down();  // on the open cylinder: everything out
    held = 0;
    for (MagazineSlide* w : f.wells) held += static_cast<bool>(w->HeldMagazine);
    EXPECT_EQ(held, 0);
}

TEST(WeaponSpinner, OneTurnEndingAtRest) {
    engine::testing::PhysicsTestWorld world(72.0f);
    world.MakeCurrent();
    InputBridge::Instance()->SetEnabled(false);
    GameObject* gun = world.Spawn("Gun");
    gun->AddComponent<Grabbable>();
    GameObject* graphics = world.Spawn("Graphics");
    graphics->transform().SetParent(&gun->transform(), false);
    auto* spinner = gun->AddComponent<WeaponSpinner>();
    spinner->GraphicsTransform = &graphics->transform();
    world.StepFrames(1);
    spinner->OnButton1Down();
    // Ten frames at 720 degrees per second make about 100 degrees, so the graphics are visibly
    // turned and the spin is unfinished. The whole turn takes 0.5 s, which the 0.6 s below covers.
    world.StepFrames(10);
    EXPECT_TRUE(spinner->IsSpinning());
    EXPECT_NE(graphics->transform().LocalRotation(), engine::Quaternion::identity);
    world.StepSeconds(0.6f);
    EXPECT_FALSE(spinner->IsSpinning());
    // Compared without a tolerance: the turn has to end exactly at zero, so that repeated spins
    // leave no angle behind.
    EXPECT_EQ(graphics->transform().LocalEulerAngles(), engine::Vector3::zero);
}

}  // namespace
}  // namespace Vexa
