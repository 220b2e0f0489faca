#pragma once

#include "engine/core/behaviour.h"
#include "engine/math/math.h"
#include "engine/physics/physic_material.h"
#include "engine/physics/physics_state.h"
#include "engine/physics/physics_types.h"

namespace engine {

class Rigidbody;

// Base of every shape the physics world knows. A collider belongs to the nearest enabled
// Rigidbody on its object or above it (joining that body's shape); without one it is static.
// Its centre and size follow the transform's scale; a shape scaled to nothing collides with
// nothing.
class Collider : public Behaviour {
public:
    ~Collider() override;

    bool IsTrigger() const { return isTrigger_; }
    virtual void SetIsTrigger(bool isTrigger);

    // Absent means the default surface (friction 0.6, no bounce).
    const Ref<PhysicMaterial>& Material() const { return material_; }
    void SetMaterial(const Ref<PhysicMaterial>& material) { material_ = material; }

    // The body this collider moves with, or nullptr for a static collider.
    Rigidbody* AttachedRigidbody() const;

    // The world box around the shape; empty (at the origin) while the collider is disabled.
    Bounds bounds() const;
    // The point of the shape nearest to `position`; a point inside is its own answer.
    Vector3 ClosestPoint(const Vector3& position) const;
    Vector3 ClosestPointOnBounds(const Vector3& position) const;
    // A ray against this collider alone, whatever its layer and trigger flag; a disabled
    // collider is hit by nothing.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

    // What the shape is for the transform's current scale (world units, in the transform's
    // rotated frame).
    virtual detail::ColliderGeometry Geometry() const = 0;

    void OnAttached() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnMarkedDestroyed() override;

protected:
    Collider();
    // Setters of the shape call this so that the world rebuilds it before the next step.
    void ShapeChanged();

    detail::ColliderState state_;

private:
    friend class PhysicsWorld;
    friend class detail::PhysicsBodies;
    friend class detail::PhysicsContacts;
    friend class detail::PhysicsFilter;
    friend class detail::PhysicsQueries;
    friend struct Physics;
    Ref<PhysicMaterial> material_;
    bool isTrigger_ = false;
};

}  // namespace engine
