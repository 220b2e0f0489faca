/*
 * Carries an arrow through shot, flight, impact, sticking and removal. ShootArrow frees the body,
 * launches it and starts two routines: one turns the shaft collider back on, the other removes the
 * arrow later. FixedUpdate turns the arrow along its path and stores the speeds that
 * OnCollisionEnter needs, because by the time a contact is reported the body has already been
 * slowed. OnCollisionEnter then lets the arrow through, deals damage or hands over to
 * StickToTarget, and ComeLoose undoes the stick once a hand holds the arrow.
 */
#include "core/weapons/arrow.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include "core/damage/damageable.h"
#include "core/grab/grabbable.h"
#include "core/weapons/projectile.h"
#include "core/weapons/sound_slice.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/fixed_joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

using engine::Vector3;

VEXA_COMPONENT(Arrow, engine::Behaviour) {
    type.Field("Flying", &Arrow::Flying)
        .Doc("", "shot and not yet stuck")
        .Field("ZVel", &Arrow::ZVel)
        .Doc("m/s", "velocity along its own forward axis at the last physics step")
        .Field("ShaftCollider", &Arrow::ShaftCollider)
        .Doc("", "its own collider; its first collider when empty")
        .Field("ProjectileObject", &Arrow::ProjectileObject)
        .Doc("", "supplies the damage; a disabled one (50, sticking) is added when empty");
}

namespace {

constexpr float kMinStickSpeed = 0.02f;  // m/s along the arrow's axis
constexpr float kIgnoreSeconds = 1.0f;   // of flight, through bows, arrows and the player

// Matches any part of the name in any case, so "Arrow2" and "LongBow" both count.
bool PassesThrough(const std::string& name) {
    std::string lower = name;
    // std::tolower is undefined for negative values, hence the unsigned char parameter.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("arrow") != std::string::npos || lower.find("bow") != std::string::npos ||
           lower.find("player") != std::string::npos;
}

}  // namespace

void Arrow::Awake() {
    arrowRigid = GetComponent<engine::Rigidbody>();
    audioSource = GetComponent<engine::AudioSource>();
    if (!ShaftCollider) ShaftCollider = GetComponent<engine::Collider>();
    arrowGrabbable = GetComponent<Grabbable>();
}

void Arrow::Start() {
    if (!ProjectileObject) {
        // The added projectile only carries the damage figure; it is disabled so that it does not
        // act as a projectile itself.
        auto* made = gameObject().AddComponent<Projectile>();
        made->Damage = 50.0f;
        made->StickToObject = true;
        made->SetEnabled(false);
        ProjectileObject = made;
    }
    // Copied once: changing the projectile's Damage after this point does not alter what the arrow
    // deals.
    arrowDamage = ProjectileObject->Damage;
}

bool Arrow::Held() const {
    const Grabbable* grab = arrowGrabbable.Get();
    return grab && grab->BeingHeld;
}

// The force is applied as a velocity change, so mass plays no part: a force of length 20 launches
// at 20 m/s. Velocity is zeroed first so that nothing adds to it.
void Arrow::ShootArrow(const Vector3& force) {
    flightTime = 0.0f;
    Flying = true;
    stuck = false;
    stuckParent = nullptr;
    transform().SetParent(nullptr, true);
    if (engine::Rigidbody* body = arrowRigid.Get()) {
        // A nocked arrow is carried kinematically; what it moved at on the string is not a
        // speed it flies with.
        body->SetIsKinematic(false);
        body->SetVelocity(Vector3::zero);
        body->SetAngularVelocity(Vector3::zero);
        body->SetUseGravity(true);
        body->SetCollisionDetectionMode(engine::CollisionDetectionMode::Continuous);
        body->SetConstraints(engine::RigidbodyConstraints::None);
        body->AddForce(force, engine::ForceMode::VelocityChange);
    }
    // Bow::GrabArrow disables the shaft collider while the arrow is nocked; the routine restores
    // it a few physics steps after launch.
    StartRoutine(EnableShaftColliderRoutine());
    // Stopping the earlier timer gives an arrow that is shot again its full delay.
    StopRoutine(destroyRoutine);
    destroyRoutine = StartRoutine(DestroyAfterDelayRoutine());
}

