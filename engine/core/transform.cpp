/*
 * Keeps each transform's local pose as the source of truth and derives the world matrix, rotation,
 * scale and position from it on demand. Setters write local values and mark the branch dirty;
 * getters refresh the caches, parents first. World-space setters convert into the parent's space
 * and then take the same route. Reparenting also keeps the scene's root list and the active state
 * in step. A TransformChanges watcher collects the watched transforms that turned dirty and hands
 * them out refreshed.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {

namespace {

// Rotations written by hand or read from data can be slightly off unit length; an all-zero one
// (an unreported device pose, say) would poison everything below, so it reads as identity.
Quaternion Sanitized(const Quaternion& q) {
    const float sqr = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // Written as a negated comparison so that a NaN length fails it too and gives identity. The
    // limit is on the squared length: 1e-12 stands for a length of 1e-6.
    if (!(sqr > 1e-12f)) return Quaternion::identity;
    return Quaternion::Normalize(q);
}

// Goes up once for each transform that turns from clean to dirty, not once per write: two writes
// with no read between them count as one.
std::uint64_t changeCount = 0;  // all worlds run on the main thread

}  // namespace

std::uint64_t Transform::ChangeCount() {
    return changeCount;
}

Transform::~Transform() {
    if (!watch_) return;
    // The key is handed over before Remove, which clears `watch_`; the watcher can then learn what
    // went away without touching the dying transform.
    watch_->released_.push_back(watchKey_);
    watch_->Remove(*this);
}

void Transform::Invalidate() {
    // Invariant: a dirty transform has only dirty descendants, so the walk stops early. A
    // watched transform is refreshed whenever it leaves its list, so a dirty one is on it.
    if (dirty_) {
        // Raised even when the rest is skipped, so a flag cleared between two writes still shows
        // the second one.
        hasChanged_ = true;
        return;
    }
    dirty_ = true;
    hasChanged_ = true;
    ++version_;
    ++changeCount;
    // The `listed_` check keeps a transform from entering the watcher's list twice.
    if (watch_ && !listed_) watch_->List(*this);
    for (Transform* child : children_) child->Invalidate();
}

// Brings the ancestors up to date before itself, so a clean transform never has a dirty ancestor.
// Invalidate's early stop depends on that; clearing `dirty_` without refreshing the parent would
// leave later changes unseen.
void Transform::Refresh() const {
    if (!dirty_) return;
    const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
        parent_->Refresh();
        localToWorld_ = parent_->localToWorld_ * local;
        // Normalised again at each level, so rounding does not build up down a deep hierarchy.
        worldRotation_ = Sanitized(parent_->worldRotation_ * localRotation_);
        // Multiplied per component, without regard to rotation: a parent of (2, 1, 1) and a child
        // of (3, 1, 1) give (6, 1, 1). Under a rotated child with an uneven parent scale this only
        // approximates what the matrix does.
        lossyScale_ = Vector3::Scale(parent_->lossyScale_, localScale_);
    } else {
        localToWorld_ = local;
        worldRotation_ = localRotation_;
        lossyScale_ = localScale_;
    }
    worldPosition_ = localToWorld_.GetPosition();
    dirty_ = false;
}

// Values are not compared with the old ones, so writing the same position again still counts as a
// change.
void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    Invalidate();
}

void Transform::SetLocalRotation(const Quaternion& r) {
    localRotation_ = Sanitized(r);
    Invalidate();
}

void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    Invalidate();
}

// Both values are stored before the single Invalidate, so the branch is walked once.
void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& r) {
    localPosition_ = p;
    localRotation_ = Sanitized(r);
    Invalidate();
}

Vector3 Transform::Position() const {
    Refresh();
    return worldPosition_;
}

Quaternion Transform::Rotation() const {
    Refresh();
    return worldRotation_;
}

Vector3 Transform::LossyScale() const {
    Refresh();
    return lossyScale_;
}

// The reference points at the cache, whose contents change at a later refresh; copy the matrix to
// keep it across writes.
const Matrix4x4& Transform::LocalToWorldMatrix() const {
    Refresh();
    return localToWorld_;
}

// With an unrotated, unscaled parent at (10, 0, 0), a world position of (12, 0, 0) is stored as
// (2, 0, 0). A root has no parent space, so its local values are the world ones.
void Transform::SetPosition(const Vector3& p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const Quaternion& r) {
    // World rotation is parent * local, so the local one is the parent's inverse * world. A root
    // passes `r` on as it is, since SetLocalRotation cleans it up.
    SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->Rotation()) * Sanitized(r) : r);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& r) {
    if (parent_) {
        localPosition_ = parent_->InverseTransformPoint(p);
        localRotation_ = Sanitized(Quaternion::Inverse(parent_->Rotation()) * Sanitized(r));
    } else {
        localPosition_ = p;
        localRotation_ = Sanitized(r);
    }
    Invalidate();
}

void Transform::SetForward(const Vector3& direction) {
    SetRotation(Quaternion::LookRotation(direction));
}

// Built from the world axis and the direction alone, so the roll the transform had before is lost;
// SetUp works the same way.
void Transform::SetRight(const Vector3& direction) {
    SetRotation(Quaternion::FromToRotation(Vector3::right, direction));
}

void Transform::SetUp(const Vector3& direction) {
    SetRotation(Quaternion::FromToRotation(Vector3::up, direction));
}

void Transform::Translate(const Vector3& translation, Space relativeTo) {
    if (relativeTo == Space::World) {
        SetPosition(Position() + translation);
    } else {
        // The offset is turned but not scaled: moving by (0, 0, 1) covers one world unit whatever
        // the object's scale.
        SetPosition(Position() + TransformDirection(translation));
    }
}

void Transform::Rotate(const Vector3& eulers, Space relativeTo) {
    const Quaternion delta = Quaternion::Euler(eulers);
    if (relativeTo == Space::Self) {
        SetLocalRotation(localRotation_ * delta);
    } else {
        const Quaternion world = Rotation();
        // The product reduces to delta * world, a turn about the world axes, as in the axis and
        // angle overload.
        SetRotation(world * (Quaternion::Inverse(world) * delta * world));
    }
}

void Transform::Rotate(const Vector3& axis, float angle, Space relativeTo) {
    if (relativeTo == Space::Self) {
        SetLocalRotation(localRotation_ * Quaternion::AngleAxis(angle, axis));
    } else {
        SetRotation(Quaternion::AngleAxis(angle, axis) * Rotation());
    }
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
    const Quaternion q = Quaternion::AngleAxis(angle, axis);
    // Both arguments are worked out from the old pose before anything is written. A half turn
    // about the up axis through the origin takes (1, 0, 0) to (-1, 0, 0) and turns the object
    // along with it.
    SetPositionAndRotation(point + q * (Position() - point), q * Rotation());
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp) {
    const Vector3 forward = worldPoint - Position();
    // Closer than 1e-5 units there is no usable direction, so the rotation is left alone.
    if (forward.SqrMagnitude() < 1e-10f) return;
    SetRotation(Quaternion::LookRotation(forward, worldUp));
}

void Transform::LookAt(const Transform& target, const Vector3& worldUp) {
    LookAt(target.Position(), worldUp);
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
    return LocalToWorldMatrix().MultiplyPoint3x4(p);
}

// Rotation only, so the length is kept; TransformVector applies scale as well, and TransformPoint
// adds the position on top.
Vector3 Transform::TransformDirection(const Vector3& d) const {
    return Rotation() * d;
}

Vector3 Transform::TransformVector(const Vector3& v) const {
    return LocalToWorldMatrix().MultiplyVector(v);
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return WorldToLocalMatrix().MultiplyPoint3x4(p);
}

Vector3 Transform::InverseTransformDirection(const Vector3& d) const {
    return Quaternion::Inverse(Rotation()) * d;
}

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    return WorldToLocalMatrix().MultiplyVector(v);
}

void Transform::RemoveChild(Transform* child) {
    std::erase(children_, child);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // IsChildOf counts a transform as its own child, so parenting to itself is refused here too.
    if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
    // A doomed object stays in its doomed branch, and nothing live joins one: the sweep frees
    // whole branches.
    if (!gameObject().Alive() || (parent && !parent->gameObject().Alive())) return;
    GameObject& go = gameObject();
    const int scene = go.SceneHandle();
    // The world pose is read while the old parent is still linked; a dirty transform read after
    // the relinking would be refreshed against the new parent.
    const Vector3 worldPos = Position();
    const Quaternion worldRot = Rotation();
    const Vector3 worldScale = LossyScale();

    const bool wasRoot = parent_ == nullptr;
    if (parent_) parent_->RemoveChild(this);
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
        if (wasRoot) go.world().SetRoot(go, false);
    } else {
        // Leaving a parent makes the object a root of the scene it was in, and the handle is set
        // before SetRoot is called.
        go.scene_ = scene;
        go.world().SetRoot(go, true);
    }
    // Without this the local values are kept, and the object moves to wherever they lead under the
    // new parent.
    if (worldPositionStays) {
        if (parent_) {
            localPosition_ = parent_->InverseTransformPoint(worldPos);
            localRotation_ = Sanitized(Quaternion::Inverse(parent_->Rotation()) * worldRot);
            const Vector3 ps = parent_->LossyScale();
            // A world scale of 6 under a parent scale of 2 gives 3; a parent axis scaled to 0
            // gives 0 instead of an infinity that would spread through the branch.
            auto div = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
            localScale_ = {div(worldScale.x, ps.x), div(worldScale.y, ps.y),
                           div(worldScale.z, ps.z)};
        } else {
            localPosition_ = worldPos;
            localRotation_ = worldRot;
            localScale_ = worldScale;
        }
    }
    dirty_ = false;  // force the walk: the whole branch has a new parent
    Invalidate();
    // Comes after the links are in place. A root has no parent to switch it off, so it is treated
    // as being under an active one.
    go.RefreshActive(parent_ ? parent_->gameObject().ActiveInHierarchy() : true);
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

// Walks one name per level: "Arm/Hand" looks for "Arm" among the children, then "Hand" among that
// one's. The first live match is taken with no backtracking, so a second "Arm" is not searched. An
// empty path returns this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* child : current->children_) {
            if (child->gameObject().Alive() && child->gameObject().Name() == name) {
                next = child;
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

int Transform::GetSiblingIndex() const {
    const std::vector<Transform*>* siblings = parent_ ? &parent_->children_ : nullptr;
    if (!siblings) {
        const SceneInfo* scene =
            const_cast<World&>(gameObject().world()).SceneData(gameObject().SceneHandle());
        // A root missing from its scene's list, or without a scene, reports 0.
        if (!scene) return 0;
        for (std::size_t i = 0; i < scene->roots.size(); ++i) {
            if (scene->roots[i] == &gameObject()) return static_cast<int>(i);
        }
        return 0;
    }
    const auto it = std::find(siblings->begin(), siblings->end(), this);
    return static_cast<int>(it - siblings->begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) {
        SceneInfo* scene = gameObject().world().SceneData(gameObject().SceneHandle());
        if (!scene) return;
        auto& roots = scene->roots;
        std::erase(roots, &gameObject());
        // Clamped after the removal, so the list's new size means the last place: with three
        // entries, index 5 becomes 2.
        index = std::clamp(index, 0, static_cast<int>(roots.size()));
        roots.insert(roots.begin() + index, &gameObject());
        return;
    }
    auto& siblings = parent_->children_;
    std::erase(siblings, this);
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    // Larger than a real sibling count; the clamp turns it into the last place.
    SetSiblingIndex(1 << 30);
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == &other) return true;
    }
    return false;
}

void Transform::DetachChildren() {
    // A copy, because SetParent removes each child from `children_` during the loop.
    const auto children = children_;
    for (Transform* child : children) child->SetParent(nullptr, true);
}

// Starts at the root's name, as in "Body/Arm/Hand", whereas Find begins with the children of the
// transform it is called on.
std::string Transform::Path() const {
    std::string path = gameObject().Name();
    for (const Transform* t = parent_; t; t = t->parent_)
        path = t->gameObject().Name() + "/" + path;
    return path;
}

// --- TransformChanges -----------------------------------------------------------------------

TransformChanges::~TransformChanges() {
    // The transforms may outlive the watcher; cleared links keep their later changes and
    // destructors from reaching it.
    for (Transform* t : watched_) {
        t->watch_ = nullptr;
        t->listed_ = false;
    }
}

void TransformChanges::Watch(Transform& t, std::uint32_t key) {
    // Watching again with the same watcher changes nothing: the first key stays.
    if (t.watch_ == this) return;
    if (t.watch_) t.watch_->Remove(t);
    t.watch_ = this;
    t.watchKey_ = key;
    t.watchIndex_ = static_cast<std::uint32_t>(watched_.size());
    watched_.push_back(&t);
    // Whatever it was before, the watcher looks at it once.
    if (!t.listed_) List(t);
}

void TransformChanges::TakeChanged(std::vector<Transform*>& out) {
    out.clear();
    // The swap also gives the caller's emptied storage to `changed_`, so its capacity is used
    // again.
    out.swap(changed_);
    for (Transform* t : out) {
        t->listed_ = false;
        // Leaves the transform clean, so that the next write passes Invalidate's early exit and
        // lists it again.
        t->Refresh();
    }
}

// Fills the gap with the last entry, so the order of `watched_` is not kept: removing A from A, B,
// C leaves C, B, with C's index now 0. If `t` is the last entry it is written onto itself and
// popped.
void TransformChanges::Remove(Transform& t) {
    Transform* last = watched_.back();
    watched_[t.watchIndex_] = last;
    last->watchIndex_ = t.watchIndex_;
    watched_.pop_back();
    if (t.listed_) std::erase(changed_, &t);
    t.watch_ = nullptr;
    t.listed_ = false;
}

}  // namespace engine
