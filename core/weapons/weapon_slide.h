#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/scene/assets.h"

namespace Vexa {

class Grabbable;
class RaycastWeapon;

// The moving slide or bolt of a firearm, on a child of the gun. It locks back after the last shot
// and is released again by the weapon.
class WeaponSlide : public engine::Behaviour {
public:
    bool LockedBack = false;
    engine::Ref<engine::AudioClip> SlideReleaseSound;
    engine::Ref<engine::AudioClip> LockedBackSound;
    bool doingBlowBack = false;

    virtual void UnlockBack();
    virtual void LockBack();
    void BlowbackSlide(float unused = 0.0f);

    void Start() override;

private:
    bool SlideOrGunHeld() const;

    engine::Ref<RaycastWeapon> parentWeapon;
    engine::Ref<Grabbable> parentGrabbable;
    engine::Ref<Grabbable> slideGrabbable;
};

}  // namespace Vexa
