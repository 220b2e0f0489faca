/*
 * Turns a held weapon's trigger value into shots, and keeps the ammunition, chamber, slide, recoil
 * and effects in step with them. OnTrigger decides when a pull counts and calls Shoot, which
 * passes through its refusals, sends out a ray or a projectile, kicks the weapon and then reloads
 * the chamber. BulletInChamber and EmptyBulletInChamber are the state shared by shooting, charging
 * and the bullet counts. Rounds leave the ammunition source through ChamberRound, so a shot spends
 * the chambered round and the source pays for the next one. Most scene references are optional and
 * their step is skipped when they are empty.
 */
#include "core/weapons/raycast_weapon.h"

#include <algorithm>
#include <cmath>

#include "core/damage/damageable.h"
#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/input/input_bridge.h"
#include "core/ui/vr_utils.h"
#include "core/weapons/bullet_hole.h"
#include "core/weapons/magazine.h"
#include "core/weapons/projectile.h"
#include "core/weapons/weapon_slide.h"
#include "engine/core/debug.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

VEXA_ENUM(FiringType, {"Semi", 0}, {"Automatic", 1});
VEXA_ENUM(ReloadMethodType, {"InfiniteAmmo", 0}, {"ManualClip", 1}, {"InternalAmmo", 2},
          {"Magazine", 3});

