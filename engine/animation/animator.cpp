/*
 * Plays an AnimatorController's layers on a hierarchy of transforms. Bind turns the curves of the
 * controller's clips into one list of shared targets; after that, each frame advances the state
 * machines, blends their motions into the targets, writes the result to the scene and runs the IK
 * pass. Clip events are queued while the states advance and are sent later by FireEvents, which
 * lets other work run in between. Layers, parameters, masks and clip bindings are parallel to the
 * controller's own lists and are addressed by the same indices. The weight and accumulation
 * buffers are scratch space that is overwritten many times in a frame.
 */
#include "engine/animation/animator.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/animation/animation_system.h"
#include "engine/animation/ik_solver.h"
#include "engine/core/debug.h"
#include "engine/core/world.h"
#include "engine/scene/type_registry.h"

namespace engine {

namespace {

using ParamType = AnimatorControllerParameterType;

// Field writes go through the registered readers, which want a loading context; a number or a
// bool never needs to resolve anything.
class CurveWriteContext final : public LoadContext {
public:
    // Has to throw, because the function is noreturn and a reader that calls it doesn't expect to
    // carry on with a value.
    [[noreturn]] void Fail(std::string_view what) const override {
        throw DataError(std::string(what));
    }
    Object* Resolve(const nlohmann::json&, RefKind, std::type_index, bool (*)(Object*)) override {
        Fail("an animated field can't be a reference");
    }
    void Bind(PersistentCall&, const nlohmann::json&) override {
        Fail("an animated field can't be an event list");
    }
};

// Component order is x, y, z, w, the same as in Store and in the packed values of a rotation
// curve.
Quaternion ToQuaternion(const float* v) {
    return {v[0], v[1], v[2], v[3]};
}

void Store(const Quaternion& q, float* v) {
    v[0] = q.x;
    v[1] = q.y;
    v[2] = q.z;
    v[3] = q.w;
}

Vector3 ToVector(const float* v) {
    return {v[0], v[1], v[2]};
}

bool IsRotation(CurveProperty p) {
    return p == CurveProperty::LocalRotation;
}

// The three joints of an arm or a leg, from the hip or shoulder down to the foot or hand.
struct Limb {
    HumanBodyBones root, mid, tip;
};
// The order is part of the contract: the entries line up with goals_, which is indexed by
// GoalIndex, and SolveIK treats the first two as legs when it picks the direction of the bend.
constexpr std::array<Limb, 4> kLimbs = {{
    {HumanBodyBones::LeftUpperLeg, HumanBodyBones::LeftLowerLeg, HumanBodyBones::LeftFoot},
    {HumanBodyBones::RightUpperLeg, HumanBodyBones::RightLowerLeg, HumanBodyBones::RightFoot},
    {HumanBodyBones::LeftUpperArm, HumanBodyBones::LeftLowerArm, HumanBodyBones::LeftHand},
    {HumanBodyBones::RightUpperArm, HumanBodyBones::RightLowerArm, HumanBodyBones::RightHand},
}};

// Out-of-range goals are clamped, so -1 becomes 0 and 9 becomes 3, and the result can index goals_
// and kLimbs directly.
int GoalIndex(AvatarIKGoal goal) {
    return std::clamp(static_cast<int>(goal), 0, 3);
}

}  // namespace

// Accepts the bare state name or "Layer.State". For layer "Base" and state "Move", "Base.Move" has
// 4 + 1 + 4 = 9 characters; the length is compared first, so reading the character at the dot's
// position stays in range. An info without a state has an empty name and matches nothing.
bool AnimatorStateInfo::IsName(std::string_view stateName) const {
    if (name.empty()) return false;
    if (stateName == name) return true;
    return stateName.size() == layerName.size() + 1 + name.size() &&
           stateName.substr(0, layerName.size()) == layerName &&
           stateName[layerName.size()] == '.' && stateName.substr(layerName.size() + 1) == name;
}

// --- controller and binding ---

void Animator::SetRuntimeAnimatorController(AnimatorController* controller) {
    // Assigning the controller that is already bound keeps its playing states and parameter
    // values. Every other assignment starts over through ResetController.
    if (controller_.Get() == controller && bound_) return;
    controller_ = Ref<AnimatorController>(controller);
    ResetController();
}

// Bones are looked up in Bind, so clearing the flag is enough to have them found again at the next
// use. Layers and parameters keep their values.
void Animator::SetAvatar(Avatar* a) {
    avatar_ = Ref<Avatar>(a);
    bound_ = false;
}

bool Animator::isHuman() const {
    const Avatar* a = avatar_.Get();
    return a && a->IsHuman();
}

// Rebuilds the runtime copies of parameters and layers from the controller's defaults. Both lists
// must stay in the controller's order, since conditions, blend trees and layer calls use its
// indices. Without a controller they stay empty.
void Animator::ResetController() {
    bound_ = false;
    layers_.clear();
    parameters_.clear();
    AnimatorController* c = controller_.Get();
    if (!c) return;
    c->Prepare();
    for (const auto& p : c->parameters) {
        parameters_.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
    }
    for (const auto& l : c->layers) {
        LayerRuntime rt;
        rt.weight = l.defaultWeight;
        layers_.push_back(rt);
    }
}

// The flag must be cleared first, as Bind returns at once when it is set. Rest values are read
// again from the transforms as they stand at this moment.
void Animator::Rebind() {
    bound_ = false;
    Bind();
}

// Returns the index of the target that the curve drives, adding one if needed, or -1 if there is
// nothing to drive. Curves from different clips with the same path, property, component and field
// share a target, and that sharing is what lets the clips blend with each other.
int Animator::TargetFor(const AnimationCurve& curve) {
    for (std::size_t i = 0; i < targets_.size(); ++i) {
        const Target& t = targets_[i];
        if (t.property == curve.property && t.path == curve.path &&
            t.component == curve.component && t.field == curve.field)
            return static_cast<int>(i);
    }
    Transform* node = curve.path.empty() ? &transform() : transform().Find(curve.path);
    // A missing object is skipped without a warning, so a clip can be played on a hierarchy that
    // lacks some of its paths.
    if (!node) return -1;
    Target t;
    t.property = curve.property;
    t.path = curve.path;
    t.component = curve.component;
    t.field = curve.field;
    t.transform = Ref<Transform>(node);
    switch (curve.property) {
        case CurveProperty::LocalPosition: {
            const Vector3 p = node->LocalPosition();
            // Targets hold four floats whatever their property; the unused fourth one is zero for
            // positions and scales.
            t.rest = {p.x, p.y, p.z, 0.0f};
            break;
        }
        case CurveProperty::LocalRotation:
            Store(node->LocalRotation(), t.rest.data());
            break;
        case CurveProperty::LocalScale: {
            const Vector3 s = node->LocalScale();
            t.rest = {s.x, s.y, s.z, 0.0f};
            break;
        }
        case CurveProperty::Active:
            t.rest[0] = node->gameObject().ActiveSelf() ? 1.0f : 0.0f;
            break;
        case CurveProperty::Float:
        case CurveProperty::Bool: {
            const TypeInfo* type = TypeRegistry::Get().Find(curve.component);
            const FieldInfo* field = type ? type->FindField(curve.field) : nullptr;
            Component* found = nullptr;
            if (field) {
                // Takes the first living component that is of the registered type or derived from
                // it.
                for (const auto& c : node->gameObject().Components()) {
                    if (c->Alive() && c->Type() && c->Type()->IsA(type->type)) {
                        found = c.get();
                        break;
                    }
                }
            }
            if (!found) {
                Debug::LogWarning("Animator: '" + node->Path() + "' has no " + curve.component +
                                      " with a field \"" + curve.field + "\" to animate",
                                  this);
                return -1;
            }
            t.target = Ref<Component>(found);
            t.type = type;
            t.fieldInfo = field;
            // A field can't be read back through its registration: its rest value is the
            // curve's first key.
            curve.Sample(0.0f, t.rest.data());
            break;
        }
    }
    targets_.push_back(std::move(t));
    return static_cast<int>(targets_.size()) - 1;
}

// Lets const queries such as GetBoneTransform bind on first use.
void Animator::EnsureBound() const {
    if (!bound_) const_cast<Animator*>(this)->Bind();
}

// Resolves the controller's clips, masks and avatar against the current hierarchy. Clips go first
// because the masks and the scratch buffers are sized by the finished list of targets.
void Animator::Bind() {
    if (bound_) return;
    AnimatorController* c = controller_.Get();
    // A controller edited in code after it was assigned gets fresh layers and parameters.
    if (c && (layers_.size() != c->layers.size() || parameters_.size() != c->parameters.size()))
        ResetController();
    // Set after ResetController, which clears it, and before the head lookup below, which goes
    // through EnsureBound and would otherwise call Bind again.
    bound_ = true;
    targets_.clear();
    bindings_.clear();
    masks_.clear();
    std::size_t maxChildren = 1;
    if (c) {
        c->Prepare();
        for (const AnimationClip* clip : c->Clips()) {
            ClipBinding b;
            b.clip = clip;
            // One entry is pushed per curve, even when it is -1, so that curveTargets can be
            // indexed like clip->curves.
            for (const AnimationCurve& curve : clip->curves)
                b.curveTargets.push_back(TargetFor(curve));
            bindings_.push_back(std::move(b));
        }
        for (const auto& layer : c->layers) {
            // One flag per target: 1 lets the layer write to it. A layer without a mask keeps
            // every flag at 1.
            std::vector<unsigned char> mask(targets_.size(), 1);
            if (const AvatarMask* m = layer.mask.Get()) {
                for (std::size_t i = 0; i < targets_.size(); ++i) {
                    mask[i] = m->Includes(targets_[i].path) ? 1 : 0;
                }
            }
            masks_.push_back(std::move(mask));
            for (const auto& s : layer.stateMachine.states) {
                maxChildren = std::max(maxChildren, s.motion.children.size());
            }
        }
    }
    // Room for the largest blend tree, and at least one entry for a single clip, so that playing
    // normally needs no allocation.
    weights_.assign(maxChildren, 0.0f);
    // Four floats per target, so target i starts at i * 4.
    accumulated_.assign(targets_.size() * 4, 0.0f);
    coverage_.assign(targets_.size(), 0.0f);
    // Cleared first, so that bones the avatar doesn't map, or an avatar that was removed, leave no
    // old transforms behind.
    for (auto& b : bones_) b = nullptr;
    if (const Avatar* a = avatar_.Get()) {
        for (int i = 0; i < kHumanBoneCount; ++i) {
            const std::string& path = a->bones[static_cast<std::size_t>(i)];
            if (!path.empty())
                bones_[static_cast<std::size_t>(i)] = Ref<Transform>(transform().Find(path));
        }
    }
    // The head looks where the body faced when it was bound.
    if (Transform* head = GetBoneTransform(HumanBodyBones::Head)) {
        // Stores the body's forward direction in the head's own space. Multiplying it by the
        // head's rotation later gives the current look direction, whichever way the head bone's
        // axes happen to point.
        headLookLocal_ = Quaternion::Inverse(head->Rotation()) * transform().Forward();
    }
}

// Compares clip pointers. A clip that came into the controller after binding has no entry, and
// Accumulate skips it.
const Animator::ClipBinding* Animator::BindingOf(const AnimationClip* clip) const {
    for (const auto& b : bindings_) {
        if (b.clip == clip) return &b;
    }
    return nullptr;
}

// --- parameters ---

void Animator::Warn(std::string_view name, const char* what) const {
    // Remembered by name alone, so a call repeated each frame with the same wrong name logs a
    // single warning.
    for (const auto& w : warned_) {
        if (w == name) return;
    }
    warned_.emplace_back(name);
    Debug::LogWarning("Animator '" + Name() + "': " + what + " '" + std::string(name) + "'", this);
}

// Returns an index that is good for both the controller's parameters and parameters_, or -1 after
// a warning. The size check covers a controller that has gained parameters since the last reset.
int Animator::Parameter(std::string_view name, ParamType type, const char* what) const {
    const AnimatorController* c = controller_.Get();
    const int index = c ? c->FindParameter(name) : -1;
    if (index < 0 || static_cast<std::size_t>(index) >= parameters_.size()) {
        Warn(name, "no parameter");
        return -1;
    }
    const ParamType actual = c->parameters[static_cast<std::size_t>(index)].type;
    // Bools and triggers are stored in the same field, so the bool and the trigger calls accept
    // either kind. The numeric types must match exactly.
    const bool boolish = (type == ParamType::Bool || type == ParamType::Trigger) &&
                         (actual == ParamType::Bool || actual == ParamType::Trigger);
    if (actual != type && !boolish) {
        Warn(name, what);
        return -1;
    }
    return index;
}

// An unknown name or wrong type leaves the parameters as they are; the matching getter then
// returns 0.
void Animator::SetFloat(std::string_view name, float value) {
    if (int i = Parameter(name, ParamType::Float, "not a float parameter"); i >= 0)
        parameters_[static_cast<std::size_t>(i)].f = value;
}
float Animator::GetFloat(std::string_view name) const {
    const int i = Parameter(name, ParamType::Float, "not a float parameter");
    return i >= 0 ? parameters_[static_cast<std::size_t>(i)].f : 0.0f;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (int i = Parameter(name, ParamType::Int, "not an integer parameter"); i >= 0)
        parameters_[static_cast<std::size_t>(i)].i = value;
}
int Animator::GetInteger(std::string_view name) const {
    const int i = Parameter(name, ParamType::Int, "not an integer parameter");
    return i >= 0 ? parameters_[static_cast<std::size_t>(i)].i : 0;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (int i = Parameter(name, ParamType::Bool, "not a bool parameter"); i >= 0)
        parameters_[static_cast<std::size_t>(i)].b = value;
}
bool Animator::GetBool(std::string_view name) const {
    const int i = Parameter(name, ParamType::Bool, "not a bool parameter");
    return i >= 0 && parameters_[static_cast<std::size_t>(i)].b;
}
// The trigger stays set over any number of frames until a transition that tests it is taken or
// ResetTrigger is called.
void Animator::SetTrigger(std::string_view name) {
    if (int i = Parameter(name, ParamType::Trigger, "not a trigger parameter"); i >= 0)
        parameters_[static_cast<std::size_t>(i)].b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    if (int i = Parameter(name, ParamType::Trigger, "not a trigger parameter"); i >= 0)
        parameters_[static_cast<std::size_t>(i)].b = false;
}

// Gives blend trees and speed multipliers one numeric view of a parameter: ints are converted, and
// bools and triggers read as 1 or 0. An invalid index reads as 0.
float Animator::ParameterFloat(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= parameters_.size()) return 0.0f;
    const ParameterValue& v = parameters_[static_cast<std::size_t>(index)];
    switch (controller_->parameters[static_cast<std::size_t>(index)].type) {
        case ParamType::Float:
            return v.f;
        case ParamType::Int:
            return static_cast<float>(v.i);
        default:
            return v.b ? 1.0f : 0.0f;
    }
}

