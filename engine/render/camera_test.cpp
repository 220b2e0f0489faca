/*
 * Checks projection, the choice of the main camera, scene loading and renderer visibility against
 * numbers that can be worked out by hand. The CameraTest fixture gives each test a fresh world and
 * builds cameras with a known view; VisibilityTest adds unit boxes and asks their renderers
 * whether a camera sees them. Cameras made earlier in a test stay in its world and count in later
 * lookups until they are disabled, deactivated or destroyed, so the order of creation matters
 * wherever the main camera or visibility is asked for.
 */
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include "engine/math/math_test_support.h"
#include "engine/render/renderer.h"
#include "engine/scene/content.h"
#include "engine/scene/type_registry.h"
#include "engine/testing/test_world.h"

namespace engine {
namespace {

using math_test::VectorNear;

// Notes the main camera when it wakes, before the rest of its scene has.
class MainCameraProbe : public Behaviour {
public:
    Ref<Camera> seen;
    void Awake() override { seen = Camera::Main(); }
};
// Registering the type lets the scene text of a later test create the probe by name. It has no
// fields to load.
VEXA_COMPONENT(MainCameraProbe, Behaviour) {}

// A camera with a 90 degree view on a 200 x 100 pixel screen: at depth d the view spans
// d * 2 across (aspect 2) and d up, so the sums below are easy by hand.
class CameraTest : public ::testing::Test {
protected:
    Camera& MakeCamera(const Vector3& position, const Vector3& euler, std::string tag = "Untagged",
                       std::string name = "Camera") {
        GameObject* go = world.Spawn(std::move(name));
        go->SetTag(std::move(tag));
        go->transform().SetPositionAndRotation(position, Quaternion::Euler(euler));
        // Tag and pose are in place before the camera attaches. The field of view and rectangle
        // can follow, since the camera reads them afresh for each question.
        Camera* camera = go->AddComponent<Camera>();
        camera->fieldOfView = 90.0f;
        camera->pixelRect = {0.0f, 0.0f, 200.0f, 100.0f};
        return *camera;
    }
    TestWorld world;
};

TEST_F(CameraTest, WorldToScreenMatchesHandProjection) {
    struct Case {
        Vector3 position, euler, world, screen;
    };
    // At depth 10 the view reaches 20 sideways and 10 up, so x = 10 is half-way to the edge:
    // viewport 0.75, pixel 150. In the turned rows depth runs along +X: (11, 2, -7) is 10 ahead of
    // (1, 2, 3) and 10 to its right, which gives 150 again. In the last row the camera's up is +Z,
    // so 5 of 10 gives pixel 75.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 10}, {100, 50, 10}},
        {{0, 0, 0}, {0, 0, 0}, {10, 0, 10}, {150, 50, 10}},   // half-way to the right edge
        {{0, 0, 0}, {0, 0, 0}, {0, -5, 10}, {100, 25, 10}},   // half-way down
        {{0, 0, 0}, {0, 0, 0}, {-20, 10, 10}, {0, 100, 10}},  // the upper-left corner
        {{0, 0, 0}, {0, 0, 0}, {0, 0, -4}, {100, 50, -4}},    // behind: negative depth
        // Turned to look along +X: its right is -Z in this left-handed world.
        {{1, 2, 3}, {0, 90, 0}, {11, 2, 3}, {100, 50, 10}},
        {{1, 2, 3}, {0, 90, 0}, {11, 2, -7}, {150, 50, 10}},
        {{1, 2, 3}, {0, 90, 0}, {6, 7, 3}, {100, 100, 5}},
        // Tilted 90 degrees down (x turns forward towards -Y): looking at the floor.
        {{0, 10, 0}, {90, 0, 0}, {0, 0, 0}, {100, 50, 10}},
        {{0, 10, 0}, {90, 0, 0}, {0, 0, 5}, {100, 75, 10}},
    };
    for (const Case& c : cases) {
        // Cameras pile up over the loop without harm, because each projection is asked of the
        // camera itself and not through the registry.
        Camera& camera = MakeCamera(c.position, c.euler);
        EXPECT_TRUE(VectorNear(camera.WorldToScreenPoint(c.world), c.screen, 1e-3f))
            << "camera at " << c.position << " turned " << c.euler << ", point " << c.world;
        EXPECT_TRUE(VectorNear(camera.WorldToViewportPoint(c.world),
                               {c.screen.x / 200.0f, c.screen.y / 100.0f, c.screen.z}, 1e-5f));
    }
}

TEST_F(CameraTest, RaysThroughTheScreenComeBackToTheirPixel) {
    Camera& straight = MakeCamera({0, 0, 0}, {0, 0, 0});
    // Through the pixel half-way to the right edge: direction (1, 0, 1), from the near plane.
    const Ray right = straight.ScreenPointToRay({150, 50, 0});
    EXPECT_TRUE(VectorNear(right.direction, Vector3(1, 0, 1).Normalized()));
    // Pixel 150 of 200 is viewport 0.75, so the unscaled direction is ((0.75 * 2 - 1) * 2, 0, 1) =
    // (1, 0, 1). The default near distance of 0.3 scales that to the starting point.
    EXPECT_TRUE(VectorNear(right.origin, {0.3f, 0, 0.3f}));
    const Ray centre = straight.ViewportPointToRay({0.5f, 0.5f, 0});
    EXPECT_TRUE(VectorNear(centre.origin, {0, 0, 0.3f}));
    EXPECT_TRUE(VectorNear(centre.direction, Vector3::forward));

    Camera& turned = MakeCamera({1, 2, 3}, {20, 130, 0});
    // An offset rectangle catches a conversion that forgets x and y. Its corners are the pixels
    // (10, 20) and (650, 500), and the aspect follows it to 4 / 3.
    turned.pixelRect = {10, 20, 640, 480};
    const Vector3 pixels[] = {{320, 240, 0}, {10, 20, 0}, {650, 500, 0}, {100, 400, 0}};
    for (const Vector3& pixel : pixels) {
        const Ray ray = turned.ScreenPointToRay(pixel);
        // Depth grows along the ray while the pixel must stay the same, so x and y are compared
        // and z is not. At 0 the point lies on the near plane itself.
        for (float along : {0.0f, 1.0f, 50.0f}) {
            const Vector3 back = turned.WorldToScreenPoint(ray.GetPoint(along));
            EXPECT_NEAR(back.x, pixel.x, 1e-2f) << pixel << " at " << along;
            EXPECT_NEAR(back.y, pixel.y, 1e-2f) << pixel << " at " << along;
        }
    }
}

TEST_F(CameraTest, AspectFollowsThePixelRectUntilSet) {
    Camera& camera = MakeCamera({0, 0, 0}, {0, 0, 0});
    EXPECT_FLOAT_EQ(camera.Aspect(), 2.0f);
    camera.SetAspect(1.0f);
    camera.pixelRect.width = 400.0f;
    EXPECT_FLOAT_EQ(camera.Aspect(), 1.0f);
    // With aspect 1 the view reaches 10 sideways at depth 10, so the point sits on the right edge,
    // pixel 400. Following the widened rectangle, with aspect 4, would give 250.
    EXPECT_TRUE(VectorNear(camera.WorldToScreenPoint({10, 0, 10}), {400, 50, 10}, 1e-3f));
    camera.SetAspect(0.0f);  // refused: no view is flat
    EXPECT_FLOAT_EQ(camera.Aspect(), 1.0f);
    camera.ResetAspect();
    EXPECT_FLOAT_EQ(camera.Aspect(), 4.0f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCameraOnAnActiveObject) {
    EXPECT_EQ(Camera::Main(), nullptr);
    // Comes first in creation order but has no matching tag, so picking simply the oldest camera
    // would fail below.
    MakeCamera({0, 0, 0}, {0, 0, 0}, "Untagged", "Plain");
    Camera& first = MakeCamera({0, 0, 0}, {0, 0, 0}, "MainCamera", "First");
    Camera& second = MakeCamera({0, 0, 0}, {0, 0, 0}, "MainCamera", "Second");
    EXPECT_EQ(Camera::Main(), &first);
    first.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), &second);
    second.gameObject().SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    // The first camera takes over again although the second was main in between: creation order
    // decides, not the order of enabling.
    first.SetEnabled(true);
    EXPECT_EQ(Camera::Main(), &first);
    Object::Destroy(first.gameObject());
    second.gameObject().SetActive(true);
    EXPECT_EQ(Camera::Main(), &second) << "a destroyed camera is gone at once";
    // Lets the registry's end-of-frame cleanup drop the dead reference; the answer has to be the
    // same before and after it.
    world.StepFrames(1);
    EXPECT_EQ(Camera::Main(), &second);
}

