#include <gtest/gtest.h>

#include "core/grab/hands/hand_physics.h"
#include "core/grab/hands/hands_test_support.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace Vexa {
namespace {

using engine::Quaternion;
using engine::Vector3;
using testing::HeldByTest;

// A physical hand: a sphere of radius 5 cm on a rigid body without gravity, under a rig at the
// origin, chasing an attach transform that the test moves as the controller would.
struct PhysicalHand : ::testing::Test {
    engine::TestWorld world;
    engine::GameObject* rig = nullptr;
    engine::GameObject* hand = nullptr;
    engine::Rigidbody* body = nullptr;
    engine::SphereCollider* sphere = nullptr;
    HandPhysics* physics = nullptr;
    HeldByTest* grabber = nullptr;

    void SetUp() override {
        world.Load(R"({"name": "PhysicalHands"})");
        engine::Time::SetFixedDeltaTime(world.FrameTime());
        rig = world.Spawn("Rig");
        hand = world.Spawn("Hand");
        hand->transform().SetParent(&rig->transform(), false);
        world.BeginBatch();
        body = hand->AddComponent<engine::Rigidbody>();
        body->SetUseGravity(false);
        sphere = hand->AddComponent<engine::SphereCollider>();
        sphere->SetRadius(0.05f);
        grabber = hand->AddComponent<HeldByTest>();
        physics = hand->AddComponent<HandPhysics>();
        physics->ThisGrabber = grabber;
        world.EndBatch();
        world.StepFrames(1);
        ASSERT_TRUE(physics->AttachTo);
    }

    engine::Transform& Controller() { return *physics->AttachTo; }
    float HandX() const { return hand->transform().Position().x; }

