#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/scene/type_registry.h"

namespace engine {

void CanvasGroup::SetAlpha(float alpha) {
    alpha_ = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
}

VEXA_ENUM(RenderMode, {"ScreenSpaceOverlay", 0}, {"ScreenSpaceCamera", 1}, {"WorldSpace", 2});

VEXA_COMPONENT(Canvas, Behaviour) {
    type.Property("renderMode", &Canvas::Mode, &Canvas::SetMode)
        .Property("sortingOrder", &Canvas::SortingOrder, &Canvas::SetSortingOrder)
        .Property("worldCamera", &Canvas::WorldCamera, &Canvas::SetWorldCamera)
        .Doc("",
             "the camera pointers look through at a world-space canvas (its event camera); the "
             "main camera stands in while it is unset");
}

VEXA_COMPONENT(CanvasScaler, Behaviour) {
    type.Property("scaleFactor", &CanvasScaler::ScaleFactor, &CanvasScaler::SetScaleFactor)
        .Property("dynamicPixelsPerUnit", &CanvasScaler::DynamicPixelsPerUnit,
                  &CanvasScaler::SetDynamicPixelsPerUnit)
        .Property("referencePixelsPerUnit", &CanvasScaler::ReferencePixelsPerUnit,
                  &CanvasScaler::SetReferencePixelsPerUnit);
}

VEXA_COMPONENT(CanvasGroup, Behaviour) {
    type.Property("alpha", &CanvasGroup::Alpha, &CanvasGroup::SetAlpha)
        .Range(0, 1)
        .Property("interactable", &CanvasGroup::Interactable, &CanvasGroup::SetInteractable)
        .Property("blocksRaycasts", &CanvasGroup::BlocksRaycasts, &CanvasGroup::SetBlocksRaycasts)
        .Property("ignoreParentGroups", &CanvasGroup::IgnoreParentGroups,
                  &CanvasGroup::SetIgnoreParentGroups)
        .Doc("", "stops the groups above this one from having a say below it")
        .Operation("SetAlpha", &CanvasGroup::SetAlpha);
}

}  // namespace engine
