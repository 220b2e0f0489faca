/*
 * Moves a gun's slide along its local z and turns its position into charging events. Each Update
 * first honours a teleport hold, then a locked-back slide, then moves the slide by animation or
 * hand, and finally clamps it and looks for the two ends of its travel. slideReady ties those ends
 * together: reaching the rear while it is set charges the weapon and clears it, and reaching the
 * front sets it again. doingBlowBack and returningFromBlowback keep the travel after a shot from
 * counting as a pull. Start has to run first, since it records the rest position and looks up the
 * weapon, grabbables and body.
 */
#include "core/weapons/weapon_slide.h"

#include <algorithm>

#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/rig/player_teleport.h"
#include "core/ui/vr_utils.h"
#include "core/weapons/raycast_weapon.h"
#include "core/weapons/sound_slice.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

VEXA_COMPONENT(WeaponSlide, engine::Behaviour) {
    type.Field("MinLocalZ", &WeaponSlide::MinLocalZ)
        .Doc("m", "rear limit of the local z position")
        .Field("MaxLocalZ", &WeaponSlide::MaxLocalZ)
        .Doc("m", "front limit of the local z position")
        .Field("LockSlide", &WeaponSlide::LockSlide)
        .Doc("", "pin a locked-back slide at the rear limit")
        .Field("AnimateSlideReturn", &WeaponSlide::AnimateSlideReturn)
        .Doc("m/s", "return speed toward the rest position of a let-go slide")
        .Field("LockedBack", &WeaponSlide::LockedBack)
        .Doc("", "the slide is locked back")
        .Field("SlideReleaseSound", &WeaponSlide::SlideReleaseSound)
        .Doc("", "played when a locked-back slide is released")
        .Field("LockedBackSound", &WeaponSlide::LockedBackSound)
        .Doc("", "played when the slide locks back")
        .Field("ZeroMassWhenNotHeld", &WeaponSlide::ZeroMassWhenNotHeld)
        .Doc("", "the slide's body weighs 0.0001 kg while the gun is not held")
        .Field("fireSlideBackDuration", &WeaponSlide::fireSlideBackDuration)
        .Doc("s", "least time of a blowback before the slide may return")
        .Field("BlowbackSpeed", &WeaponSlide::BlowbackSpeed)
        .Doc("m/s", "speed of the blowback travel to the rear limit")
        .Field("slideSpeedForward", &WeaponSlide::slideSpeedForward)
        .Doc("m/s", "speed of the return after a blowback")
        .Field("doingBlowBack", &WeaponSlide::doingBlowBack)
        .Doc("", "a blowback is running")
        .Operation("LockBack", &WeaponSlide::LockBack)
        .Operation("UnlockBack", &WeaponSlide::UnlockBack);
}

namespace {
constexpr float kUnheldMass = 0.0001f;
}

void WeaponSlide::Start() {
    // The position at this moment becomes the rest pose: its x and y are put back whenever the
    // slide is clamped, and the animated return heads for it.
    initialLocalPosition = transform().LocalPosition();
    audioSource = GetComponent<engine::AudioSource>();
    if (engine::Transform* parent = transform().Parent()) {
        parentWeapon = parent->gameObject().GetComponent<RaycastWeapon>();
        parentGrabbable = parent->gameObject().GetComponent<Grabbable>();
    }
    slideGrabbable = GetComponent<Grabbable>();
    slideRigid = GetComponent<engine::Rigidbody>();
    if (const engine::Rigidbody* body = slideRigid.Get()) {
        initialMass = body->Mass();
    } else {
        // A slide without its own body takes no part in the teleport hold. Unsubscribe drops what
        // an earlier OnEnable registered, and the flag stops later ones from registering again.
        noRigidbody = true;
        Unsubscribe();
    }
    if (RaycastWeapon* weapon = parentWeapon.Get()) {
        engine::Collider* own = GetComponent<engine::Collider>();
        engine::Collider* gun = weapon->GetComponent<engine::Collider>();
        // The slide sits on the gun, so their colliders would otherwise push against each other.
        if (own && gun) engine::Physics::IgnoreCollision(own, gun);
    }
}

void WeaponSlide::OnEnable() {
    if (noRigidbody) return;
    PlayerTeleport::OnBeforeTeleport.Subscribe(this, [this] { LockSlidePosition(); });
    PlayerTeleport::OnAfterTeleport.Subscribe(this, [this] { UnlockSlidePosition(); });
}

