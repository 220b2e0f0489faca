/*
 * Looks up states, parameters and layers by name and turns the parameter names written in a
 * controller into indices. The lookups are linear scans that return the first match, so a
 * duplicate name hides the later entry, and -1 when nothing matches. Prepare has to run again
 * after parameters, conditions or blend trees are edited, because the stored indices and the child
 * order go stale.
 */
#include "engine/animation/animator_controller.h"

#include <algorithm>

#include "engine/scene/type_registry.h"

namespace engine {

int AnimatorStateMachine::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

int AnimatorController::FindLayer(std::string_view name) const {
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (layers[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

void AnimatorController::Prepare() {
    // An empty name gives -1 without a search, so a field left unset cannot bind to a parameter
    // whose own name is empty. An unknown name also gives -1, so the index does not tell the two
    // cases apart.
    auto resolve = [this](const std::string& name) {
        return name.empty() ? -1 : FindParameter(name);
    };
    auto prepareTransitions = [&](std::vector<AnimatorStateTransition>& transitions) {
        for (auto& t : transitions) {
            for (auto& c : t.conditions) c.parameterIndex = resolve(c.parameter);
        }
    };
    for (auto& layer : layers) {
        prepareTransitions(layer.stateMachine.anyStateTransitions);
        for (auto& state : layer.stateMachine.states) {
            state.speedParameterIndex = resolve(state.speedParameter);
            state.motion.blendParameterIndex = resolve(state.motion.blendParameter);
            state.motion.blendParameterYIndex = resolve(state.motion.blendParameterY);
            if (state.motion.kind == Motion::Kind::Blend1D) {
                // Reorders the controller's own children, so a child index noted before the call
                // may name another clip afterwards: thresholds 1, 0, 0.5 become 0, 0.5, 1. Being
                // stable, it keeps equal thresholds in their given order.
                std::stable_sort(state.motion.children.begin(), state.motion.children.end(),
                                 [](const ChildMotion& a, const ChildMotion& b) {
                                     return a.threshold < b.threshold;
                                 });
            }
            prepareTransitions(state.transitions);
        }
    }
}

std::vector<const AnimationClip*> AnimatorController::Clips() const {
    std::vector<const AnimationClip*> clips;
    auto add = [&](const AnimationClip* c) {
        // Null clips are skipped, so states without a clip add nothing.
        if (c && std::find(clips.begin(), clips.end(), c) == clips.end()) clips.push_back(c);
    };
    for (const auto& layer : layers) {
        for (const auto& state : layer.stateMachine.states) {
            add(state.motion.clip.Get());
            for (const auto& child : state.motion.children) add(child.clip.Get());
        }
    }
    return clips;
}

VEXA_ENUM(AnimatorControllerParameterType, {"Float", 1}, {"Int", 3}, {"Bool", 4}, {"Trigger", 9});
VEXA_ENUM(AnimatorConditionMode, {"If", 1}, {"IfNot", 2}, {"Greater", 3}, {"Less", 4},
          {"Equals", 6}, {"NotEqual", 7});
VEXA_ENUM(AnimatorLayerBlendingMode, {"Override", 0}, {"Additive", 1});
VEXA_ENUM(WrapMode, {"Once", 0}, {"Loop", 1});

}  // namespace engine
