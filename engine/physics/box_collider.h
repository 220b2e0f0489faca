#pragma once

#include "engine/physics/collider.h"

namespace engine {

class BoxCollider final : public Collider {
public:
    const Vector3& Center() const { return center_; }
    void SetCenter(const Vector3& center);
    // Full edge lengths, in the transform's local units.
    const Vector3& Size() const { return size_; }
    void SetSize(const Vector3& size);

    detail::ColliderGeometry Geometry() const override;

private:
    Vector3 center_ = Vector3::zero;
    Vector3 size_ = Vector3::one;
};

}  // namespace engine
