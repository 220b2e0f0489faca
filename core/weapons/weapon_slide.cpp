#include "core/weapons/weapon_slide.h"

#include "core/grab/grabbable.h"
#include "core/ui/vr_utils.h"
#include "core/weapons/raycast_weapon.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace Vexa {

void WeaponSlide::Start() {
    slideGrabbable = GetComponent<Grabbable>();
    if (engine::Transform* parent = transform().Parent()) {
        parentWeapon = parent->gameObject().GetComponent<RaycastWeapon>();
        parentGrabbable = parent->gameObject().GetComponent<Grabbable>();
    }
}

bool WeaponSlide::SlideOrGunHeld() const {
    const Grabbable* slide = slideGrabbable.Get();
    const Grabbable* gun = parentGrabbable.Get();
    return (slide && slide->BeingHeld) || (gun && gun->BeingHeld);
}

void WeaponSlide::LockBack() {
    if (LockedBack) return;
    if (SlideOrGunHeld() && LockedBackSound)
        VRUtils::Instance()->PlaySpatialClipAt(LockedBackSound, transform().Position(), 1.0f, 0.8f);
    LockedBack = true;
}

void WeaponSlide::UnlockBack() {
    if (!LockedBack) return;
    if (SlideOrGunHeld() && SlideReleaseSound)
        VRUtils::Instance()->PlaySpatialClipAt(SlideReleaseSound, transform().Position(), 1.0f,
                                               0.9f);
    LockedBack = false;
    if (RaycastWeapon* weapon = parentWeapon.Get()) weapon->OnWeaponCharged(false);
}

void WeaponSlide::BlowbackSlide(float) {
    doingBlowBack = true;
}

}  // namespace Vexa
