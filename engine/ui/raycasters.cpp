#include "engine/ui/raycasters.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

// Whether a canvas group at or above the graphic stops pointers.
bool Blocked(const Graphic& graphic, std::vector<CanvasGroup*>& groups) {
    for (const Transform* t = &graphic.transform(); t; t = t->Parent()) {
        bool stop = false;
        groups.clear();
        t->gameObject().GetComponents(groups);
        for (CanvasGroup* group : groups) {
            if (!group->Enabled()) continue;
            if (!group->BlocksRaycasts()) return true;
            stop = stop || group->IgnoreParentGroups();
        }
        if (stop) break;
    }
    return false;
}

// Where the ray meets the graphic's box, when it does.
bool HitBox(const RectTransform& box, const Ray& ray, Vector3& point) {
    Vector2 p;
    if (!box.RaycastPlane(ray, point, p)) return false;
    const Vector2 size = box.SizeDelta();
    return p.x >= 0.0f && p.x <= size.x && p.y >= 0.0f && p.y <= size.y;
}

}  // namespace

Camera* GraphicRaycaster::EventCamera() const {
    const Canvas* canvas = GetComponent<Canvas>();
    if (!canvas || canvas->Mode() == RenderMode::ScreenSpaceOverlay) return nullptr;
    if (Camera* camera = canvas->WorldCamera().Get()) return camera;
    return Camera::Main();
}

void GraphicRaycaster::Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) {
    const Canvas* canvas = GetComponent<Canvas>();
    Camera* camera = EventCamera();
    if (!canvas || !canvas->IsActiveAndEnabled() || !camera) return;
    const Ray ray = camera->ScreenPointToRay({data.position.x, data.position.y, 0.0f});
    const Transform& surface = canvas->transform();
    float distance = 0.0f;
    if (!Plane(surface.Forward(), surface.Position()).Raycast(ray, distance)) return;
    if (distance > camera->farClipPlane) return;

    // Depth-first in hierarchy order: a graphic drawn later lies on top.
    int depth = 0;
    stack_.clear();
    stack_.push_back(&canvas->transform());
    while (!stack_.empty()) {
        Transform* t = stack_.back();
        stack_.pop_back();
        GameObject& go = t->gameObject();
        if (!go.ActiveInHierarchy()) continue;
        const auto& children = t->Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack_.push_back(*it);
        const RectTransform* box = go.GetComponent<RectTransform>();
        graphics_.clear();
        go.GetComponents(graphics_);
        for (Graphic* graphic : graphics_) {
            ++depth;
            Vector3 point;
            if (!box || !graphic->IsActiveAndEnabled() || !graphic->RaycastTarget()) continue;
            if (!HitBox(*box, ray, point) || Blocked(*graphic, groups_)) continue;
            Vector3 normal = graphic->transform().Forward();
            if (Vector3::Dot(normal, ray.direction) > 0.0f) normal = -normal;
            RaycastResult hit;
            hit.gameObject = &go;
            hit.module = this;
            hit.distance = distance;
            hit.depth = depth;
            hit.sortingOrder = canvas->SortingOrder();
            hit.worldPosition = point;
            hit.worldNormal = normal;
            hit.screenPosition = data.position;
            results.push_back(hit);
        }
    }
}

Camera* PhysicsRaycaster::EventCamera() const {
    return GetComponent<Camera>();
}

void PhysicsRaycaster::Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) {
    Camera* camera = EventCamera();
    if (!camera) return;
    const Ray ray = camera->ScreenPointToRay({data.position.x, data.position.y, 0.0f});
    const float range = camera->farClipPlane - camera->nearClipPlane;
    Physics::RaycastAll(ray, hits_, range, eventMask);
    for (const RaycastHit& h : hits_) {
        Collider* collider = h.collider.Get();
        if (!collider) continue;
        RaycastResult hit;
        hit.gameObject = &collider->gameObject();
        hit.module = this;
        hit.distance = h.distance;
        hit.worldPosition = h.point;
        hit.worldNormal = h.normal;
        hit.screenPosition = data.position;
        results.push_back(hit);
    }
}

VEXA_COMPONENT(GraphicRaycaster, BaseRaycaster) {}

VEXA_COMPONENT(PhysicsRaycaster, BaseRaycaster) {
    type.Field("eventMask", &PhysicsRaycaster::eventMask).Doc("", "layers pointers can hit");
}

}  // namespace engine