// The units follow how each value is applied. ShotForce, BulletCasingForce and both recoil vectors
// go through ForceMode::VelocityChange, so they are speeds that do not depend on the body's mass,
// while BulletImpactForce is applied as a plain force and moves a heavy body less.
VEXA_COMPONENT(RaycastWeapon, GrabbableEvents) {
    type.Field("MaxRange", &RaycastWeapon::MaxRange)
        .Doc("m", "length of the hitscan ray")
        .Field("Damage", &RaycastWeapon::Damage)
        .Doc("", "damage per hit")
        .Field("FiringMethod", &RaycastWeapon::FiringMethod)
        .Doc("", "one shot per pull, or shots at the firing rate while pulled")
        .Field("ReloadMethod", &RaycastWeapon::ReloadMethod)
        .Doc("", "where the bullets come from")
        .Field("FiringRate", &RaycastWeapon::FiringRate)
        .Doc("s", "least time between two shots at normal time scale")
        .Field("BulletImpactForce", &RaycastWeapon::BulletImpactForce)
        .Doc("N", "force pushed into a hit body along the muzzle's forward axis")
        .Field("InternalAmmo", &RaycastWeapon::InternalAmmo)
        .Doc("", "bullets left (InternalAmmo method)")
        .Field("MaxInternalAmmo", &RaycastWeapon::MaxInternalAmmo)
        .Doc("", "bullets after a reload (InternalAmmo method)")
        .Field("AutoChamberRounds", &RaycastWeapon::AutoChamberRounds)
        .Doc("", "after a shot the next bullet is chambered and the casing ejected by themselves")
        .Field("MustChamberRounds", &RaycastWeapon::MustChamberRounds)
        .Doc("", "a shot needs a bullet in the chamber")
        .Field("AlwaysFireProjectile", &RaycastWeapon::AlwaysFireProjectile)
        .Doc("", "every shot launches ProjectilePrefab instead of a ray")
        .Field("FireProjectileInSlowMo", &RaycastWeapon::FireProjectileInSlowMo)
        .Doc("", "shots launch ProjectilePrefab while the time scale is below 1")
        .Field("SlowMoRateOfFire", &RaycastWeapon::SlowMoRateOfFire)
        .Doc("s", "least time between two shots while the time scale is below 1")
        .Field("ShotForce", &RaycastWeapon::ShotForce)
        .Doc("m/s", "launch velocity change of a projectile along the muzzle's forward axis")
        .Field("BulletCasingForce", &RaycastWeapon::BulletCasingForce)
        .Doc("m/s", "ejection velocity change of a casing along its own right axis")
        .Field("LaserGuided", &RaycastWeapon::LaserGuided)
        .Doc("", "launched projectiles steer toward the muzzle's direction")
        .Field("LaserPoint", &RaycastWeapon::LaserPoint)
        .Doc("", "guide point; set to the muzzle point at a guided shot when empty")
        .Field("SafetyOn", &RaycastWeapon::SafetyOn)
        .Doc("", "nothing fires and no sound plays")
        .Field("RecoilForce", &RaycastWeapon::RecoilForce)
        .Doc("m/s", "recoil velocity change in the muzzle's local axes, held in one hand")
        .Field("RecoilForceTwoHanded", &RaycastWeapon::RecoilForceTwoHanded)
        .Doc("m/s", "the same while held with two hands")
        .Field("RecoilDuration", &RaycastWeapon::RecoilDuration)
        .Doc("s", "how long the grab spring is relaxed after a shot")
        .Field("ValidLayers", &RaycastWeapon::ValidLayers)
        .Doc("", "layers the hitscan ray can hit")
        .Field("TriggerTransform", &RaycastWeapon::TriggerTransform)
        .Doc("", "trigger graphic turned with the trigger value")
        .Field("TriggerRotateSpeed", &RaycastWeapon::TriggerRotateSpeed)
        .Doc("1/s", "easing rate of the trigger graphic")
        .Field("MuzzlePointTransform", &RaycastWeapon::MuzzlePointTransform)
        .Doc("", "origin and direction of shots")
        .Field("MuzzlePointSilencedTransform", &RaycastWeapon::MuzzlePointSilencedTransform)
        .Doc("", "muzzle point while silenced")
        .Field("EjectPointTransform", &RaycastWeapon::EjectPointTransform)
        .Doc("", "where casings appear")
        .Field("ChamberedBullet", &RaycastWeapon::ChamberedBullet)
        .Doc("", "graphic shown while the chamber holds a bullet or a casing")
        .Field("MuzzleFlashObject", &RaycastWeapon::MuzzleFlashObject)
        .Doc("", "muzzle flash")
        .Field("MuzzleFlashSilencedObject", &RaycastWeapon::MuzzleFlashSilencedObject)
        .Doc("", "muzzle flash while silenced")
        .Field("BulletCasingPrefab", &RaycastWeapon::BulletCasingPrefab)
        .Doc("", "ejected casing, removed after 5 s")
        .Field("ProjectilePrefab", &RaycastWeapon::ProjectilePrefab)
        .Doc("", "launched projectile, removed after 20 s; it must hold a rigid body")
        .Field("HitFXPrefab", &RaycastWeapon::HitFXPrefab)
        .Doc("", "effect created at a hitscan hit")
        .Field("GunShotSound", &RaycastWeapon::GunShotSound)
        .Doc("", "shot sound")
        .Field("GunShotVolume", &RaycastWeapon::GunShotVolume)
        .Doc("", "its volume, 0 to 1")
        .Field("IsSilenced", &RaycastWeapon::IsSilenced)
        .Doc("", "use the silenced sound, muzzle point and flash where set")
        .Field("GunShotSilencedSound", &RaycastWeapon::GunShotSilencedSound)
        .Doc("", "silenced shot sound")
        .Field("GunShotSilencedVolume", &RaycastWeapon::GunShotSilencedVolume)
        .Doc("", "its volume, 0 to 1")
        .Field("EmptySound", &RaycastWeapon::EmptySound)
        .Doc("", "dry-fire sound")
        .Field("EmptySoundVolume", &RaycastWeapon::EmptySoundVolume)
        .Doc("", "its volume, 0 to 1")
        .Field("ForceSlideBackOnLastShot", &RaycastWeapon::ForceSlideBackOnLastShot)
        .Doc("", "lock the slide back when a shot leaves no bullet chambered")
        .Field("EjectInput", &RaycastWeapon::EjectInput)
        .Doc("", "holding hand's inputs that eject the magazine")
        .Field("ReleaseSlideInput", &RaycastWeapon::ReleaseSlideInput)
        .Doc("", "holding hand's inputs that release a locked-back slide")
        .Field("ReloadInput", &RaycastWeapon::ReloadInput)
        .Doc("", "holding hand's inputs that reload (InternalAmmo method)")
        .Field("BulletInChamber", &RaycastWeapon::BulletInChamber)
        .Doc("", "a live bullet is in the chamber")
        .Field("EmptyBulletInChamber", &RaycastWeapon::EmptyBulletInChamber)
        .Doc("", "a fired casing is in the chamber")
        .Field("onShootEvent", &RaycastWeapon::onShootEvent)
        .Doc("", "raised after each shot")
        .Field("onAttachedAmmoEvent", &RaycastWeapon::onAttachedAmmoEvent)
        .Doc("", "raised when ammunition is attached")
        .Field("onDetachedAmmoEvent", &RaycastWeapon::onDetachedAmmoEvent)
        .Doc("", "raised when ammunition is detached")
        .Field("onWeaponChargedEvent", &RaycastWeapon::onWeaponChargedEvent)
        .Doc("", "raised when the slide charged the weapon")
        .Field("onDealtDamageEvent", &RaycastWeapon::onDealtDamageEvent)
        .Doc("", "raised with Damage after a hitscan hit dealt it")
        .Field("onRaycastHitEvent", &RaycastWeapon::onRaycastHitEvent)
        .Doc("", "raised with each hitscan hit")
        .Field("onPlayedEmptyShotEvent", &RaycastWeapon::onPlayedEmptyShotEvent)
        .Doc("", "raised after a dry fire")
        .Field("onEjectMagazineEvent", &RaycastWeapon::onEjectMagazineEvent)
        .Doc("", "raised after an eject request")
        .Operation("Shoot", &RaycastWeapon::Shoot)
        .Operation("Reload", &RaycastWeapon::Reload)
        .Operation("UnlockSlide", &RaycastWeapon::UnlockSlide)
        .Operation("EjectMagazine", &RaycastWeapon::EjectMagazine)
        .Operation("EjectShell", &RaycastWeapon::EjectShell)
        .Operation("ToggleSilenced", &RaycastWeapon::ToggleSilenced);
}

