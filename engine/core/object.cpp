#include "engine/core/object.h"

#include <atomic>

#include "engine/core/world.h"

namespace engine {

namespace {
// Objects no world owns yet (assets, a component before it is attached) draw from this; their
// numbers start far above any world's, so the two never meet.
std::atomic<std::uint64_t> nextUnownedId{std::uint64_t{1} << 62};
}  // namespace

Object::Object() : id_(++nextUnownedId), handle_(std::make_shared<ObjectHandle>()) {
    handle_->target = this;
}

Object::~Object() {
    handle_->target = nullptr;
}

void Object::Destroy(Object* object, float delaySeconds) {
    if (!object || !object->Alive()) return;
    World* world = nullptr;
    if (auto* go = dynamic_cast<GameObject*>(object)) world = &go->world();
    if (auto* c = dynamic_cast<Component*>(object)) world = &c->world();
    if (!world) world = World::Current();
    if (world) world->Destroy(object, delaySeconds);
}

void Object::DontDestroyOnLoad(Object* object) {
    GameObject* go = dynamic_cast<GameObject*>(object);
    if (auto* c = dynamic_cast<Component*>(object)) go = &c->gameObject();
    if (!go || !go->Alive()) return;
    Transform& root = go->transform().Root();
    go->world().MoveToScene(root.gameObject(), World::kDontDestroyOnLoadScene);
}

}  // namespace engine
