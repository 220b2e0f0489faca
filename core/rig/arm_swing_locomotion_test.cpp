/*
 * Checks how far the rig's body travels in one frame for given triggers, grips and hand speeds.
 * SwingWorld adds the component to a settled rig, Hands sets both controllers, and Step measures
 * one frame. Each test lets a frame pass between setting the hands and measuring.
 */
#include <gtest/gtest.h>

#include "core/rig/arm_swing_locomotion.h"
#include "core/rig/rig_test_support.h"

namespace Vexa {
namespace {

using engine::Vector3;
namespace Usages = engine::FeatureUsages;

struct SwingWorld : testing::RigWorld {
    ArmSwingLocomotion* swing = nullptr;

    SwingWorld() {
        // Done before the component is added, so the fall to the floor does not enter the measured
        // travel.
        world.StepSeconds(0.5f);  // settled on the floor
        swing = rig->AddComponent<ArmSwingLocomotion>();
    }
    void Hands(float leftTrigger, float rightTrigger, float speed = 1.0f) {
        Set(left, Usages::trigger, leftTrigger);
        Set(right, Usages::trigger, rightTrigger);
        // The hands move in opposite directions, so adding velocities instead of speeds would give
        // zero and fail the cases where both hands count.
        Set(left, Usages::deviceVelocity, Vector3(0, speed, 0));
        Set(right, Usages::deviceVelocity, Vector3(0, -speed, 0));
    }
    // The body's travel over one frame.
    Vector3 Step() {
        const Vector3 before = rig->transform().Position();
        world.StepFrames();
        return rig->transform().Position() - before;
    }
};

TEST(ArmSwingLocomotion, MovesAlongTheForwardByTheCountedHandsSpeeds) {
    struct Case {
        float leftTrigger, rightTrigger, handSpeed;
        bool leftGripNeeded;
        float sum;    // m/s of the hands that count
        float speed;  // m/s of the body
    };
    // The body's speed is the sum times the default modifier of 5. A trigger at exactly 0.1 still
    // counts; two hands at 0.04 sum to 0.08, below MinInput, so the sum is published but the body
    // stays. In the last case the left grip is required and never pressed, which leaves the right
    // hand alone.
    for (const Case c : {Case{1, 1, 1, false, 2, 10}, Case{1, 0, 1, false, 1, 5},
                         Case{0, 0.1f, 1, false, 1, 5}, Case{0, 0, 1, false, 0, 0},
                         Case{1, 1, 0.04f, false, 0.08f, 0}, Case{1, 1, 1, true, 1, 5}}) {
        SwingWorld w;
        w.swing->MustBeHoldingLeftGrip = c.leftGripNeeded;
        w.Hands(c.leftTrigger, c.rightTrigger, c.handSpeed);
        w.world.StepFrames();
        const Vector3 moved = w.Step();
        SCOPED_TRACE(c.leftTrigger + 10 * c.rightTrigger + 100 * c.handSpeed);
        EXPECT_NEAR(moved.z, c.speed * w.world.FrameTime(), 2e-3f);
        EXPECT_NEAR(moved.x, 0.0f, 1e-3f);
        EXPECT_NEAR(w.swing->VelocitySum, c.sum, 1e-3f);
    }
}

TEST(ArmSwingLocomotion, APitchedForwardMovesTheBodyUpAsWell) {
    SwingWorld w;
    // Without gravity, the vertical travel comes from the swing alone.
    w.Gravity().ToggleGravity(false);
    engine::GameObject* aim = w.world.Spawn("Aim");
    // A pitch of -30 degrees tilts the forward upwards, so the step splits into sin 30 = 0.5 up
    // and cos 30 = 0.866 ahead.
    aim->transform().SetEulerAngles({-30, 0, 0});
    w.swing->ForwardDirection = &aim->transform();
    w.Hands(1, 1);
    w.world.StepFrames();
    const Vector3 moved = w.Step();
    const float step = 10.0f * w.world.FrameTime();
    EXPECT_NEAR(moved.y, step * 0.5f, 3e-3f);
    EXPECT_NEAR(moved.z, step * 0.866f, 3e-3f);
}

}  // namespace
}  // namespace Vexa
