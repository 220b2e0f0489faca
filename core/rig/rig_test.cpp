/*
 * Drives the player rig's movement, turning, gravity and settings through simulated frames and
 * compares the resulting positions, speeds and event counts with worked values. Some tests build a
 * few objects by hand in a bare TestWorld; the others use RigWorld, feed it headset and controller
 * values with Set, and advance it with Frame. Settings go in before the frames that should see
 * them, and many tests run some settling frames before the input under test. Table-driven tests
 * build a new world for each case, so position, stick history and stored gravity do not carry over
 * from one row to the next.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/rig/locomotion_manager.h"
#include "core/rig/rig_test_support.h"
#include "core/rig/scene_loader.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"

namespace Vexa {
namespace {

using engine::Vector2;
using engine::Vector3;
using testing::Listening;
using testing::RigWorld;

// A bare body over a floor whose top is at 0: centre 0, height 1, skin 1 mm, so the ground is
// the ray's distance less 0.501.
struct GroundProbe {
    // The controller is a plain pointer to a component living in this world, so it must not be
    // used after the probe is gone.
    engine::TestWorld world;
    VexaPlayerController* controller = nullptr;

    GroundProbe(Vector3 position, float offset) {
        // The box is 1 m high and centred at -0.5, which puts its top at 0. It reaches 10 m from
        // the origin in x and z, so a body at x = 50 has no floor below it.
        world.Spawn("Floor")->AddComponent<engine::BoxCollider>()->SetSize({20, 1, 20});
        world.FindObject("Floor")->transform().SetPosition({0, -0.5f, 0});
        engine::GameObject* body = world.Spawn("Body");
        body->transform().SetPosition(position);
        auto* cc = body->AddComponent<engine::CharacterController>();
        cc->SetHeight(1.0f);
        cc->SetSkinWidth(0.001f);
        controller = body->AddComponent<VexaPlayerController>();
        // The three camera-following settings are off so that the capsule keeps the height and
        // place given here. A resized capsule would invalidate the 0.501 on which the expected
        // distances are based.
        controller->ResizeCharacterHeightWithCamera = false;
        controller->MoveCharacterWithCamera = false;
        controller->RotateCharacterWithCamera = false;
        controller->GroundedLayers = 1;
        controller->DistanceFromGroundOffset = offset;
        world.StepFrames(3);  // at least one physics step
    }
};

TEST(PlayerController, DistanceFromGroundRoundsToThousandthsAndReadsTinyGapsAsZero) {
    // An empty ray reads as the largest float. Comparing it with EXPECT_NEAR still works, because
    // the difference of two equal finite values is exactly zero.
    constexpr float kNothing = std::numeric_limits<float>::max();
    struct Case {
        float x, y, offset, distance;
        bool grounded;
    };
    // The distance is y - 0.501, rounded to thousandths, less the offset, with results within a
    // millimetre of 0 read as 0. For y = 1.2034 that is 0.7024, rounded to 0.702. For y = 0.5030
    // and offset 0.0005 it is 0.002 - 0.0005 = 0.0015. The last grounded row is at 0.007 and the
    // next, at 0.008, is not, so the limit lies between them.
    const Case cases[] = {
        {0, 1.0f, 0, 0.499f, false},
        {0, 1.2034f, 0, 0.702f, false},
        {0, 0.5014f, 0, 0.0f, true},           // 0.0004 above the ground reads 0
        {0, 0.5030f, 0.0005f, 0.0015f, true},  // the offset comes off after rounding
        {0, 0.5020f, 0.0015f, 0.0f, true},     // -0.0005 is within a millimetre of 0
        {0, 0.5020f, 0.0005f, 0.0f, true},     // +0.0005 too
        {0, 0.5080f, 0, 0.007f, true},         // 7 mm still counts as ground
        {0, 0.5090f, 0, 0.008f, false},
        {50, 1.0f, 0, kNothing, false},  // nothing under it within 20 m
    };
    for (const Case& c : cases) {
        GroundProbe probe({c.x, c.y, 0}, c.offset);
        EXPECT_NEAR(probe.controller->DistanceFromGround, c.distance, 1e-6f) << c.y;
        EXPECT_EQ(probe.controller->IsGrounded(), c.grounded) << c.y;
    }
}

TEST(PlayerController, TheCapsuleFollowsTheHeadsetWithinItsBounds) {
    struct Case {
        bool worn;
        float headset, maximum, height;
    };
    // The height is the headset's height less 0.026, held between a minimum and
    // MaximumCapsuleHeight. 1.70 gives 1.674, which a maximum of 1.5 cuts to 1.5. 0.30 gives
    // 0.274, which is raised to 0.4 with the headset worn and to 1.0 without.
    const Case cases[] = {
        {true, 1.70f, 3.0f, 1.674f},  // 1.70 - 0.025 - 0.001
        {true, 1.70f, 1.5f, 1.5f},
        {true, 0.30f, 3.0f, 0.4f},   // the minimum capsule height
        {false, 0.30f, 3.0f, 1.0f},  // without a headset never shorter than 1 m
    };
    for (const Case& c : cases) {
        RigWorld rig(c.worn);
        // The headset position is set even when no headset is worn, so the last two rows differ
        // only in the worn flag and the minimum it selects.
        rig.Set(rig.head, testing::Usages::devicePosition, Vector3(0, c.headset, 0));
        rig.Controller().MaximumCapsuleHeight = c.maximum;
        rig.Frame(3);
        EXPECT_NEAR(rig.Body().Height(), c.height, 1e-5f) << c.headset;
        // The camera rig stands on the capsule's bottom, raised 1.65 m while no headset is worn.
        const float expected =
            -0.025f + rig.Body().Center().y - rig.Body().Height() / 2.0f + (c.worn ? 0.0f : 1.65f);
        // The expected value is computed from the capsule's current centre and height, so this
        // checks how the camera rig sits relative to the capsule and not a fixed height.
        EXPECT_NEAR(rig.CameraRig().LocalPosition().y, expected, 1e-5f) << c.headset;
        // CameraHeight is the headset's own height, without the capsule's limits: it stays 1.70 in
        // the row where the capsule stops at 1.5.
        EXPECT_NEAR(rig.Controller().CameraHeight, c.headset, 1e-5f);
    }
}

TEST(PlayerController, TheBodyCatchesUpUnderTheHeadsetWithoutMovingTheView) {
    RigWorld rig;
    rig.Frame(30);
    rig.Set(rig.head, testing::Usages::devicePosition, Vector3(0.3f, 1.7f, 0.2f));
    // Both halves of the correction must happen in this one frame. The body moves 0.3 m in x and
    // the tracking objects under it must move back by as much; if only the body moved, the eye
    // would end at 0.6 instead of 0.3.
    rig.Frame(1);
    const Vector3 eye = rig.world.FindObject("PlayerRig/CameraRig/TrackingSpace/CenterEyeAnchor")
                            ->transform()
                            .Position();
    EXPECT_NEAR(eye.x, 0.3f, 1e-4f) << "the view stays where the headset is";
    EXPECT_NEAR(eye.z, 0.2f, 1e-4f);
    EXPECT_NEAR(rig.rig->transform().Position().x, 0.3f, 1e-4f) << "the body is under it";
    EXPECT_NEAR(rig.rig->transform().Position().z, 0.2f, 1e-4f);
}

TEST(PlayerController, LeavingTheHeightBandReturnsToTheStartUnlessTheBandIsOff) {
    struct Case {
        float minimum, maximum;
        bool returned;
    };
    // A height of -3 is below the minimum in both rows. Only the first returns the player, because
    // a minimum and maximum that are both 0 switch the check off.
    for (const Case& c : {Case{-1.0f, 6000.0f, true}, Case{0.0f, 0.0f, false}}) {
        RigWorld rig;
        rig.Controller().MinElevation = c.minimum;
        rig.Controller().MaxElevation = c.maximum;
        rig.Frame(10);
        // The character controller is off while the transform is written, so this is a direct
        // placement and not a controller move that colliders could shorten.
        rig.Body().SetEnabled(false);
        rig.rig->transform().SetPosition({40, -3, 40});  // beyond the floor, below the band
        rig.Body().SetEnabled(true);
        rig.Frame(3);
        EXPECT_EQ(rig.world.Logged("Player out of bounds; Returning to initial position."),
                  c.returned);
        // x tells the outcomes apart: it is 0 at the start and 40 at the new place. The height
        // would not do, since gravity can change it during the three frames.
        EXPECT_EQ(rig.rig->transform().Position().x == 0.0f, c.returned);
    }
}

TEST(SmoothLocomotion, TinyMovesStillMoveButOnlyMeasurableOnesAreAnnounced) {
    RigWorld rig;
    rig.Frame(30);
    int before = 0, after = 0;
    // The listeners capture the counters by reference. Being declared after them, they are
    // destroyed first and cannot outlive what they write to.
    Listening b(SmoothLocomotion::OnBeforeMove, [&] { ++before; });
    Listening a(SmoothLocomotion::OnAfterMove, [&] { ++after; });

    // Standing still, gravity still steps the body down every frame, announced each time.
    rig.Frame(5);
    EXPECT_EQ(before, 5);
    EXPECT_EQ(after, 5);

    before = after = 0;
    rig.Body().SetEnabled(false);
    rig.rig->transform().SetPosition({0, 3, 0});  // in the air, so the whole step is made
    rig.Body().SetEnabled(true);
    // MoveCharacter is called directly and no frame runs after the placement, so gravity adds
    // nothing to the measured 0.4 mm. That step is too small to measure: Magnitude reads 0 and
    // neither event is raised, yet the body still moves.
    rig.Locomotion().MoveCharacter(Vector3(0, -0.0004f, 0));
    EXPECT_EQ(rig.Locomotion().Magnitude, 0.0f);
    EXPECT_EQ(before + after, 0);
    EXPECT_NEAR(rig.rig->transform().Position().y, 3.0f - 0.0004f, 1e-6f);
    rig.Locomotion().MoveCharacter(Vector3::zero);
    EXPECT_NEAR(rig.rig->transform().Position().y, 3.0f - 0.0004f, 1e-6f);
}

TEST(SmoothLocomotion, SticksAreScaledBySprintAndStrafeAndTheLongestAxisWins) {
    struct Case {
        Vector2 first, second;
        bool sprint;
        Vector3 inputs;  // sideways, jump, forward
    };
    // Forward input is multiplied by 1.25, or 1.5 when sprinting; sideways input by 1, or 1.25
    // when sprinting. The longer stick is taken whole: in the third row 0.9 beats the length of
    // (0.3, 0.3), about 0.42, so forward is 0 and not 0.375.
    const Case cases[] = {
        {{0.5f, 1}, {0, 0}, false, {0.5f, 0, 1.25f}},
        {{0.5f, 1}, {0, 0}, true, {0.5f * 1.25f, 0, 1.5f}},
        {{-0.9f, 0}, {0.3f, 0.3f}, false, {-0.9f, 0, 0}},
        {{0, 0}, {0.3f, 0.3f}, false, {0.3f, 0, 0.3f * 1.25f}},
    };
    for (const Case& c : cases) {
        RigWorld rig;
        rig.Locomotion().inputAxis = {InputAxis::LeftThumbStickAxis,
                                      InputAxis::RightThumbStickAxis};
        rig.Locomotion().SprintInput = {ControllerBinding::AButton};
        // Turning and teleporting also read the thumbsticks, so both are kept out while the sticks
        // are tested as walking input.
        rig.Rotation().AllowInput = false;
        rig.Teleport().SetEnabled(false);
        rig.Frame(30);
        rig.Set(rig.left, testing::Usages::primary2DAxis, c.first);
        rig.Set(rig.right, testing::Usages::primary2DAxis, c.second);
        rig.Set(rig.right, testing::Usages::primaryButton, c.sprint);
        rig.Frame(1);
        const Vector3 inputs = rig.Locomotion().Inputs();
        EXPECT_NEAR(inputs.x, c.inputs.x, 1e-6f);
        EXPECT_NEAR(inputs.z, c.inputs.z, 1e-6f);
    }
}

TEST(SmoothLocomotion, ARigidBodyJumpOnlyAddsUpwardSpeedAndTwoPressesCloseTogetherJumpOnce) {
    engine::TestWorld world;
    engine::GameObject* body = world.Spawn("Body");
    auto* locomotion = body->AddComponent<SmoothLocomotion>();
    locomotion->ControllerType = PlayerControllerType::Rigidbody;
    // With input and movement updates off, the frames stepped below leave the velocity to the jump
    // and the physics step.
    locomotion->AllowInput = false;
    locomotion->UpdateMovement = false;
    world.StepFrames(2);
    auto* rigid = body->GetComponent<engine::Rigidbody>();
    ASSERT_NE(rigid, nullptr) << "the set-up adds the body";
    // Without gravity the upward speed after the jump is the jump's own 3 m/s, while the sideways
    // 2 and forward 1 must come through unchanged.
    rigid->SetUseGravity(false);
    rigid->SetVelocity({2, 0, 1});
    locomotion->DoRigidBodyJump();
    EXPECT_NEAR(rigid->Velocity().x, 2.0f, 1e-5f);
    EXPECT_NEAR(rigid->Velocity().y, 3.0f, 1e-5f);
    EXPECT_NEAR(rigid->Velocity().z, 1.0f, 1e-5f);
    world.StepSeconds(0.15f);
    // The speed is read again just before the second call, and no step runs between the two reads,
    // so exact equality shows that the second jump added nothing.
    const float vy = rigid->Velocity().y;
    locomotion->DoRigidBodyJump();
    EXPECT_EQ(rigid->Velocity().y, vy) << "0.15 s after the first jump";
}

// A rigid-body player stands when a contact of the last step is low enough or flat enough: on the
// floor, not in the air and not pressed against a wall.
TEST(SmoothLocomotion, ARigidBodyPlayerIsGroundedOnlyOnWhatItStandsOn) {
    engine::TestWorld world;
    engine::GameObject* floor = world.Spawn("Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->SetSize({20, 1, 20});
    engine::GameObject* wall = world.Spawn("Wall");
    wall->transform().SetPosition({5, 3, 0});
    wall->AddComponent<engine::BoxCollider>()->SetSize({0.2f, 2, 2});
    engine::GameObject* body = world.Spawn("Body");
    body->transform().SetPosition({0, 0.3f, 0});
    auto* locomotion = body->AddComponent<SmoothLocomotion>();
    locomotion->ControllerType = PlayerControllerType::Rigidbody;
    locomotion->AllowInput = false;
    world.StepFrames(1);
    auto* rigid = body->GetComponent<engine::Rigidbody>();
    ASSERT_NE(rigid, nullptr);
    // The body starts slightly above the floor and needs time to drop and settle before its
    // contacts describe standing.
    world.StepSeconds(1.0f);
    EXPECT_TRUE(locomotion->IsGrounded()) << "on the floor";

    // Gravity and leftover speed are removed so that the body stays at 3 m. The frames that follow
    // let a physics step replace the floor contacts, which would otherwise still count as ground.
    rigid->SetUseGravity(false);
    rigid->SetVelocity(Vector3::zero);
    body->transform().SetPosition({0, 3, 0});
    world.StepFrames(3);
    EXPECT_FALSE(locomotion->IsGrounded()) << "in the air";

    // Beside the wall, its capsule pressed into the wall's side well above the feet.
    body->transform().SetPosition({4.81f, 2.2f, 0});
    // The wall's near face is at 5 - 0.1 = 4.9, only 0.09 m from the body's centre. The speed is
    // set again before each frame because the contact takes it away, and the body has to be still
    // pressing when the last step records its contacts.
    for (int i = 0; i < 5; ++i) {
        rigid->SetVelocity({0.5f, 0, 0});
        world.StepFrames(1);
    }
    EXPECT_FALSE(locomotion->IsGrounded()) << "against a wall";
}

TEST(PlayerGravity, SwitchingOffKeepsTheGravityInForceBeforeTheFirstSwitchOff) {
    RigWorld rig;
    rig.Frame(1);
    PlayerGravity& gravity = rig.Gravity();
    EXPECT_NEAR(gravity.Gravity.y, -9.81f, 1e-5f);
    gravity.SetGravityFromZeroToHundred(100);
    EXPECT_TRUE(gravity.GravityEnabled);
    EXPECT_NEAR(gravity.Gravity.y, -10.0f, 1e-6f);
    // The repeated calls matter: the first one stores -10 and sets gravity to zero. If a later one
    // stored again, it would keep that zero and switching on would restore nothing.
    gravity.ToggleGravity(false);
    gravity.ToggleGravity(false);
    gravity.ToggleGravity(false);
    EXPECT_EQ(gravity.Gravity, Vector3::zero);
    gravity.ToggleGravity(true);
    EXPECT_NEAR(gravity.Gravity.y, -10.0f, 1e-6f);
    // Zero switches gravity off through GravityEnabled; it is not treated as an enabled gravity of
    // no strength.
    gravity.SetGravityFromZeroToHundred(0);
    EXPECT_FALSE(gravity.GravityEnabled);
}

TEST(PlayerRotation, SnapsFireOncePerPushAndSmoothTurningFollowsItsRate) {
    struct Case {
        std::vector<float> inputs;
        float yaw;
    };
    // A snap of 45 degrees fires when the input reaches 0.1 in size and the previous frame's had
    // not reached it on that side. In the first row 0.05 is too small, 0.2 fires and the held 0.9
    // adds nothing. In the second, the return to 0 allows another snap, giving 90. Exactly -0.1 is
    // enough, and -45 reads as 315.
    const Case snaps[] = {
        {{0, 0.05f, 0.2f, 0.9f, 0.9f}, 45},
        {{0, 0.9f, 0, 0.9f}, 90},
        {{0.5f, -0.5f}, 0},  // +45, then -45 at once: the previous 0.5 is above -0.1
        {{-0.1f}, 315},
        {{0.09f, -0.09f}, 0},
    };
    for (const Case& c : snaps) {
        RigWorld rig;
        rig.Teleport().SetEnabled(false);
        rig.Frame(5);
        int before = 0, after = 0;
        Listening b(PlayerRotation::OnBeforeRotate, [&] { ++before; });
        Listening a(PlayerRotation::OnAfterRotate, [&] { ++after; });
        for (float input : c.inputs) {
            rig.Set(rig.right, testing::Usages::primary2DAxis, Vector2(input, 0));
            rig.Frame(1);
        }
        // DeltaAngle compares around the circle, so a yaw just under 360 still matches an expected
        // 0.
        EXPECT_NEAR(engine::Mathf::DeltaAngle(rig.rig->transform().EulerAngles().y, c.yaw), 0.0f,
                    1e-3f);
        EXPECT_EQ(before, after);
    }

    // Smooth turning scales with the input: half a push held for one second gives 20 degrees,
    // which is 40 degrees a second at full push. An input of 0.05 is too small to turn at all.
    for (const auto& [input, degrees] : {std::pair{0.5f, 20.0f}, std::pair{0.05f, 0.0f}}) {
        RigWorld rig;
        rig.Rotation().RotationType = PlayerRotation::RotationMechanic::Smooth;
        rig.Teleport().SetEnabled(false);
        rig.Frame(5);
        rig.Set(rig.right, testing::Usages::primary2DAxis, Vector2(input, 0));
        rig.Frame(72);  // one second
        EXPECT_NEAR(rig.rig->transform().EulerAngles().y, degrees, 0.01f) << input;
    }
}

TEST(PlayerRotation, AxesTakeTheFirstNonZeroThenOnlyGreaterValues) {
    RigWorld rig;
    rig.Rotation().inputAxis = {InputAxis::LeftThumbStickAxis, InputAxis::RightThumbStickAxis};
    rig.Frame(2);
    rig.Set(rig.left, testing::Usages::primary2DAxis, Vector2(-0.8f, 0));
    rig.Set(rig.right, testing::Usages::primary2DAxis, Vector2(0.3f, 0));
    rig.Frame(1);
    // Values are compared with their sign, not by size: -0.8 is taken first as the first non-zero
    // value, then 0.3 replaces it because it is greater. Walking differs, since there the longer
    // stick wins.
    EXPECT_FLOAT_EQ(rig.Rotation().GetAxisInput(), 0.3f);
}

// A designer may bind sprinting and turning to actions of their own (binding paths in the scene
// data) instead of the bridge's controls; those actions read the controllers from the first
// frame the component runs.
TEST(RigInputActions, SprintingAndTurningFollowTheirBoundActions) {
    RigWorld rig;
    SmoothLocomotion& walk = rig.Locomotion();
    walk.inputAxis = {InputAxis::LeftThumbStickAxis};
    // The bridge's own sprint control is emptied, as is the turn axis list below, so that a
    // response can come only from the bound action.
    walk.SprintInput = {};
    walk.SprintAction.bindings = {"<XRController>{RightHand}/primaryButton"};
    PlayerRotation& turn = rig.Rotation();
    turn.inputAxis = {};
    turn.RotateAction.bindings = {"<XRController>{LeftHand}/secondary2DAxis"};
    rig.Teleport().SetEnabled(false);
    // As when the scene data sets the fields: the components start with them.
    for (engine::Behaviour* b :
         {static_cast<engine::Behaviour*>(&walk), static_cast<engine::Behaviour*>(&turn)}) {
        // Switching each component off and on makes it enable again with the bindings just
        // assigned, since it was already running when they were set.
        b->SetEnabled(false);
        b->SetEnabled(true);
    }
    rig.Frame(30);

    rig.Set(rig.left, testing::Usages::primary2DAxis, Vector2(0, 1));
    rig.Frame(1);
    EXPECT_NEAR(walk.Inputs().z, 1.25f, 1e-5f) << "walking";
    rig.Set(rig.right, testing::Usages::primaryButton, true);
    rig.Frame(1);
    EXPECT_NEAR(walk.Inputs().z, 1.5f, 1e-5f) << "sprinting on the action";
    rig.Set(rig.right, testing::Usages::primaryButton, false);
    rig.Set(rig.left, testing::Usages::primary2DAxis, Vector2(0, 0));

    // The turn action is bound to the left controller's second stick, which walking does not read
    // here, and the first stick was centred beforehand.
    rig.Set(rig.left, testing::Usages::secondary2DAxis, Vector2(0.9f, 0));
    rig.Frame(1);
    EXPECT_FLOAT_EQ(turn.GetAxisInput(), 0.9f);
    EXPECT_NEAR(engine::Mathf::DeltaAngle(rig.rig->transform().EulerAngles().y, 45.0f), 0.0f, 1e-3f)
        << "a snap turn on the action";
}

// The rig's settings read their value names from scene data as the numbers they stand for.
TEST(RigSettingsData, EnumerationNamesReadAsTheirValues) {
    struct Case {
        const char* type;
        const char* field;
        const char* name;
        int value;
    };
    // A name is only meaningful within its own field's enumeration: None is 3 for ControlType but
    // 2 for DefaultLocomotion.
    const Case cases[] = {
        {"PlayerRotation", "RotationType", "Snap", 0},
        {"PlayerRotation", "RotationType", "Smooth", 1},
        {"SmoothLocomotion", "ControllerType", "CharacterController", 0},
        {"SmoothLocomotion", "ControllerType", "Rigidbody", 1},
        {"PlayerTeleport", "ControlType", "ThumbstickRotate", 0},
        {"PlayerTeleport", "ControlType", "ThumbstickDown", 1},
        {"PlayerTeleport", "ControlType", "BButton", 2},
        {"PlayerTeleport", "ControlType", "None", 3},
        {"PlayerTeleport", "ControlType", "ThumbstickUp", 4},
        {"LocomotionManager", "DefaultLocomotion", "Teleport", 0},
        {"LocomotionManager", "DefaultLocomotion", "SmoothLocomotion", 1},
        {"LocomotionManager", "DefaultLocomotion", "None", 2},
        {"SceneLoader", "loadSceneMode", "Single", 0},
        {"SceneLoader", "loadSceneMode", "Additive", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "." + c.field + " = " + c.name);
        engine::TestWorld world;
        // The first row produces an object whose components list is [{"type": "PlayerRotation",
        // "RotationType": "Snap"}]. No frame is stepped, so the value read below is the one that
        // loading left in the field.
        world.Load(std::string(R"({"objects": [{"name": "Rig", "components": [{"type": ")") +
                   c.type + R"(", ")" + c.field + R"(": ")" + c.name + R"("}]}]})");
        engine::GameObject* rig = world.FindObject("Rig");
        // -1 is not a value in the table, so a component that failed to load makes the comparison
        // fail instead of passing as 0.
        int read = -1;
        if (auto* r = rig->GetComponent<PlayerRotation>()) read = static_cast<int>(r->RotationType);
        if (auto* l = rig->GetComponent<SmoothLocomotion>())
            read = static_cast<int>(l->ControllerType);
        if (auto* t = rig->GetComponent<PlayerTeleport>()) read = static_cast<int>(t->ControlType);
        if (auto* m = rig->GetComponent<LocomotionManager>())
            read = static_cast<int>(m->DefaultLocomotion);
        if (auto* s = rig->GetComponent<SceneLoader>()) read = static_cast<int>(s->loadSceneMode);
        EXPECT_EQ(read, c.value);
    }
}

}  // namespace
}  // namespace Vexa
