#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animator_controller.h"
#include "engine/animation/avatar.h"
#include "engine/core/behaviour.h"
#include "engine/core/transform.h"

namespace engine {

struct FieldInfo;
struct TypeInfo;

// The state a layer plays, as read by gameplay code.
struct AnimatorStateInfo {
    std::string_view name;  // "" when the layer plays nothing
    std::string_view layerName;
    float normalizedTime = 0.0f;  // whole loops plus the fraction of the current one
    float length = 0.0f;          // seconds of one loop at speed 1
    float speed = 1.0f;
    bool loop = false;
    // True for the state's name and for "Layer.State".
    bool IsName(std::string_view stateName) const;
};

struct AnimatorTransitionInfo {
    float normalizedTime = 0.0f;  // 0 at the start of the cross-fade, 1 at its end
    float duration = 0.0f;        // seconds
};

// Plays an animator controller on the object's hierarchy in the frame's animation phase: state
// machines advance, their clips write the pose, layers with the IK pass call OnAnimatorIK on the
// object's behaviours and the IK solver moves the limbs. A disabled animator writes nothing.
class Animator final : public Behaviour {
public:
    float speed = 1.0f;  // multiplies the frame time of every layer

    // --- controller ---
    AnimatorController* runtimeAnimatorController() const { return controller_.Get(); }
    // Swapping controllers starts the new one from its default states and parameter defaults.
    void SetRuntimeAnimatorController(AnimatorController* controller);
    bool hasController() const { return controller_.Get() != nullptr; }
    Avatar* avatar() const { return avatar_.Get(); }
    void SetAvatar(Avatar* avatar);
    bool isHuman() const;
    // Reads the skeleton again: curve targets, their rest values and the humanoid bones (after a
    // change of proportions or hierarchy). States and parameters keep their values.
    void Rebind();

    // --- parameters (an unknown name logs one warning per name, then is ignored) ---
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    // A trigger stays set until a transition that tests it is taken, or until reset.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);

    // --- layers and states ---
    int LayerCount() const;
    int GetLayerIndex(std::string_view layerName) const;  // -1 when none
    void SetLayerWeight(int layer, float weight);
    float GetLayerWeight(int layer) const;
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    AnimatorTransitionInfo GetAnimatorTransitionInfo(int layer) const;
    bool IsInTransition(int layer) const;
    // Jumps to a state at once (cancelling any transition). layer -1: the first layer with a
    // state of that name.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0.0f);

    // --- humanoid ---
    Transform* GetBoneTransform(HumanBodyBones bone) const;

    // --- IK pass (set inside OnAnimatorIK; goals start every frame at the animated pose with
    // weight 0) ---
    void SetIKPosition(AvatarIKGoal goal, const Vector3& position);
    void SetIKRotation(AvatarIKGoal goal, const Quaternion& rotation);
    void SetIKPositionWeight(AvatarIKGoal goal, float weight);
    void SetIKRotationWeight(AvatarIKGoal goal, float weight);
    Vector3 GetIKPosition(AvatarIKGoal goal) const;
    Quaternion GetIKRotation(AvatarIKGoal goal) const;
    float GetIKPositionWeight(AvatarIKGoal goal) const;
    float GetIKRotationWeight(AvatarIKGoal goal) const;
    void SetLookAtPosition(const Vector3& position);
    // clampWeight 0 lets the head turn all the way; 1 holds it still; 0.5 allows 90 degrees.
    void SetLookAtWeight(float weight, float bodyWeight = 0.0f, float headWeight = 1.0f,
                         float eyesWeight = 0.0f, float clampWeight = 0.5f);

    // Advances and applies the animation by `deltaTime` seconds and calls the clip events it
    // passed: what the animation phase does each frame, for code that advances an animator by
    // hand (a disabled one, for instance).
    void Evaluate(float deltaTime);

    void OnEnable() override;
    void OnDisable() override;

