#pragma once

#include <array>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/world.h"
#include "engine/math/math.h"

namespace engine {

// A rectangle in pixels or viewport units: its lower-left corner and its size.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr bool operator==(const Rect&) const = default;
};

// Which eyes of a headset a camera renders to.
enum class StereoTargetEyeMask { None = 0, Left = 1, Right = 2, Both = 3 };

// What a camera clears its view to before it draws.
enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

// A perspective view from its object: it looks along the object's forward (+Z) axis with +Y up,
// +X to the right. Nothing is drawn; the camera answers the projection questions the game asks
// (world to screen, rays through the screen) and decides which renderers are visible.
//
// Screen points are in pixels from the lower-left corner of `pixelRect`; viewport points run from
// (0, 0) at the lower left to (1, 1) at the upper right. In both the z coordinate is the distance
// in front of the camera along its forward axis (negative behind it).
class Camera final : public Behaviour {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    StereoTargetEyeMask stereoTargetEye = StereoTargetEyeMask::Both;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Rect pixelRect{0.0f, 0.0f, 1920.0f, 1080.0f};

    // Width over height: the pixel rectangle's unless set.
    float Aspect() const;
    void SetAspect(float aspect);
    // Goes back to following the pixel rectangle.
    void ResetAspect() { aspectSet_ = false; }

    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    // The ray from the near plane through a point of the view (its z is ignored).
    Ray ViewportPointToRay(const Vector3& viewport) const;
    Ray ScreenPointToRay(const Vector3& screen) const;

    // The six planes bounding what the camera sees (left, right, bottom, top, near, far), normals
    // pointing inwards.
    std::array<Plane, 6> FrustumPlanes() const;
    // Whether any part of the box lies inside the view. Conservative near the frustum's edges: a
    // box beside a corner may count as inside.
    bool SeesBounds(const Bounds& bounds) const;

    // The first enabled camera tagged "MainCamera" on an active object of the current world, or
    // nullptr. Cameras count from the moment they are created, so Awake of another object built
    // in the same scene load finds one made after it.
    static Camera* Main();
    // Every enabled camera on an active object, in creation order.
    static void GetAllCameras(std::vector<Camera*>& out);

protected:
    void OnAttached() override;

private:
    // Field of view and clip planes kept where the maths stays finite.
    float TanHalfFov() const;
    float Near() const;

    float aspect_ = 16.0f / 9.0f;
    bool aspectSet_ = false;
};

// The world's cameras, known from creation on.
class CameraRegistry final : public WorldSystem {
public:
    explicit CameraRegistry(World& world) : WorldSystem(world) {}
    static CameraRegistry& Of(World& world) { return world.System<CameraRegistry>(); }

    void Add(Camera& camera) { cameras_.emplace_back(camera); }
    Camera* Main() const;
    void GetLive(std::vector<Camera*>& out) const;
    // Forgets destroyed cameras.
    void OnEndOfFrame() override;

private:
    std::vector<Ref<Camera>> cameras_;
};

}  // namespace engine
