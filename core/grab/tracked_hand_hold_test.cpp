// How a held object feels in the content's hand: the right-hand grabber template following the
// simulated controller, holding the content's 10 cm, 1 kg boxes, with the hand moved in straight
// lines, stopped, and pushed into a wall.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/input/input_bridge.h"
#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/fixed_joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/content.h"
#include "engine/scene/instantiate.h"
#include "engine/testing/test_world.h"
#include "engine/xr/xr_runtime.h"

namespace Vexa {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

constexpr Vector3 kStart{0, 1.2f, 0};

// The right hand at kStart holding a box made from `box` (a content template), the physics
// stepping once a frame at `rate`.
class HandHolding {
public:
    HandHolding(float rate, const char* box, const std::function<void(Grabbable&)>& setUp = {})
        : world(rate), rate_(rate) {
        world.MakeCurrent();
        engine::Time::SetFixedDeltaTime(1.0f / rate);
        right = runtime.ConnectDevice(engine::XRDeviceDescription::Controller(
            engine::InputDeviceCharacteristics::Right, "Right Controller", "Vexa"));
        runtime.ApplyPendingChanges();
        runtime.SetPose(right, kStart, Quaternion::identity);
        world.BeginBatch();
        world.Spawn("InputBridge")->AddComponent<InputBridge>()->CheckFixedDeltaTime = false;
        world.EndBatch();
        hand = engine::Instantiate(*engine::Resources::Load<GameObject>("RightHandGrabber"))
                   ->GetComponent<Grabber>();
        item = engine::Instantiate(*engine::Resources::Load<GameObject>(box), kStart,
                                   Quaternion::identity)
                   ->GetComponent<Grabbable>();
        if (setUp) setUp(*item);
        world.StepFrames(2);
        runtime.SetFeatureValue(right, engine::FeatureUsages::grip, 1.0f);
        world.StepFrames(2);
    }

    void Frame(int n = 1) { world.StepFrames(n); }
    void MoveHand(const Vector3& p) { runtime.SetPose(right, p, Quaternion::identity); }
    Vector3 Hand() const { return hand->transform().Position(); }
    Vector3 Box() const { return item->transform().Position(); }
    float Dt() const { return 1.0f / rate_; }