TEST_F(CameraTest, MainIsFoundFromAwakeOfAnObjectLoadedBeforeTheCamera) {
    // The probe stands ahead of the rig, so this holds only if a camera registers on creation.
    // Registering in the camera's own Awake would leave the probe with nothing.
    world.Load(R"({"objects": [
      {"name": "Probe", "components": [{"type": "MainCameraProbe"}]},
      {"name": "Rig", "children": [
        {"name": "Head", "tag": "MainCamera", "components": [{"type": "Camera"}]}]}]})");
    const auto* probe = world.Find<MainCameraProbe>("Probe");
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->seen.Get(), world.Find<Camera>("Rig/Head"));
}

TEST_F(CameraTest, CamerasOfTemplatesAreNeverMain) {
    GameObject* prototype = world.CreatePrototype("Held");
    prototype->SetTag("MainCamera");
    // The tag matches, so what must turn this camera away is that its object is a prototype.
    prototype->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(CameraTest, SceneDataSetsEveryField) {
    // The values differ from the defaults, so a field the loader skipped would show. The aspect of
    // 1.5 also differs from the rectangle's 300 / 100 = 3, which proves that the loaded one wins.
    world.Load(R"({"objects": [{"name": "Caster", "components": [{"type": "Camera",
      "enabled": false, "fieldOfView": 5, "nearClipPlane": 0.01, "farClipPlane": 50,
      "stereoTargetEye": "None", "clearFlags": "Nothing", "aspect": 1.5,
      "pixelRect": {"x": 1, "y": 2, "width": 300, "height": 100}}]}]})");
    const auto* camera = world.Find<Camera>("Caster");
    ASSERT_NE(camera, nullptr);
    EXPECT_FALSE(camera->Enabled());
    EXPECT_EQ(camera->fieldOfView, 5.0f);
    EXPECT_EQ(camera->nearClipPlane, 0.01f);
    EXPECT_EQ(camera->farClipPlane, 50.0f);
    EXPECT_EQ(camera->stereoTargetEye, StereoTargetEyeMask::None);
    EXPECT_EQ(camera->clearFlags, CameraClearFlags::Nothing);
    EXPECT_EQ(camera->Aspect(), 1.5f);
    EXPECT_EQ(camera->pixelRect, (Rect{1, 2, 300, 100}));
    // The pixel rectangle's centre, as a pointer through the middle of the view uses it.
    EXPECT_EQ(camera->pixelRect.Center(), Vector2(151, 52));
}

