#pragma once

#include <memory>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/vector3.h"

namespace engine {
class Collider;
class Material;
class Mesh;
class Transform;
}  // namespace engine

namespace Vexa {

// Makes this object's collider ignore every listed collider that exists and is enabled.
class IgnoreColliders : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::Collider>> CollidersToIgnore;
    void Start() override;
};

// Keeps a ragdoll's colliders from colliding with the player's collider.
class RagdollHelper : public engine::Behaviour {
public:
    void Start() override;
};

// An editor-only marker: at run time it says so and removes its object.
class DestroyIfPlayMode : public engine::Behaviour {
public:
    void Start() override;
};

class DestroyObjectWithDelay : public engine::Behaviour {
public:
    float DestroySeconds = 0.0f;
    void Start() override;
};

// Spins the object about its own axes.
class RotateObject : public engine::Behaviour {
public:
    engine::Vector3 RotationAxis = engine::Vector3::up;
    float RotateSpeed = 10.0f;  // degrees per second
    void Update() override;
};

// Turns the object towards a target, blended or at once, in the frame and/or late in it.
class LookAtTransform : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> LookAt;
    bool UseLerp = true;
    float Speed = 20.0f;  // blend rate, per second
    bool UseUpdate = false;
    bool UseLateUpdate = true;

    void Update() override;
    void LateUpdate() override;

private:
    void Turn();
};

// Merges the meshes of its children into one mesh on itself at the first frame.
class StaticBatch : public engine::Behaviour {
public:
    engine::Ref<engine::Material> CombineMaterial;
    void Start() override;
    ~StaticBatch() override;

private:
    std::unique_ptr<engine::Mesh> combined_;
};

// A scene-editing tool, not a run-time component: applied to an object, it gives it a scale of
// 1 by moving its mesh and renderer to a child "Renderer" that keeps the old scale, and sizes its
// box collider to match. Nothing happens in play; editors and tests call Apply.
class FixNonUniformScale : public engine::Behaviour {
public:
    void Apply();
};

}  // namespace Vexa
