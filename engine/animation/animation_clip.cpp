/*
 * Samples keyframed curves, turns a state's normalized playback time into clip time, and builds
 * clips in code. A curve keeps its key times in one array and the values packed in another,
 * Width() floats per key, so the Key overloads must append to both and Sample finds key i at i *
 * Width().
 */
#include "engine/animation/animation_clip.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Writes Width() floats to out. Times before the first key or after the last one read that key's
// value; a curve without keys writes nothing.
void AnimationCurve::Sample(float time, float* out) const {
    const int w = Width();
    const std::size_t n = times.size();
    if (n == 0) return;
    if (n == 1 || time <= times.front()) {
        std::copy_n(values.begin(), w, out);
        return;
    }
    if (time >= times.back()) {
        std::copy_n(values.begin() + static_cast<std::ptrdiff_t>((n - 1) * w), w, out);
        return;
    }
    // upper_bound finds the first key later than time. With keys at 0, 1 and 3, time 1 gives index
    // 2, so i is 1 and t is 0. The early returns above guarantee a key on both sides.
    const auto upper = std::upper_bound(times.begin(), times.end(), time);
    const std::size_t i = static_cast<std::size_t>(upper - times.begin()) - 1;
    const float* a = values.data() + i * w;
    const float* b = a + w;
    const float span = times[i + 1] - times[i];
    const float t = span > 0.0f ? (time - times[i]) / span : 1.0f;
    switch (property) {
        case CurveProperty::LocalRotation: {
            const Quaternion q =
                Quaternion::SlerpUnclamped({a[0], a[1], a[2], a[3]}, {b[0], b[1], b[2], b[3]}, t);
            out[0] = q.x;
            out[1] = q.y;
            out[2] = q.z;
            out[3] = q.w;
            return;
        }
        case CurveProperty::Active:
        case CurveProperty::Bool:
            out[0] = a[0];
            return;
        default:
            for (int k = 0; k < w; ++k) out[k] = a[k] + (b[k] - a[k]) * t;
    }
}

// For a looping clip of 2 s, 2.25 reads at 0.5 s, while exactly 2.0 reads at 2 s.
float AnimationClip::ClipTime(float normalizedTime) const {
    if (length <= 0.0f) return 0.0f;
    if (wrapMode == WrapMode::Loop) {
        float f = normalizedTime - std::floor(normalizedTime);
        // A loop's end reads as its start only past it: the last frame of a whole number of
        // loops shows the clip's end, not its beginning.
        if (f == 0.0f && normalizedTime > 0.0f) f = 1.0f;
        return f * length;
    }
    return std::clamp(normalizedTime, 0.0f, 1.0f) * length;
}

AnimationCurve& AnimationClip::AddCurve(std::string path, CurveProperty property) {
    AnimationCurve& c = curves.emplace_back();
    c.path = std::move(path);
    c.property = property;
    return c;
}

AnimationCurve& AnimationClip::AddFieldCurve(std::string path, std::string component,
                                             std::string field, bool isBool) {
    AnimationCurve& c =
        AddCurve(std::move(path), isBool ? CurveProperty::Bool : CurveProperty::Float);
    c.component = std::move(component);
    c.field = std::move(field);
    return c;
}

AnimationCurve& AnimationCurve::Key(float time, const Vector3& v) {
    times.push_back(time);
    values.insert(values.end(), {v.x, v.y, v.z});
    return *this;
}

AnimationCurve& AnimationCurve::Key(float time, const Quaternion& q) {
    times.push_back(time);
    values.insert(values.end(), {q.x, q.y, q.z, q.w});
    return *this;
}

AnimationCurve& AnimationCurve::Key(float time, float v) {
    times.push_back(time);
    values.push_back(v);
    return *this;
}

void AnimationClip::AddEvent(float time, std::string functionName, Value parameter) {
    AnimationEvent e{time, std::move(functionName), std::move(parameter)};
    // upper_bound places a new event after those with the same time, so they keep the order in
    // which they were added.
    auto at = std::upper_bound(events.begin(), events.end(), time,
                               [](float t, const AnimationEvent& x) { return t < x.time; });
    events.insert(at, std::move(e));
}

}  // namespace engine
