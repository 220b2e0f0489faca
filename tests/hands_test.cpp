#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "apps/vexa/runner.h"
#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/grab/handposer/hand_pose.h"
#include "core/grab/handposer/hand_pose_blender.h"
#include "core/grab/handposer/hand_poser.h"
#include "core/grab/hands/hand_controller.h"
#include "core/grab/hands/hand_physics.h"
#include "engine/input/input_script.h"
#include "engine/physics/collider.h"
#include "engine/scene/content.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/test_world.h"
#include "tests/scripted_run.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

std::string Script(const std::string& name) {
    return (engine::Content::DefaultFolder() / "input" / (name + ".json")).string();
}

// Each hands script runs its scene through the runner twice, with the same log and no errors.
TEST(HandScripts, EachRunsItsSceneTheSameEveryTime) {
    const std::pair<const char*, const char*> runs[] = {{"HandsCloseAndPoint", "SceneGrabTest"},
                                                        {"HandsHoldPistol", "SceneGrabTest"},
                                                        {"HandsPushWall", "SceneHandsTest"}};
    for (const auto& [script, scene] : runs) {
        SCOPED_TRACE(script);
        std::string logs[2];
        for (std::string& log : logs)
            log =
                vexa_test::ScriptedRunLog(scene, Script(script), 3.0f, "vexa-hands-settings.json");
        EXPECT_EQ(logs[0], logs[1]);
    }
}

// A content scene in a test world, played from a script.
struct HandsScene {
    engine::TestWorld world;
    HandsScene(const char* scene, const std::string& script) {
        world.MakeCurrent();
        engine::SceneManager::Of(world).LoadNow(scene);
        engine::PlayInputScript(world, Script(script));
    }
    void StepTo(int frame) {
        while (engine::Time::FrameCount() < frame) world.StepFrames(1);
    }
};

Vexa::HandPose* Pose(const char* name) {
    return engine::Resources::Load<Vexa::HandPose>(name);
}

float AngleTo(const Vexa::HandPoser::JointList& joints,
              const std::vector<Vexa::FingerJoint>& pose) {
    float worst = 0.0f;
    for (std::size_t i = 0; i < joints.size() && i < pose.size(); ++i) {
        worst =
            std::max(worst, Quaternion::Angle(joints[i]->LocalRotation(), pose[i].LocalRotation));
    }
    return worst;
}

// The grab scene's right hand points with the finger off the trigger, closes to a fist with the
// thumb down, and opens again.
TEST(HandsInTheGrabScene, ClosesAndPoints) {
    HandsScene scene("SceneGrabTest", "HandsCloseAndPoint");
    auto* hand = scene.world.Find<Vexa::HandController>("RightHand");
    auto* poser = scene.world.Find<Vexa::HandPoser>("RightHand/HandModelRight");
    ASSERT_TRUE(hand && poser);
    scene.StepTo(55);
    EXPECT_FLOAT_EQ(hand->GripAmount, 1.0f);
    EXPECT_FLOAT_EQ(hand->PointAmount, 1.0f);
    const auto& closed = Pose("Closed")->Joints;
    const auto& open = Pose("Open")->Joints;
    EXPECT_LT(AngleTo(poser->MiddleJoints, closed.MiddleJoints), 1.0f);
    EXPECT_LT(AngleTo(poser->IndexJoints, open.IndexJoints), 1.0f);
    scene.StepTo(105);
    EXPECT_FLOAT_EQ(hand->PointAmount, 0.0f);
    EXPECT_FLOAT_EQ(hand->ThumbAmount, 0.0f);
    EXPECT_LT(AngleTo(poser->IndexJoints, closed.IndexJoints), 1.0f);
    EXPECT_LT(AngleTo(poser->ThumbJoints, closed.ThumbJoints), 1.0f);
    scene.StepTo(160);
    EXPECT_LT(AngleTo(poser->MiddleJoints, open.MiddleJoints), 1.0f);
}

// Holding the posed pistol the hand shows the grip point's pose, and the trigger bends the index
// finger within the point's range (at most 60 % of the way to the closed pose).
TEST(HandsInTheGrabScene, HoldsThePistolInItsPose) {
    HandsScene scene("SceneGrabTest", "HandsHoldPistol");
    auto* hand = scene.world.Find<Vexa::HandController>("RightHand");
    auto* grabber = scene.world.Find<Vexa::Grabber>("RightHand");
    auto* poser = scene.world.Find<Vexa::HandPoser>("RightHand/HandModelRight");
    ASSERT_TRUE(hand && grabber && poser);
    scene.StepTo(75);
    ASSERT_NE(grabber->HeldGrabbable.Get(), nullptr);
    EXPECT_EQ(grabber->HeldGrabbable->gameObject().Name(), "PosedPistol");
    EXPECT_TRUE(hand->UseBlending);
    const auto& pistol = Pose("PistolGrip")->Joints;
    EXPECT_LT(AngleTo(poser->MiddleJoints, pistol.MiddleJoints), 1.0f);
    scene.StepTo(140);
    const auto& closed = Pose("Closed")->Joints;
    const Quaternion expected = Quaternion::Lerp(pistol.IndexJoints[1].LocalRotation,
                                                 closed.IndexJoints[1].LocalRotation, 0.6f);
    EXPECT_LT(Quaternion::Angle(poser->IndexJoints[1]->LocalRotation(), expected), 1.0f);
}

// The physical right hand, closed to a fist, is stopped by the wall while its controller goes on
// through it, and comes back with the controller.
TEST(PhysicalHandsScene, WallStopsTheFistAndItComesBack) {
    HandsScene scene("SceneHandsTest", "HandsPushWall");
    auto* physics = scene.world.Find<Vexa::HandPhysics>("RightPhysicalHand/Hand");
    ASSERT_NE(physics, nullptr);
    scene.StepTo(2);
    ASSERT_TRUE(physics->AttachTo);
    float furthest = 0.0f;
    while (engine::Time::FrameCount() < 130) {
        scene.world.StepFrames(1);
        furthest = std::max(furthest, physics->transform().Position().z);
    }
    EXPECT_GT(physics->AttachTo->Position().z, 0.7f);
    // The fist's spheres reach 15 cm ahead of the hand and the wall's face is at 0.45: pressed
    // by a controller 35 cm past the face, the hand sinks in a few centimetres but stays out.
    EXPECT_LT(furthest, 0.45f);
    EXPECT_GT(furthest, 0.45f - 0.15f - 0.02f);
    scene.StepTo(200);
    EXPECT_LT(Vector3::Distance(physics->transform().Position(), physics->AttachTo->Position()),
              0.02f);
}

}  // namespace
