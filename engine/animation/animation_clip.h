#pragma once

#include <string>
#include <vector>

#include "engine/core/value.h"
#include "engine/math/math.h"
#include "engine/scene/asset.h"

namespace engine {

// How a clip reads past its end: Once holds the last frame, Loop starts over.
enum class WrapMode { Once = 0, Loop = 1 };

// What a curve drives on the object at its path (relative to the animated object).
enum class CurveProperty {
    LocalPosition = 0,  // 3 values
    LocalRotation = 1,  // 4 values, a unit quaternion
    LocalScale = 2,     // 3 values
    Active = 3,         // 1 value, on above 0.5
    Float = 4,          // 1 value, a component's float field
    Bool = 5,           // 1 value, a component's bool field, on above 0.5
};

// Number of values a key of the property holds.
constexpr int CurveWidth(CurveProperty p) {
    switch (p) {
        case CurveProperty::LocalPosition:
        case CurveProperty::LocalScale:
            return 3;
        case CurveProperty::LocalRotation:
            return 4;
        default:
            return 1;
    }
}

// Keys of one property. Positions, scales and floats interpolate linearly between keys,
// rotations by spherical interpolation (slerp); the active flag and bool fields hold each key's
// value until the next key.
struct AnimationCurve {
    std::string path;  // "" is the animated object itself, "Hips/Spine" below it
    CurveProperty property = CurveProperty::LocalPosition;
    std::string component;      // Float and Bool: the component's registered type
    std::string field;          // Float and Bool: the field's registered name
    std::vector<float> times;   // ascending, seconds
    std::vector<float> values;  // CurveWidth(property) per key

    int Width() const { return CurveWidth(property); }
    // Appends a key (in ascending time), for code and tests.
    AnimationCurve& Key(float time, const Vector3& v);
    AnimationCurve& Key(float time, const Quaternion& q);
    AnimationCurve& Key(float time, float v);
    // Writes the curve's value at `time` (seconds, already wrapped into the clip) into out.
    void Sample(float time, float* out) const;
};

// A call by name at a time of the clip, to every component on the animated object that
// registers an operation of that name.
struct AnimationEvent {
    float time = 0.0f;
    std::string functionName;
    Value parameter;  // empty for an operation without argument
};

// Keyframed curves over a length of time, with events.
class AnimationClip final : public Asset {
public:
    AnimationClip() = default;
    explicit AnimationClip(std::string name) { SetName(std::move(name)); }
    const char* KindName() const override { return "AnimationClip"; }

    float length = 1.0f;      // seconds
    float frameRate = 60.0f;  // the rate the keys were authored at (informational)
    WrapMode wrapMode = WrapMode::Loop;
    std::vector<AnimationCurve> curves;
    std::vector<AnimationEvent> events;  // ascending by time

    bool IsLooping() const { return wrapMode == WrapMode::Loop; }
    // The time inside the clip at which a state `normalizedTime` through its playback reads.
    float ClipTime(float normalizedTime) const;

    // Builders for code and tests. The curve returned is good until the next curve is added.
    AnimationCurve& AddCurve(std::string path, CurveProperty property);
    AnimationCurve& AddFieldCurve(std::string path, std::string component, std::string field,
                                  bool isBool);
    void AddEvent(float time, std::string functionName, Value parameter = {});
};

}  // namespace engine
