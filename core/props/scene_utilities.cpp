/*
 * Small scene helpers that mostly do their work once, in Start: switching off collision pairs,
 * destroying their own object, or merging child meshes. RotateObject and LookAtTransform instead
 * work frame by frame, scaling their motion by the frame time. The helpers share no state and find
 * what they need through the object they sit on, so a missing component or target usually ends the
 * work quietly. FixNonUniformScale has no frame hook and runs when its registered Apply operation
 * is called.
 */
#include "core/props/scene_utilities.h"

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/scene/assets.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

VEXA_COMPONENT(IgnoreColliders, engine::Behaviour) {
    type.Field("CollidersToIgnore", &IgnoreColliders::CollidersToIgnore)
        .Doc("", "colliders the object's collider stops colliding with, at its first frame");
}
VEXA_COMPONENT(RagdollHelper, engine::Behaviour) {}
VEXA_COMPONENT(DestroyIfPlayMode, engine::Behaviour) {}
VEXA_COMPONENT(DestroyObjectWithDelay, engine::Behaviour) {
    type.Field("DestroySeconds", &DestroyObjectWithDelay::DestroySeconds)
        .Doc("s", "the object is destroyed this long after its first frame");
}
VEXA_COMPONENT(RotateObject, engine::Behaviour) {
    type.Field("RotationAxis", &RotateObject::RotationAxis)
        .Doc("", "axis (in the object's own space) turned about, scaled by RotateSpeed")
        .Field("RotateSpeed", &RotateObject::RotateSpeed)
        .Doc("deg/s", "degrees per second");
}
VEXA_COMPONENT(LookAtTransform, engine::Behaviour) {
    type.Field("LookAt", &LookAtTransform::LookAt)
        .Doc("", "the transform the object turns toward")
        .Field("UseLerp", &LookAtTransform::UseLerp)
        .Doc("", "turn smoothly at Speed instead of at once")
        .Field("Speed", &LookAtTransform::Speed)
        .Doc("1/s", "blend rate, per second")
        .Field("UseUpdate", &LookAtTransform::UseUpdate)
        .Doc("", "turn every frame")
        .Field("UseLateUpdate", &LookAtTransform::UseLateUpdate)
        .Doc("", "turn late in every frame");
}
VEXA_COMPONENT(StaticBatch, engine::Behaviour) {
    type.Field("CombineMaterial", &StaticBatch::CombineMaterial)
        .Doc("", "the material of the merged mesh");
}
VEXA_COMPONENT(FixNonUniformScale, engine::Behaviour) {
    type.Operation("Apply", &FixNonUniformScale::Apply);
}

// Runs once, so a collider that is disabled at this moment is passed over and is not picked up if
// it is enabled later. Without a collider of its own the object has nothing to pair, and the list
// is not read.
void IgnoreColliders::Start() {
    auto* own = GetComponent<engine::Collider>();
    if (!own) return;
    for (const auto& other : CollidersToIgnore) {
        if (other && other->Enabled()) engine::Physics::IgnoreCollision(own, other.Get(), true);
    }
}

// The player is looked up by tag at the first frame, so it must already exist then; one spawned
// later is not paired. A single player collider, the one the child search returns, is paired with
// the ragdoll's colliders.
void RagdollHelper::Start() {
    engine::GameObject* player = engine::GameObject::FindWithTag("Player");
    if (!player) return;
    auto* playerCollider = player->GetComponentInChildren<engine::Collider>();
    if (!playerCollider) return;
    for (engine::Collider* c : GetComponentsInChildren<engine::Collider>())
        engine::Physics::IgnoreCollision(c, playerCollider, true);
}

void DestroyIfPlayMode::Start() {
    engine::Debug::Log(gameObject().Name() +
                           " is an editor-only object and should not exist at run time; "
                           "destroying it.",
                       this);
    engine::Object::Destroy(&gameObject());
}

// The delay counts from this call, not from when the object was created. With the default of 0
// seconds no extra delay is asked for.
void DestroyObjectWithDelay::Start() {
    engine::Object::Destroy(&gameObject(), DestroySeconds);
}

void RotateObject::Update() {
    if (RotateSpeed == 0.0f) return;
    // The axis is not normalized, so its length multiplies the speed: axis (0, 1, 0) at 10 degrees
    // per second and a 0.02 s frame turns 0.2 degrees, and axis (0, 2, 0) turns 0.4.
    transform().Rotate(RotationAxis * (RotateSpeed * engine::Time::DeltaTime()),
                       engine::Space::Self);
}

void LookAtTransform::Update() {
    if (UseUpdate) Turn();
}

void LookAtTransform::LateUpdate() {
    if (UseLateUpdate) Turn();
}

