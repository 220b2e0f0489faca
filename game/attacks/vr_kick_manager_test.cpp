/*
 * Runs a real VRKickManager inside a small simulated world built from JSON, moves its tracker
 * cubes, stick and keys by hand, steps frames at a fixed rate and compares the resulting
 * transforms, foot colliders, logs and stored settings with expected values. The tests share the
 * Kicks fixture: Build loads a world, Calibrated brings the trackers on and steps past the first
 * second, and each test then changes inputs before stepping again. Inputs set between steps take
 * effect in the next stepped frame, so the order of setting, stepping and reading matters. Most
 * expected frame counts and speeds assume the default 72 Hz.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/input/input_bridge.h"
#include "engine/input/input_system.h"
#include "engine/physics/collider.h"
#include "engine/scene/type_registry.h"
#include "engine/storage/settings_store.h"
#include "engine/testing/test_world.h"
#include "game/attacks/vr_kick_manager.h"
#include "game/attacks/vr_kick_settings_ui.h"

namespace Vexa {
namespace {

using engine::Quaternion;
using engine::Vector3;

// Hips at the origin facing +z, thighs 0.9 m up, two tracker cubes under a tracking space, foot
// targets and knee hints, a mirror target and hint, leg bones and the two foot volumes.
constexpr const char* kLegs = R"({"objects": [
  {"name": "Hips"},
  {"name": "LeftThigh", "position": [-0.1, 0.9, 0], "children": [{"name": "Shin", "position": [0, -0.45, 0]}]},
  {"name": "RightThigh", "position": [0.1, 0.9, 0], "children": [{"name": "Shin", "position": [0, -0.45, 0]}]},
  {"name": "MirrorThigh", "children": [{"name": "Shin"}]},
  {"name": "Space", "children": [{"name": "Left"}, {"name": "Right"}]},
  {"name": "LeftTarget"}, {"name": "RightTarget"}, {"name": "LeftHint"}, {"name": "RightHint"},
  {"name": "MirrorTarget"}, {"name": "MirrorHint"},
  {"name": "LeftFoot", "components": [{"type": "Rigidbody", "isKinematic": true},
                                      {"type": "SphereCollider", "isTrigger": true}]},
  {"name": "RightFoot", "components": [{"type": "Rigidbody", "isKinematic": true},
                                       {"type": "SphereCollider", "isTrigger": true}]},
  {"name": "Kicks", "components": [{"type": "VRKickManager",
    "leftTrackerCube": "Space/Left", "rightTrackerCube": "Space/Right", "mainAvatarHips": "Hips",
    "leftFootIKTarget": "LeftTarget", "rightFootIKTarget": "RightTarget",
    "leftFootIKHint": "LeftHint", "rightFootIKHint": "RightHint",
    "leftFootIKTarget_Mirror": "MirrorTarget", "leftFootIKHint_Mirror": "MirrorHint",
    "leftFootCollider": "LeftFoot", "rightFootCollider": "RightFoot",
    "leftUpperLeg_Main": "LeftThigh", "leftLowerLeg_Main": "LeftThigh/Shin",
    "rightUpperLeg_Main": "RightThigh", "rightLowerLeg_Main": "RightThigh/Shin",
    "leftUpperLeg_Mirror": "MirrorThigh", "leftLowerLeg_Mirror": "MirrorThigh/Shin"}]}]})";

struct Kicks : ::testing::Test {
    std::unique_ptr<engine::TestWorld> world;
    // Points into the current world, so it goes stale when Build replaces that world and must be
    // read again from the field afterwards.
    VRKickManager* kicks = nullptr;

    void Build(float rate = 72.0f) {
        // The old world is destroyed before the next one is constructed and made current, so the
        // two do not exist side by side when a test calls Build in a loop.
        world.reset();
        world = std::make_unique<engine::TestWorld>(rate);
        world->MakeCurrent();
        world->Load(kLegs);
        kicks = world->Find<VRKickManager>("Kicks");
    }
    engine::Transform& T(const char* path) { return world->FindObject(path)->transform(); }
    // An enabled collider is what these tests take as an armed foot.
    bool FootOn(const char* foot) { return world->Find<engine::Collider>(foot)->Enabled(); }
    // Both trackers reporting at the given local positions, their targets put on them so that
    // calibration stores zero offsets.
    void Track(const Vector3& left, const Vector3& right) {
        // A tracker left at local position zero counts as not reporting, so callers pass a
        // non-zero position for a live tracker and Vector3::zero to switch one off.
        T("Space/Left").SetLocalPosition(left);
        T("Space/Right").SetLocalPosition(right);
    }
    void Calibrated() {
        Track(Vector3(-0.1f, 0.05f, 0), Vector3(0.1f, 0.05f, 0));
        T("LeftTarget").SetPosition(Vector3(-0.1f, 0.05f, 0));
        T("RightTarget").SetPosition(Vector3(0.1f, 0.05f, 0));
        // Slightly over a second, because with both trackers already reporting the first
        // calibration comes one second after the first frame.
        world->StepSeconds(1.05f);
        // A fatal assertion in a helper returns from the helper alone; the calling test carries on
        // after a failure here.
        ASSERT_TRUE(kicks->IsCalibrated());
    }
    engine::Keyboard& Keys() { return engine::InputSystem::Of(*world).keyboard(); }
};

// The knee hint as the formula puts it, for a right leg with the hips at the origin facing +z.
Vector3 ExpectedRightHint(const Vector3& foot, float yaw, const VRKickManager& k) {
    // Must match the RightThigh position in kLegs, or every expected hint shifts.
    const Vector3 thigh(0.1f, 0.9f, 0);
    const Vector3 leg = foot - thigh;
    const float length = leg.Magnitude();
    Vector3 direction = leg / length;
    // Yaw turns the knee only for a low foot outside the dead zone. With the defaults, 19 degrees
    // is ignored and 25 turns the direction by the full 25, but a foot at height 0.6 is above 0.45
    // and keeps its direction.
    if (k.useNaturalKicks && foot.y <= k.highKickThreshold && std::abs(yaw) > k.rotationDeadzone) {
        direction = Quaternion::AngleAxis(yaw * k.kneeRotationFactor, Vector3::up) * direction;
    }
    Vector3 offset(0, 0.1f, 0.3f);
    // The sideways opening starts once the foot is more than 0.15 m outside the thigh. The side
    // case has leg.x = 0.4 - 0.1 = 0.3 and gets it; the others have 0.
    if (leg.x > 0.15f) offset += Vector3(k.lateralOpener, 0, 0);
    // The 0.6 m floor keeps the hint away from the thigh on a folded leg: with aggression 3 it
    // applies below a length of 0.2 m.
    const float reach = std::max(length * k.extensionAggression, 0.6f);
    // The fixed offset fades out as the leg straightens and is gone from 0.85 m on. The forward
    // case is about 0.849 m long, so its hint lies almost exactly along the leg.
    const float blend = std::min(length / 0.85f, 1.0f);
    return thigh + direction * reach + offset * (1.0f - blend);
}

TEST_F(Kicks, KneeHintsFollowTheLegAndOpenToTheSideForForwardSideAndHighKicks) {
    struct Case {
        const char* name;
        Vector3 foot;
        float yaw;
        bool natural;
    } cases[] = {
        {"short leg", {0.1f, 0.8f, 0.0f}, 0.0f, false},
        {"forward", {0.1f, 0.3f, 0.6f}, 0.0f, false},
        {"side", {0.4f, 0.7f, 0.0f}, 0.0f, false},
        {"natural, inside the dead zone", {0.1f, 0.3f, 0.4f}, 19.0f, true},
        {"natural, turned", {0.1f, 0.3f, 0.4f}, 25.0f, true},
        {"natural, turned the other way", {0.1f, 0.3f, 0.4f}, -25.0f, true},
        {"high kick", {0.1f, 0.6f, 0.5f}, 25.0f, true},
    };
    for (const Case& c : cases) {
        // A fresh world per case keeps the tuning and tracker pose of one case out of the next.
        Build();
        Calibrated();
        kicks->useNaturalKicks = c.natural;
        T("Space/Right").SetLocalPosition(c.foot);
        T("Space/Right").SetLocalRotation(Quaternion::Euler(0, c.yaw, 0));
        world->StepFrames(1);
        const Vector3 expected = ExpectedRightHint(c.foot, c.yaw, *kicks);
        EXPECT_LT((T("RightHint").Position() - expected).Magnitude(), 1e-4f) << c.name;
        // Calibration stored a zero position offset, so turning the tracker must not shift the
        // target off it.
        EXPECT_LT((T("RightTarget").Position() - c.foot).Magnitude(), 1e-5f) << c.name;
    }
    // The short leg: 0.6 m out along the leg, plus most (1 - 0.1 / 0.85) of the forward offset.
    Build();
    Calibrated();
    T("Space/Right").SetLocalPosition(Vector3(0.1f, 0.8f, 0));
    world->StepFrames(1);
    // About 0.88, which puts the expected hint near (0.1, 0.388, 0.265).
    const float most = 1.0f - 0.1f / 0.85f;
    EXPECT_LT(
        (T("RightHint").Position() - Vector3(0.1f, 0.3f + 0.1f * most, 0.3f * most)).Magnitude(),
        1e-4f);
    EXPECT_EQ(T("MirrorTarget").Position(), T("LeftTarget").Position());
    EXPECT_EQ(T("MirrorHint").Position(), T("LeftHint").Position());
}

TEST_F(Kicks, AScriptedKickWindsUpInThreeFramesAndSnapsInTwoAt72Hz) {
    Build();
    world->StepFrames(2);
    const Quaternion startThigh = T("LeftThigh").LocalRotation();
    const Quaternion startShin = T("LeftThigh/Shin").LocalRotation();
    // Multiplying on the right turns the bone about its own axes from its starting pose. The
    // angles repeat the manager's private kick angles and have to change with them.
    const Quaternion windUp = startThigh * Quaternion::Euler(90, 0, 0);
    const Quaternion chamber = startShin * Quaternion::Euler(-120, 0, 0);
    Keys().Press(engine::KeyCode::Alpha7);
    Keys().Press(engine::KeyCode::Alpha8);  // left wins
    std::vector<bool> on;
    std::vector<float> thighToWindUp, shinToChamber, shinToStart;
    for (int i = 0; i < 40; ++i) {
        world->StepFrames(1);
        // Released after the step, so the press is held through one whole frame; repeating it in
        // later passes also lets go of the key pressed at i == 2.
        Keys().Release(engine::KeyCode::Alpha7);
        Keys().Release(engine::KeyCode::Alpha8);
        if (i == 2) Keys().Press(engine::KeyCode::Alpha8);  // ignored while kicking
        on.push_back(FootOn("LeftFoot"));
        thighToWindUp.push_back(Quaternion::Angle(T("LeftThigh").LocalRotation(), windUp));
        shinToChamber.push_back(Quaternion::Angle(T("LeftThigh/Shin").LocalRotation(), chamber));
        shinToStart.push_back(Quaternion::Angle(T("LeftThigh/Shin").LocalRotation(), startShin));
    }
    EXPECT_GT(thighToWindUp[1], 1.0f);
    // The counts fit progress of speed times frame time: 25 / 72 is 0.35 a frame and passes 1 on
    // the third, 40 / 72 is 0.56 and passes 1 on the second. Other speeds or rates move these
    // indices.
    EXPECT_LT(thighToWindUp[2], 1e-3f) << "the wind-up ends on its third frame";
    EXPECT_LT(shinToChamber[2], 1e-3f);
    EXPECT_FALSE(on[2]);
    EXPECT_TRUE(on[3]) << "the foot is armed from the end of the wind-up";
    EXPECT_GT(shinToStart[3], 1.0f);
    // The snap angles are zero, so a fully extended shin is back at its starting rotation.
    EXPECT_LT(shinToStart[4], 1e-3f) << "the snap ends on its second frame";
    // 0.05 s after the snap's last frame is the fourth frame at 72 Hz.
    const std::vector<bool> armed(on.begin() + 3, on.begin() + 9);
    EXPECT_EQ(armed, std::vector<bool>(6, true));
    EXPECT_FALSE(on[9]);
    EXPECT_EQ(T("MirrorThigh").LocalRotation(), T("LeftThigh").LocalRotation());
    EXPECT_FALSE(FootOn("RightFoot"));
    EXPECT_FALSE(kicks->IsKicking());
    EXPECT_LT(Quaternion::Angle(T("LeftThigh").LocalRotation(), startThigh), 1e-4f);
}

TEST_F(Kicks, CalibrationWaitsForReportingTrackersAndTheirFirstReadingIsNoKick) {
    Build();
    // Going past the first second makes calibration due, so the first frame with both trackers
    // reporting can perform it.
    world->StepSeconds(1.5f);  // nothing reports: no calibration from the origin
    EXPECT_FALSE(kicks->IsCalibrated());
    EXPECT_FALSE(world->Logged("[KICK MANAGER] Calibration Complete."));
    // The trackers come on 0.3 m from where they were never read: no speed, no armed foot.
    T("LeftTarget").SetPosition(Vector3(-0.1f, 0.05f, 0.3f));
    Track(Vector3(-0.1f, 0.05f, 0.3f), Vector3(0.1f, 0.05f, 0.3f));
    world->StepFrames(1);
    EXPECT_TRUE(kicks->IsCalibrated());
    EXPECT_EQ(world->CountLogs("[KICK MANAGER] Calibration Complete."), 1);
    // There is no earlier reading in tracker legs to measure from, so the speed stays zero however
    // far the cube has jumped.
    EXPECT_EQ(kicks->LeftFootVelocity(), Vector3::zero);
    EXPECT_FALSE(FootOn("LeftFoot"));
    EXPECT_LT((T("LeftTarget").Position() - Vector3(-0.1f, 0.05f, 0.3f)).Magnitude(), 1e-5f);

    // A real swing: 5 cm a frame at 72 Hz is 3.6 m/s; 2 cm a frame is 1.44 m/s.
    struct Step {
        float perFrame;
        bool armed;
    } steps[] = {{0.05f, true}, {0.05f, true}, {0.02f, false}, {0.0f, false}};
    // The two speeds lie on either side of the default minVelocityForDamage of 2 m/s, and the
    // third step shows that a slowing foot is disarmed in that same frame.
    for (const Step& s : steps) {
        T("Space/Left")
            .SetLocalPosition(T("Space/Left").LocalPosition() + Vector3(0, 0, s.perFrame));
        world->StepFrames(1);
        EXPECT_EQ(FootOn("LeftFoot"), s.armed) << s.perFrame;
    }
    // Lost trackers and back again: the return is measured from itself, not from before.
    Track(Vector3::zero, Vector3(0.1f, 0.05f, 0.3f));
    world->StepFrames(2);
    EXPECT_FALSE(kicks->IsTrackingAvailable());
    // The left foot was last tracked at z = 0.42, so measuring this 0.58 m jump over one frame
    // would give about 42 m/s and arm it.
    Track(Vector3(-0.1f, 0.05f, 1.0f), Vector3(0.1f, 0.05f, 0.3f));
    world->StepFrames(1);
    EXPECT_FALSE(FootOn("LeftFoot"));
}

// Pushes the left stick after the bridge has read the (absent) controllers, before the kick
// legs' Update: execution order between the two.
class StickPusher : public engine::Behaviour {
public:
    float x = 0.0f;
    // Writes the axis every frame, zero included, since the bridge refreshes it from the
    // controllers.
    void Update() override {
        if (auto* bridge = engine::FindObjectOfType<InputBridge>())
            bridge->LeftThumbstickAxis.x = x;
    }
};
VEXA_COMPONENT(StickPusher, engine::Behaviour) {
    type.ExecutionOrder(-50);
}

TEST_F(Kicks, StickLocomotionHandsTheLegsBackAndItsEndRecalibratesOnce) {
    Build();
    world->BeginBatch();
    engine::GameObject* rig = world->Spawn("Bridge");
    rig->AddComponent<InputBridge>();
    auto* pusher = rig->AddComponent<StickPusher>();
    world->EndBatch();
    Calibrated();
    // Despite its name this is the same manager that kicks points to.
    auto* mirror = world->Find<VRKickManager>("Kicks");
    // Well above the default stickThreshold of 0.1.
    pusher->x = 0.5f;
    world->StepFrames(3);
    const Vector3 frozen = T("RightTarget").Position();
    T("Space/Right").SetLocalPosition(Vector3(0.3f, 0.05f, 0.2f));
    world->StepFrames(1);
    EXPECT_EQ(T("RightTarget").Position(), frozen) << "the animation keeps the legs";
    pusher->x = 0.0f;
    world->StepFrames(3);
    // One log comes from Calibrated and one from the stick's release. Stepping three frames would
    // expose a recalibration repeated on each frame.
    EXPECT_EQ(world->CountLogs("[KICK MANAGER] Calibration Complete."), 2);
    EXPECT_TRUE(mirror->IsCalibrated());
}

TEST_F(Kicks, TuningIsReadFromAndWrittenToTheStoredSettings) {
    Build();
    // The keys are spelled out instead of using the header's constants, so a changed key, which
    // would orphan stored values, fails here.
    engine::StoredSettings::SetInt("Kick_NaturalMode", 1);
    engine::StoredSettings::SetFloat("Kick_Extension", 2.5f);
    kicks->LoadSettings();
    EXPECT_TRUE(kicks->useNaturalKicks);
    EXPECT_FLOAT_EQ(kicks->extensionAggression, 2.5f);
    // Nothing was stored for this key, so the field keeps its default.
    EXPECT_FLOAT_EQ(kicks->lateralOpener, 0.2f);
    EXPECT_TRUE(world->Logged("[KICK MANAGER] Settings Loaded. Natural: True | Aggression: 2.5"));
    kicks->UpdateSettings(false, 4.0f, 0.3f, 0.5f, 10.0f);
    // The fallback of 7 tells a stored 0 apart from a missing key.
    EXPECT_EQ(engine::StoredSettings::GetInt("Kick_NaturalMode", 7), 0);
    EXPECT_FLOAT_EQ(engine::StoredSettings::GetFloat("Kick_RotationDeadzone"), 10.0f);
    EXPECT_FLOAT_EQ(engine::StoredSettings::GetFloat("Kick_HeightThreshold"), 0.5f);
}

}  // namespace
}  // namespace Vexa
