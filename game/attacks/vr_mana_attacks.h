#pragma once

#include <string>
#include <vector>

#include "core/input/input_types.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/scene/assets.h"

namespace Vexa {

class HandController;

// Four mana-powered spells. A fist (grip and trigger) made with an empty hand in one of four
// zones around the head (or a held number key on a desktop) grows an orb of that slot's attack in
// front of the hand; releasing a fully charged orb throws it along the hand's forward axis and
// pays its mana, releasing early or grabbing something makes it fizzle. Mana regenerates all the
// time. The orb is tagged with its attack's name: that is how enemies tell spells apart.
//
// Slots: 0 right hand up, 1 right hand out to the side, 2 left hand up, 3 left hand out to the
// side; keys 1 to 4 choose the same slots.
class VRSpecialAttackManager : public engine::Behaviour {
public:
    struct AttackSettings {
        std::string attackName;  // also the orb's tag
        engine::Ref<engine::GameObject> projectilePrefab;
        engine::Ref<engine::GameObject> fizzleEffectPrefab;
        float manaCost = 0.0f;
        float launchSpeed = 0.0f;  // m/s
        bool isUnlocked = false;
        engine::Ref<engine::AudioClip> lockedSound;
    };

    float maxMana = 100.0f;
    // May go below 0: two orbs started together are both paid for at their release.
    float currentMana = 100.0f;
    float manaRegenRate = 1.5f;  // per second
    float chargeDuration = 2.0f;
    // A thrown orb is removed once it could have flown this far at its launch speed.
    float maxFlightDistance = 100.0f;
    std::vector<AttackSettings> attackSlots;
    float upThreshold = 0.45f;    // hand height above the head for the "up" zones
    float sideThreshold = 0.45f;  // sideways offset for the "side" zones
    float spawnForwardOffset = 0.4f;
    engine::Ref<engine::Transform> headset;
    engine::Ref<engine::Transform> leftControllerAnchor;
    engine::Ref<engine::Transform> rightControllerAnchor;

    // What one hand is doing: idle (slotIndex -1), or charging an orb of a slot.
    struct HandChargeState {
        float chargeTime = 0.0f;
        engine::Ref<engine::GameObject> orb;
        engine::Vector3 fullScale = engine::Vector3::one;  // the template's scale
        int slotIndex = -1;
        bool fullyCharged = false;
        bool fromKeyboard = false;
        bool fullChargePulsed = false;
        float lastLockedSoundTime = 0.0f;
    };
    const HandChargeState& LeftState() const { return leftState; }
    const HandChargeState& RightState() const { return rightState; }

    void Start() override;
    void Update() override;

private:
    void UpdateHandCharge(bool isLeft, engine::Transform& anchor, HandChargeState& state,
                          HandController* hand);
    int GetDebugKeySlot(bool isLeft) const;
    int GetGestureSlot(const engine::Transform& anchor, bool isLeft) const;
    void SpawnChargingOrb(engine::Transform& anchor, HandChargeState& state);
    void LaunchOrb(engine::Transform& anchor, HandChargeState& state, ControllerHandSide hand);
    void Fizzle(HandChargeState& state);
    engine::Routine ShrinkAndDestroy(engine::Ref<engine::GameObject> orb);
    static void ResetChargeState(HandChargeState& state);
    bool ValidSlot(int slot) const {
        return slot >= 0 && slot < static_cast<int>(attackSlots.size());
    }
    // The slot an orb belongs to; absent when code shortened the list while the orb grew.
    const AttackSettings* SlotOf(const HandChargeState& state) const {
        return ValidSlot(state.slotIndex) ? &attackSlots[static_cast<std::size_t>(state.slotIndex)]
                                          : nullptr;
    }

    // Found below each anchor at the first frame; a hand whose grabber holds something can't
    // charge.
    engine::Ref<HandController> leftHand;
    engine::Ref<HandController> rightHand;
    HandChargeState leftState;
    HandChargeState rightState;
};

}  // namespace Vexa