engine::Routine Arrow::EnableShaftColliderRoutine() {
    for (int i = 0; i < 3; ++i) co_await engine::WaitForFixedUpdate();
    if (engine::Collider* shaft = ShaftCollider.Get()) shaft->SetEnabled(true);
}

engine::Routine Arrow::DestroyAfterDelayRoutine() {
    co_await engine::WaitForSeconds(destroyDelay);
    // Checked once, when the delay ends. An arrow parented to its target stays for good, while one
    // jointed to a body or frozen in place has no parent and is removed.
    if (arrowGrabbable && !Held() && !transform().Parent()) engine::Object::Destroy(&gameObject());
}

void Arrow::FixedUpdate() {
    engine::Rigidbody* body = arrowRigid.Get();
    const bool held = Held();
    // Kept for OnCollisionEnter, which restores it when the arrow passes through something.
    if (body) incomingVelocity = body->Velocity();
    if (body && !held) {
        const Vector3 v = body->Velocity();
        // ZVel still holds the previous step's value here. The length test keeps LookRotation from
        // getting a vector with no direction.
        if (v.SqrMagnitude() >= 1e-10f && Flying && ZVel > kMinStickSpeed) {
            // Turned about its centre of mass: turning about the nock end would push the arrow
            // off its arc a little every step.
            const Vector3 centre = body->CenterOfMass();
            const Vector3 before = transform().TransformPoint(centre);
            transform().SetRotation(engine::Quaternion::LookRotation(v));
            // Moves the arrow back by however far the turn shifted its centre. With the centre 0.3
            // ahead of an arrow at the origin, turning from +z to +x moves it from (0,0,0.3) to
            // (0.3,0,0), so the position changes by (-0.3,0,0.3).
            transform().SetPosition(transform().Position() + before -
                                    transform().TransformPoint(centre));
        }
    }
    // Taken after the turn, so in flight it is close to the full speed: a velocity of (0,-3,4)
    // gives 5.
    if (body) ZVel = transform().InverseTransformDirection(body->Velocity()).z;
    if (Flying) flightTime += engine::Time::FixedDeltaTime();
    if (held) {
        // Only ShootArrow starts the timer again, so an arrow picked up and put down is not
        // removed until it has been shot once more.
        if (destroyRoutine.Running()) StopRoutine(destroyRoutine);
        if (stuck) ComeLoose();
    }
}

void Arrow::ComeLoose() {
    // The hand's grab has already dropped a joint to a moving body; what is left of the stick is
    // the parent and the frozen body.
    stuck = false;
    // A grab may already have given the arrow another parent; only the one set by StickToTarget is
    // undone.
    if (stuckParent && transform().Parent() == stuckParent.Get())
        transform().SetParent(nullptr, true);
    stuckParent = nullptr;
    if (auto* joint = GetComponent<engine::FixedJoint>()) engine::Object::Destroy(joint);
    engine::Rigidbody* body = arrowRigid.Get();
    if (!body) return;
    body->SetConstraints(engine::RigidbodyConstraints::None);
    body->SetUseGravity(true);
    const Grabbable* grab = arrowGrabbable.Get();
    // A kinematic grab keeps the body kinematic while the hand carries it.
    if (grab && grab->GrabPhysics != GrabPhysicsType::Kinematic) body->SetIsKinematic(false);
}