// --- layers and states ---

int Animator::LayerCount() const {
    return static_cast<int>(layers_.size());
}

int Animator::GetLayerIndex(std::string_view layerName) const {
    const AnimatorController* c = controller_.Get();
    return c ? c->FindLayer(layerName) : -1;
}

// The weight is clamped to 0 to 1, and an index outside the layers is ignored. ComputePose skips a
// layer at 0, but its state machine goes on advancing.
void Animator::SetLayerWeight(int layer, float weight) {
    if (layer < 0 || layer >= LayerCount()) return;
    layers_[static_cast<std::size_t>(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
}

float Animator::GetLayerWeight(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return 0.0f;
    return layers_[static_cast<std::size_t>(layer)].weight;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    const AnimatorController* c = controller_.Get();
    if (!c || layer < 0 || layer >= LayerCount()) return info;
    const auto& l = c->layers[static_cast<std::size_t>(layer)];
    const LayerRuntime& rt = layers_[static_cast<std::size_t>(layer)];
    int state = rt.current;
    // Before the first frame no state has been entered yet, so the default state is reported, at
    // time 0.
    if (state < 0 && !l.stateMachine.states.empty()) state = l.stateMachine.defaultState;
    if (state < 0 || static_cast<std::size_t>(state) >= l.stateMachine.states.size()) return info;
    const AnimatorState& s = l.stateMachine.states[static_cast<std::size_t>(state)];
    info.name = s.name;
    info.layerName = l.name;
    info.normalizedTime = rt.current < 0 ? 0.0f : rt.time;
    info.speed = s.speed;
    // A blend tree has no loop flag of its own; its first child's clip answers for it.
    const AnimationClip* clip = s.motion.kind == Motion::Kind::Clip ? s.motion.clip.Get()
                                : s.motion.children.empty()         ? nullptr
                                                            : s.motion.children.front().clip.Get();
    info.loop = clip && clip->IsLooping();
    info.length = clip ? clip->length : 0.0f;
    if (s.motion.kind == Motion::Kind::Blend1D || s.motion.kind == Motion::Kind::Blend2D) {
        // A tree's length depends on the current blend parameters, so it is worked out anew for
        // each query. It doesn't include the state's speed.
        info.length = MotionLength(s.motion);
    }
    return info;
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    const AnimatorController* c = controller_.Get();
    if (!c || layer < 0 || layer >= LayerCount()) return info;
    const LayerRuntime& rt = layers_[static_cast<std::size_t>(layer)];
    // Outside a transition the info stays empty, so its IsName matches nothing.
    if (rt.next < 0) return info;
    const auto& l = c->layers[static_cast<std::size_t>(layer)];
    const AnimatorState& s = l.stateMachine.states[static_cast<std::size_t>(rt.next)];
    info.name = s.name;
    info.layerName = l.name;
    info.normalizedTime = rt.nextTime;
    info.speed = s.speed;
    return info;
}

AnimatorTransitionInfo Animator::GetAnimatorTransitionInfo(int layer) const {
    AnimatorTransitionInfo info;
    if (!IsInTransition(layer)) return info;
    const LayerRuntime& rt = layers_[static_cast<std::size_t>(layer)];
    info.duration = rt.duration;
    // For example, 0.1 s into a transition of 0.25 s reads as 0.4.
    info.normalizedTime =
        rt.duration > 0.0f ? std::clamp(rt.elapsed / rt.duration, 0.0f, 1.0f) : 1.0f;
    return info;
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < LayerCount() && layers_[static_cast<std::size_t>(layer)].next >= 0;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    const AnimatorController* c = controller_.Get();
    if (!c) return;
    // With a negative layer the first layer that has the state is used and the rest are left
    // alone. The state starts at once, without a fade, and a negative start time counts as 0.
    for (int i = 0; i < LayerCount(); ++i) {
        if (layer >= 0 && i != layer) continue;
        const auto& machine = c->layers[static_cast<std::size_t>(i)].stateMachine;
        const int state = machine.FindState(stateName);
        if (state < 0) continue;
        Enter(layers_[static_cast<std::size_t>(i)], state, std::max(0.0f, normalizedTime));
        return;
    }
    Warn(stateName, "no state");
}

// --- state machines ---

int Animator::MotionWeights(const Motion& motion) const {
    // Fills weights_ and returns how many entries belong to this motion. The buffer is shared by
    // all motions, so a caller must be done with the weights before something else calls this
    // method, MotionLength included.
    const std::size_t n = motion.children.size();
    // Bound animators have room for their largest tree; this is for controllers edited since.
    if (weights_.size() < std::max<std::size_t>(n, 1)) weights_.resize(std::max<std::size_t>(n, 1));
    switch (motion.kind) {
        case Motion::Kind::Clip:
            weights_[0] = 1.0f;
            return 1;
        case Motion::Kind::Blend1D: {
            if (n == 0) return 0;
            std::fill_n(weights_.begin(), n, 0.0f);
            const float x = ParameterFloat(motion.blendParameterIndex);
            // Below the first threshold or above the last one, the outer child plays alone. This
            // and the search below rely on the children being in ascending order of threshold.
            if (x <= motion.children.front().threshold) {
                weights_[0] = 1.0f;
            } else if (x >= motion.children.back().threshold) {
                weights_[n - 1] = 1.0f;
            } else {
                // With thresholds 0, 2 and 6 and x = 3, the first pair is passed over because 3 >
                // 2. The second gives t = (3 - 2) / (6 - 2) = 0.25, so the weights are 0, 0.75 and
                // 0.25.
                for (std::size_t i = 0; i + 1 < n; ++i) {
                    const float a = motion.children[i].threshold;
                    const float b = motion.children[i + 1].threshold;
                    if (x > b) continue;
                    const float t = b > a ? (x - a) / (b - a) : 1.0f;
                    weights_[i] = 1.0f - t;
                    weights_[i + 1] = t;
                    break;
                }
            }
            return static_cast<int>(n);
        }
        case Motion::Kind::Blend2D: {
            if (n == 0) return 0;
            // Gradient-band interpolation over the children's positions.
            const Vector2 p{ParameterFloat(motion.blendParameterIndex),
                            ParameterFloat(motion.blendParameterYIndex)};
            float total = 0.0f;
            // A child's influence is 1 at its own position and falls to 0 at each other child's;
            // the smallest value over the others counts. With children at (0, 0), (1, 0) and (0,
            // 1) and p at (0.25, 0), the influences are 0.75, 0.25 and 0.
            for (std::size_t i = 0; i < n; ++i) {
                const Vector2 pi = motion.children[i].position;
                float h = 1.0f;
                for (std::size_t j = 0; j < n; ++j) {
                    if (i == j) continue;
                    const Vector2 pij = motion.children[j].position - pi;
                    const float len2 = Vector2::Dot(pij, pij);
                    // Two children at the same position would divide by zero here. Skipping the
                    // pair gives them equal weight.
                    if (len2 <= 0.0f) continue;
                    h = std::min(h, 1.0f - Vector2::Dot(p - pi, pij) / len2);
                }
                weights_[i] = std::max(0.0f, h);
                total += weights_[i];
            }
            // If no child has any influence, the first one plays, so the weights still add up to
            // 1.
            if (total <= 0.0f) {
                std::fill_n(weights_.begin(), n, 0.0f);
                weights_[0] = 1.0f;
            } else {
                // Influences needn't add up to 1, and the pose and the length both treat the
                // weights as shares of a whole.
                for (std::size_t i = 0; i < n; ++i) weights_[i] /= total;
            }
            return static_cast<int>(n);
        }
        case Motion::Kind::None:
            break;
    }
    return 0;
}

// Seconds for one pass of the motion at speed 1. A tree's length is the weighted mean of its
// clips: 1 s and 2 s at half weight each give 1.5 s. The children share one normalized time, so
// clips of different lengths stay in step.
float Animator::MotionLength(const Motion& motion) const {
    float length = 0.0f;
    if (motion.kind == Motion::Kind::Clip) {
        if (const AnimationClip* clip = motion.clip.Get()) length = clip->length;
    } else {
        const int n = MotionWeights(motion);
        for (int i = 0; i < n; ++i) {
            if (const AnimationClip* clip = motion.children[static_cast<std::size_t>(i)].clip.Get())
                length += weights_[static_cast<std::size_t>(i)] * clip->length;
        }
    }
    // A state with nothing to play still runs its clock, a second per loop, for exit times.
    return length > 0.0f ? length : 1.0f;
}

float Animator::NormalizedStep(const AnimatorState& state, float seconds) const {
    float rate = state.speed;
    if (state.speedParameterIndex >= 0) rate *= ParameterFloat(state.speedParameterIndex);
    return seconds * rate / MotionLength(state.motion);
}

// Queues the events passed between two normalized times. The start is left out because the
// previous frame already included it as its end; inclusive brings it back for a state that has
// just begun. Playback that stands still or runs backwards queues nothing, apart from an event
// exactly at the start of a new state.
void Animator::CollectEvents(const Motion& motion, float from, float to, bool inclusive) {
    if (to <= from && !(inclusive && to == from)) return;
    const float span = to - from;
    const int n = MotionWeights(motion);
    for (int c = 0; c < n; ++c) {
        // Clips that add nothing to the pose send no events either.
        if (weights_[static_cast<std::size_t>(c)] <= 0.0f) continue;
        const AnimationClip* clip = motion.kind == Motion::Kind::Clip
                                        ? motion.clip.Get()
                                        : motion.children[static_cast<std::size_t>(c)].clip.Get();
        if (!clip || clip->events.empty() || clip->length <= 0.0f) continue;
        for (const AnimationEvent& e : clip->events) {
            const float at = std::clamp(e.time / clip->length, 0.0f, 1.0f);
            auto push = [&](float when) {
                // Keeps the position within the step, from 0 to 1, for sorting, and a pointer into
                // the clip. The clip's event list must therefore stay unchanged until FireEvents
                // has run.
                events_.push_back({span > 0.0f ? (when - from) / span : 0.0f, &e});
            };
            if (!clip->IsLooping()) {
                // A clip that doesn't loop passes each event at most once, however long its state
                // stays on.
                if ((at > from || (inclusive && at == from)) && at <= to) push(at);
                continue;
            }
            // Every pass of the loop inside (from, to], however many a long frame covers.
            float k = std::ceil(from - at);
            // For an event at 0.25 and a step from 0.9 to 2.3, k starts at ceil(0.65) = 1 and the
            // event is due at 1.25 and 2.25. For an event at 1 and a step from 0, ceil gives -1, a
            // pass that doesn't exist, so k is raised to 0.
            if (k < 0.0f) k = 0.0f;
            // An event exactly at the start was sent by the step that ended there, so the search
            // moves on to the next pass.
            if (at + k == from && !inclusive) k += 1.0f;
            for (; at + k <= to; k += 1.0f) push(at + k);
        }
    }
}

// Says whether a transition may be taken during this step, and stores in crossing the normalized
// time at which it happens. All conditions must hold; a list without conditions passes.
bool Animator::Ready(const AnimatorStateTransition& t, float from, float to, bool inclusive,
                     float& crossing) const {
    for (const AnimatorCondition& c : t.conditions) {
        // A condition without a parameter can never hold, so it blocks its transition.
        if (c.parameterIndex < 0) return false;
        const auto type = controller_->parameters[static_cast<std::size_t>(c.parameterIndex)].type;
        const ParameterValue& v = parameters_[static_cast<std::size_t>(c.parameterIndex)];
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                ok = v.b;
                break;
            case AnimatorConditionMode::IfNot:
                ok = !v.b;
                break;
            case AnimatorConditionMode::Greater:
                ok = type == ParamType::Int ? static_cast<float>(v.i) > c.threshold
                                            : v.f > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = type == ParamType::Int ? static_cast<float>(v.i) < c.threshold
                                            : v.f < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                // Equals and NotEqual compare integers, and the threshold loses its fraction: 2.7
                // compares as 2.
                ok = v.i == static_cast<int>(c.threshold);
                break;
            case AnimatorConditionMode::NotEqual:
                ok = v.i != static_cast<int>(c.threshold);
                break;
        }
        if (!ok) return false;
    }
    // Without an exit time the transition happens at the start of the step, so the destination
    // gets the whole step.
    crossing = from;
    if (!t.hasExitTime) return true;
    float at = t.exitTime;
    if (t.exitTime < 1.0f) {
        // Below 1 the exit time comes round once per loop.
        float k = std::max(0.0f, std::ceil(from - t.exitTime));
        // With an exit time of 0.75 and a step from 1.5 to 1.8, k is ceil(0.75) = 1 and the
        // transition is due at 1.75. If the step starts exactly on the exit time, the previous
        // step has already tested it, so the next pass counts.
        if (t.exitTime + k == from && !inclusive) k += 1.0f;
        at = t.exitTime + k;
    } else if (at == from && !inclusive) {
        return false;
    }
    // An exit time of 1 or more doesn't repeat: it is due in the one step that crosses it, and
    // conditions that come true later don't bring it back.
    if (at < from || at > to) return false;
    crossing = at;
    return true;
}

// Jumps to a state and drops a running transition. The fresh flag makes the next step include its
// own start, so that an event at exactly that time is still sent.
void Animator::Enter(LayerRuntime& layer, int state, float time) {
    layer.current = state;
    layer.time = time;
    layer.next = -1;
    layer.elapsed = 0.0f;
    layer.duration = 0.0f;
    layer.fresh = true;
}

// Starts a transition. overshoot is the part of the step, in seconds, that lies after the
// crossing; the destination plays for that long in this same frame, so that no time is lost at the
// change.
void Animator::Take(LayerRuntime& layer, const AnimatorStateMachine& machine,
                    const AnimatorStateTransition& t, float overshoot) {
    // Triggers are used up here and not in Ready, so a trigger survives while another condition or
    // the exit time still holds the transition back.
    for (const AnimatorCondition& c : t.conditions) {
        if (c.parameterIndex >= 0 &&
            controller_->parameters[static_cast<std::size_t>(c.parameterIndex)].type ==
                ParamType::Trigger)
            parameters_[static_cast<std::size_t>(c.parameterIndex)].b = false;
    }
    const AnimatorState& dest = machine.states[static_cast<std::size_t>(t.destination)];
    // With 0.02 s left over, a destination of speed 2 and length 1 s starts at 0.04.
    const float destTime = NormalizedStep(dest, overshoot);
    CollectEvents(dest.motion, 0.0f, destTime, true);
    // With no fade, or one shorter than the time left over, the destination becomes current at
    // once. Its starting events were queued just above, so fresh must be off or they would be sent
    // twice.
    if (t.duration <= 0.0f || overshoot >= t.duration) {
        layer.current = t.destination;
        layer.time = destTime;
        layer.next = -1;
        layer.fresh = false;
        return;
    }
    layer.next = t.destination;
    layer.nextTime = destTime;
    layer.elapsed = overshoot;
    layer.duration = t.duration;
}

// Moves one layer forward by step seconds. The current state advances and queues its events first;
// then either a running transition continues or a new one is looked for. Any-state transitions
// come before the state's own, in list order, and the first one that is ready wins.
void Animator::Advance(int index, float step) {
    const AnimatorStateMachine& machine =
        controller_->layers[static_cast<std::size_t>(index)].stateMachine;
    LayerRuntime& layer = layers_[static_cast<std::size_t>(index)];
    if (machine.states.empty()) return;
    // Covers the first step as well as an index that no longer fits the machine. The default is
    // clamped, so an invalid one still leads to an existing state.
    if (layer.current < 0 || static_cast<std::size_t>(layer.current) >= machine.states.size()) {
        Enter(layer,
              std::clamp(machine.defaultState, 0, static_cast<int>(machine.states.size()) - 1),
              0.0f);
    }
    const AnimatorState& state = machine.states[static_cast<std::size_t>(layer.current)];
    const float from = layer.time;
    const float delta = NormalizedStep(state, step);
    layer.time += delta;
    // Read before it is cleared, because both the events and the exit times of this step need to
    // know whether the state has just begun.
    const bool inclusive = layer.fresh;
    layer.fresh = false;
    CollectEvents(state.motion, from, layer.time, inclusive);

    if (layer.next >= 0) {
        const AnimatorState& next = machine.states[static_cast<std::size_t>(layer.next)];
        const float nextFrom = layer.nextTime;
        layer.nextTime += NormalizedStep(next, step);
        CollectEvents(next.motion, nextFrom, layer.nextTime, false);
        layer.elapsed += step;
        // Once the fade is over, the destination becomes the current state and keeps the time it
        // has already played.
        if (layer.elapsed >= layer.duration) {
            layer.current = layer.next;
            layer.time = layer.nextTime;
            layer.next = -1;
        }
        // A running transition can't be interrupted: no others are tested until it has finished.
        return;
    }

    float crossing = from;
    // Converts a crossing into the seconds left after it. In a step of 0.1 s from 0.9 to 1.1, a
    // crossing at 1.0 leaves (1.1 - 1.0) / 0.2 * 0.1 = 0.05 s. A state that stands still or runs
    // backwards leaves 0, so the destination begins at its start.
    auto seconds = [&](float at) { return delta > 0.0f ? (layer.time - at) / delta * step : 0.0f; };
    for (const auto& t : machine.anyStateTransitions) {
        // Taking an any-state transition into the state already playing would restart it
        // every frame its conditions hold.
        if (t.destination == layer.current || t.destination < 0 ||
            static_cast<std::size_t>(t.destination) >= machine.states.size())
            continue;
        if (Ready(t, from, layer.time, inclusive, crossing)) {
            Take(layer, machine, t, seconds(crossing));
            return;
        }
    }
    for (const auto& t : state.transitions) {
        if (t.destination < 0 || static_cast<std::size_t>(t.destination) >= machine.states.size())
            continue;
        if (Ready(t, from, layer.time, inclusive, crossing)) {
            Take(layer, machine, t, seconds(crossing));
            return;
        }
    }
}

// --- the pose ---

void Animator::Accumulate(const Motion& motion, float normalizedTime, float stateWeight) {
    // Adds one motion's samples to the layer's sums. A state at weight 0.4 with a child at 0.5
    // adds that child's samples at 0.2, and coverage_ grows by the same 0.2, so ComputePose can
    // tell how much of a target is still open.
    const int n = MotionWeights(motion);
    float sample[4];
    for (int c = 0; c < n; ++c) {
        const float w = stateWeight * weights_[static_cast<std::size_t>(c)];
        if (w <= 0.0f) continue;
        const AnimationClip* clip = motion.kind == Motion::Kind::Clip
                                        ? motion.clip.Get()
                                        : motion.children[static_cast<std::size_t>(c)].clip.Get();
        const ClipBinding* binding = clip ? BindingOf(clip) : nullptr;
        if (!binding) continue;
        const float time = clip->ClipTime(normalizedTime);
        for (std::size_t k = 0; k < clip->curves.size(); ++k) {
            const int target = binding->curveTargets[k];
            // The curve found nothing to drive when it was bound.
            if (target < 0) continue;
            const AnimationCurve& curve = clip->curves[k];
            curve.Sample(time, sample);
            float* acc = &accumulated_[static_cast<std::size_t>(target) * 4];
            const int width = curve.Width();
            if (IsRotation(curve.property)) {
                // Keep every rotation on the rest pose's side, so the weighted sum doesn't cancel.
                const Target& t = targets_[static_cast<std::size_t>(target)];
                // q and -q are the same rotation, but summing them with equal weights gives zero.
                // A negative dot product with the rest rotation marks the opposite sign, and the
                // sample is negated.
                const float dot = sample[0] * t.rest[0] + sample[1] * t.rest[1] +
                                  sample[2] * t.rest[2] + sample[3] * t.rest[3];
                if (dot < 0.0f)
                    for (float& s : sample) s = -s;
            }
            for (int i = 0; i < width; ++i) acc[i] += w * sample[i];
            coverage_[static_cast<std::size_t>(target)] += w;
        }
    }
}

// Builds the pose from the rest values anew each frame, so one frame's result never feeds into the
// next. Layers apply in order, each on top of what the earlier ones left in out.
void Animator::ComputePose() {
    for (Target& t : targets_) {
        t.out = t.rest;
        t.touched = false;
    }
    const AnimatorController& c = *controller_;
    for (std::size_t li = 0; li < c.layers.size(); ++li) {
        const LayerRuntime& layer = layers_[li];
        // A layer without weight, or one that hasn't entered a state, leaves the targets as they
        // are.
        if (layer.weight <= 0.0f || layer.current < 0) continue;
        const AnimatorStateMachine& machine = c.layers[li].stateMachine;
        // The sums belong to one layer, so they start at zero for each of them.
        std::fill(accumulated_.begin(), accumulated_.end(), 0.0f);
        std::fill(coverage_.begin(), coverage_.end(), 0.0f);
        float nextWeight = 0.0f;
        if (layer.next >= 0) {
            // The two states share a weight of 1: 0.1 s into a fade of 0.25 s, the next state gets
            // 0.4 and the current one 0.6.
            nextWeight = layer.duration > 0.0f
                             ? std::clamp(layer.elapsed / layer.duration, 0.0f, 1.0f)
                             : 1.0f;
            Accumulate(machine.states[static_cast<std::size_t>(layer.next)].motion, layer.nextTime,
                       nextWeight);
        }
        Accumulate(machine.states[static_cast<std::size_t>(layer.current)].motion, layer.time,
                   1.0f - nextWeight);

        const bool additive = c.layers[li].blendingMode == AnimatorLayerBlendingMode::Additive;
        const std::vector<unsigned char>& mask = masks_[li];
        const float w = layer.weight;
        for (std::size_t ti = 0; ti < targets_.size(); ++ti) {
            const float cover = coverage_[ti];
            if (cover <= 0.0f || !mask[ti]) continue;
            Target& t = targets_[ti];
            const float* acc = &accumulated_[ti * 4];
            // What no playing motion covers is the rest pose.
            const float rest = std::max(0.0f, 1.0f - cover);
            // If one clip of weight 0.5 sets a value to 1 and the rest value is 3, the result is
            // 0.5 * 1 + 0.5 * 3 = 2.
            float v[4];
            for (int i = 0; i < 4; ++i) v[i] = acc[i] + rest * t.rest[static_cast<std::size_t>(i)];
            if (IsRotation(t.property)) {
                // A weighted sum of quaternions isn't of unit length, so it has to be normalized
                // before it can serve as a rotation.
                const Quaternion q = Quaternion::Normalize(ToQuaternion(v));
                const Quaternion out = ToQuaternion(t.out.data());
                if (additive) {
                    // An additive layer contributes the turn from the rest pose to its own pose,
                    // scaled by the layer's weight and applied after the rotation that is already
                    // there.
                    const Quaternion delta = Quaternion::Inverse(ToQuaternion(t.rest.data())) * q;
                    Store(out * Quaternion::SlerpUnclamped(Quaternion::identity, delta, w),
                          t.out.data());
                } else {
                    // At full weight the rotation is copied as it is, which avoids the rounding of
                    // a blend.
                    Store(w >= 1.0f ? q : Quaternion::Lerp(out, q, w), t.out.data());
                }
            } else {
                // With out = 2, rest = 1, v = 3 and w = 0.5, an additive layer gives 2 + 0.5 * (3
                // - 1) = 3, and an overriding one gives 2 + (3 - 2) * 0.5 = 2.5.
                for (int i = 0; i < 4; ++i) {
                    const std::size_t k = static_cast<std::size_t>(i);
                    t.out[k] = additive ? t.out[k] + w * (v[i] - t.rest[k])
                                        : t.out[k] + (v[i] - t.out[k]) * w;
                }
            }
            // Marks the target for WritePose. Targets that no layer reached stay unmarked, so
            // values set by other code are kept there.
            t.touched = true;
        }
    }
}

// Copies the finished pose into the scene. Setters for transforms and the active flag are called
// just when the value differs, so an object that holds still isn't written again.
void Animator::WritePose() {
    static CurveWriteContext context;
    for (Target& t : targets_) {
        if (!t.touched) continue;
        // The object may have been destroyed since binding, in which case its target is passed
        // over.
        Transform* node = t.transform.Get();
        if (!node) continue;
        switch (t.property) {
            case CurveProperty::LocalPosition: {
                const Vector3 p = ToVector(t.out.data());
                if (node->LocalPosition() != p) node->SetLocalPosition(p);
                break;
            }
            case CurveProperty::LocalRotation: {
                const Quaternion q = ToQuaternion(t.out.data());
                const Quaternion& now = node->LocalRotation();
                if (now.x != q.x || now.y != q.y || now.z != q.z || now.w != q.w)
                    node->SetLocalRotation(q);
                break;
            }
            case CurveProperty::LocalScale: {
                const Vector3 s = ToVector(t.out.data());
                if (node->LocalScale() != s) node->SetLocalScale(s);
                break;
            }
            case CurveProperty::Active: {
                // Flags blend as numbers and are cut at 0.5: "on" at weight 0.6 against "off"
                // gives 0.6, which is on.
                const bool on = t.out[0] > 0.5f;
                if (node->gameObject().ActiveSelf() != on) node->gameObject().SetActive(on);
                break;
            }
            case CurveProperty::Float:
            case CurveProperty::Bool: {
                Component* target = t.target.Get();
                if (!target || !t.fieldInfo) break;
                // Registered fields are read from JSON, so the float or bool is wrapped in a JSON
                // value and goes through the same reader as loaded data.
                const nlohmann::json value = t.property == CurveProperty::Bool
                                                 ? nlohmann::json(t.out[0] > 0.5f)
                                                 : nlohmann::json(t.out[0]);
                World::Guarded(this,
                               [&] { t.fieldInfo->read(t.type->cast(target), value, context); });
                break;
            }
        }
    }
}

// --- IK ---

Transform* Animator::GetBoneTransform(HumanBodyBones bone) const {
    // Returns null for a value outside the enum's range and for a bone that the avatar doesn't map
    // or the hierarchy doesn't have.
    const int i = static_cast<int>(bone);
    if (i < 0 || i >= kHumanBoneCount) return nullptr;
    EnsureBound();
    return bones_[static_cast<std::size_t>(i)].Get();
}

// RunIKPass resets the goals before it calls OnAnimatorIK and solves them afterwards. Goals
// therefore have to be set inside that callback, in each frame; values set elsewhere are
// overwritten before they are used.
void Animator::SetIKPosition(AvatarIKGoal goal, const Vector3& position) {
    goals_[static_cast<std::size_t>(GoalIndex(goal))].position = position;
}
void Animator::SetIKRotation(AvatarIKGoal goal, const Quaternion& rotation) {
    goals_[static_cast<std::size_t>(GoalIndex(goal))].rotation = rotation;
}
void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
    goals_[static_cast<std::size_t>(GoalIndex(goal))].positionWeight =
        std::clamp(weight, 0.0f, 1.0f);
}
void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
    goals_[static_cast<std::size_t>(GoalIndex(goal))].rotationWeight =
        std::clamp(weight, 0.0f, 1.0f);
}
Vector3 Animator::GetIKPosition(AvatarIKGoal goal) const {
    return goals_[static_cast<std::size_t>(GoalIndex(goal))].position;
}
Quaternion Animator::GetIKRotation(AvatarIKGoal goal) const {
    return goals_[static_cast<std::size_t>(GoalIndex(goal))].rotation;
}
float Animator::GetIKPositionWeight(AvatarIKGoal goal) const {
    return goals_[static_cast<std::size_t>(GoalIndex(goal))].positionWeight;
}
float Animator::GetIKRotationWeight(AvatarIKGoal goal) const {
    return goals_[static_cast<std::size_t>(GoalIndex(goal))].rotationWeight;
}
void Animator::SetLookAtPosition(const Vector3& position) {
    lookAtPosition_ = position;
}
// Weights are stored in the order weight, body, head, eyes, clamp, which SolveIK reads by index. A
// clamp of 0 allows a turn of up to 180 degrees and 1 allows none.
void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight,
                               float clampWeight) {
    lookAtWeights_ = {std::clamp(weight, 0.0f, 1.0f), std::clamp(bodyWeight, 0.0f, 1.0f),
                      std::clamp(headWeight, 0.0f, 1.0f), std::clamp(eyesWeight, 0.0f, 1.0f),
                      std::clamp(clampWeight, 0.0f, 1.0f)};
}

