#pragma once

#include "engine/physics/collider.h"
#include "engine/render/mesh.h"

namespace engine {

// A mesh as a collider: with `convex` its convex hull (for moving bodies and triggers), without
// it the triangles themselves (one-sided surfaces, for static level geometry and kinematic
// bodies; a dynamic body ignores a non-convex mesh collider).
class MeshCollider final : public Collider {
public:
    const Ref<Mesh>& SharedMesh() const { return mesh_; }
    void SetSharedMesh(const Ref<Mesh>& mesh);
    bool Convex() const { return convex_; }
    void SetConvex(bool convex);
    // Triangle meshes can't enclose a volume, so only convex mesh colliders may be triggers;
    // asking a triangle mesh to be one makes it convex, as it would have to be.
    void SetIsTrigger(bool isTrigger) override;

    detail::ColliderGeometry Geometry() const override;

private:
    Ref<Mesh> mesh_;
    bool convex_ = false;
};

}  // namespace engine
