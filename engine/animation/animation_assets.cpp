// How clips, avatars, masks and animator controllers are read from data: each kind is a
// registered record, read through the loading context like every other asset.

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator_controller.h"
#include "engine/animation/avatar.h"
#include "engine/scene/asset_kind.h"

namespace engine {

// A key's value or a call's argument as written: a number, a bool, a string, or a list of
// numbers. What it must be depends on the record around it, which checks it when it finishes.
struct AnimationDataValue {
    // Whole is kept apart from Number so that an int can be told from a float later: an int
    // parameter takes 3 but refuses 2.5.
    enum class Kind { None, Number, Whole, Bool, String, Numbers };
    // None is both the starting state and what null reads as. The builders below take it as "not
    // given" wherever a value may be left out.
    Kind kind = Kind::None;
    // Filled for Number, Whole and Numbers only, so kind must be checked before numbers[0] is
    // read.
    std::vector<float> numbers;  // Number and Whole: one
    long long whole = 0;
    bool flag = false;
    std::string text;
};

// Lets the generic field reader take a value whose type isn't known until the surrounding record
// is examined. Only the shape of the value is judged here. Whether it suits its curve, event or
// parameter is settled in KeyValues, EventArgument and ControllerBuild::Parameters.
template <>
struct FieldTraits<AnimationDataValue> {
    static void Read(AnimationDataValue& out, const nlohmann::json& value, LoadContext& context) {
        // Resetting first means nothing is left from an earlier read, and it is also what turns
        // null into Kind::None, since no branch below handles null.
        out = {};
        if (value.is_boolean()) {
            out.kind = AnimationDataValue::Kind::Bool;
            out.flag = value.get<bool>();
        } else if (value.is_string()) {
            out.kind = AnimationDataValue::Kind::String;
            // This test must come before is_number(), which is true for integers as well. The JSON
            // library goes by how the number is written, so 2 becomes Whole while 2.0 becomes
            // Number.
            out.text = value.get<std::string>();
        } else if (value.is_number_integer()) {
            int whole = 0;
            // Reading through the int reader keeps the value within int, so the later casts of
            // whole back to int lose nothing.
            FieldTraits<int>::Read(whole, value, context);
            out.kind = AnimationDataValue::Kind::Whole;
            out.whole = whole;
            // The float copy lets code that wants any number use numbers[0] without caring which
            // kind it was: 3 gives whole 3 and numbers {3.0f}.
            out.numbers = {static_cast<float>(whole)};
        } else if (value.is_number()) {
            out.kind = AnimationDataValue::Kind::Number;
            out.numbers = {detail::ReadFloat(value, context)};
        } else if (value.is_array() || value.is_object()) {
            // [x, y, z], [x, y, z, w] or the same as {"x", "y", "z"(, "w")}; the record decides
            // how many it needs.
            static const char* const names[] = {"x", "y", "z", "w"};
            if (value.is_array() && (value.empty() || value.size() > 4))
                context.Fail("expected a list of 3 or 4 numbers");
            float v[4] = {};
            // An object has four numbers only when it names "w", so {"x": 1, "y": 2, "z": 3} gives
            // a count of 3 and the fourth slot of v is not copied out.
            const int count =
                value.is_array() ? static_cast<int>(value.size()) : (value.contains("w") ? 4 : 3);
            detail::ReadFloats(value, context, v, 4, value.is_array() ? count : 3, names);
            out.kind = AnimationDataValue::Kind::Numbers;
            out.numbers.assign(v, v + count);
        } else if (!value.is_null()) {
            detail::FailKind(context, value, "a number, true or false, a string or a list");
        }
    }
    // Plain assignment is a full copy because the value holds no reference to another object, so
    // the clone map isn't needed.
    static void Copy(const AnimationDataValue& s, AnimationDataValue& t, const CloneMap&) { t = s; }
};

namespace detail {
template <>
struct DataTypeName<AnimationDataValue> {
    static std::string Get() { return "number, bool, string or list of numbers"; }
};
template <>
struct FieldText<AnimationDataValue> {
    // Turns a value back into text according to its kind. Number and Numbers leave the switch and
    // share the return at the end, which picks the form by how many floats are held.
    static std::string Show(const AnimationDataValue& v) {
        using Kind = AnimationDataValue::Kind;
        switch (v.kind) {
            case Kind::None:
                return "null";
            case Kind::Whole:
                // Printed from the integer and not from its float copy, which can't hold 16777217
                // exactly and would show 16777216.
                return std::to_string(v.whole);
            case Kind::Bool:
                return v.flag ? "true" : "false";
            case Kind::String:
                return QuotedText(v.text);
            case Kind::Number:
            case Kind::Numbers:
                break;
        }
        return v.numbers.size() == 1
                   ? NumberText(v.numbers[0])
                   : FloatsText(v.numbers.data(), static_cast<int>(v.numbers.size()));
    }
};
}  // namespace detail

namespace {

// --- clips ---

struct AnimationKeyData {
    float time = 0.0f;
    AnimationDataValue value;
};

// One curve as written. The property decides the rest: it fixes the shape each key's value must
// have and whether component and field must be filled or must be empty. BuildClip enforces both.
struct AnimationCurveData {
    std::string path;
    CurveProperty property = CurveProperty::LocalPosition;
    std::string component;
    std::string field;
    std::vector<AnimationKeyData> keys;
};

struct AnimationEventData {
    float time = 0.0f;
    std::string function;
    // Left at Kind::None when the event passes nothing, which EventArgument turns into an empty
    // Value.
    AnimationDataValue parameter;
};

// The clip as written, before any checks. BuildClip turns it into the AnimationClip, and the
// defaults here stand for fields the data leaves out.
struct AnimationClipData {
    float length = 1.0f;
    float frameRate = 60.0f;
    WrapMode wrapMode = WrapMode::Loop;
    std::vector<AnimationCurveData> curves;
    std::vector<AnimationEventData> events;
};

// Builds one step of the path shown in an error: Item("curves", 2) gives "curves[2]". Callers join
// steps with dots, as in "curves[2].keys[0].time", so the author of the data can find the entry.
std::string Item(const char* list, std::size_t i) {
    return std::string(list) + "[" + std::to_string(i) + "]";
}

// A key's value for the curve's property, as its CurveWidth numbers.
void KeyValues(const AnimationCurveData& curve, const AnimationDataValue& v, const std::string& at,
               LoadContext& context, std::vector<float>& out) {
    using K = AnimationDataValue::Kind;
    // Each case first checks the kind, then appends a fixed count of floats: 3 for position and
    // scale, 4 for rotation, 1 for the rest. The fixed count is what lets one flat array serve all
    // keys: in a position curve, key 1 owns values 3 to 5.
    switch (curve.property) {
        case CurveProperty::LocalPosition:
        case CurveProperty::LocalScale:
            if (v.kind != K::Numbers || v.numbers.size() != 3)
                context.FailAt(at, "expected a list of 3 numbers");
            // Appends and never clears, because out already holds the values of the curve's
            // earlier keys.
            out.insert(out.end(), v.numbers.begin(), v.numbers.end());
            return;
        case CurveProperty::LocalRotation: {
            if (v.kind != K::Numbers)
                context.FailAt(at, "expected Euler angles [x, y, z] or [x, y, z, w]");
            Quaternion q;
            if (v.numbers.size() == 3) {
                q = Quaternion::Euler(v.numbers[0], v.numbers[1], v.numbers[2]);
            } else {
                const double len = std::sqrt(static_cast<double>(v.numbers[0]) * v.numbers[0] +
                                             static_cast<double>(v.numbers[1]) * v.numbers[1] +
                                             static_cast<double>(v.numbers[2]) * v.numbers[2] +
                                             static_cast<double>(v.numbers[3]) * v.numbers[3]);
                if (!(len > 0.0)) context.FailAt(at, "a rotation can't be all zeros");
                q = {static_cast<float>(v.numbers[0] / len), static_cast<float>(v.numbers[1] / len),
                     static_cast<float>(v.numbers[2] / len),
                     static_cast<float>(v.numbers[3] / len)};
            }
            // A rotation takes four floats per key even when written as three angles, so [0, 90,
            // 0] also adds four numbers.
            out.insert(out.end(), {q.x, q.y, q.z, q.w});
            return;
        }
        case CurveProperty::Float:
            if (v.kind != K::Number && v.kind != K::Whole) context.FailAt(at, "expected a number");
            // Whole and Number both fill numbers, so a key written 1 and one written 1.0 give the
            // same float.
            out.push_back(v.numbers[0]);
            return;
        case CurveProperty::Active:
        case CurveProperty::Bool:
            if (v.kind != K::Bool) context.FailAt(at, "expected true or false");
            // Switches share the float array with the other curves: true is stored as 1 and false
            // as 0.
            out.push_back(v.flag ? 1.0f : 0.0f);
            return;
    }
}

// Picks the argument's type from how it was written: 3 passes an int, 3.0 a float, "3" a string,
// and null an empty Value. Lists have no matching argument and are refused.
Value EventArgument(const AnimationDataValue& v, const std::string& at, LoadContext& context) {
    using K = AnimationDataValue::Kind;
    switch (v.kind) {
        case K::None:
            return {};
        case K::Whole:
            return Value(static_cast<int>(v.whole));
        case K::Number:
            return Value(v.numbers[0]);
        case K::Bool:
            return Value(v.flag);
        case K::String:
            return Value(v.text);
        case K::Numbers:
            break;
    }
    // No return follows, so this relies on FailAt not coming back to its caller.
    context.FailAt(at, "an event's parameter is a number, true or false, or a string");
}

// Checks the data and fills the clip in one pass. The length comes first because key and event
// times are measured against it. Each error carries the path of the entry at fault.
void BuildClip(AnimationClip& clip, AnimationClipData& data, LoadContext& context) {
    // Written as a negated comparison so that NaN fails too, as NaN > 0 is false. The next check
    // does the same.
    if (!(data.length > 0.0f)) context.FailAt("length", "must be above 0");
    if (!(data.frameRate > 0.0f)) context.FailAt("frameRate", "must be above 0");
    clip.length = data.length;
    clip.frameRate = data.frameRate;
    clip.wrapMode = data.wrapMode;
    // Emptied first, so building into a clip that already has curves replaces them instead of
    // adding to them. The events below are treated the same way.
    clip.curves.clear();
    for (std::size_t i = 0; i < data.curves.size(); ++i) {
        const AnimationCurveData& c = data.curves[i];
        const std::string at = Item("curves", i);
        // Active is left out although its keys are bools: it concerns the object at path itself,
        // so it names no component or field.
        const bool isField =
            c.property == CurveProperty::Float || c.property == CurveProperty::Bool;
        if (isField && (c.component.empty() || c.field.empty()))
            context.FailAt(at, "a float or bool curve names its \"component\" and \"field\"");
        // Stray names are refused instead of ignored, so a curve with the wrong property is
        // noticed. An example is a localPosition curve that also names a field.
        if (!isField && (!c.component.empty() || !c.field.empty()))
            context.FailAt(at, "only float and bool curves name a component and a field");
        if (c.keys.empty()) context.FailAt(at + ".keys", "a curve needs at least one key");
        AnimationCurve& curve = clip.curves.emplace_back();
        curve.path = c.path;
        curve.property = c.property;
        curve.component = c.component;
        curve.field = c.field;
        for (std::size_t k = 0; k < c.keys.size(); ++k) {
            const std::string key = at + "." + Item("keys", k);
            const float t = c.keys[k].time;
            // Both ends are allowed: with a length of 2, keys at 0 and 2 pass and one at 2.5
            // fails.
            if (t < 0.0f || t > data.length)
                context.FailAt(key + ".time", "must lie within the clip's length");
            // Equal times are refused as well as falling ones, so there is always a gap above zero
            // between neighbouring keys. Times 0, 0.5, 0.5 fail at keys[2].
            if (k > 0 && t <= c.keys[k - 1].time)
                context.FailAt(key + ".time", "keys must come in ascending time");
            curve.times.push_back(t);
            // Must run once for each time pushed, in the same order, because times and values are
            // matched by position alone.
            KeyValues(c, c.keys[k].value, key + ".value", context, curve.values);
        }
    }
    clip.events.clear();
    for (std::size_t i = 0; i < data.events.size(); ++i) {
        const AnimationEventData& e = data.events[i];
        const std::string at = Item("events", i);
        if (e.function.empty())
            context.FailAt(at + ".function", "an event names the operation it calls");
        // Events are held to the clip's length like keys, but no order is asked of them here and
        // several may share a time.
        if (e.time < 0.0f || e.time > data.length)
            context.FailAt(at + ".time", "must lie within the clip's length");
        clip.AddEvent(e.time, e.function, EventArgument(e.parameter, at + ".parameter", context));
    }
}

// --- avatars and masks ---

struct AvatarData {
    // Maps a bone's name to the path of the object that stands for it. The map is sorted, so with
    // several bad names the alphabetically first one is reported.
    std::map<std::string, std::string, std::less<>> bones;
};

void BuildAvatar(Avatar& avatar, AvatarData& data, LoadContext& context) {
    for (const auto& [name, path] : data.bones) {
        const HumanBodyBones bone = HumanBoneFromName(name);
        // LastBone doubles as the "not found" answer, so it must be caught before it is used as a
        // bone.
        if (bone == HumanBodyBones::LastBone)
            context.FailAt("bones." + name, "no humanoid bone has this name");
        avatar.SetBonePath(bone, path);
    }
}

// --- controllers ---

struct AnimatorParameterData {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    // Kind::None here keeps the starting value that AnimatorControllerParameter has by itself.
    AnimationDataValue defaultValue;
};

struct AnimatorConditionData {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;
};

// Used both for a state's own transitions and for a layer's anyState list. The target is still a
// name here, and ControllerBuild::Transitions resolves it to an index.
struct AnimatorTransitionData {
    std::string to;
    std::vector<AnimatorConditionData> conditions;
    // Optional because 0 is a real setting: 0 turns the exit time on, while null leaves it off.
    std::optional<float> exitTime;
    float duration = 0.0f;
};

struct BlendTreeChildData {
    Ref<AnimationClip> clip;
    float threshold = 0.0f;
    Vector2 position;
};

enum class BlendTreeType { Simple1D = 0, FreeformCartesian2D = 1 };

// A 2D tree must name both parameters, while a 1D tree must leave parameterY empty.
// ControllerBuild::State checks this.
struct BlendTreeData {
    BlendTreeType blendType = BlendTreeType::Simple1D;
    std::string parameter;
    std::string parameterY;
    std::vector<BlendTreeChildData> children;
};

// A state has a clip, a blend tree or neither, but not both. With neither, its motion keeps its
// default value.
struct AnimatorStateData {
    std::string name;
    Ref<AnimationClip> clip;
    std::optional<BlendTreeData> blendTree;
    float speed = 1.0f;
    std::string speedParameter;
    std::vector<AnimatorTransitionData> transitions;
};

struct AnimatorLayerData {
    std::string name;
    float weight = 1.0f;
    Ref<AvatarMask> mask;
    AnimatorLayerBlendingMode blending = AnimatorLayerBlendingMode::Override;
    bool ikPass = false;
    // A name, looked up once all of the layer's states are known. Empty picks the first state.
    std::string defaultState;
    std::vector<AnimatorStateData> states;
    std::vector<AnimatorTransitionData> anyState;
};

struct AnimatorControllerData {
    std::vector<AnimatorParameterData> parameters;
    std::vector<AnimatorLayerData> layers;
};

using ParamType = AnimatorControllerParameterType;

// Turns the written controller into the runtime one, replacing names of states by indices and
// checking each parameter name that is used. Parameters must run before Layers, because states and
// transitions look parameters up in the controller being filled. Run the other way round, every
// lookup would fail.
class ControllerBuild {
public:
    ControllerBuild(AnimatorController& c, LoadContext& context) : c_(c), context_(context) {}

