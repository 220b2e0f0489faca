/*
 * Pulls limbs toward target objects through constraints grouped into weighted rigs. A builder
 * registers with the animation system while enabled, gathers the constraints of its active layers
 * once, and then solves them in layer order on each evaluation. Each constraint blends its own
 * goal from the weights and hands the limb to the two-bone solver.
 */
#include "engine/animation/rig.h"

#include <algorithm>

#include "engine/animation/animation_system.h"
#include "engine/animation/animator.h"
#include "engine/animation/ik_solver.h"
#include "engine/core/world.h"
#include "engine/scene/type_registry.h"

namespace engine {

void TwoBoneIKConstraint::Solve(float rigWeight) const {
    // Weights multiply: a constraint at 0.5 in a rig at 0.5 acts with 0.25. Clamping here also
    // covers values that code writes straight into the fields.
    const float w = std::clamp(weight, 0.0f, 1.0f) * std::clamp(rigWeight, 0.0f, 1.0f);
    Transform* r = root.Get();
    Transform* m = mid.Get();
    Transform* t = tip.Get();
    const Transform* goal = target.Get();
    if (w <= 0.0f || !r || !m || !t || !goal) return;
    // Taken before the solve, because turning the upper bones carries the tip's rotation along.
    // The end of the method blends from this value or puts it back.
    const Quaternion tipRotation = t->Rotation();
    const Vector3 goalPosition = maintainTargetPositionOffset
                                     ? goal->Position() + goal->Rotation() * positionOffset_
                                     : goal->Position();
    const Quaternion goalRotation =
        maintainTargetRotationOffset ? goal->Rotation() * rotationOffset_ : goal->Rotation();
    const float positionWeight = w * std::clamp(targetPositionWeight, 0.0f, 1.0f);
    if (positionWeight > 0.0f) {
        // The weight moves the aim point rather than mixing finished poses, so the limb is solved
        // exactly for a place between the tip and the goal.
        const Vector3 aim = Vector3::Lerp(t->Position(), goalPosition, positionWeight);
        // Starting from the joint's own position keeps the current bend when there is no hint or
        // its weight is zero. On a straight limb that gives no plane, and the root's forward
        // passed below decides.
        Vector3 pole = m->Position();
        if (const Transform* h = hint.Get()) {
            pole = Vector3::Lerp(pole, h->Position(), std::clamp(hintWeight, 0.0f, 1.0f));
        }
        SolveTwoBoneIK(*r, *m, *t, aim, pole, r->Forward());
    }
    const float rotationWeight = w * std::clamp(targetRotationWeight, 0.0f, 1.0f);
    t->SetRotation(rotationWeight > 0.0f
                       ? Quaternion::Slerp(tipRotation, goalRotation, rotationWeight)
                       : tipRotation);
}

void TwoBoneIKConstraint::CaptureOffsets() {
    const Transform* t = tip.Get();
    const Transform* goal = target.Get();
    if (!t || !goal) return;
    const Quaternion inverse = Quaternion::Inverse(goal->Rotation());
    // The offsets are stored in the target's own frame, so they turn with it. If the target has
    // not moved since, the solve computes exactly the tip's captured position and rotation.
    positionOffset_ = inverse * (t->Position() - goal->Position());
    rotationOffset_ = inverse * t->Rotation();
}

// Takes a snapshot: later changes to the layer list, a layer's active flag or the constraints
// under a rig take effect at the next call. Calling it again also captures the offsets anew from
// the current pose.
void RigBuilder::Build() {
    built_ = true;
    entries_.clear();
    for (const RigLayer& layer : layers) {
        Rig* rig = layer.rig.Get();
        if (!rig || !layer.active) continue;
        Entry entry;
        entry.rig = Ref<Rig>(rig);
        for (TwoBoneIKConstraint* c : rig->GetComponentsInChildren<TwoBoneIKConstraint>(true)) {
            c->CaptureOffsets();
            entry.constraints.emplace_back(c);
        }
        entries_.push_back(std::move(entry));
    }
}

bool RigBuilder::Runs() const {
    if (!IsActiveAndEnabled()) return false;
    // An animator on the same object is optional. Without one the rigs run by themselves; with one
    // they stop while it is disabled, which leaves the pose to other code.
    const Animator* a = GetComponent<Animator>();
    return !a || a->IsActiveAndEnabled();
}

void RigBuilder::Evaluate() {
    // The first evaluation builds if nobody has, so the offsets then come from the pose at that
    // moment.
    if (!built_) Build();
    for (const Entry& entry : entries_) {
        const Rig* rig = entry.rig.Get();
        // Enabled states and the rig's weight are read on every evaluation, so switching or fading
        // a rig needs no new build. References that no longer resolve are skipped.
        if (!rig || !rig->IsActiveAndEnabled()) continue;
        for (const auto& ref : entry.constraints) {
            const TwoBoneIKConstraint* c = ref.Get();
            if (c && c->IsActiveAndEnabled()) c->Solve(rig->weight);
        }
    }
}

void RigBuilder::OnEnable() {
    world().System<AnimationSystem>().Add(*this);
}

void RigBuilder::OnDisable() {
    // Undoes the registration made on enabling, so the system does not keep a builder that is
    // switched off.
    world().System<AnimationSystem>().Remove(*this);
}

VEXA_COMPONENT(TwoBoneIKConstraint, Behaviour) {
    type.Field("weight", &TwoBoneIKConstraint::weight)
        .Doc("", "share of the constraint's effect")
        .Range(0, 1)
        .Field("root", &TwoBoneIKConstraint::root)
        .Doc("", "the chain's first bone (upper leg or arm)")
        .Field("mid", &TwoBoneIKConstraint::mid)
        .Doc("", "the middle joint (knee or elbow)")
        .Field("tip", &TwoBoneIKConstraint::tip)
        .Doc("", "the chain's end (foot or hand)")
        .Field("target", &TwoBoneIKConstraint::target)
        .Doc("", "where the tip is pulled")
        .Field("hint", &TwoBoneIKConstraint::hint)
        .Doc("", "where the middle joint bends toward")
        .Field("targetPositionWeight", &TwoBoneIKConstraint::targetPositionWeight)
        .Doc("", "share of the target's position taken")
        .Range(0, 1)
        .Field("targetRotationWeight", &TwoBoneIKConstraint::targetRotationWeight)
        .Doc("", "share of the target's rotation given to the tip")
        .Range(0, 1)
        .Field("hintWeight", &TwoBoneIKConstraint::hintWeight)
        .Doc("", "share of the bend toward the hint")
        .Range(0, 1)
        .Field("maintainTargetPositionOffset", &TwoBoneIKConstraint::maintainTargetPositionOffset)
        .Doc("", "keep the tip's offset from the target as it was when the rig was built")
        .Field("maintainTargetRotationOffset", &TwoBoneIKConstraint::maintainTargetRotationOffset)
        .Doc("", "keep the tip's rotation offset from the target as built");
}

VEXA_COMPONENT(Rig, Behaviour) {
    type.Field("weight", &Rig::weight).Doc("", "share of its constraints' effect").Range(0, 1);
}

VEXA_RECORD(RigLayer) {
    type.Field("rig", &RigLayer::rig)
        .Doc("", "the rig of this layer")
        .Field("active", &RigLayer::active)
        .Doc("", "whether the rig evaluates");
}

VEXA_COMPONENT(RigBuilder, Behaviour) {
    type.Field("layers", &RigBuilder::layers)
        .Doc("", "the rigs, evaluated in order")
        .Operation("Build", &RigBuilder::Build);
}

}  // namespace engine
