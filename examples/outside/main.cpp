// Drops a ball onto a floor in a scene written here, and checks that the framework's and the
// game's components are there to be named by scene data.
#include <iostream>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/type_registry.h"

int main() {
    // Types register themselves as their libraries load; one missing means an archive was not
    // linked whole.
    for (const char* type : {"Rigidbody", "InputBridge", "Grabbable", "VRGameManager"}) {
        if (!engine::TypeRegistry::Get().Find(type)) {
            std::cerr << "outside: no type " << type << " registered\n";
            return 1;
        }
    }

    engine::World world;
    world.MakeCurrent();
    const engine::Scene scene = engine::SceneManager::Of(world).LoadFromText(R"({
      "name": "Outside", "objects": [
        {"name": "Floor", "static": true, "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "size": [4, 1, 4]}]},
        {"name": "Ball", "position": [0, 2, 0],
         "components": [{"type": "Rigidbody", "mass": 1}, {"type": "SphereCollider", "radius": 0.1}]}
      ]})",
                                                                             "outside.json");
    if (!scene.IsValid()) {
        std::cerr << "outside: the scene did not load\n";
        return 1;
    }
    for (int frame = 0; frame < 144; ++frame) world.Step(1.0f / 72.0f);

    const engine::GameObject* ball = engine::GameObject::Find("Ball");
    const float height = ball ? ball->transform().Position().y : -1.0f;
    std::cout << "the ball rests at " << height << " m\n";
    // At rest on the floor: its centre one radius above it.
    return height > 0.05f && height < 0.15f ? 0 : 1;
}
