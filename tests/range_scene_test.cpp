#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/weapons/bullet_hole.h"
#include "core/weapons/magazine.h"
#include "core/weapons/raycast_weapon.h"
#include "core/weapons/revolver.h"
#include "core/weapons/weapon_slide.h"
#include "engine/input/input_script.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/test_world.h"
#include "engine/ui/graphic.h"
#include "tests/scripted_run.h"

namespace {

using engine::Vector3;

TEST(RangeScripts, EachFiresReloadsAndEmptiesItsWeaponTheSameEveryTime) {
    struct Case {
        const char* script;
        std::vector<std::pair<const char*, int>> lines;  // each line and how often it appears
    };
    const std::vector<Case> cases = {
        // A chambered round and eight in the magazine, a dry click, a fresh magazine from the
        // box, the slide released onto its first round, three more.
        {"RangePistol",
         {{"Pistol fired", 12},
          {"PistolTarget hit", 12},
          {"Pistol clicked empty", 1},
          {"Pistol magazine out", 1},
          {"A magazine from the ammunition box", 1},
          {"Pistol loaded", 2},
          {"Pistol chambered a round", 1}}},
        // Twenty rounds in one burst, one click, a fresh magazine, a half-second burst.
        {"RangeRifle",
         {{"Rifle fired", 25},
          {"RifleTarget hit", 25},
          {"Rifle clicked empty", 1},
          {"Rifle magazine out", 1},
          {"A magazine from the ammunition box", 1},
          {"Rifle loaded", 2}}},
        // Six chambers, a click, six spent cases out, two loose rounds in, two shots, a click.
        {"RangeRevolver",
         {{"Revolver fired", 8},
          {"RevolverCrate hit", 8},
          {"Revolver clicked empty", 2},
          {"Revolver cartridge out", 6},
          {"Revolver chamber loaded", 8}}},
        // One blast reaching both barrels once each, then two launcher shells.
        {"RangeGrenade",
         {{"Grenade exploded", 1},
          {"BarrelA hit", 1},
          {"BarrelB hit", 1},
          {"Launcher fired", 2},
          {"RifleTarget hit", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::string logs[2];
        for (std::string& log : logs)
            log = vexa_test::ScriptedRunLog("SceneRange", vexa_test::ContentScript(c.script), 10.0f,
                                            "vexa-range-settings.json");
        EXPECT_EQ(logs[0], logs[1]);
        EXPECT_NE(logs[0].find("[SCRIPT] "), std::string::npos);
        for (const auto& [line, times] : c.lines)
            EXPECT_EQ(vexa_test::Count(logs[0], std::string("\n") + line + "\n"), times) << line;
    }
}

TEST(RangeTypes, VexaTypesListsEveryFirearmClassAndEnumeration) {
    const vexa_test::CommandOutput out = vexa_test::Command({"types"});
    ASSERT_EQ(out.code, 0) << out.err;
    const std::string listed = "\n" + out.out;
    for (const char* type :
         {"RaycastWeapon", "WeaponSlide", "MagazineSlide", "Magazine", "MagazineEjector",
          "BulletInsert", "Bullet", "Revolver", "WeaponSpinner", "AmmoDispenser", "HeldAmmoDisplay",
          "AmmoDisplay", "Projectile", "ProjectileLauncher", "Explosive", "BulletHole"})
        EXPECT_NE(listed.find(std::string("\n") + type + " : "), std::string::npos) << type;
    for (const char* enumeration :
         {"Vexa::FiringType {Semi, Automatic}",
          "Vexa::ReloadMethodType {InfiniteAmmo, ManualClip, InternalAmmo, Magazine}",
          "Vexa::GrabbedControllerBinding {None, Button1, Button1Down, Button2, Button2Down, "
          "Trigger, TriggerDown, Grip, GripDown}",
          "Vexa::MagazineSlide::EjectDirectionType {Down, Back}"})
        EXPECT_NE(listed.find(enumeration), std::string::npos) << enumeration;
}

// The range in a test world at the headset's rate, played from one of its scripts.
struct RangeScene {
    engine::TestWorld world{72.0f};

    explicit RangeScene(const std::string& script) {
        world.MakeCurrent();
        engine::SceneManager::Of(world).LoadNow("SceneRange");
        engine::PlayInputScript(world, vexa_test::ContentScript(script));
    }
    engine::GameObject* Object(const char* path) const { return world.FindObject(path); }
    template <class T>
    T* Get(const char* path) const {
        engine::GameObject* go = Object(path);
        return go ? go->GetComponent<T>() : nullptr;
    }
    std::string Text(const char* path) const { return Get<engine::Text>(path)->GetText(); }
    void StepTo(int frame) {
        while (engine::Time::FrameCount() < frame) world.StepFrames(1);
    }
};

TEST(RangeScene, ThePistolsSlideLocksOnItsLastRoundAndTheDisplaysFollowTheCount) {
    RangeScene s("RangePistol");
    auto* pistol = s.Get<Vexa::RaycastWeapon>("RangePistol");
    auto* slide = s.Get<Vexa::WeaponSlide>("RangePistol/Slide");
    s.StepTo(85);  // held, its magazine snapped in
    // A round in the chamber counts beside the eight in the magazine.
    EXPECT_EQ(s.Text("HeldAmmoDisplay"), "9 / 8");
    EXPECT_EQ(s.Text("RangePistol/AmmoCounter"), "1 / 9");
    s.StepTo(245);  // nine shots and a dry click
    EXPECT_TRUE(slide->LockedBack);
    EXPECT_FALSE(pistol->BulletInChamber);
    EXPECT_EQ(s.Text("HeldAmmoDisplay"), "0 / 8");
    EXPECT_EQ(s.Text("RangePistol/AmmoCounter"), "0 / 0");
    // Every shot left a hole on the target board, its decal stuck to the board.
    int holes = 0;
    for (const Vexa::BulletHole* hole : engine::FindObjectsOfType<Vexa::BulletHole>()) {
        EXPECT_NEAR(hole->transform().Position().z, 6.0f - 0.025f, 0.01f);
        if (hole->BulletHoleDecal &&
            hole->BulletHoleDecal->Parent() == &s.Object("PistolTarget")->transform())
            ++holes;
    }
    EXPECT_EQ(holes, 9);
    s.StepTo(410);  // a fresh magazine in, the slide released
    EXPECT_FALSE(slide->LockedBack);
    EXPECT_TRUE(pistol->BulletInChamber);
    EXPECT_EQ(s.Text("HeldAmmoDisplay"), "8 / 8");
    s.StepTo(540);  // put down: no hand holds a gun
    EXPECT_EQ(s.Text("HeldAmmoDisplay"), "-- / --");
}

TEST(RangeScene, TheRifleIsHeldInTwoHandsAndTheBoxHandsItARifleMagazine) {
    RangeScene s("RangeRifle");
    auto* rifle = s.Get<Vexa::Grabbable>("RangeRifle");
    s.StepTo(95);
    EXPECT_TRUE(rifle->BeingHeldWithTwoHands());
    const Vector3 before = rifle->transform().Position();
    s.StepTo(200);  // in the middle of the burst the gun stays in the hands
    EXPECT_LT(Vector3::Distance(rifle->transform().Position(), before), 0.05f);
    s.StepTo(365);
    auto* well = s.Get<Vexa::MagazineSlide>("RangeRifle/MagazineWell");
    EXPECT_FALSE(well->HeldMagazine);
    auto* left = s.Get<Vexa::Grabber>("PlayerRig/CameraRig/TrackingSpace/LeftHand");
    ASSERT_TRUE(left->HeldGrabbable);
    EXPECT_EQ(left->HeldGrabbable->gameObject().Name(), "RangeRifleClip(Clone)");
    s.StepTo(440);
    ASSERT_TRUE(well->MagazineLocked());
    EXPECT_EQ(well->HeldMagazine->gameObject().Name(), "RangeRifleClip(Clone)");
    EXPECT_EQ(s.Text("HeldAmmoDisplay"), "20 / 20");
}

TEST(RangeScene, TheRevolverOpensLoadsClosesAndSpins) {
    RangeScene s("RangeRevolver");
    auto* revolver = s.Get<Vexa::Revolver>("RangeRevolver");
    auto* weapon = s.Get<Vexa::RaycastWeapon>("RangeRevolver");
    s.StepTo(85);
    EXPECT_EQ(weapon->GetBulletCount(), 6);
    s.StepTo(250);
    EXPECT_TRUE(revolver->CylinderOpen()) << "the turning wrist keeps it open";
    EXPECT_EQ(weapon->GetBulletCount(), 0);
    s.StepTo(420);
    EXPECT_TRUE(revolver->CylinderOpen());
    EXPECT_EQ(weapon->GetBulletCount(), 2);
    s.StepTo(450);
    EXPECT_FALSE(revolver->CylinderOpen()) << "a still wrist closes it";
    EXPECT_FALSE(weapon->SafetyOn);
    s.StepTo(530);
    EXPECT_TRUE(s.Get<Vexa::WeaponSpinner>("RangeRevolver")->IsSpinning());
}

TEST(RangeScene, TheGrenadeThrowsTheBarrelsAboutWhereItLands) {
    RangeScene s("RangeGrenade");
    s.StepTo(80);
    ASSERT_TRUE(s.Object("RangeGrenade"));
    const Vector3 a = s.Object("BarrelA")->transform().Position();
    const Vector3 b = s.Object("BarrelB")->transform().Position();
    s.StepTo(200);
    EXPECT_FALSE(s.Object("RangeGrenade")) << "gone after its blast";
    EXPECT_GT(Vector3::Distance(s.Object("BarrelA")->transform().Position(), a), 0.5f);
    EXPECT_GT(Vector3::Distance(s.Object("BarrelB")->transform().Position(), b), 0.5f);
}

}  // namespace
