/*
 * Turns contacts with objects tagged "Enemy" into damage, score, combo hits, sounds, effects and
 * haptic pulses, for bare hands, melee weapons and feet. The follower moves the hand's rigidbody
 * in each physics step, and the hand's trigger handler reads that body's velocity as the strike
 * speed. The handlers first turn away contacts that do not count, then deal the damage through
 * VREnemyAI and play the feedback. Hands and kicks report to the combo manager before they deal
 * damage, because a hit is scaled by the combo it has just raised. The combo and game managers are
 * optional: without them a hit still does its damage.
 */
#include "game/attacks/vr_hand_interaction.h"

#include <algorithm>

#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/input/input_bridge.h"
#include "engine/audio/audio_source.h"
#include "engine/core/debug.h"
#include "engine/core/format.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/type_registry.h"
#include "game/attacks/vr_combo_manager.h"
#include "game/enemies/vr_enemy_ai.h"
#include "game/session/vr_game_manager.h"

namespace Vexa {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr const char* kEnemyTag = "Enemy";
// Grip and trigger must be strictly above this, so a reading of exactly 0.7 still counts as
// released.
constexpr float kPoseThreshold = 0.7f;
// In m/s. A hand at exactly this speed strikes; only slower ones are turned away.
constexpr float kMinPunchSpeed = 2.0f;
// Stands in for the speed of a hand without a Rigidbody. It lies above kMinPunchSpeed, so such a
// hand can still strike.
constexpr float kSpeedWithoutBody = 5.0f;
constexpr float kEffectLifetime = 2.0f;

// Does nothing when the prefab is unset. A lifetime of zero or less schedules no destruction, so
// the instance stays until something else removes it; the kick calls it that way.
void SpawnEffect(const engine::Ref<GameObject>& prefab, const Vector3& at, const Quaternion& turn,
                 float lifetime) {
    const GameObject* original = prefab.Get();
    if (!original) return;
    GameObject* effect = engine::Instantiate(*original, at, turn);
    if (effect && lifetime > 0.0f) engine::Object::Destroy(effect, lifetime);
}

}  // namespace

// --- the hand's body ---

void VRHandBodyFollower::Start() {
    body = GetComponent<engine::Rigidbody>();
    // The first placement writes the transform directly, so the body starts at the anchor and does
    // not sweep there from its scene position at a huge speed.
    if (const engine::Transform* anchor = target.Get()) {
        transform().SetPositionAndRotation(anchor->Position(), anchor->Rotation());
    }
    // Records a first pose, so that with a target set the first physics step already has something
    // to interpolate from.
    LateUpdate();
}

void VRHandBodyFollower::LateUpdate() {
    const engine::Transform* anchor = target.Get();
    if (!anchor) return;
    lastPosition = anchor->Position();
    lastRotation = anchor->Rotation();
    lastFrameTime = engine::Time::TimeSinceLevelLoad();
    // FixedUpdate subtracts this to bring FixedTime onto the level's clock. With a game time of
    // 12.5 s and a level time of 2.5 s it is 10, and a step at 12.51 s becomes 2.51 s.
    levelOffset = engine::Time::CurrentTime() - lastFrameTime;
    hasLast = true;
}

void VRHandBodyFollower::FixedUpdate() {
    const engine::Transform* anchor = target.Get();
    engine::Rigidbody* rigid = body.Get();
    if (!anchor || !rigid) return;
    Vector3 position = anchor->Position();
    Quaternion rotation = anchor->Rotation();
    if (hasLast) {
        // Inside a physics step the clock is the step's end; the anchor holds this frame's pose
        // and the last frame's pose was kept at its LateUpdate.
        const float frameTime = engine::Time::TimeSinceLevelLoad();
        // All three times must be on the level's clock before they are compared, or the clamp
        // below would pin t to one end.
        const float stepTime = engine::Time::FixedTime() - levelOffset;
        const float span = frameTime - lastFrameTime;
        // Frames at 2.00 s and 2.02 s with a step at 2.015 s give t = 0.75, three quarters of the
        // way to the new pose. When no time lies between the frames, t is 1 and the current pose
        // is used without dividing by zero.
        const float t =
            span > 0.0f ? std::clamp((stepTime - lastFrameTime) / span, 0.0f, 1.0f) : 1.0f;
        position = Vector3::Lerp(lastPosition, position, t);
        rotation = Quaternion::Slerp(lastRotation, rotation, t);
    }
    rigid->MovePosition(position);
    rigid->MoveRotation(rotation);
}

// --- empty hands ---

void VRHandInteraction::Start() {
    body = GetComponent<engine::Rigidbody>();
}

