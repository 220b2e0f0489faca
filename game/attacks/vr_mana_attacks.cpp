/*
 * Runs one charge state machine per hand, once a frame, over a shared mana pool. A fist or key
 * picks a slot, the slot's template is copied in front of the hand and grows with its physics and
 * spell script switched off, and the release either launches it or lets it fizzle. The state's
 * slotIndex links the orb to its attack settings, so ResetChargeState has to come after LaunchOrb
 * or Fizzle. Mana is checked when the orb starts but deducted at the throw, so a fizzled orb costs
 * nothing.
 */
#include "game/attacks/vr_mana_attacks.h"

#include <cmath>

#include "core/grab/grabber.h"
#include "core/grab/hands/hand_controller.h"
#include "core/input/input_bridge.h"
#include "engine/audio/audio_source.h"
#include "engine/core/debug.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/type_registry.h"
#include "game/attacks/spell_effects.h"
#include "game/attacks/vr_magic_projectile.h"

namespace Vexa {

using AttackSettings = VRSpecialAttackManager::AttackSettings;
using HandChargeState = VRSpecialAttackManager::HandChargeState;

namespace {

// Trigger and grip must both be above this value, not just equal to it.
constexpr float kFistThreshold = 0.7f;
constexpr float kLockedSoundInterval = 1.0f;
constexpr float kShrinkSeconds = 0.3f;

// Switched off while the orb grows, so that it can't touch anything in the hand, and on again at
// the launch.
void SetCollidersEnabled(engine::GameObject& orb, bool enabled) {
    for (engine::Collider* c : orb.GetComponentsInChildren<engine::Collider>(true)) {
        c->SetEnabled(enabled);
    }
}

// A magic projectile on an orb counts its lifetime and its hits from the throw, not from the
// moment the orb starts to grow in the hand.
void SetSpellsEnabled(engine::GameObject& orb, bool enabled) {
    for (VRMagicProjectile* p : orb.GetComponentsInChildren<VRMagicProjectile>(true)) {
        p->SetEnabled(enabled);
    }
}

}  // namespace

// A hand that isn't found leaves its reference empty, and that side then counts as holding
// nothing.
void VRSpecialAttackManager::Start() {
    if (engine::Transform* anchor = leftControllerAnchor.Get()) {
        leftHand = anchor->gameObject().GetComponentInChildren<HandController>(true);
    }
    if (engine::Transform* anchor = rightControllerAnchor.Get()) {
        rightHand = anchor->gameObject().GetComponentInChildren<HandController>(true);
    }
}

void VRSpecialAttackManager::Update() {
    // Regeneration stops at maxMana but doesn't pull down a value that is already above it.
    if (currentMana < maxMana) {
        currentMana = std::min(currentMana + manaRegenRate * engine::Time::DeltaTime(), maxMana);
    }
    // The left hand goes first, so mana it spends on a throw is already gone when the right hand's
    // orb is checked in the same frame.
    if (engine::Transform* anchor = leftControllerAnchor.Get()) {
        UpdateHandCharge(true, *anchor, leftState, leftHand.Get());
    }
    if (engine::Transform* anchor = rightControllerAnchor.Get()) {
        UpdateHandCharge(false, *anchor, rightState, rightHand.Get());
    }
}

// Returns the slot of a held key, or -1 for none. With both keys of a hand down, the one tested
// first wins: 3 over 4, and 1 over 2.
int VRSpecialAttackManager::GetDebugKeySlot(bool isLeft) const {
    using engine::Input;
    using engine::KeyCode;
    if (isLeft) {
        if (Input::GetKey(KeyCode::Alpha3)) return 2;
        if (Input::GetKey(KeyCode::Alpha4)) return 3;
    } else {
        if (Input::GetKey(KeyCode::Alpha1)) return 0;
        if (Input::GetKey(KeyCode::Alpha2)) return 1;
    }
    return -1;
}

// Works in the head's local space, so the zones turn and tilt with the head. Height is tested
// before sideways reach: with both thresholds at 0.45, a right hand at x 0.5 and y 0.5 gives slot
// 0, and at x 0.5 and y 0.3 slot 1. Without a headset no gesture matches, but the keys still work.
int VRSpecialAttackManager::GetGestureSlot(const engine::Transform& anchor, bool isLeft) const {
    const engine::Transform* head = headset.Get();
    if (!head) return -1;
    const engine::Vector3 p = head->InverseTransformPoint(anchor.Position());
    if (isLeft) {
        if (p.y > upThreshold) return 2;
        if (p.x < -sideThreshold) return 3;
    } else {
        if (p.y > upThreshold) return 0;
        if (p.x > sideThreshold) return 1;
    }
    return -1;
}

// The steps run in a fixed order: drop a charge whose orb has vanished, try to start an orb,
// fizzle if the hand now holds something, handle a release, and otherwise keep growing the orb.
// Each early return ends the hand's work for that frame.
void VRSpecialAttackManager::UpdateHandCharge(bool isLeft, engine::Transform& anchor,
                                              HandChargeState& state, HandController* hand) {
    const int keySlot = GetDebugKeySlot(isLeft);
    const bool keyboard = keySlot != -1;
    InputBridge* input = InputBridge::Instance();
    const float trigger = input ? (isLeft ? input->LeftTrigger : input->RightTrigger) : 0.0f;
    const float grip = input ? (isLeft ? input->LeftGrip : input->RightGrip) : 0.0f;
    const bool fist = input && trigger > kFistThreshold && grip > kFistThreshold;
    const Grabber* grabber = hand ? hand->grabber.Get() : nullptr;
    const bool holding = grabber && grabber->HoldingItem();
    const bool active = fist || keyboard;
    const ControllerHandSide side = isLeft ? ControllerHandSide::Left : ControllerHandSide::Right;

    // An orb that went away while it grew (destroyed by anything but this manager) leaves no
    // charge behind: the next orb starts from nothing.
    if (!state.orb && state.slotIndex != -1) ResetChargeState(state);

    // The zone is read on every active frame until an orb exists, so a closed fist can be moved
    // into a zone to start one. After that the slot stays fixed wherever the hand goes.
    if (active && !state.orb && !holding) {
        const int slot = keyboard ? keySlot : GetGestureSlot(anchor, isLeft);
        if (ValidSlot(slot)) {
            const AttackSettings& attack = attackSlots[static_cast<std::size_t>(slot)];
            if (!attack.isUnlocked) {
                const float now = engine::Time::CurrentTime();
                // A held fist tries the locked slot again each frame; the interval keeps the sound
                // from restarting every time.
                if (now - state.lastLockedSoundTime > kLockedSoundInterval) {
                    if (attack.lockedSound) {
                        engine::AudioSource::PlayClipAtPoint(attack.lockedSound, anchor.Position());
                    }
                    state.lastLockedSoundTime = now;
                }
                return;
            }
            if (currentMana >= attack.manaCost) {
                // Set before the call because SpawnChargingOrb reads the slot from the state. If
                // no orb results, the check at the top of the next frame clears it.
                state.slotIndex = slot;
                state.fromKeyboard = keyboard;
                SpawnChargingOrb(anchor, state);
            }
        }
    }

    // Comes before the release check, so grabbing something makes even a fully charged orb fizzle,
    // unpaid.
    if (holding && state.orb) {
        Fizzle(state);
        ResetChargeState(state);
        return;
    }

    if (!active) {
        if (!state.orb) return;
        if (state.fullyCharged) {
            // With 50 mana, two orbs costing 40 can both start; throwing both leaves -30 plus
            // whatever regenerated meanwhile.
            if (const AttackSettings* attack = SlotOf(state)) currentMana -= attack->manaCost;
            LaunchOrb(anchor, state, side);
        } else {
            Fizzle(state);
        }
        ResetChargeState(state);
        return;
    }

    engine::GameObject* orb = state.orb.Get();
    if (!orb) return;
    state.chargeTime += engine::Time::DeltaTime();
    // A duration of 0 or less counts as full at once and avoids the division.
    const float progress = chargeDuration > 0.0f
                               ? engine::Mathf::Clamp(state.chargeTime / chargeDuration, 0.0f, 1.0f)
                               : 1.0f;
    // After 0.5 s of a 2 s charge the orb has a quarter of its full scale.
    orb->transform().SetLocalScale(state.fullScale * progress);
    if (!state.fromKeyboard && input) {
        // The strength climbs from 0.1 towards 0.7, for instance 0.4 at half charge. The first
        // full frame sends 0, and later ones send 1, so a short gap marks the moment the charge is
        // complete.
        float amplitude = 1.0f;
        if (progress < 1.0f) {
            amplitude = 0.1f + 0.6f * progress;
        } else if (!state.fullChargePulsed) {
            amplitude = 0.0f;
            state.fullChargePulsed = true;
        }
        input->VibrateController(0.1f, amplitude, 0.1f, side);
    }
    // Set at the end of the frame, so the earliest throw comes on the frame after the charge
    // fills.
    if (state.chargeTime >= chargeDuration) state.fullyCharged = true;
}

// Indexes attackSlots without a check, so the caller must have validated slotIndex. With no
// template it returns and leaves the state without an orb.
void VRSpecialAttackManager::SpawnChargingOrb(engine::Transform& anchor, HandChargeState& state) {
    const AttackSettings& attack = attackSlots[static_cast<std::size_t>(state.slotIndex)];
    const engine::GameObject* prefab = attack.projectilePrefab.Get();
    if (!prefab) return;
    engine::GameObject* orb = engine::Instantiate(
        *prefab, anchor.Position() + anchor.Forward() * spawnForwardOffset, anchor.Rotation());
    if (!orb) return;
    if (!attack.attackName.empty()) orb->SetTag(attack.attackName);
    state.orb = orb;
    // Taken from the template because the orb's own scale is set to zero on the next line.
    state.fullScale = prefab->transform().LocalScale();
    orb->transform().SetLocalScale(engine::Vector3::zero);
    orb->transform().SetParent(&anchor);
    // Kinematic, so that gravity and forces don't pull the orb away from the hand it follows.
    if (auto* body = orb->GetComponent<engine::Rigidbody>()) body->SetIsKinematic(true);
    SetCollidersEnabled(*orb, false);
    SetSpellsEnabled(*orb, false);
}

// Undoes what SpawnChargingOrb switched off and sends the orb along the anchor's forward axis. If
// the slot no longer exists the speed is 0, and the orb is removed at once.
void VRSpecialAttackManager::LaunchOrb(engine::Transform& anchor, HandChargeState& state,
                                       ControllerHandSide hand) {
    engine::GameObject* orb = state.orb.Get();
    if (!orb) return;
    const AttackSettings* attack = SlotOf(state);
    const float speed = attack ? attack->launchSpeed : 0.0f;
    orb->transform().SetParent(nullptr);
    // Applied after detaching, so the anchor's scale has no part in the orb's final size.
    orb->transform().SetLocalScale(state.fullScale);
    auto* body = orb->GetComponent<engine::Rigidbody>();
    if (!body) body = orb->AddComponent<engine::Rigidbody>();
    body->SetIsKinematic(false);
    body->SetUseGravity(false);
    // Continuous detection keeps a fast orb from skipping over a thin collider between two physics
    // steps.
    body->SetCollisionDetectionMode(engine::CollisionDetectionMode::Continuous);
    body->SetVelocity(anchor.Forward() * speed);
    SetCollidersEnabled(*orb, true);
    SetSpellsEnabled(*orb, true);
    if (InputBridge* input = InputBridge::Instance())
        input->VibrateController(0.2f, 1.0f, 0.2f, hand);
    // An orb with no speed never covers its flight distance: it goes at once instead of
    // hanging in the air for good.
    if (speed > 0.0f && std::isfinite(speed)) {
        // Distance over speed gives the time: 100 m at 20 m/s leaves the orb 5 s. A spell script
        // on the orb may end it earlier.
        engine::Object::Destroy(orb, maxFlightDistance / speed);
    } else {
        engine::Object::Destroy(orb);
    }
    state.orb.Reset();
}

// Needs slotIndex still set to find the effect. With an effect the orb is replaced by it at once;
// otherwise it shrinks away in a routine that holds its own reference, since the callers reset the
// state right afterwards.
void VRSpecialAttackManager::Fizzle(HandChargeState& state) {
    engine::GameObject* orb = state.orb.Get();
    if (!orb) return;
    const AttackSettings* attack = SlotOf(state);
    if (attack && attack->fizzleEffectPrefab) {
        SpawnSpellEffect(attack->fizzleEffectPrefab, orb->transform().Position(),
                         orb->transform().Rotation());
        engine::Object::Destroy(orb);
    } else {
        StartRoutine(ShrinkAndDestroy(orb));
    }
}

// The reference is passed by value so that it lives in the routine across frames. The orb's
// colliders and spell script stay off while it shrinks, so it can't hit anything.
engine::Routine VRSpecialAttackManager::ShrinkAndDestroy(engine::Ref<engine::GameObject> orb) {
    if (!orb) co_return;
    orb->transform().SetParent(nullptr);
    // Starts from the size reached so far, so a half-grown orb shrinks from half scale; after 0.15
    // s it is down to half of that.
    const engine::Vector3 start = orb->transform().LocalScale();
    float t = 0.0f;
    for (;;) {
        co_await engine::WaitForNextFrame();
        // Checked again after every wait, because the orb can be destroyed while the routine is
        // suspended.
        if (!orb) co_return;
        t += engine::Time::DeltaTime();
        orb->transform().SetLocalScale(
            start * (1.0f - engine::Mathf::Clamp(t / kShrinkSeconds, 0.0f, 1.0f)));
        if (t >= kShrinkSeconds) break;
    }
    engine::Object::Destroy(orb.Get());
}

// Lets go of the orb without destroying it. fullScale and fromKeyboard are left alone because the
// next orb overwrites them, and lastLockedSoundTime is kept so that the sound's interval runs on
// across charges.
void VRSpecialAttackManager::ResetChargeState(HandChargeState& state) {
    state.orb.Reset();
    state.chargeTime = 0.0f;
    state.fullyCharged = false;
    state.fullChargePulsed = false;
    state.slotIndex = -1;
}

// Describes one entry of attackSlots, so that the list registered below can be filled in from
// scene data.
VEXA_RECORD(AttackSettings) {
    type.Field("attackName", &AttackSettings::attackName)
        .Doc("", "the spell's name in logs")
        .Field("projectilePrefab", &AttackSettings::projectilePrefab)
        .Doc("", "the orb template charged in the hand and thrown")
        .Field("fizzleEffectPrefab", &AttackSettings::fizzleEffectPrefab)
        .Doc("", "created where an orb released too early fizzles")
        .Field("manaCost", &AttackSettings::manaCost)
        .Doc("", "mana a full charge needs and a throw costs")
        .Field("launchSpeed", &AttackSettings::launchSpeed)
        .Doc("m/s", "speed of the thrown orb")
        .Field("isUnlocked", &AttackSettings::isUnlocked)
        .Doc("", "a locked slot plays lockedSound instead of charging")
        .Field("lockedSound", &AttackSettings::lockedSound)
        .Doc("", "played when a locked slot is tried");
}

// Registers the tuning values and references under the names that scene data uses, so renaming a
// string here cuts off existing data. The per-hand charge states are left out, being runtime
// state.
VEXA_COMPONENT(VRSpecialAttackManager, engine::Behaviour) {
    type.Field("maxMana", &VRSpecialAttackManager::maxMana)
        .Doc("", "mana limit")
        .Field("currentMana", &VRSpecialAttackManager::currentMana)
        .Doc("", "current mana (public; read by the mana bars, raised by the mana crystal)")
        .Field("manaRegenRate", &VRSpecialAttackManager::manaRegenRate)
        .Doc("1/s", "regeneration")
        .Field("chargeDuration", &VRSpecialAttackManager::chargeDuration)
        .Doc("s", "time to charge an orb fully")
        .Field("maxFlightDistance", &VRSpecialAttackManager::maxFlightDistance)
        .Doc("m", "a thrown orb is destroyed after this distance at its launch speed")
        .Field("attackSlots", &VRSpecialAttackManager::attackSlots)
        .Doc("", "slots 0 to 3")
        .Field("upThreshold", &VRSpecialAttackManager::upThreshold)
        .Doc("m", "hand height above the head origin for the \"up\" gesture")
        .Field("sideThreshold", &VRSpecialAttackManager::sideThreshold)
        .Doc("m", "sideways hand offset for the \"side\" gesture")
        .Field("spawnForwardOffset", &VRSpecialAttackManager::spawnForwardOffset)
        .Doc("m", "orb distance in front of the hand")
        .Field("headset", &VRSpecialAttackManager::headset)
        .Doc("", "head reference for the gestures")
        .Field("leftControllerAnchor", &VRSpecialAttackManager::leftControllerAnchor)
        .Doc("", "the hands' anchors; orbs spawn in front of them")
        .Field("rightControllerAnchor", &VRSpecialAttackManager::rightControllerAnchor)
        .Doc("", "the hands' anchors; orbs spawn in front of them");
}

}  // namespace Vexa
