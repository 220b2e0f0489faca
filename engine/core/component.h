#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class GameObject;
class Transform;
class World;
struct TypeInfo;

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
    int executionOrder_ = 0;
};

}  // namespace engine
