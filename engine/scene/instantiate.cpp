#include "engine/scene/instantiate.h"

#include <cstddef>
#include <unordered_map>

#include "engine/core/debug.h"
#include "engine/core/world.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/type_registry.h"

namespace engine {

namespace {

class BranchMap final : public CloneMap {
public:
    Object* Map(Object* original) const override {
        if (!original) return nullptr;
        auto it = copies_.find(original);
        return it == copies_.end() ? original : it->second;
    }
    void Add(const Object* original, Object* copy) { copies_[original] = copy; }

private:
    std::unordered_map<const Object*, Object*> copies_;
};

struct ClonePair {
    const Component* original;
    Component* copy;
};

GameObject* CloneObject(World& world, const GameObject& original, Transform* parent, int scene,
                        bool prototype, BranchMap& map, std::vector<ClonePair>& pairs,
                        std::vector<std::pair<GameObject*, bool>>& activity) {
    GameObject* go = prototype ? world.CreatePrototype(original.Name())
                               : world.CreateGameObject(original.Name(), scene);
    if (parent) go->transform().SetParent(parent, false);
    const Transform& from = original.transform();
    go->transform().SetLocalPositionAndRotation(from.LocalPosition(), from.LocalRotation());
    go->transform().SetLocalScale(from.LocalScale());
    go->SetTag(original.Tag());
    go->SetLayer(original.Layer());
    go->SetStatic(original.IsStatic());
    map.Add(&original, go);
    map.Add(&from, &go->transform());
    for (const auto& c : original.Components()) {
        if (!c->Alive() || c.get() == &from) continue;
        const TypeInfo* type = c->Type();
        if (!type || !type->create) {
            Debug::LogWarning(Format("'{0}': a component of an unregistered type was not copied",
                                     original.transform().Path()),
                              &original);
            continue;
        }
        Component* copy = go->AddComponent(type->create(), type->callbacks, type->type);
        map.Add(c.get(), copy);
        pairs.push_back({c.get(), copy});
    }
    for (Transform* child : from.Children()) {
        if (!child->gameObject().Alive()) continue;
        CloneObject(world, child->gameObject(), &go->transform(), scene, prototype, map, pairs,
                    activity);
    }
    if (!original.ActiveSelf()) activity.emplace_back(go, false);
    return go;
}

}  // namespace

namespace detail {

GameObject* CloneBranch(World& world, const GameObject& original, int sceneHandle, bool prototype,
                        const std::string& rootName) {
    BranchMap map;
    std::vector<ClonePair> pairs;
    std::vector<std::pair<GameObject*, bool>> activity;
    GameObject* root =
        CloneObject(world, original, nullptr, sceneHandle, prototype, map, pairs, activity);
    root->SetName(rootName);
    for (const ClonePair& p : pairs) {
        for (const TypeInfo* t = p.copy->Type(); t; t = t->Base()) {
            if (!t->cast || t->fields.empty()) continue;
            const void* source = t->cast(const_cast<Component*>(p.original));
            void* target = t->cast(p.copy);
            if (!source || !target) continue;
            for (const auto& f : t->fields) f.copy(source, target, map);
        }
    }
    for (auto& [go, active] : activity) go->SetActive(active);
    return root;
}

Component* Counterpart(const GameObject& original, const GameObject& clone,
                       const Component& component) {
    // Walk the same child indices and component position down the copy.
    std::vector<int> route;
    for (const Transform* t = &component.transform(); t && t != &original.transform();
         t = t->Parent())
        route.push_back(t->GetSiblingIndex());
    const Transform* t = &clone.transform();
    for (auto it = route.rbegin(); it != route.rend() && t; ++it) t = t->GetChild(*it);
    if (!t) return nullptr;
    const auto& from = component.gameObject().Components();
    int index = 0;
    for (const auto& c : from) {
        if (c.get() == &component) break;
        if (c->Alive() && c->Type() == component.Type()) ++index;
    }
    for (const auto& c : t->gameObject().Components()) {
        if (c->Alive() && c->Type() == component.Type() && index-- == 0) return c.get();
    }
    return nullptr;
}

}  // namespace detail

namespace {

// Remembers that the world's ceiling was reported, so a runaway spawner logs once, not once a
// call.
class InstantiateCeiling final : public WorldSystem {
public:
    using WorldSystem::WorldSystem;
    bool reported = false;
};

bool WithinCeiling(World& world, const GameObject& original) {
    InstantiateCeiling& ceiling = world.System<InstantiateCeiling>();
    const std::size_t held = world.Objects().size();
    const std::size_t adding = detail::MeasureBranch(original).objects;
    if (held <= kMaxObjectsPerWorld && adding <= kMaxObjectsPerWorld - held) {
        ceiling.reported = false;
        return true;
    }
    if (!ceiling.reported) {
        ceiling.reported = true;
        Debug::LogError(Format("Instantiate: '{0}' was not copied: the world holds {1} objects "
                               "and may hold at most {2}; is something copying itself?",
                               original.Name(), held, kMaxObjectsPerWorld),
                        &original);
    }
    return false;
}

GameObject* InstantiateImpl(const GameObject& original, Transform* parent, const Vector3* position,
                            const Quaternion* rotation, bool keepWorldPose) {
    if (!original.Alive()) return nullptr;
    World& world = original.world();
    if (!WithinCeiling(world, original)) return nullptr;
    world.BeginBatch();
    GameObject* clone = nullptr;
    try {
        clone = detail::CloneBranch(world, original, world.ActiveScene(), false,
                                    original.Name() + "(Clone)");
        Transform& t = clone->transform();
        if (parent) t.SetParent(parent, false);
        if (position && rotation) {
            t.SetPositionAndRotation(*position, *rotation);
        } else if (keepWorldPose) {
            t.SetPositionAndRotation(original.transform().Position(),
                                     original.transform().Rotation());
        }
    } catch (...) {
        world.EndBatch();
        throw;
    }
    world.EndBatch();
    return clone;
}

}  // namespace

GameObject* Instantiate(const GameObject& original) {
    return InstantiateImpl(original, nullptr, nullptr, nullptr, true);
}

GameObject* Instantiate(const GameObject& original, Transform* parent,
                        bool instantiateInWorldSpace) {
    return InstantiateImpl(original, parent, nullptr, nullptr, instantiateInWorldSpace || !parent);
}

GameObject* Instantiate(const GameObject& original, const Vector3& position,
                        const Quaternion& rotation, Transform* parent) {
    return InstantiateImpl(original, parent, &position, &rotation, false);
}

}  // namespace engine
