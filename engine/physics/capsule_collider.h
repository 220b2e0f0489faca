#pragma once

#include "engine/physics/collider.h"

namespace engine {

// A capsule along one local axis (direction 0 X, 1 Y, 2 Z). Height is end to end, caps included;
// a height below twice the radius gives a sphere. The height follows the scale along the axis,
// the radius the larger of the other two.
class CapsuleCollider final : public Collider {
public:
    const Vector3& Center() const { return center_; }
    void SetCenter(const Vector3& center);
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    float Height() const { return height_; }
    void SetHeight(float height);
    int Direction() const { return direction_; }
    void SetDirection(int direction);

    detail::ColliderGeometry Geometry() const override;

private:
    Vector3 center_ = Vector3::zero;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace engine