void WeaponSlide::OnDisable() {
    Unsubscribe();
}

void WeaponSlide::OnDestroy() {
    Unsubscribe();
}

// The handlers capture this, so they have to be gone before the slide is destroyed or while it is
// disabled.
void WeaponSlide::Unsubscribe() {
    PlayerTeleport::OnBeforeTeleport.UnsubscribeAll(this);
    PlayerTeleport::OnAfterTeleport.UnsubscribeAll(this);
}

// Decides whether slide sounds are heard: a gun lying about stays silent. A missing Grabbable
// counts as not held.
bool WeaponSlide::SlideOrGunHeld() const {
    const Grabbable* slide = slideGrabbable.Get();
    const Grabbable* gun = parentGrabbable.Get();
    return (slide && slide->BeingHeld) || (gun && gun->BeingHeld);
}

// MoveTowards stops at the target instead of overshooting, so a large step lands exactly on a
// limit and the comparisons with that limit hold.
void WeaponSlide::MoveLocalToward(const engine::Vector3& target, float maxStep) {
    transform().SetLocalPosition(
        engine::Vector3::MoveTowards(transform().LocalPosition(), target, maxStep));
}

void WeaponSlide::Update() {
    // Returning here skips the end checks as well, so a slide on hold can neither charge the
    // weapon nor arm a pull.
    if (positionLocked) {
        transform().SetLocalPosition(lockedLocalPosition);
        return;
    }
    const engine::Vector3 rear{initialLocalPosition.x, initialLocalPosition.y, MinLocalZ};
    if (LockSlide && LockedBack) {
        transform().SetLocalPosition(rear);
        // Taking hold of the slide releases it, and Update then carries on in the same frame with
        // the slide still at the rear. UnlockBack has cleared slideReady, so the rear check below
        // does not charge a second time.
        if (const Grabbable* own = slideGrabbable.Get(); own && own->BeingHeld) UnlockBack();
    }
    if (LockedBack) return;

    // Script moves the slide when its grab physics is None; with other kinds something outside
    // moves it, and this method just applies the limits.
    if (const Grabbable* own = slideGrabbable.Get();
        own && own->GrabPhysics == GrabPhysicsType::None) {
        // A running blowback goes before the hand: a held slide still finishes its travel to the
        // rear.
        if (!own->BeingHeld || doingBlowBack) {
            UpdateSlideAnimation();
        } else {
            UpdateHeldSlide();
        }
    }

    const float z = transform().LocalPosition().z;
    if (z <= MinLocalZ) {
        transform().SetLocalPosition(rear);
        // slideReady stops a slide resting at the rear from charging every frame. Both blowback
        // flags are needed: UpdateSlideAnimation can clear doingBlowBack while z is still at the
        // rear, and in that frame returningFromBlowback alone prevents a charge.
        if (slideReady && !doingBlowBack && !returningFromBlowback) OnPulledBack();
    } else if (z >= MaxLocalZ) {
        transform().SetLocalPosition({initialLocalPosition.x, initialLocalPosition.y, MaxLocalZ});
        if (!slideReady) {
            returningFromBlowback = false;
            if (!doingBlowBack) OnReturnedForward();
        }
    }
}

void WeaponSlide::OnPulledBack() {
    if (SlideOrGunHeld()) PlaySoundSlice(0.0f, 0.2f, 0.9f);
    // Passes true for a charge made by pulling; the release in UnlockBack passes false.
    if (RaycastWeapon* weapon = parentWeapon.Get()) weapon->OnWeaponCharged(true);
    slideReady = false;
}

void WeaponSlide::OnReturnedForward() {
    // Pull and return share one clip: the pull uses its first 0.2 s, the return the 0.15 s after
    // that.
    if (SlideOrGunHeld()) PlaySoundSlice(0.2f, 0.35f, 1.0f);
    slideReady = true;
}

void WeaponSlide::PlaySoundSlice(float start, float end, float volume) {
    Vexa::PlaySoundSlice(audioSource.Get(), start, end, volume);
}

// Just starts the clock and sets the flags; the movement follows in Update. A call during an
// earlier return cancels that return and begins a new blowback. The argument is ignored.
void WeaponSlide::BlowbackSlide(float) {
    blowbackStartTime = engine::Time::CurrentTime();
    doingBlowBack = true;
    returningFromBlowback = false;
}

