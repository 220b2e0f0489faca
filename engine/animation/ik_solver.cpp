/*
 * Solves limb poses in closed form, writing rotations in world space and no positions. The
 * two-bone solver places the middle joint by the law of cosines, then turns the root bone and the
 * middle bone in that order. The second function is independent of it and makes a limited,
 * weighted turn of one bone.
 */
#include "engine/animation/ik_solver.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kTiny = 1e-6f;

// The part of v perpendicular to the unit direction n, or zero.
Vector3 Perpendicular(const Vector3& v, const Vector3& n) {
    return v - n * Vector3::Dot(v, n);
}

}  // namespace

void SolveTwoBoneIK(Transform& root, Transform& mid, Transform& tip, const Vector3& target,
                    const Vector3& pole, const Vector3& fallbackBend) {
    const Vector3 a = root.Position();
    const Vector3 b = mid.Position();
    const Vector3 c = tip.Position();
    const float upper = (b - a).Magnitude();
    const float lower = (c - b).Magnitude();
    if (upper < kTiny || lower < kTiny) return;

    Vector3 toTarget = target - a;
    float distance = toTarget.Magnitude();
    const Vector3 direction = distance > kTiny ? toTarget / distance : (c - a).Normalized();
    // A unit direction has squared length 1, so this stops the solve when neither the target nor
    // the tip gives a direction from the root.
    if (direction.SqrMagnitude() < 0.5f) return;
    // Inside the reach the triangle closes exactly; beyond it the limb lies straight.
    distance = std::clamp(distance, std::fabs(upper - lower) + 1e-5f, upper + lower);

    Vector3 bend = Perpendicular(pole - a, direction);
    if (bend.SqrMagnitude() < kTiny) bend = Perpendicular(b - a, direction);
    if (bend.SqrMagnitude() < kTiny) bend = Perpendicular(fallbackBend, direction);
    if (bend.SqrMagnitude() < kTiny) bend = Perpendicular(Vector3::up, direction);
    // Up and forward cannot both be parallel to the direction, so one of them yields a usable
    // bend.
    if (bend.SqrMagnitude() < kTiny) bend = Perpendicular(Vector3::forward, direction);
    bend = bend.Normalized();

    // Law of cosines at the root: with both bones 0.5 and distance 0.7, cosA is 0.7, so the middle
    // joint lies 0.35 along the direction and about 0.357 out along the bend.
    const float cosA = std::clamp(
        (upper * upper + distance * distance - lower * lower) / (2.0f * upper * distance), -1.0f,
        1.0f);
    const float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
    const Vector3 newMid = a + direction * (upper * cosA) + bend * (upper * sinA);
    const Vector3 newTip = a + direction * distance;

    root.SetRotation(Quaternion::FromToRotation(b - a, newMid - a) * root.Rotation());
    // Turning the root has carried the middle and tip along, so both are read again; the positions
    // taken at the start would give a wrong second turn.
    const Vector3 midNow = mid.Position();
    const Vector3 tipNow = tip.Position();
    mid.SetRotation(Quaternion::FromToRotation(tipNow - midNow, newTip - midNow) * mid.Rotation());
}

void TurnToward(Transform& bone, const Vector3& origin, const Vector3& axis, const Vector3& point,
                float weight, float maxAngle) {
    if (weight <= 0.0f) return;
    const Vector3 to = point - origin;
    if (to.SqrMagnitude() < kTiny || axis.SqrMagnitude() < kTiny) return;
    Quaternion turn = Quaternion::FromToRotation(axis, to);
    const float angle = Quaternion::Angle(Quaternion::identity, turn);
    if (angle > maxAngle && angle > 0.0f) {
        // A turn of 135 degrees with a limit of 90 is cut to two thirds; a weight of 0.5 then
        // leaves 45.
        turn = Quaternion::SlerpUnclamped(Quaternion::identity, turn, maxAngle / angle);
    }
    if (weight < 1.0f) turn = Quaternion::SlerpUnclamped(Quaternion::identity, turn, weight);
    bone.SetRotation(turn * bone.Rotation());
}

}  // namespace engine
