#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/rig/head_collision.h"
#include "core/rig/player_climbing.h"
#include "core/rig/player_gravity.h"
#include "core/rig/screen_fader.h"
#include "core/rig/vexa_player_controller.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input_script.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/test_world.h"
#include "tests/scripted_run.h"

namespace {

using engine::Vector3;

// The log of one run of a traversal script through the runner, ending with the world's state.
std::string TraversalLog(const std::string& script, float seconds) {
    vexa_app::RunOptions options;
    options.scene = "SceneTraversal";
    options.inputFile = vexa_test::ContentScript(script);
    options.seconds = seconds;
    options.state = true;
    options.settingsFile = vexa_test::SettingsPath("vexa-traversal-settings.json").string();
    std::string err;
    std::string log = vexa_test::RunLog(options, &err);
    EXPECT_EQ(err, "");
    return log;
}

// An object's local position and yaw as the state at the end of a log gives them; NaN when the
// log has no such object.
struct StatePose {
    Vector3 position{NAN, NAN, NAN};
    float yaw = NAN;
};

StatePose PoseIn(const std::string& log, const std::string& path) {
    const std::string key = "\no " + std::to_string(path.size()) + ":" + path + " ";
    const auto at = log.find(key);
    if (at == std::string::npos) return {};
    std::istringstream line(log.substr(at + key.size()));
    int active = 0;
    long long x = 0, y = 0, z = 0, pitch = 0, yaw = 0;
    line >> active >> x >> y >> z >> pitch >> yaw;
    return {Vector3(x * 1e-4f, y * 1e-4f, z * 1e-4f), yaw * 1e-3f};
}

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance, const char* what) {
    EXPECT_LT(Vector3::Distance(actual, expected), tolerance)
        << what << " at (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

// Standing on the floor, the rig's root is this high (its capsule's rest gap included).
constexpr float kStandingHeight = 1.089f;

TEST(TraversalScripts, EachPlaysTheSameTwiceAndLogsWhatHappened) {
    struct Case {
        const char* script;
        float seconds;
        std::vector<const char*> lines;  // in the order they are logged
    };
    const Case cases[] = {
        {"TraversalZipline",
         6.0f,
         {"Trolley taken", "Trolley rolls toward the end", "Trolley rolls back", "Trolley let go"}},
        {"TraversalGrapple",
         10.0f,
         {"Grapple gun in the right hand", "Grapple fired", "Grapple trigger let go",
          "Grapple gun let go"}},
        {"TraversalHandJet",
         6.5f,
         {"Hand jet in the left hand", "Hand jet thrusting", "Hand jet idle", "Hand jet thrusting",
          "Hand jet idle", "Hand jet let go"}},
        {"TraversalPlatforms", 13.0f, {}},
        {"TraversalHeadCollision", 9.5f, {}},
        {"TraversalMirror", 3.5f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const std::string log = TraversalLog(c.script, c.seconds);
        EXPECT_EQ(log, TraversalLog(c.script, c.seconds));
        EXPECT_GE(vexa_test::Count(log, "[SCRIPT] "), 4);
        std::size_t from = 0;
        for (const char* line : c.lines) {
            from = log.find(std::string("\n") + line + "\n", from);
            ASSERT_NE(from, std::string::npos) << line << " missing or out of order\n" << log;
        }
        EXPECT_EQ(log.find("Error: "), std::string::npos) << log;
        EXPECT_EQ(log.find("Warning: "), std::string::npos) << log;
    }
}

TEST(TraversalScripts, EachEndsWithThePlayerWhereTheFeatureTookIt) {
    // The trolley rolled 4 m toward the end and 1 m back along its cable, carrying the player,
    // who dropped to the floor under it.
    const std::string zipline = TraversalLog("TraversalZipline", 6.0f);
    const Vector3 cable = Vector3(6, 0.5f, 0).Normalized();
    ExpectNear(PoseIn(zipline, "Zipline/Trolley").position, cable * 3.0f, 0.03f, "trolley");
    ExpectNear(PoseIn(zipline, "PlayerRig").position, {cable.x * 3.0f, kStandingHeight, 0}, 0.03f,
               "rider");

    // Reeled 6.3 m to the wall ahead, hung there, then dropped at its foot.
    const Vector3 grappler = PoseIn(TraversalLog("TraversalGrapple", 10.0f), "PlayerRig").position;
    EXPECT_GT(grappler.z, 6.0f);
    EXPECT_NEAR(grappler.y, kStandingHeight, 0.005f);

    // Half trigger for 0.4 s pushes 5 m/s ahead (the upward burst only lifts); letting go of the
    // jet drops the player there.
    ExpectNear(PoseIn(TraversalLog("TraversalHandJet", 6.5f), "PlayerRig").position,
               {0, kStandingHeight, 2.0f}, 0.03f, "jet rider");

    // Both platforms went their 3 m; the player rode the second to its end, not as its child,
    // still facing the way the headset does.
    const std::string platforms = TraversalLog("TraversalPlatforms", 13.0f);
    for (const char* deck : {"PlatformA/Deck", "PlatformB/Deck"})
        EXPECT_NEAR(PoseIn(platforms, deck).position.z, 3.0f, 0.02f) << deck;
    const StatePose rider = PoseIn(platforms, "PlayerRig");
    ExpectNear(rider.position, {-4.6f, 1.2f, -4.6f}, 0.03f, "platform rider");
    EXPECT_NEAR(rider.yaw, 180.0f, 0.01f);

    // The figure turned to the headset, at (0.45, 1.4, 0.55) after the step.
    const float toHeadset = std::atan2(0.45f - 2.5f, 0.55f - 3.4f) * 180.0f / 3.14159265f + 360.0f;
    EXPECT_NEAR(PoseIn(TraversalLog("TraversalMirror", 3.5f), "MirrorFigure").yaw, toHeadset, 0.5f);
}

// The traversal scene in a test world at the headset's rate, played by one of its scripts.
struct TraversalScene {
    engine::TestWorld world{72.0f};

    explicit TraversalScene(const std::string& script) {
        world.MakeCurrent();
        engine::SceneManager::Of(world).LoadNow("SceneTraversal");
        engine::PlayInputScript(world, vexa_test::ContentScript(script));
    }
    engine::GameObject* Object(const char* path) const { return world.FindObject(path); }
    engine::Transform& Rig() const { return Object("PlayerRig")->transform(); }
    Vector3 Eye() const {
        return Object("PlayerRig")
            ->GetComponent<Vexa::VexaPlayerController>()
            ->CenterEyeAnchor->Position();
    }
    void StepTo(float seconds) {
        while (engine::Time::FrameCount() < std::lround(seconds * 72.0f)) world.StepFrames(1);
    }
};

TEST(TraversalScene, TheLowCeilingHoldsTheHeadBackAndLeaningIntoTheWallDarkensTheView) {
    TraversalScene s("TraversalHeadCollision");
    engine::Transform& head = s.Object("HeadCollider")->transform();
    auto* fade = s.Object("HeadCollider")->GetComponent<Vexa::HeadCollisionFade>();
    // Leaning half a metre into the ceiling's edge (its face at z = -1.2) from z = -0.76 would
    // take the headset to -1.26; the push keeps it over the head collider, 0.15 m off the face,
    // give or take a frame of leaning.
    s.StepTo(2.0f);
    float deepest = 0.0f;
    for (int frame = 0; frame < 72; ++frame) {
        s.StepTo(2.0f + frame / 72.0f);
        deepest = std::min(deepest, s.Eye().z);
    }
    EXPECT_GT(deepest, -1.12f);
    EXPECT_NEAR(s.Eye().z, head.Position().z, 0.005f);
    EXPECT_NEAR(head.Position().z, -1.05f, 0.02f);

    // The wall does not push: walking up to it with the headset 4.8 cm past the stopped head
    // darkens the view at once to half, then by one per second up to 0.95; leaning back out and
    // stepping back clears it at the same rate.
    float first = 0.0f;
    while (first == 0.0f && engine::Time::FrameCount() < 6 * 72) {
        s.world.StepFrames(1);
        first = fade->FadeLevel();
    }
    EXPECT_FLOAT_EQ(first, 0.5f);
    s.StepTo(7.9f);
    EXPECT_GT(fade->FadeDistance, 0.3f);
    EXPECT_FLOAT_EQ(fade->FadeLevel(), 0.95f);
    auto* fader = s.Object("PlayerRig/CameraRig/TrackingSpace/CenterEyeAnchor")
                      ->GetComponent<Vexa::ScreenFader>();
    EXPECT_NEAR(fader->FadeLevel(), 0.95f, 1e-4f);
    s.StepTo(8.5f);
    EXPECT_NEAR(fade->FadeLevel(), 0.45f, 0.02f);
    s.StepTo(9.5f);
    EXPECT_FLOAT_EQ(fade->FadeLevel(), 0.0f);
}

TEST(TraversalScene, TheFirstPlatformCarriesThePlayerAsItsChildTheSecondByItsMovement) {
    TraversalScene s("TraversalPlatforms");
    engine::Transform& deckA = s.Object("PlatformA/Deck")->transform();
    engine::Transform& deckB = s.Object("PlatformB/Deck")->transform();
    s.StepTo(4.5f);
    EXPECT_EQ(s.Rig().Parent(), &deckA);
    EXPECT_NEAR(s.Rig().Position().x - deckA.Position().x, 0.0f, 0.05f);
    EXPECT_LT(deckA.Position().x, -2.5f) << "the platform never set off";

    // Walked off it and onto the second: back at the root, and from there moved by the second
    // platform's movement alone.
    s.StepTo(8.6f);
    EXPECT_EQ(s.Rig().Parent(), nullptr);
    const Vector3 riderStart = s.Rig().Position(), deckStart = deckB.Position();
    s.StepTo(11.5f);
    EXPECT_EQ(s.Rig().Parent(), nullptr);
    const Vector3 deckMoved = deckB.Position() - deckStart;
    EXPECT_LT(deckMoved.z, -2.0f);
    // Moved by each frame's measured movement, so it trails the platform by at most one frame.
    EXPECT_LT(Vector3::Distance(s.Rig().Position() - riderStart, deckMoved), 0.015f);
    EXPECT_NEAR(s.Rig().EulerAngles().y, 180.0f, 0.01f);
}

TEST(TraversalScene, TheGrappleHangsThePlayerOnTheHookUntilTheTriggerIsLetGo) {
    TraversalScene s("TraversalGrapple");
    auto* gravity = s.Object("PlayerRig")->GetComponent<Vexa::PlayerGravity>();
    auto* climbing = s.Object("PlayerRig")->GetComponent<Vexa::PlayerClimbing>();
    s.StepTo(6.4f);
    const Vector3 hanging = s.Rig().Position();
    EXPECT_GT(hanging.y, 3.0f);
    EXPECT_GT(hanging.z, 6.0f);
    s.StepTo(6.9f);
    EXPECT_LT(Vector3::Distance(s.Rig().Position(), hanging), 0.01f);
    EXPECT_TRUE(climbing->GrippingClimbable);
    EXPECT_FALSE(gravity->GravityEnabled);
    s.StepTo(10.0f);
    EXPECT_TRUE(gravity->GravityEnabled);
    EXPECT_EQ(gravity->GravityOffRequests(), 0);
    EXPECT_FALSE(climbing->GrippingClimbable);
}

TEST(TraversalScene, TheMirrorFigureRaisesTheHandThePlayerRaises) {
    TraversalScene s("TraversalMirror");
    s.StepTo(3.5f);
    const std::string arm = "MirrorFigure/Hips/Spine/Chest/UpperChest/";
    const float right =
        s.Object((arm + "RightShoulder/RightUpperArm/RightLowerArm/RightHand").c_str())
            ->transform()
            .Position()
            .y;
    const float left = s.Object((arm + "LeftShoulder/LeftUpperArm/LeftLowerArm/LeftHand").c_str())
                           ->transform()
                           .Position()
                           .y;
    EXPECT_GT(right, left + 0.5f);
}

}  // namespace

namespace {

// Everything the rig's extras name is in the type listing, the enumerations with their values.
TEST(TraversalTypes, VexaTypesListsTheRigExtras) {
    const vexa_test::CommandOutput all = vexa_test::Command({"types"});
    ASSERT_EQ(all.code, 0) << all.err;
    const std::string listing = "\n" + all.out;
    for (const char* type : {"IKDummy : ",
                             "VRMap (record)",
                             "IKTargetFollowVRRig : ",
                             "IKFootSolver : ",
                             "ArmSwingLocomotion : ",
                             "HeadCollisionMove : ",
                             "HeadCollisionFade : ",
                             "PlayerMovingPlatformSupport : ",
                             "MovingPlatform : ",
                             "Zipline : ",
                             "HandJet : ",
                             "GrappleShot : ",
                             "LineToTransform : ",
                             "PlayerScaler : ",
                             "CharacterYOffset : ",
                             "CharacterConstraint : ",
                             "FollowTransform : ",
                             "FollowRigidbody : ",
                             "RotateWithHMD : ",
                             "RotateTowards : ",
                             "CameraDisabler : ",
                             "ScaleBetweenPoints : ",
                             "ScaleMaterialHelper : ",
                             "InputBindingHelper : "})
        EXPECT_NE(listing.find(std::string("\n") + type), std::string::npos) << type;
    for (const char* enumeration :
         {"Vexa::PlatformMovementType {ParentToPlatform, PositionDifference}",
          "ForceMode {Force, Impulse, VelocityChange, Acceleration}", "Vexa::ControllerBinding {"})
        EXPECT_NE(listing.find(enumeration), std::string::npos) << enumeration;
}

}  // namespace
