/*
 * These tests pin down rigid body behaviour by stepping a small physics world and comparing
 * positions and velocities with hand-computed values. Each test, and in the table-driven ones each
 * case, builds its own PhysicsTestWorld, so no velocity, contact or sleep state leaks between
 * them. The order of reads and steps matters: a value read straight after a setter checks the
 * immediate effect, and one read after StepFrames checks what the solver made of it. Tolerances
 * are chosen from the step length or from the contact slack a resting body may have.
 */
#include "engine/physics/rigidbody.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/physics.h"
#include "engine/physics/physics_test_support.h"

namespace engine {
namespace {

using testing::PhysicsTestWorld;

// Must equal the gravity the test world applies, since the motion tests compare stepped results
// with values computed from it.
constexpr float kG = 9.81f;

// Bullet integrates velocity first, then position with the new velocity (semi-implicit Euler):
// after n steps of dt, y = y0 + v0*n*dt - g*dt^2*n*(n+1)/2. The closed form differs from that by
// g*dt*t/2, which is the tolerance the closed-form checks allow.
float SteppedHeight(float y0, float v0, float dt, int n) {
    // With dt = 0.02, a drop from 100 has fallen 9.81 * 0.0004 * 1 = 0.0039 m after one step and
    // 9.81 * 0.0004 * 5050 = 19.816 m after a hundred.
    return y0 + v0 * static_cast<float>(n) * dt -
           kG * dt * dt * static_cast<float>(n) * static_cast<float>(n + 1) * 0.5f;
}

TEST(RigidbodyMotion, FreeFallFollowsTheIntegratorAndTheClosedForm) {
    PhysicsTestWorld world;
    const float dt = world.Step();
    GameObject* box = world.Box("Box", {0, 100, 0}, Vector3::one, true);
    auto* rb = box->GetComponent<Rigidbody>();
    for (int n = 1; n <= 100; ++n) {
        world.StepFrames(1);
        // Checked at each step, and as an assert, so a drift stops the test at the first n where
        // it shows and doesn't repeat for the remaining steps.
        ASSERT_NEAR(box->transform().Position().y, SteppedHeight(100, 0, dt, n), 1e-3f) << n;
    }
    const float t = 100 * dt;
    // At t = 2 s the closed form has fallen 19.62 m and the integrator 19.816 m. The 0.196 m
    // between them is exactly g*dt*t/2, so the 1e-3 on top is all that is left for rounding.
    EXPECT_NEAR(box->transform().Position().y, 100.0f - 0.5f * kG * t * t, kG * dt * t / 2 + 1e-3f);
    EXPECT_NEAR(rb->Velocity().y, -kG * t, 1e-3f);
}

TEST(RigidbodyMotion, BallisticArcKeepsItsHorizontalSpeedAndPeaksOnTime) {
    PhysicsTestWorld world;
    const float dt = world.Step();
    GameObject* ball = world.Ball("Ball", {0, 0, 0});
    auto* rb = ball->GetComponent<Rigidbody>();
    rb->SetVelocity({3, 9.81f, 0});  // peaks after one second, 4.905 m up
    float highest = 0.0f;
    int peakStep = 0;
    for (int n = 1; n <= 100; ++n) {
        world.StepFrames(1);
        const Vector3 p = ball->transform().Position();
        ASSERT_NEAR(p.x, 3.0f * dt * static_cast<float>(n), 1e-3f);
        ASSERT_NEAR(p.y, SteppedHeight(0, 9.81f, dt, n), 1e-3f);
        // With a 0.02 s step the vertical speed reaches zero at step 50, so steps 49 and 50 end at
        // nearly the same height and rounding decides which one is recorded. The 1.5 * dt
        // tolerance below accepts either.
        if (p.y > highest) {
            highest = p.y;
            peakStep = n;
        }
    }
    EXPECT_NEAR(static_cast<float>(peakStep) * dt, 1.0f, 1.5f * dt);
    // The stepped peak is about 4.807 m against 4.905 m in the closed form, a shortfall of
    // g*dt*t/2 = 0.098 m at t = 1.
    EXPECT_NEAR(highest, 9.81f * 9.81f / (2 * kG), kG * dt * 1.0f / 2 + 1e-3f);
}

struct ForceCase {
    ForceMode mode;
    float immediate;  // velocity change before any step
    float afterStep;  // velocity after one step
};

TEST(RigidbodyMotion, ForceModesChangeVelocityByTheirOwnRules) {
    // Mass 2, a push of 4 N (or 4 m/s^2, N*s, m/s) along x, one step of 0.02 s.
    const ForceCase cases[] = {
        {ForceMode::Force, 0.0f, 4.0f / 2.0f * 0.02f},
        {ForceMode::Acceleration, 0.0f, 4.0f * 0.02f},
        {ForceMode::Impulse, 4.0f / 2.0f, 4.0f / 2.0f},
        {ForceMode::VelocityChange, 4.0f, 4.0f},
    };
    for (const ForceCase& c : cases) {
        PhysicsTestWorld world;
        GameObject* box = world.Box("Box", {0, 0, 0}, Vector3::one, true);
        auto* rb = box->GetComponent<Rigidbody>();
        rb->SetUseGravity(false);
        rb->SetMass(2.0f);
        world.StepFrames(1);
        rb->AddForce({4, 0, 0}, c.mode);
        // Read before stepping: Force and Acceleration only queue up and still show 0, while
        // Impulse (4 / 2 = 2) and VelocityChange (4) show at once.
        EXPECT_NEAR(rb->Velocity().x, c.immediate, 1e-5f) << static_cast<int>(c.mode);
        world.StepFrames(1);
        EXPECT_NEAR(rb->Velocity().x, c.afterStep, 1e-5f) << static_cast<int>(c.mode);
        // No new push is added before this step, so a queued force that wasn't cleared would show
        // up as a second gain, for example 0.08 instead of 0.04 for Force.
        world.StepFrames(1);
        EXPECT_NEAR(rb->Velocity().x, c.afterStep, 1e-5f) << "a force lasts one step";
    }
}

TEST(RigidbodyMotion, TorqueAndRelativeForcesTurnWithTheBody) {
    PhysicsTestWorld world;
    GameObject* box = world.Box("Box", {0, 0, 0}, Vector3::one, true);
    box->transform().SetRotation(Quaternion::Euler(0, 90, 0));  // local forward is world right
    auto* rb = box->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    // The vector is given in the body's frame, so the quarter turn about y takes local +z to world
    // +x. No step runs in this test; the velocity modes can be read back directly.
    rb->AddRelativeForce({0, 0, 1}, ForceMode::VelocityChange);
    EXPECT_NEAR(rb->Velocity().x, 1.0f, 1e-5f);
    EXPECT_NEAR(rb->Velocity().z, 0.0f, 1e-5f);
    // A unit cube of mass 1 has I = 1/6 about each axis.
    rb->AddTorque({0, 1, 0}, ForceMode::Impulse);
    // An angular impulse is divided by the inertia, 1 / (1/6) = 6 rad/s. The VelocityChange that
    // follows ignores inertia and adds plain 1 rad/s, which gives 7.
    EXPECT_NEAR(rb->AngularVelocity().y, 6.0f, 1e-3f);
    rb->AddTorque({0, 1, 0}, ForceMode::VelocityChange);
    EXPECT_NEAR(rb->AngularVelocity().y, 7.0f, 1e-3f);
}

TEST(RigidbodyMotion, DragDividesVelocityEachStep) {
    PhysicsTestWorld world;
    GameObject* box = world.Box("Box", {0, 0, 0}, Vector3::one, true);
    auto* rb = box->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetDrag(2.0f);
    rb->SetVelocity({10, 0, 0});
    world.StepFrames(10);
    // Each step divides by 1 + 2 * 0.02 = 1.04, so ten steps leave 10 / 1.04^10 = 6.756.
    // Exponential decay would give 10 * e^-0.4 = 6.703, which the tolerance is tight enough to
    // reject.
    EXPECT_NEAR(rb->Velocity().x, 10.0f * std::pow(1.0f / (1.0f + 2.0f * world.Step()), 10.0f),
                1e-3f);
}

TEST(RigidbodyMotion, ConstraintsFreezeWorldAxes) {
    PhysicsTestWorld world;
    GameObject* box = world.Box("Box", {0, 5, 0}, Vector3::one, true);
    auto* rb = box->GetComponent<Rigidbody>();
    rb->SetConstraints(RigidbodyConstraints::FreezePositionY |
                       RigidbodyConstraints::FreezeRotationX |
                       RigidbodyConstraints::FreezeRotationZ);
    rb->SetVelocity({1, 3, 0});
    rb->SetAngularVelocity({2, 2, 2});
    world.StepFrames(20);
    EXPECT_FLOAT_EQ(box->transform().Position().y, 5.0f) << "gravity and velocity can't move y";
    // Twenty steps of 0.02 s at 1 m/s cover about 0.4 m, which shows the freeze on y leaves x
    // free.
    EXPECT_GT(box->transform().Position().x, 0.3f);
    // Compared exactly: a frozen axis has to be zeroed, not merely damped. The free y axis gets a
    // tolerance instead, to allow a little loss of spin.
    EXPECT_EQ(rb->AngularVelocity().x, 0.0f);
    EXPECT_EQ(rb->AngularVelocity().z, 0.0f);
    EXPECT_NEAR(rb->AngularVelocity().y, 2.0f, 0.1f);
    EXPECT_NEAR(box->transform().Up().y, 1.0f, 1e-4f) << "it stays upright while it spins";
    rb->SetFreezeRotation(true);
    EXPECT_TRUE(rb->FreezeRotation());
    // No step runs after SetFreezeRotation, so the call itself has to clear the remaining spin
    // about y.
    EXPECT_EQ(rb->AngularVelocity(), Vector3::zero);
}

TEST(RigidbodyMotion, AngularVelocityIsCappedByMaxAngularVelocity) {
    PhysicsTestWorld world;
    GameObject* box = world.Box("Box", {0, 0, 0}, Vector3::one, true);
    auto* rb = box->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    EXPECT_FLOAT_EQ(rb->MaxAngularVelocity(), 7.0f);
    rb->SetAngularVelocity({0, 100, 0});
    world.StepFrames(1);
    EXPECT_NEAR(rb->AngularVelocity().Magnitude(), 7.0f, 0.05f);
    // The cap has to go up before the new spin is stepped; under the old limit of 7 the 40 rad/s
    // would be cut down.
    rb->SetMaxAngularVelocity(50.0f);
    rb->SetAngularVelocity({0, 40, 0});
    world.StepFrames(1);
    EXPECT_NEAR(rb->AngularVelocity().y, 40.0f, 0.5f);
}

TEST(RigidbodyKinematic, MovePositionReportsItsVelocityAndPushesWhatIsInTheWay) {
    PhysicsTestWorld world;
    world.Floor();
    GameObject* pusher = world.Box("Pusher", {0, 0.5f, 0}, Vector3::one, true);
    auto* kinematic = pusher->GetComponent<Rigidbody>();
    kinematic->SetIsKinematic(true);
    // The pusher's front face is at 0.5 and the crate's near face at 0.7, so contact comes after
    // 0.2 m, about five of the fifty 0.04 m moves.
    GameObject* crate = world.Box("Crate", {1.2f, 0.5f, 0}, Vector3::one, true);
    world.StepFrames(5);
    const float speed = 2.0f;
    for (int i = 0; i < 50; ++i) {
        // The target lies one step's travel ahead of the current position, so the reported
        // velocity is 0.04 m / 0.02 s = 2 m/s.
        kinematic->MovePosition(pusher->transform().Position() +
                                Vector3{speed * world.Step(), 0, 0});
        world.StepFrames(1);
        EXPECT_NEAR(kinematic->Velocity().x, speed, 1e-3f) << i;
    }
    EXPECT_NEAR(pusher->transform().Position().x, speed * 50 * world.Step(), 1e-3f);
    const float gap = crate->transform().Position().x - pusher->transform().Position().x;
    // Two unit boxes in contact have centres 1 m apart; 0.95 allows 5 cm of overlap while the
    // pusher drives forward.
    EXPECT_GT(gap, 0.95f) << "the crate was pushed ahead, not passed through";
    // A target equal to the current position is a move of zero length, so the velocity must drop
    // to 0 rather than keep its last value.
    kinematic->MovePosition(pusher->transform().Position());
    world.StepFrames(1);
    EXPECT_NEAR(kinematic->Velocity().x, 0.0f, 1e-4f);
}

TEST(RigidbodyKinematic, DynamicMovePositionPlacesTheBodyKeepingItsVelocity) {
    PhysicsTestWorld world;
    GameObject* ball = world.Ball("Ball", {0, 0, 0});
    auto* rb = ball->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetVelocity({1, 0, 0});
    rb->MovePosition({0, 10, 0});
    EXPECT_EQ(ball->transform().Position(), Vector3::zero) << "placed at the next step";
    world.StepFrames(1);
    EXPECT_NEAR(ball->transform().Position().y, 10.0f, 1e-4f);
    // The 10 m jump must not be turned into speed as it would be for a kinematic body, where 10 m
    // in one step means 500 m/s.
    EXPECT_NEAR(rb->Velocity().x, 1.0f, 1e-5f);
}

TEST(RigidbodySync, TransformWritesTeleportAndDynamicBodiesWriteBack) {
    PhysicsTestWorld world;
    GameObject* ball = world.Ball("Ball", {0, 0, 0});
    auto* rb = ball->GetComponent<Rigidbody>();
    world.StepFrames(3);
    const float fallen = ball->transform().Position().y;
    EXPECT_LT(fallen, 0.0f);
    ball->transform().SetPosition({5, 20, 0});
    EXPECT_NEAR(rb->Position().x, 5.0f, 1e-5f) << "queries and body reads see the write";
    world.StepFrames(1);
    EXPECT_NEAR(ball->transform().Position().x, 5.0f, 1e-5f);
    EXPECT_LT(ball->transform().Position().y, 20.0f);
    // The body must fall on from the written height. Ending below 20 shows it is still simulated,
    // and above 19 that the old pose wasn't written back over the new one.
    EXPECT_GT(ball->transform().Position().y, 19.0f);
}

TEST(RigidbodySync, MovingAParentCarriesKinematicAndStaticChildren) {
    PhysicsTestWorld world;
    GameObject* platform = world.Spawn("Platform");
    GameObject* lift = world.Box("Lift", {0, 0, 0}, Vector3::one, true);
    lift->GetComponent<Rigidbody>()->SetIsKinematic(true);
    lift->transform().SetParent(&platform->transform());
    GameObject* rail = world.Box("Rail", {0, 2, 0});
    rail->transform().SetParent(&platform->transform());
    world.StepFrames(1);
    platform->transform().SetPosition({10, 0, 0});
    RaycastHit hit;
    // No step runs between moving the parent and this query, so the query itself has to pick up
    // the moved pose. The rail's top is at y = 2.5, above the lift's at 0.5, so the ray meets the
    // rail first.
    EXPECT_TRUE(Physics::Raycast({10, 10, 0}, Vector3::down, hit));
    EXPECT_EQ(hit.collider.Get(), rail->GetComponent<Collider>()) << "the static child moved";
    world.StepFrames(2);
    // Body and transform are both checked, since a stale body pose could otherwise pull the child
    // back to x = 0.
    EXPECT_NEAR(lift->GetComponent<Rigidbody>()->Position().x, 10.0f, 1e-4f);
    EXPECT_NEAR(lift->transform().Position().x, 10.0f, 1e-4f);
}

TEST(RigidbodyForces, ExplosionPushesOutwardWithLinearFalloff) {
    struct Case {
        float distance;  // from the centre to the near face of a unit box
        float expected;  // velocity change for a force of 10 N*s on 1 kg, radius 4
    };
    // Expected values are 7.5, 2.5 and 0; the last box lies beyond the radius of 4, where the
    // falloff must stop at zero and not turn into a pull.
    const Case cases[] = {
        {1.0f, 10.0f * (1 - 1.0f / 4)}, {3.0f, 10.0f * (1 - 3.0f / 4)}, {5.0f, 0.0f}};
    for (const Case& c : cases) {
        PhysicsTestWorld world;
        // Half the box's width is added so that its near face, not its centre, is at the given
        // distance. Measured to the centre, the first case would give 10 * (1 - 1.5 / 4) = 6.25
        // instead of 7.5.
        GameObject* box = world.Box("Box", {c.distance + 0.5f, 0, 0}, Vector3::one, true);
        auto* rb = box->GetComponent<Rigidbody>();
        rb->SetUseGravity(false);
        world.StepFrames(1);
        rb->AddExplosionForce(10.0f, Vector3::zero, 4.0f, 0.0f, ForceMode::Impulse);
        EXPECT_NEAR(rb->Velocity().x, c.expected, 1e-3f) << c.distance;
        EXPECT_NEAR(rb->Velocity().y, 0.0f, 1e-4f);
    }
    // The upwards modifier lowers the centre, so the push lifts.
    PhysicsTestWorld world;
    GameObject* box = world.Box("Box", {2.5f, 0, 0}, Vector3::one, true);
    auto* rb = box->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->AddExplosionForce(10.0f, Vector3::zero, 4.0f, 2.0f, ForceMode::Impulse);
    EXPECT_GT(rb->Velocity().y, 0.5f);
    EXPECT_GT(rb->Velocity().x, 0.5f);
}

TEST(RigidbodyMass, CentreOfMassComesFromTheCollidersUntilSet) {
    PhysicsTestWorld world;
    GameObject* body = world.Spawn("Body");
    auto* rb = body->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    // A 1 m cube at x = -1 and a 2 m cube at x = +1: eight times the volume, so the centre of
    // mass sits at (8 * 1 - 1) / 9.
    GameObject* small = world.Box("Small", {-1, 0, 0}, Vector3::one);
    GameObject* big = world.Box("Big", {1, 0, 0}, Vector3::one * 2.0f);
    small->transform().SetParent(&body->transform());
    big->transform().SetParent(&body->transform());
    world.StepFrames(1);
    EXPECT_NEAR(rb->CenterOfMass().x, 7.0f / 9.0f, 1e-4f);
    EXPECT_EQ(small->GetComponent<Collider>()->AttachedRigidbody(), rb);
    // Set before the small cube is destroyed, so the change of colliders would show if it
    // overwrote an explicit centre.
    rb->SetCenterOfMass({0, 0, 0});
    Object::Destroy(small);
    world.StepFrames(1);
    EXPECT_NEAR(rb->CenterOfMass().x, 0.0f, 1e-5f) << "a set centre stays";
    rb->ResetCenterOfMass();
    world.StepFrames(1);
    // Only the big cube is left, so the computed centre is its own, at x = 1.
    EXPECT_NEAR(rb->CenterOfMass().x, 1.0f, 1e-4f);
    // A push through the centre of mass doesn't turn the body.
    rb->AddForceAtPosition({0, 0, 5}, rb->WorldCenterOfMass(), ForceMode::Impulse);
    EXPECT_NEAR(rb->AngularVelocity().Magnitude(), 0.0f, 1e-5f);
    // The origin is 1 m from the centre of mass, so this push of 5 N*s carries an angular impulse
    // of 5 about y.
    rb->AddForceAtPosition({0, 0, 5}, {0, 0, 0}, ForceMode::Impulse);
    EXPECT_GT(rb->AngularVelocity().Magnitude(), 0.1f);
}

TEST(RigidbodySleep, RestingBodiesSleepAndAnythingThatPushesWakesThem) {
    PhysicsTestWorld world;
    world.Floor();
    GameObject* box = world.Box("Box", {0, 0.5f, 0}, Vector3::one, true);
    auto* rb = box->GetComponent<Rigidbody>();
    world.StepSeconds(4.0f);
    EXPECT_TRUE(rb->IsSleeping());
    rb->AddForce({0, 0, 1}, ForceMode::VelocityChange);
    EXPECT_FALSE(rb->IsSleeping());
    world.StepFrames(1);
    EXPECT_GT(box->transform().Position().z, 0.0f);
    // The body still moves from the push above, so the zero velocity below comes from Sleep
    // itself.
    rb->Sleep();
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_EQ(rb->Velocity(), Vector3::zero);
    rb->WakeUp();
    EXPECT_FALSE(rb->IsSleeping());
}

TEST(RigidbodySleep, TakingAwayTheGroundWakesWhatRestedOnIt) {
    PhysicsTestWorld world;
    GameObject* floor = world.Floor();
    GameObject* box = world.Box("Box", {0, 0.5f, 0}, Vector3::one, true);
    world.StepSeconds(4.0f);
    ASSERT_TRUE(box->GetComponent<Rigidbody>()->IsSleeping());
    floor->SetActive(false);
    world.StepFrames(10);
    // Free fall over ten steps is 9.81 * 0.0004 * 55 = 0.216 m, which brings the box from 0.5 to
    // about 0.284. Nine steps would only reach 0.323, so waking even one step late fails.
    EXPECT_LT(box->transform().Position().y, 0.3f);
}

TEST(RigidbodyColliders, ADisabledBodyLeavesItsCollidersStatic) {
    PhysicsTestWorld world;
    GameObject* box = world.Box("Box", {0, 5, 0}, Vector3::one, true);
    auto* rb = box->GetComponent<Rigidbody>();
    auto* collider = box->GetComponent<Collider>();
    EXPECT_EQ(collider->AttachedRigidbody(), rb);
    rb->SetEnabled(false);
    EXPECT_EQ(collider->AttachedRigidbody(), nullptr);
    world.StepFrames(10);
    // Gravity would have moved a simulated body by about 0.2 m in these ten steps.
    EXPECT_FLOAT_EQ(box->transform().Position().y, 5.0f);
    EXPECT_TRUE(Physics::Raycast({0, 10, 0}, Vector3::down)) << "still there as a static collider";
    rb->SetEnabled(true);
    world.StepFrames(10);
    EXPECT_LT(box->transform().Position().y, 5.0f);
}

TEST(RigidbodyColliders, ResizingAColliderOfAMovingBodyReshapesIt) {
    PhysicsTestWorld world;
    world.Floor();
    GameObject* box = world.Box("Box", {0, 0.5f, 0}, Vector3::one, true);
    world.StepSeconds(0.5f);
    // The doubled box reaches from y = -0.5 to 1.5, half a metre into the floor, so contacts have
    // to lift its centre to 1.
    box->GetComponent<BoxCollider>()->SetSize(Vector3::one * 2.0f);
    world.StepSeconds(1.0f);
    EXPECT_NEAR(box->transform().Position().y, 1.0f, 0.02f) << "pushed up out of the floor";
    // Half scale on a size of 2 gives a 1 m box again, whose underside now hangs 0.5 m above the
    // floor. A body left asleep by the change would stay at 1.
    box->transform().SetLocalScale(Vector3::one * 0.5f);
    world.StepSeconds(1.0f);
    EXPECT_NEAR(box->transform().Position().y, 0.5f, 0.02f) << "and settled again when shrunk";
}

}  // namespace
}  // namespace engine