    void Parameters(const std::vector<AnimatorParameterData>& data) {
        using K = AnimationDataValue::Kind;
        for (std::size_t i = 0; i < data.size(); ++i) {
            const auto& d = data[i];
            const std::string at = Item("parameters", i);
            if (d.name.empty()) context_.FailAt(at + ".name", "a parameter needs a name");
            // Searches the parameters added so far, so of two with the same name the second is the
            // one reported.
            if (c_.FindParameter(d.name) >= 0)
                context_.FailAt(at + ".name", "'" + d.name + "' is named twice");
            AnimatorControllerParameter p;
            p.name = d.name;
            p.type = d.type;
            const AnimationDataValue& v = d.defaultValue;
            const std::string field = at + ".default";
            // A float parameter accepts 3 or 2.5, an int parameter only 3, and a bool or trigger
            // only true or false. In each case null is let through and p keeps its own default.
            switch (d.type) {
                case ParamType::Float:
                    if (v.kind == K::Number || v.kind == K::Whole)
                        p.defaultFloat = v.numbers[0];
                    else if (v.kind != K::None)
                        context_.FailAt(field, "a float parameter's default is a number");
                    break;
                case ParamType::Int:
                    if (v.kind == K::Whole)
                        p.defaultInt = static_cast<int>(v.whole);
                    else if (v.kind != K::None)
                        context_.FailAt(field, "an int parameter's default is a whole number");
                    break;
                case ParamType::Bool:
                case ParamType::Trigger:
                    if (v.kind == K::Bool)
                        p.defaultBool = v.flag;
                    else if (v.kind != K::None)
                        context_.FailAt(field, "expected true or false");
                    break;
            }
            // Added only after its checks, and before the next entry is read, so the duplicate
            // test above sees it.
            c_.parameters.push_back(p);
        }
    }

