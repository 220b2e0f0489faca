/*
 * Hands out ammunition that fits the gun being held and shows bullet counts on labels. The
 * dispenser recognises guns by words in the held object's name; GrabAmmo has GetAmmo pick a
 * template and take it from stock, MakeInHand copy and place it, and the grabber take hold of the
 * copy. The displays instead read a RaycastWeapon component: HeldAmmoDisplay gathers counts in
 * Update and writes them in OnGUI when they have changed, while AmmoDisplay follows one assigned
 * weapon.
 */
#include "core/weapons/ammo.h"

#include "core/grab/addons/ring_helper.h"
#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/weapons/raycast_weapon.h"
#include "engine/core/format.h"
#include "engine/core/transform.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/graphic.h"

namespace Vexa {

// The quoted names tie scene data and name-based calls to these members, so they must stay in step
// with the data that uses them.
VEXA_COMPONENT(AmmoDispenser, engine::Behaviour) {
    type.Field("LeftGrabber", &AmmoDispenser::LeftGrabber)
        .Doc("", "the left hand's grabber")
        .Field("RightGrabber", &AmmoDispenser::RightGrabber)
        .Doc("", "the right hand's grabber")
        .Field("AmmoDispenserObject", &AmmoDispenser::AmmoDispenserObject)
        .Doc("", "shown while a hand holds a shotgun, pistol or rifle")
        .Field("PistolClip", &AmmoDispenser::PistolClip)
        .Doc("", "handed out for a \"Pistol\"")
        .Field("ShotgunShell", &AmmoDispenser::ShotgunShell)
        .Doc("", "handed out for a \"Shotgun\"")
        .Field("RifleClip", &AmmoDispenser::RifleClip)
        .Doc("", "handed out for a \"Rifle\"")
        .Field("CurrentPistolClips", &AmmoDispenser::CurrentPistolClips)
        .Doc("", "pistol magazines left")
        .Field("CurrentRifleClips", &AmmoDispenser::CurrentRifleClips)
        .Doc("", "rifle magazines left")
        .Field("CurrentShotgunShells", &AmmoDispenser::CurrentShotgunShells)
        .Doc("", "shotgun shells left")
        .Operation("GrabAmmo", &AmmoDispenser::GrabAmmo)
        .Operation("AddAmmo", &AmmoDispenser::AddAmmo);
}

VEXA_COMPONENT(HeldAmmoDisplay, engine::Behaviour) {
    type.Field("LeftGrabber", &HeldAmmoDisplay::LeftGrabber)
        .Doc("", "the left hand's grabber")
        .Field("RightGrabber", &HeldAmmoDisplay::RightGrabber)
        .Doc("", "the right hand's grabber")
        .Field("AmmoDisplayText", &HeldAmmoDisplay::AmmoDisplayText)
        .Doc("", "label showing bullets / maximum");
}

VEXA_COMPONENT(AmmoDisplay, engine::Behaviour) {
    type.Field("Weapon", &AmmoDisplay::Weapon)
        .Doc("", "the weapon shown")
        .Field("AmmoLabel", &AmmoDisplay::AmmoLabel)
        .Doc("", "label showing chamber / bullets");
}

namespace {

// Whether the hand holds something whose name contains `kind`.
bool Holds(const Grabber* hand, std::string_view kind) {
    // An unassigned or empty hand simply holds nothing. The name test is a case-sensitive
    // substring search, so "Pistol(Clone)" counts as a pistol, "pistol" does not, and
    // "RiflePistol" matches two kinds.
    if (!hand) return false;
    const Grabbable* held = hand->HeldGrabbable.Get();
    return held && held->gameObject().Name().find(kind) != std::string::npos;
}

bool HoldsGun(const Grabber* hand) {
    return Holds(hand, "Shotgun") || Holds(hand, "Pistol") || Holds(hand, "Rifle");
}

// Looks for the component and not the name, so a gun with any name is found here, and an object
// merely named "Rifle" without a RaycastWeapon gives null.
RaycastWeapon* HeldWeapon(const Grabber* hand) {
    const Grabbable* held = hand ? hand->HeldGrabbable.Get() : nullptr;
    return held ? held->GetComponent<RaycastWeapon>() : nullptr;
}

}  // namespace

// --- AmmoDispenser ---

void AmmoDispenser::Update() {
    engine::GameObject* box = AmmoDispenserObject.Get();
    if (!box) return;
    const bool held = HoldsGun(LeftGrabber.Get()) || HoldsGun(RightGrabber.Get());
    // SetActive is called only when the state really changes, not on every frame.
    if (held != box->ActiveSelf()) box->SetActive(held);
}

// Taking from the stock is part of the lookup, so each successful call uses up one item; call it
// only to hand something out. Both hands are searched, whichever of them will receive the item.
engine::GameObject* AmmoDispenser::GetAmmo() {
    const Grabber* left = LeftGrabber.Get();
    const Grabber* right = RightGrabber.Get();
    struct Kind {
        const char* name;
        // References, so that the decrement below reaches the dispenser's own counters and not
        // copies.
        int& stock;
        engine::Ref<engine::GameObject>& item;
    };
    // Shells before rifle magazines before pistol magazines, the left hand first in each.
    const Kind kinds[] = {{"Shotgun", CurrentShotgunShells, ShotgunShell},
                          {"Rifle", CurrentRifleClips, RifleClip},
                          {"Pistol", CurrentPistolClips, PistolClip}};
    for (const Kind& k : kinds) {
        for (const Grabber* hand : {left, right}) {
            // A kind that is out of stock does not end the search: with a shotgun in one hand, no
            // shells left and a pistol in the other, a pistol magazine is handed out.
            if (Holds(hand, k.name) && k.stock > 0) {
                --k.stock;
                return k.item.Get();
            }
        }
    }
    return nullptr;
}

void AmmoDispenser::GrabAmmo(Grabber* grabber) {
    // Tested before GetAmmo, because that call already lowers the stock.
    if (!grabber) return;
    const engine::GameObject* original = GetAmmo();
    if (!original) return;
    if (Grabbable* item = MakeInHand(*original, *grabber)) grabber->GrabGrabbable(item);
}

Grabbable* MakeInHand(const engine::GameObject& original, Grabber& grabber) {
    engine::GameObject* made = engine::Instantiate(original, grabber.transform().Position(),
                                                   grabber.transform().Rotation());
    if (!made) return nullptr;
    Grabbable* item = made->GetComponent<Grabbable>();
    // A handed-out item shows no grab ring.
    if (GrabbableRingHelper* ring = made->GetComponentInChildren<GrabbableRingHelper>(true)) {
        engine::Object::Destroy(ring);
        if (RingHelper* helper = made->GetComponentInChildren<RingHelper>(true))
            engine::Object::Destroy(&helper->gameObject());
    }
    if (!item) return nullptr;
    // Parenting to the hand is temporary, to place the copy in the hand's own coordinates. The
    // copy already has the hand's rotation, so a local position of minus the grab offset brings
    // the grab point to the hand's origin: an offset of (0, 0, 0.1) puts the item at (0, 0, -0.1).
    // It is then unparented, leaving the actual hold to the grabber.
    made->transform().SetParent(&grabber.transform(), true);
    made->transform().SetLocalPosition(-item->GrabPositionOffset());
    made->transform().SetParent(nullptr, true);
    return item;
}

// The name is matched by substring in the order Shotgun, Rifle, Pistol, and the first match alone
// counts. A name with none of these words changes nothing.
void AmmoDispenser::AddAmmo(std::string name) {
    if (name.find("Shotgun") != std::string::npos) {
        ++CurrentShotgunShells;
    } else if (name.find("Rifle") != std::string::npos) {
        --CurrentRifleClips;  // as the box has always counted a rifle magazine put back
    } else if (name.find("Pistol") != std::string::npos) {
        ++CurrentPistolClips;
    }
}

// --- HeldAmmoDisplay ---

void HeldAmmoDisplay::Update() {
    // Cleared first, so that with no weapon in either hand the early return leaves 0 and 0, which
    // UpdateTextCount shows as dashes.
    bulletCount = maxBulletCount = 0;
    RaycastWeapon* weapon = nullptr;
    // The right hand wins when both hold a weapon; the left is looked at only if the right has
    // none.
    if (RaycastWeapon* r = HeldWeapon(RightGrabber.Get())) {
        rightWeapon = r;
        weapon = r;
    } else if (RaycastWeapon* l = HeldWeapon(LeftGrabber.Get())) {
        leftWeapon = l;
        weapon = l;
    }
    if (!weapon) return;
    bulletCount = weapon->GetBulletCount();
    maxBulletCount = weapon->GetMaxBulletCount();
}

void HeldAmmoDisplay::OnGUI() {
    // The shown pair remembers what was last passed to the label, so the text is rebuilt only when
    // a number differs from it.
    if (bulletCount == shownBulletCount && maxBulletCount == shownMaxBulletCount) return;
    UpdateTextCount(bulletCount, maxBulletCount);
    shownBulletCount = bulletCount;
    shownMaxBulletCount = maxBulletCount;
}

void HeldAmmoDisplay::UpdateTextCount(int bullets, int maximum) {
    engine::Text* label = AmmoDisplayText.Get();
    if (!label) return;
    // Both must be 0 to mean "no weapon": an empty magazine of 15 still reads "0 / 15".
    if (bullets == 0 && maximum == 0) {
        label->SetText("-- / --");
    } else {
        label->SetText(engine::Format("{0} / {1}", bullets, maximum));
    }
}

// --- AmmoDisplay ---

void AmmoDisplay::OnGUI() {
    RaycastWeapon* weapon = Weapon.Get();
    engine::Text* label = AmmoLabel.Get();
    // Either reference may be unset; the label then keeps the text it has.
    if (!weapon || !label) return;
    label->SetText(std::string(weapon->BulletInChamber ? "1" : "0") + " / " +
                   std::to_string(weapon->GetBulletCount()));
}

}  // namespace Vexa