// Lets the other behaviours on the object set goals, then solves them once. It must follow
// WritePose, because the goals start from the bones' current positions.
void Animator::RunIKPass() {
    const AnimatorController& c = *controller_;
    bool any = false;
    for (const auto& l : c.layers) any = any || l.iKPass;
    // Without a layer that asks for IK, neither the callbacks nor the solver run.
    if (!any) return;
    // Goals start at the animated pose, so GetIKPosition reads it before anything is set.
    for (std::size_t g = 0; g < goals_.size(); ++g) {
        const Transform* tip = bones_[static_cast<std::size_t>(kLimbs[g].tip)].Get();
        // If the limb's end isn't mapped, the goal starts at the animator's own transform.
        const Transform& from = tip ? *tip : transform();
        goals_[g] = {from.Position(), from.Rotation(), 0.0f, 0.0f};
    }
    if (const Transform* head = bones_[static_cast<std::size_t>(HumanBodyBones::Head)].Get())
        lookAtPosition_ = head->Position() + head->Rotation() * headLookLocal_;
    // The overall weight is 0, so nothing turns until a callback sets it. The clamp of 0.5 stands
    // for a limit of 90 degrees.
    lookAtWeights_ = {0.0f, 0.0f, 1.0f, 0.0f, 0.5f};
    GameObject& go = gameObject();
    for (std::size_t li = 0; li < c.layers.size(); ++li) {
        // Each layer with an IK pass makes its own round of callbacks, but all rounds share one
        // set of goals, so a later round sees and can replace what an earlier one set.
        if (!c.layers[li].iKPass) continue;
        // By index: a callback may add components.
        for (std::size_t i = 0; i < go.Components().size(); ++i) {
            Component* comp = go.Components()[i].get();
            if (comp == this || !comp->Alive()) continue;
            auto* b = dynamic_cast<Behaviour*>(comp);
            if (!b || !b->IsActiveAndEnabled()) continue;
            World::Guarded(b, [&] { b->OnAnimatorIK(static_cast<int>(li)); });
        }
        // A callback may have destroyed the animator or its controller, and c would then refer to
        // an object that is gone.
        if (!Alive() || !controller_) return;
    }
    SolveIK();
}

