#pragma once

#include <vector>

#include "core/grab/grabbable_events.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"
#include "engine/scene/assets.h"

namespace engine {
class Collider;
class Transform;
}  // namespace engine

namespace Vexa {

class MagazineSlide;
class RaycastWeapon;
class WeaponSpinner;

// Turns the RaycastWeapon on the same object into a revolver: a cylinder that swings out on an
// arm (about the arm's local z) and back, one magazine well per chamber for single cartridges, a
// hammer that cocks with the trigger, a cylinder that turns one chamber per shot, and a flick of
// the wrist that closes the open cylinder.
class Revolver : public GrabbableEvents {
public:
    engine::Ref<engine::Transform> CylinderArm;
    float CylinderArmOpenAngle = -90.0f;
    engine::Ref<engine::Transform> CylinderTransform;
    bool RotateCylinderOnFire = true;
    engine::Ref<engine::AudioClip> CylinderOpenSound;
    engine::Ref<engine::AudioClip> CylinderCloseSound;
    std::vector<engine::Ref<MagazineSlide>> BulletInserts;
    float OpenSpeed = 360.0f;
    float CloseSpeed = 720.0f;
    float FlickCloseMagnitude = 10.0f;
    bool UseAngularXForFlickClose = false;
    bool AutoEjectEmptyShells = false;
    bool DisableHandTriggerOnSpindleOpen = true;
    engine::Ref<engine::Collider> SecondHandTrigger;
    engine::Ref<engine::Transform> HammerTransform;
    float HammerOpenAngle = -45.0f;
    bool SpinOnButton1 = true;
    float MagnitudeShower = 0.0f;

    void OnTrigger(float triggerValue) override;
    void OnButton1Down() override;
    void OnButton2Down() override;

    void ToggleSpindle();
    void EjectBullets();
    void EnableInserts();
    void DisableInserts();
    void CheckAutoEject();
    void OnShoot();
    void OnPlayedEmptyShot();
    engine::Routine OpenCylinderRoutine();
    engine::Routine CloseCylinderRoutine();

    bool CylinderOpen() const { return cylinderOpen; }
    bool CylinderBusy() const { return cylinderBusy; }
    int CurrentChamber() const { return currentChamber; }

    void Start() override;

private:
    void SetArmZ(float z);
    float ArmZ() const;

    engine::Ref<RaycastWeapon> weapon;
    engine::Ref<WeaponSpinner> spinner;
    int chamberCount = 6;
    int currentChamber = 0;
    bool cylinderOpen = false;
    bool cylinderBusy = false;
    bool readyToShoot = false;
    engine::Vector3 initialArmEuler;
    int lastTriggerFrame = -1;
};

// Spins a held gun's graphics one full turn about their local x axis.
class WeaponSpinner : public GrabbableEvents {
public:
    engine::Ref<engine::Transform> GraphicsTransform;
    bool SpinOnButton1 = true;
    float SpinSpeed = 720.0f;

    bool IsSpinning() const { return isSpinning; }
    void DoSpin();
    engine::Routine SpinGunRoutine();

    void OnButton1Down() override;

private:
    bool isSpinning = false;
};

}  // namespace Vexa