// Without an input bridge or a grabber the pose is "UNKNOWN" with factor 1, so the strike deals
// the full base damage. A grabber on neither side is read as an open hand.
VRHandInteraction::HitType VRHandInteraction::GetHitType() const {
    const Grabber* grabber = handGrabber.Get();
    InputBridge* input = InputBridge::Instance();
    if (!input || !grabber) return {"UNKNOWN", 1.0f};
    const ControllerHandSide hand = grabber->HandSide;
    if (hand == ControllerHandSide::Left || hand == ControllerHandSide::Right) {
        const bool left = hand == ControllerHandSide::Left;
        const float grip = left ? input->LeftGrip : input->RightGrip;
        const float trigger = left ? input->LeftTrigger : input->RightTrigger;
        // The fist must be tested first, since its grip alone would also pass the finger test. A
        // pulled trigger without grip falls through to the slap.
        if (grip > kPoseThreshold && trigger > kPoseThreshold) return {"FIST", fistMultiplier};
        if (grip > kPoseThreshold) return {"FINGER", fingerMultiplier};
    }
    return {"SLAP", slapMultiplier};
}

// Only a grabber that holds something blocks the strike. With no grabber at all the hand still
// hits, but it counts as a right hand and gives no haptic pulse.
void VRHandInteraction::OnTriggerEnter(engine::Collider& other) {
    const Grabber* grabber = handGrabber.Get();
    if (grabber && grabber->HoldingItem()) return;
    if (!other.gameObject().CompareTag(kEnemyTag)) return;
    const engine::Rigidbody* rigid = body.Get();
    const float speed = rigid ? rigid->Velocity().Magnitude() : kSpeedWithoutBody;
    if (speed < kMinPunchSpeed) return;

    const HitType hit = GetHitType();
    // Speed scales the haptic pulse only, not the damage: 3 m/s against a maximum of 15 gives 0.2,
    // and anything from 15 up gives 1.
    const float strength = std::clamp(speed / maxPunchForce, 0.0f, 1.0f);
    const bool leftHand = grabber && grabber->HandSide == ControllerHandSide::Left;
    // Must come before TakeDamage so that this hit already gets the raised multiplier. It also
    // runs before the enemy lookup, so a tagged object without VREnemyAI still extends the combo.
    if (VRComboManager* combo = VRComboManager::Instance.Get()) {
        combo->RegisterHit(leftHand ? VRComboManager::HitType::LeftPunch
                                    : VRComboManager::HitType::RightPunch);
    }
    const bool fist = hit.name == "FIST";
    // Looks only on the collider's own object, unlike the kick, which also searches the parents.
    if (VREnemyAI* enemy = other.gameObject().GetComponent<VREnemyAI>()) {
        // A slap with the default values gives 0.7 * 15 = 10.5. The log below shows this figure,
        // before the combo's multiplier.
        const float damage = hit.multiplier * basePunchDamage;
        enemy->TakeDamage(damage);
        if (VRGameManager* session = VRGameManager::Instance.Get())
            session->AddScore(fist ? 10 : 5);
        engine::Debug::Log(
            engine::Format("<color=orange>[HAND]</color> Hit Type: {0} | Damage: {1}", hit.name,
                           damage),
            this);
    }
    if (grabber) {
        if (InputBridge* input = InputBridge::Instance()) {
            input->VibrateController(1.0f, strength * (fist ? 1.0f : 0.5f), hapticDuration,
                                     grabber->HandSide);
        }
    }
    const Vector3 at = transform().Position();
    if (punchImpactSound) engine::AudioSource::PlayClipAtPoint(punchImpactSound, at);
    SpawnEffect(punchImpactEffect, at, Quaternion::identity, kEffectLifetime);
}

// --- melee weapons ---

void VRMeleeWeapon::Start() {
    grabbable = GetComponent<Grabbable>();
}

// The cooldown, the tag and the speed are checked before anything is changed, so a contact that is
// turned away leaves the running cooldown as it was.
void VRMeleeWeapon::OnCollisionEnter(const engine::Collision& collision) {
    if (engine::Time::CurrentTime() - lastHitTime < hitCooldown) return;
    const GameObject* other = collision.gameObject.Get();
    if (!other || !other->CompareTag(kEnemyTag)) return;
    if (collision.relativeVelocity.Magnitude() < minImpactVelocity) return;
    ApplyMeleeHit(collision);
}

void VRMeleeWeapon::ApplyMeleeHit(const engine::Collision& collision) {
    GameObject* other = collision.gameObject.Get();
    VREnemyAI* enemy = other ? other->GetComponent<VREnemyAI>() : nullptr;
    if (!enemy) return;
    // Stamped only once an enemy behaviour is found; a tagged object without one does not use up
    // the cooldown.
    lastHitTime = engine::Time::CurrentTime();
    const float damage = baseDamage * damageMultiplier;
    enemy->TakeDamage(damage);
    if (VRGameManager* session = VRGameManager::Instance.Get()) session->AddScore(scorePerHit);
    // Sound and effect need a contact point. Damage and score have already been given, so a
    // collision without contacts still counts as a hit.
    if (collision.contactCount > 0) {
        const engine::ContactPoint& contact = collision.GetContact(0);
        if (hitSound) engine::AudioSource::PlayClipAtPoint(hitSound, contact.point);
        SpawnEffect(hitEffectPrefab, contact.point, Quaternion::LookRotation(contact.normal),
                    kEffectLifetime);
    }
    Grabbable* item = grabbable.Get();
    // Only a held weapon sends a pulse, to the hand that is its primary grabber. One that is
    // thrown or dropped still deals damage and scores.
    if (item && item->BeingHeld) {
        InputBridge* input = InputBridge::Instance();
        if (Grabber* hand = item->GetPrimaryGrabber(); input && hand) {
            input->VibrateController(0.1f, hapticStrength, 0.1f, hand->HandSide);
        }
    }
    engine::Debug::Log(engine::Format("<color=orange>[WEAPON]</color> Hit {0} for {1} damage!",
                                      other->Name(), damage),
                       this);
}

