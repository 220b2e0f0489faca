/*
 * Turns a hand's contact with the crystal into one reward. The trigger callback filters contacts,
 * and Collect then runs the whole pickup in one call: mark, reward, effect, sound, destruction.
 * The reward goes straight into the health, mana or timer held by other components; if the one it
 * needs is absent, it is passed over and the crystal is still used up.
 */
#include "game/enemies/vr_crystal.h"

#include "core/grab/grabber.h"
#include "engine/audio/audio_source.h"
#include "engine/core/debug.h"
#include "engine/physics/collider.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/type_registry.h"
#include "game/attacks/vr_mana_attacks.h"
#include "game/session/vr_player_health.h"
#include "game/session/vr_wrist_display_manager.h"

namespace Vexa {

using CrystalType = VRCrystal::CrystalType;

VEXA_ENUM(VRCrystal::CrystalType, {"BlueLife", 0}, {"PurpleMana", 1}, {"WhiteTime", 2},
          {"YellowInvincibility", 3}, {"GreenNothing", 4});

// A "Hand" collider with no Grabber on it or above it counts as empty, so it collects too.
void VRCrystal::OnTriggerEnter(engine::Collider& other) {
    if (collected || !other.CompareTag("Hand")) return;
    const Grabber* hand = other.gameObject().GetComponentInParent<Grabber>();
    if (!hand || !hand->HoldingItem()) Collect();
}

void VRCrystal::Collect() {
    // Set before anything else, because the object outlives this call and a second contact in the
    // same step must find the flag up.
    collected = true;
    ApplyReward();
    const engine::Vector3 position = transform().Position();
    if (const engine::GameObject* effect = collectEffectPrefab.Get()) {
        engine::Instantiate(*effect, position, engine::Quaternion::identity);
    }
    if (collectSound) engine::AudioSource::PlayClipAtPoint(collectSound, position);
    engine::Object::Destroy(&gameObject());
}

void VRCrystal::ApplyReward() {
    VRPlayerHealth* health = VRPlayerHealth::Instance.Get();
    VRWristDisplayManager* display = engine::FindObjectOfType<VRWristDisplayManager>();
    switch (type) {
        case CrystalType::BlueLife:
            if (health) health->Heal(rewardAmount);
            break;
        // Mana is reached through the wrist display and added without a cap here: 100 + 25 gives
        // 125.
        case CrystalType::PurpleMana:
            if (display && display->attackManager)
                display->attackManager->currentMana += rewardAmount;
            break;
        case CrystalType::WhiteTime:
            if (display) display->gameTimer += rewardAmount;
            break;
        case CrystalType::YellowInvincibility:
            // Here the amount is a duration: 5 protects for five seconds.
            if (health) health->StartSpecialInvulnerability(rewardAmount);
            break;
        case CrystalType::GreenNothing:
            engine::Debug::Log("Green crystal picked: No effect intended.", this);
            break;
    }
}

// Scene data names a component's kind with "type", so the colour is written "crystalType" there.
VEXA_COMPONENT(VRCrystal, engine::Behaviour) {
    type.Field("crystalType", &VRCrystal::type)
        .Doc("", "what collecting it does (life, mana, time, invulnerability or nothing)")
        .Field("rewardAmount", &VRCrystal::rewardAmount)
        .Doc("", "health, mana, seconds of time or seconds of invulnerability given")
        .Field("collectEffectPrefab", &VRCrystal::collectEffectPrefab)
        .Doc("", "left for the effect to remove itself")
        .Field("collectSound", &VRCrystal::collectSound)
        .Doc("", "played when collected");
}

}  // namespace Vexa