namespace {

// Turns the forward axis onto the surface normal, so an effect made with this rotation points away
// from the surface that was hit.
engine::Quaternion FacingOut(const engine::Vector3& normal) {
    return engine::Quaternion::FromToRotation(engine::Vector3::forward, normal);
}

void SetShown(engine::GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

}  // namespace

// The slide is looked up among inactive children too and may be absent; later uses check for that.
// Both flashes are hidden here because a scene may have left them shown.
void RaycastWeapon::Start() {
    weaponRigid = GetComponent<engine::Rigidbody>();
    SetShown(MuzzleFlashObject.Get(), false);
    SetShown(MuzzleFlashSilencedObject.Get(), false);
    weaponSlide = GetComponentInChildren<WeaponSlide>(true);
    UpdateChamberedBulletGraphic();
}

// Gives None while nothing holds the weapon, so callers need no check of their own.
ControllerHandSide RaycastWeapon::LastHand() const {
    const Grabber* hand = thisGrabber.Get();
    return hand ? hand->HandSide : ControllerHandSide::None;
}

// Tells the caller whether to handle this trigger call, and swaps in the trigger of the primary
// hand. While the weapon is held, the first call in a frame wins and later ones return false, so a
// second hand on the weapon neither doubles the handling nor fires with its own trigger. When the
// weapon is not held, each call passes with the value it came with. Without a primary grabber or
// input the value is also left alone.
bool PrimaryTriggerValue(Grabbable* grabbable, const InputBridge* input, int& lastFrame,
                         float& value) {
    if (!grabbable || !grabbable->BeingHeld) return true;
    if (engine::Time::FrameCount() == lastFrame) return false;
    lastFrame = engine::Time::FrameCount();
    const Grabber* primary = grabbable->GetPrimaryGrabber();
    if (!primary || !input) return true;
    if (primary->HandSide == ControllerHandSide::Right) value = input->RightTrigger;
    if (primary->HandSide == ControllerHandSide::Left) value = input->LeftTrigger;
    return true;
}

// Handles one frame of trigger and button input. Shooting comes before the slide, magazine and
// reload inputs, so a shot in this frame sees the weapon as it was before those buttons.
void RaycastWeapon::OnTrigger(float triggerValue) {
    if (!PrimaryTriggerValue(grab.Get(), input.Get(), lastTriggerFrame, triggerValue)) return;
    const float v = std::clamp(triggerValue, 0.0f, 1.0f);

    if (engine::Transform* trigger = TriggerTransform.Get()) {
        const float current = trigger->LocalEulerAngles().x;
        // The clamp keeps a long frame from overshooting. A full pull aims at 15 degrees: from 5
        // degrees with t = 0.5 the graphic goes to 5 + (15 - 5) * 0.5 = 10.
        const float t = std::clamp(engine::Time::DeltaTime() * TriggerRotateSpeed, 0.0f, 1.0f);
        trigger->SetLocalEulerAngles({current + (v * 15.0f - current) * t, 0.0f, 0.0f});
    }

    // Re-arming at 0.5 and firing at 0.75 leaves a gap in which nothing changes, so a finger
    // trembling around one threshold cannot fire twice. After a shot at 0.8, easing to 0.6 and
    // pressing again does nothing; the trigger must come back to 0.5 first.
    if (v <= 0.5f) {
        readyToShoot = true;
        playedEmptyShot = false;
    }
    if (v >= 0.75f && readyToShoot) {
        Shoot();
        // A semi-automatic pull is used up even when Shoot refused it, for instance because the
        // firing interval had not passed. An automatic stays armed and tries again on each handled
        // call, leaving the pace to Shoot.
        readyToShoot = FiringMethod == FiringType::Automatic;
    }

    if (AnyBinding(ReleaseSlideInput)) UnlockSlide();
    if (AnyBinding(EjectInput)) EjectMagazine();
    CheckReloadInput();
    // Done last to show what the steps above did to the chamber. ChamberRound needs this, since it
    // sets its flag after RemoveBullet has already refreshed the graphic.
    UpdateChamberedBulletGraphic();
}

// True when at least one of the listed inputs is active on the holding hand. An empty list or
// missing input gives false, so an unset binding never triggers its action.
bool RaycastWeapon::AnyBinding(const std::vector<GrabbedControllerBinding>& bindings) const {
    const InputBridge* in = input.Get();
    if (!in) return false;
    const ControllerHandSide hand = LastHand();
    return std::any_of(bindings.begin(), bindings.end(), [&](GrabbedControllerBinding b) {
        return in->GetGrabbedControllerBinding(b, hand);
    });
}

void RaycastWeapon::CheckReloadInput() {
    if (ReloadMethod == ReloadMethodType::InternalAmmo && AnyBinding(ReloadInput)) Reload();
}

void RaycastWeapon::UpdateChamberedBulletGraphic() {
    if (engine::Transform* graphic = ChamberedBullet.Get())
        graphic->gameObject().SetActive(BulletInChamber || EmptyBulletInChamber);
}

// Tries to fire one shot. The refusals run in a fixed order: safety, firing interval, ammunition,
// locked slide. Past them the shot counts as fired even if it has no muzzle point or projectile to
// send out, and recoil, chambering and events still follow.
void RaycastWeapon::Shoot() {
    if (SafetyOn) return;
    const bool slowMotion = engine::Time::TimeScale() < 1.0f;
    const float interval = slowMotion ? SlowMoRateOfFire : FiringRate;
    // With an interval of 0.2 and the last shot at 10.0, a call at 10.1 is refused and one at 10.3
    // goes through. This check comes before the dry-fire sound, so a pull too soon after a shot is
    // silent.
    if (engine::Time::CurrentTime() - lastShotTime < interval) return;

    // When rounds must be chambered, the chamber alone decides: a full magazine with an empty
    // chamber is a dry fire until the weapon is charged. Otherwise the ammunition source is asked.
    const bool hasAmmo =
        MustChamberRounds ? BulletInChamber
                          : GetBulletCount() != 0 || ReloadMethod == ReloadMethodType::InfiniteAmmo;
    if (!hasAmmo) {
        // OnTrigger clears the flag when the trigger is let go, so an automatic held down on an
        // empty weapon clicks once instead of on each attempt.
        if (!playedEmptyShot) {
            PlayEmptyShotSound();
            playedEmptyShot = true;
        }
        return;
    }

    // Checked after the ammunition, so an empty weapon with its slide locked back takes the
    // dry-fire path above and raises its event. This branch is for a weapon that has a round but
    // cannot fire it.
    WeaponSlide* slide = weaponSlide.Get();
    if (slide && slide->LockedBack) {
        // Not limited to once per pull: an automatic clicks at every attempt.
        if (EmptySound)
            VRUtils::Instance()->PlaySpatialClipAt(EmptySound, transform().Position(),
                                                   EmptySoundVolume, 0.5f);
        return;
    }

    // Sound and volume switch together: a silenced weapon without a silenced clip falls back to
    // the normal clip at the normal volume.
    const bool silencedClip = IsSilenced && GunShotSilencedSound;
    if (const engine::Ref<engine::AudioClip>& clip =
            silencedClip ? GunShotSilencedSound : GunShotSound) {
        VRUtils::Instance()->PlaySpatialClipAt(clip, transform().Position(),
                                               silencedClip ? GunShotSilencedVolume : GunShotVolume,
                                               1.0f);
    }
    if (Grabber* hand = thisGrabber.Get(); hand && input)
        input->VibrateController(0.1f, 0.2f, 0.1f, hand->HandSide);

    engine::Transform* muzzle = GetMuzzlePointTransform();
    if (muzzle) {
        // Projectile and ray exclude each other. If a projectile is called for but no prefab is
        // set, nothing is launched and no ray replaces it.
        if (AlwaysFireProjectile || (FireProjectileInSlowMo && slowMotion)) {
            if (const engine::GameObject* original = ProjectilePrefab.Get()) {
                engine::GameObject* made =
                    engine::Instantiate(*original, muzzle->Position(), muzzle->Rotation());
                if (made) {
                    // The body may sit on a child of the projectile, so it is searched for rather
                    // than read from the root.
                    if (engine::Rigidbody* body = FirstRigidbodyIn(*made))
                        body->AddForce(muzzle->Forward() * ShotForce,
                                       engine::ForceMode::VelocityChange);
                    if (Projectile* projectile = made->GetComponent<Projectile>()) {
                        // Marks projectiles that stand in for the ray during slow motion, as
                        // opposed to a weapon that launches projectiles by design.
                        if (!AlwaysFireProjectile) projectile->MarkAsRaycastBullet();
                        if (LaserGuided) {
                            if (!LaserPoint) LaserPoint = muzzle;
                            projectile->MarkAsLaserGuided(muzzle);
                        }
                    }
                    engine::Object::Destroy(made, 20.0f);
                }
            }
        } else {
            engine::RaycastHit hit;
            // Trigger volumes are ignored, so a shot passes through grab zones and similar areas
            // and hits the solid collider behind them.
            if (engine::Physics::Raycast(muzzle->Position(), muzzle->Forward(), hit, MaxRange,
                                         ValidLayers, engine::QueryTriggerInteraction::Ignore))
                OnRaycastHit(hit);
        }
    }

    ApplyRecoil();

    // The fired round must be cleared before ChamberRound, which refuses to load a chamber that is
    // already full. With 10 in the magazine, an automatic reload goes from here to 9 in the
    // magazine and one in the chamber; with 0 the chamber stays empty.
    BulletInChamber = false;
    if (AutoChamberRounds) {
        ChamberRound();
    } else {
        // Without automatic chambering the casing stays in the chamber until OnWeaponCharged
        // throws it out.
        EmptyBulletInChamber = true;
    }
    // With automatic chambering this locks the slide once the source has run dry. Without it the
    // chamber is empty after every shot, so the slide locks each time.
    if ((!AutoChamberRounds || !BulletInChamber) && ForceSlideBackOnLastShot && slide)
        slide->LockBack();

    onShootEvent.Invoke();
    // Stamped for completed shots alone, so refused attempts and dry fires do not push back the
    // next shot.
    lastShotTime = engine::Time::CurrentTime();
    DoMuzzleFlash();

    if (AutoChamberRounds) {
        if (slide) slide->BlowbackSlide(0.0f);
        // The casing follows the shot by a twentieth of a second. By then the chamber may already
        // hold the next round, which is why EjectShell leaves the chamber flags alone.
        Invoke(&RaycastWeapon::EjectShell, 0.05f);
    }
}

// Moves one round from the ammunition source into the chamber. A full chamber or an empty source
// leaves both as they are.
void RaycastWeapon::ChamberRound() {
    if (BulletInChamber) {
        engine::Debug::Log("Already chambered!", this);
        return;
    }
    // The chamber is known to be empty here, so the count covers the source alone and a chambered
    // round cannot be mistaken for one still to load.
    if (GetBulletCount() <= 0) {
        BulletInChamber = false;
        return;
    }
    RemoveBullet();
    BulletInChamber = true;
}

// Called when the slide has been worked: clears the chamber, then loads the next round. With 5 in
// the magazine and a live round chambered, an ejecting charge throws that round away and leaves 4
// and 1. If ejecting is not allowed, the live round stays and ChamberRound changes nothing. The
// event is raised in each case, even when no round was left to load.
void RaycastWeapon::OnWeaponCharged(bool allowCasingEject) {
    if (allowCasingEject && BulletInChamber) {
        BulletInChamber = false;
        EjectCasing();
    } else if (EmptyBulletInChamber) {
        // A pull throws the casing out; so does a release from the locked-back position, which
        // has held the chamber open: the chamber never holds a casing and a round together.
        EjectCasing();
        EmptyBulletInChamber = false;
    }
    ChamberRound();
    onWeaponChargedEvent.Invoke();
}

// Fills one buffer that is reused by each call, which saves an allocation per count. The returned
// reference shows the latest search, so a caller must finish with it before anything searches
// again.
std::vector<Bullet*>& RaycastWeapon::BulletsInChildren(bool includeInactive) {
    bulletsFound_.clear();
    gameObject().GetComponentsInChildren(bulletsFound_, includeInactive);
    return bulletsFound_;
}

// Counts the rounds left to fire. The chambered round is added for clips and magazines when
// chambering is required: 7 in the magazine and one chambered give 8. Internal ammunition leaves
// the chambered round out, and infinite ammunition reports a fixed 999.
int RaycastWeapon::GetBulletCount() {
    const int chambered = MustChamberRounds && BulletInChamber ? 1 : 0;
    switch (ReloadMethod) {
        case ReloadMethodType::InfiniteAmmo:
            return 999;
        case ReloadMethodType::ManualClip: {
            // RemoveBullet switches used bullets off instead of destroying them, so inactive ones
            // are skipped here.
            int count = 0;
            for (const Bullet* b : BulletsInChildren(false))
                if (b->IsActiveAndEnabled()) ++count;
            return count + chambered;
        }
        case ReloadMethodType::InternalAmmo:
            // A fraction of a round does not count: 2.9 gives 2, and 0.5 gives 0, which
            // ChamberRound treats as empty.
            return engine::Mathf::TruncateToInt(InternalAmmo);
        case ReloadMethodType::Magazine:
            if (const Magazine* m = attachedMagazine.Get())
                return m->CurrentBulletCount + chambered;
            return chambered;
    }
    return 0;
}

// Gives the capacity of the source without the chamber, so GetBulletCount can be one higher: a
// full magazine of 10 plus a chambered round counts 11. Manual clips, and the magazine method with
// none attached, use the number of bullet children, counting used ones that are switched off.
int RaycastWeapon::GetMaxBulletCount() {
    switch (ReloadMethod) {
        case ReloadMethodType::InfiniteAmmo:
            return 999;
        case ReloadMethodType::InternalAmmo:
            return engine::Mathf::TruncateToInt(MaxInternalAmmo);
        case ReloadMethodType::Magazine:
            if (const Magazine* m = attachedMagazine.Get()) return m->MaxBulletCount;
            break;
        case ReloadMethodType::ManualClip:
            break;
    }
    return static_cast<int>(BulletsInChildren(true).size());
}

// Takes one round from the source and does not touch the chamber flags. It does not check that a
// round is left; ChamberRound does so before calling.
void RaycastWeapon::RemoveBullet() {
    switch (ReloadMethod) {
        case ReloadMethodType::InfiniteAmmo:
            return;
        case ReloadMethodType::ManualClip:
            for (Bullet* b : BulletsInChildren(false)) {
                // Stops after the first live bullet, so one call uses one round. The object stays
                // as a child and still counts toward the capacity.
                if (b->IsActiveAndEnabled()) {
                    b->gameObject().SetActive(false);
                    break;
                }
            }
            break;
        case ReloadMethodType::InternalAmmo:
            // No lower limit is kept here. ChamberRound calls this with at least one whole round
            // left, which keeps the value from going below zero.
            InternalAmmo -= 1.0f;
            break;
        case ReloadMethodType::Magazine:
            if (Magazine* m = attachedMagazine.Get()) m->RemoveBullet();
            break;
    }
    UpdateChamberedBulletGraphic();
}

// The event is raised even when no sound is set. Limiting it to once per pull is up to Shoot, so a
// direct call plays each time.
void RaycastWeapon::PlayEmptyShotSound() {
    if (EmptySound)
        VRUtils::Instance()->PlaySpatialClipAt(EmptySound, transform().Position(), EmptySoundVolume,
                                               0.5f);
    onPlayedEmptyShotEvent.Invoke();
}

// Refills the internal store to its maximum and leaves the chamber as it is, so a weapon that
// needs a chambered round must still be charged afterwards.
void RaycastWeapon::Reload() {
    InternalAmmo = MaxInternalAmmo;
}

// The magazine is stored before the event goes out, so listeners that ask for the bullet count
// already see its rounds.
void RaycastWeapon::OnAttachedAmmo(Magazine* magazine) {
    attachedMagazine = magazine;
    OnAttachedAmmo();
}

void RaycastWeapon::OnAttachedAmmo() {
    UpdateChamberedBulletGraphic();
    onAttachedAmmoEvent.Invoke();
}

// The reference is dropped before the event, so listeners find no magazine attached. A round
// already in the chamber stays and can still be fired.
void RaycastWeapon::OnDetachedAmmo() {
    UpdateChamberedBulletGraphic();
    if (ReloadMethod == ReloadMethodType::Magazine) attachedMagazine = nullptr;
    onDetachedAmmoEvent.Invoke();
}

Magazine* RaycastWeapon::AttachedMagazine() const {
    return attachedMagazine.Get();
}

void RaycastWeapon::UnlockSlide() {
    if (WeaponSlide* slide = weaponSlide.Get()) slide->UnlockBack();
}

// Searched for on first use, inactive children included, and then remembered. While none is found,
// each call searches again.
MagazineSlide* RaycastWeapon::MagazineWell() {
    if (!magazineSlide) magazineSlide = GetComponentInChildren<MagazineSlide>(true);
    return magazineSlide.Get();
}

// The event reports the request, not the result: it is raised even when there is no well.
void RaycastWeapon::EjectMagazine() {
    if (MagazineSlide* well = MagazineWell()) well->EjectMagazine();
    onEjectMagazineEvent.Invoke();
}

// Applies one hitscan hit: effect first, then push, then damage, with the general hit event last,
// so its listeners see a target that has already been damaged.
void RaycastWeapon::OnRaycastHit(const engine::RaycastHit& hit) {
    engine::Collider* collider = hit.collider.Get();
    ApplyParticleFX(hit.point, FacingOut(hit.normal), collider);
    if (collider) {
        // The push follows the muzzle's direction rather than the surface normal, and acts at the
        // hit point so that an off-centre hit also spins the body.
        if (engine::Rigidbody* body = collider->AttachedRigidbody()) {
            if (const engine::Transform* muzzle = GetMuzzlePointTransform())
                body->AddForceAtPosition(muzzle->Forward() * BulletImpactForce, hit.point);
        }
        // Looked up on the object of the collider that was hit, not on its parents or on the
        // body's object, so each collider that should take damage needs its own Damageable.
        if (Damageable* target = collider->gameObject().GetComponent<Damageable>()) {
            target->DealDamage(Damage, hit.point, hit.normal, true, &gameObject(),
                               &collider->gameObject());
            onDealtDamageEvent.Invoke(Damage);
        }
    }
    onRaycastHitEvent.Invoke(hit);
}

// Creates the hit effect, and lets one that is a bullet hole attach itself to what was hit so it
// can follow a moving target.
void RaycastWeapon::ApplyParticleFX(const engine::Vector3& position,
                                    const engine::Quaternion& rotation,
                                    engine::Collider* collider) {
    const engine::GameObject* original = HitFXPrefab.Get();
    if (!original) return;
    if (engine::GameObject* made = engine::Instantiate(*original, position, rotation)) {
        if (BulletHole* hole = made->GetComponent<BulletHole>()) hole->TryAttachTo(collider);
    }
}

// A form without arguments for the delayed call in Shoot and for the registered operation.
void RaycastWeapon::EjectShell() {
    EjectCasing();
}

// Throws out one casing. The chamber flags belong to the callers, and without a prefab or an eject
// point nothing happens, not even the vibration.
void RaycastWeapon::EjectCasing() {
    const engine::GameObject* original = BulletCasingPrefab.Get();
    const engine::Transform* point = EjectPointTransform.Get();
    if (!original || !point) return;
    engine::GameObject* casing =
        engine::Instantiate(*original, point->Position(), point->Rotation());
    if (!casing) return;
    // The casing was created with the eject point's rotation, so turning that point aims the
    // ejection.
    if (engine::Rigidbody* body = FirstRigidbodyIn(*casing))
        body->AddForce(casing->transform().Right() * BulletCasingForce,
                       engine::ForceMode::VelocityChange);
    if (Grabber* hand = thisGrabber.Get(); hand && input)
        input->VibrateController(0.1f, 0.1f, 0.1f, hand->HandSide);
    engine::Object::Destroy(casing, 5.0f);
}

// Kicks the weapon with the vector for one or two hands. A zero vector returns before the spring
// is relaxed, so a weapon without recoil keeps its firm grip.
void RaycastWeapon::ApplyRecoil() {
    Grabbable* g = grab.Get();
    const engine::Vector3 kick =
        g && g->BeingHeldWithTwoHands() ? RecoilForceTwoHanded : RecoilForce;
    engine::Rigidbody* body = weaponRigid.Get();
    if (!body || kick == engine::Vector3::zero) return;
    // The grab spring would pull the weapon straight back to the hand and swallow the kick, so it
    // is relaxed before the push.
    if (g) g->RequestSpringTime(RecoilDuration);
    const engine::Transform* muzzle = GetMuzzlePointTransform();
    const engine::Transform& axes = muzzle ? *muzzle : transform();
    // The vector is given in the muzzle's axes and turned into world space. Pushing at the muzzle
    // rather than at the centre of mass makes the weapon tip as well as move back.
    body->AddForceAtPosition(axes.TransformDirection(kick), axes.Position(),
                             engine::ForceMode::VelocityChange);
}

engine::GameObject* RaycastWeapon::GetMuzzleFlashObject() const {
    if (IsSilenced && MuzzleFlashSilencedObject) return MuzzleFlashSilencedObject.Get();
    return MuzzleFlashObject.Get();
}

// Used for the ray, the projectile, the recoil and the impact push, so they agree on one
// direction. A silenced weapon without its own muzzle point uses the normal one.
engine::Transform* RaycastWeapon::GetMuzzlePointTransform() const {
    if (IsSilenced && MuzzlePointSilencedTransform) return MuzzlePointSilencedTransform.Get();
    return MuzzlePointTransform.Get();
}

// Restarts the flash for each shot. A flash lasts 0.15 s, so at an interval of 0.1 s the previous
// one is still running; it is stopped, and hidden by hand because a stopped routine no longer
// reaches its own hiding step.
void RaycastWeapon::DoMuzzleFlash() {
    if (!MuzzleFlashObject && !MuzzleFlashSilencedObject) return;
    if (flashStarted) {
        SetShown(GetMuzzleFlashObject(), false);
        StopRoutine(activeFlashRoutine);
    }
    flashStarted = true;
    activeFlashRoutine = StartRoutine(MuzzleFlashRoutine());
}

// Shows the flash for two spans of 0.075 s and changes its look between them, with a size from
// 0.75 to 1.5 and a roll of up to 90 degrees, so that shots do not all look alike. The first span
// still has the size and roll left by the previous flash.
engine::Routine RaycastWeapon::MuzzleFlashRoutine() {
    SetShown(GetMuzzleFlashObject(), true);
    co_await engine::WaitForSeconds(0.075f);
    // Fetched again after the wait, since the object may have been destroyed in the meantime.
    if (engine::GameObject* flash = GetMuzzleFlashObject()) {
        const float s = engine::Random::Range(0.75f, 1.5f);
        flash->transform().SetLocalScale({s, s, s});
        flash->transform().SetLocalRotation(
            engine::Quaternion::Euler(0.0f, 0.0f, engine::Random::Range(0.0f, 90.0f)));
    }
    co_await engine::WaitForSeconds(0.075f);
    SetShown(GetMuzzleFlashObject(), false);
}

}  // namespace Vexa