    // Works through each layer in a fixed order: name all states, fill them in, choose the default
    // state, then add the anyState transitions. All steps after the first depend on the names
    // being complete.
    void Layers(const std::vector<AnimatorLayerData>& data) {
        for (std::size_t i = 0; i < data.size(); ++i) {
            const auto& d = data[i];
            const std::string at = Item("layers", i);
            AnimatorControllerLayer& layer = c_.layers.emplace_back();
            // The number is the layer's index from 0, so an unnamed second layer becomes "Layer
            // 1".
            layer.name = d.name.empty() ? "Layer " + std::to_string(i) : d.name;
            layer.defaultWeight = d.weight;
            layer.mask = d.mask;
            layer.blendingMode = d.blending;
            layer.iKPass = d.ikPass;
            AnimatorStateMachine& machine = layer.stateMachine;
            // Names only in this first pass, so that a transition can lead to a state listed
            // later: with states A and B, A may go to B before B has been filled in. It also means
            // the list no longer grows while the next loop holds references into it.
            for (std::size_t s = 0; s < d.states.size(); ++s) {
                const std::string name = d.states[s].name;
                if (name.empty())
                    context_.FailAt(at + "." + Item("states", s) + ".name", "a state needs a name");
                // Names must be unique within a layer because transitions and defaultState find
                // states by name. Two layers may use the same name, as each has its own machine.
                if (machine.FindState(name) >= 0)
                    context_.FailAt(at + "." + Item("states", s) + ".name",
                                    "'" + name + "' is named twice");
                machine.states.emplace_back().name = name;
            }
            for (std::size_t s = 0; s < d.states.size(); ++s) {
                State(machine, machine.states[s], d.states[s], at + "." + Item("states", s));
            }
            machine.defaultState = 0;
            if (!d.defaultState.empty()) {
                // The result is stored before it is tested, so a failed lookup leaves a negative
                // index behind and has to be reported straight away.
                machine.defaultState = machine.FindState(d.defaultState);
                if (machine.defaultState < 0)
                    context_.FailAt(at + ".defaultState", "no state '" + d.defaultState + "'");
            }
            Transitions(machine, machine.anyStateTransitions, d.anyState, at + ".anyState");
        }
    }

private:
    // Requires that a parameter exists and has one of the given types. The callers here use it as
    // a check and ignore the index, since they store the name. The text in what completes the
    // message, as in "'speed' is not a float parameter".
    int Param(const std::string& name, const std::string& at,
              std::initializer_list<ParamType> types, const char* what) {
        const int index = c_.FindParameter(name);
        // The lookup below indexes with this value, so a negative index must not get past here.
        if (index < 0) context_.FailAt(at, "no parameter '" + name + "'");
        const ParamType type = c_.parameters[static_cast<std::size_t>(index)].type;
        for (ParamType t : types) {
            if (t == type) return index;
        }
        context_.FailAt(at, "'" + name + "' " + what);
    }

