#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {

class Animator;
class RigBuilder;

// The frame's animation phase: every enabled animator advances and writes its pose (and runs its
// IK pass), then the rig builders move their constraints' bones, then the clip events of the
// frame are called, animator by animator in time order. Poses are written before LateUpdate, and
// a transform written here moves its body before the next physics step.
class AnimationSystem final : public WorldSystem {
public:
    explicit AnimationSystem(World& world) : WorldSystem(world) {}
    static AnimationSystem& Of(World& world) { return world.System<AnimationSystem>(); }

    void Add(Animator& animator);
    void Remove(Animator& animator);
    void Add(RigBuilder& rig);
    void Remove(RigBuilder& rig);
    int AnimatorCount() const { return static_cast<int>(animators_.size()); }

    void OnAnimate() override;

private:
    std::vector<Ref<Animator>> animators_;
    std::vector<Ref<RigBuilder>> rigs_;
    // Walked instead of the lists, so callbacks can add and remove animators.
    std::vector<Ref<Animator>> animatorWalk_;
    std::vector<Ref<RigBuilder>> rigWalk_;
};

}  // namespace engine