// Solves the limbs first and then turns the spine, head and eyes. The order runs from parent to
// child in the look part, since each turned bone moves the ones below it.
void Animator::SolveIK() {
    const Vector3 forward = transform().Forward();
    for (std::size_t g = 0; g < goals_.size(); ++g) {
        const Goal& goal = goals_[g];
        if (goal.positionWeight <= 0.0f && goal.rotationWeight <= 0.0f) continue;
        Transform* root = bones_[static_cast<std::size_t>(kLimbs[g].root)].Get();
        Transform* mid = bones_[static_cast<std::size_t>(kLimbs[g].mid)].Get();
        Transform* tip = bones_[static_cast<std::size_t>(kLimbs[g].tip)].Get();
        if (!root || !mid || !tip) continue;
        // Bending the limb carries its end along, so the end's world rotation is saved first. It
        // is put back below, blended with the goal's rotation if that has a weight, so that a hand
        // keeps its animated orientation while it reaches for a position.
        const Quaternion animated = tip->Rotation();
        if (goal.positionWeight > 0.0f) {
            const Vector3 target =
                Vector3::Lerp(tip->Position(), goal.position, goal.positionWeight);
            // Knees bend forward and elbows back when the animated limb is straight.
            const Vector3 fallback = g < 2 ? forward : -forward;
            SolveTwoBoneIK(*root, *mid, *tip, target, mid->Position(), fallback);
        }
        const Quaternion rotation =
            goal.rotationWeight > 0.0f
                ? Quaternion::Slerp(animated, goal.rotation, goal.rotationWeight)
                : animated;
        tip->SetRotation(rotation);
    }

    const float weight = lookAtWeights_[0];
    Transform* head = bones_[static_cast<std::size_t>(HumanBodyBones::Head)].Get();
    if (weight <= 0.0f || !head) return;
    // A clamp of 0.5 gives 90 degrees, and 0.75 gives 45.
    const float maxAngle = 180.0f * (1.0f - lookAtWeights_[4]);
    // The clamp limits the whole turn: aim at the nearest allowed point instead.
    Vector3 point = lookAtPosition_;
    {
        const Vector3 look = head->Rotation() * headLookLocal_;
        const Vector3 to = point - head->Position();
        const float angle = Vector3::Angle(look, to);
        if (angle > maxAngle && angle > 0.0f) {
            // With a limit of 90 degrees and a point 120 degrees away, the new point lies 0.75 of
            // the way round. The look direction is scaled to the point's distance, so the new
            // point stays as far from the head as the old one.
            point = head->Position() + Vector3::Slerp(look * to.Magnitude(), to, maxAngle / angle);
        }
    }
    constexpr std::array<HumanBodyBones, 3> kSpine = {HumanBodyBones::Spine, HumanBodyBones::Chest,
                                                      HumanBodyBones::UpperChest};
    int spineCount = 0;
    // The body's share is divided by the number of spine bones that exist, so a skeleton with
    // fewer of them still turns by the same total.
    for (HumanBodyBones b : kSpine) spineCount += bones_[static_cast<std::size_t>(b)] ? 1 : 0;
    const float body = weight * lookAtWeights_[1];
    int k = 0;
    for (HumanBodyBones b : kSpine) {
        Transform* bone = bones_[static_cast<std::size_t>(b)].Get();
        if (!bone) continue;
        // Each bone takes an equal share of the body's part of the original turn.
        const float share = body / static_cast<float>(spineCount);
        // Every bone acts on what the earlier ones left over, so its fraction has to grow. With
        // three bones and a body weight of 0.6, the share is 0.2 and the fractions are 0.2, 0.2 /
        // 0.8 = 0.25 and 0.2 / 0.6 = 0.33, each of which is 0.2 of the original turn.
        const float remaining = 1.0f - share * static_cast<float>(k);
        // The head's position and look direction are read again for each bone, because the bone
        // before has just moved them.
        TurnToward(*bone, head->Position(), head->Rotation() * headLookLocal_, point,
                   remaining > 0.0f ? share / remaining : 1.0f, 180.0f);
        ++k;
    }
    // The head comes after the spine and turns by its fraction of the angle that remains.
    TurnToward(*head, head->Position(), head->Rotation() * headLookLocal_, point,
               weight * lookAtWeights_[2], 180.0f);
    for (HumanBodyBones eye : {HumanBodyBones::LeftEye, HumanBodyBones::RightEye}) {
        // Each eye aims from its own position but uses the head's look direction as its starting
        // line.
        if (Transform* e = bones_[static_cast<std::size_t>(eye)].Get())
            TurnToward(*e, e->Position(), head->Rotation() * headLookLocal_, point,
                       weight * lookAtWeights_[3], 180.0f);
    }
}

