#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/transform.h"

namespace engine {

class Animator;
class Rig;

// Pulls a limb's tip (a foot, a hand) to a target with analytic two-bone IK, bending the middle
// joint toward the hint. Evaluated by the RigBuilder whose rig holds it, after the animator's
// pose and IK pass.
class TwoBoneIKConstraint final : public Behaviour {
public:
    float weight = 1.0f;
    Ref<Transform> root;
    Ref<Transform> mid;
    Ref<Transform> tip;
    Ref<Transform> target;
    Ref<Transform> hint;
    float targetPositionWeight = 1.0f;
    float targetRotationWeight = 1.0f;
    float hintWeight = 1.0f;
    // Keep the tip's offset from the target as it was when the rig was built.
    bool maintainTargetPositionOffset = false;
    bool maintainTargetRotationOffset = false;

    // Moves the bones; `rigWeight` scales the constraint's own weight.
    void Solve(float rigWeight) const;
    // Records the offsets kept by the maintain flags (RigBuilder::Build calls it).
    void CaptureOffsets();

private:
    Vector3 positionOffset_;
    Quaternion rotationOffset_;
};

// A group of constraints (the ones on and below its object) under one weight.
class Rig final : public Behaviour {
public:
    float weight = 1.0f;
};

struct RigLayer {
    Ref<Rig> rig;
    bool active = true;
};

// Evaluates its rigs' constraints, in layer order, in the animation phase after the animator on
// the same object (and not while that animator is disabled: the bones then stay where code put
// them).
class RigBuilder final : public Behaviour {
public:
    std::vector<RigLayer> layers;

    // Gathers the rigs' constraints and records their offsets; again after the skeleton's
    // proportions change (a new scale) so the constraints take them.
    void Build();
    void Evaluate();

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Entry {
        Ref<Rig> rig;
        std::vector<Ref<TwoBoneIKConstraint>> constraints;
    };
    friend class AnimationSystem;
    // Whether the animation phase should evaluate it this frame.
    bool Runs() const;

    bool built_ = false;
    std::vector<Entry> entries_;
};

}  // namespace engine
