#include "engine/ui/rect_transform.h"

#include "engine/scene/type_registry.h"

namespace engine {

VEXA_COMPONENT(RectTransform, Component) {
    type.Property("anchoredPosition", &RectTransform::AnchoredPosition,
                  &RectTransform::SetAnchoredPosition)
        .Property("sizeDelta", &RectTransform::SizeDelta, &RectTransform::SetSizeDelta)
        .Property("anchorMin", &RectTransform::AnchorMin, &RectTransform::SetAnchorMin)
        .Property("anchorMax", &RectTransform::AnchorMax, &RectTransform::SetAnchorMax)
        .Property("pivot", &RectTransform::Pivot, &RectTransform::SetPivot);
}

}  // namespace engine