    // Fills in one state whose name is already set. The state is an element of the same machine,
    // which is passed as const because it is only searched for transition targets.
    void State(const AnimatorStateMachine& machine, AnimatorState& state,
               const AnimatorStateData& d, const std::string& at) {
        // Rules out infinity and NaN only. Zero and negative speeds are accepted.
        if (!std::isfinite(d.speed)) context_.FailAt(at + ".speed", "must be a finite number");
        state.speed = d.speed;
        // Optional, so an empty name skips the check. A blend tree's parameter has no such test
        // and must always be given.
        if (!d.speedParameter.empty()) {
            Param(d.speedParameter, at + ".speedParameter", {ParamType::Float},
                  "is not a float parameter");
            state.speedParameter = d.speedParameter;
        }
        if (d.clip && d.blendTree)
            context_.FailAt(at, "a state plays a clip or a blend tree, not both");
        if (d.clip) {
            state.motion.kind = Motion::Kind::Clip;
            state.motion.clip = d.clip;
        } else if (d.blendTree) {
            const BlendTreeData& tree = *d.blendTree;
            const std::string where = at + ".blendTree";
            const bool twoD = tree.blendType == BlendTreeType::FreeformCartesian2D;
            state.motion.kind = twoD ? Motion::Kind::Blend2D : Motion::Kind::Blend1D;
            // An empty name fails here too, since Parameters refuses unnamed parameters and so no
            // match can be found. Ints are accepted beside floats for blending.
            Param(tree.parameter, where + ".parameter", {ParamType::Float, ParamType::Int},
                  "is not a number parameter");
            state.motion.blendParameter = tree.parameter;
            if (twoD) {
                Param(tree.parameterY, where + ".parameterY", {ParamType::Float, ParamType::Int},
                      "is not a number parameter");
                state.motion.blendParameterY = tree.parameterY;
            } else if (!tree.parameterY.empty()) {
                context_.FailAt(where + ".parameterY", "only a 2D tree has a second parameter");
            }
            if (tree.children.empty())
                context_.FailAt(where + ".children", "a blend tree needs children");
            for (std::size_t i = 0; i < tree.children.size(); ++i) {
                const BlendTreeChildData& child = tree.children[i];
                if (!child.clip)
                    context_.FailAt(where + "." + Item("children", i) + ".clip",
                                    "a child plays a clip");
                // Threshold and position are both copied whatever the tree's type. The motion's
                // kind tells which applies: threshold for 1D, position for 2D.
                state.motion.children.push_back({child.clip, child.threshold, child.position});
            }
        }
        Transitions(machine, state.transitions, d.transitions, at + ".transitions");
    }

