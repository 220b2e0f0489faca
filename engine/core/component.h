#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class GameObject;
class Transform;
class World;
struct TypeInfo;

// The registered types a component's type is (itself and every registered base), as the small
// ids the type registry hands out: a lookup by type compares ids instead of casting each component.
struct TypeIdSet {
    std::vector<std::uint64_t> words;

    bool Contains(int id) const {
        const auto word = static_cast<std::size_t>(id) / 64;
        return id >= 0 && word < words.size() && (words[word] >> (id % 64) & 1u) != 0;
    }
    void Insert(int id) {
        const auto word = static_cast<std::size_t>(id) / 64;
        if (words.size() <= word) words.resize(word + 1);
        words[word] |= std::uint64_t{1} << (id % 64);
    }
};

namespace detail {
// The registry's id of a registered type, -1 for any other; installed by the type registry.
using RegisteredTypeIdLookup = int (*)(std::type_index);
void SetRegisteredTypeIdLookup(RegisteredTypeIdLookup lookup);
int RegisteredTypeId(std::type_index type);

// Registration happens before main, lookups after it, so the id of T never changes once read.
template <class T>
int RegisteredTypeIdOf() {
    static const int id = RegisteredTypeId(typeid(T));
    return id;
}
}  // namespace detail

// Base of everything attached to a GameObject. A component lives exactly as long as its object
// (or until it is destroyed on its own).
class Component : public Object {
public:
    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    World& world() const;

    const std::string& Name() const;
    void SetName(std::string name) override;
    const std::string& Tag() const;
    bool CompareTag(std::string_view tag) const;

    // The registered type, or nullptr for a type that never registered.
    const TypeInfo* Type() const { return type_; }
    // Execution order of this component's type (lower runs first; default 0).
    int ExecutionOrder() const { return executionOrder_; }

    // This component as a T, or nullptr. Registered types answer from their ids; a type the
    // registry doesn't know (an interface, a test's own class) falls back to a cast.
    template <class T>
    T* As() {
        if constexpr (std::same_as<T, Component>) {
            return this;
        } else {
            if constexpr (requires(Component * c) { static_cast<T*>(c); }) {
                const int id = detail::RegisteredTypeIdOf<T>();
                if (id >= 0 && typeIds_)
                    return typeIds_->Contains(id) ? static_cast<T*>(this) : nullptr;
            }
            return dynamic_cast<T*>(this);
        }
    }

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;

protected:
    Component() = default;
    // Called once the component sits on its object (gameObject() is valid), before Awake.
    virtual void OnAttached() {}

private:
    friend class GameObject;
    friend class World;
    GameObject* gameObject_ = nullptr;
    const TypeInfo* type_ = nullptr;
    const TypeIdSet* typeIds_ = nullptr;  // null for a type the registry doesn't know
    int executionOrder_ = 0;
};

}  // namespace engine
