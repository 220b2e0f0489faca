#include "engine/physics/wheel_collider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/physics/physics_test_support.h"

namespace engine {
namespace {

using testing::PhysicsTestWorld;

TEST(WheelFrictionCurve, RisesToItsExtremumThenEasesToItsAsymptote) {
    const WheelFrictionCurve curve{0.4f, 1.0f, 0.8f, 0.5f, 2.0f};
    struct Case {
        float slip, value;
    };
    const Case cases[] = {{0.0f, 0.0f}, {0.2f, 1.5f}, {0.4f, 2.0f}, {-0.4f, 2.0f},
                          {0.6f, 1.5f}, {0.8f, 1.0f}, {3.0f, 1.0f}};
    for (const Case& c : cases) EXPECT_NEAR(curve.Evaluate(c.slip), c.value, 1e-5f) << c.slip;
}

struct Car {
    GameObject* body;
    Rigidbody* rb;
    std::vector<WheelCollider*> wheels;  // front left, front right, rear left, rear right
};

Car MakeCar(PhysicsTestWorld& world) {
    world.Floor();
    Car car;
    car.body = world.Box("Car", {0, 1.0f, 0}, {1.6f, 0.4f, 3.6f}, true);
    car.rb = car.body->GetComponent<Rigidbody>();
    car.rb->SetMass(1000.0f);
    const Vector3 mounts[] = {
        {-0.9f, -0.3f, 1.4f}, {0.9f, -0.3f, 1.4f}, {-0.9f, -0.3f, -1.4f}, {0.9f, -0.3f, -1.4f}};
    for (const Vector3& m : mounts) {
        GameObject* w = world.Spawn("Wheel");
        w->transform().SetParent(&car.body->transform());
        w->transform().SetLocalPosition(m);
        auto* wheel = w->AddComponent<WheelCollider>();
        wheel->SetRadius(0.35f);
        car.wheels.push_back(wheel);
    }
    return car;
}

TEST(WheelCollider, ACarSettlesOnItsSuspensionAtTheTargetPoint) {
    PhysicsTestWorld world;
    Car car = MakeCar(world);
    world.StepSeconds(3.0f);
    // Each spring carries a quarter of the car at half compression: the mounts sit at
    // radius + (1 - 0.5) * 0.3 above the ground.
    EXPECT_NEAR(car.body->transform().Position().y, 0.35f + 0.15f + 0.3f, 0.01f);
    EXPECT_LT(car.rb->Velocity().Magnitude(), 0.01f);
    for (WheelCollider* w : car.wheels) {
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        EXPECT_EQ(hit.collider->Name(), "Floor");
        EXPECT_NEAR(hit.force, 1000.0f * 9.81f / 4.0f, 30.0f);
        Vector3 position;
        Quaternion rotation;
        w->GetWorldPose(position, rotation);
        EXPECT_NEAR(position.y, 0.35f, 0.01f) << "the wheel rests on the ground";
        EXPECT_NEAR(w->SprungMass(), 250.0f, 1e-3f);
    }
}

TEST(WheelCollider, MotorTorqueDrivesItForwardAndBrakesStopIt) {
    PhysicsTestWorld world;
    Car car = MakeCar(world);
    world.StepSeconds(1.0f);
    car.wheels[2]->SetMotorTorque(400.0f);
    car.wheels[3]->SetMotorTorque(400.0f);
    world.StepSeconds(3.0f);
    const float speed = car.rb->Velocity().z;
    // 800 N*m through 0.35 m wheels: 2286 N on 1000 kg, about 2.3 m/s^2 before losses.
    EXPECT_GT(speed, 4.0f);
    EXPECT_LT(speed, 7.5f);
    EXPECT_NEAR(car.body->transform().Position().x, 0.0f, 0.05f) << "drove straight";
    EXPECT_NEAR(car.wheels[0]->Rpm(), speed / 0.35f * 60.0f / (2.0f * Mathf::PI), 5.0f)
        << "a front wheel rolls with the ground";
    for (WheelCollider* w : car.wheels) {
        w->SetMotorTorque(0.0f);
        w->SetBrakeTorque(3000.0f);
    }
    world.StepSeconds(3.0f);
    EXPECT_LT(car.rb->Velocity().Magnitude(), 0.05f);
    EXPECT_NEAR(car.wheels[2]->Rpm(), 0.0f, 0.5f);
}

TEST(WheelCollider, SteeringTurnsTheCar) {
    PhysicsTestWorld world;
    Car car = MakeCar(world);
    world.StepSeconds(1.0f);
    car.wheels[2]->SetMotorTorque(300.0f);
    car.wheels[3]->SetMotorTorque(300.0f);
    car.wheels[0]->SetSteerAngle(20.0f);
    car.wheels[1]->SetSteerAngle(20.0f);
    world.StepSeconds(3.0f);
    const float heading = Mathf::DeltaAngle(0.0f, car.body->transform().EulerAngles().y);
    EXPECT_GT(heading, 15.0f) << "turned right";
    EXPECT_GT(car.body->transform().Position().x, 0.5f);
    Vector3 position;
    Quaternion rotation;
    car.wheels[0]->GetWorldPose(position, rotation);
    const Vector3 axle = rotation * Vector3::right;  // the spin turns about it, the steer turns it
    const Vector3 steered = car.body->transform().Rotation() *
                            Quaternion::AngleAxis(20.0f, Vector3::up) * Vector3::right;
    EXPECT_LT(Vector3::Angle(axle, steered), 0.5f);
}

// At walking speed the tyres barely slip, so the car turns on the arc its geometry gives: the
// rear axle on wheelbase / tan(steer). A sideways stop worked out from the body's mass alone
// overshoots at wheels far from the centre of mass and turns it several times tighter.
TEST(WheelCollider, ASteeredCarAtWalkingSpeedTurnsOnItsWheelbasesArc) {
    PhysicsTestWorld world;
    Car car = MakeCar(world);
    world.StepSeconds(1.0f);
    for (int i : {0, 1}) car.wheels[i]->SetSteerAngle(20.0f);
    for (int i : {2, 3}) car.wheels[i]->SetMotorTorque(24.0f);
    std::vector<Vector3> axle;
    for (int s = 0; s < 12; ++s) {
        world.StepSeconds(1.0f);
        const Transform& t = car.body->transform();
        axle.push_back(t.Position() - t.Forward() * 1.4f);
    }
    EXPECT_LT(car.rb->Velocity().Magnitude(), 2.5f) << "not walking speed";
    // The circle through three points of the rear axle's path.
    const Vector3 &a = axle[4], &b = axle[7], &c = axle[10];
    const float ab = std::hypot(a.x - b.x, a.z - b.z), bc = std::hypot(b.x - c.x, b.z - c.z),
                ca = std::hypot(c.x - a.x, c.z - a.z);
    const float area2 = std::fabs((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z));
    const float expected = 2.8f / std::tan(20.0f * Mathf::Deg2Rad);
    EXPECT_NEAR(ab * bc * ca / (2.0f * area2), expected, 0.05f * expected);
}

TEST(WheelCollider, ASpinningWheelSettlesWhereItsDampingMatchesItsMotor) {
    // In the air the wheel turns under its motor against its damping alone: the spin settles
    // at motorTorque / wheelDampingRate.
    PhysicsTestWorld world;
    GameObject* body = world.Box("Frame", {0, 5, 0}, {1, 0.2f, 1}, true);
    body->GetComponent<Rigidbody>()->SetUseGravity(false);
    GameObject* w = world.Spawn("Wheel");
    w->transform().SetParent(&body->transform());
    w->transform().SetLocalPosition({0, -0.2f, 0});
    auto* wheel = w->AddComponent<WheelCollider>();
    wheel->SetWheelDampingRate(5.0f);  // inertia 20 * 0.5^2 / 2 = 2.5: settles within seconds
    wheel->SetMotorTorque(50.0f);
    world.StepSeconds(8.0f);
    EXPECT_FALSE(wheel->IsGrounded());
    EXPECT_NEAR(wheel->Rpm(), 50.0f / 5.0f * 60.0f / (2.0f * Mathf::PI), 0.1f);
}

// A settled car given a sideways speed of 5 m/s: what its tyres do to it in the next step.
struct SideSlide {
    Vector3 velocityChange;
    Vector3 angularVelocity;
};
SideSlide SlideSideways(const WheelFrictionCurve* flat, float motorTorque, float forcePoint,
                        bool freezeRotation) {
    PhysicsTestWorld world;
    Car car = MakeCar(world);
    world.StepSeconds(3.0f);
    for (WheelCollider* w : car.wheels) {
        if (flat) {
            w->SetForwardFriction(*flat);
            w->SetSidewaysFriction(*flat);
        }
        w->SetMotorTorque(motorTorque);
        w->SetForceAppPointDistance(forcePoint);
    }
    if (freezeRotation) car.rb->SetConstraints(RigidbodyConstraints::FreezeRotation);
    const Vector3 before{5.0f, 0.0f, car.rb->Velocity().z};
    car.rb->SetVelocity(before);
    car.rb->SetAngularVelocity(Vector3::zero);
    world.StepFrames(1);
    Vector3 change = car.rb->Velocity() - before;
    change.y = 0.0f;
    return {change, car.rb->AngularVelocity()};
}

TEST(WheelCollider, TractionAndGripShareOneFrictionCircle) {
    // Flat curves at 1: spinning hard while sliding sideways, each slip alone would pull with the
    // whole load; together they are held to the circle of radius load, half-way between the two.
    const WheelFrictionCurve flat{0.2f, 1.0f, 0.5f, 1.0f, 1.0f};
    const SideSlide slide = SlideSideways(&flat, 1e5f, 0.0f, true);
    const float circle = 9.81f * (1.0f / 50.0f);  // the whole weight, over one step
    EXPECT_NEAR(slide.velocityChange.Magnitude(), circle, 0.03f * circle);
    EXPECT_NEAR(slide.velocityChange.z, circle / std::sqrt(2.0f), 0.03f * circle) << "forward";
    EXPECT_NEAR(slide.velocityChange.x, -circle / std::sqrt(2.0f), 0.03f * circle) << "grip";
}

TEST(WheelCollider, TyreForcesActAtTheContactRaisedByTheForcePoint) {
    // Sliding sideways on the default curve (the slip angle atan(5) is past its asymptote: 0.75
    // of the load) tips the car about its length by the grip times the height of the centre of
    // mass above where the grip acts; raised to that height, it doesn't tip at all.
    const float comHeight = 0.8f;  // the box's centre when the car rests on its springs
    const float grip = 0.75f * 1000.0f * 9.81f;
    const float inertiaZ = 1000.0f / 12.0f * (1.6f * 1.6f + 0.4f * 0.4f);
    struct Case {
        float forcePoint;
    };
    for (const Case c : {Case{0.0f}, Case{0.4f}, Case{comHeight}}) {
        const SideSlide slide = SlideSideways(nullptr, 0.0f, c.forcePoint, false);
        EXPECT_NEAR(slide.velocityChange.x, -grip / 1000.0f / 50.0f, 0.003f) << c.forcePoint;
        const float expected = -grip * (comHeight - c.forcePoint) / inertiaZ / 50.0f;
        EXPECT_NEAR(slide.angularVelocity.z, expected, 0.03f * 0.7f) << c.forcePoint;
    }
}

}  // namespace
}  // namespace engine
