#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/avatar.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/scene/asset.h"

namespace engine {

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct AnimatorControllerParameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;  // also a trigger's initial state
};

// One child of a blend tree: a clip at a threshold (1D) or a position (2D).
struct ChildMotion {
    Ref<AnimationClip> clip;
    float threshold = 0.0f;
    Vector2 position;
};

// What a state plays: one clip, or a blend of clips by one or two float parameters.
struct Motion {
    enum class Kind { None, Clip, Blend1D, Blend2D };
    Kind kind = Kind::None;
    Ref<AnimationClip> clip;       // Kind::Clip
    std::string blendParameter;    // the 1D parameter, or the 2D x
    std::string blendParameterY;   // the 2D y
    int blendParameterIndex = -1;  // resolved by AnimatorController::Prepare
    int blendParameterYIndex = -1;
    std::vector<ChildMotion> children;  // 1D: ascending thresholds
};

enum class AnimatorConditionMode {
    If = 1,
    IfNot = 2,
    Greater = 3,
    Less = 4,
    Equals = 6,
    NotEqual = 7
};

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    std::string parameter;
    float threshold = 0.0f;
    int parameterIndex = -1;  // resolved by AnimatorController::Prepare
};

struct AnimatorStateTransition {
    int destination = -1;                       // a state of the same machine
    std::vector<AnimatorCondition> conditions;  // all must hold
    bool hasExitTime = false;
    float exitTime = 1.0f;  // normalised time of the source; below 1 it is met once per loop
    float duration = 0.0f;  // seconds of the cross-fade
};

struct AnimatorState {
    std::string name;
    Motion motion;
    float speed = 1.0f;
    std::string speedParameter;  // a float multiplying speed, when named
    int speedParameterIndex = -1;
    std::vector<AnimatorStateTransition> transitions;
};

struct AnimatorStateMachine {
    std::vector<AnimatorState> states;
    int defaultState = 0;
    std::vector<AnimatorStateTransition> anyStateTransitions;
    int FindState(std::string_view name) const;
};

enum class AnimatorLayerBlendingMode { Override = 0, Additive = 1 };

struct AnimatorControllerLayer {
    std::string name;
    float defaultWeight = 1.0f;
    Ref<AvatarMask> mask;  // none: the whole skeleton
    AnimatorLayerBlendingMode blendingMode = AnimatorLayerBlendingMode::Override;
    bool iKPass = false;
    AnimatorStateMachine stateMachine;
};

// Parameters and layers of state machines; shared by every animator that plays it.
class AnimatorController final : public Asset {
public:
    AnimatorController() = default;
    explicit AnimatorController(std::string name) { SetName(std::move(name)); }
    const char* KindName() const override { return "AnimatorController"; }

    std::vector<AnimatorControllerParameter> parameters;
    std::vector<AnimatorControllerLayer> layers;

    int FindParameter(std::string_view name) const;
    // Resolves parameter names to indices and orders 1D blend children by threshold. Animators
    // call it when they bind; call it again after editing the controller in code.
    void Prepare();
    int FindLayer(std::string_view name) const;
    // Every clip the controller can play, each once, in the order first met.
    std::vector<const AnimationClip*> Clips() const;
};

}  // namespace engine
