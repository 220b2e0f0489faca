#pragma once

#include <cstddef>

#include "engine/core/game_object.h"
#include "engine/math/math.h"

namespace engine {

// The most objects a world holds for Instantiate to add more: a template that copies itself
// from a repeating routine doubles every time, and would otherwise grow until memory ran out.
// Objects destroyed this frame count until the sweep at its end frees them.
inline constexpr std::size_t kMaxObjectsPerWorld = 100'000;

// Copies an object (a template's prototype or a live object) with its children, components and
// registered fields; references into the copied branch point at the copy. The copy's root is
// named "<name>(Clone)", lies in the active scene (or under `parent`), and is awake on return.
// Returns nullptr, copying nothing, when the copy would take the world past
// kMaxObjectsPerWorld; the first such refusal after a successful copy logs an error.
GameObject* Instantiate(const GameObject& original);
GameObject* Instantiate(const GameObject& original, Transform* parent,
                        bool instantiateInWorldSpace = false);
GameObject* Instantiate(const GameObject& original, const Vector3& position,
                        const Quaternion& rotation, Transform* parent = nullptr);

// Copies the component's object and returns the matching component of the copy.
template <class T>
T* Instantiate(const T& component, const Vector3& position, const Quaternion& rotation,
               Transform* parent = nullptr);
template <class T>
T* Instantiate(const T& component, Transform* parent = nullptr);

namespace detail {
// The component of `clone` that stands where `component` stands in `original`.
Component* Counterpart(const GameObject& original, const GameObject& clone,
                       const Component& component);
}  // namespace detail

template <class T>
T* Instantiate(const T& component, const Vector3& position, const Quaternion& rotation,
               Transform* parent) {
    const GameObject& original = component.gameObject();
    GameObject* clone = Instantiate(original, position, rotation, parent);
    return clone ? dynamic_cast<T*>(detail::Counterpart(original, *clone, component)) : nullptr;
}

template <class T>
T* Instantiate(const T& component, Transform* parent) {
    const GameObject& original = component.gameObject();
    GameObject* clone = Instantiate(original, parent);
    return clone ? dynamic_cast<T*>(detail::Counterpart(original, *clone, component)) : nullptr;
}

}  // namespace engine
