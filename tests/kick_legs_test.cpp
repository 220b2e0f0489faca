/*
 * Checks the kick legs in the arena scene, from tracked feet and scripted kicks to the push a kick
 * gives an enemy and the panel that tunes them. KickArena loads the scene without its spawners and
 * collects device events in a timeline; a test queues its events, calls Play once and then steps
 * to chosen frames to read bones, targets and components directly. Timing is therefore counted in
 * frames at 72 Hz, and poses are changed after calibration has taken its offsets. ExpectedHint
 * calculates the knee aim a second time, as a reference for the kick manager's result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/animation/rig.h"
#include "engine/input/input_script.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/scene/content.h"
#include "engine/storage/settings_store.h"
#include "engine/testing/test_world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "game/attacks/vr_kick_manager.h"
#include "game/attacks/vr_kick_settings_ui.h"
#include "game/enemies/vr_enemy_ai.h"
#include "game/session/vr_game_manager.h"
#include "tests/scripted_run.h"

namespace Vexa {
namespace {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
using nlohmann::json;

// Full paths from the avatar's root, since MirrorAvatar has bones of the same names below its own
// root.
constexpr const char* kRightThigh = "Avatar/Hips/RightUpperLeg";
constexpr const char* kRightKnee = "Avatar/Hips/RightUpperLeg/RightLowerLeg";
constexpr const char* kRightFoot = "Avatar/Hips/RightUpperLeg/RightLowerLeg/RightFoot";
constexpr const char* kLeftThigh = "Avatar/Hips/LeftUpperLeg";
constexpr const char* kLeftFoot = "Avatar/Hips/LeftUpperLeg/LeftLowerLeg/LeftFoot";

// The content arena at 72 Hz without its spawners, with the given extra objects, played from a
// script that wears a headset and two foot trackers standing still under the avatar's feet.
struct KickArena : ::testing::Test {
    engine::TestWorld world;
    vexa_test::InputTimeline script;
    // A live view of the timeline's counter: loops that test it see every StepTo move it on.
    const int& frame = script.frame;
    VRKickManager* kicks = nullptr;

    // Returns nothing because ASSERT_NE may only be used in a void function; the manager it finds
    // is left in kicks. Extra objects are appended to the scene before it is loaded, so they start
    // together with the rest.
    void Load(const std::vector<json>& extra = {}) {
        std::ifstream in(engine::Content::DefaultFolder() / "scenes" / "SceneCombatArena.json");
        json scene = json::parse(in);
        for (auto& object : scene["objects"]) {
            const std::string name = object["name"];
            if (name == "PredatorSpawner" || name == "BossSpawner" || name == "BossZone") {
                // The spawners are switched off and not removed, so the objects remain in the
                // scene but bring no enemies of their own into the test.
                object["active"] = false;
            }
        }
        for (const json& object : extra) scene["objects"].push_back(object);
        world.MakeCurrent();
        world.Load(scene.dump());
        kicks = world.Find<VRKickManager>("KickManager");
        ASSERT_NE(kicks, nullptr);
    }
    void At(int when, json entry) { script.At(when, std::move(entry)); }
    void Set(int when, const char* device, json values) {
        script.Set(when, device, std::move(values));
    }
    // The trackers stay at this standing pose until a test moves them. Calibration measures the
    // feet against it, so the tests schedule their first foot movement or kick at frame 80 or
    // later.
    void Wear() {
        At(0, {{"connect", "head"}, {"preset", "Headset"}});
        At(0, {{"connect", "left"}, {"preset", "LeftController"}});
        At(0, {{"connect", "lf"}, {"preset", "LeftTracker"}});
        At(0, {{"connect", "rf"}, {"preset", "RightTracker"}});
        Set(0, "head", {{"userPresence", true}, {"devicePosition", {0, 1.65, 0}}});
        Set(0, "lf", {{"devicePosition", {-0.09, 0.08, -0.1}}});
        Set(0, "rf", {{"devicePosition", {0.09, 0.08, -0.1}}});
    }
    void Play() { script.Play(world, "kick_legs.json"); }
    void StepTo(int when) { script.StepTo(world, when); }
    // The result of the search is dereferenced at once, so the path must name an object that a
    // search can reach. The inactive settings panel is fetched through its parent for that reason.
    Transform& T(const char* path) { return world.FindObject(path)->transform(); }
    Vector3 P(const char* path) { return T(path).Position(); }
};

// The knee hint the kick legs aim a leg's knee by: along the leg, three times its length (at
// least 0.6 m) from the thigh, turned with the foot's yaw in natural mode below the height
// threshold, plus a forward, up and (for a foot out to its side) sideways offset that fades out
// as the leg reaches 0.85 m.
Vector3 ExpectedHint(const Vector3& thigh, const Transform& hips, const Transform& foot,
                     bool isLeft, const VRKickManager& k) {
    const Vector3 leg = foot.Position() - thigh;
    // The foot must not coincide with the thigh, as the direction is divided by this length.
    const float length = leg.Magnitude();
    Vector3 direction = leg / length;
    // The yaw is measured against the hips and not the world, so turning the whole body does not
    // count as turning the foot.
    const float yaw =
        Vector3::SignedAngle(hips.Forward(), foot.Rotation() * Vector3::forward, Vector3::up);
    // All three conditions must hold. Of the test's two cases with a 25 degree yaw, the high one
    // is stopped by the height threshold and only the low one turns the knee.
    if (k.useNaturalKicks && foot.Position().y <= k.highKickThreshold &&
        std::abs(yaw) > k.rotationDeadzone) {
        direction = Quaternion::AngleAxis(yaw * k.kneeRotationFactor, Vector3::up) * direction;
    }
    Vector3 offset = hips.Forward() * 0.3f + hips.Up() * 0.1f;
    // Seen from the hips, x is the distance to the right, hence the opposite signs for the two
    // legs. In the "side" case the foot moves 0.36 m out from its standing spot, well beyond the
    // 0.15 m limit.
    const float side = hips.InverseTransformDirection(leg).x;
    if (!isLeft && side > 0.15f) offset += hips.Right() * k.lateralOpener;
    if (isLeft && side < -0.15f) offset -= hips.Right() * k.lateralOpener;
    // With an extension of 3 the 0.6 m minimum takes over for legs shorter than 0.2 m and keeps
    // the hint clear of the thigh.
    const float reach = std::max(length * k.extensionAggression, 0.6f);
    // A length of 0.68 m gives a blend of 0.8, so a fifth of the offset is left: 0.06 m forward
    // and 0.02 m up. From 0.85 m on the offset is gone.
    const float blend = std::min(length / 0.85f, 1.0f);
    return thigh + direction * reach + offset * (1.0f - blend);
}

TEST_F(KickArena, TrackedFeetReachTheirTargetsAndTheKneesBendTowardTheirHints) {
    struct Case {
        const char* name;
        Vector3 tracker;
        float yaw;
        bool natural;
        bool turnsKnee;
    } cases[] = {
        {"forward", {0.09f, 0.5f, 0.4f}, 0.0f, false, false},
        {"side", {0.45f, 0.6f, -0.05f}, 0.0f, false, false},
        {"high, natural", {0.09f, 0.8f, 0.45f}, 25.0f, true, false},
        {"low, natural, turned", {0.09f, 0.3f, 0.25f}, 25.0f, true, true},
    };
    Load();
    Wear();
    constexpr int kCalibrated = 80;
    constexpr int kPerCase = 20;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // Case i is posed on frame 80 + 20 * i and read on the last frame before the next pose, so
        // the first is set on frame 80 and read on frame 99.
        Set(kCalibrated + kPerCase * static_cast<int>(i), "rf",
            {{"devicePosition", {c.tracker.x, c.tracker.y, c.tracker.z}},
             {"deviceRotation", {0, c.yaw, 0}}});
    }
    Play();
    StepTo(kCalibrated - 1);
    ASSERT_TRUE(kicks->IsCalibrated());
    // Taken while standing, right after calibration. Later targets must equal the tracker's
    // position plus this same offset, which is not turned along with the tracker's yaw.
    const Vector3 rightOffset =
        P("KickManager/RightFootTarget") - P("Player/CameraRig/TrackingSpace/RightFootTracker");
    const Vector3 leftOffset =
        P("KickManager/LeftFootTarget") - P("Player/CameraRig/TrackingSpace/LeftFootTracker");
    // Standing, the animated feet the calibration takes stay under the thighs (no drift of the
    // knees from frame to frame).
    for (const auto& [thigh, foot] :
         {std::pair{kRightThigh, kRightFoot}, {kLeftThigh, kLeftFoot}}) {
        const Vector3 below = P(foot) - P(thigh);
        EXPECT_LT(Vector3(below.x, 0, below.z).Magnitude(), 0.02f) << foot;
    }

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // Switched before stepping into the case's frames, so the whole case runs in one mode.
        kicks->useNaturalKicks = c.natural;
        StepTo(kCalibrated + kPerCase * static_cast<int>(i + 1) - 1);
        EXPECT_TRUE(world.Find<engine::Animator>("Avatar")->GetBool("TrackersActive"));
        EXPECT_FLOAT_EQ(world.Find<engine::TwoBoneIKConstraint>("Avatar/LegRig/RightLegIK")->weight,
                        1.0f);
        const Vector3 target = P("Player/CameraRig/TrackingSpace/RightFootTracker") + rightOffset;
        // The target has to follow the tracker almost exactly, while the foot bone gets a
        // centimetre because it arrives there through the leg's IK.
        EXPECT_LT((P("KickManager/RightFootTarget") - target).Magnitude(), 1e-4f);
        EXPECT_LT((P(kRightFoot) - target).Magnitude(), 0.01f);
        EXPECT_LT(
            (P(kLeftFoot) - (P("Player/CameraRig/TrackingSpace/LeftFootTracker") + leftOffset))
                .Magnitude(),
            0.01f);

        const Vector3 thigh = P(kRightThigh);
        const Vector3 hint = P("KickManager/RightKneeHint");
        EXPECT_LT((hint - ExpectedHint(thigh, T("Avatar/Hips"), T("KickManager/RightFootTarget"),
                                       false, *kicks))
                      .Magnitude(),
                  1e-3f);
        // The knee leaves the thigh-to-foot line on the hint's side, in the plane through it.
        const Vector3 line = (P(kRightFoot) - thigh).Normalized();
        // Removing the part along the leg leaves only how far, and to which side, the knee stands
        // off the line from thigh to foot.
        const Vector3 knee = Vector3::ProjectOnPlane(P(kRightKnee) - thigh, line);
        const Vector3 aim = Vector3::ProjectOnPlane(hint - thigh, line);
        // Checked ahead of the angle, since the direction of a nearly straight knee would mean
        // nothing.
        EXPECT_GT(knee.Magnitude(), 0.05f) << "the knee is bent";
        EXPECT_LT(Vector3::Angle(knee, aim), 2.0f);
        // A turned knee swings out sideways with the foot; an unturned one stays over the leg.
        const float sideways = std::abs(T("Avatar/Hips").InverseTransformDirection(knee).x);
        if (c.turnsKnee) {
            EXPECT_GT(sideways, 0.05f);
        } else if (c.tracker.x < 0.2f) {
            // The "side" case is left out by its x of 0.45: there the lateral opener itself moves
            // the knee sideways.
            EXPECT_LT(sideways, 0.01f);
        }
        // The mirror's targets take the main avatar's.
        EXPECT_EQ(P("KickManager/RightFootTargetMirror"), P("KickManager/RightFootTarget"));
        EXPECT_EQ(P("KickManager/RightKneeHintMirror"), hint);
    }
}

}  // namespace
}  // namespace Vexa

namespace Vexa {
namespace {

// Angles of one leg's bones to where the kick takes them, frame by frame from the press.
struct KickFrames {
    std::vector<float> thighToWindUp, shinToChamber, shinToStart;
    std::vector<bool> footArmed, animatorOn, mirrorFollows;
};

TEST_F(KickArena, KeysAndButtonsPlayAScriptedKickOverTrackerLegsAndHandTheLegsBack) {
    Load();
    Wear();
    // The kicks are 100 frames apart. The first is followed up to frame 160, so the legs are back
    // on the trackers when the second case reads its start pose on frame 199.
    At(100, {{"keyDown", "8"}});
    At(101, {{"keyUp", "8"}});
    Set(200, "left", {{"primaryButton", true}});
    Set(201, "left", {{"primaryButton", false}});
    Play();
    struct Case {
        const char* how;
        int press;
        const char* thigh;
        const char* mirrorThigh;
        const char* foot;
    } cases[] = {
        {"key 8", 100, kRightThigh, "MirrorAvatar/Hips/RightUpperLeg", "RightKickFoot"},
        {"X button", 200, kLeftThigh, "MirrorAvatar/Hips/LeftUpperLeg", "LeftKickFoot"},
    };
    auto* animator = world.Find<engine::Animator>("Avatar");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        StepTo(c.press - 1);
        ASSERT_TRUE(animator->GetBool("TrackersActive")) << "tracker legs before the kick";
        Transform& thigh = T(c.thigh);
        // Relies on the lower leg being the first child of the upper leg.
        Transform& shin = *thigh.GetChild(0);
        // The start rotations are copies taken one frame before the press, while thigh and shin
        // are references that follow the moving bones.
        const Quaternion startThigh = thigh.LocalRotation();
        const Quaternion startShin = shin.LocalRotation();
        // Multiplying on the right turns the bone about its own axes: the thigh lifts by 90
        // degrees and the shin folds by 120 from wherever the tracker legs had left them.
        const Quaternion windUp = startThigh * Quaternion::Euler(90, 0, 0);
        const Quaternion chamber = startShin * Quaternion::Euler(-120, 0, 0);
        KickFrames k;
        for (int i = 0; i < 40; ++i) {
            StepTo(c.press + i);
            k.thighToWindUp.push_back(Quaternion::Angle(thigh.LocalRotation(), windUp));
            k.shinToChamber.push_back(Quaternion::Angle(shin.LocalRotation(), chamber));
            k.shinToStart.push_back(Quaternion::Angle(shin.LocalRotation(), startShin));
            k.footArmed.push_back(world.Find<engine::Collider>(c.foot)->Enabled());
            k.animatorOn.push_back(animator->Enabled());
            k.mirrorFollows.push_back(T(c.mirrorThigh).LocalRotation() == thigh.LocalRotation());
        }
        // At 72 Hz: the wind-up on frames 0-2, the snap on 3-4, the foot armed from 3 until
        // 0.05 s after the snap.
        EXPECT_GT(k.thighToWindUp[1], 1.0f);
        // The wind-up ends with thigh and shin on their marks in the same frame; frame 1 above
        // must still be on its way, which rules out a jump straight to the pose.
        EXPECT_LT(k.thighToWindUp[2], 1e-3f);
        EXPECT_LT(k.shinToChamber[2], 1e-3f);
        // The snap unfolds the shin to its start rotation, so the distance to that start is still
        // large on frame 3 and gone on frame 4.
        EXPECT_GT(k.shinToStart[3], 1.0f);
        EXPECT_LT(k.shinToStart[4], 1e-3f);
        // 0.05 s is 3.6 frames at 72 Hz. Counted from the end of the snap on frame 4, the foot is
        // still armed on frame 8 and off on frame 9, six armed frames in all.
        EXPECT_EQ(
            std::vector<bool>(k.footArmed.begin(), k.footArmed.begin() + 10),
            std::vector<bool>({false, false, false, true, true, true, true, true, true, false}));
        EXPECT_FALSE(k.animatorOn[0]) << "bones are written while the animators are off";
        EXPECT_TRUE(k.animatorOn.back());
        // Frames 2 and 4 are the ends of the wind-up and of the snap, where a mirror lagging by a
        // frame would show another rotation.
        EXPECT_TRUE(k.mirrorFollows[2] && k.mirrorFollows[4]);
        EXPECT_FALSE(kicks->IsKicking());
        StepTo(c.press + 60);
        EXPECT_TRUE(animator->GetBool("TrackersActive")) << "the tracker legs take over again";
        EXPECT_LT((P(kRightFoot) - P("KickManager/RightFootTarget")).Magnitude(), 0.01f);
    }
}

// A grunt chasing the player runs into a foot kicking back and forth at 4 m/s.
TEST_F(KickArena, AKickPushesAChasingGruntBackFromTheFootAndItChasesAgain) {
    // The health of 1000 lets the grunt live through the kicks, so that its slide and its return
    // can be watched.
    Load({json::parse(R"({"name": "Grunt", "template": "PredatorGrunt", "position": [0, 0, 5],
        "rotation": [0, 180, 0],
        "overrides": [{"type": "VREnemyAI", "attacksAlways": true, "stopDistance": 0.9,
                       "backOffDistance": 0.3, "health": 1000}]})")});
    Wear();
    for (int f = 80, i = 0; f < 600; ++f, ++i) {
        // The phase runs from 0 up to just under 2 and the second half is folded back. Step 11
        // puts the foot at its farthest, 0.9 m, and step 22 starts again at 0.3 m; 0.6 m in 11
        // frames is about 3.9 m/s.
        const float phase = static_cast<float>(i % 22) / 11.0f;  // 0.6 m out and back in 22 frames
        const float z = 0.3f + 0.6f * (phase <= 1.0f ? phase : 2.0f - phase);
        Set(f, "rf", {{"devicePosition", {0.09, 0.3, z}}});
    }
    Play();
    auto* grunt = world.Find<VREnemyAI>("Grunt");
    auto* agent = world.Find<engine::NavMeshAgent>("Grunt");
    ASSERT_TRUE(grunt && agent);
    Vector3 before;
    int hit = 0;
    while (frame < 600 && !world.Logged("[KICK] Hit Grunt!")) {
        // Read ahead of the step, so after the loop it holds the velocity from just before the
        // kick. If no kick lands, hit ends at 600 and the assertion below fails.
        before = agent->Velocity();
        StepTo(frame + 1);
        hit = frame;
    }
    ASSERT_LT(hit, 600) << "the grunt never met the foot";
    const Vector3 foot = P("RightKickFoot");
    const Vector3 at = P("Grunt");
    EXPECT_LT(before.z, -0.5f) << "it was coming on";
    Vector3 away = at - foot;
    // Flattened before it is normalised, because the foot is off the ground while the push runs
    // along it.
    away.y = 0;
    away = away.Normalized();
    // Pushed along the ground straight away from the foot at the force's speed (less a few
    // frames of braking), then braking at the agent's 8 m/s^2.
    const Vector3 pushed = agent->Velocity();
    EXPECT_LT(Vector3::Angle(pushed, away), 1.0f);
    // Braking costs 0.11 m/s a frame, so the lower limit leaves room for up to 18 frames of it.
    EXPECT_GT(pushed.Magnitude(), 13.0f);
    EXPECT_LE(pushed.Magnitude(), 15.0f);
    // Half a second is 36 frames, so the agent must still be stopped at 30 and released at 40.
    StepTo(hit + 30);
    EXPECT_TRUE(agent->IsStopped());
    StepTo(hit + 40);
    EXPECT_FALSE(agent->IsStopped()) << "the chase resumes half a second after the kick";
    const float speed = agent->Velocity().Magnitude();
    StepTo(hit + 76);
    // Another 36 frames take off 4 m/s. Starting from at most 15 m/s there is still speed left 76
    // frames after the hit, which also shows that the braking goes on after the agent is released.
    EXPECT_NEAR(agent->Velocity().Magnitude(), speed - 8.0f * 36.0f / 72.0f, 0.05f);
    const Vector3 slid = P("Grunt") - at;
    EXPECT_LT(Vector3::Angle(slid, away), 2.0f);
    EXPECT_GT(slid.Magnitude(), 5.0f);
    // Once the push is spent it comes on again. A hit may also send a grunt back to wait, which
    // the wave spawner (off here) ends by sending it on again.
    if (grunt->currentState == VREnemyAI::EnemyState::Idle) {
        grunt->SetState(VREnemyAI::EnemyState::Chasing);
    }
    float farthest = 0.0f;
    while (frame < hit + 4 * 72) {
        StepTo(frame + 1);
        // Distance from the origin, where the player stands. The maximum is tracked because the
        // grunt may still be sliding away when this loop begins.
        farthest = std::max(farthest, P("Grunt").Magnitude());
    }
    EXPECT_EQ(grunt->currentState, VREnemyAI::EnemyState::Chasing);
    EXPECT_LT(P("Grunt").Magnitude(), farthest - 1.0f);
    // A negative product means the velocity points towards the origin: at (0, 0, 4) and moving by
    // (0, 0, -2) it is -8.
    EXPECT_LT(Vector3::Dot(agent->Velocity(), P("Grunt")), 0.0f) << "heading for the player";
}

// The pause menu's kick-settings button opens the panel on the stored tuning; its controls save
// the five keys, and the reset writes the factory values back.
TEST_F(KickArena, TheKickSettingsPanelShowsAndStoresTheFiveTuningKeys) {
    using engine::StoredSettings;
    // The values are stored before Load so that the kick manager finds them when it starts.
    // Extension, lateral and deadzone differ from the factory values checked at the end, so a
    // panel showing defaults would not pass.
    world.MakeCurrent();
    StoredSettings::SetInt("Kick_NaturalMode", 1);
    StoredSettings::SetFloat("Kick_Extension", 4.5f);
    StoredSettings::SetFloat("Kick_Lateral", 0.35f);
    StoredSettings::SetFloat("Kick_HeightThreshold", 0.6f);
    StoredSettings::SetFloat("Kick_RotationDeadzone", 30.0f);
    Load();
    Wear();
    Play();
    StepTo(5);
    // Paused with both trackers on, the pause menu offers the kick settings.
    auto* session = world.Find<VRGameManager>("GameManager");
    session->TogglePause();
    engine::GameObject& button = *session->pauseCanvasBtSettings;
    ASSERT_TRUE(button.ActiveInHierarchy());
    // The panel is inactive, out of reach of searches: go through its parent.
    engine::GameObject& panel =
        world.FindObject("KickSettings")->transform().Find("Panel")->gameObject();
    auto* ui = panel.GetComponent<VRKickSettingsUI>();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->panelSettings.Get(), &panel);
    ASSERT_FALSE(panel.ActiveSelf());
    ASSERT_FLOAT_EQ(kicks->extensionAggression, 4.5f) << "the kick legs read the store";
    button.GetComponent<engine::Button>()->Press();
    ASSERT_TRUE(panel.ActiveSelf());
    // Looks the control up by name under the panel on each call, which also works while the panel
    // is inactive.
    auto slider = [&](const char* name) {
        return panel.transform().Find(name)->gameObject().GetComponent<engine::Slider>();
    };
    auto label = [&](const char* name) {
        return panel.transform().Find(name)->gameObject().GetComponent<engine::Text>()->GetText();
    };
    auto* natural = panel.transform().Find("Natural")->gameObject().GetComponent<engine::Toggle>();
    ASSERT_TRUE(natural && slider("Extension"));
    EXPECT_TRUE(natural->IsOn());
    EXPECT_FLOAT_EQ(slider("Extension")->Value(), 4.5f);
    EXPECT_FLOAT_EQ(slider("Lateral")->Value(), 0.35f);
    EXPECT_FLOAT_EQ(slider("Height")->Value(), 0.6f);
    EXPECT_FLOAT_EQ(slider("Rotation")->Value(), 30.0f);
    // Each label has its own format: one decimal for the extension, two for lateral and height,
    // whole degrees for the rotation.
    EXPECT_EQ(label("ExtensionLabel"), "4.5");
    EXPECT_EQ(label("LateralLabel"), "0.35");
    EXPECT_EQ(label("HeightLabel"), "0.60");
    EXPECT_EQ(label("RotationLabel"), "30°");

    // Every control gets a value other than the stored one, so each key checked below must have
    // been written by Save.
    natural->SetIsOn(false);
    slider("Extension")->SetValue(2.0f);
    slider("Lateral")->SetValue(0.1f);
    slider("Height")->SetValue(0.5f);
    slider("Rotation")->SetValue(12.0f);
    panel.transform().Find("Save")->gameObject().GetComponent<engine::Button>()->Press();
    EXPECT_FALSE(panel.ActiveSelf());
    // The fallback of 7 is neither on nor off, so a missing key cannot be taken for a saved "off".
    EXPECT_EQ(StoredSettings::GetInt("Kick_NaturalMode", 7), 0);
    EXPECT_FLOAT_EQ(StoredSettings::GetFloat("Kick_Extension"), 2.0f);
    EXPECT_FLOAT_EQ(StoredSettings::GetFloat("Kick_Lateral"), 0.1f);
    EXPECT_FLOAT_EQ(StoredSettings::GetFloat("Kick_HeightThreshold"), 0.5f);
    EXPECT_FLOAT_EQ(StoredSettings::GetFloat("Kick_RotationDeadzone"), 12.0f);
    // The manager takes the new tuning at once, without the scene being loaded again.
    EXPECT_FLOAT_EQ(kicks->extensionAggression, 2.0f);
    EXPECT_TRUE(world.Logged("[UI] Tracker Settings Saved."));

    // Save has closed the panel, so it is opened again before the reset is pressed.
    button.GetComponent<engine::Button>()->Press();
    panel.transform().Find("Reset")->gameObject().GetComponent<engine::Button>()->Press();
    EXPECT_FALSE(panel.ActiveSelf());
    EXPECT_FLOAT_EQ(StoredSettings::GetFloat("Kick_Extension"), 3.0f);
    EXPECT_FLOAT_EQ(StoredSettings::GetFloat("Kick_RotationDeadzone"), 20.0f);
    // The reset has to reach the running kick manager as well as the store.
    EXPECT_FLOAT_EQ(kicks->lateralOpener, 0.2f);
    EXPECT_TRUE(world.Logged("[UI] Tracker Settings Reset to Factory Defaults."));
}

}  // namespace
}  // namespace Vexa
