/*
 * Keeps a foot target planted in the world and moves it in steps that follow a body. Each Update
 * first writes the pose worked out on the frame before, then casts a ray down beside the body and
 * starts a step if the hit lies too far from the last landing point. While lerp_ is below 1 the
 * foot is in the air: that one value drives the arc, blocks a new step and, through IsMoving,
 * holds the other foot back.
 */
#include "core/rig/ik_foot_solver.h"

#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

using engine::Mathf;
using engine::Vector3;

VEXA_COMPONENT(IKFootSolver, engine::Behaviour) {
    type.Field("isMovingForward", &IKFootSolver::isMovingForward)
        .Doc("", "published: the last step went forward or back, not sideways")
        .Field("terrainLayer", &IKFootSolver::terrainLayer)
        .Doc("", "what the ground ray hits")
        .Field("body", &IKFootSolver::body)
        .Doc("", "the body the feet belong to")
        .Field("otherFoot", &IKFootSolver::otherFoot)
        .Doc("", "the opposite foot, which must be planted for this one to step")
        .Field("speed", &IKFootSolver::speed)
        .Doc("1/s", "step progress per second")
        .Field("stepDistance", &IKFootSolver::stepDistance)
        .Doc("m", "ground-point travel that starts a step")
        .Field("stepLength", &IKFootSolver::stepLength)
        .Doc("m", "overshoot of a forward or backward step")
        .Field("sideStepLength", &IKFootSolver::sideStepLength)
        .Doc("m", "overshoot of a sideways step")
        .Field("stepHeight", &IKFootSolver::stepHeight)
        .Doc("m", "peak lift of the foot")
        .Field("footOffset", &IKFootSolver::footOffset)
        .Doc("m", "added to the landing point")
        .Field("footRotOffset", &IKFootSolver::footRotOffset)
        .Doc("degrees", "the foot target's local rotation")
        .Field("footYPosOffset", &IKFootSolver::footYPosOffset)
        .Doc("m", "the foot target's height above its foot point")
        .Field("rayStartYOffset", &IKFootSolver::rayStartYOffset)
        .Doc("m", "ray start height above the body")
        .Field("rayLength", &IKFootSolver::rayLength)
        .Doc("m", "ground ray length");
}

void IKFootSolver::Start() {
    // Read once, sign included: a foot at local x -0.1 casts its ray 0.1 m to the body's left.
    footSpacing_ = transform().LocalPosition().x;
    oldPosition_ = currentPosition_ = newPosition_ = transform().Position();
    oldNormal_ = currentNormal_ = newNormal_ = transform().Up();
    lerp_ = 1.0f;
}

void IKFootSolver::Update() {
    // Written in world space on every frame so that a foot parented to the body is not dragged
    // along, and before the body test so that it also holds without a body.
    transform().SetPosition(currentPosition_ + Vector3::up * footYPosOffset);
    transform().SetLocalEulerAngles(footRotOffset);
    if (!body) return;

    const Vector3 rayStart =
        body->Position() + body->Right() * footSpacing_ + Vector3::up * rayStartYOffset;
    engine::RaycastHit hit;
    // The distance runs from the last landing point: with the defaults, a foot that landed at z
    // 0.45 steps again once the ground point passes 0.65.
    if (engine::Physics::Raycast(rayStart, Vector3::down, hit, rayLength, terrainLayer) &&
        Vector3::Distance(newPosition_, hit.point) > stepDistance &&
        !(otherFoot && otherFoot->IsMoving()) && !IsMoving()) {
        lerp_ = 0.0f;
        Vector3 direction = hit.point - currentPosition_;
        direction.y = 0.0f;
        direction = direction.Magnitude() < 0.00001f ? Vector3::zero : direction.Normalized();
        // Both in the body's own frame: whether the step goes along the body or across it must
        // not depend on which way the body faces in the world.
        const float angle =
            Vector3::Angle(Vector3::forward, body->InverseTransformDirection(direction));
        // Straight ahead gives 0 degrees and straight back 180, so both count as forward; a pure
        // side step gives 90.
        isMovingForward = angle > 130.0f || angle < 50.0f;
        newPosition_ =
            hit.point + direction * (isMovingForward ? stepLength : sideStepLength) + footOffset;
        newNormal_ = hit.normal;
    }

    if (lerp_ < 1.0f) {
        const float t = Mathf::Clamp01(lerp_);
        Vector3 position = Vector3::Lerp(oldPosition_, newPosition_, t);
        position.y += Mathf::Sin(lerp_ * Mathf::PI) * stepHeight;
        currentPosition_ = position;
        currentNormal_ = Vector3::Lerp(oldNormal_, newNormal_, t);
        lerp_ += engine::Time::DeltaTime() * speed;
    } else {
        // The start point changes only once the foot is down, because the swing blends from it on
        // every frame.
        oldPosition_ = newPosition_;
        oldNormal_ = newNormal_;
    }
}

}  // namespace Vexa
