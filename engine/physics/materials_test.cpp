/*
 * Checks how surface materials act, first through the combine rule alone and then through whole
 * simulations. ReboundHeight and SlideSpeed each build a fresh small world, run it and hand back
 * one measured number, which the tests compare with the textbook formula. No state passes from one
 * case to the next.
 */
#include "engine/physics/physic_material.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/physics.h"
#include "engine/physics/physics_test_support.h"

namespace engine {
namespace {

using testing::PhysicsTestWorld;

TEST(PhysicMaterial, CombineUsesTheStrongerOfTheTwoModes) {
    using M = PhysicMaterialCombine;
    // Every row mixes 0.2 with 0.8: the average is 0.5, the product 0.16. The mixed rows pair
    // neighbours in the order Average, Minimum, Multiply, Maximum, plus Maximum with Average.
    struct Case {
        M a, b;
        float expected;  // for values 0.2 and 0.8
    };
    const Case cases[] = {
        {M::Average, M::Average, 0.5f},  {M::Minimum, M::Minimum, 0.2f},
        {M::Maximum, M::Maximum, 0.8f},  {M::Multiply, M::Multiply, 0.16f},
        {M::Average, M::Minimum, 0.2f},  {M::Minimum, M::Multiply, 0.16f},
        {M::Multiply, M::Maximum, 0.8f}, {M::Maximum, M::Average, 0.8f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(PhysicMaterial::Combine(0.2f, 0.8f, c.a, c.b), c.expected);
        // Only the modes trade places here, not the values, so a winner picked by argument
        // position would show up.
        EXPECT_FLOAT_EQ(PhysicMaterial::Combine(0.2f, 0.8f, c.b, c.a), c.expected) << "symmetric";
    }
}

// The highest point a ball reaches after its first bounce, dropped from `height` (its bottom).
float ReboundHeight(float bounciness, float height, float radius = 0.25f) {
    PhysicsTestWorld world(200.0f);
    PhysicMaterial bouncy;
    bouncy.bounciness = bounciness;
    // Maximum outranks the other modes, so a floor of bounciness 0 leaves the ball's value as it
    // is; Average would halve it.
    bouncy.bounceCombine = PhysicMaterialCombine::Maximum;
    world.Floor();
    GameObject* ball = world.Ball("Ball", {0, height + radius, 0}, radius);
    ball->GetComponent<Collider>()->SetMaterial(&bouncy);
    auto* rb = ball->GetComponent<Rigidbody>();
    bool bounced = false;
    float highest = 0.0f;
    for (int i = 0; i < 600; ++i) {
        world.StepFrames(1);
        // The first upward velocity marks the bounce. Heights before it are ignored, as the drop
        // itself starts higher than the rebound.
        if (!bounced && rb->Velocity().y > 0.0f) bounced = true;
        if (bounced) {
            highest = std::max(highest, ball->transform().Position().y - radius);
            // Falling again means the top has been passed. A ball that never bounces runs through
            // all 600 rounds and returns 0.
            if (rb->Velocity().y < 0.0f) break;
        }
    }
    return highest;
}

TEST(PhysicMaterial, BounceHeightFollowsBouncinessSquared) {
    // Rebound speed = bounciness * impact speed, so the rebound reaches bounciness^2 of the drop.
    for (float e : {0.3f, 0.6f, 0.9f}) {
        const float h = ReboundHeight(e, 2.0f);
        // From 2 m the expected heights are 0.18, 0.72 and 1.62 m.
        EXPECT_NEAR(h, e * e * 2.0f, 0.025f) << e;
    }
    EXPECT_LT(ReboundHeight(0.0f, 2.0f), 0.01f);
    // Impacts slower than the bounce threshold (2 m/s: a drop of 0.2 m) don't bounce.
    EXPECT_LT(ReboundHeight(1.0f, 0.1f), 0.01f);
}

struct SlopeCase {
    float degrees;
    float staticFriction;
    float dynamicFriction;
    bool slides;
};

// Velocity along the slope after `seconds` of a block set down at rest on a ramp.
float SlideSpeed(const SlopeCase& c, float seconds) {
    PhysicsTestWorld world(100.0f);
    PhysicMaterial surface;
    surface.staticFriction = c.staticFriction;
    surface.dynamicFriction = c.dynamicFriction;
    const Quaternion tilt = Quaternion::Euler(0, 0, c.degrees);
    GameObject* ramp = world.Box("Ramp", {0, 0, 0}, {40, 1, 4});
    ramp->transform().SetRotation(tilt);
    ramp->GetComponent<Collider>()->SetMaterial(&surface);
    // Half the ramp's thickness plus half the block's, 0.5 + 0.5, puts the centre 1.0 along the
    // tilted normal, so the faces just touch.
    GameObject* block = world.Box("Block", tilt * Vector3{0, 1.0f, 0}, {1, 1, 1}, true);
    block->transform().SetRotation(tilt);
    block->GetComponent<Collider>()->SetMaterial(&surface);
    world.StepSeconds(seconds);
    // Gravity's direction with the part into the ramp removed. The slope must not be level, or
    // nothing is left to normalize.
    const Vector3 downSlope =
        Vector3::ProjectOnPlane(Vector3::down, tilt * Vector3::up).Normalized();
    return Vector3::Dot(block->GetComponent<Rigidbody>()->Velocity(), downSlope);
}

TEST(PhysicMaterial, ABlockSticksWhileStaticFrictionHoldsAndSlidesOnDynamicFriction) {
    const SlopeCase cases[] = {
        {20.0f, 0.5f, 0.3f, false},  // tan 20 = 0.36 < 0.5
        {30.0f, 0.5f, 0.3f, true},   // tan 30 = 0.58 > 0.5
        {30.0f, 0.7f, 0.3f, false},  // still held, though sliding friction alone would not hold it
        {45.0f, 0.0f, 0.0f, true},
    };
    const float g = 9.81f, t = 1.0f;
    for (const SlopeCase& c : cases) {
        const float speed = SlideSpeed(c, t);
        const float a = c.degrees * Mathf::Deg2Rad;
        if (c.slides) {
            // Static friction only decides whether the block starts; the speed follows from
            // dynamic friction. At 30 degrees with 0.3: 9.81 * (0.5 - 0.3 * 0.866) * 1 = 2.36 m/s,
            // give or take 4%.
            const float expected = g * (std::sin(a) - c.dynamicFriction * std::cos(a)) * t;
            EXPECT_NEAR(speed, expected, 0.04f * expected) << c.degrees << " " << c.staticFriction;
        } else {
            EXPECT_LT(std::fabs(speed), 0.02f) << c.degrees << " " << c.staticFriction;
        }
    }
}

}  // namespace
}  // namespace engine