// --- the frame ---

void Animator::Evaluate(float deltaTime) {
    // Runs the whole frame in one call. AnimationSystem calls the two halves separately, so that
    // rigs can move bones in between.
    Animate(deltaTime);
    FireEvents();
}

// Advances all layers before the pose is built, then writes the pose before the IK pass, which
// reads it back from the transforms.
void Animator::Animate(float deltaTime) {
    AnimatorController* c = controller_.Get();
    if (!c) return;
    if (!bound_) Bind();
    // A controller that gained or lost layers after binding no longer matches layers_ and masks_.
    // Playing stops until the next bind, which rebuilds the layers.
    if (layers_.size() != c->layers.size()) return;
    const float step = deltaTime * speed;
    for (int i = 0; i < LayerCount(); ++i) Advance(i, step);
    ComputePose();
    WritePose();
    RunIKPass();
}

void Animator::FireEvents() {
    // Sends the events gathered by Animate. The sort below is stable, so events at the same moment
    // keep the order in which they were queued.
    if (events_.empty()) return;
    // Across layers and clips, in the order they fall inside the frame.
    std::stable_sort(events_.begin(), events_.end(),
                     [](const PendingEvent& a, const PendingEvent& b) { return a.at < b.at; });
    GameObject& go = gameObject();
    for (std::size_t n = 0; n < events_.size(); ++n) {
        const AnimationEvent& e = *events_[n].event;
        bool handled = false;
        // The loop goes by index and asks for the size again each time, because an event's
        // receiver may add components. It stops if a receiver destroys the animator.
        for (std::size_t i = 0; i < go.Components().size() && Alive(); ++i) {
            Component* comp = go.Components()[i].get();
            if (!comp->Alive() || !comp->Type()) continue;
            // Disabled behaviours are passed over; components that aren't behaviours have no such
            // state and are asked too.
            if (auto* b = dynamic_cast<Behaviour*>(comp); b && !b->IsActiveAndEnabled()) continue;
            const OperationInfo* op = comp->Type()->FindOperation(e.functionName);
            if (!op) continue;
            handled = true;
            // An event without a parameter calls the operation with an empty argument list, not
            // with one empty value.
            const bool none = std::holds_alternative<std::monostate>(e.parameter);
            World::Guarded(comp, [&] {
                if (none) {
                    op->call(*comp, {});
                } else {
                    op->call(*comp, std::span<const Value>(&e.parameter, 1));
                }
            });
        }
        // A name that finds no receiver is reported once, through the same list as missing
        // parameters and states.
        if (!handled) Warn(e.functionName, "no receiver for the animation event");
    }
    events_.clear();
}

// From here on the system runs this animator in each animation phase. Adding is safe to repeat, as
// the system ignores an animator it already has.
void Animator::OnEnable() {
    world().System<AnimationSystem>().Add(*this);
}

// Layers and parameters aren't touched, so an animator that is enabled again goes on from the
// state and time it had.
void Animator::OnDisable() {
    world().System<AnimationSystem>().Remove(*this);
}

// The names given here are the keys that scene data uses. "controller" and "avatar" go through
// accessors, while "speed" is written straight to the member.
VEXA_COMPONENT(Animator, Behaviour) {
    type.Property("controller", &Animator::ControllerField, &Animator::SetControllerField)
        .Doc("", "data access for the registration (the \"controller\" and \"avatar\" fields)")
        .Property("avatar", &Animator::AvatarField, &Animator::SetAvatarField)
        .Doc("", "the skeleton's bone map, for humanoid IK")
        .Field("speed", &Animator::speed)
        .Doc("", "multiplies the frame time of every layer");
}

}  // namespace engine