void Arrow::OnCollisionEnter(const engine::Collision& collision) {
    engine::Collider* other = collision.collider.Get();
    if (!other) return;
    // Contacts with the object the arrow hangs from are ignored, such as a target it is already
    // stuck in.
    if (const engine::Transform* parent = transform().Parent();
        parent && collision.gameObject.Get() == &parent->gameObject())
        return;
    if (Held() || other->IsTrigger()) return;
    // A bow touched at 0.5 s is passed through; at 1.2 s it is hit like anything else. flightTime
    // advances only while Flying.
    if (flightTime < kIgnoreSeconds && PassesThrough(other->gameObject().Name())) {
        engine::Physics::IgnoreCollision(other, ShaftCollider.Get());
        // The step that reported the contact has already stopped the arrow against it: it
        // flies on as it came.
        if (engine::Rigidbody* body = arrowRigid.Get(); body && !body->IsKinematic())
            body->SetVelocity(incomingVelocity);
        return;
    }

    engine::Rigidbody* body = arrowRigid.Get();
    // The step that reports a head-on hit has already stopped the arrow: the speed it flew in
    // with (taken before that step) counts as much as what is left of it.
    const float after = body ? transform().InverseTransformDirection(body->Velocity()).z : 0.0f;
    // Absolute values let a tail-first hit count too. An arrow that came in at 30 m/s and was
    // stopped dead gives max(30, 0), which is not slow.
    const bool slow = std::max(std::fabs(ZVel), std::fabs(after)) <= kMinStickSpeed;
    const bool kinematic = body && body->IsKinematic();
    bool stick = true;
    // Flying is not required here, so a loose arrow moving fast enough along its axis also deals
    // damage, though it does not stick.
    if (!slow && !kinematic) {
        if (Damageable* target = other->gameObject().GetComponent<Damageable>()) {
            Vector3 point = transform().Position();
            Vector3 normal = -transform().Forward();
            // Without contact points, the arrow's own position and the direction it came from
            // stand in.
            if (collision.contactCount > 0) {
                point = collision.contacts.front().point;
                normal = collision.contacts.front().normal;
            }
            target->DealDamage(arrowDamage, point, normal, true, &gameObject(),
                               &other->gameObject());
            // An arrow does not stay in what it killed.
            if (target->Health <= 0.0f) stick = false;
        }
    }
    // A slow touch leaves Flying set, so a faster hit later can still stick.
    if (kinematic || slow || !Flying) return;
    if (Held()) arrowGrabbable->DropItem(false, false);
    if (stick) StickToTarget(collision);
    Flying = false;
    PlayClipSection(2.462f, 2.68f);
}

void Arrow::StickToTarget(const engine::Collision& collision) {
    engine::Collider* other = collision.collider.Get();
    engine::Rigidbody* self = arrowRigid.Get();
    if (!other || !self) return;
    engine::GameObject& struck = other->gameObject();
    engine::Rigidbody* body = struck.GetComponent<engine::Rigidbody>();
    transform().SetParent(nullptr, true);
    stuck = true;
    // A child takes on its parent's scale, so parenting to a scaled object would distort the
    // arrow. Only the struck object's own scale is looked at.
    const bool unitScale = struck.transform().LocalScale() == Vector3::one;

    if (struck.IsStatic()) {
        self->SetCollisionDetectionMode(engine::CollisionDetectionMode::Discrete);
    } else if (body && !body->IsKinematic()) {
        // The arrow stays a simulated body and returns before the kinematic switch at the end: a
        // kinematic arrow would pin the struck body in place through the joint.
        auto* joint = gameObject().AddComponent<engine::FixedJoint>();
        joint->SetConnectedBody(body);
        joint->SetEnableCollision(false);
        joint->SetBreakForce(std::numeric_limits<float>::max());
        joint->SetBreakTorque(std::numeric_limits<float>::max());
        return;
    } else if (body && unitScale) {
        transform().SetParent(&struck.transform(), true);
        // Remembered so that ComeLoose can tell this parent from one set by a grab.
        stuckParent = &struck.transform();
        self->SetUseGravity(false);
        self->SetCollisionDetectionMode(engine::CollisionDetectionMode::Discrete);
        self->SetIsKinematic(true);
        self->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
        self->WakeUp();
        return;
    } else if (unitScale) {
        transform().SetParent(&struck.transform(), true);
        stuckParent = &struck.transform();
        // With no body on the target, the arrow is held by constraints alone and does not become
        // kinematic.
        self->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
        return;
    } else {
        self->SetCollisionDetectionMode(engine::CollisionDetectionMode::Discrete);
        self->SetUseGravity(false);
    }
    // Reached only for static targets and for scaled ones without a moving body; the arrow stays
    // where it struck, with no parent.
    self->SetIsKinematic(true);
}

void Arrow::PlayClipSection(float start, float end) {
    PlaySoundSlice(audioSource.Get(), start, end);
}

}  // namespace Vexa
