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
        .Doc("", "position of the pivot relative to the anchors")
        .Property("sizeDelta", &RectTransform::SizeDelta, &RectTransform::SetSizeDelta)
        .Doc("", "size of the box beyond the anchors' span")
        .Property("anchorMin", &RectTransform::AnchorMin, &RectTransform::SetAnchorMin)
        .Doc("", "lower-left anchor, as a share of the parent's box")
        .Property("anchorMax", &RectTransform::AnchorMax, &RectTransform::SetAnchorMax)
        .Doc("", "upper-right anchor, as a share of the parent's box")
        .Property("pivot", &RectTransform::Pivot, &RectTransform::SetPivot)
        .Doc("", "the point the box turns and scales about, as a share of its size");
}

}  // namespace engine
