/*
 * Keeps a polyline's points and answers for them in local or world space, and makes the line's
 * fields loadable from scene data. Points are stored as they were given; GetWorldPosition converts
 * them when asked, so moving the object or switching useWorldSpace needs no update here. The box
 * is built afresh from those converted points at each call.
 */
#include "engine/render/line_renderer.h"

#include <algorithm>

#include "engine/core/debug.h"
#include "engine/core/format.h"
#include "engine/scene/type_registry.h"

namespace engine {

VEXA_ENUM(LineAlignment, {"View", 0}, {"TransformZ", 1});

VEXA_COMPONENT(LineRenderer, Renderer) {
    // SetPositions is overloaded, so the cast below names the vector version; without it the
    // member pointer would be ambiguous.
    type.Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Doc("", "points are in world space, else in the object's")
        .Field("startWidth", &LineRenderer::startWidth)
        .Doc("m", "width at the first point")
        .Field("endWidth", &LineRenderer::endWidth)
        .Doc("m", "width at the last point")
        .Field("startColor", &LineRenderer::startColor)
        .Doc("", "colour at the first point")
        .Field("endColor", &LineRenderer::endColor)
        .Doc("", "colour at the last point")
        .Field("numCapVertices", &LineRenderer::numCapVertices)
        .Doc("", "rounding of the ends")
        .Field("alignment", &LineRenderer::alignment)
        .Doc("", "whether the ribbon faces the camera or follows the object's Z")
        .Property(
            "positions", &LineRenderer::Positions,
            static_cast<void (LineRenderer::*)(std::vector<Vector3>)>(&LineRenderer::SetPositions))
        .Doc("", "the line's points");
}

void LineRenderer::SetPositionCount(int count) {
    // The clamp comes before the cast, since a negative int turned into size_t would ask for a
    // huge list: -3 gives 0 points.
    positions_.resize(static_cast<std::size_t>(std::max(0, count)), Vector3::zero);
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= PositionCount()) return Vector3::zero;
    return positions_[static_cast<std::size_t>(index)];
}

void LineRenderer::SetPosition(int index, const Vector3& position) {
    if (index < 0 || index >= PositionCount()) {
        Debug::LogError(Format("LineRenderer '{0}': position index {1} is outside the line of {2} "
                               "points.",
                               Name(), index, PositionCount()),
                        this);
        return;
    }
    positions_[static_cast<std::size_t>(index)] = position;
}

void LineRenderer::SetPositions(std::vector<Vector3> positions) {
    positions_ = std::move(positions);
}

void LineRenderer::SetPositions(std::initializer_list<Vector3> positions) {
    positions_.assign(positions.begin(), positions.end());
}

Vector3 LineRenderer::GetWorldPosition(int index) const {
    const Vector3 p = GetPosition(index);
    return useWorldSpace ? p : transform().TransformPoint(p);
}

Bounds LineRenderer::bounds() const {
    if (positions_.empty()) return Renderer::bounds();
    // The box must start from a real point, as one started at the origin would take in the origin
    // too.
    Bounds box(GetWorldPosition(0), Vector3::zero);
    for (int i = 1; i < PositionCount(); ++i) box.Encapsulate(GetWorldPosition(i));
    // Expand adds to the whole size, half on each side: widths 0.2 and 0.1 move each face out by
    // 0.1.
    box.Expand(std::max(startWidth, endWidth));
    return box;
}

}  // namespace engine
