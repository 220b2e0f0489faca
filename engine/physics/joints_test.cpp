/*
 * Runs each kind of joint in a small physics world and compares the motion with what mechanics
 * predicts. The oscillation tests sample a position or angle after every step, find its peaks with
 * FindPeaks and hold their spacing and shrinkage against the closed form from Expected. The others
 * check where bodies end up, how far they strayed or what load the joint reports. Several step the
 * world before pushing or moving a body, so that the joint is connected at the starting pose
 * first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/physics/configurable_joint.h"
#include "engine/physics/fixed_joint.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/physics_test_support.h"
#include "engine/physics/spring_joint.h"

namespace engine {
namespace {

using testing::PhysicsTestWorld;

// Peaks of a sampled oscillation about `centre`: their times and heights.
struct Peaks {
    // In seconds, counted from the first sample.
    std::vector<float> times;
    std::vector<float> heights;
};

// Finds the local maxima above the centre. The first and last samples lack a neighbour and can't
// be peaks, so a body released at its furthest point contributes its first peak one period later.
Peaks FindPeaks(const std::vector<float>& samples, float dt, float centre) {
    Peaks p;
    for (std::size_t i = 1; i + 1 < samples.size(); ++i) {
        const float v = samples[i] - centre;
        // Equality is allowed on the left only, so two equal samples at the top count as one peak:
        // 0, 1, 1, 0 gives a single peak, found at the second 1 and placed by the parabola at
        // index 1.5 with height 1.125.
        if (v > 0.0f && v >= samples[i - 1] - centre && v > samples[i + 1] - centre) {
            // A parabola through the three samples finds the peak between them.
            const float a = samples[i - 1] - centre, c = samples[i + 1] - centre;
            // The test above makes v at least a and greater than c, so the divisor is below zero
            // and the offset stays within half a sample.
            const float offset = 0.5f * (a - c) / (a - 2.0f * v + c);
            p.times.push_back((static_cast<float>(i) + offset) * dt);
            p.heights.push_back(v - 0.25f * (a - c) * offset);
        }
    }
    return p;
}

// The damped oscillator x'' = -(k/m) x - (c/m) x': period and the ratio of successive peaks.
struct Oscillator {
    // In seconds.
    float period;
    // Height of one peak divided by that of the peak before it, so 1 would mean no loss.
    float decay;
};

// Takes a stiffness, a damping and a mass, or a moment of inertia when k is per radian. It needs
// zeta below 1, since at or above that nothing oscillates. With k = 40, c = 0.4 and m = 1, w0 is
// 6.32, zeta 0.032, the period 0.994 s and the decay 0.82.
Oscillator Expected(float k, float c, float m) {
    const float w0 = std::sqrt(k / m);
    const float zeta = c / (2.0f * std::sqrt(k * m));
    const float period = 2.0f * Mathf::PI / (w0 * std::sqrt(1.0f - zeta * zeta));
    // The swing shrinks as exp(-c t / 2m), taken here over one period.
    return {period, std::exp(-c / (2.0f * m) * period)};
}

void ExpectOscillation(const Peaks& peaks, const Oscillator& expected, const char* what) {
    // Stops before the averages below, which divide by the number of gaps and read the first and
    // last peak.
    ASSERT_GE(peaks.times.size(), 4u) << what;
    const float period =
        (peaks.times.back() - peaks.times.front()) / static_cast<float>(peaks.times.size() - 1);
    EXPECT_NEAR(period, expected.period, 0.01f * expected.period) << what;
    // The geometric mean of the ratios: n peaks span n - 1 periods, so the overall ratio is taken
    // to the power 1 / (n - 1).
    const float decay = std::pow(peaks.heights.back() / peaks.heights.front(),
                                 1.0f / static_cast<float>(peaks.heights.size() - 1));
    EXPECT_NEAR(decay, expected.decay, 0.02f) << what;
}

TEST(SpringJoint, SwingsLikeADampedOscillator) {
    const float k = 40.0f, c = 0.4f, m = 1.0f;
    PhysicsTestWorld world(100.0f);
    GameObject* bob = world.Ball("Bob", {0.5f, 0, 0}, 0.1f);
    auto* rb = bob->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetMass(m);
    auto* spring = bob->AddComponent<SpringJoint>();
    // Left on, the anchor would be worked out from the bob's own position and the spring would
    // start at rest. Fixed at the world origin, it starts stretched by 0.5 m.
    spring->SetAutoConfigureConnectedAnchor(false);
    spring->SetConnectedAnchor(Vector3::zero);
    spring->SetSpring(k);
    spring->SetDamper(c);
    // New spring joints have a tolerance of 0.025; the ideal oscillator has none.
    spring->SetTolerance(0.0f);
    std::vector<float> x;
    // 600 steps of 0.01 s cover about six periods.
    for (int i = 0; i < 600; ++i) {
        world.StepFrames(1);
        x.push_back(bob->transform().Position().x);
    }
    ExpectOscillation(FindPeaks(x, world.Step(), 0.0f), Expected(k, c, m), "spring joint");
    EXPECT_NEAR(bob->transform().Position().y, 0.0f, 1e-4f) << "pulls along the line only";
}

TEST(SpringJoint, LeavesTheBodyAloneInsideItsRange) {
    PhysicsTestWorld world;
    GameObject* bob = world.Ball("Bob", {0.5f, 0, 0}, 0.1f);
    auto* rb = bob->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    auto* spring = bob->AddComponent<SpringJoint>();
    spring->SetAutoConfigureConnectedAnchor(false);
    spring->SetConnectedAnchor(Vector3::zero);
    spring->SetMinDistance(0.2f);
    spring->SetMaxDistance(1.0f);
    world.StepFrames(20);
    // At 0.5 m, between 0.2 and 1, the spring must add nothing at all, hence the tight comparison.
    EXPECT_FLOAT_EQ(bob->transform().Position().x, 0.5f);
    rb->SetVelocity({3, 0, 0});
    // Left to coast at 3 m/s the bob would be near 6.5 m after these two seconds.
    world.StepSeconds(2.0f);
    EXPECT_LT(bob->transform().Position().x, 2.0f) << "pulled back once past the maximum";
}

TEST(HingeJoint, ASpringSwingsTheBodyAboutItsTarget) {
    // A unit cube turns about y with I = m (1 + 1) / 12.
    const float k = 5.0f, c = 0.05f, inertia = 1.0f / 6.0f;
    PhysicsTestWorld world(100.0f);
    GameObject* door = world.Box("Door", {0, 0, 0}, Vector3::one, true);
    door->GetComponent<Rigidbody>()->SetUseGravity(false);
    // Angular drag would add to the damping c and spoil the comparison of decay.
    door->GetComponent<Rigidbody>()->SetAngularDrag(0.0f);
    auto* hinge = door->AddComponent<HingeJoint>();
    hinge->SetAxis(Vector3::up);
    hinge->SetUseSpring(true);
    // The target is in degrees while k and c work per radian. Starting at 0, the door swings about
    // 30 and first reaches nearly 60.
    hinge->SetSpring({k, c, 30.0f});
    std::vector<float> angle;
    for (int i = 0; i < 800; ++i) {
        world.StepFrames(1);
        angle.push_back(hinge->Angle());
    }
    ExpectOscillation(FindPeaks(angle, world.Step(), 30.0f), Expected(k, c, inertia),
                      "hinge spring");
    EXPECT_NEAR(door->transform().Up().y, 1.0f, 1e-4f) << "turns about its axis only";
    EXPECT_NEAR(door->transform().Position().Magnitude(), 0.0f, 1e-4f);
    // The reading follows the transform: a quarter turn about y reads 90 degrees.
    const float turned = door->transform().EulerAngles().y;
    // EulerAngles may report a turn as 350 where the hinge says -10; DeltaAngle brings it to the
    // signed form.
    EXPECT_NEAR(Mathf::DeltaAngle(0.0f, turned), hinge->Angle(), 0.05f);
}

TEST(HingeJoint, LimitsStopTheSwingAndTheMotorDrivesIt) {
    PhysicsTestWorld world;
    GameObject* lever = world.Box("Lever", {0, 0, 0}, {0.2f, 1, 0.2f}, true);
    auto* rb = lever->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    auto* hinge = lever->AddComponent<HingeJoint>();
    hinge->SetUseLimits(true);
    hinge->SetLimits({-20.0f, 20.0f, 0.0f, 0.2f, 0.0f});
    // The hinge needs its constraint, and with it the zero of its angle, before the lever is set
    // turning.
    world.StepFrames(1);
    // 3 rad/s is about 172 degrees per second, enough to reach the 20 degree limit in some 0.12 s.
    rb->SetAngularVelocity({3, 0, 0});
    float most = 0.0f;
    for (int i = 0; i < 50; ++i) {
        world.StepFrames(1);
        // The furthest angle is tracked because the last one would not show an overshoot. The
        // check is two-sided: the lever must reach the limit as well as stop there.
        most = std::max(most, hinge->Angle());
    }
    EXPECT_NEAR(most, 20.0f, 1.5f);
    // The motor needs free travel; 90 degrees per second would run into the limit well within the
    // second.
    hinge->SetUseLimits(false);
    hinge->SetUseMotor(true);
    hinge->SetMotor({90.0f, 50.0f, false});
    world.StepSeconds(1.0f);
    EXPECT_NEAR(hinge->Velocity(), 90.0f, 1.0f);
    // The body's own velocity is in radians per second, so 90 degrees reads as about 1.57.
    EXPECT_NEAR(rb->AngularVelocity().x, 90.0f * Mathf::Deg2Rad, 0.02f);
    // A free-spinning motor never brakes a wheel that already turns faster.
    hinge->SetMotor({90.0f, 50.0f, true});
    // 5 rad/s is about 286 degrees per second, over three times the motor's target. A braking
    // motor would pull it towards 90; the bound of 250 leaves room for a little drag.
    rb->SetAngularVelocity({5, 0, 0});
    world.StepFrames(1);
    EXPECT_GT(hinge->Velocity(), 250.0f);
}

// Hears the break of a joint on its object.
class BreakWatcher : public Behaviour, public JointBreakListener {
public:
    // One entry per break, so the test can tell a single report from repeated ones.
    std::vector<float> breaks;
    void OnJointBreak(float force) override { breaks.push_back(force); }
};

TEST(FixedJoint, HoldsAWeightUntilItsBreakForceOrTorqueAndThenBreaks) {
    struct Case {
        float breakForce;
        float breakTorque;
        Vector3 anchor;  // where the joint holds the 2 kg box (19.6 N hanging)
        bool breaks;
    };
    // The limits sit on either side of the load: 19.6 N lies between 15 and 25, and so does the
    // 19.6 N*m of the offset anchor. The other limit is infinite in each case, so only the one
    // under test can give way.
    const Case cases[] = {
        {25.0f, Mathf::Infinity, Vector3::zero, false},
        {15.0f, Mathf::Infinity, Vector3::zero, true},
        // Held 1 m off its centre the box twists the joint by 19.6 N*m.
        {Mathf::Infinity, 25.0f, {-1, 0, 0}, false},
        {Mathf::Infinity, 15.0f, {-1, 0, 0}, true},
    };
    for (const Case& c : cases) {
        PhysicsTestWorld world;
        GameObject* weight = world.Box("Weight", {0, 5, 0}, Vector3::one, true);
        weight->GetComponent<Rigidbody>()->SetMass(2.0f);
        auto* joint = weight->AddComponent<FixedJoint>();
        joint->SetAnchor(c.anchor);
        joint->SetBreakForce(c.breakForce);
        joint->SetBreakTorque(c.breakTorque);
        auto* watcher = weight->AddComponent<BreakWatcher>();
        world.StepSeconds(0.5f);
        if (!c.breaks) {
            EXPECT_NEAR(weight->transform().Position().y, 5.0f, 0.01f);
            EXPECT_NEAR(joint->CurrentForce().y, 2.0f * 9.81f, 0.5f);
            // Weight times arm: zero when held at the centre, 19.6 N*m at 1 m.
            EXPECT_NEAR(joint->CurrentTorque().Magnitude(), 2.0f * 9.81f * c.anchor.Magnitude(),
                        0.5f);
            EXPECT_TRUE(watcher->breaks.empty());
        } else {
            // Ends the test if nothing was reported, since breaks[0] is read next.
            ASSERT_EQ(watcher->breaks.size(), 1u) << c.breakForce << " " << c.breakTorque;
            // It is the force even where the torque limit gave way, so both breaking cases expect
            // about 19.6.
            EXPECT_NEAR(watcher->breaks[0], 2.0f * 9.81f, 1.0f) << "told the force it broke under";
            // The joint pointer must not be used in this branch; the lookup goes through the
            // object instead.
            EXPECT_EQ(weight->GetComponent<FixedJoint>(), nullptr) << "a broken joint is destroyed";
            // Half a second of free fall covers about 1.2 m, from 5 down to roughly 3.8.
            EXPECT_LT(weight->transform().Position().y, 4.0f);
        }
    }
}

TEST(FixedJoint, TiesTwoBodiesTogetherWithoutThemColliding) {
    PhysicsTestWorld world;
    world.Floor();
    GameObject* a = world.Box("A", {0, 2, 0}, Vector3::one, true);
    GameObject* b = world.Box("B", {0.8f, 2.5f, 0}, Vector3::one, true);  // overlapping A
    auto* joint = a->AddComponent<FixedJoint>();
    joint->SetConnectedBody(b->GetComponent<Rigidbody>());
    // Nothing has been stepped yet, so this is worked out from the poses: the anchor at (0, 2, 0)
    // less B's position (0.8, 2.5, 0).
    EXPECT_EQ(joint->ConnectedAnchor(), (Vector3{-0.8f, -0.5f, 0})) << "A's anchor in B's space";
    world.StepSeconds(2.0f);
    // Measured in A's space, so the pair may tip over on landing without failing the check.
    const Vector3 offset = a->transform().InverseTransformPoint(b->transform().Position());
    EXPECT_NEAR((offset - Vector3{0.8f, 0.5f, 0}).Magnitude(), 0.0f, 0.01f);
    EXPECT_LT(Quaternion::Angle(a->transform().Rotation(), b->transform().Rotation()), 0.5f);
    EXPECT_LT(a->transform().Position().y, 1.5f) << "they fell to the floor together";
}

TEST(Joint, WaitsForARigidbodyOnItsObject) {
    PhysicsTestWorld world;
    GameObject* weight = world.Box("Weight", {0, 5, 0});
    // The object has no Rigidbody yet, so the joint has nothing to hold during the next five
    // frames.
    weight->AddComponent<FixedJoint>();
    world.StepFrames(5);
    auto* rb = weight->AddComponent<Rigidbody>();
    world.StepSeconds(0.5f);
    // A joint that failed to connect once the body appeared would let the box drop about 1.2 m in
    // this time.
    EXPECT_NEAR(weight->transform().Position().y, 5.0f, 0.01f) << "held to where it was";
    EXPECT_LT(rb->Velocity().Magnitude(), 0.05f);
}

TEST(ConfigurableJoint, ALinearDriveFollowsTheSpringLawAndItsForceLimit) {
    const float k = 20.0f, c = 0.2f, m = 1.0f;
    PhysicsTestWorld world(100.0f);
    GameObject* slider = world.Box("Slider", {0.3f, 0, 0}, Vector3::one * 0.2f, true);
    auto* rb = slider->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    auto* joint = slider->AddComponent<ConfigurableJoint>();
    joint->SetAutoConfigureConnectedAnchor(false);
    joint->SetConnectedAnchor(Vector3::zero);
    // With the other five motions locked, the drive along x is all that can move the slider.
    joint->SetYMotion(ConfigurableJointMotion::Locked);
    joint->SetZMotion(ConfigurableJointMotion::Locked);
    joint->SetAngularXMotion(ConfigurableJointMotion::Locked);
    joint->SetAngularYMotion(ConfigurableJointMotion::Locked);
    joint->SetAngularZMotion(ConfigurableJointMotion::Locked);
    joint->SetXDrive({k, c, Mathf::Infinity});
    std::vector<float> x;
    // The period is about 1.4 s and the start doesn't count as a peak, so these 6 s yield just the
    // four peaks ExpectOscillation asks for. Fewer steps or a softer spring would fail there.
    for (int i = 0; i < 600; ++i) {
        world.StepFrames(1);
        x.push_back(slider->transform().Position().x);
    }
    ExpectOscillation(FindPeaks(x, world.Step(), 0.0f), Expected(k, c, m), "x drive");
    // Capped at 1 N, the drive pulls a body 1 m out with 1 m/s^2 at most.
    slider->transform().SetPosition({1, 0, 0});
    // Clears what is left of the swing, so the speed below comes from the capped drive alone.
    rb->SetVelocity(Vector3::zero);
    // Uncapped, the spring would pull with 20 N at 1 m. The body moves only about 0.125 m in the
    // half second, where the spring still asks for 17.5 N, so the cap holds throughout and the
    // speed reaches 1 m/s^2 * 0.5 s.
    joint->SetXDrive({k, 0.0f, 1.0f});
    world.StepSeconds(0.5f);
    EXPECT_NEAR(rb->Velocity().x, -0.5f, 0.02f);
}

TEST(ConfigurableJoint, ASlerpDriveTurnsTheBodyToTheTargetRotation) {
    PhysicsTestWorld world(100.0f);
    GameObject* handle = world.Box("Handle", {0, 0, 0}, Vector3::one, true);
    handle->GetComponent<Rigidbody>()->SetUseGravity(false);
    auto* joint = handle->AddComponent<ConfigurableJoint>();
    joint->SetXMotion(ConfigurableJointMotion::Locked);
    joint->SetYMotion(ConfigurableJointMotion::Locked);
    joint->SetZMotion(ConfigurableJointMotion::Locked);
    joint->SetRotationDriveMode(RotationDriveMode::Slerp);
    // For a unit cube of 1 kg, with inertia 1/6, zeta is about 0.77 and the swing fades as
    // exp(-6t), so 3 s leave nothing to see.
    joint->SetSlerpDrive({10.0f, 2.0f, Mathf::Infinity});  // well damped
    joint->SetTargetRotation(Quaternion::Euler(0, 0, 40));
    world.StepSeconds(3.0f);
    EXPECT_LT(Quaternion::Angle(handle->transform().Rotation(), Quaternion::Euler(0, 0, 40)), 0.5f);
}

TEST(ConfigurableJoint, ALimitedAxisKeepsTheBodyWithinItsLimit) {
    PhysicsTestWorld world;
    GameObject* slider = world.Box("Slider", {0, 0, 0}, Vector3::one * 0.2f, true);
    auto* rb = slider->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    auto* joint = slider->AddComponent<ConfigurableJoint>();
    joint->SetXMotion(ConfigurableJointMotion::Limited);
    // The limit reaches 0.5 m to either side of the rest position, here the origin.
    joint->SetLinearLimit({0.5f, 0.0f, 0.0f});
    joint->SetYMotion(ConfigurableJointMotion::Locked);
    joint->SetZMotion(ConfigurableJointMotion::Locked);
    world.StepFrames(1);
    // The push along y tests the locked axis at the same time: it must be cancelled while x runs
    // on to its limit.
    rb->SetVelocity({2, 1, 0});
    float furthest = 0.0f;
    for (int i = 0; i < 60; ++i) {
        world.StepFrames(1);
        furthest = std::max(furthest, slider->transform().Position().x);
        ASSERT_NEAR(slider->transform().Position().y, 0.0f, 0.01f);
    }
    // Also fails if the slider never gets to the limit; at 2 m/s it takes about a quarter of a
    // second.
    EXPECT_NEAR(furthest, 0.5f, 0.03f);
}

TEST(ConfigurableJoint, DrivesOnAKinematicHandPullABodyAlongAndTurnIt) {
    // A hand as grabbing sets it up: free motions, stiff drives, the held body connected.
    PhysicsTestWorld world;
    GameObject* hand = world.Spawn("Hand");
    auto* handBody = hand->AddComponent<Rigidbody>();
    // A kinematic body isn't moved by the joint's forces, so only the held box gives way.
    handBody->SetIsKinematic(true);
    auto* joint = hand->AddComponent<ConfigurableJoint>();
    joint->SetRotationDriveMode(RotationDriveMode::Slerp);
    const JointDrive drive{2500, 50, Mathf::Infinity};
    joint->SetXDrive(drive);
    joint->SetYDrive(drive);
    joint->SetZDrive(drive);
    joint->SetSlerpDrive({600, 20, Mathf::Infinity});
    GameObject* held = world.Box("Held", {0, 0, 0}, Vector3::one * 0.3f, true);
    held->GetComponent<Rigidbody>()->SetUseGravity(false);
    joint->SetConnectedBody(held->GetComponent<Rigidbody>());
    // Connects the two at the origin before the hand sets off.
    world.StepFrames(2);
    const Vector3 goal{1, 0.5f, 0};
    // The goal is 1.12 m away, 56 frames at 0.02 m, and the quarter turn takes 45 frames at 2
    // degrees. The remaining frames let the held body catch up.
    for (int i = 0; i < 100; ++i) {
        handBody->MovePosition(Vector3::MoveTowards(hand->transform().Position(), goal, 0.02f));
        handBody->MoveRotation(Quaternion::RotateTowards(hand->transform().Rotation(),
                                                         Quaternion::Euler(0, 90, 0), 2.0f));
        world.StepFrames(1);
    }
    EXPECT_NEAR((held->transform().Position() - goal).Magnitude(), 0.0f, 0.02f);
    EXPECT_LT(Quaternion::Angle(held->transform().Rotation(), Quaternion::Euler(0, 90, 0)), 2.0f);
}

// Connecting takes the rest pose of that moment: a body turned for the connection and turned
// back before the next step is held at the turned pose (what a snapping grab relies on).
TEST(ConfigurableJoint, TheRestIsThePosesWhenTheBodyWasConnected) {
    PhysicsTestWorld world;
    GameObject* hand = world.Spawn("Hand");
    hand->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto* joint = hand->AddComponent<ConfigurableJoint>();
    joint->SetRotationDriveMode(RotationDriveMode::Slerp);
    joint->SetSlerpDrive({600, 20, Mathf::Infinity});
    GameObject* held = world.Box("Held", {0, 0, 0}, Vector3::one * 0.3f, true);
    held->GetComponent<Rigidbody>()->SetUseGravity(false);
    const Quaternion tilted = Quaternion::Euler(-10, 0, 0);
    held->transform().SetRotation(tilted);
    // The simulation has already seen the tilted pose, so the connection below can't pass merely
    // because the body is new.
    world.StepFrames(1);

    held->transform().SetRotation(Quaternion::identity);
    joint->SetConnectedBody(held->GetComponent<Rigidbody>());
    // Turned back with no step in between: from here on, only the rotation recorded in
    // SetConnectedBody tells of the upright pose.
    held->transform().SetRotation(tilted);
    world.StepSeconds(1.0f);
    // A rest pose taken at the next step would hold the tilt and read 10 degrees here.
    EXPECT_LT(Quaternion::Angle(held->transform().Rotation(), Quaternion::identity), 0.5f);
}

TEST(FixedJoint, HoldsASmallBoxAtArmsLengthWithoutSagging) {
    // A 10 cm box held by a point 0.6 m away: the joint carries 9.81 N and 5.9 N*m.
    for (float rate : {50.0f, 90.0f}) {
        PhysicsTestWorld world(rate);
        GameObject* box = world.Box("Box", {0, 5, 0}, Vector3::one * 0.1f, true);
        auto* joint = box->AddComponent<FixedJoint>();
        // The arm is six times the box's width. With inertia about 0.0017 kg*m^2, a small error in
        // the force at the anchor turns the box far more than it lifts it, which makes this hard
        // to hold still.
        joint->SetAnchor({0.6f, 0, 0});
        world.StepSeconds(2.0f);
        EXPECT_NEAR(box->transform().Position().y, 5.0f, 0.001f) << rate;
        EXPECT_LT(Quaternion::Angle(box->transform().Rotation(), Quaternion::identity), 0.1f);
        EXPECT_NEAR(joint->CurrentForce().y, 9.81f, 0.1f) << rate;
        // The joint balances the weight's moment about the anchor, 9.81 N times 0.6 m, or 5.89
        // N*m.
        EXPECT_NEAR(joint->CurrentTorque().Magnitude(), 9.81f * 0.6f, 0.1f) << rate;
    }
}

TEST(Joint, MoreSolverIterationsHoldAHardJointCloser) {
    // The same box on a hinge about the arm (free to spin about it): the rows can't be moved to
    // the centre of mass, so how closely it holds depends on how long the solver works on it.
    auto sag = [](int iterations) {
        // Each run gets a world of its own, so the two results differ by the iteration count
        // alone.
        PhysicsTestWorld world;
        GameObject* box = world.Box("Box", {0, 5, 0}, Vector3::one * 0.1f, true);
        box->GetComponent<Rigidbody>()->SetSolverIterations(iterations);
        auto* hinge = box->AddComponent<HingeJoint>();
        hinge->SetAnchor({0.6f, 0, 0});
        // The axis runs along the arm, so the weight can't swing the box about it; any drop is the
        // joint giving way.
        hinge->SetAxis({1, 0, 0});
        world.StepSeconds(2.0f);
        return 5.0f - box->transform().Position().y;
    };
    const float few = sag(10);
    const float many = sag(100);
    // Ten times the iterations must cut the sag to less than a fifth.
    EXPECT_LT(many, few / 5.0f) << few << " " << many;
}

TEST(ConfigurableJoint, ABodyHeldToAGlidingHandKeepsPaceWithIt) {
    // A light box held at its centre, locked to a kinematic hand moving at 1 m/s: the joint
    // must compare both at the same moment, so the box neither leads nor trails the hand.
    for (float rate : {50.0f, 90.0f}) {
        PhysicsTestWorld world(rate);
        GameObject* hand = world.Spawn("Hand");
        auto* handBody = hand->AddComponent<Rigidbody>();
        handBody->SetIsKinematic(true);
        GameObject* held = world.Box("Held", {0, 0, 0}, Vector3::one * 0.1f, true);
        held->GetComponent<Rigidbody>()->SetUseGravity(false);
        // A tenth of a kilogram, so the box has little inertia of its own to hide an error in the
        // joint.
        held->GetComponent<Rigidbody>()->SetMass(0.1f);
        auto* joint = hand->AddComponent<FixedJoint>();
        joint->SetConnectedBody(held->GetComponent<Rigidbody>());
        world.StepFrames(2);
        const float dt = world.Step();
        for (int i = 1; i <= static_cast<int>(rate); ++i) {
            // Each target is computed from i rather than added to the last position, so rounding
            // doesn't build up and the hand arrives at 1 m after one second.
            handBody->MovePosition({static_cast<float>(i) * dt, 0, 0});
            world.StepFrames(1);
        }
        // Positive when the box is ahead. Being one step out of time would show as 0.02 m at 50
        // steps per second and 0.011 m at 90, well beyond the 0.001 allowed.
        const float lead = held->transform().Position().x - hand->transform().Position().x;
        EXPECT_NEAR(hand->transform().Position().x, 1.0f, 1e-4f) << rate;
        EXPECT_NEAR(lead, 0.0f, 0.001f) << rate;
        EXPECT_NEAR(held->GetComponent<Rigidbody>()->Velocity().x, 1.0f, 0.01f) << rate;
    }
}

TEST(Joint, NewJointsStartFromTheDocumentedDefaults) {
    PhysicsTestWorld world;
    GameObject* go = world.Box("Body", {0, 0, 0}, Vector3::one, true);
    // The world is never stepped; only the settings of freshly added joints are read.
    auto* spring = go->AddComponent<SpringJoint>();
    EXPECT_EQ(spring->BreakForce(), Mathf::Infinity);
    EXPECT_EQ(spring->BreakTorque(), Mathf::Infinity);
    EXPECT_TRUE(spring->AutoConfigureConnectedAnchor());
    EXPECT_FALSE(spring->EnableCollision());
    EXPECT_EQ(spring->Axis(), Vector3::right);
    EXPECT_FLOAT_EQ(spring->Spring(), 10.0f);
    EXPECT_FLOAT_EQ(spring->Damper(), 0.2f);
    EXPECT_FLOAT_EQ(spring->Tolerance(), 0.025f);
    auto* configurable = go->AddComponent<ConfigurableJoint>();
    EXPECT_EQ(configurable->XMotion(), ConfigurableJointMotion::Free);
    EXPECT_EQ(configurable->AngularZMotion(), ConfigurableJointMotion::Free);
    EXPECT_EQ(configurable->SecondaryAxis(), Vector3::up);
    // An unset drive has the largest finite float as its cap, whereas the break limits above start
    // at infinity.
    EXPECT_EQ(configurable->XDrive().maximumForce, std::numeric_limits<float>::max());
    EXPECT_EQ(configurable->ProjectionMode(), JointProjectionMode::None);
}

}  // namespace
}  // namespace engine
