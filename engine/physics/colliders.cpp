/*
 * Turns the settings of box, sphere, capsule and mesh colliders into scaled geometry and keeps the
 * physics world informed of changes. Attaching hands a collider to its world; later setters and
 * enabling go through ColliderChanged, disabling and destruction through Detach, each guarded by
 * state_.world because a collider may have none. ClosestPoint and Raycast call Sync before reading
 * simulated state, so edits made since the last step count. The shape classes differ mainly in
 * Geometry(), which reads the transform's scale afresh on each call.
 */
#include <algorithm>

#include "engine/core/debug.h"
#include "engine/physics/physics_internal.h"

namespace engine {

using namespace detail;

namespace {

float MaxAbs(float a, float b) {
    return std::max(Mathf::Abs(a), Mathf::Abs(b));
}

// Keeps extents positive under a mirroring scale: size (1, 2, 1) with scale (-2, 1, 1) gives (2,
// 2, 1).
Vector3 AbsScaled(const Vector3& v, const Vector3& scale) {
    const Vector3 s = Vector3::Scale(v, scale);
    return {Mathf::Abs(s.x), Mathf::Abs(s.y), Mathf::Abs(s.z)};
}

}  // namespace

// --- Collider ---------------------------------------------------------------------------------

Collider::Collider() = default;

Collider::~Collider() {
    if (state_.world) state_.world->Detach(*this, true);
}

void Collider::OnAttached() {
    // A prototype's collider returns before it joins a world, so it takes no part in physics.
    if (gameObject().IsPrototype()) return;
    PhysicsWorld::Of(world()).Attach(*this);
}

void Collider::OnEnable() {
    if (state_.world) state_.world->ColliderChanged(*this);
}

// The one caller that passes false: the collider still exists and may come back through OnEnable,
// which doesn't attach it again.
void Collider::OnDisable() {
    if (state_.world) state_.world->Detach(*this, false);
}

void Collider::OnMarkedDestroyed() {
    if (state_.world) state_.world->Detach(*this, true);
}

void Collider::SetIsTrigger(bool isTrigger) {
    if (isTrigger_ == isTrigger) return;
    isTrigger_ = isTrigger;
    if (state_.world) state_.world->ColliderChanged(*this);
}

void Collider::ShapeChanged() {
    // Marked before the notice goes out, and marked even when there is no world yet to tell.
    state_.shapeDirty = true;
    if (state_.world) state_.world->ColliderChanged(*this);
}

Rigidbody* Collider::AttachedRigidbody() const {
    // A controller's collider has no body, even if a Rigidbody sits on its object or above it.
    if (state_.isController || !Alive()) return nullptr;
    // The walk starts at the collider's own object. A disabled or destroyed body is passed over
    // and the search goes on upwards. Nothing is cached, so a call costs a cast for each component
    // on the way.
    for (const Transform* t = &transform(); t; t = t->Parent()) {
        for (const auto& component : t->gameObject().Components()) {
            auto* rb = dynamic_cast<Rigidbody*>(component.get());
            if (rb && rb->Alive() && rb->IsActiveAndEnabled()) return rb;
        }
    }
    return nullptr;
}

Bounds Collider::bounds() const {
    if (!IsActiveAndEnabled()) return Bounds();
    const ColliderGeometry g = Geometry();
    // An enabled but empty shape still tells where it is: a box of no size at the shape's
    // position, not at the origin.
    if (ShapeIsEmpty(g)) return Bounds(ShapeFrame(transform(), g).position, Vector3::zero);
    return ShapeBounds(g, ShapeFrame(transform(), g));
}

Vector3 Collider::ClosestPoint(const Vector3& position) const {
    if (state_.world) state_.world->Sync();
    // Geometry and frame must come from the same source: both from the simulation, or both from
    // the transform as it is now.
    const ColliderGeometry g = state_.inSimulation ? state_.geometry : Geometry();
    if (ShapeIsEmpty(g)) return position;
    const Pose frame = state_.world && state_.inSimulation
                           ? PhysicsQueries::ColliderWorldFrame(*this)
                           : ShapeFrame(transform(), g);
    // Into the shape's own frame: the offset is taken first, then the rotation undone. The return
    // below goes the opposite way.
    const Vector3 local = Quaternion::Inverse(frame.rotation) * (position - frame.position);
    bool inside = false;
    const Vector3 q = ClosestPointShape(g, state_, local, inside);
    if (inside) return position;
    return frame.position + frame.rotation * q;
}

Vector3 Collider::ClosestPointOnBounds(const Vector3& position) const {
    return bounds().ClosestPoint(position);
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    if (!state_.world) return false;
    state_.world->Sync();
    if (!state_.inSimulation || ray.direction == Vector3::zero) return false;
    // Filled aside, so that a miss leaves the caller's `hit` untouched.
    RaycastHit result;
    if (!PhysicsQueries::RayCollider(*this, ray.origin, ray.direction,
                                     std::min(maxDistance, kMaxRayLength), result))
        return false;
    PhysicsQueries::FillHit(result, const_cast<Collider&>(*this));
    hit = std::move(result);
    return true;
}

// --- the shapes -------------------------------------------------------------------------------

void BoxCollider::SetCenter(const Vector3& center) {
    center_ = center;
    ShapeChanged();
}

void BoxCollider::SetSize(const Vector3& size) {
    size_ = size;
    ShapeChanged();
}

ColliderGeometry BoxCollider::Geometry() const {
    const Vector3 scale = transform().LossyScale();
    ColliderGeometry g;
    g.kind = ColliderGeometry::Kind::Box;
    g.center = Vector3::Scale(center_, scale);
    g.halfExtents = AbsScaled(size_, scale) * 0.5f;
    return g;
}

void SphereCollider::SetCenter(const Vector3& center) {
    center_ = center;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

ColliderGeometry SphereCollider::Geometry() const {
    const Vector3 scale = transform().LossyScale();
    ColliderGeometry g;
    g.kind = ColliderGeometry::Kind::Sphere;
    g.center = Vector3::Scale(center_, scale);
    // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 with scale
    // (1, -3, 2) gives 1.5.
    g.radius = Mathf::Abs(radius_) * std::max(MaxAbs(scale.x, scale.y), Mathf::Abs(scale.z));
    return g;
}

void CapsuleCollider::SetCenter(const Vector3& center) {
    center_ = center;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    height_ = height;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int direction) {
    direction_ = std::clamp(direction, 0, 2);
    ShapeChanged();
}

ColliderGeometry CapsuleCollider::Geometry() const {
    const Vector3 scale = transform().LossyScale();
    // Keeps the index into `scale` within its three components, whatever direction_ holds.
    const int axis = std::clamp(direction_, 0, 2);
    const float along = Mathf::Abs(scale[axis]);
    // The other two axes by wrapping round: for axis 1 they are 2 and 0.
    const float across = MaxAbs(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    ColliderGeometry g;
    g.kind = ColliderGeometry::Kind::Capsule;
    g.center = Vector3::Scale(center_, scale);
    g.direction = axis;
    g.radius = Mathf::Abs(radius_) * across;
    // Half of the straight part alone, without the caps. Height 2 and radius 0.5 at unit scale
    // give 1 - 0.5 = 0.5; height 0.5 would give -0.25 and becomes 0, which leaves a sphere.
    g.halfHeight = std::max(0.0f, Mathf::Abs(height_) * along * 0.5f - g.radius);
    return g;
}

void MeshCollider::SetSharedMesh(const Ref<Mesh>& mesh) {
    mesh_ = mesh;
    ShapeChanged();
}

void MeshCollider::SetConvex(bool convex) {
    if (convex_ == convex) return;
    convex_ = convex;
    // Holds the rule that a trigger mesh is convex from this side; SetIsTrigger holds it from the
    // other.
    if (!convex && IsTrigger()) {
        Debug::LogWarning(
            Format("'{0}': a trigger mesh collider must be convex; it stays convex.", Name()),
            this);
        convex_ = true;
    }
    ShapeChanged();
}

void MeshCollider::SetIsTrigger(bool isTrigger) {
    if (isTrigger && !convex_) {
        Debug::LogWarning(
            Format("'{0}': a trigger mesh collider must be convex; it is made convex.", Name()),
            this);
        // Made convex before the base class sets the flag, so the world isn't told of a trigger
        // with a triangle mesh. Clearing the trigger later doesn't bring the triangle mesh back.
        convex_ = true;
        ShapeChanged();
    }
    Collider::SetIsTrigger(isTrigger);
}

ColliderGeometry MeshCollider::Geometry() const {
    ColliderGeometry g;
    g.kind = convex_ ? ColliderGeometry::Kind::ConvexMesh : ColliderGeometry::Kind::TriangleMesh;
    g.mesh = mesh_;
    // Passed on with its signs and not applied to the mesh, unlike the box, whose extents are
    // already scaled and positive.
    g.meshScale = transform().LossyScale();
    return g;
}

}  // namespace engine
