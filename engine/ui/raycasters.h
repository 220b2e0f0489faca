#pragma once

#include <vector>

#include "engine/core/layers.h"
#include "engine/physics/physics_types.h"
#include "engine/ui/event_system.h"

namespace engine {

class Canvas;
class CanvasGroup;
class Graphic;

// Finds the graphics of the canvas on its object under the pointer, as seen by the canvas's
// event camera (the main camera when the canvas has none). A graphic is hit where the ray meets
// its own plane inside its layout box: sizeDelta wide and high, placed around its transform's
// origin by the pivot, in its object's local x-y plane. Only active, enabled graphics that are
// raycast targets, have a RectTransform and sit under no canvas group that blocks raycasts are
// hit; every hit gets the distance of the canvas's plane (see RaycastResult).
class GraphicRaycaster final : public BaseRaycaster {
public:
    void Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) override;
    Camera* EventCamera() const override;

private:
    // Reused every frame.
    std::vector<Transform*> stack_;
    std::vector<Graphic*> graphics_;
    std::vector<CanvasGroup*> groups_;
};

// Finds colliders under the pointer through the camera on its object, up to the far clip plane,
// on the layers of `eventMask`.
class PhysicsRaycaster final : public BaseRaycaster {
public:
    LayerMask eventMask = LayerMask::kEverything;

    void Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) override;
    Camera* EventCamera() const override;

private:
    std::vector<RaycastHit> hits_;  // kept between casts, so pointing allocates nothing
};

}  // namespace engine