    engine::TestWorld world;
    engine::XRRuntime& runtime = engine::XRRuntime::Of(world);
    std::uint64_t right = 0;
    Grabber* hand = nullptr;
    Grabbable* item = nullptr;

private:
    float rate_;
};

struct Hold {
    const char* box;
    const char* name;
};
const Hold kHeldByJointOrVelocity[] = {{"GrabVelocityBox", "velocity"},
                                       {"GrabFixedJointBox", "fixed joint"},
                                       {"GrabPhysicsJointBox", "physics joint"}};

std::string Trace(const Hold& hold, float rate, float speed = 0.0f) {
    std::string s =
        std::string(hold.name) + " at " + std::to_string(static_cast<int>(rate)) + " Hz";
    if (speed > 0.0f) s += ", " + std::to_string(static_cast<int>(speed)) + " m/s";
    return s;
}

// A hand moving steadily along x for 0.6 s, then stopped: from the second half of the move the
// box keeps within 10 mm of the hand, and once the hand stops it does not run on past it by
// more than a millimetre and comes to rest on it.
TEST(TrackedHandHold, FollowsASteadilyMovingHandAndSettlesWhenItStops) {
    for (const Hold& hold : kHeldByJointOrVelocity) {
        for (float rate : {72.0f, 90.0f}) {
            for (float speed : {1.0f, 2.0f, 4.0f}) {
                SCOPED_TRACE(Trace(hold, rate, speed));
                HandHolding h(rate, hold.box);
                ASSERT_EQ(h.hand->HeldGrabbable.Get(), h.item);
                const int steps = static_cast<int>(std::lround(0.6f * rate));
                Vector3 p = kStart;
                float lag = 0.0f;
                for (int i = 1; i <= steps; ++i) {
                    p.x += speed * h.Dt();
                    h.MoveHand(p);
                    h.Frame();
                    if (i > steps / 2) lag = std::max(lag, Vector3::Distance(h.Hand(), h.Box()));
                }
                EXPECT_LT(lag, 0.01f);
                float overshoot = 0.0f;
                for (int i = 0; i < static_cast<int>(rate); ++i) {
                    h.Frame();
                    overshoot = std::max(overshoot, h.Box().x - h.Hand().x);
                }
                EXPECT_LT(overshoot, 0.001f);
                EXPECT_LT(Vector3::Distance(h.Hand(), h.Box()), 0.002f);
                EXPECT_TRUE(h.item->BeingHeld);
            }
        }
    }
}

// MoveVelocityForce is the gain at which a velocity hold closes a gap to the hand: a fraction
// force x step x step of it each step while that is below the whole gap (docs/grab.md). A box
// taken 6 cm from a still hand shows it.
TEST(TrackedHandHold, VelocityForceIsTheGainThatClosesAGap) {
    for (float rate : {72.0f, 90.0f}) {
        for (float force : {150.0f, 300.0f, 600.0f}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(rate)) + " Hz, force " +
                         std::to_string(static_cast<int>(force)));
            HandHolding h(rate, "GrabVelocityBox", [force](Grabbable& g) {
                g.MoveVelocityForce = force;
                g.transform().SetPosition(kStart + Vector3{0.06f, 0, 0});
            });
            ASSERT_EQ(h.hand->HeldGrabbable.Get(), h.item);
            const float start = Vector3::Distance(h.Hand(), h.Box());
            const int steps = static_cast<int>(std::lround(0.2f * rate));
            h.Frame(steps);
            const float dt = h.Dt();
            const float expected = start * std::pow(1.0f - force * dt * dt, steps);
            EXPECT_NEAR(Vector3::Distance(h.Hand(), h.Box()), expected, expected * 0.1f);
        }
    }
}

// The hand walks at 1 m/s into a static wall and stops `depth` inside it, holds there for a
// second and goes back: the box stays within 10 mm of the wall's face all the while the hand is
// in the wall, and is back on the hand (welded again, for a fixed joint) half a second after.
// Kinematic holds pass through walls, as documented, and are left out.
TEST(TrackedHandHold, PressedIntoAWallStaysAtItsFaceAndComesBack) {
    constexpr float kFace = 0.3f;
    for (const Hold& hold : kHeldByJointOrVelocity) {
        for (float rate : {50.0f, 72.0f, 90.0f}) {
            for (float depth : {0.1f, 0.3f, 0.5f}) {
                SCOPED_TRACE(Trace(hold, rate) + ", " + std::to_string(depth) + " m in");
                HandHolding h(rate, hold.box);
                GameObject* wall = h.world.Spawn("Wall");
                wall->SetStatic(true);
                wall->transform().SetPosition({kFace + 0.5f, kStart.y, 0});
                wall->AddComponent<engine::BoxCollider>()->SetSize({1.0f, 2.0f, 2.0f});
                const float stop = kFace - 0.05f + depth;
                Vector3 p = kStart;
                while (p.x < stop) {
                    p.x = std::min(stop, p.x + h.Dt());
                    h.MoveHand(p);
                    h.Frame();
                }
                float sink = 0.0f;
                for (int i = 0; i < static_cast<int>(rate); ++i) {
                    h.Frame();
                    sink = std::max(sink, h.Box().x + 0.05f - kFace);
                }
                EXPECT_LT(sink, 0.01f);
                h.MoveHand(kStart);
                h.Frame(static_cast<int>(rate / 2));
                EXPECT_LT(Vector3::Distance(h.Hand(), h.Box()), 0.002f);
                EXPECT_TRUE(h.item->BeingHeld);
                if (auto* joint = h.hand->GetComponent<engine::FixedJoint>()) {
                    EXPECT_TRUE(joint->Enabled());
                }
            }
        }
    }
}

}  // namespace
}  // namespace Vexa
