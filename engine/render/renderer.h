#pragma once

#include <memory>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/math/math.h"
#include "engine/render/mesh.h"
#include "engine/scene/assets.h"

namespace engine {

enum class ShadowCastingMode { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };

// Something drawn: its materials, its box in the world and whether a camera sees it. Nothing is
// rasterised; tests read the state.
//
// Materials come in two kinds. Shared materials are assets many renderers use; changing one
// changes them all. material()/materials() give this renderer its own copies, made on first
// access (named "<name> (Instance)"), so changing them touches nothing else. The copies live as
// long as the renderer.
class Renderer : public Behaviour {
public:
    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;

    // The first material slot, or nullptr when there is none.
    Material* sharedMaterial() const;
    void SetSharedMaterial(const Ref<Material>& material);
    const std::vector<Ref<Material>>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(const std::vector<Ref<Material>>& materials);

    // The first slot as this renderer's own copy (made now when the slot holds a shared one).
    Material* material();
    // Puts a material in the first slot as it is, without copying it.
    void SetMaterial(const Ref<Material>& material) { SetSharedMaterial(material); }
    // Every slot as this renderer's own copy.
    std::vector<Material*> materials();
    void SetMaterials(const std::vector<Ref<Material>>& materials) {
        SetSharedMaterials(materials);
    }

    // The box around what is drawn, in world space.
    virtual Bounds bounds() const;
    // Enabled, on an active object, and inside the view of at least one enabled camera.
    bool IsVisible() const;

protected:
    // Only the kinds of renderer are made; a bare Renderer draws nothing.
    Renderer() = default;

private:
    // Copies slot i unless it already holds one of this renderer's copies.
    Material* Instance(std::size_t i);

    std::vector<Ref<Material>> materials_;
    std::vector<std::unique_ptr<Material>> instances_;
};

// The mesh a MeshRenderer on the same object draws.
class MeshFilter final : public Component {
public:
    Ref<Mesh> sharedMesh;
};

// Draws the mesh of the MeshFilter on its object.
class MeshRenderer final : public Renderer {
public:
    // The mesh's box turned into the world by the object's transform; a point at the object's
    // position without a mesh.
    Bounds bounds() const override;
};

// Draws a mesh bent by a skeleton: the bones in order and the bone the mesh hangs from.
class SkinnedMeshRenderer final : public Renderer {
public:
    Ref<Mesh> sharedMesh;
    std::vector<Ref<Transform>> bones;
    Ref<Transform> rootBone;

    // The mesh's box placed at the root bone (or the object when there is none).
    Bounds bounds() const override;
};

// The box around a local box turned into the world by a matrix.
Bounds TransformBounds(const Matrix4x4& localToWorld, const Bounds& local);

}  // namespace engine
