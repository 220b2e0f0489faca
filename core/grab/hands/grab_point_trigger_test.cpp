#include <gtest/gtest.h>

#include "core/grab/grab_point.h"
#include "core/grab/hands/grab_point_trigger.h"
#include "core/grab/hands/hands_test_support.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace Vexa {
namespace {

using engine::Quaternion;
using engine::Vector3;

struct UpdaterCase {
    const char* name;
    bool left, right;
    Vector3 moved;
    Vector3 priorEuler, newEuler;
};

class GrabPointRefit : public ::testing::TestWithParam<UpdaterCase> {};

// With the default settings a right-hand point moves by prior minus new offset,
// (-0.024, 0.051, 0.001) - (-0.006, 0, -0.04), and turns by the prior rotation undone by the new.
TEST_P(GrabPointRefit, PointsMoveByTheOffsetChange) {
    const UpdaterCase& c = GetParam();
    engine::TestWorld world;
    world.Load(R"({"name": "Refit"})");
    auto* item = world.Spawn("Item");
    auto* updater = item->AddComponent<TolvarGrabpointUpdater>();
    auto* point = world.Spawn("Point")->AddComponent<GrabPoint>();
    point->transform().SetParent(&item->transform(), false);
    point->transform().SetLocalPosition({0.1f, 0.2f, 0.3f});
    point->LeftHandIsValid = c.left;
    point->RightHandIsValid = c.right;
    (void)updater;
    world.StepFrames(1);
    EXPECT_LT(
        Vector3::Distance(point->transform().LocalPosition(), Vector3(0.1f, 0.2f, 0.3f) + c.moved),
        1e-6f);
    const Quaternion turn =
        Quaternion::Euler(c.priorEuler) * Quaternion::Inverse(Quaternion::Euler(c.newEuler));
    EXPECT_LT(Quaternion::Angle(point->transform().LocalRotation(), turn), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    Hands, GrabPointRefit,
    ::testing::Values(UpdaterCase{"RightHand",
                                  true,
                                  true,
                                  {-0.018f, 0.051f, 0.041f},
                                  {-12.041f, 13, -90},
                                  {-6, 0.43f, -90}},
                      UpdaterCase{"LeftOnly",
                                  true,
                                  false,
                                  {0.018f, 0.051f, 0.041f},
                                  {-12.041f, -13, 90},
                                  {-6, -0.43f, 90}},
                      UpdaterCase{"Neither", false, false, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}),
    [](const auto& param) { return std::string(param.param.name); });

// A grabber whose first frame runs as usual but that grabs and drops nothing by itself.
class StillGrabber : public Grabber {
public:
    void Update() override {}
};

// A rail: a trigger volume with two grab points 20 cm apart, and a hand (a kinematic sphere
// with a grabber and a hand model) that the test moves into and out of it.
struct Rail : ::testing::Test {
    engine::TestWorld world;
    GrabPointTrigger* trigger = nullptr;
    GrabPoint* near = nullptr;
    GrabPoint* far = nullptr;
    StillGrabber* grabber = nullptr;
    engine::Transform* model = nullptr;

    void SetUp() override {
        world.Load(R"({"name": "Rail"})");
        world.Spawn("InputBridge")->AddComponent<InputBridge>()->InputSource = XRInputSource::None;
        trigger = AddRail({0, 1, 0});
        near = trigger->GrabPoints[0].Get();
        far = trigger->GrabPoints[1].Get();
        near->SelectedHandPose = engine::Ref<engine::Asset>(testing::Pose("GripBall"));
        grabber = AddHand({-0.1f, 3, 0});
        model = grabber->HandsGraphics.Get();
        world.StepFrames(2);
    }
    // A 60 cm rail at `at` with grab points 10 cm either side of its middle.
    GrabPointTrigger* AddRail(Vector3 at) {
        auto* rail = world.Spawn("Rail");
        rail->transform().SetPosition(at);
        auto* volume = rail->AddComponent<engine::BoxCollider>();
        volume->SetSize({0.6f, 0.2f, 0.2f});
        volume->SetIsTrigger(true);
        GrabPoint* left = Point(rail, {-0.1f, 0, 0});
        GrabPoint* right = Point(rail, {0.1f, 0, 0});
        world.BeginBatch();
        auto* added = rail->AddComponent<GrabPointTrigger>();
        added->GrabPoints = {left, right};
        world.EndBatch();
        return added;
    }
    StillGrabber* AddHand(Vector3 at) {
        auto* hand = world.Spawn("Hand");
        hand->transform().SetPosition(at);
        world.BeginBatch();
        auto* body = hand->AddComponent<engine::Rigidbody>();
        body->SetIsKinematic(true);
        hand->AddComponent<engine::SphereCollider>()->SetRadius(0.03f);
        auto* added = hand->AddComponent<StillGrabber>();
        added->HandSide = ControllerHandSide::Right;
        auto* graphics = world.Spawn("HandModel");
        graphics->transform().SetParent(&hand->transform(), false);
        added->HandsGraphics = &graphics->transform();
        world.EndBatch();
        return added;
    }
    GrabPoint* Point(engine::GameObject* rail, Vector3 at) {
        auto* point = world.Spawn("Point")->AddComponent<GrabPoint>();
        point->transform().SetParent(&rail->transform(), false);
        point->transform().SetLocalPosition(at);
        return point;
    }
    void MoveHand(Vector3 to) {
        grabber->transform().SetPosition(to);
        world.StepFrames(3);
    }
};

// A hand entering the volume is held on the nearest grab point with that point's pose, without
// anything being picked up; leaving lets it go.
TEST_F(Rail, HandEnteringIsHeldOnTheNearestPoint) {
    ASSERT_NE(trigger->DummyGrabbable(), nullptr);
    MoveHand({-0.09f, 1, 0});
    ASSERT_EQ(trigger->HeldGrabber(), grabber);
    EXPECT_EQ(grabber->HeldGrabbable.Get(), trigger->DummyGrabbable());
    EXPECT_EQ(trigger->CurrentGrabPoint(), near);
    EXPECT_EQ(trigger->DummyGrabbable()->SelectedHandPose.Get(), testing::Pose("GripBall"));
    EXPECT_EQ(model->Parent(), &near->transform());

    // Sliding along the rail moves the hand to the other point.
    MoveHand({0.09f, 1, 0});
    EXPECT_EQ(trigger->CurrentGrabPoint(), far);
    EXPECT_EQ(model->Parent(), &far->transform());

    MoveHand({0.09f, 3, 0});
    EXPECT_EQ(trigger->HeldGrabber(), nullptr);
    EXPECT_EQ(grabber->HeldGrabbable.Get(), nullptr);
    EXPECT_FALSE(trigger->DummyGrabbable()->BeingHeld);
    EXPECT_EQ(model->Parent(), &grabber->transform());
}

// A hand that comes in holding an item is left alone until it drops the item inside.
TEST_F(Rail, HandHoldingAnItemIsTakenOnceItDropsIt) {
    auto* item = world.Spawn("Item")->AddComponent<Grabbable>();
    grabber->HeldGrabbable = item;
    MoveHand({-0.09f, 1, 0});
    EXPECT_EQ(trigger->HeldGrabber(), nullptr);
    grabber->HeldGrabbable = nullptr;
    world.StepFrames(1);
    EXPECT_EQ(trigger->HeldGrabber(), grabber);
}

// A second rail that acts only while the first one holds a hand: it keeps its own hand as long
// as the first is held (the first's dummy reads held all along), lets go when the first lets go
// and does not take its hand back until the first holds again.
TEST_F(Rail, AVolumeChainedOnAnotherHoldsOnlyWhileThatOneDoes) {
    GrabPointTrigger* second = AddRail({0, 1, 2});
    StillGrabber* otherHand = AddHand({0, 3, 2});
    world.StepFrames(1);
    second->OtherGrabbableMustBeHeld = trigger->DummyGrabbable();

    MoveHand({-0.09f, 1, 0});
    ASSERT_EQ(trigger->HeldGrabber(), grabber);
    otherHand->transform().SetPosition({-0.09f, 1, 2});
    for (int frame = 0; frame < 10; ++frame) {
        world.StepFrames(1);
        ASSERT_TRUE(trigger->DummyGrabbable()->BeingHeld) << "frame " << frame;
        ASSERT_EQ(second->HeldGrabber(), otherHand) << "frame " << frame;
    }

    MoveHand({-0.09f, 3, 0});
    EXPECT_FALSE(trigger->DummyGrabbable()->BeingHeld);
    for (int frame = 0; frame < 10; ++frame) {
        world.StepFrames(1);
        ASSERT_EQ(second->HeldGrabber(), nullptr) << "frame " << frame;
        ASSERT_EQ(otherHand->HeldGrabbable.Get(), nullptr) << "frame " << frame;
    }

    MoveHand({-0.09f, 1, 0});
    EXPECT_EQ(second->HeldGrabber(), otherHand) << "the hand still inside is taken again";
}

// With MoveOutStyle None the hand model stays where the rail put it after the hand lets go.
TEST_F(Rail, MoveOutNoneLeavesTheHandModel) {
    trigger->MoveOutStyle = MoveStyle::None;
    MoveHand({-0.09f, 1, 0});
    trigger->ReleaseGrabber();
    EXPECT_EQ(model->Parent(), &near->transform());
}

}  // namespace
}  // namespace Vexa
