/*
 * Steps a floating object under a raised parent and compares its local height with the sine it
 * should follow and its facing with the direction to the camera. Floating builds the scene, and
 * the viewer's position picks the case: off to one side, or straight overhead.
 */
#include "game/attacks/vr_flying_visuals.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/testing/test_world.h"

namespace Vexa {
namespace {

using engine::Vector3;

struct Floating {
    engine::TestWorld world;
    VRFlyingVisuals* visual = nullptr;
    engine::GameObject* viewer = nullptr;

    explicit Floating(Vector3 viewerAt) {
        world.MakeCurrent();
        viewer = world.Spawn("Viewer");
        viewer->SetTag("MainCamera");
        viewer->AddComponent<engine::Camera>();
        viewer->transform().SetPosition(viewerAt);
        engine::GameObject* parent = world.Spawn("Parent");
        parent->transform().SetPosition({0.0f, 1.0f, 0.0f});
        engine::GameObject* go = world.Spawn("Visual");
        go->transform().SetParent(&parent->transform(), false);
        // The height of 0 is there to be replaced by the hover height, while x and z must survive.
        go->transform().SetLocalPosition({0.3f, 0.0f, -0.2f});
        visual = go->AddComponent<VRFlyingVisuals>();
    }
};

TEST(VRFlyingVisuals, BobsBetweenTwoAndThreeMetresOverItsParentOnceEvery2Pi) {
    Floating f({0.0f, 1.0f, 5.0f});
    // Both start outside the reachable range, so the first sample replaces them. 453 frames last
    // 6.29 s, just over one full cycle at 1 radian per second.
    float low = 99.0f, high = -99.0f;
    // 6.28 s at 72 frames a second, sampled every frame.
    for (int i = 0; i < 453; ++i) {
        f.world.StepFrames(1);
        const Vector3 local = f.visual->transform().LocalPosition();
        EXPECT_FLOAT_EQ(local.x, 0.3f);
        EXPECT_FLOAT_EQ(local.z, -0.2f);
        low = std::min(low, local.y);
        high = std::max(high, local.y);
        const float expected = 2.5f + 0.5f * std::sin(engine::Time::CurrentTime());
        EXPECT_NEAR(local.y, expected, 1e-4f);
    }
    EXPECT_NEAR(low, 2.0f, 1e-3f);
    EXPECT_NEAR(high, 3.0f, 1e-3f);
    // Turned toward the viewer about the vertical only.
    const Vector3 forward = f.visual->transform().Forward();
    EXPECT_NEAR(forward.y, 0.0f, 1e-4f);
    Vector3 toViewer = f.viewer->transform().Position() - f.visual->transform().Position();
    toViewer.y = 0.0f;
    // The turn eases in and never quite arrives, so about 2.5 degrees of error is allowed.
    EXPECT_GT(Vector3::Dot(forward, toViewer.Normalized()), 0.999f);
}

TEST(VRFlyingVisuals, AViewerStraightAboveLeavesItsRotationAlone) {
    // Shares the object's x and z, so the flattened direction is zero and the rotation is never
    // written.
    Floating f({0.3f, 10.0f, -0.2f});
    f.world.StepFrames(30);
    EXPECT_EQ(f.visual->transform().Rotation(), engine::Quaternion::identity);
}

}  // namespace
}  // namespace Vexa
