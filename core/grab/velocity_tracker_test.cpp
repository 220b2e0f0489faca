/*
 * Drives a tracker on a spawned object through single physics steps and checks the linear and
 * angular velocities it derives. The fixture pins the fixed step to kStep and builds an input
 * bridge before each test; Track then spawns a fresh object and tracker, and MoveBy displaces that
 * object and runs one frame. A displacement d made this way reads as d / kStep metres per second.
 * Device mode additionally takes the velocity a simulated controller reports, so those tests set
 * device values before stepping.
 */
#include "core/grab/velocity_tracker.h"

#include <cmath>

#include <gtest/gtest.h>

#include "core/input/bridge_test_support.h"
#include "engine/core/game_object.h"

namespace Vexa {
namespace {

using engine::Quaternion;
using engine::Vector3;

// One physics step per frame: every frame moves the tracked object, then the step measures it.
class VelocityTrackerTest : public ::testing::Test, public testing::BridgeWorld {
public:
    static constexpr float kStep = 1.0f / 72.0f;
    VelocityTracker* tracker = nullptr;
    engine::GameObject* hand = nullptr;

    // The step is fixed before the bridge exists, because the expected velocities are computed
    // from kStep; a different step would scale them.
    void SetUp() override {
        engine::Time::SetFixedDeltaTime(kStep);
        MakeBridge([](InputBridge& b) { b.CheckFixedDeltaTime = false; });
    }
    VelocityTracker* Track(VelocityTracker::TrackingType type,
                           ControllerHandSide hand_ = ControllerHandSide::None) {
        // Type and hand are assigned inside the batch, so they are in place before the component
        // wakes. Calling this again leaves the earlier object in the world and only redirects the
        // two pointers.
        world.BeginBatch();
        hand = world.Spawn("Hand");
        tracker = hand->AddComponent<VelocityTracker>();
        tracker->trackingType = type;
        tracker->controllerHand = hand_;
        world.EndBatch();
        return tracker;
    }
    // The move has to come before the frame, since the step measures the difference from the
    // position seen at the previous step.
    void MoveBy(const Vector3& d) {
        hand->transform().SetPosition(hand->transform().Position() + d);
        Frame();
    }
};

// The tolerance bounds the length of the difference vector, not each component, and the comparison
// is strict.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-3f) {
    EXPECT_LT(Vector3::Distance(actual, expected), tolerance)
        << "actual " << actual << " expected " << expected;
}

TEST_F(VelocityTrackerTest, AveragesTheLastSamplesAndSlides) {
    Track(VelocityTracker::TrackingType::PerFrame);
    hand->transform().SetPosition({5, 1, 0});
    Frame();  // the first step compares with where the object is: no jump from the origin
    ExpectNear(tracker->GetAveragedVelocity(), Vector3::zero);

    const Vector3 perStep{kStep, 0, 0};  // 1 m/s along x
    // Three steps at 1 m/s push the zero sample of the first frame out of the window; with it
    // still counted the average would be 3/4.
    for (int i = 0; i < 3; ++i) MoveBy(perStep);
    ExpectNear(tracker->GetVelocity(), {1, 0, 0});
    ExpectNear(tracker->GetAveragedVelocity(), {1, 0, 0});
    MoveBy(Vector3::zero);
    // The window now holds 1, 1, 0, which gives 2/3.
    ExpectNear(tracker->GetAveragedVelocity(), {2.0f / 3.0f, 0, 0});

    tracker->AverageVelocityCount = 1;  // shrinks by one sample per step, not all at once
    MoveBy(Vector3::zero);
    // The samples averaged are 1, 0, 0. Cutting the history to its newest sample at once would
    // give 0 instead.
    ExpectNear(tracker->GetAveragedVelocity(), {1.0f / 3.0f, 0, 0});
}

TEST_F(VelocityTrackerTest, AnEmptyHistoryAveragesToZero) {
    Track(VelocityTracker::TrackingType::PerFrame);
    // No frame has run, so there are no samples, and a plain sum over count would divide by zero.
    // The comparison is exact for that reason.
    EXPECT_EQ(tracker->GetAveragedVelocity(), Vector3::zero);
    EXPECT_EQ(tracker->GetAveragedAngularVelocity(), Vector3::zero);
    EXPECT_EQ(tracker->GetAveragedVector({}), Vector3::zero);
}

TEST_F(VelocityTrackerTest, AngularVelocityTakesTheShorterTurn) {
    // One step's turn about y, and the angular velocity it stands for (radians per second).
    struct Case {
        float degrees;
        float expectedY;
    };
    // One degree within one step: 0.01745 rad times 72 is about 1.257 rad/s, so the 10 degree case
    // expects about 12.57 and the 270 degree case about -113.1.
    const float perDegree = engine::Mathf::Deg2Rad / kStep;
    const Case cases[] = {
        {10.0f, 10.0f * perDegree},   {-10.0f, -10.0f * perDegree}, {170.0f, 170.0f * perDegree},
        {270.0f, -90.0f * perDegree},  // a quarter turn back, not three quarters forward
        {350.0f, -10.0f * perDegree},
    };
    for (const Case& c : cases) {
        Track(VelocityTracker::TrackingType::PerFrame);
        // Starting at 30 degrees shows that the first step takes the present rotation as its base;
        // measured from identity it would report a turn.
        hand->transform().SetRotation(Quaternion::Euler(0, 30, 0));
        Frame();
        const Vector3 first = tracker->GetAngularVelocity();
        // A turn of zero has no defined axis, so an axis-angle computation can produce NaN here.
        EXPECT_TRUE(std::isfinite(first.x) && std::isfinite(first.y) && std::isfinite(first.z));
        ExpectNear(first, Vector3::zero);
        hand->transform().SetRotation(Quaternion::Euler(0, 30 + c.degrees, 0));
        Frame();
        ExpectNear(tracker->GetAngularVelocity(), {0, c.expectedY, 0}, 0.05f);
        // The next pass spawns its own object; until Track runs again, hand and tracker must not
        // be used.
        engine::Object::Destroy(hand);
    }
}

TEST_F(VelocityTrackerTest, DeviceModePrefersTheControllersReportedVelocity) {
    const auto left = ConnectLeft();
    const auto right = ConnectRight();
    Set(left, testing::Usages::deviceVelocity, Vector3{0, 2, 0});
    Set(right, testing::Usages::deviceVelocity, Vector3{0, 0, 3});

    Track(VelocityTracker::TrackingType::Device, ControllerHandSide::Left);
    Frame();
    ExpectNear(tracker->GetVelocity(), {0, 2, 0});

    Track(VelocityTracker::TrackingType::Device, ControllerHandSide::None);  // the right one
    Frame();
    ExpectNear(tracker->GetVelocity(), {0, 0, 3});

    // Reporting exactly nothing falls back to what the object did.
    Set(right, testing::Usages::deviceVelocity, Vector3::zero);
    Frame();
    // The object covers two steps' worth of 1 m/s in a single step, so the fallback reads 2 m/s.
    MoveBy({2 * kStep, 0, 0});
    ExpectNear(tracker->GetVelocity(), {2, 0, 0});

    // PerFrame never asks the device.
    Set(left, testing::Usages::deviceVelocity, Vector3{0, 2, 0});
    // The left controller reports 2 m/s while the object stands still, so a result of zero can
    // only come from the object.
    Track(VelocityTracker::TrackingType::PerFrame, ControllerHandSide::Left);
    Frame();
    ExpectNear(tracker->GetVelocity(), Vector3::zero);
}

TEST_F(VelocityTrackerTest, DeviceVelocitiesTurnWithTheTrackingSpace) {
    const auto left = ConnectLeft();
    Set(left, testing::Usages::deviceVelocity, Vector3{0, 0, 1});
    world.Spawn("TrackingSpace")->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    Track(VelocityTracker::TrackingType::Device, ControllerHandSide::Left);
    Frame();
    ExpectNear(tracker->GetVelocity(), {1, 0, 0});  // forward turned a quarter onto right
}

}  // namespace
}  // namespace Vexa
