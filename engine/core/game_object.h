#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace engine {

class World;

// The unit of a scene: a name, a tag, a layer, an active flag, a Transform and components.
class GameObject final : public Object {
public:
    // A new, active root object in the current world's active scene.
    static GameObject* Create(std::string name = "New Game Object");
    // The first active object with this name, or the object at a slash-separated path from a root.
    static GameObject* Find(std::string_view nameOrPath);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    Transform& transform() const { return *transform_; }
    World& world() const { return *world_; }

    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    void SetLayer(int layer);
    bool IsStatic() const { return static_; }
    void SetStatic(bool isStatic) { static_ = isStatic; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_ && Alive(); }
    // Activating runs Awake (first time) and OnEnable on the behaviours that become live;
    // deactivating runs OnDisable and stops their routines.
    void SetActive(bool active);

    // The scene this object belongs to (its root's scene).
    int SceneHandle() const;

    // Adds a new component of type T: Awake and OnEnable run before the call returns when the
    // object is active (unless the world is in the middle of building objects from data).
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = component.get();
        Attach(std::move(component), CallbacksOf<T>(), typeid(T));
        return raw;
    }
    // Adds a component made elsewhere (the type registry's factories).
    Component* AddComponent(std::unique_ptr<Component> component, std::uint32_t callbacks,
                            std::type_index type) {
        Component* raw = component.get();
        Attach(std::move(component), callbacks, type);
        return raw;
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (!c->Alive()) continue;
            if (auto* t = c->template As<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components_) {
            if (!c->Alive()) continue;
            if (auto* t = c->template As<T>()) out.push_back(t);
        }
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        GetComponents(out);
        return out;
    }
    // Depth first, this object included; inactive objects only with includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform_->Children()) {
            if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!Alive() || (!includeInactive && !ActiveInHierarchy())) return;
        GetComponents(out);
        for (Transform* child : transform_->Children()) {
            child->gameObject().GetComponentsInChildren(out, includeInactive);
        }
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren(out, includeInactive);
        return out;
    }
    // This object, then its parents upwards.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const Transform* t = transform_; t; t = t->Parent()) {
            const GameObject& go = t->gameObject();
            if (!includeInactive && !go.ActiveInHierarchy()) continue;
            if (T* found = go.GetComponent<T>()) return found;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const Transform* t = transform_; t; t = t->Parent()) {
            const GameObject& go = t->gameObject();
            if (!includeInactive && !go.ActiveInHierarchy()) continue;
            go.GetComponents(out);
        }
        return out;
    }

    // Every component, the Transform first, including those destroyed this frame.
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    // Counts the changes to Components() (additions and removals); World::ComponentChanges counts
    // them over all the world's objects. Whoever caches something about an object's components
    // compares these to see it still holds.
    std::uint64_t ComponentChanges() const { return componentChanges_; }

    // Objects held by the world as templates (never awake, never found).
    bool IsPrototype() const { return prototype_; }

    explicit GameObject(World& world, std::string name);
    ~GameObject() override;

private:
    friend class World;
    friend class Transform;
    void Attach(std::unique_ptr<Component> component, std::uint32_t callbacks,
                std::type_index type);
    // Recomputes activeInHierarchy below here after a change, running the transitions.
    void RefreshActive(bool parentActive);
    void NoteComponentsChanged();

    World* world_;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::uint64_t componentChanges_ = 0;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    int scene_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool static_ = false;
    bool prototype_ = false;
};

// --- Component's lookups, through its object ---

inline Transform& Component::transform() const {
    return gameObject_->transform();
}
template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return gameObject_->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return gameObject_->GetComponentInParent<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInParent(bool includeInactive) const {
    return gameObject_->GetComponentsInParent<T>(includeInactive);
}

}  // namespace engine
