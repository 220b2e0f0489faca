/*
 * Registers the renderer components for scene data and works out their materials, world boxes and
 * visibility. materials_ holds what the slots show, while instances_ owns the copies made on
 * access, so a slot may point to a shared asset or to one of those copies. IsVisible goes through
 * the virtual bounds, so a derived renderer is tested with its own box.
 */
#include "engine/render/renderer.h"

#include "engine/render/camera.h"
#include "engine/scene/type_registry.h"

namespace engine {

VEXA_ENUM(ShadowCastingMode, {"Off", 0}, {"On", 1}, {"TwoSided", 2}, {"ShadowsOnly", 3});

VEXA_COMPONENT(Renderer, Behaviour) {
    // The property uses the shared accessors, so reading it makes no copies.
    type.Field("shadowCastingMode", &Renderer::shadowCastingMode)
        .Doc("", "how it casts shadows")
        .Property("materials", &Renderer::sharedMaterials, &Renderer::SetSharedMaterials)
        .Doc("", "the shared materials, one per slot");
}

VEXA_COMPONENT(MeshFilter, Component) {
    type.Field("sharedMesh", &MeshFilter::sharedMesh)
        .Doc("", "the mesh drawn by the renderer beside it");
}

// The empty body still registers the type; materials and the shadow mode come from Renderer's
// registration.
VEXA_COMPONENT(MeshRenderer, Renderer) {}

VEXA_COMPONENT(SkinnedMeshRenderer, Renderer) {
    type.Field("sharedMesh", &SkinnedMeshRenderer::sharedMesh)
        .Doc("", "the skinned mesh")
        .Field("bones", &SkinnedMeshRenderer::bones)
        .Doc("", "the bones that deform it")
        .Field("rootBone", &SkinnedMeshRenderer::rootBone)
        .Doc("", "the skeleton's root");
}

// --- materials --------------------------------------------------------------------------------

Material* Renderer::sharedMaterial() const {
    return materials_.empty() ? nullptr : materials_.front().Get();
}

void Renderer::SetSharedMaterial(const Ref<Material>& material) {
    if (materials_.empty()) {
        materials_.push_back(material);
    } else {
        materials_.front() = material;
    }
}

void Renderer::SetSharedMaterials(const std::vector<Ref<Material>>& materials) {
    materials_ = materials;
}

Material* Renderer::Instance(std::size_t i) {
    Material* current = materials_[i].Get();
    if (!current) return nullptr;
    // A slot that already holds a copy is answered with it; otherwise each access would copy the
    // copy.
    for (const auto& own : instances_) {
        if (own.get() == current) return current;
    }
    auto copy = std::make_unique<Material>(*current);
    copy->SetName(current->Name() + " (Instance)");
    // The slot is pointed at the copy before ownership moves to instances_, since the local
    // pointer is null afterwards; the material itself stays where it is in memory. Copies later
    // replaced in their slot remain in instances_ until the renderer goes.
    materials_[i] = Ref<Material>(copy.get());
    instances_.push_back(std::move(copy));
    return materials_[i].Get();
}

Material* Renderer::material() {
    return materials_.empty() ? nullptr : Instance(0);
}

std::vector<Material*> Renderer::materials() {
    std::vector<Material*> out;
    out.reserve(materials_.size());
    for (std::size_t i = 0; i < materials_.size(); ++i) out.push_back(Instance(i));
    return out;
}

// --- bounds and visibility --------------------------------------------------------------------

Bounds TransformBounds(const Matrix4x4& m, const Bounds& local) {
    const Vector3 min = local.Min(), max = local.Max();
    Bounds out(m.MultiplyPoint3x4(min), Vector3::zero);
    // A rotation can make any corner the outermost, so all eight are taken, the first one above.
    // The bits of corner choose max for x, y and z: 5 is max.x, min.y, max.z.
    for (int corner = 1; corner < 8; ++corner) {
        out.Encapsulate(m.MultiplyPoint3x4(
            {corner & 1 ? max.x : min.x, corner & 2 ? max.y : min.y, corner & 4 ? max.z : min.z}));
    }
    return out;
}

Bounds Renderer::bounds() const {
    return Bounds(transform().Position(), Vector3::zero);
}

bool Renderer::IsVisible() const {
    if (!IsActiveAndEnabled()) return false;
    const CameraRegistry* registry = world().FindSystem<CameraRegistry>();
    // Without a registry there is no camera to ask, and the answer is false.
    return registry && registry->AnySees(bounds());
}

Bounds MeshRenderer::bounds() const {
    const MeshFilter* filter = GetComponent<MeshFilter>();
    const Mesh* mesh = filter ? filter->sharedMesh.Get() : nullptr;
    if (!mesh) return Renderer::bounds();
    return TransformBounds(transform().LocalToWorldMatrix(), mesh->bounds());
}

Bounds SkinnedMeshRenderer::bounds() const {
    const Mesh* mesh = sharedMesh.Get();
    if (!mesh) return Renderer::bounds();
    const Transform* root = rootBone.Get();
    return TransformBounds((root ? *root : transform()).LocalToWorldMatrix(), mesh->bounds());
}

}  // namespace engine
