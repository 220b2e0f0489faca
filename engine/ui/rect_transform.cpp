#include "engine/ui/rect_transform.h"

#include "engine/core/transform.h"
#include "engine/scene/type_registry.h"

namespace engine {

bool RectTransform::RaycastPlane(const Ray& ray, Vector3& world, Vector2& inBox) const {
    const Transform& t = transform();
    float enter = 0.0f;
    if (!Plane(t.Forward(), t.Position()).Raycast(ray, enter)) return false;
    world = ray.GetPoint(enter);
    const Vector3 local = t.InverseTransformPoint(world);
    inBox = {local.x + pivot_.x * sizeDelta_.x, local.y + pivot_.y * sizeDelta_.y};
    return true;
}

VEXA_COMPONENT(RectTransform, Component) {
    type.Property("anchoredPosition", &RectTransform::AnchoredPosition,
                  &RectTransform::SetAnchoredPosition)
        .Property("sizeDelta", &RectTransform::SizeDelta, &RectTransform::SetSizeDelta)
        .Property("anchorMin", &RectTransform::AnchorMin, &RectTransform::SetAnchorMin)
        .Property("anchorMax", &RectTransform::AnchorMax, &RectTransform::SetAnchorMax)
        .Property("pivot", &RectTransform::Pivot, &RectTransform::SetPivot);
}

}  // namespace engine