    engine::GameObject* Box(const char* name, Vector3 at, Vector3 size) {
        auto* box = world.Spawn(name);
        box->transform().SetPosition(at);
        box->AddComponent<engine::BoxCollider>()->SetSize(size);
        return box;
    }
    // The controller moves at `speed` along X for `seconds`, a frame at a time.
    void Sweep(float speed, float seconds) {
        const int frames = static_cast<int>(seconds / world.FrameTime() + 0.5f);
        for (int i = 0; i < frames; ++i) {
            Controller().SetPosition(Controller().Position() +
                                     Vector3(speed * world.FrameTime(), 0, 0));
            world.StepFrames(1);
        }
    }
};

TEST_F(PhysicalHand, StartsOnItsOwnWithAnAttachTransformWhereItWas) {
    EXPECT_EQ(hand->transform().Parent(), nullptr);
    EXPECT_EQ(Controller().Parent(), &rig->transform());
    EXPECT_EQ(Controller().gameObject().Name(), "AttachToTransform");
    auto* attachBody = Controller().GetComponent<engine::Rigidbody>();
    ASSERT_NE(attachBody, nullptr);
    EXPECT_TRUE(attachBody->IsKinematic());
    EXPECT_FALSE(attachBody->UseGravity());
}

struct ChaseCase {
    const char* name;
    Vector3 error;
    Vector3 velocityBefore;
    Vector3 velocityAfter;
};

class HandChase : public PhysicalHand, public ::testing::WithParamInterface<ChaseCase> {};

// With the default gain and a 0.0139 s step the hand asks for error x 1500 x 0.0139 m/s (20.85
// for a metre), and its velocity changes by at most 5 m/s per step.
TEST_P(HandChase, VelocityStepTowardTheAttachPose) {
    const ChaseCase& c = GetParam();
    engine::Time::SetFixedDeltaTime(0.0139f);
    Controller().SetPosition(hand->transform().Position() + c.error);
    body->SetVelocity(c.velocityBefore);
    physics->FixedUpdate();
    EXPECT_LT(Vector3::Distance(body->Velocity(), c.velocityAfter), 1e-3f) << body->Velocity();
}

INSTANTIATE_TEST_SUITE_P(
    Errors, HandChase,
    ::testing::Values(ChaseCase{"OneMetreIsCapped", {1, 0, 0}, {}, {5, 0, 0}},
                      ChaseCase{"TenCentimetres", {0.1f, 0, 0}, {}, {2.085f, 0, 0}},
                      ChaseCase{"Downward", {0, -1, 0}, {}, {0, -5, 0}},
                      ChaseCase{"SlowsFromFaster", {0.1f, 0, 0}, {3, 0, 0}, {2.085f, 0, 0}},
                      ChaseCase{"CapOnTheChange", {0, 0, 0}, {0, 0, 8}, {0, 0, 3}}),
    [](const auto& param) { return std::string(param.param.name); });

struct TurnCase {
    const char* name;
    float yaw;
    float spinY;
};

class HandTurn : public PhysicalHand, public ::testing::WithParamInterface<TurnCase> {};

// The turn takes the shorter way: a 270 degree error is corrected as -90. The asked spin is
// angle x 60 x step, its change capped at 20 per step.
TEST_P(HandTurn, AngularVelocityTowardTheAttachRotation) {
    const TurnCase& c = GetParam();
    engine::Time::SetFixedDeltaTime(0.0139f);
    body->SetMaxAngularVelocity(1000.0f);
    Controller().SetRotation(Quaternion::Euler(0, c.yaw, 0));
    physics->FixedUpdate();
    EXPECT_NEAR(body->AngularVelocity().y, c.spinY, 1e-3f);
    EXPECT_NEAR(body->AngularVelocity().x, 0.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Errors, HandTurn,
                         ::testing::Values(TurnCase{"TenDegrees", 10, 10 * 60 * 0.0139f},
                                           TurnCase{"ThreeQuartersIsMinusAQuarter", 270, -20},
                                           TurnCase{"AQuarterIsCapped", 90, 20}),
                         [](const auto& param) { return std::string(param.param.name); });

// The controller goes through a wall; the hand stops at it, pressing on its face, and comes back
// to the controller once the controller returns.
TEST_F(PhysicalHand, WallStopsTheHandWhileTheControllerGoesThrough) {
    Box("Wall", {0.5f, 0, 0}, {0.1f, 2, 2});  // face at x = 0.45
    world.StepFrames(1);
    float furthest = -1.0f;
    for (int i = 0; i < 10; ++i) {
        Sweep(1.8f, 0.05f);
        furthest = std::max(furthest, HandX());
    }
    ASSERT_GT(Controller().Position().x, 0.85f);
    // The solver lets a hand pressed at 5 m/s per step sink a centimetre or so into the face.
    EXPECT_LT(furthest, 0.45f - 0.05f + 0.02f) << "the hand went into the wall";
    EXPECT_GT(HandX(), 0.45f - 0.05f - 0.02f) << "the hand is not at the wall";

    Sweep(-1.8f, 0.5f);
    world.StepSeconds(0.3f);
    EXPECT_LT(Vector3::Distance(hand->transform().Position(), Controller().Position()), 0.01f);
}

// Pinned behind a wall more than SnapBackDistance (1 m) from its attach pose, the hand is put
// onto the attach pose at once.
TEST_F(PhysicalHand, PinnedFartherThanTheSnapBackDistanceJumpsToTheController) {
    Box("Wall", {0.5f, 0, 0}, {0.1f, 2, 2});
    Controller().SetPosition({1.2f, 0, 0});
    world.StepFrames(1);
    EXPECT_GT(HandX(), 1.1f);
}

// Pushed along by the hand, a free prop ends up moving with it.
TEST_F(PhysicalHand, PushedPropMovesAtTheHandsSpeed) {
    auto* prop = Box("Prop", {0.2f, 0, 0}, {0.1f, 0.1f, 0.1f});
    auto* propBody = prop->AddComponent<engine::Rigidbody>();
    propBody->SetUseGravity(false);
    propBody->SetMass(0.5f);
    world.StepFrames(1);
    Sweep(1.0f, 0.6f);
    const float handSpeed = body->Velocity().x;
    const float propSpeed = propBody->Velocity().x;
    EXPECT_NEAR(handSpeed, 1.0f, 0.1f);
    EXPECT_NEAR(propSpeed, handSpeed, 0.2f * handSpeed);
    EXPECT_GT(prop->transform().Position().x, 0.5f);
    EXPECT_GT(prop->transform().Position().x, HandX());
}

struct ReleaseFixture : PhysicalHand {
    Grabbable* item = nullptr;
    engine::BoxCollider* itemCollider = nullptr;
    void SetUp() override {
        PhysicalHand::SetUp();
        auto* box = Box("Item", {0, 1, 0}, {0.1f, 0.1f, 0.1f});
        itemCollider = box->GetComponent<engine::BoxCollider>();
        item = box->AddComponent<Grabbable>();
    }
    bool Ignored() const { return engine::Physics::GetIgnoreCollision(sphere, itemCollider); }
};

// Holding with the colliders kept on ignores the held item; after a release the item is ignored
// for 0.1 s more, then collides again.
TEST_F(ReleaseFixture, ReleasedItemCollidesAgainAfterATenthOfASecond) {
    physics->DisableHandCollidersOnGrab = false;
    grabber->HeldGrabbable = item;
    world.StepFrames(1);
    EXPECT_TRUE(Ignored());
    EXPECT_TRUE(sphere->Enabled());
    grabber->HeldGrabbable = nullptr;
    world.StepSeconds(0.05f);
    EXPECT_TRUE(Ignored());
    world.StepSeconds(0.1f);
    EXPECT_FALSE(Ignored());
}

// Taken again within that tenth of a second, the item stays ignored while held: the pending
// restore belongs to the earlier release.
TEST_F(ReleaseFixture, ItemTakenAgainBeforeTheRestoreStaysIgnored) {
    physics->DisableHandCollidersOnGrab = false;
    grabber->HeldGrabbable = item;
    world.StepFrames(1);
    grabber->HeldGrabbable = nullptr;
    world.StepSeconds(0.05f);
    grabber->HeldGrabbable = item;
    world.StepSeconds(0.2f);
    EXPECT_TRUE(Ignored());
    grabber->HeldGrabbable = nullptr;
    world.StepSeconds(0.2f);
    EXPECT_FALSE(Ignored());
}

TEST_F(ReleaseFixture, CollidersOffWhileHoldingByDefault) {
    grabber->HeldGrabbable = item;
    world.StepFrames(1);
    EXPECT_FALSE(sphere->Enabled());
    grabber->HeldGrabbable = nullptr;
    world.StepFrames(1);
    EXPECT_TRUE(sphere->Enabled());
}

// Enabling the physical hand takes its grabber over from the non-physical one, and back.
TEST_F(PhysicalHand, EnablingSwapsTheGrabbers) {
    auto* other = world.Spawn("PlainHand")->AddComponent<HeldByTest>();
    physics->DisableGrabber = other;
    physics->SetEnabled(false);
    EXPECT_FALSE(grabber->Enabled());
    EXPECT_TRUE(other->Enabled());
    physics->SetEnabled(true);
    EXPECT_TRUE(grabber->Enabled());
    EXPECT_FALSE(other->Enabled());
}

struct CollisionCase {
    const char* name;
    float grip, point;
    bool holding;
    float secondsSinceDrop;
    bool allPoses;
    bool withGrabber;
    bool on;
};

class HandColliders : public ::testing::TestWithParam<CollisionCase> {};

// By default the hand's colliders are on only while pointing (both amounts above 0.9) or making
// a fist (grip above 0.9, point below 0.1), never while holding, and off for 0.5 s after a drop.
TEST_P(HandColliders, OnOnlyInTheChosenPoses) {
    const CollisionCase& c = GetParam();
    engine::TestWorld world;
    testing::HandRig rig(world);
    rig.hand->ReadControllerInputs = false;
    auto* knuckles = world.Spawn("Knuckles");
    knuckles->transform().SetParent(&rig.root->transform(), false);
    auto* collider = knuckles->AddComponent<engine::SphereCollider>();
    auto* collision = rig.root->AddComponent<HandCollision>();
    collision->HandControl = rig.hand;
    if (c.withGrabber) collision->HandGrabber = rig.grabber;
    collision->EnableCollisionOnAllPoses = c.allPoses;
    world.StepFrames(1);

    rig.hand->GripAmount = c.grip;
    rig.hand->PointAmount = c.point;
    if (c.holding) rig.Hold(rig.Item("Item", HandPoseType::None));
    rig.grabber->LastDropTime = engine::Time::CurrentTime() - c.secondsSinceDrop;
    world.StepFrames(1);
    EXPECT_EQ(collider->Enabled(), c.on);
}

INSTANTIATE_TEST_SUITE_P(
    Poses, HandColliders,
    ::testing::Values(
        CollisionCase{"OpenHand", 0, 0, false, 5, false, true, false},
        CollisionCase{"Pointing", 0.95f, 0.95f, false, 5, false, true, true},
        CollisionCase{"Fist", 0.95f, 0.05f, false, 5, false, true, true},
        CollisionCase{"GripOfExactlyPointNineIsNoFist", 0.9f, 0.05f, false, 5, false, true, false},
        CollisionCase{"FistWhileHolding", 0.95f, 0.05f, true, 5, false, true, false},
        CollisionCase{"FistJustAfterADrop", 0.95f, 0.05f, false, 0.2f, false, true, false},
        CollisionCase{"FistHalfASecondAfter", 0.95f, 0.05f, false, 0.6f, false, true, true},
        CollisionCase{"AllPoses", 0, 0, false, 5, true, true, true},
        CollisionCase{"FistWithoutAGrabber", 0.95f, 0.05f, false, 0.2f, false, false, true}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace Vexa