// --- kicks ---

void VRKickHitBox::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag(kEnemyTag)) return;
    // Searching the parents lets a tagged child collider, such as a shield, pass the kick on to
    // its enemy. The lookup precedes the combo call, so a tagged object with no enemy above it
    // adds nothing to the combo.
    VREnemyAI* enemy = other.gameObject().GetComponentInParent<VREnemyAI>();
    if (!enemy) return;
    if (VRComboManager* combo = VRComboManager::Instance.Get()) {
        combo->RegisterHit(VRComboManager::HitType::Kick);
    }
    const Vector3 foot = transform().Position();
    enemy->TakeDamage(kickDamage);
    enemy->ApplyKnockback(foot, knockbackForce);
    if (kickSound) engine::AudioSource::PlayClipAtPoint(kickSound, foot);
    // The effect appears on the enemy's collider at the point nearest the foot, not at the foot
    // itself.
    SpawnEffect(kickImpactEffect, other.ClosestPoint(foot), Quaternion::identity, 0.0f);
    engine::Debug::Log("<color=yellow>[KICK]</color> Hit " + enemy->gameObject().Name() +
                           "! Knockback + Combo applied.",
                       this);
}

// Scene data refers to the component and its fields by these names, for example "target":
// "Anchor", so renaming one here means changing the data that uses it.
VEXA_COMPONENT(VRHandBodyFollower, engine::Behaviour) {
    type.Field("target", &VRHandBodyFollower::target).Doc("", "the tracked controller's anchor");
}

VEXA_COMPONENT(VRHandInteraction, engine::Behaviour) {
    type.Field("maxPunchForce", &VRHandInteraction::maxPunchForce)
        .Doc("m/s", "hand speed that gives full haptic strength")
        .Field("basePunchDamage", &VRHandInteraction::basePunchDamage)
        .Doc("", "damage before the pose factor")
        .Field("fistMultiplier", &VRHandInteraction::fistMultiplier)
        .Doc("", "factor for a fist")
        .Field("slapMultiplier", &VRHandInteraction::slapMultiplier)
        .Doc("", "factor for an open hand")
        .Field("fingerMultiplier", &VRHandInteraction::fingerMultiplier)
        .Doc("", "factor for a pointing finger")
        .Field("handGrabber", &VRHandInteraction::handGrabber)
        .Doc("", "this hand's grabber (hand side, held item)")
        .Field("punchImpactSound", &VRHandInteraction::punchImpactSound)
        .Doc("", "played at the hand on a hit")
        .Field("punchImpactEffect", &VRHandInteraction::punchImpactEffect)
        .Doc("", "created at the hand on a hit, destroyed after 2 s")
        .Field("hapticDuration", &VRHandInteraction::hapticDuration)
        .Doc("s", "length of the hit's haptic pulse");
}

VEXA_COMPONENT(VRMeleeWeapon, engine::Behaviour) {
    type.Field("baseDamage", &VRMeleeWeapon::baseDamage)
        .Doc("", "damage per hit before the factor")
        .Field("damageMultiplier", &VRMeleeWeapon::damageMultiplier)
        .Doc("", "factor on baseDamage")
        .Field("scorePerHit", &VRMeleeWeapon::scorePerHit)
        .Doc("", "points per hit")
        .Field("minImpactVelocity", &VRMeleeWeapon::minImpactVelocity)
        .Doc("m/s", "minimum relative speed of the contact")
        .Field("hitCooldown", &VRMeleeWeapon::hitCooldown)
        .Doc("s", "minimum time between two hits")
        .Field("hitSound", &VRMeleeWeapon::hitSound)
        .Doc("", "played at the contact point")
        .Field("hitEffectPrefab", &VRMeleeWeapon::hitEffectPrefab)
        .Doc("", "created at the contact point, destroyed after 2 s")
        .Field("hapticStrength", &VRMeleeWeapon::hapticStrength)
        .Doc("", "amplitude of the haptic pulse");
}

VEXA_COMPONENT(VRKickHitBox, engine::Behaviour) {
    type.Field("kickDamage", &VRKickHitBox::kickDamage)
        .Doc("", "damage dealt to an enemy the armed foot enters")
        .Field("knockbackForce", &VRKickHitBox::knockbackForce)
        .Doc("", "push given to the enemy, away from the foot")
        .Field("kickSound", &VRKickHitBox::kickSound)
        .Doc("", "played on a hit")
        .Field("kickImpactEffect", &VRKickHitBox::kickImpactEffect)
        .Doc("", "created where the kick lands");
}

}  // namespace Vexa
