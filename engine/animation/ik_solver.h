#pragma once

#include "engine/core/transform.h"
#include "engine/math/math.h"

namespace engine {

// Analytic two-bone IK: turns `root` and then `mid` (rotations only, so bone lengths stay) so
// that `tip` lands on `target`, or, beyond the limb's reach, so that the limb points straight at
// it. The limb bends in the plane through root, target and `pole` (a point the middle joint
// bends toward); when that plane is degenerate it keeps the plane of the current pose, then
// falls back to `fallbackBend` (a direction).
void SolveTwoBoneIK(Transform& root, Transform& mid, Transform& tip, const Vector3& target,
                    const Vector3& pole, const Vector3& fallbackBend);

// Turns `bone` (in world space) by the part `weight` of the turn that brings the world direction
// `axis`, seen from `origin`, onto the direction toward `point`; that turn is first limited to
// `maxAngle` degrees.
void TurnToward(Transform& bone, const Vector3& origin, const Vector3& axis, const Vector3& point,
                float weight, float maxAngle);

}  // namespace engine
