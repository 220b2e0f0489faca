#pragma once

#include <initializer_list>
#include <vector>

#include "engine/render/renderer.h"

namespace engine {

// Which way a line's ribbon faces: towards the camera, or along its object's local z axis.
enum class LineAlignment { View = 0, TransformZ = 1 };

// A polyline through its positions, in world space or in its object's local space, with a width
// and a colour running from start to end.
class LineRenderer final : public Renderer {
public:
    bool useWorldSpace = true;
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    Color startColor = Color::white;
    Color endColor = Color::white;
    int numCapVertices = 0;
    LineAlignment alignment = LineAlignment::View;

    int PositionCount() const { return static_cast<int>(positions_.size()); }
    // Grows with points at the origin or drops points from the end; a negative count is 0.
    void SetPositionCount(int count);
    // A point as given (in the line's space); index outside the line gives the origin.
    Vector3 GetPosition(int index) const;
    // Out-of-range indices are refused with a log line.
    void SetPosition(int index, const Vector3& position);
    // Replaces every point; the count becomes the list's size.
    void SetPositions(std::vector<Vector3> positions);
    // The same for a few points written in place, `SetPositions({from, to})`: lines that follow
    // something every frame keep their storage instead of allocating a list each time.
    void SetPositions(std::initializer_list<Vector3> positions);
    const std::vector<Vector3>& Positions() const { return positions_; }
    // A point in world space, whatever space the line keeps its points in.
    Vector3 GetWorldPosition(int index) const;

    // The box around the points in the world, widened by the larger width.
    Bounds bounds() const override;

private:
    std::vector<Vector3> positions_;
};

}  // namespace engine
