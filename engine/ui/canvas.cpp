/*
 * Registers the canvas components and their properties with the type registry, and holds the one
 * setter that does more than store its argument. The registered accessors are the classes' own
 * methods, so a value written by property name passes through the same code as a call from C++.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/scene/type_registry.h"

namespace engine {

void CanvasGroup::SetAlpha(float alpha) {
    // clamp lets NaN through, since comparisons with it are false, so NaN is turned into 0 first;
    // 1.5 becomes 1.
    alpha_ = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
}

// The numbers must stay equal to the values of the RenderMode enumerators in the header.
VEXA_ENUM(RenderMode, {"ScreenSpaceOverlay", 0}, {"ScreenSpaceCamera", 1}, {"WorldSpace", 2});

VEXA_COMPONENT(Canvas, Behaviour) {
    type.Property("renderMode", &Canvas::Mode, &Canvas::SetMode)
        .Doc("", "how the canvas is placed: on the screen or in the world")
        .Property("sortingOrder", &Canvas::SortingOrder, &Canvas::SetSortingOrder)
        .Doc("", "drawing and pointer order among canvases")
        .Property("worldCamera", &Canvas::WorldCamera, &Canvas::SetWorldCamera)
        .Doc("",
             "the camera pointers look through at a world-space canvas (its event camera); the "
             "main camera stands in while it is unset");
}

VEXA_COMPONENT(CanvasScaler, Behaviour) {
    // These three setters store what they are given, with no range check here or in the class.
    type.Property("scaleFactor", &CanvasScaler::ScaleFactor, &CanvasScaler::SetScaleFactor)
        .Doc("", "scale of a screen-space canvas")
        .Property("dynamicPixelsPerUnit", &CanvasScaler::DynamicPixelsPerUnit,
                  &CanvasScaler::SetDynamicPixelsPerUnit)
        .Doc("", "pixel density of dynamically made graphics (text)")
        .Property("referencePixelsPerUnit", &CanvasScaler::ReferencePixelsPerUnit,
                  &CanvasScaler::SetReferencePixelsPerUnit)
        .Doc("", "pixels per world unit of sprites");
}

VEXA_COMPONENT(CanvasGroup, Behaviour) {
    // The property and the operation share SetAlpha, so both paths keep alpha within 0 to 1.
    type.Property("alpha", &CanvasGroup::Alpha, &CanvasGroup::SetAlpha)
        .Doc("", "opacity of everything under it")
        .Range(0, 1)
        .Property("interactable", &CanvasGroup::Interactable, &CanvasGroup::SetInteractable)
        .Doc("", "whether the controls under it take input")
        .Property("blocksRaycasts", &CanvasGroup::BlocksRaycasts, &CanvasGroup::SetBlocksRaycasts)
        .Doc("", "whether pointers can hit what is under it")
        .Property("ignoreParentGroups", &CanvasGroup::IgnoreParentGroups,
                  &CanvasGroup::SetIgnoreParentGroups)
        .Doc("", "stops the groups above this one from having a say below it")
        .Operation("SetAlpha", &CanvasGroup::SetAlpha);
}

}  // namespace engine
