/*
 * Lets a blade stick into a body it hits hard enough, slide within a depth range and come free
 * when pulled far enough. A helper body sits between the two: a sliding joint ties it to the blade
 * and a fixed joint welds it to the target. Depth is stored as the y of the sliding joint's
 * connected anchor, where a smaller y is deeper. FixedUpdate measures how far the blade stands out
 * of that depth, lets the depth follow and releases past the break distance. ReleasePuncture
 * undoes what DoPuncture set up, so the next puncture starts afresh.
 */
#include "core/weapons/puncture_collider.h"

#include <algorithm>
#include <cmath>

#include "core/grab/grabbable.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/fixed_joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

using engine::Vector3;

VEXA_COMPONENT(PunctureCollider, engine::Behaviour) {
    type.Field("FRequiredPenetrationForce", &PunctureCollider::FRequiredPenetrationForce)
        .Doc("N", "least contact force (impulse / physics step) that punctures")
        .AtLeast(0.0f)
        .Field("MinPenetration", &PunctureCollider::MinPenetration)
        .Doc("m", "shallowest depth")
        .AtLeast(0.0f)
        .Field("MaxPenetration", &PunctureCollider::MaxPenetration)
        .Doc("m", "deepest depth")
        .AtLeast(0.0f)
        .Field("BreakDistance", &PunctureCollider::BreakDistance)
        .Doc("m", "pull beyond the shallowest depth that frees the blade; 0 turns this off")
        .AtLeast(0.0f)
        .Field("HasPunctured", &PunctureCollider::HasPunctured)
        .Doc("", "stuck in a target")
        .Field("PuncturedObject", &PunctureCollider::PuncturedObject)
        .Doc("", "the object of the target's rigid body")
        .Field("PunctureValue", &PunctureCollider::PunctureValue)
        .Doc("m", "how far the blade stands out of the depth its joint holds, this physics step")
        .Field("TargetDistance", &PunctureCollider::TargetDistance)
        .Doc("m", "anchor joint's target position to the anchor body, for inspection")
        .Operation("ReleasePuncture", &PunctureCollider::ReleasePuncture)
        .Operation("SetPenetration", &PunctureCollider::SetPenetration);
}

namespace {

// The anchor joint holds the target on the blade with a spring along the blade's axis: stiff
// enough that a target hangs within about a centimetre of its depth, soft enough that a pull
// against a target that stays put (held elsewhere, or too heavy to follow) shows as the blade
// standing out of its depth, which is what frees it.
constexpr float kHoldStiffness = 1000.0f;  // N/m per kg held on the blade
constexpr float kHoldDamping = 60.0f;      // N*s/m per kg
constexpr float kSlideMargin = 0.05f;      // m the joint lets the blade slide past BreakDistance

}  // namespace

void PunctureCollider::Start() {
    ownCollider = GetComponent<engine::Collider>();
    // The body the collider belongs to may be on a parent, so it is tried before a body on this
    // object.
    if (engine::Collider* c = ownCollider.Get()) bladeRigid = c->AttachedRigidbody();
    if (!bladeRigid) bladeRigid = GetComponent<engine::Rigidbody>();
    std::vector<engine::Collider*> found;
    gameObject().GetComponentsInChildren(found);
    // Child colliders are included because whichever part of the blade enters the target must stop
    // colliding with it.
    ownColliders.assign(found.begin(), found.end());
    bladeGrabbable = GetComponent<Grabbable>();
}

// Holds one target at a time; contacts made while stuck are ignored. Impulse divided by the step
// length gives the average force, so 2 N*s over a 0.01 s step is 200 N. That punctures a 150 N
// limit, while a force exactly at the limit does not.
void PunctureCollider::OnCollisionEnter(const engine::Collision& collision) {
    engine::Collider* other = collision.collider.Get();
    if (!other || HasPunctured) return;
    const Vector3 point =
        collision.contactCount > 0 ? collision.contacts.front().point : transform().Position();
    const float step = engine::Time::FixedDeltaTime();
    if (step <= 0.0f || collision.impulse.Magnitude() / step <= FRequiredPenetrationForce) return;
    if (!CanPunctureObject(&other->gameObject())) return;
    DoPuncture(other, point);
}

// Rejects static objects and those whose own body is kinematic. An object without a body passes
// here; DoPuncture then uses the body its collider is attached to and gives up if there is none.
bool PunctureCollider::CanPunctureObject(engine::GameObject* object) {
    if (!object) return false;
    if (const auto* body = object->GetComponent<engine::Rigidbody>(); body && body->IsKinematic())
        return false;
    return !object->IsStatic();
}

