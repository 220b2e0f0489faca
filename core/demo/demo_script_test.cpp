/*
 * Checks DemoScript and DemoCube by loading small JSON scenes into a test world, calling their
 * operations directly and reading back the lists, poses, labels and materials. The DemoScript
 * tests share a fixture that loads one scene and steps it a frame before each test, so Start has
 * already run. Objects that may be destroyed are watched through engine::Ref, which turns false
 * when its object goes.
 */
#include "core/demo/demo_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/demo/demo_cube.h"
#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/weapons/projectile.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "engine/scene/assets.h"
#include "engine/testing/test_world.h"
#include "engine/ui/graphic.h"

namespace Vexa {
namespace {

using engine::GameObject;
using engine::Vector3;

// A table of two props, two hands, a launcher of grab boxes, the two labels and the gravity
// cubes, all wired to one DemoScript as the sample scene wires them.
constexpr const char* kScene = R"({ "objects": [
  { "name": "Floor", "position": [0, -0.5, 0], "static": true,
    "components": [ { "type": "BoxCollider", "size": [40, 1, 40] } ] },
  { "name": "LeftHand", "position": [-0.3, 1.2, 0],
    "components": [ { "type": "GrabbablesInTrigger" }, { "type": "Grabber", "HandSide": "Left" } ] },
  { "name": "RightHand", "position": [0.3, 1.2, 0],
    "components": [ { "type": "GrabbablesInTrigger" }, { "type": "Grabber", "HandSide": "Right" } ] },
  { "name": "Launcher", "position": [5, 1, 0], "components": [
    { "type": "ProjectileLauncher", "ProjectileObject": "GrabBox", "ProjectileForce": 8,
      "MuzzleTransform": "./Muzzle" } ], "children": [ { "name": "Muzzle" } ] },
  { "name": "Table", "position": [0, 0, 2], "children": [
    { "name": "Cup", "position": [0, 0.8, 0], "components": [
      { "type": "Rigidbody", "useGravity": false }, { "type": "BoxCollider", "size": [0.1, 0.1, 0.1] },
      { "type": "Grabbable" } ] },
    { "name": "Plate", "position": [0.3, 0.8, 0], "components": [
      { "type": "Rigidbody", "useGravity": false }, { "type": "BoxCollider", "size": [0.1, 0.1, 0.1] },
      { "type": "Grabbable" } ] },
    { "name": "Bowl", "position": [-0.3, 0.8, 0], "components": [
      { "type": "Rigidbody", "useGravity": false }, { "type": "BoxCollider", "size": [0.1, 0.1, 0.1] },
      { "type": "Grabbable" } ] } ] },
  { "name": "Shelf", "position": [3, 0, 2] },
  { "name": "Power", "components": [ { "type": "Text" } ] },
  { "name": "Stick", "components": [ { "type": "Text" } ] },
  { "name": "GravityCube 1", "position": [-3, 5, 0], "components": [ { "type": "Rigidbody", "useGravity": false } ] },
  { "name": "GravityCube 2", "position": [-2, 5, 0], "components": [ { "type": "Rigidbody", "useGravity": false } ] },
  { "name": "GravityCube 4", "position": [0, 5, 0], "components": [ { "type": "Rigidbody", "useGravity": false } ] },
  { "name": "Demo", "components": [ { "type": "DemoScript", "LabelToUpdate": "Power",
    "DemoLauncher": "Launcher", "JoystickText": "Stick", "AmmoObject": "GrabBox",
    "ItemsHolder": "Table" } ] }
] })";

class DemoScriptTest : public ::testing::Test {
protected:
    engine::TestWorld world;
    DemoScript* demo = nullptr;

    // The frame step comes before the lookup's use in tests because Start has to record the props'
    // poses and find the cubes first. The fatal assertion stops a test early when the scene gives
    // no DemoScript.
    void SetUp() override {
        world.Load(kScene);
        world.StepFrames(1);
        demo = world.Find<DemoScript>("Demo");
        ASSERT_NE(demo, nullptr);
    }
    Grabber* Hand(const char* name) { return world.Find<Grabber>(name); }
    // A dead reference becomes nullptr instead of being skipped, so a test can see a destroyed
    // round that is still on the list.
    std::vector<GameObject*> Rounds() const {
        std::vector<GameObject*> out;
        for (const auto& r : demo->SpawnedAmmo()) out.push_back(r ? &r->gameObject() : nullptr);
        return out;
    }
};

TEST_F(DemoScriptTest, StartLogsToThePanelAndTheCubesKeepSpinning) {
    EXPECT_TRUE(world.Logged("Output text here by using VRUtils.Log(\"Message Here\");"));
    EXPECT_TRUE(world.Logged("Click the Menu button to toggle this menu."));
    // Ten more frames show that the spin lasts and is not just set once.
    world.StepFrames(10);
    // The third cube is missing: the fourth still gets the fourth spin.
    EXPECT_EQ(world.Find<engine::Rigidbody>("GravityCube 1")->AngularVelocity(),
              Vector3(0.2f, 0, 0));
    EXPECT_EQ(world.Find<engine::Rigidbody>("GravityCube 2")->AngularVelocity(),
              Vector3(0, 0.2f, 0));
    EXPECT_EQ(world.Find<engine::Rigidbody>("GravityCube 4")->AngularVelocity(),
              Vector3(0.2f, 0.2f, 0.2f));
}

