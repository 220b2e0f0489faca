#pragma once

// Small builders for the animation tests: clips and controllers made in code and owned by the
// world's content, and a chain of bones in one line.

#include <memory>
#include <string>
#include <utility>

#include "engine/animation/animator.h"
#include "engine/scene/content.h"
#include "engine/testing/test_world.h"

namespace engine::testing {

template <class T, class... A>
T* AddAsset(World& world, A&&... args) {
    auto asset = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = asset.get();
    Content::Of(world).AddAsset(std::move(asset));
    return raw;
}

// A clip that holds one local position on `path` for its whole length.
inline AnimationClip* HoldClip(World& world, const std::string& name, const std::string& path,
                               const Vector3& position, float length = 1.0f,
                               WrapMode wrap = WrapMode::Loop) {
    auto* clip = AddAsset<AnimationClip>(world, name);
    clip->length = length;
    clip->wrapMode = wrap;
    clip->AddCurve(path, CurveProperty::LocalPosition).Key(0.0f, position).Key(length, position);
    return clip;
}

inline AnimatorState& AddState(AnimatorControllerLayer& layer, const std::string& name,
                               AnimationClip* clip) {
    AnimatorState& s = layer.stateMachine.states.emplace_back();
    s.name = name;
    if (clip) {
        s.motion.kind = Motion::Kind::Clip;
        s.motion.clip = Ref<AnimationClip>(clip);
    }
    return s;
}

inline AnimatorControllerLayer& AddLayer(AnimatorController& c, const std::string& name,
                                         float weight = 1.0f) {
    AnimatorControllerLayer& l = c.layers.emplace_back();
    l.name = name;
    l.defaultWeight = weight;
    return l;
}

inline void AddParameter(AnimatorController& c, const std::string& name,
                         AnimatorControllerParameterType type) {
    AnimatorControllerParameter p;
    p.name = name;
    p.type = type;
    c.parameters.push_back(p);
}

// A root with a child, grandchild, ... each `length` below the last (the names given in order).
inline GameObject* Chain(TestWorld& world, std::initializer_list<const char*> names,
                         const Vector3& step) {
    GameObject* root = nullptr;
    GameObject* last = nullptr;
    for (const char* name : names) {
        GameObject* go = world.Spawn(name);
        if (last) {
            go->transform().SetParent(&last->transform(), false);
            go->transform().SetLocalPosition(step);
        } else {
            root = go;
        }
        last = go;
    }
    return root;
}

}  // namespace engine::testing
