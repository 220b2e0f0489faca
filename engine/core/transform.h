#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

enum class Space { World = 0, Self = 1 };

class TransformChanges;

// Position, rotation and scale of a GameObject in its parent's space, and the hierarchy. World
// values are cached and recomputed on demand after any change above them.
class Transform final : public Component {
public:
    // --- local pose ---
    const Vector3& LocalPosition() const { return localPosition_; }
    const Quaternion& LocalRotation() const { return localRotation_; }
    const Vector3& LocalScale() const { return localScale_; }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& r);
    void SetLocalScale(const Vector3& s);
    Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }
    void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& r);

    // --- world pose ---
    Vector3 Position() const;
    Quaternion Rotation() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& r);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& r);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
    // The world scale, ignoring any skew from rotated, non-uniformly scaled parents.
    Vector3 LossyScale() const;
    const Matrix4x4& LocalToWorldMatrix() const;
    Matrix4x4 WorldToLocalMatrix() const { return LocalToWorldMatrix().Inverse(); }

    Vector3 Forward() const { return Rotation() * Vector3::forward; }
    Vector3 Right() const { return Rotation() * Vector3::right; }
    Vector3 Up() const { return Rotation() * Vector3::up; }
    // Turns the object so that the named axis points along `direction`.
    void SetForward(const Vector3& direction);
    void SetRight(const Vector3& direction);
    void SetUp(const Vector3& direction);

    // --- moving ---
    void Translate(const Vector3& translation, Space relativeTo = Space::Self);
    void Rotate(const Vector3& eulers, Space relativeTo = Space::Self);
    void Rotate(const Vector3& axis, float angle, Space relativeTo = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float angle);
    void LookAt(const Vector3& worldPoint, const Vector3& worldUp = Vector3::up);
    void LookAt(const Transform& target, const Vector3& worldUp = Vector3::up);

    // --- between spaces ---
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const;  // rotation only
    Vector3 TransformVector(const Vector3& v) const;     // rotation and scale
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 InverseTransformDirection(const Vector3& d) const;
    Vector3 InverseTransformVector(const Vector3& v) const;

    // --- hierarchy ---
    Transform* Parent() const { return parent_; }
    // With worldPositionStays the world pose is kept and the local pose recomputed; without, the
    // local pose is kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& Root();
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& Children() const { return children_; }
    // A direct child by name, or a descendant by a path such as "Arm/Hand".
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform& other) const;  // true for itself too
    void DetachChildren();
    // Slash-separated names from the root down to this object.
    std::string Path() const;

    // Raised to true by any change to the world pose; cleared by whoever consumes it.
    bool HasChanged() const { return hasChanged_; }
    void SetHasChanged(bool changed) { hasChanged_ = changed; }
    // Increases whenever the world pose changes; systems compare it to what they last synced.
    std::uint64_t Version() const { return version_; }
    // Increases whenever any transform gets a new Version(), so a system holding
    // the count from its last look knows at once whether it must look again.
    static std::uint64_t ChangeCount();

    ~Transform() override;

private:
    friend class GameObject;
    friend class World;
    friend class TransformChanges;
    void Invalidate();
    void Refresh() const;
    void RemoveChild(Transform* child);

    Vector3 localPosition_ = Vector3::zero;
    Quaternion localRotation_ = Quaternion::identity;
    Vector3 localScale_ = Vector3::one;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    mutable bool dirty_ = true;
    mutable Matrix4x4 localToWorld_ = Matrix4x4::identity;
    mutable Vector3 worldPosition_ = Vector3::zero;
    mutable Quaternion worldRotation_ = Quaternion::identity;
    mutable Vector3 lossyScale_ = Vector3::one;
    bool hasChanged_ = true;
    bool listed_ = false;  // on watch_'s list of changed transforms
    std::uint64_t version_ = 1;
    TransformChanges* watch_ = nullptr;
    std::uint32_t watchIndex_ = 0;  // place in watch_'s list of watched transforms
    std::uint32_t watchKey_ = 0;    // what watch_'s owner knows it by
};

// The transforms one system follows, and which of them changed since it last looked. The first
// change to a watched transform (or above it) after each look puts it on the list once, so the
// system visits what moved instead of everything it follows. A transform may be watched by one
// list; it leaves the list when it is destroyed, and the list lets go of all of them when it goes.
class TransformChanges {
public:
    TransformChanges() = default;
    TransformChanges(const TransformChanges&) = delete;
    TransformChanges& operator=(const TransformChanges&) = delete;
    ~TransformChanges();

    // Follows `t` from now on; it counts as changed until the next look. `key` is the owner's
    // own name for it (where it keeps what the transform carries), handed back by KeyOf and,
    // once the transform is destroyed, by TakeReleased.
    void Watch(Transform& t, std::uint32_t key = 0);
    bool Watches(const Transform& t) const { return t.watch_ == this; }
    std::uint32_t KeyOf(const Transform& t) const { return t.watchKey_; }
    // The keys of the watched transforms destroyed since the last call (replacing `out`'s
    // contents).
    void TakeReleased(std::vector<std::uint32_t>& out) {
        out.clear();
        out.swap(released_);
    }
    // Hands over the transforms changed since the last look (replacing `out`'s contents, whose
    // room the list reuses next time). Each is brought up to date, so any later change to it
    // lists it again.
    void TakeChanged(std::vector<Transform*>& out);
    bool Empty() const { return changed_.empty(); }

private:
    friend class Transform;
    void List(Transform& t) {
        t.listed_ = true;
        changed_.push_back(&t);
    }
    void Remove(Transform& t);

    std::vector<Transform*> watched_;
    std::vector<Transform*> changed_;
    std::vector<std::uint32_t> released_;
};

}  // namespace engine