    // Checks and appends a list of transitions, for one state or for anyState. The caller passes
    // the list's path in at, so the messages point to the right list. The machine must already
    // hold all its state names.
    void Transitions(const AnimatorStateMachine& machine, std::vector<AnimatorStateTransition>& out,
                     const std::vector<AnimatorTransitionData>& data, const std::string& at) {
        for (std::size_t i = 0; i < data.size(); ++i) {
            const AnimatorTransitionData& d = data[i];
            const std::string where = at + "[" + std::to_string(i) + "]";
            AnimatorStateTransition t;
            // Stored as an index into machine.states, so the order of the states must not change
            // afterwards. An empty "to" fails as well, because no state has an empty name.
            t.destination = machine.FindState(d.to);
            if (t.destination < 0) context_.FailAt(where + ".to", "no state '" + d.to + "'");
            if (d.exitTime) {
                // There is no upper limit, so 1.5 is accepted. In normalised time that is one and
                // a half plays of the motion.
                if (*d.exitTime < 0.0f)
                    context_.FailAt(where + ".exitTime", "must not be negative");
                t.hasExitTime = true;
                t.exitTime = *d.exitTime;
            }
            if (d.duration < 0.0f) context_.FailAt(where + ".duration", "must not be negative");
            t.duration = d.duration;
            for (std::size_t k = 0; k < d.conditions.size(); ++k) {
                const AnimatorConditionData& c = d.conditions[k];
                const std::string cat = where + "." + Item("conditions", k) + ".parameter";
                // The mode decides which parameter types make sense. Equals and NotEqual take ints
                // only, leaving out floats, where exact equality is unreliable. Greater and Less
                // take both.
                switch (c.mode) {
                    case AnimatorConditionMode::If:
                    case AnimatorConditionMode::IfNot:
                        Param(c.parameter, cat, {ParamType::Bool, ParamType::Trigger},
                              "is not a bool or trigger, for If and IfNot");
                        break;
                    case AnimatorConditionMode::Greater:
                    case AnimatorConditionMode::Less:
                        Param(c.parameter, cat, {ParamType::Float, ParamType::Int},
                              "is not a float or int, for Greater and Less");
                        break;
                    case AnimatorConditionMode::Equals:
                    case AnimatorConditionMode::NotEqual:
                        Param(c.parameter, cat, {ParamType::Int},
                              "is not an int, for Equals and NotEqual");
                        break;
                }
                // The threshold is kept for every mode, though If and IfNot test a bool or trigger
                // and have no number to compare.
                t.conditions.push_back({c.mode, c.parameter, c.threshold});
            }
            out.push_back(std::move(t));
        }
    }

