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
#include "engine/testing/test_world.h"
#include "game/attacks/vr_kick_manager.h"
#include "game/enemies/vr_enemy_ai.h"

namespace Vexa {
namespace {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
using nlohmann::json;

constexpr const char* kRightThigh = "Avatar/Hips/RightUpperLeg";
constexpr const char* kRightKnee = "Avatar/Hips/RightUpperLeg/RightLowerLeg";
constexpr const char* kRightFoot = "Avatar/Hips/RightUpperLeg/RightLowerLeg/RightFoot";
constexpr const char* kLeftThigh = "Avatar/Hips/LeftUpperLeg";
constexpr const char* kLeftFoot = "Avatar/Hips/LeftUpperLeg/LeftLowerLeg/LeftFoot";

// The content arena at 72 Hz without its spawners, with the given extra objects, played from a
// script that wears a headset and two foot trackers standing still under the avatar's feet.
struct KickArena : ::testing::Test {
    engine::TestWorld world;
    json events = json::array();
    int frame = 0;
    VRKickManager* kicks = nullptr;

    void Load(const std::vector<json>& extra = {}) {
        std::ifstream in(engine::Content::DefaultFolder() / "scenes" / "SceneCombatArena.json");
        json scene = json::parse(in);
        for (auto& object : scene["objects"]) {
            const std::string name = object["name"];
            if (name == "PredatorSpawner" || name == "BossSpawner" || name == "BossZone") {
                object["active"] = false;
            }
        }
        for (const json& object : extra) scene["objects"].push_back(object);
        world.MakeCurrent();
        world.Load(scene.dump());
        kicks = world.Find<VRKickManager>("KickManager");
        ASSERT_NE(kicks, nullptr);
    }
    void At(int when, json entry) {
        entry["frame"] = when;
        events.push_back(std::move(entry));
    }
    void Set(int when, const char* device, json values) {
        At(when, {{"device", device}, {"set", std::move(values)}});
    }
    void Wear() {
        At(0, {{"connect", "head"}, {"preset", "Headset"}});
        At(0, {{"connect", "left"}, {"preset", "LeftController"}});
        At(0, {{"connect", "lf"}, {"preset", "LeftTracker"}});
        At(0, {{"connect", "rf"}, {"preset", "RightTracker"}});
        Set(0, "head", {{"userPresence", true}, {"devicePosition", {0, 1.65, 0}}});
        Set(0, "lf", {{"devicePosition", {-0.09, 0.08, -0.1}}});
        Set(0, "rf", {{"devicePosition", {0.09, 0.08, -0.1}}});
    }
    void Play() {
        std::stable_sort(events.begin(), events.end(),
                         [](const json& a, const json& b) { return a["frame"] < b["frame"]; });
        engine::PlayInputScriptText(world, json{{"events", events}}.dump(), "kick_legs.json");
    }
    void StepTo(int when) {
        while (frame < when) {
            world.StepFrames(1);
            ++frame;
        }
    }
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
    const float length = leg.Magnitude();
    Vector3 direction = leg / length;
    const float yaw =
        Vector3::SignedAngle(hips.Forward(), foot.Rotation() * Vector3::forward, Vector3::up);
    if (k.useNaturalKicks && foot.Position().y <= k.highKickThreshold &&
        std::abs(yaw) > k.rotationDeadzone) {
        direction = Quaternion::AngleAxis(yaw * k.kneeRotationFactor, Vector3::up) * direction;
    }
    Vector3 offset = hips.Forward() * 0.3f + hips.Up() * 0.1f;
    const float side = hips.InverseTransformDirection(leg).x;
    if (!isLeft && side > 0.15f) offset += hips.Right() * k.lateralOpener;
    if (isLeft && side < -0.15f) offset -= hips.Right() * k.lateralOpener;
    const float reach = std::max(length * k.extensionAggression, 0.6f);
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
        Set(kCalibrated + kPerCase * static_cast<int>(i), "rf",
            {{"devicePosition", {c.tracker.x, c.tracker.y, c.tracker.z}},
             {"deviceRotation", {0, c.yaw, 0}}});
    }
    Play();
    StepTo(kCalibrated - 1);
    ASSERT_TRUE(kicks->IsCalibrated());
    const Vector3 rightOffset = P("KickManager/RightFootTarget") - P("RightFootTrackerCube");
    const Vector3 leftOffset = P("KickManager/LeftFootTarget") - P("LeftFootTrackerCube");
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
        kicks->useNaturalKicks = c.natural;
        StepTo(kCalibrated + kPerCase * static_cast<int>(i + 1) - 1);
        EXPECT_TRUE(world.Find<engine::Animator>("Avatar")->GetBool("TrackersActive"));
        EXPECT_FLOAT_EQ(world.Find<engine::TwoBoneIKConstraint>("Avatar/LegRig/RightLegIK")->weight,
                        1.0f);
        const Vector3 target = P("RightFootTrackerCube") + rightOffset;
        EXPECT_LT((P("KickManager/RightFootTarget") - target).Magnitude(), 1e-4f);
        EXPECT_LT((P(kRightFoot) - target).Magnitude(), 0.01f);
        EXPECT_LT((P(kLeftFoot) - (P("LeftFootTrackerCube") + leftOffset)).Magnitude(), 0.01f);

        const Vector3 thigh = P(kRightThigh);
        const Vector3 hint = P("KickManager/RightKneeHint");
        EXPECT_LT((hint - ExpectedHint(thigh, T("Avatar/Hips"), T("KickManager/RightFootTarget"),
                                       false, *kicks))
                      .Magnitude(),
                  1e-3f);
        // The knee leaves the thigh-to-foot line on the hint's side, in the plane through it.
        const Vector3 line = (P(kRightFoot) - thigh).Normalized();
        const Vector3 knee = Vector3::ProjectOnPlane(P(kRightKnee) - thigh, line);
        const Vector3 aim = Vector3::ProjectOnPlane(hint - thigh, line);
        EXPECT_GT(knee.Magnitude(), 0.05f) << "the knee is bent";
        EXPECT_LT(Vector3::Angle(knee, aim), 2.0f);
        // A turned knee swings out sideways with the foot; an unturned one stays over the leg.
        const float sideways = std::abs(T("Avatar/Hips").InverseTransformDirection(knee).x);
        if (c.turnsKnee) {
            EXPECT_GT(sideways, 0.05f);
        } else if (c.tracker.x < 0.2f) {
            EXPECT_LT(sideways, 0.01f);
        }
        // The mirror's targets take the main avatar's.
        EXPECT_EQ(P("KickManager/RightFootTargetMirror"), P("KickManager/RightFootTarget"));
        EXPECT_EQ(P("KickManager/RightKneeHintMirror"), hint);
    }
}

}  // namespace
}  // namespace Vexa
