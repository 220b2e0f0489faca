/*
 * Projects between world, viewport and screen space for a perspective camera, tests boxes against
 * its view, and finds the cameras of a world. World points pass through viewport space to pixels
 * and screen points take the way back into rays, so both directions lean on the same TanHalfFov
 * and Aspect. A camera enters the registry when it is attached, and the static queries look that
 * registry up on the current world. Dead references can linger there until the end of the frame,
 * so each walk tests a reference before using it.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/type_registry.h"

namespace engine {

namespace {

// At 180 degrees the half angle would be 90, where the tangent has no finite value, so the limits
// stay short of it and above zero.
constexpr float kMinFov = 1e-3f;
constexpr float kMaxFov = 179.0f;
constexpr float kMinNear = 1e-5f;

// The filter shared by all the registry's queries. It is evaluated on each call, so a change to
// the enabled or active state needs no notice to the registry.
bool Counts(const Camera& camera) {
    const GameObject& go = camera.gameObject();
    return camera.Alive() && camera.Enabled() && !go.IsPrototype() && go.ActiveInHierarchy();
}

}  // namespace

VEXA_ENUM(StereoTargetEyeMask, {"None", 0}, {"Left", 1}, {"Right", 2}, {"Both", 3});
VEXA_ENUM(CameraClearFlags, {"Skybox", 1}, {"SolidColor", 2}, {"Depth", 3}, {"Nothing", 4});

VEXA_RECORD(Rect) {
    type.Field("x", &Rect::x)
        .Doc("", "left edge, pixels")
        .Field("y", &Rect::y)
        .Doc("", "bottom edge, pixels")
        .Field("width", &Rect::width)
        .Doc("", "width, pixels")
        .Field("height", &Rect::height)
        .Doc("", "height, pixels");
}

// The range of fieldOfView repeats kMinFov and kMaxFov, but code can write the public field
// directly, so TanHalfFov clamps again. The aspect goes through its accessors, so loading one also
// marks it as set.
VEXA_COMPONENT(Camera, Behaviour) {
    type.Field("fieldOfView", &Camera::fieldOfView)
        .Doc("deg", "vertical, degrees")
        .Range(0.001, 179)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Doc("m", "nearest distance drawn")
        .Field("farClipPlane", &Camera::farClipPlane)
        .Doc("m", "farthest distance drawn")
        .Field("stereoTargetEye", &Camera::stereoTargetEye)
        .Doc("", "which eyes the camera draws for")
        .Field("clearFlags", &Camera::clearFlags)
        .Doc("", "what fills the background")
        .Field("pixelRect", &Camera::pixelRect)
        .Doc("", "the view's pixel rectangle")
        .Property("aspect", &Camera::Aspect, &Camera::SetAspect)
        .Doc("", "width over height: the pixel rectangle's unless set")
        .Above(0);
}

// --- settings ---------------------------------------------------------------------------------

float Camera::Aspect() const {
    // A rectangle without height would divide by zero, so it counts as square.
    if (aspectSet_) return aspect_;
    return pixelRect.height > 0.0f ? pixelRect.width / pixelRect.height : 1.0f;
}

// A refused value leaves aspectSet_ alone too: a camera that follows its pixel rectangle goes on
// following it.
void Camera::SetAspect(float aspect) {
    // A flat or inverted view has no projection; keep the last one that had.
    if (!(aspect > 0.0f) || !std::isfinite(aspect)) return;
    aspect_ = aspect;
    aspectSet_ = true;
}

// Half the view's height at distance 1: 90 degrees gives 1. The finite test is needed because
// std::clamp passes NaN through.
float Camera::TanHalfFov() const {
    const float fov =
        std::isfinite(fieldOfView) ? std::clamp(fieldOfView, kMinFov, kMaxFov) : 60.0f;
    return Mathf::Tan(fov * 0.5f * Mathf::Deg2Rad);
}

// Zero and negative distances are raised too, which keeps the near plane in front of the eye.
float Camera::Near() const {
    return std::isfinite(nearClipPlane) ? std::max(nearClipPlane, kMinNear) : kMinNear;
}

// --- projection -------------------------------------------------------------------------------

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Transform& t = transform();
    // Only position and rotation are undone, so the object's own scale doesn't zoom the view.
    const Vector3 view = Quaternion::Inverse(t.Rotation()) * (world - t.Position());
    const float tanHalf = TanHalfFov();
    // On the camera's own plane every direction projects to infinity; say the centre instead.
    const float z = view.z;
    if (z == 0.0f) return {0.5f, 0.5f, 0.0f};
    // Dividing by depth puts the view's edges at -1 and 1. With 90 degrees and aspect 2, x = 10 at
    // z = 10 gives 10 / 20 = 0.5, viewport 0.75. Behind the camera the negative z mirrors the
    // point, so callers must check the returned z.
    const float ndcX = view.x / (z * tanHalf * Aspect());
    const float ndcY = view.y / (z * tanHalf);
    return {(ndcX + 1.0f) * 0.5f, (ndcY + 1.0f) * 0.5f, z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const {
    // The rectangle's offset is added: with one at (10, 20) sized 640 by 480, the viewport's
    // centre lands on (330, 260).
    return {pixelRect.x + viewport.x * pixelRect.width, pixelRect.y + viewport.y * pixelRect.height,
            viewport.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
    const float w = pixelRect.width != 0.0f ? pixelRect.width : 1.0f;
    const float h = pixelRect.height != 0.0f ? pixelRect.height : 1.0f;
    return {(screen.x - pixelRect.x) / w, (screen.y - pixelRect.y) / h, screen.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
    const float tanHalf = TanHalfFov();
    // Its z stays 1, so multiplying by Near() ends exactly on the near plane, also for rays
    // towards the corners.
    const Vector3 direction{(viewport.x * 2.0f - 1.0f) * tanHalf * Aspect(),
                            (viewport.y * 2.0f - 1.0f) * tanHalf, 1.0f};
    const Transform& t = transform();
    const Quaternion rotation = t.Rotation();
    return Ray(t.Position() + rotation * (direction * Near()), rotation * direction);
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

// --- visibility -------------------------------------------------------------------------------

std::array<Plane, 6> Camera::FrustumPlanes() const {
    const Transform& t = transform();
    const Vector3 eye = t.Position();
    const Quaternion rotation = t.Rotation();
    const Vector3 forward = rotation * Vector3::forward;
    const Vector3 right = rotation * Vector3::right;
    const Vector3 up = rotation * Vector3::up;
    const float ty = TanHalfFov();
    const float tx = ty * Aspect();
    const float nearPlane = Near();
    // A far distance short of the near one is raised to it, so the two planes can't cross over.
    const float farPlane = std::isfinite(farClipPlane) ? std::max(farClipPlane, nearPlane) : 1e30f;
    // Each side plane holds the eye; its inward normal is perpendicular to the edge direction.
    return {
        Plane(Vector3::Normalize(right + forward * tx), eye),   // left: x >= -tx z
        Plane(Vector3::Normalize(-right + forward * tx), eye),  // right: x <= tx z
        Plane(Vector3::Normalize(up + forward * ty), eye),      // bottom: y >= -ty z
        Plane(Vector3::Normalize(-up + forward * ty), eye),     // top: y <= ty z
        Plane(forward, eye + forward * nearPlane),              // near
        Plane(-forward, eye + forward * farPlane),              // far
    };
}

bool Camera::SeesBounds(const Bounds& bounds) const {
    for (const Plane& plane : FrustumPlanes()) {
        // The corner furthest along the normal; if even it is outside, the whole box is.
        const Vector3 n = plane.normal;
        const Vector3 e = bounds.extents;
        // How far the box stretches along the normal. A unit box at (10.4, 0, 5) lies 0.18 outside
        // the right plane of a 90 degree, aspect 2 view, but reaches 0.67, so it is kept.
        const float reach = Mathf::Abs(n.x) * e.x + Mathf::Abs(n.y) * e.y + Mathf::Abs(n.z) * e.z;
        if (plane.GetDistanceToPoint(bounds.center) + reach < 0.0f) return false;
    }
    return true;
}

// --- the world's cameras ----------------------------------------------------------------------

void Camera::OnAttached() {
    // Disabled cameras register as well, and keep their place in the order when switched on later.
    CameraRegistry::Of(world()).Add(*this);
}

Camera* Camera::Main() {
    World* world = World::Current();
    if (!world) return nullptr;
    const CameraRegistry* registry = world->FindSystem<CameraRegistry>();
    return registry ? registry->Main() : nullptr;
}

void Camera::GetAllCameras(std::vector<Camera*>& out) {
    // GetLive only appends, so clearing here also leaves the list empty when there is no world or
    // registry.
    out.clear();
    World* world = World::Current();
    if (!world) return;
    if (const CameraRegistry* registry = world->FindSystem<CameraRegistry>())
        registry->GetLive(out);
}

// Nothing is cached: switching an earlier tagged camera back on makes it the main one again at the
// next call.
Camera* CameraRegistry::Main() const {
    for (const Ref<Camera>& ref : cameras_) {
        Camera* camera = ref.Get();
        if (camera && Counts(*camera) && camera->CompareTag("MainCamera")) return camera;
    }
    return nullptr;
}

void CameraRegistry::GetLive(std::vector<Camera*>& out) const {
    for (const Ref<Camera>& ref : cameras_) {
        Camera* camera = ref.Get();
        if (camera && Counts(*camera)) out.push_back(camera);
    }
}

bool CameraRegistry::AnySees(const Bounds& bounds) const {
    for (const Ref<Camera>& ref : cameras_) {
        const Camera* camera = ref.Get();
        if (camera && Counts(*camera) && camera->SeesBounds(bounds)) return true;
    }
    return false;
}

void CameraRegistry::OnEndOfFrame() {
    // The remaining cameras keep their order, which decides the result of Main.
    std::erase_if(cameras_, [](const Ref<Camera>& ref) { return !ref; });
}

}  // namespace engine