// Shared by both frame hooks. With UseUpdate and UseLateUpdate both on it runs twice in a frame,
// so a blended turn then covers more of the gap than Speed alone suggests.
void LookAtTransform::Turn() {
    if (!LookAt) return;
    const engine::Vector3 toTarget = LookAt->Position() - transform().Position();
    if (UseLerp) {
        const engine::Quaternion look = engine::Quaternion::LookRotation(toTarget);
        // Blends from the current rotation by a fraction of what is left, so the turn slows as it
        // nears the target: at Speed 20 and a 0.01 s frame it covers 0.2 of the remaining angle.
        transform().SetRotation(engine::Quaternion::Slerp(transform().Rotation(), look,
                                                          engine::Time::DeltaTime() * Speed));
        return;
    }
    // World up as the hint: the object's own forward is the very direction that changes, and
    // once it faces the target it is no hint at all.
    transform().SetRotation(engine::Quaternion::LookRotation(toTarget, engine::Vector3::up));
}

// Defined here rather than in the header because the header only forward-declares Mesh, and the
// unique_ptr needs the complete type to delete it.
StaticBatch::~StaticBatch() = default;

void StaticBatch::Start() {
    if (!CombineMaterial) {
        engine::Debug::Log(
            "No material specified for mesh combine. Forget to assign it in the "
            "inspector?",
            this);
        return;
    }
    // The pose is saved and the object moved to the world origin, unrotated, while the meshes are
    // gathered. The children's world matrices then hold no trace of where this object stood;
    // otherwise that pose would be baked into the vertices and applied a second time once it is
    // restored at the end.
    const engine::Vector3 position = transform().Position();
    const engine::Quaternion rotation = transform().Rotation();
    transform().SetPositionAndRotation(engine::Vector3::zero, engine::Quaternion::identity);

    if (!GetComponent<engine::MeshRenderer>())
        gameObject().AddComponent<engine::MeshRenderer>()->SetSharedMaterial(CombineMaterial);

    std::vector<engine::MeshFilter*> filters = GetComponentsInChildren<engine::MeshFilter>();
    if (!filters.empty()) filters.erase(filters.begin());

    std::vector<engine::Vector3> vertices;
    std::vector<int> triangles;
    for (engine::MeshFilter* filter : filters) {
        if (const engine::Mesh* mesh = filter->sharedMesh.Get()) {
            const engine::Matrix4x4& toObject = filter->transform().LocalToWorldMatrix();
            // Triangle indices count from the start of their own mesh, so they are shifted by the
            // number of vertices already gathered. If the first mesh has 4 vertices, index 0 of
            // the second becomes 4. The base must be read before this mesh's vertices are
            // appended.
            const int base = static_cast<int>(vertices.size());
            for (const engine::Vector3& v : mesh->Vertices())
                vertices.push_back(toObject.MultiplyPoint3x4(v));
            for (int index : mesh->Triangles()) triangles.push_back(base + index);
        }
        // The source object is hidden once its geometry is copied, or it would be drawn on top of
        // the merged mesh. This also stops whatever else sits on that object.
        filter->gameObject().SetActive(false);
    }

    auto* own = GetComponent<engine::MeshFilter>();
    if (!own) own = gameObject().AddComponent<engine::MeshFilter>();
    // The component owns the merged mesh and the filter is handed a plain pointer to it, so the
    // mesh lasts as long as this component does.
    combined_ = std::make_unique<engine::Mesh>(gameObject().Name() + " (Combined)");
    combined_->SetVertices(std::move(vertices));
    combined_->SetTriangles(std::move(triangles));
    own->sharedMesh = combined_.get();

    gameObject().SetActive(true);
    transform().SetPositionAndRotation(position, rotation);
}

void FixNonUniformScale::Apply() {
    const engine::Vector3 scale = transform().LocalScale();
    // The test is on the squared distance from (1, 1, 1), so a scale within about 0.00001 of it
    // counts as 1. It also makes a second Apply do nothing, rather than nest another child.
    if ((scale - engine::Vector3::one).SqrMagnitude() < 1e-10f) return;
    transform().SetLocalScale(engine::Vector3::one);

    if (auto* renderer = GetComponent<engine::MeshRenderer>()) {
        engine::GameObject* child = engine::GameObject::Create("Renderer");
        // The child is attached without keeping its world pose and then given a zero offset and
        // the old scale. For a scale of (2, 1, 1) this object becomes (1, 1, 1) and the child (2,
        // 1, 1), so the mesh is drawn at the same size as before.
        child->transform().SetParent(&transform(), false);
        child->transform().SetLocalPositionAndRotation(engine::Vector3::zero,
                                                       engine::Quaternion::identity);
        child->transform().SetLocalScale(scale);
        if (auto* filter = GetComponent<engine::MeshFilter>()) {
            child->AddComponent<engine::MeshFilter>()->sharedMesh = filter->sharedMesh;
            engine::Object::Destroy(filter);
        }
        // The renderer is read here, before it is destroyed below. The child takes the first
        // shared material, or an empty reference when the list has none.
        child->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(
            renderer->sharedMaterials().empty() ? engine::Ref<engine::Material>()
                                                : renderer->sharedMaterials().front());
        engine::Object::Destroy(renderer);
    }
    if (auto* box = GetComponent<engine::BoxCollider>()) {
        box->SetCenter(engine::Vector3::zero);
        // A unit box under a scale of (2, 1, 1) fills the same space as a box of size (2, 1, 1) on
        // an unscaled object.
        box->SetSize(scale);
    }
}

}  // namespace Vexa
