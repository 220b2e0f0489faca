#pragma once

// Small builders shared by the physics tests: a world stepping physics once per frame, and
// objects with a shape in one line.

#include <string>

#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/testing/test_world.h"

namespace engine::testing {

// One physics step per frame, so step counts and frame counts agree.
class PhysicsTestWorld : public TestWorld {
public:
    explicit PhysicsTestWorld(float stepsPerSecond = 50.0f) : TestWorld(stepsPerSecond) {
        Clock().fixedDeltaTime = 1.0f / stepsPerSecond;
    }
    float Step() const { return Clock().fixedDeltaTime; }

    GameObject* Box(const std::string& name, const Vector3& position,
                    const Vector3& size = Vector3::one, bool body = false) {
        GameObject* go = Spawn(name);
        go->transform().SetPosition(position);
        go->AddComponent<BoxCollider>()->SetSize(size);
        if (body) go->AddComponent<Rigidbody>();
        return go;
    }
    GameObject* Ball(const std::string& name, const Vector3& position, float radius = 0.5f,
                     bool body = true) {
        GameObject* go = Spawn(name);
        go->transform().SetPosition(position);
        go->AddComponent<SphereCollider>()->SetRadius(radius);
        if (body) go->AddComponent<Rigidbody>();
        return go;
    }
    // A wide static floor whose top face is at y = top.
    GameObject* Floor(float top = 0.0f, float size = 50.0f) {
        return Box("Floor", {0.0f, top - 0.5f, 0.0f}, {size, 1.0f, size});
    }
};

}  // namespace engine::testing