void PunctureCollider::DoPuncture(engine::Collider* collider, const Vector3& /*point*/) {
    if (!collider) return;
    engine::Rigidbody* targetBody = collider->AttachedRigidbody();
    engine::Rigidbody* blade = bladeRigid.Get();
    if (!targetBody || !blade) return;
    puncturedCollider = collider;
    PuncturedObject = &targetBody->gameObject();
    // The blade is about to overlap the target, and contacts between them would push it back out.
    // ReleasePuncture turns these pairs on again.
    for (const engine::Ref<engine::Collider>& own : ownColliders) {
        if (own) engine::Physics::IgnoreCollision(own.Get(), collider);
    }

    if (!anchorRigid) {
        engine::GameObject* helper = engine::GameObject::Create("JointHelper");
        anchorObject = helper;
        // The helper sits at the target but is turned like the blade, so the joint's y axis is the
        // blade's axis. The limits below depend on that.
        helper->transform().SetPositionAndRotation(PuncturedObject->transform().Position(),
                                                   blade->transform().Rotation());
        auto* anchor = helper->AddComponent<engine::Rigidbody>();
        anchorRigid = anchor;
        auto* joint = helper->AddComponent<engine::ConfigurableJoint>();
        anchorJoint = joint;
        joint->SetConnectedBody(blade);
        // Takes the connected anchor from the current pose, which becomes the zero of the depth
        // scale.
        joint->SetAutoConfigureConnectedAnchor(true);
        joint->SetXMotion(engine::ConfigurableJointMotion::Locked);
        // Sliding along the blade is the only motion left; sideways movement and rotation are
        // locked.
        joint->SetYMotion(engine::ConfigurableJointMotion::Limited);
        joint->SetZMotion(engine::ConfigurableJointMotion::Locked);
        joint->SetAngularXMotion(engine::ConfigurableJointMotion::Locked);
        joint->SetAngularYMotion(engine::ConfigurableJointMotion::Locked);
        joint->SetAngularZMotion(engine::ConfigurableJointMotion::Locked);
        engine::SoftJointLimit slide;
        // The slide must reach further than BreakDistance, or the joint would stop the blade
        // before CheckBreakDistance could free it. With a BreakDistance of 0.2 and a
        // MaxPenetration of 0.1 the limit is 0.25.
        slide.limit = std::max(BreakDistance, MaxPenetration) + kSlideMargin;
        joint->SetLinearLimit(slide);
        // Scaling the spring by the mass it carries keeps the sag the same for light and heavy
        // targets. For 3 kg it is 3000 N/m, and a weight of about 29 N stretches that by about 1
        // cm.
        const float held = targetBody->Mass() + anchor->Mass();
        engine::JointDrive hold;
        hold.positionSpring = kHoldStiffness * held;
        hold.positionDamper = kHoldDamping * held;
        joint->SetYDrive(hold);
        // Read before SetPenetration, which counts from it. With 0.3 here and depths of 0.01 to
        // 0.1, the anchor may move between 0.29 and 0.2.
        initialAnchorY = joint->ConnectedAnchor().y;
        minPenetrationAnchorY = initialAnchorY - MinPenetration;
        maxPenetrationAnchorY = initialAnchorY - MaxPenetration;
        SetPenetration(MinPenetration);
    }

    // Added once the helper is in place, so the weld keeps the pose the two have at this moment.
    auto* weld = PuncturedObject->AddComponent<engine::FixedJoint>();
    weld->SetConnectedBody(anchorRigid);
    puncturedObjectJoint = weld;
    HasPunctured = true;
}

// Does nothing unless stuck. The depth is clamped, so 0.5 with a maximum of 0.1 gives 0.1.
// MinPenetration must not exceed MaxPenetration, because std::clamp has no defined result for a
// reversed range.
void PunctureCollider::SetPenetration(float depth) {
    engine::ConfigurableJoint* joint = anchorJoint.Get();
    if (!joint) return;
    // With automatic configuration left on, the joint could replace the anchor that is set below.
    joint->SetAutoConfigureConnectedAnchor(false);
    Vector3 anchor = joint->ConnectedAnchor();
    anchor.y = initialAnchorY - std::clamp(depth, MinPenetration, MaxPenetration);
    joint->SetConnectedAnchor(anchor);
}

float PunctureCollider::PenetrationDepth() const {
    const engine::ConfigurableJoint* joint = anchorJoint.Get();
    return joint ? initialAnchorY - joint->ConnectedAnchor().y : 0.0f;
}

// The order matters: the break check uses the value measured just before it. If it releases, the
// joint references are null and HasPunctured is false, so the later steps find nothing to act on.
void PunctureCollider::FixedUpdate() {
    UpdatePunctureValue();
    CheckBreakDistance();
    CheckPunctureRelease();
    AdjustJointMass();
    ApplyResistanceForce();
    if (const engine::ConfigurableJoint* joint = anchorJoint.Get(); joint && anchorRigid)
        TargetDistance = Vector3::Distance(joint->TargetPosition(), anchorRigid->Position());
}

