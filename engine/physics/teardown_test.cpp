// Colliders and bodies that go away in the middle of a step: from contact and joint-break
// callbacks, or between a disable and the next sync. Each case once read freed memory or
// reported the wrong collider; run them under the sanitizers too.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/fixed_joint.h"
#include "engine/physics/physics_test_support.h"

namespace engine {
namespace {

using testing::PhysicsTestWorld;

TEST(PhysicsTeardown, ABodyLetsGoOfTheShapesOfColliderItLost) {
    PhysicsTestWorld world;
    world.Floor();
    GameObject* ball = world.Ball("Ball", {0, 2, 0});
    auto* rb = ball->GetComponent<Rigidbody>();
    rb->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
    world.StepFrames(2);
    auto* sphere = ball->GetComponent<SphereCollider>();
    sphere->SetEnabled(false);
    Object::Destroy(sphere);  // its shape is freed here
    rb->SetMass(2.0f);        // reads the body's shape
    world.StepFrames(2);

    // The same with the body disabled first.
    GameObject* other = world.Ball("Other", {3, 2, 0});
    auto* body = other->GetComponent<Rigidbody>();
    body->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
    world.StepFrames(1);
    body->SetEnabled(false);
    Object::Destroy(other->GetComponent<SphereCollider>());
    body->SetMass(3.0f);
    world.StepFrames(2);
}

struct DisablesOnBreak : Behaviour, JointBreakListener {
    Collider* target = nullptr;
    void OnJointBreak(float) override {
        if (target) target->SetEnabled(false);
    }
};

// Counts floor contacts credited to a foot whose points lie on the other foot's side.
struct FloorWitness : Behaviour {
    int misplaced = 0;
    void OnCollisionEnter(const Collision& c) override { Check(c); }
    void OnCollisionStay(const Collision& c) override { Check(c); }
    void Check(const Collision& c) {
        for (int i = 0; i < c.contactCount; ++i) {
            const float x = c.GetContact(i).point.x;
            if (c.collider->Name() == "RightFoot" && x < 0.0f) ++misplaced;
            if (c.collider->Name() == "LeftFoot" && !c.collider->IsActiveAndEnabled()) ++misplaced;
        }
    }
};

TEST(PhysicsTeardown, ContactsKeepTheirChildWhenASiblingIsDisabledMidStep) {
    PhysicsTestWorld world;
    auto* witness = world.Floor()->AddComponent<FloorWitness>();
    GameObject* body = world.Spawn("Body");
    body->transform().SetPosition({0, 0.5f, 0});
    body->AddComponent<Rigidbody>();
    GameObject* left = world.Box("LeftFoot", {-1, 0.5f, 0});
    left->transform().SetParent(&body->transform());
    world.Box("RightFoot", {1, 0.5f, 0})->transform().SetParent(&body->transform());
    world.StepFrames(20);  // resting on both feet
    ASSERT_EQ(witness->misplaced, 0);
    body->AddComponent<DisablesOnBreak>()->target = left->GetComponent<Collider>();
    body->AddComponent<FixedJoint>()->SetBreakForce(1e-4f);  // breaks under gravity at once
    world.StepFrames(3);
    EXPECT_EQ(witness->misplaced, 0);
}

// Taking a body's constraints away takes each joint off the body's own list as it goes; every
// one of them must still let go of the body before the body is freed.
TEST(PhysicsTeardown, ABodyHeldByManyJointsLetsGoOfEveryOne) {
    PhysicsTestWorld world;
    GameObject* hub = world.Ball("Hub", {0, 2, 0}, 0.2f);
    auto* hubBody = hub->GetComponent<Rigidbody>();
    hubBody->SetIsKinematic(true);
    std::vector<GameObject*> held;
    for (int i = 0; i < 7; ++i) {
        GameObject* ball = world.Ball("Held" + std::to_string(i),
                                      {static_cast<float>(i) - 3.0f, 1.0f, 0.0f}, 0.2f);
        ball->AddComponent<FixedJoint>()->SetConnectedBody(Ref<Rigidbody>(hubBody));
        held.push_back(ball);
    }
    world.StepFrames(2);
    Object::Destroy(hubBody);
    world.StepFrames(50);
    // The balls started alike, so whatever holds them now holds them all alike.
    const float first = held[0]->transform().Position().y;
    for (std::size_t i = 1; i < held.size(); ++i)
        EXPECT_NEAR(held[i]->transform().Position().y, first, 1e-3f) << "ball " << i;
}

struct Zone : Behaviour {
    std::vector<std::string> heard;
    Rigidbody* disableOnEnter = nullptr;
    void OnTriggerEnter(Collider& other) override {
        heard.push_back("Enter " + other.Name());
        if (disableOnEnter) std::exchange(disableOnEnter, nullptr)->SetEnabled(false);
    }
    void OnTriggerExit(Collider& other) override { heard.push_back("Exit " + other.Name()); }
};

TEST(PhysicsTeardown, ABodyRemovedInACallbackExitsInTheSameDelivery) {
    PhysicsTestWorld world;
    GameObject* zoneObject = world.Box("Zone", {0, 0, 0});
    zoneObject->GetComponent<Collider>()->SetIsTrigger(true);
    auto* zone = zoneObject->AddComponent<Zone>();
    GameObject* visitor = world.Box("Visitor", {0.5f, 0, 0}, Vector3::one, true);
    auto* rb = visitor->GetComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    zone->disableOnEnter = rb;  // static against static afterwards: the pair must end
    world.StepFrames(1);
    EXPECT_EQ(zone->heard, (std::vector<std::string>{"Enter Visitor", "Exit Visitor"}));
    world.StepFrames(3);
    EXPECT_EQ(zone->heard.size(), 2u);
}

}  // namespace
}  // namespace engine