// --- visibility -------------------------------------------------------------------------------

class VisibilityTest : public CameraTest {
protected:
    // A unit box drawn at `position`.
    MeshRenderer& MakeBox(const Vector3& position) {
        GameObject* go = world.Spawn("Box");
        go->transform().SetPosition(position);
        go->AddComponent<MeshFilter>()->sharedMesh = box.get();
        return *go->AddComponent<MeshRenderer>();
    }
    // Shared by the boxes of a test. Its size is 1, so an unscaled box reaches 0.5 from its centre
    // on each axis.
    std::unique_ptr<Mesh> box = Mesh::CreateBox(Vector3::one);
};

TEST_F(VisibilityTest, InsideTheFrustumOfAnEnabledCamera) {
    // Looking along +Z; at depth 5 the view reaches 10 to either side and 5 up and down.
    Camera& camera = MakeCamera({0, 0, 0}, {0, 0, 0});
    camera.farClipPlane = 100.0f;
    struct Case {
        Vector3 at;
        bool visible;
        const char* why;
    };
    // The box at 10.4 starts at 9.9, inside the edge at 10. The one at 12 starts at 11.5, while
    // even at its back face, depth 5.5, the view reaches just 11. Along the axis, the box at 100.4
    // starts at 99.9, before the far plane, and the one at 101 starts at 100.5, behind it.
    const Case cases[] = {
        {{0, 0, 5}, true, "straight ahead"},
        {{0, 0, -5}, false, "behind"},
        {{10.4f, 0, 5}, true, "half over the right edge"},
        {{12, 0, 5}, false, "past the right edge"},
        {{0, 5.4f, 5}, true, "half over the top edge"},
        {{0, -6.5f, 5}, false, "below the bottom edge"},
        {{0, 0, 0.1f}, true, "across the near plane"},
        {{0, 0, 100.4f}, true, "across the far plane"},
        {{0, 0, 101}, false, "beyond the far plane"},
    };
    for (const Case& c : cases) {
        MeshRenderer& renderer = MakeBox(c.at);
        EXPECT_EQ(renderer.IsVisible(), c.visible) << c.why;
        EXPECT_TRUE(VectorNear(renderer.bounds().center, c.at));
        renderer.gameObject().SetActive(false);
    }
}

TEST_F(VisibilityTest, NeedsAnEnabledRendererAndAnEnabledCamera) {
    MeshRenderer& renderer = MakeBox({0, 0, 5});
    EXPECT_FALSE(renderer.IsVisible()) << "no camera";
    Camera& camera = MakeCamera({0, 0, 0}, {0, 0, 0});
    EXPECT_TRUE(renderer.IsVisible());
    renderer.SetEnabled(false);
    EXPECT_FALSE(renderer.IsVisible());
    renderer.SetEnabled(true);
    camera.SetEnabled(false);
    EXPECT_FALSE(renderer.IsVisible());
    // The first camera stays disabled, so the answer must come from this one, which has the box 5
    // in front of it.
    MakeCamera({0, 0, 10}, {0, 180, 0});  // another one, looking back at it
    EXPECT_TRUE(renderer.IsVisible());
}

TEST_F(VisibilityTest, BoundsFollowTheTransform) {
    MeshRenderer& renderer = MakeBox({1, 2, 3});
    // Scaling makes the unit box 2 by 4 by 6. The quarter turn about Y then lays its local z along
    // world x, which gives 6 by 4 by 2.
    renderer.transform().SetLocalScale({2, 4, 6});
    renderer.transform().SetRotation(Quaternion::Euler(0, 90, 0));
    const Bounds b = renderer.bounds();
    EXPECT_TRUE(VectorNear(b.center, {1, 2, 3}));
    EXPECT_TRUE(VectorNear(b.Size(), {6, 4, 2}, 1e-4f)) << "x and z swap under a quarter turn";
    // The bounds have to follow the filter's present mesh: once it is gone, a size kept from the
    // earlier call would be wrong.
    renderer.GetComponent<MeshFilter>()->sharedMesh = nullptr;
    EXPECT_TRUE(VectorNear(renderer.bounds().Size(), Vector3::zero));
}

}  // namespace
}  // namespace engine