void PunctureCollider::UpdatePunctureValue() {
    const engine::ConfigurableJoint* joint = anchorJoint.Get();
    const engine::Rigidbody* blade = bladeRigid.Get();
    if (!HasPunctured || !PuncturedObject || !anchorRigid || !joint || !blade) {
        PunctureValue = 0.0f;
        return;
    }
    // How far the blade stands out of the depth the joint holds it at: the anchor (welded to the
    // target) against the blade's point the joint ties it to, along the blade's axis. Positive
    // when the blade is pulled out, negative when pushed in.
    const float y = blade->transform().InverseTransformPoint(anchorRigid->Position()).y -
                    joint->ConnectedAnchor().y;
    // Offsets below 0.1 mm count as zero, and the depth starts to follow only beyond 1 mm, so
    // solver jitter does not make the blade creep.
    PunctureValue = std::fabs(y) < 0.0001f ? 0.0f : y;
    if (PunctureValue > 0.001f) {
        MovePunctureUp();
    } else if (PunctureValue < -0.001f) {
        MovePunctureDown();
    }
}

void PunctureCollider::CheckBreakDistance() {
    if (BreakDistance == 0.0f || !HasPunctured || !PuncturedObject || !anchorRigid) return;
    // The value was measured before the depth moved this step. Since the depth follows only at a
    // limited rate and stops at the shallowest point, a quick or long pull builds up an offset.
    // With a BreakDistance of 0.05, standing out by 0.06 frees the blade.
    if (PunctureValue > BreakDistance) ReleasePuncture();
}

void PunctureCollider::CheckPunctureRelease() {
    // The target or the helper can be destroyed from elsewhere while the blade is stuck. The flag
    // would then stay set and block new punctures.
    if (HasPunctured && (!PuncturedObject || !anchorRigid)) ReleasePuncture();
}

// Set again in each physics step because the blade can be grabbed or let go at any time. The blade
// is the joint's connected body, so only its side is scaled, and only while it is both stuck and
// held.
void PunctureCollider::AdjustJointMass() {
    engine::ConfigurableJoint* joint = anchorJoint.Get();
    const Grabbable* grab = bladeGrabbable.Get();
    if (!grab || !joint) return;
    const bool heldIn = HasPunctured && grab->BeingHeld;
    joint->SetMassScale(1.0f);
    joint->SetConnectedMassScale(heldIn ? 0.0001f : 1.0f);
}

void PunctureCollider::ApplyResistanceForce() {
    if (!HasPunctured) {
        // Starts the next puncture from zero, so its first step is not compared with the last
        // value of the previous one.
        previousPunctureValue = 0.0f;
        return;
    }
    const Grabbable* grab = bladeGrabbable.Get();
    engine::Rigidbody* blade = bladeRigid.Get();
    if (grab && grab->BeingHeld && blade) {
        // Change since the last step: going from 0.010 to 0.015 gives -0.005. A blade held at a
        // constant offset gives 0 and gets no velocity change.
        const float d = previousPunctureValue - PunctureValue;
        if (std::fabs(d) > 0.0001f)
            blade->AddRelativeForce(blade->transform().Up() * d, engine::ForceMode::VelocityChange);
    }
    // Stored even while nobody holds the blade, so grabbing it does not produce one large jump.
    previousPunctureValue = PunctureValue;
}

void PunctureCollider::MovePunctureUp() {
    // The elapsed time is used directly as a distance, so the depth follows the blade at 1 m per
    // second.
    ShiftAnchorY(engine::Time::DeltaTime());
}

void PunctureCollider::MovePunctureDown() {
    ShiftAnchorY(-engine::Time::DeltaTime());
}

void PunctureCollider::ShiftAnchorY(float delta) {
    engine::ConfigurableJoint* joint = anchorJoint.Get();
    if (!joint) return;
    joint->SetAutoConfigureConnectedAnchor(false);
    Vector3 anchor = joint->ConnectedAnchor();
    // The deepest anchor is the lower bound because depth grows as y falls. A positive delta makes
    // the hold shallower and ends at MinPenetration.
    anchor.y = std::clamp(anchor.y + delta, maxPenetrationAnchorY, minPenetrationAnchorY);
    joint->SetConnectedAnchor(anchor);
}

// Can be called when nothing is stuck; it then only clears references. Collisions are turned back
// on first, while puncturedCollider still names the target.
void PunctureCollider::ReleasePuncture() {
    if (HasPunctured) {
        for (const engine::Ref<engine::Collider>& own : ownColliders) {
            if (own && puncturedCollider)
                engine::Physics::IgnoreCollision(own.Get(), puncturedCollider.Get(), false);
        }
        if (engine::ConfigurableJoint* joint = anchorJoint.Get()) joint->SetConnectedBody(nullptr);
        if (engine::GameObject* helper = anchorObject.Get()) engine::Object::Destroy(helper);
        if (engine::FixedJoint* weld = puncturedObjectJoint.Get()) {
            weld->SetConnectedBody(nullptr);
            engine::Object::Destroy(weld);
        }
    }
    anchorObject = nullptr;
    // Must be cleared, since DoPuncture builds a new helper and measures new depth limits only
    // when this is null.
    anchorRigid = nullptr;
    anchorJoint = nullptr;
    puncturedObjectJoint = nullptr;
    puncturedCollider = nullptr;
    PuncturedObject = nullptr;
    HasPunctured = false;
}

}  // namespace Vexa