    // Data access for the registration (the "controller" and "avatar" fields).
    Ref<AnimatorController> ControllerField() const { return controller_; }
    void SetControllerField(Ref<AnimatorController> c) { SetRuntimeAnimatorController(c.Get()); }
    Ref<Avatar> AvatarField() const { return avatar_; }
    void SetAvatarField(Ref<Avatar> a) { SetAvatar(a.Get()); }

private:
    friend class AnimationSystem;
    // The animation phase runs every animator, then the rigs, then every animator's events.
    void Animate(float deltaTime);
    void FireEvents();

    struct Target {
        CurveProperty property = CurveProperty::LocalPosition;
        std::string path;
        std::string component;
        std::string field;
        Ref<Transform> transform;
        Ref<Component> target;  // Float and Bool
        const TypeInfo* type = nullptr;
        const FieldInfo* fieldInfo = nullptr;
        std::array<float, 4> rest{};
        std::array<float, 4> out{};
        bool touched = false;
    };
    struct ClipBinding {
        const AnimationClip* clip = nullptr;
        std::vector<int> curveTargets;  // per curve, -1 when its path is not in the skeleton
    };
    struct LayerRuntime {
        int current = -1;
        float time = 0.0f;  // normalised
        int next = -1;
        float nextTime = 0.0f;
        float elapsed = 0.0f;  // seconds into the transition
        float duration = 0.0f;
        bool fresh = true;  // entered this frame: events at the start fire
        float weight = 1.0f;
    };
    struct ParameterValue {
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    struct PendingEvent {
        float at;  // fraction of the frame
        const AnimationEvent* event;
    };
    struct Goal {
        Vector3 position;
        Quaternion rotation;
        float positionWeight = 0.0f;
        float rotationWeight = 0.0f;
    };

    void ResetController();
    void Bind();
    // Bone lookups before the first frame (a Start taking its bones) bind on demand.
    void EnsureBound() const;
    int TargetFor(const AnimationCurve& curve);
    const ClipBinding* BindingOf(const AnimationClip* clip) const;
    int Parameter(std::string_view name, AnimatorControllerParameterType type,
                  const char* what) const;
    void Warn(std::string_view name, const char* what) const;
    float ParameterFloat(int index) const;
    // Blend weights of a motion's children (one weight for a clip) into weights_.
    int MotionWeights(const Motion& motion) const;
    float MotionLength(const Motion& motion) const;
    float NormalizedStep(const AnimatorState& state, float seconds) const;
    void CollectEvents(const Motion& motion, float from, float to, bool inclusive);
    bool Ready(const AnimatorStateTransition& t, float from, float to, bool inclusive,
               float& crossing) const;
    void Take(LayerRuntime& layer, const AnimatorStateMachine& machine,
              const AnimatorStateTransition& t, float overshootSeconds);
    static void Enter(LayerRuntime& layer, int state, float time);
    void Advance(int layerIndex, float step);
    void Accumulate(const Motion& motion, float normalizedTime, float stateWeight);
    void ComputePose();
    void WritePose();
    void RunIKPass();
    void SolveIK();

    Ref<AnimatorController> controller_;
    Ref<Avatar> avatar_;
    bool bound_ = false;
    std::vector<Target> targets_;
    std::vector<ClipBinding> bindings_;
    std::vector<std::vector<unsigned char>> masks_;  // per layer, per target
    std::vector<LayerRuntime> layers_;
    std::vector<ParameterValue> parameters_;
    mutable std::vector<float> weights_;  // blend weights of the motion in hand
    std::vector<float> accumulated_;      // 4 per target
    std::vector<float> coverage_;         // per target
    std::vector<PendingEvent> events_;
    mutable std::vector<std::string> warned_;
    std::array<Ref<Transform>, kHumanBoneCount> bones_;
    Vector3 headLookLocal_ = Vector3::forward;
    std::array<Goal, 4> goals_{};
    Vector3 lookAtPosition_;
    std::array<float, 5> lookAtWeights_{};  // weight, body, head, eyes, clamp
};

}  // namespace engine
