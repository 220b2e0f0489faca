#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace engine {
class Text;
}

namespace Vexa {

class Grabbable;
class Grabber;
class RaycastWeapon;

// An ammunition box: shown while a hand holds a shotgun, rifle or pistol (read from the held
// object's name), it hands a fresh shell or magazine of that kind to the hand that grabs from
// it, from a limited stock per kind.
class AmmoDispenser : public engine::Behaviour {
public:
    engine::Ref<Grabber> LeftGrabber;
    engine::Ref<Grabber> RightGrabber;
    engine::Ref<engine::GameObject> AmmoDispenserObject;
    engine::Ref<engine::GameObject> PistolClip;
    engine::Ref<engine::GameObject> ShotgunShell;
    engine::Ref<engine::GameObject> RifleClip;
    int CurrentPistolClips = 5;
    int CurrentRifleClips = 5;
    int CurrentShotgunShells = 30;

    void GrabAmmo(Grabber* grabber);
    // The template to hand out, taken from its stock, or none.
    engine::GameObject* GetAmmo();
    void AddAmmo(std::string name);

    void Update() override;
};

// Shows the bullet count and maximum of the gun in either hand ("-- / --" without one).
class HeldAmmoDisplay : public engine::Behaviour {
public:
    engine::Ref<Grabber> LeftGrabber;
    engine::Ref<Grabber> RightGrabber;
    engine::Ref<engine::Text> AmmoDisplayText;

    void UpdateTextCount(int bullets, int maximum);

    void Update() override;
    void OnGUI() override;

private:
    int bulletCount = 0;
    int maxBulletCount = 0;
    int shownBulletCount = 0;
    int shownMaxBulletCount = 0;
    engine::Ref<RaycastWeapon> rightWeapon;
    engine::Ref<RaycastWeapon> leftWeapon;
};

// Shows one weapon's chamber ("1" or "0") and bullet count.
class AmmoDisplay : public engine::Behaviour {
public:
    engine::Ref<RaycastWeapon> Weapon;
    engine::Ref<engine::Text> AmmoLabel;

    void OnGUI() override;
};

// A copy of `original` placed so that its grab point lies in the hand, with no grab ring; the
// caller makes the hand take it. None when no copy could be made or it has no Grabbable.
Grabbable* MakeInHand(const engine::GameObject& original, Grabber& grabber);

}  // namespace Vexa
