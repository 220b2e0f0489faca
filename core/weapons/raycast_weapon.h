#pragma once

#include <cstdint>
#include <vector>

#include "core/grab/grabbable_events.h"
#include "core/input/input_types.h"
#include "engine/core/event_list.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/assets.h"

namespace engine {
class Collider;
class Rigidbody;
class Transform;
}  // namespace engine

namespace Vexa {

class Bullet;
class Grabbable;
class InputBridge;
class Magazine;
class MagazineSlide;
class WeaponSlide;

enum class FiringType : std::int32_t { Semi = 0, Automatic = 1 };
enum class ReloadMethodType : std::int32_t {
    InfiniteAmmo = 0,
    ManualClip = 1,
    InternalAmmo = 2,
    Magazine = 3,
};

using RaycastHitEvent = engine::EventList<engine::RaycastHit>;

// A grabbable's add-ons hear the trigger hook once per holding hand. For a gun only the primary
// hand's trigger counts, once a frame: false for a repeated call this frame; otherwise `value`
// becomes the primary hand's trigger (left as given when nobody holds the grabbable).
bool PrimaryTriggerValue(Grabbable* grabbable, const InputBridge* input, int& lastFrame,
                         float& value);

// The framework's firearm, an add-on of a grabbable gun. While held, the trigger fires hitscan
// rays or physical projectiles from the muzzle, and the holding hand's buttons release the
// slide, eject the magazine or reload. The weapon keeps the ammunition and the chamber; the slide,
// the magazine well and the magazines among its children move the pieces.
class RaycastWeapon : public GrabbableEvents {
public:
    float MaxRange = 25.0f;
    float Damage = 25.0f;
    FiringType FiringMethod = FiringType::Semi;
    ReloadMethodType ReloadMethod = ReloadMethodType::InfiniteAmmo;
    float FiringRate = 0.2f;
    float BulletImpactForce = 1000.0f;
    float InternalAmmo = 0.0f;
    float MaxInternalAmmo = 10.0f;
    bool AutoChamberRounds = true;
    bool MustChamberRounds = false;
    bool AlwaysFireProjectile = false;
    bool FireProjectileInSlowMo = true;
    float SlowMoRateOfFire = 0.3f;
    float ShotForce = 10.0f;
    float BulletCasingForce = 3.0f;
    bool LaserGuided = false;
    engine::Ref<engine::Transform> LaserPoint;
    bool SafetyOn = false;
    engine::Vector3 RecoilForce;
    engine::Vector3 RecoilForceTwoHanded;
    float RecoilDuration = 0.3f;
    engine::LayerMask ValidLayers = 0;
    engine::Ref<engine::Transform> TriggerTransform;
    float TriggerRotateSpeed = 15.0f;
    engine::Ref<engine::Transform> MuzzlePointTransform;
    engine::Ref<engine::Transform> MuzzlePointSilencedTransform;
    engine::Ref<engine::Transform> EjectPointTransform;
    engine::Ref<engine::Transform> ChamberedBullet;
    engine::Ref<engine::GameObject> MuzzleFlashObject;
    engine::Ref<engine::GameObject> MuzzleFlashSilencedObject;
    engine::Ref<engine::GameObject> BulletCasingPrefab;
    engine::Ref<engine::GameObject> ProjectilePrefab;
    engine::Ref<engine::GameObject> HitFXPrefab;
    engine::Ref<engine::AudioClip> GunShotSound;
    float GunShotVolume = 0.75f;
    bool IsSilenced = false;
    engine::Ref<engine::AudioClip> GunShotSilencedSound;
    float GunShotSilencedVolume = 0.75f;
    engine::Ref<engine::AudioClip> EmptySound;
    float EmptySoundVolume = 1.0f;
    bool ForceSlideBackOnLastShot = true;
    std::vector<GrabbedControllerBinding> EjectInput{GrabbedControllerBinding::Button2Down};
    std::vector<GrabbedControllerBinding> ReleaseSlideInput{GrabbedControllerBinding::Button1Down};
    std::vector<GrabbedControllerBinding> ReloadInput{GrabbedControllerBinding::Button2Down};
    bool BulletInChamber = false;
    bool EmptyBulletInChamber = false;
    engine::EventList<> onShootEvent;
    engine::EventList<> onAttachedAmmoEvent;
    engine::EventList<> onDetachedAmmoEvent;
    engine::EventList<> onWeaponChargedEvent;
    FloatEvent onDealtDamageEvent;
    RaycastHitEvent onRaycastHitEvent;
    engine::EventList<> onPlayedEmptyShotEvent;
    engine::EventList<> onEjectMagazineEvent;

    // The trigger hook. A gun held in two hands hears it once per hand; only the primary hand's
    // trigger counts, once a frame, so a support hand can neither re-arm nor fire it.
    void OnTrigger(float triggerValue) override;

    virtual void OnAttachedAmmo(Magazine* magazine);
    virtual void OnDetachedAmmo();
    virtual void RemoveBullet();
    virtual void OnAttachedAmmo();
    virtual void PlayEmptyShotSound();
    virtual void Reload();
    virtual void OnWeaponCharged(bool allowCasingEject);
    virtual int GetMaxBulletCount();
    virtual void ApplyParticleFX(const engine::Vector3& position,
                                 const engine::Quaternion& rotation, engine::Collider* collider);
    virtual void EjectCasing();
    virtual int GetBulletCount();
    virtual void UnlockSlide();
    virtual void OnRaycastHit(const engine::RaycastHit& hit);
    virtual void CheckReloadInput();
    virtual void ApplyRecoil();
    virtual void Shoot();
    virtual void EjectMagazine();

    void EjectShell();
    void ToggleSilenced(bool silenced) { IsSilenced = silenced; }
    bool GetReadyToShoot() const { return readyToShoot; }
    float GetLastShotTime() const { return lastShotTime; }
    engine::GameObject* GetMuzzleFlashObject() const;
    engine::Transform* GetMuzzlePointTransform() const;
    Magazine* AttachedMagazine() const;

    void Start() override;

protected:
    virtual engine::Routine MuzzleFlashRoutine();

private:
    void UpdateChamberedBulletGraphic();
    void ChamberRound();
    void DoMuzzleFlash();
    bool AnyBinding(const std::vector<GrabbedControllerBinding>& bindings) const;
    MagazineSlide* MagazineWell();
    ControllerHandSide LastHand() const;

    float lastShotTime = -1e9f;
    bool readyToShoot = true;
    bool playedEmptyShot = false;
    int lastTriggerFrame = -1;
    engine::Ref<engine::Rigidbody> weaponRigid;
    engine::Ref<WeaponSlide> weaponSlide;
    engine::Ref<Magazine> attachedMagazine;
    // The bullets under the weapon, found into one list: the ammunition displays count them
    // every frame.
    std::vector<Bullet*>& BulletsInChildren(bool includeInactive);
    std::vector<Bullet*> bulletsFound_;
    engine::Ref<MagazineSlide> magazineSlide;
    engine::RoutineHandle activeFlashRoutine;
    bool flashStarted = false;
};

}  // namespace Vexa
