/*
 * Plays input scripts into the props scene and checks what the props have done by chosen frames.
 * One test runs the scripts through ScriptedRunLog and compares the logs of two runs; the others
 * build a PropsScene, step it to a frame and read objects and components directly. The world runs
 * at 72 frames a second, so a frame number divided by 72 gives seconds. Stepping goes forward
 * only, so the checks within a test have to stand in rising frame order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/props/collision_sound.h"
#include "core/props/marker.h"
#include "core/props/time_controller.h"
#include "core/props/waypoints.h"
#include "engine/audio/audio_source.h"
#include "engine/input/input_script.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/scene/content.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/test_world.h"
#include "tests/scripted_run.h"

namespace {

using engine::Vector3;

TEST(PropsScripts, EachRunsThePropsSceneTheSameEveryTime) {
    for (const char* name : {"PropsSlowMotion", "PropsDrawOnBoard", "PropsShakeAndOpen"}) {
        SCOPED_TRACE(name);
        std::string logs[2];
        // Filling both strings by reference gives two separate runs of the same script, which the
        // comparison below needs.
        for (std::string& log : logs)
            log = vexa_test::ScriptedRunLog("SceneProps", vexa_test::ContentScript(name), 5.0f,
                                            "vexa-props-settings.json");
        EXPECT_EQ(logs[0], logs[1]);
        // Two logs with nothing in them would also be equal; finding a script line shows that the
        // input really played.
        EXPECT_NE(logs[0].find("[SCRIPT] "), std::string::npos);
    }
}

// The props scene in a test world at the headset's 72 Hz, played from a script.
struct PropsScene {
    engine::TestWorld world{72.0f};

    // The tests read Time through static calls that take no world, so this world is made current
    // before anything is loaded or stepped. The script goes in last, once the scene it acts on is
    // there.
    explicit PropsScene(const std::string& script) {
        world.MakeCurrent();
        engine::SceneManager::Of(world).LoadNow("SceneProps");
        engine::PlayInputScript(world, vexa_test::ContentScript(script));
    }
    // Null means that nothing has this path, which is how the utilities test sees that Confetti
    // and EditorGizmo are gone.
    engine::GameObject* Object(const char* path) const { return world.FindObject(path); }
    // The frame is absolute, counted from the start of the world, not a number of steps to add. A
    // frame already reached steps nothing.
    void StepTo(int frame) {
        while (engine::Time::FrameCount() < frame) world.StepFrames(1);
    }
};

TEST(PropsScene, HoldingYSlowsTimeAndLettingGoRestoresItExactly) {
    PropsScene s("PropsSlowMotion");
    s.StepTo(30);
    // Taken before the slowdown, as the reference for both later checks: 1/72 s is about 0.0139 s,
    // and half of it about 0.0069 s.
    const float normalStep = engine::Time::FixedDeltaTime();
    EXPECT_FLOAT_EQ(normalStep, 1.0f / 72.0f);
    s.StepTo(60);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.5f);
    EXPECT_FLOAT_EQ(engine::Time::FixedDeltaTime(), normalStep * 0.5f);
    // Released at frame 144, with the sound long over: 0.35 s scaled (0.7 s real) of resume.
    s.StepTo(144 + 60);
    // Frame 204 is 60 frames after the release, about 0.83 s real, which leaves a little room
    // beyond the 0.7 s of resume.
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.0f);
    // Compared bit for bit, unlike the checks above: a step that came back with a rounding error
    // would fail here.
    EXPECT_EQ(engine::Time::FixedDeltaTime(), normalStep);
}

TEST(PropsScene, ThePenDrawsTwoStrokesFlatOnTheBoardThatOutliveItsRelease) {
    PropsScene s("PropsDrawOnBoard");
    s.StepTo(260);
    engine::GameObject* holder = s.Object("MarkerLineHolder");
    ASSERT_NE(holder, nullptr);
    // Touching down lightly before pressing makes a short thin line of its own; the strokes are
    // the long ones.
    std::vector<float> widths;
    for (engine::Transform* child : holder->transform().Children()) {
        auto* line = child->gameObject().GetComponent<engine::LineRenderer>();
        // The point count tells a stroke from a touch-down mark: ten points or fewer are skipped.
        if (line->PositionCount() <= 10) continue;
        widths.push_back(line->startWidth);
        for (const Vector3& p : line->Positions()) EXPECT_NEAR(p.z, 1.0f, 0.001f);
        // The length is taken along x between the first and last points, so 0.27 to 0.33 passes
        // whichever way the pen moved.
        const float span = std::fabs(line->Positions().back().x - line->Positions().front().x);
        EXPECT_NEAR(span, 0.3f, 0.03f);
    }
    // Has to stop the test on failure, since widths[1] is read next. The widths keep the order of
    // the holder's children, so index 1 is taken as the later stroke.
    ASSERT_EQ(widths.size(), 2u);
    // The second stroke was pressed harder.
    EXPECT_GT(widths[1], widths[0]);
}

TEST(PropsScene, TheDoorFollowsItsHandleAndTheBottleSloshesThenSettles) {
    PropsScene s("PropsShakeAndOpen");
    engine::Transform& door = s.Object("DoorFrame/Door")->transform();
    auto* wobble = s.Object("Bottle")->GetComponent<Vexa::LiquidWobble>();
    float peak = 0.0f;
    // Goes frame by frame because the peak may fall on any of them; the loop ends with the world
    // at frame 199, where the door is checked open.
    for (int frame = 1; frame < 200; ++frame) {
        s.StepTo(frame);
        peak = std::max(peak, std::fabs(wobble->WobbleX()));
        // std::max keeps its first argument when the second is NaN, so a broken wobble would leave
        // the peak looking normal without this check.
        ASSERT_TRUE(std::isfinite(wobble->WobbleX()) && std::isfinite(wobble->WobbleZ()));
    }
    EXPECT_NEAR(door.LocalPosition().x, -1.0f, 1e-3f);
    EXPECT_GT(peak, 0.01f);
    // Frame 560, five seconds on, by which time the door must be shut and the wobble below a fifth
    // of the peak it had to pass.
    s.StepTo(200 + 5 * 72);
    EXPECT_NEAR(door.LocalPosition().x, 0.0f, 1e-3f);
    EXPECT_LT(std::fabs(wobble->WobbleX()), 0.002f);
}

TEST(PropsScene, ThePlatformCarriesItsRiderRoundTheWaypoints) {
    PropsScene s("PropsDrawOnBoard");
    auto* mover = s.Object("Platform")->GetComponent<Vexa::MoveToWaypoint>();
    engine::Transform& platform = s.Object("Platform")->transform();
    engine::Transform& rider = s.Object("Rider")->transform();
    // Half a second in, the platform must still stand exactly at its starting position.
    s.StepTo(36);
    EXPECT_EQ(platform.Position(), Vector3(2, 0.3f, -1)) << "it set off before its start delay";
    s.StepTo(72 * 6);
    EXPECT_EQ(mover->Destination->gameObject().Name(), "WaypointB");
    // Measured from the platform, so the check holds wherever on its route the platform is after
    // six seconds.
    const Vector3 offset = rider.Position() - platform.Position();
    EXPECT_LT(std::hypot(offset.x, offset.z), 0.5f) << "the rider fell off";
    EXPECT_NEAR(offset.y, 0.1f, 0.01f);
}

TEST(PropsScene, TheSmallUtilitiesEachDoTheirJob) {
    PropsScene s("PropsDrawOnBoard");
    s.StepTo(3 * 72);
    EXPECT_EQ(s.Object("Confetti"), nullptr);
    EXPECT_EQ(s.Object("EditorGizmo"), nullptr);
    EXPECT_LT(s.Object("Ghost")->transform().Position().y, 0.2f) << "the ghost met the glass";
    auto* capsule = s.Object("PlayerHead/PlayerBody")->GetComponent<engine::Collider>();
    for (const char* part : {"Mannequin/Torso", "Mannequin/Head"})
        EXPECT_TRUE(engine::Physics::GetIgnoreCollision(
            s.Object(part)->GetComponent<engine::Collider>(), capsule));
    // The first brick stays as it was; the other two are merged into the wall and switched off.
    engine::Transform& wall = s.Object("BrickWall")->transform();
    // The children are indexed next, so a wrong count has to end the test here.
    ASSERT_EQ(wall.ChildCount(), 3);
    EXPECT_TRUE(wall.GetChild(0)->gameObject().ActiveSelf());
    EXPECT_FALSE(wall.GetChild(1)->gameObject().ActiveSelf());
    EXPECT_FALSE(wall.GetChild(2)->gameObject().ActiveSelf());
    // Two merged bricks at 12 triangles each, the count for a six-sided box, make 24; merging the
    // first brick too would make 36.
    EXPECT_EQ(
        s.Object("BrickWall")->GetComponent<engine::MeshFilter>()->sharedMesh->TriangleCount(), 24);
    for (const char* cup : {"CupA", "CupB"}) {
        auto* sound = s.Object(cup)->GetComponent<Vexa::CollisionSound>();
        // A speed above 1 shows that the cup's impact was recorded; the clip name then shows which
        // sound was chosen for it.
        EXPECT_GT(sound->LastRelativeVelocity, 1.0f) << cup;
        EXPECT_EQ(sound->ImpactAudio()->Clip()->Name(), "Clink");
    }
}

}  // namespace
