// How firmly a kinematic hand holds a body through a joint: sag under gravity, ringing, and how
// closely the body follows the hand's moves and turns.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/physics/configurable_joint.h"
#include "engine/physics/fixed_joint.h"
#include "engine/physics/physics_test_support.h"

namespace engine {
namespace {

using testing::PhysicsTestWorld;

constexpr float kG = 9.81f;

// The settings a hand's configurable joint takes to hold firmly: every axis free and held by
// its drives alone, nearly undamped.
void FirmDrives(ConfigurableJoint& joint, float spring = 99999.0f, float slerp = 9999.0f) {
    joint.SetRotationDriveMode(RotationDriveMode::Slerp);
    const JointDrive drive{spring, 1.0f, Mathf::Infinity};
    joint.SetXDrive(drive);
    joint.SetYDrive(drive);
    joint.SetZDrive(drive);
    joint.SetSlerpDrive({slerp, 1.0f, Mathf::Infinity});
}

enum class Hold { Drives, Fixed };

// A kinematic hand at (0, 1, 0) holding `item` (a body) by a joint on the hand whose anchor is
// `anchor` in the hand's space; the item's own anchor is wherever that is when it connects.
struct HeldItem {
    PhysicsTestWorld world;
    GameObject* hand;
    Rigidbody* handBody;
    GameObject* item;
    Vector3 offset;          // the item in the hand's frame at rest
    Quaternion relRotation;  // the same for its rotation
    Vector3 farEnd;          // a point on the item, in its space, whose sag is measured

    HeldItem(float rate, Hold hold, const Vector3& size, const Vector3& position,
             const Vector3& anchor, float spring = 99999.0f,
             const Quaternion& rotation = Quaternion::identity)
        : world(rate) {
        hand = world.Spawn("Hand");
        hand->transform().SetPosition({0, 1, 0});
        handBody = hand->AddComponent<Rigidbody>();
        handBody->SetIsKinematic(true);
        item = world.Box("Item", position, size, true);
        item->transform().SetRotation(rotation);
        Joint* joint;
        if (hold == Hold::Drives) {
            auto* drives = hand->AddComponent<ConfigurableJoint>();
            FirmDrives(*drives, spring);
            joint = drives;
        } else {
            joint = hand->AddComponent<FixedJoint>();
        }
        joint->SetAnchor(anchor);
        joint->SetConnectedBody(item->GetComponent<Rigidbody>());
        offset = position - Vector3{0, 1, 0};
        relRotation = rotation;
        farEnd = Vector3::zero;
    }

