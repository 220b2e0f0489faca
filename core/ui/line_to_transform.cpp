/*
 * Redraws a two-point line in each LateUpdate, after the Updates that may have moved either end.
 */
#include "core/ui/line_to_transform.h"

#include "engine/render/line_renderer.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

VEXA_COMPONENT(LineToTransform, engine::Behaviour) {
    type.Field("ConnectTo", &LineToTransform::ConnectTo)
        .Doc("", "where the line ends")
        .Operation("UpdateLine", &LineToTransform::UpdateLine);
}

void LineToTransform::LateUpdate() {
    UpdateLine();
}

void LineToTransform::UpdateLine() {
    if (!line_) {
        line_ = GetComponent<engine::LineRenderer>();
        if (!line_) return;
        // Both points are given in this object's own space, so the first can be zero; in world
        // space it would sit at the origin.
        line_->useWorldSpace = false;
    }
    if (!ConnectTo) return;
    line_->SetPositionCount(2);
    line_->SetPosition(0, engine::Vector3::zero);
    line_->SetPosition(1, transform().InverseTransformPoint(ConnectTo->Position()));
}

}  // namespace Vexa
