/*
 * Runs the rig's small components in simulated worlds: each test builds a few bare objects, sets
 * the component's fields directly, steps frames or seconds and compares the resulting transforms,
 * camera state or material. Expected values follow from the scene's numbers and the world's frame
 * time, with tolerances where timing or easing is involved. The scaler's test needs the simulated
 * input bridge; the others use a plain test world. The main camera is made by tagging an object,
 * plus a Camera component where the code under test asks for one.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/input/bridge_test_support.h"
#include "core/rig/rig_utilities.h"
#include "core/rig/vexa_player_controller.h"
#include "engine/core/game_object.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/scene/assets.h"
#include "engine/scene/content.h"

namespace Vexa {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

// Parents first, without keeping the world pose, and sets the local position afterwards, so
// `local` means what it says. With a null parent it is the world position.
GameObject* Child(engine::TestWorld& world, const char* name, GameObject* parent, Vector3 local) {
    GameObject* go = world.Spawn(name);
    if (parent) go->transform().SetParent(&parent->transform(), false);
    go->transform().SetLocalPosition(local);
    return go;
}

TEST(PlayerScaler, TheStickScalesTheListedObjectsWithinTheirLimits) {
    struct Case {
        float stickY;
        float seconds;
        float scale;
    };
    // The cases start from a scale of 1: a quarter second adds 0.25; three seconds up would reach
    // 4 and stop at 2; three seconds down would reach -2 and stop at 0.1; a stick at 0.4 stays
    // under the threshold of 0.5 and changes nothing.
    for (const Case c : {Case{0.9f, 0.25f, 1.25f}, Case{0.9f, 3.0f, 2.0f}, Case{-0.9f, 3.0f, 0.1f},
                         Case{0.4f, 1.0f, 1.0f}}) {
        testing::BridgeWorld w;
        const auto right = w.ConnectRight();
        w.MakeBridge();
        auto* scaler = w.world.Spawn("Scaler")->AddComponent<PlayerScaler>();
        GameObject* scaled = w.world.Spawn("Scaled");
        scaler->ScaleObjects = {&scaled->transform()};
        w.Set(right, engine::FeatureUsages::primary2DAxis, Vector2(0.0f, c.stickY));
        w.world.StepSeconds(c.seconds);
        SCOPED_TRACE(c.stickY);
        // The tolerance allows about two frames of 1/72 s more or less. The object itself must
        // match Scale far more closely, as it is written in the same update.
        EXPECT_NEAR(scaler->Scale, c.scale, 0.03f);
        EXPECT_NEAR(scaled->transform().LocalScale().x, scaler->Scale, 1e-6f);
        EXPECT_NEAR(scaled->transform().LocalScale().z, scaler->Scale, 1e-6f);
    }
}

TEST(CharacterYOffset, SitsAMetreBelowWhateverHeightTheParentHas) {
    engine::TestWorld world;
    GameObject* parent = Child(world, "Parent", nullptr, {0, 1.6f, 0});
    GameObject* offset = Child(world, "Offset", parent, {0.3f, 0, -0.2f});
    offset->AddComponent<CharacterYOffset>();
    world.StepFrames();
    // -1 minus the parent's 1.6; x and z must come through untouched.
    EXPECT_NEAR(offset->transform().LocalPosition().y, -2.6f, 1e-5f);
    EXPECT_FLOAT_EQ(offset->transform().LocalPosition().x, 0.3f);
    EXPECT_FLOAT_EQ(offset->transform().LocalPosition().z, -0.2f);
}

TEST(FollowTransform, TakesTheTargetsPoseRaisedByTheOffsetAndCanLeaveItsParent) {
    engine::TestWorld world;
    GameObject* target = Child(world, "Target", nullptr, {1, 2, 3});
    target->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    // The holder stands away from the origin, so a follower written in local instead of world
    // space would end up elsewhere.
    GameObject* holder = Child(world, "Holder", nullptr, {5, 0, 0});
    GameObject* follower = Child(world, "Follower", holder, {});
    auto* follow = follower->AddComponent<FollowTransform>();
    follow->FollowTarget = &target->transform();
    follow->YOffset = 0.5f;
    follow->UnparentOnStart = true;
    world.StepFrames();
    EXPECT_EQ(follower->transform().Parent(), nullptr);
    EXPECT_LT(Vector3::Distance(follower->transform().Position(), {1, 2.5f, 3}), 1e-5f);
    EXPECT_LT(Quaternion::Angle(follower->transform().Rotation(), target->transform().Rotation()),
              0.01f);

    // Switching the flag off must leave the last rotation as it is: the target turns back to
    // identity while the follower stays at 90 degrees.
    follow->MatchRotation = false;
    target->transform().SetRotation(Quaternion::identity);
    world.StepFrames();
    EXPECT_NEAR(follower->transform().EulerAngles().y, 90.0f, 0.01f);
}

TEST(FollowRigidbody, MovesTheBodyByPhysicsToTheTarget) {
    engine::TestWorld world;
    GameObject* target = Child(world, "Target", nullptr, {2, 1, 0});
    GameObject* body = Child(world, "Body", nullptr, {});
    // Kinematic, so gravity does not pull the body off the target between moves.
    body->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    body->AddComponent<FollowRigidbody>()->FollowTransform = &target->transform();
    // Stepped by time, because the move happens in FixedUpdate, which need not run in every frame.
    world.StepSeconds(0.1f);
    EXPECT_LT(Vector3::Distance(body->transform().Position(), {2, 1, 0}), 1e-4f);
}

// The forward vector is turned, one radian per second at most: a quarter turn takes about
// 1.57 s, and no frame jumps.
TEST(RotateTowards, TurnsTheForwardTowardTheTargetAtOneRadianPerSecond) {
    engine::TestWorld world;
    Child(world, "Target", nullptr, {10, 0, 0});
    GameObject* turner = Child(world, "Turner", nullptr, {});
    turner->AddComponent<RotateTowards>()->TargetTransform =
        &world.FindObject("Target")->transform();
    world.StepFrames();
    // The angle one frame may turn, in degrees: about 0.8 at 72 frames per second.
    const float perFrame = world.FrameTime() * engine::Mathf::Rad2Deg;
    EXPECT_NEAR(Vector3::Angle(turner->transform().Forward(), Vector3::forward), perFrame, 0.05f);
    // The first frame plus 72 more make 73 steps, about 58 degrees.
    world.StepSeconds(1.0f);
    EXPECT_NEAR(Vector3::Angle(turner->transform().Forward(), Vector3::forward),
                perFrame * (1 + 72), 0.5f);
    // By now 145 steps would allow some 115 degrees, yet the target is only 90 away: the turn must
    // end on it without overshooting.
    world.StepSeconds(1.0f);
    EXPECT_LT(Vector3::Angle(turner->transform().Forward(), Vector3::right), 0.1f);
}

TEST(CameraDisabler, SwitchesTheCameraOffOnlyWhenAnEnabledCheckSaysSo) {
    engine::TestWorld world;
    GameObject* head = Child(world, "Head", nullptr, {0, 1.7f, 0});
    head->SetTag("MainCamera");
    head->AddComponent<engine::Camera>();
    // Camera and mirror are 30 m apart, beyond the default limit of 20 m.
    GameObject* mirror = Child(world, "Mirror", nullptr, {0, 1.7f, 30});
    auto* camera = mirror->AddComponent<engine::Camera>();
    auto* disabler = mirror->AddComponent<CameraDisabler>();
    disabler->TargetCamera = camera;
    // The distance check is on by default, so it is switched off first to show that distance alone
    // does not matter.
    disabler->DistanceCheck = false;
    world.StepFrames();
    EXPECT_TRUE(camera->Enabled());
    disabler->DistanceCheck = true;
    world.StepFrames();
    EXPECT_FALSE(camera->Enabled());
    // Now 15 m away and within the limit, so the camera has to come back on by itself.
    head->transform().SetPosition({0, 1.7f, 15});
    world.StepFrames();
    EXPECT_TRUE(camera->Enabled());
}

TEST(ScaleBetweenPoints, StretchesItsZBetweenThePointsAndSitsBetweenThem) {
    engine::TestWorld world;
    GameObject* begin = Child(world, "Begin", nullptr, {0, 1, 0});
    GameObject* end = Child(world, "End", nullptr, {3, 1, 0});
    GameObject* cable = Child(world, "Cable", nullptr, {});
    // Unequal x and y, different from 1, would reveal a stretch that overwrites the thickness.
    cable->transform().SetLocalScale({0.1f, 0.2f, 1});
    auto* stretch = cable->AddComponent<ScaleBetweenPoints>();
    stretch->Begin = &begin->transform();
    stretch->End = &end->transform();
    // The end lies along the world's x, so the cable's forward has to turn from z to x.
    stretch->LookAtTarget = true;
    world.StepFrames();
    EXPECT_NEAR(cable->transform().LocalScale().z, 3.0f, 1e-5f);
    EXPECT_FLOAT_EQ(cable->transform().LocalScale().x, 0.1f);
    EXPECT_FLOAT_EQ(cable->transform().LocalScale().y, 0.2f);
    EXPECT_LT(Vector3::Distance(cable->transform().Position(), {1.5f, 1, 0}), 1e-5f);
    EXPECT_LT(Vector3::Angle(cable->transform().Forward(), Vector3::right), 0.01f);
}

// The body is moved under the headset; the camera rig it carries is put back, so the view stays.
TEST(CharacterConstraint, MovesTheBodyUnderTheHeadsetAndKeepsTheCameraRig) {
    engine::TestWorld world;
    GameObject* rig = Child(world, "Rig", nullptr, {});
    GameObject* body = Child(world, "Body", rig, {0, 1, 0});
    body->AddComponent<engine::CharacterController>();
    // The camera rig hangs below the body, so moving the body would carry the headset along if
    // nothing put it back.
    GameObject* cameraRig = Child(world, "CameraRig", body, {});
    GameObject* head = Child(world, "Head", cameraRig, {0.4f, 0.7f, -0.3f});
    head->SetTag("MainCamera");
    head->AddComponent<engine::Camera>();
    world.BeginBatch();
    // Added before the constraint, whose Awake searches the parents for this controller.
    auto* controller = rig->AddComponent<VexaPlayerController>();
    controller->SetEnabled(false);  // only its camera rig is read here
    controller->CameraRig = &cameraRig->transform();
    body->AddComponent<CharacterConstraint>();
    world.EndBatch();
    const Vector3 view = head->transform().Position();
    world.StepFrames();
    // The body has crossed the half metre (0.4 and -0.3) to stand under the headset, while the
    // headset's world position stays within a millimetre.
    EXPECT_NEAR(body->transform().Position().x, 0.4f, 1e-3f);
    EXPECT_NEAR(body->transform().Position().z, -0.3f, 1e-3f);
    EXPECT_LT(Vector3::Distance(head->transform().Position(), view), 1e-3f);
}

// Position: under the followed transform, the offset's y below the headset; rotation eased toward
// the followed transform's heading.
TEST(RotateWithHMD, FollowsTheBodyUnderTheHeadsetAndEasesIntoItsHeading) {
    engine::TestWorld world;
    GameObject* head = Child(world, "Head", nullptr, {0, 1.7f, 0});
    // The tag alone is enough here: RotateWithHMD searches by tag and reads just the transform.
    head->SetTag("MainCamera");
    GameObject* body = Child(world, "Body", nullptr, {1, 0, 2});
    GameObject* belt = Child(world, "Belt", nullptr, {});
    auto* rotate = belt->AddComponent<RotateWithHMD>();
    rotate->FollowTransform = &body->transform();
    rotate->Offset = {0, 0.6f, 0};
    world.StepFrames();
    ASSERT_NE(rotate->ReferenceObject(), nullptr);
    EXPECT_EQ(rotate->ReferenceObject()->Parent(), &body->transform());
    // x and z come from the body, y from the headset: 1.7 - 0.6 = 1.1. With no smoothing time set,
    // the belt is there after the first frame.
    EXPECT_LT(Vector3::Distance(belt->transform().Position(), {1, 1.1f, 2}), 1e-3f);

    body->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    world.StepFrames();
    const float first = belt->transform().EulerAngles().y;
    // One frame of easing covers around 6 of the 90 degrees; the bounds tell an eased turn from
    // none at all and from a jump.
    EXPECT_GT(first, 1.0f);
    EXPECT_LT(first, 20.0f);
    // Two seconds at a rate of 5 shrink the gap to well under a hundredth of a degree.
    world.StepSeconds(2.0f);
    EXPECT_NEAR(belt->transform().EulerAngles().y, 90.0f, 0.5f);
}

TEST(ScaleMaterialHelper, SetsTheMainTextureTilingAndOffset) {
    engine::TestWorld world;
    GameObject* floor = world.Spawn("Floor");
    auto* renderer = floor->AddComponent<engine::MeshRenderer>();
    // The content takes ownership of the material through the unique_ptr; the test keeps a plain
    // pointer to it.
    auto* tiles = static_cast<engine::Material*>(
        engine::Content::Of(world).AddAsset(std::make_unique<engine::Material>("Tiles")));
    renderer->SetSharedMaterial(tiles);
    auto* helper = floor->AddComponent<ScaleMaterialHelper>();
    // Both values differ from the defaults, so a helper that did nothing would fail.
    helper->Tiling = {4, 2};
    helper->Offset = {0.5f, 0};
    world.StepFrames();
    EXPECT_EQ(renderer->material()->MainTextureScale(), Vector2(4, 2));
    EXPECT_EQ(renderer->material()->MainTextureOffset(), Vector2(0.5f, 0));
}

}  // namespace
}  // namespace Vexa