void WeaponSlide::UpdateSlideAnimation() {
    const float dt = engine::Time::DeltaTime();
    const bool heldBackLongEnough =
        engine::Time::CurrentTime() - blowbackStartTime >= fireSlideBackDuration;
    if (doingBlowBack) {
        MoveLocalToward({initialLocalPosition.x, initialLocalPosition.y, MinLocalZ},
                        BlowbackSpeed * dt);
        // Both conditions must hold. With the defaults at 72 frames per second a step is 10 / 72,
        // about 0.139 m, so the 0.03 m to the rear take one frame and the slide then waits there
        // until 0.1 s have passed since the shot.
        if (transform().LocalPosition().z <= MinLocalZ && heldBackLongEnough) {
            doingBlowBack = false;
            returningFromBlowback = true;
        }
    } else if (heldBackLongEnough) {
        // Also brings home a slide that a hand has let go, since Update comes here whenever the
        // slide is not held.
        MoveLocalToward(initialLocalPosition, slideSpeedForward * dt);
        if (transform().LocalPosition().z >= initialLocalPosition.z) returningFromBlowback = false;
    }
}

void WeaponSlide::UpdateHeldSlide() {
    doingBlowBack = false;
    Grabbable* own = slideGrabbable.Get();
    if (own && own->BeingHeld) {
        if (slideRigid) return;  // the grab joint moves it
        Grabber* hand = own->GetPrimaryGrabber();
        if (!hand) return;
        const engine::Vector3 goal = own->GetGrabberVector3(hand, false);
        // The slide follows the hand in world space at no more than 5 m/s, about 0.07 m per frame
        // at 72 frames per second. The next statement puts local x and y back, so just the part
        // along the slide's axis remains; Update applies the z limits afterwards.
        transform().SetPosition(engine::Vector3::MoveTowards(transform().Position(), goal,
                                                             5.0f * engine::Time::DeltaTime()));
        transform().SetLocalPosition(
            {initialLocalPosition.x, initialLocalPosition.y, transform().LocalPosition().z});
        return;
    }
    MoveLocalToward(initialLocalPosition, AnimateSlideReturn * engine::Time::DeltaTime());
}

void WeaponSlide::LockBack() {
    // Repeated calls do nothing, so the sound plays once per lock.
    if (LockedBack) return;
    if (SlideOrGunHeld() && LockedBackSound)
        VRUtils::Instance()->PlaySpatialClipAt(LockedBackSound, transform().Position(), 1.0f, 0.8f);
    LockedBack = true;
}

void WeaponSlide::UnlockBack() {
    // Without this check, releasing a slide that is not locked would charge the weapon.
    if (!LockedBack) return;
    if (SlideOrGunHeld() && SlideReleaseSound)
        VRUtils::Instance()->PlaySpatialClipAt(SlideReleaseSound, transform().Position(), 1.0f,
                                               0.9f);
    LockedBack = false;
    // The release itself charges the weapon; the slide, still at the rear, has to travel forward
    // before a pull counts again, or its first frame back would throw the new round out.
    slideReady = false;
    if (RaycastWeapon* weapon = parentWeapon.Get()) weapon->OnWeaponCharged(false);
}

void WeaponSlide::FixedUpdate() {
    engine::Rigidbody* body = slideRigid.Get();
    if (!body || !ZeroMassWhenNotHeld) return;
    const Grabbable* gun = parentGrabbable.Get();
    // The mass follows the hold on the gun, not on the slide. It is set in each physics step, and
    // initialMass from Start brings the real weight back when the gun is picked up.
    body->SetMass(gun && gun->BeingHeld ? initialMass : kUnheldMass);
}

void WeaponSlide::LockSlidePosition() {
    const Grabbable* gun = parentGrabbable.Get();
    const Grabbable* own = slideGrabbable.Get();
    // A slide in the hand is left to the hand. If a hold is already on, its stored position stays
    // as it is.
    if (!gun || !gun->BeingHeld || (own && own->BeingHeld) || positionLocked) return;
    lockedLocalPosition = transform().LocalPosition();
    positionLocked = true;
}

void WeaponSlide::UnlockSlidePosition() {
    if (positionLocked) StartRoutine(UnlockSlideRoutine());
}

engine::Routine WeaponSlide::UnlockSlideRoutine() {
    // Update keeps putting the slide back for another 0.2 s after the teleport, until the flag is
    // cleared.
    co_await engine::WaitForSeconds(0.2f);
    positionLocked = false;
}

}  // namespace Vexa
