// How firmly each physics mode holds what a hand took: a box held out in front, a bar held by
// its end, and a box carried round a circle, by a kinematic hand moved with MovePosition and
// MoveRotation, gravity on, at 50 and 90 Hz.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/input/input_bridge.h"
#include "engine/core/game_object.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics_test_support.h"

namespace Vexa {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

struct HandPose {
    Vector3 position;
    Quaternion rotation;
};

// A hand at (0, 1, 0) with a kinematic body, its configurable joint and a grabber, holding an
// item it took where the item lay (a precise grab).
class HeldByHand {
public:
    HeldByHand(float rate, GrabPhysicsType physics, const Vector3& size, const Vector3& position)
        : world(rate) {
        world.MakeCurrent();
        InputBridge::Instance()->SetEnabled(false);
        GameObject* go = world.Spawn("Grabber");
        go->transform().SetPosition({0, 1, 0});
        handBody = go->AddComponent<engine::Rigidbody>();
        handBody->SetIsKinematic(true);
        go->AddComponent<engine::ConfigurableJoint>()->SetRotationDriveMode(
            engine::RotationDriveMode::Slerp);
        hand = go->AddComponent<Grabber>();
        hand->HandSide = ControllerHandSide::Right;

        GameObject* thing = world.Spawn("Item");
        thing->transform().SetPosition(position);
        thing->AddComponent<engine::Rigidbody>();
        thing->AddComponent<engine::BoxCollider>()->SetSize(size);
        item = thing->AddComponent<Grabbable>();
        item->GrabPhysics = physics;
        item->GrabMechanic = GrabMechanicType::Precise;
        item->Grabtype = HoldType::Toggle;
        world.StepFrames(1);
        hand->GrabGrabbable(item);
        offset = position - Vector3{0, 1, 0};
    }

    // The item's point `local` (its own space) against where it belongs on the hand.
    Vector3 Drift(const Vector3& local) const {
        const engine::Transform& h = hand->transform();
        const Vector3 rest = h.TransformPoint(offset) + h.Rotation() * local;
        return rest - item->transform().TransformPoint(local);
    }
    float RotationError() const {
        return Quaternion::Angle(hand->transform().Rotation(), item->transform().Rotation());
    }

    engine::testing::PhysicsTestWorld world;
    engine::Rigidbody* handBody = nullptr;
    Grabber* hand = nullptr;
    Grabbable* item = nullptr;
    Vector3 offset;
};

struct Mode {
    GrabPhysicsType physics;
    const char* name;
};
const Mode kModes[] = {{GrabPhysicsType::PhysicsJoint, "joint"},
                       {GrabPhysicsType::FixedJoint, "fixed joint"},
                       {GrabPhysicsType::Kinematic, "kinematic"},
                       {GrabPhysicsType::Velocity, "velocity"}};

std::string Trace(const Mode& mode, float rate) {
    return std::string(mode.name) + " at " + std::to_string(static_cast<int>(rate)) + " Hz";
}

// Holding still for two seconds: the drop of `local` at the end, and how far it swings about
// that after the first half second.
void ExpectStill(HeldByHand& h, const Vector3& local, float maxSag) {
    const int steps = static_cast<int>(std::lround(2.0f / h.world.Step()));
    std::vector<float> drops;
    for (int i = 0; i < steps; ++i) {
        h.world.StepFrames(1);
        drops.push_back(h.Drift(local).y);
    }
    float ringing = 0.0f;
    for (int i = steps / 4; i < steps; ++i)
        ringing = std::max(ringing, std::fabs(drops[static_cast<std::size_t>(i)] - drops.back()));
    EXPECT_LT(drops.back(), maxSag);
    EXPECT_GT(drops.back(), -0.001f);
    EXPECT_LT(ringing, 0.001f);
}

// The hand moved along `path`; the largest errors after `settle` seconds.
void ExpectFollows(HeldByHand& h, const std::function<HandPose(float)>& path, float seconds,
                   float settle, float maxDrift, float maxDegrees) {
    const float dt = h.world.Step();
    float drift = 0.0f, degrees = 0.0f;
    for (int i = 1; i <= static_cast<int>(std::lround(seconds / dt)); ++i) {
        const HandPose p = path(static_cast<float>(i) * dt);
        h.handBody->MovePosition(p.position);
        h.handBody->MoveRotation(p.rotation);
        h.world.StepFrames(1);
        if (static_cast<float>(i) * dt < settle) continue;
        drift = std::max(drift, h.Drift(Vector3::zero).Magnitude());
        degrees = std::max(degrees, h.RotationError());
    }
    EXPECT_LT(drift, maxDrift);
    EXPECT_LT(degrees, maxDegrees);
    EXPECT_TRUE(h.item->BeingHeld);
}

TEST(GrabPhysicsFigures, ABoxHeldOutInFrontOfAStillHandSagsUnderFiveMillimetres) {
    for (float rate : {50.0f, 90.0f}) {
        for (const Mode& mode : kModes) {
            SCOPED_TRACE(Trace(mode, rate));
            HeldByHand h(rate, mode.physics, Vector3::one * 0.1f, {0, 1, 0.6f});
            ExpectStill(h, Vector3::zero, 0.005f);
        }
    }
}

TEST(GrabPhysicsFigures, ABarHeldByItsEndSagsUnderTenMillimetresAndTurnsWithTheHand) {
    for (float rate : {50.0f, 90.0f}) {
        for (const Mode& mode : kModes) {
            SCOPED_TRACE(Trace(mode, rate));
            HeldByHand h(rate, mode.physics, {0.6f, 0.04f, 0.04f}, {0.3f, 1, 0});
            const Vector3 farEnd{0.3f, 0, 0};
            ExpectStill(h, farEnd, 0.01f);
            // A quarter turn about the vertical in a second, then held there.
            ExpectFollows(
                h,
                [](float t) {
                    return HandPose{{0, 1, 0}, Quaternion::Euler(0, 90.0f * std::min(t, 1.0f), 0)};
                },
                1.5f, 0.1f, 0.01f + 0.3f * 2.0f * engine::Mathf::Deg2Rad, 2.0f);
        }
    }
}

TEST(GrabPhysicsFigures, ABoxCarriedRoundACircleStaysWithinTenMillimetresAndThreeDegrees) {
    // 0.5 m radius once a second, the hand facing along its path: pi m/s and 360 degrees a
    // second, so a mode a step behind misses by 7.2 degrees and 63 mm at 50 Hz.
    auto path = [](float t) {
        const float a = 2.0f * engine::Mathf::PI * t;
        return HandPose{{0.5f * std::sin(a), 1.0f, 0.5f * (1.0f - std::cos(a))},
                        Quaternion::Euler(0, a * engine::Mathf::Rad2Deg, 0)};
    };
    for (float rate : {50.0f, 90.0f}) {
        for (const Mode& mode : kModes) {
            SCOPED_TRACE(Trace(mode, rate));
            HeldByHand h(rate, mode.physics, Vector3::one * 0.1f, {0, 1, 0.6f});
            h.world.StepSeconds(1.0f);
            ExpectFollows(h, path, 3.0f, 1.0f, 0.01f, 3.0f);
        }
    }
}

}  // namespace
}  // namespace Vexa