    // Both are references, so a build object must not outlive the controller and context it was
    // given. It is used as a local during the finish step.
    AnimatorController& c_;
    LoadContext& context_;
};

}  // namespace

VEXA_ENUM(CurveProperty, {"localPosition", 0}, {"localRotation", 1}, {"localScale", 2},
          {"active", 3}, {"float", 4}, {"bool", 5});
// The numbers are the enumerators' values, so "1D" reads as Simple1D and "2D" as
// FreeformCartesian2D. A change to the enum must be made here too.
VEXA_ENUM(BlendTreeType, {"1D", 0}, {"2D", 1});

VEXA_RECORD(AnimationKeyData) {
    type.Field("time", &AnimationKeyData::time)
        .Doc("s", "the key's time within the clip")
        .Field("value", &AnimationKeyData::value)
        .Doc("", "the value at that time");
}
VEXA_RECORD(AnimationCurveData) {
    type.Field("path", &AnimationCurveData::path)
        .Doc("", "the animated object, relative to the animator's (\"\" for itself)")
        .Field("property", &AnimationCurveData::property)
        .Doc("", "what the curve animates")
        .Field("component", &AnimationCurveData::component)
        .Doc("", "the component of a float or bool curve")
        .Field("field", &AnimationCurveData::field)
        .Doc("", "the registered field of a float or bool curve")
        .Field("keys", &AnimationCurveData::keys)
        .Doc("", "the keys, in ascending time");
}
VEXA_RECORD(AnimationEventData) {
    // The field names given in these records also appear in the error paths written by the
    // builders, such as ".function" and ".parameter". Renaming a field means changing both.
    type.Field("time", &AnimationEventData::time)
        .Doc("s", "when the event fires, within the clip")
        .Field("function", &AnimationEventData::function)
        .Doc("", "the operation called on the animator's object")
        .Field("parameter", &AnimationEventData::parameter)
        .Doc("", "the argument passed, if any");
}

// The fields are read into AnimationClipData, and BuildClip then makes the clip from it. The
// checks wait for that step because they compare fields with each other, such as key times with
// the length.
VEXA_ASSET_DATA(AnimationClip, AnimationClipData, "animation") {
    type.Field("length", &AnimationClipData::length)
        .Field("frameRate", &AnimationClipData::frameRate)
        .Field("wrapMode", &AnimationClipData::wrapMode)
        .Field("curves", &AnimationClipData::curves)
        .Field("events", &AnimationClipData::events)
        .Finish(BuildClip);
}

VEXA_ASSET_DATA(Avatar, AvatarData, "avatars") {
    type.Field("bones", &AvatarData::bones).Finish(BuildAvatar);
}

// Read straight into the AvatarMask, with no separate data struct or finish step, because its
// paths need no conversion or cross-checks.
VEXA_ASSET(AvatarMask, "masks") {
    type.Field("paths", &AvatarMask::paths);
}

VEXA_RECORD(AnimatorParameterData) {
    // The data calls it "default" while the member is defaultValue, as default is a keyword in
    // C++. Error paths use the data's spelling.
    type.Field("name", &AnimatorParameterData::name)
        .Doc("", "the parameter's name")
        .Field("type", &AnimatorParameterData::type)
        .Doc("", "the parameter's kind")
        .Field("default", &AnimatorParameterData::defaultValue)
        .Doc("", "the starting value");
}
VEXA_RECORD(AnimatorConditionData) {
    type.Field("parameter", &AnimatorConditionData::parameter)
        .Doc("", "the parameter tested")
        .Field("mode", &AnimatorConditionData::mode)
        .Doc("", "how it is compared with threshold")
        .Field("threshold", &AnimatorConditionData::threshold)
        .Doc("", "the value compared with");
}
VEXA_RECORD(AnimatorTransitionData) {
    type.Field("to", &AnimatorTransitionData::to)
        .Doc("", "the state it goes to")
        .Field("conditions", &AnimatorTransitionData::conditions)
        .Doc("", "all must hold for the transition to be taken")
        .Field("exitTime", &AnimatorTransitionData::exitTime)
        .Doc("", "normalised time after which it may be taken; any time when null")
        .Field("duration", &AnimatorTransitionData::duration)
        .Doc("s", "cross-fade time");
}
VEXA_RECORD(BlendTreeChildData) {
    type.Field("clip", &BlendTreeChildData::clip)
        .Doc("", "the clip of this child")
        .Field("threshold", &BlendTreeChildData::threshold)
        .Doc("", "the parameter value where the child weighs fully (1D)")
        .Field("position", &BlendTreeChildData::position)
        .Doc("", "the parameters' point where the child weighs fully (2D)");
}
VEXA_RECORD(BlendTreeData) {
    type.Field("blendType", &BlendTreeData::blendType)
        .Doc("", "one parameter or two")
        .Field("parameter", &BlendTreeData::parameter)
        .Doc("", "the parameter blended by")
        .Field("parameterY", &BlendTreeData::parameterY)
        .Doc("", "the second parameter (2D)")
        .Field("children", &BlendTreeData::children)
        .Doc("", "the blended clips");
}
VEXA_RECORD(AnimatorStateData) {
    type.Field("name", &AnimatorStateData::name)
        .Doc("", "the state's name")
        .Field("clip", &AnimatorStateData::clip)
        .Doc("", "the clip played")
        .Field("blendTree", &AnimatorStateData::blendTree)
        .Doc("", "clips blended by parameters, instead of one clip")
        .Field("speed", &AnimatorStateData::speed)
        .Doc("", "playback speed factor")
        .Field("speedParameter", &AnimatorStateData::speedParameter)
        .Doc("", "a float parameter multiplying the speed")
        .Field("transitions", &AnimatorStateData::transitions)
        .Doc("", "transitions out of this state");
}
VEXA_RECORD(AnimatorLayerData) {
    // The bounds on weight are declared here, as ControllerBuild copies it as read.
    type.Field("name", &AnimatorLayerData::name)
        .Doc("", "the layer's name (\"Layer N\" when empty)")
        .Field("weight", &AnimatorLayerData::weight)
        .Doc("", "the layer's starting weight")
        .Range(0, 1)
        .Field("mask", &AnimatorLayerData::mask)
        .Doc("", "the bones the layer animates; all when absent")
        .Field("blending", &AnimatorLayerData::blending)
        .Doc("", "whether the layer replaces or adds to those below")
        .Field("ikPass", &AnimatorLayerData::ikPass)
        .Doc("", "call OnAnimatorIK for this layer")
        .Field("defaultState", &AnimatorLayerData::defaultState)
        .Doc("", "the state the layer starts in (the first when empty)")
        .Field("states", &AnimatorLayerData::states)
        .Doc("", "the layer's states")
        .Field("anyState", &AnimatorLayerData::anyState)
        .Doc("", "transitions taken from whatever state the layer is in");
}

VEXA_ASSET_DATA(AnimatorController, AnimatorControllerData, "animators") {
    type.Field("parameters", &AnimatorControllerData::parameters)
        .Field("layers", &AnimatorControllerData::layers)
        .Finish([](AnimatorController& c, AnimatorControllerData& data, LoadContext& context) {
            // The order matters: parameters first, so that layers can refer to them, and Prepare
            // last, once the controller has all its parameters and layers.
            ControllerBuild build(c, context);
            build.Parameters(data.parameters);
            build.Layers(data.layers);
            c.Prepare();
        });
}

}  // namespace engine