// The scene leaves MaxLaunchedObjects at its default of 5. Shots one to six find at most five
// entries and remove nothing; the seventh finds six, drops the first and adds its own, so the size
// stays at six.
TEST_F(DemoScriptTest, TheLauncherKeepsAtMostOneMoreThanItsLimitAndDestroysWhatLeaves) {
    std::vector<engine::Ref<GameObject>> launched;
    for (int shot = 0; shot < 7; ++shot) {
        demo->ShootLauncher();
        ASSERT_LE(demo->LaunchedObjects().size(), 6u);
        // The test keeps its own references, since the list no longer holds the first object after
        // the seventh shot.
        launched.push_back(demo->LaunchedObjects().back());
    }
    EXPECT_EQ(demo->LaunchedObjects().size(), 6u);
    EXPECT_FALSE(launched[0]) << "the oldest left the list and the world";
    for (int i = 1; i < 7; ++i) EXPECT_TRUE(launched[i]) << i;
}

TEST_F(DemoScriptTest, ALauncherThatLaunchesNothingOrIsMissingAddsNothing) {
    auto* launcher = world.Find<ProjectileLauncher>("Launcher");
    // With no template the launcher is still found and called, but returns null. This covers the
    // check on the result, while destroying the launcher below covers the early return.
    launcher->ProjectileObject = nullptr;
    demo->ShootLauncher();
    EXPECT_TRUE(demo->LaunchedObjects().empty()) << "a none result was kept";
    engine::Object::Destroy(&launcher->gameObject());
    demo->ShootLauncher();
    EXPECT_TRUE(demo->LaunchedObjects().empty());
}

TEST_F(DemoScriptTest, AmmoGoesStraightIntoTheHandAndTheOldestLooseRoundMakesRoom) {
    Grabber* right = Hand("RightHand");
    // Each grab puts a new round in the same hand, so the first four end up loose and the fifth is
    // held.
    for (int i = 0; i < 5; ++i) demo->GrabAmmo(right);
    const std::vector<GameObject*> first = Rounds();
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(right->HeldGrabbable.Get(), first[4]->GetComponent<Grabbable>());
    EXPECT_EQ(first[4]->transform().Position(), right->transform().Position());
    // The reference is taken before the sixth grab, which finds five rounds on the list and
    // destroys the first loose one, first[0].
    engine::Ref<GameObject> oldest = first[0];
    demo->GrabAmmo(right);
    EXPECT_FALSE(oldest);
    EXPECT_EQ(Rounds().size(), 5u);
}

TEST_F(DemoScriptTest, EveryRoundIsConsideredNotOnlyTheOldest) {
    // The oldest round stays in use one way or another; the list must not grow past it.
    enum class Kept { InOtherHand, InMagazine, Destroyed };
    // Each case blocks the first entry in a different way: the held flag, a parent, or a dead
    // reference. The first two must be passed over in favour of a later loose round, and the third
    // must be erased before the search.
    for (Kept kept : {Kept::InOtherHand, Kept::InMagazine, Kept::Destroyed}) {
        SCOPED_TRACE(static_cast<int>(kept));
        // Rounds()[0] below is taken to be the round just grabbed, so every case needs a list that
        // starts empty; loading the scene again provides it.
        SetUp();
        demo->GrabAmmo(Hand("LeftHand"));
        engine::Ref<GameObject> oldest = Rounds()[0];
        if (kept == Kept::InMagazine) {
            // The round is let go before it is parented to Shelf, which plays the magazine. With
            // the held flag off, the parent alone has to protect it.
            Hand("LeftHand")->TryRelease();
            oldest->transform().SetParent(&world.FindObject("Shelf")->transform(), true);
        }
        if (kept == Kept::Destroyed) engine::Object::Destroy(oldest.Get());
        // Twelve grabs go well past the five the list holds, so rounds have to be removed again
        // and again while the oldest stays.
        for (int i = 0; i < 12; ++i) {
            demo->GrabAmmo(Hand("RightHand"));
            ASSERT_LE(demo->SpawnedAmmo().size(), 5u) << "after " << i + 1;
        }
        EXPECT_EQ(static_cast<bool>(oldest), kept != Kept::Destroyed) << "a round in use was taken";
        for (GameObject* round : Rounds()) EXPECT_NE(round, nullptr);
    }
}