    // Where the item should be for the hand where it is now, and how far it is from that.
    float PositionError() const {
        const Vector3 goal = hand->transform().TransformPoint(offset);
        return Vector3::Distance(item->transform().TransformPoint(Vector3::zero), goal);
    }
    float RotationError() const {
        const Quaternion goal = hand->transform().Rotation() * relRotation;
        const Quaternion q = item->transform().Rotation();
        return std::fabs(Quaternion::Dot(goal, q)) > 0.9999999f ? 0.0f : Quaternion::Angle(goal, q);
    }
    float FarEndDrop() const {
        const Vector3 rest = hand->transform().TransformPoint(offset) +
                             hand->transform().Rotation() * relRotation * farEnd;
        return rest.y - item->transform().TransformPoint(farEnd).y;
    }
};

// Holding still: the drop of the item's far end once settled, and how far it swings about that
// after `settle` seconds.
struct StillFigures {
    float sag;
    float ringing;
};

StillFigures HoldStill(HeldItem& h, float settle = 0.5f, float seconds = 2.0f) {
    const float dt = h.world.Step();
    const int steps = static_cast<int>(std::lround(seconds / dt));
    std::vector<float> drops;
    for (int i = 0; i < steps; ++i) {
        h.world.StepFrames(1);
        drops.push_back(h.FarEndDrop());
    }
    const float sag = drops.back();
    float ringing = 0.0f;
    for (int i = static_cast<int>(std::lround(settle / dt)); i < steps; ++i)
        ringing = std::max(ringing, std::fabs(drops[static_cast<std::size_t>(i)] - sag));
    return {sag, ringing};
}

struct HandPose {
    Vector3 position;
    Quaternion rotation;
};

// The hand moved by MovePosition/MoveRotation along `path` (time -> pose); the largest errors
// after the first `settle` seconds.
struct FollowFigures {
    float position = 0.0f;
    float rotation = 0.0f;
};

FollowFigures Follow(HeldItem& h, const std::function<HandPose(float)>& path, float seconds,
                     float settle) {
    const float dt = h.world.Step();
    FollowFigures worst;
    const int steps = static_cast<int>(std::lround(seconds / dt));
    for (int i = 1; i <= steps; ++i) {
        const HandPose p = path(static_cast<float>(i) * dt);
        h.handBody->MovePosition(p.position);
        h.handBody->MoveRotation(p.rotation);
        h.world.StepFrames(1);
        if (static_cast<float>(i) * dt < settle) continue;
        worst.position = std::max(worst.position, h.PositionError());
        worst.rotation = std::max(worst.rotation, h.RotationError());
    }
    return worst;
}

std::string At(float rate) {
    return std::to_string(static_cast<int>(rate)) + " Hz";
}

TEST(JointHold, DrivesSagByWeightOverStiffnessAndSettle) {
    // A 1 kg box held at its centre 0.6 m in front of the hand: the linear drives carry its
    // weight, so it sits m g / k below the hand's point, whatever the rate.
    for (float rate : {50.0f, 90.0f}) {
        for (float spring : {2500.0f, 20000.0f, 99999.0f}) {
            SCOPED_TRACE(At(rate) + ", spring " + std::to_string(spring));
            HeldItem h(rate, Hold::Drives, Vector3::one * 0.1f, {0, 1, 0.6f}, {0, 0, 0.6f}, spring);
            const StillFigures f = HoldStill(h);
            EXPECT_NEAR(f.sag, kG / spring, 0.05f * kG / spring + 1e-5f);
            EXPECT_LT(f.ringing, 0.001f);
        }
    }
}

TEST(JointHold, AHandHoldsABoxAtArmsLengthAndABarByItsEnd) {
    struct Case {
        const char* name;
        Hold hold;
        Vector3 size, position, anchor;
        Vector3 farEnd;  // where the sag is measured, in the item's space
        float maxSag;
    };
    const Case cases[] = {
        {"box held at its centre",
         Hold::Drives,
         Vector3::one * 0.1f,
         {0, 1, 0.6f},
         {0, 0, 0.6f},
         {},
         0.005f},
        {"box held by the hand's point",
         Hold::Drives,
         Vector3::one * 0.1f,
         {0, 1, 0.6f},
         {},
         {},
         0.005f},
        {"box, fixed", Hold::Fixed, Vector3::one * 0.1f, {0, 1, 0.6f}, {}, {}, 0.005f},
        {"bar by its end",
         Hold::Drives,
         {0.6f, 0.04f, 0.04f},
         {0.3f, 1, 0},
         {},
         {0.3f, 0, 0},
         0.01f},
        {"bar, fixed", Hold::Fixed, {0.6f, 0.04f, 0.04f}, {0.3f, 1, 0}, {}, {0.3f, 0, 0}, 0.01f},
    };
    for (float rate : {50.0f, 90.0f}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + At(rate));
            HeldItem h(rate, c.hold, c.size, c.position, c.anchor);
            h.farEnd = c.farEnd;
            const StillFigures still = HoldStill(h);
            EXPECT_LT(still.sag, c.maxSag);
            EXPECT_GT(still.sag, -0.001f);
            EXPECT_LT(still.ringing, 0.001f);
            // The hand turns a quarter turn about the vertical in a second and holds there.
            const FollowFigures turn = Follow(
                h,
                [](float t) {
                    return HandPose{{0, 1, 0}, Quaternion::Euler(0, 90.0f * std::min(t, 1.0f), 0)};
                },
                1.5f, 0.1f);
            EXPECT_LT(turn.rotation, 2.0f);
            EXPECT_LT(turn.position, c.maxSag + 0.6f * 2.0f * Mathf::Deg2Rad);
        }
    }
}

TEST(JointHold, ATiltedBoxHeldByDrivesStaysWhereItWasTaken) {
    // A box held at a slant keeps its pose for seconds on end: the drives' frames are set up
    // afresh every step, and any drift in them compounds until the body is thrown away.
    for (float rate : {50.0f, 90.0f}) {
        SCOPED_TRACE(At(rate));
        HeldItem h(rate, Hold::Drives, Vector3::one * 0.05f, {0, 1, 0.1f}, {}, 99999.0f,
                   Quaternion::Euler(10.0f, 20.0f, 0.0f));
        h.world.StepSeconds(3.0f);
        const Vector3 p = h.item->transform().Position();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << p;
        EXPECT_LT(h.PositionError(), 0.001f);
        EXPECT_LT(h.RotationError(), 0.5f);
    }
}

TEST(JointHold, ABoxFollowsAHandRoundACircle) {
    // The hand goes round a circle of 0.5 m radius once a second, facing along its path: the
    // box must be pulled at 2 g sideways and turned at 360 degrees per second.
    const float radius = 0.5f, turnsPerSecond = 1.0f;
    auto path = [&](float t) {
        const float a = 2.0f * Mathf::PI * turnsPerSecond * t;
        return HandPose{{radius * std::sin(a), 1.0f, radius * (1.0f - std::cos(a))},
                        Quaternion::Euler(0, a * Mathf::Rad2Deg, 0)};
    };
    for (float rate : {50.0f, 90.0f}) {
        for (Hold hold : {Hold::Drives, Hold::Fixed}) {
            SCOPED_TRACE(At(rate) + (hold == Hold::Drives ? ", drives" : ", fixed"));
            HeldItem h(rate, hold, Vector3::one * 0.1f, {0, 1, 0.6f}, {0, 0, 0.6f});
            h.world.StepSeconds(1.0f);  // settled at rest first
            const FollowFigures f = Follow(h, path, 3.0f, 1.0f);
            EXPECT_LT(f.position, 0.01f);
            EXPECT_LT(f.rotation, 3.0f);
        }
    }
}

}  // namespace
}  // namespace engine
