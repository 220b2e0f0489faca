#pragma once

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

// The layout box of a UI element, beside its Transform: where it sits relative to its parent's
// box and how big it is, in the canvas's units. Layout itself is left to the canvases' users;
// this is the state that scene data sets and tests read.
class RectTransform final : public Component {
public:
    const Vector2& AnchoredPosition() const { return anchoredPosition_; }
    void SetAnchoredPosition(const Vector2& p) { anchoredPosition_ = p; }
    const Vector2& SizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(const Vector2& s) { sizeDelta_ = s; }
    const Vector2& AnchorMin() const { return anchorMin_; }
    void SetAnchorMin(const Vector2& a) { anchorMin_ = a; }
    const Vector2& AnchorMax() const { return anchorMax_; }
    void SetAnchorMax(const Vector2& a) { anchorMax_ = a; }
    const Vector2& Pivot() const { return pivot_; }
    void SetPivot(const Vector2& p) { pivot_ = p; }

    // Where a ray meets the box's plane (its object's local x-y plane): `world`, and `inBox`
    // measured in local units from the box's lower-left corner, so the box spans 0 to sizeDelta.
    // False when the ray runs along the plane or away from it.
    bool RaycastPlane(const Ray& ray, Vector3& world, Vector2& inBox) const;

private:
    Vector2 anchoredPosition_{0.0f, 0.0f};
    Vector2 sizeDelta_{100.0f, 100.0f};
    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
};

}  // namespace engine