// The three props each cover one condition: the cup is held, the plate has lost its Rigidbody, and
// the bowl has moved to another parent.
TEST_F(DemoScriptTest, ResetPutsBackLooseTablePropsOnlyAndToleratesAMissingBody) {
    GameObject* cup = world.FindObject("Table/Cup");
    GameObject* plate = world.FindObject("Table/Plate");
    GameObject* bowl = world.FindObject("Table/Bowl");
    const Vector3 cupStart = cup->transform().Position();
    const Vector3 plateStart = plate->transform().Position();
    for (GameObject* prop : {cup, plate, bowl}) {
        // Every prop is moved off its start pose, the cup from (0, 0.8, 2) to (0, 1.3, 3), so that
        // a reset that does nothing cannot pass for the plate.
        prop->transform().SetPosition(prop->transform().Position() + Vector3(0, 0.5f, 1));
        prop->GetComponent<engine::Rigidbody>()->SetVelocity({1, 2, 3});
    }
    const Vector3 bowlMoved = bowl->transform().Position();
    engine::Object::Destroy(plate->GetComponent<engine::Rigidbody>());
    // Passing true keeps the bowl's world position, so bowlMoved, read just before, still holds
    // for the comparison at the end.
    bowl->transform().SetParent(&world.FindObject("Shelf")->transform(), true);
    Hand("RightHand")->GrabGrabbable(cup->GetComponent<Grabbable>());
    demo->ResetGrabbables();
    EXPECT_NE(cup->transform().Position(), cupStart) << "a held prop was taken from the hand";
    EXPECT_EQ(plate->transform().Position(), plateStart);

    // The second reset can move the cup only if the release leaves it unheld and under Table
    // again. Its velocity is checked too, as it was set to (1, 2, 3) above.
    Hand("RightHand")->TryRelease();
    demo->ResetGrabbables();
    EXPECT_EQ(cup->transform().Position(), cupStart);
    EXPECT_EQ(cup->GetComponent<engine::Rigidbody>()->Velocity(), Vector3::zero);
    EXPECT_EQ(bowl->transform().Position(), bowlMoved) << "a prop moved elsewhere came back";
}

TEST_F(DemoScriptTest, LabelsShowWholeNumbersAndTheSliderScalesTheFirstFrameForce) {
    auto* launcher = world.Find<ProjectileLauncher>("Launcher");
    demo->UpdateSliderText(37.9f);
    EXPECT_EQ(world.Find<engine::Text>("Power")->GetText(), "Power : 37%");
    EXPECT_FLOAT_EQ(launcher->ProjectileForce, 0.379f * 8.0f);
    // The second move tells the two ways of scaling apart: half of the initial 8 is 4, while half
    // of the 3.032 left by the first move would be 1.516.
    demo->UpdateSliderText(50.0f);
    EXPECT_FLOAT_EQ(launcher->ProjectileForce, 4.0f) << "the force compounds";
    demo->UpdateJoystickText(45.7f, -12.9f);
    EXPECT_EQ(world.Find<engine::Text>("Stick")->GetText(), "X : 45\nY: -12");
    // Truncation goes toward zero, so -0.5 shows as 0, where rounding down would show -1.
    demo->UpdateJoystickText(-0.5f, 3.2f);
    EXPECT_EQ(world.Find<engine::Text>("Stick")->GetText(), "X : 0\nY: 3");
}

TEST(DemoCube, PointerHoverPressAndLeaveSwapTheMaterials) {
    engine::TestWorld world;
    world.Load(
        R"({ "name": "Cube", "components": [ { "type": "MeshRenderer" }, { "type": "DemoCube" } ] })");
    auto* renderer = world.Find<engine::MeshRenderer>("Cube");
    auto* cube = world.Find<DemoCube>("Cube");
    engine::Material plain, highlight, active;
    // The plain material has to be on the renderer before the frame step, because Start takes
    // whatever it finds there as the default.
    renderer->SetSharedMaterial(&plain);
    cube->HighlightMaterial = &highlight;
    cube->ActiveMaterial = &active;
    world.StepFrames(1);
    using Step = void (DemoCube::*)(engine::PointerEventData*);
    // The steps run in order, and shown is the material expected after the last one. The final
    // case leaves while still pressed, without SetInactive, and expects the plain material.
    struct Case {
        std::vector<Step> steps;
        engine::Material* shown;
    };
    const Case cases[] = {
        {{&DemoCube::SetHovering}, &highlight},
        {{&DemoCube::SetHovering, &DemoCube::SetActive}, &active},
        {{&DemoCube::SetHovering, &DemoCube::SetActive, &DemoCube::SetInactive}, &highlight},
        {{&DemoCube::SetHovering, &DemoCube::SetActive, &DemoCube::ResetHovering}, &plain},
    };
    for (const Case& c : cases) {
        // Clears both flags, so a press or hover left by the case before does not carry over.
        cube->ResetHovering(nullptr);
        for (Step step : c.steps) (cube->*step)(nullptr);
        EXPECT_EQ(renderer->sharedMaterial(), c.shown) << c.steps.size();
    }
}

}  // namespace
}  // namespace Vexa
