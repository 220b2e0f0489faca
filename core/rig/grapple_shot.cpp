/*
 * Fires a hook from a held gun and either reels the player to it or drags a loose body to the gun.
 * LateUpdate aims while the gun is idle and leaves the target in shared state: the marker, the hit
 * body and the valid flag. OnTrigger then drives the shot from that state: one call fires, later
 * ones reel, and letting go releases. The marker doubles as the hook point, so its transform is
 * still read while it is hidden.
 */
#include "core/rig/grapple_shot.h"

#include "core/ui/line_to_transform.h"

#include "core/grab/climbable.h"
#include "core/grab/grabber.h"
#include "core/rig/player_climbing.h"
#include "core/rig/player_gravity.h"
#include "core/rig/smooth_locomotion.h"
#include "engine/audio/audio_source.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/line_renderer.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

using engine::Quaternion;
using engine::Vector3;

VEXA_COMPONENT(GrappleShot, GrabbableEvents) {
    type.Field("MaxRange", &GrappleShot::MaxRange)
        .Doc("m", "aiming ray length")
        .Field("GrappleReelForce", &GrappleShot::GrappleReelForce)
        .Doc("1/s", "factor on the gun-to-hook vector: the reeling speed per metre to go")
        .Field("MinReelDistance", &GrappleShot::MinReelDistance)
        .Doc("m", "arrival distance, where the player is hung on the hook")
        .Field("GrappleForce", &GrappleShot::GrappleForce)
        .Doc("", "rigid-body rig: factor on the pull")
        .Field("GrappleForceMode", &GrappleShot::GrappleForceMode)
        .Doc("", "rigid-body rig: how the pull is applied")
        .Field("GrappleLayers", &GrappleShot::GrappleLayers)
        .Doc("", "what the aiming ray hits")
        .Field("MuzzleTransform", &GrappleShot::MuzzleTransform)
        .Doc("", "ray origin and line start")
        .Field("HitTargetPrefab", &GrappleShot::HitTargetPrefab)
        .Doc("", "the hit marker object in the scene; without it nothing is aimed")
        .Field("GrappleLine", &GrappleShot::GrappleLine)
        .Doc("", "the cable while grappling")
        .Field("HelperLine", &GrappleShot::HelperLine)
        .Doc("", "the aiming line")
        .Field("GrappleShotSound", &GrappleShot::GrappleShotSound)
        .Doc("", "played on firing")
        .Field("currentGrappleDistance", &GrappleShot::currentGrappleDistance)
        .Doc("m", "published: muzzle to marker while grappling, else 0")
        .Field("ClimbHelper", &GrappleShot::ClimbHelper)
        .Doc("", "a climbable under the marker that the player hangs on at arrival");
}

// Looks up the player's movement parts once by tag. Each may be absent, and the code that uses
// them tests for that, so the same gun works with a character controller or a rigid-body rig.
void GrappleShot::Start() {
    if (engine::GameObject* player = engine::GameObject::FindWithTag("Player")) {
        characterController_ = player->GetComponentInChildren<engine::CharacterController>();
        smoothLocomotion_ = player->GetComponentInChildren<SmoothLocomotion>();
        playerGravity_ = player->GetComponentInChildren<PlayerGravity>();
        playerClimbing_ = player->GetComponentInChildren<PlayerClimbing>();
        playerRigid_ = player->GetComponent<engine::Rigidbody>();
    } else {
        engine::Debug::Log("No player object found.", this);
    }
    audio_ = GetComponent<engine::AudioSource>();
}

void GrappleShot::LateUpdate() {
    const bool held = grab && grab->BeingHeld;
    // Aiming stops once a shot is fired and resumes only after the trigger has dropped, even if
    // the hook lost its hold in between. That also keeps AimGrapple from moving the marker while
    // it serves as the hook point.
    if (grappling_ || !held || shotThisPress_) {
        HideAim();
    } else {
        AimGrapple();
    }
    if (grappling_ && validTarget_ && held) {
        DrawGrappleLine();
    } else {
        HideGrappleLine();
    }
}

void GrappleShot::AimGrapple() {
    if (!HitTargetPrefab) return;
    engine::RaycastHit hit;
    const engine::Transform& muzzle = Muzzle();
    // A miss and a hit on an object whose name starts with Grapple are treated alike: the target
    // is dropped, so the next trigger pull does nothing.
    if (!engine::Physics::Raycast(muzzle.Position(), muzzle.Forward(), hit, MaxRange, GrappleLayers,
                                  engine::QueryTriggerInteraction::Ignore) ||
        !hit.collider || hit.collider->gameObject().Name().starts_with("Grapple")) {
        HideAim();
        validTarget_ = false;
        pullingBody_ = false;
        return;
    }
    ShowHitMarker(hit.point, Quaternion::FromToRotation(Vector3::forward, hit.normal));
    hitBody_ = hit.collider->GetComponent<engine::Rigidbody>();
    hitCollider_ = hit.collider;
    // Decides which end moves. A non-kinematic body under gravity is drawn to the gun; anything
    // else, such as a wall or a kinematic body, counts as fixed and the player is drawn to it.
    pullingBody_ = hitBody_ && !hitBody_->IsKinematic() && hitBody_->UseGravity();

    engine::Transform& marker = *HitTargetPrefab;
    // Detaching and resetting the scale first clears what the marker took over from the collider
    // it was attached to before.
    marker.SetParent(nullptr);
    marker.SetLocalScale(Vector3::one);
    const Vector3 scale = hit.collider->transform().LocalScale();
    // As a child, the marker rides along with a moving target. A collider with unequal x and y
    // scale would distort it, so there it stays at the world point, unless the body is to be
    // pulled and the hook has to travel with it.
    if (scale.x == scale.y || pullingBody_) marker.SetParent(&hit.collider->transform(), true);

    validTarget_ = true;
    // Remembered because arrival reparents the body to the gun; ReelGrapple and ReleaseGrapple
    // both put it back under this parent.
    hitBodyParent_ = pullingBody_ ? hitBody_->transform().Parent() : nullptr;
}

void GrappleShot::ShowHitMarker(Vector3 position, Quaternion rotation) {
    engine::Transform& marker = *HitTargetPrefab;
    marker.gameObject().SetActive(true);
    marker.SetPositionAndRotation(position, rotation);
    marker.SetLocalScale(Vector3::one);
    if (HelperLine) {
        HelperLine->gameObject().SetActive(true);
        // Both points are world positions, so the line must not apply its own transform to them.
        HelperLine->useWorldSpace = true;
        HelperLine->SetPositions({Muzzle().Position(), position});
    }
}

void GrappleShot::HideAim() {
    if (HitTargetPrefab && HitTargetPrefab->gameObject().ActiveSelf())
        HitTargetPrefab->gameObject().SetActive(false);
    if (HelperLine && HelperLine->gameObject().ActiveSelf())
        HelperLine->gameObject().SetActive(false);
}

void GrappleShot::OnGrab(Grabber* grabber) {
    // Kept for arrival and release, where the climbing code is told which hand hangs on.
    thisGrabber = grabber;
}

void GrappleShot::OnRelease() {
    ReleaseGrapple();
    GrabbableEvents::OnRelease();
}

void GrappleShot::OnTrigger(float value) {
    // Has to come before reeling. The firing call still measures 0 because nothing is grappled
    // yet; without a fresh value on the next call, ReelGrapple would take that 0 for arrival.
    UpdateGrappleDistance();
    if (value >= 0.25f) {
        if (grappling_) {
            ReelGrapple(value);
        } else {
            FireGrapple();
        }
        // While the hook holds, the call ends here, so the release below is reached only after the
        // trigger drops or the hook is gone.
        if (grappling_) {
            GrabbableEvents::OnTrigger(value);
            return;
        }
    } else {
        grappling_ = false;
        shotThisPress_ = false;
    }
    // The flag is set by firing and cleared by ReleaseGrapple, so letting go releases once per
    // shot and not on each idle call.
    if (wantsRelease_) ReleaseGrapple();
    GrabbableEvents::OnTrigger(value);
}

// Called on each trigger update above the threshold while nothing is grappled, so a trigger that
// is already held fires as soon as aiming finds a target.
void GrappleShot::FireGrapple() {
    if (!validTarget_) return;
    if (GrappleShotSound && audio_) {
        // Matching the pitch to the time scale lowers the sound in slow motion.
        audio_->SetPitch(engine::Time::TimeScale());
        audio_->PlayOneShot(GrappleShotSound);
    }
    grappling_ = true;
    wantsRelease_ = true;
    shotThisPress_ = true;
}

// Runs once per trigger update while grappled: beyond MinReelDistance it pulls the body or the
// player, and within it, it attaches them. Both parts can repeat, so a body that has drifted away
// again is simply pulled once more.
void GrappleShot::ReelGrapple(float value) {
    if (!validTarget_) return;
    if (hitCollider_ && !hitCollider_->Enabled()) {
        // The hook lost its hold: it is simply gone, without a release.
        grappling_ = false;
        wantsRelease_ = false;
        validTarget_ = false;
        pullingBody_ = false;
        return;
    }
    const Vector3 muzzle = Muzzle().Position();
    if (currentGrappleDistance > MinReelDistance) {
        if (pullingBody_ && hitBody_) {
            // Undoes the state set on arrival. The body must be non-kinematic before the push,
            // since forces do not move a kinematic body.
            hitBody_->SetIsKinematic(false);
            hitBody_->transform().SetParent(hitBodyParent_.Get(), true);
            hitBody_->SetUseGravity(false);
            // Adds a tenth of the remaining gap as speed on each call, regardless of mass: 3 m
            // away adds 0.3 m/s.
            hitBody_->AddForce((muzzle - hitBody_->Position()) * 0.1f,
                               engine::ForceMode::VelocityChange);
            return;
        }
        // The pull shrinks with the distance, so the player slows down on nearing the hook.
        const Vector3 pull = (HitTargetPrefab->Position() - muzzle) * GrappleReelForce;
        // Player gravity stays off during the reel so that it does not drag against the pull;
        // ReleaseGrapple turns it back on.
        SetPlayerGravity(false);
        const bool rigidRig = smoothLocomotion_ &&
                              smoothLocomotion_->ControllerType == PlayerControllerType::Rigidbody;
        if (rigidRig) {
            if (!playerRigid_) return;
            if (GrappleForceMode != engine::ForceMode::VelocityChange) {
                playerRigid_->AddForce(pull * GrappleForce, GrappleForceMode);
            } else {
                // Here the velocity is set directly, changing by at most 1 m/s per call, which
                // avoids a sudden jerk.
                playerRigid_->SetVelocity(Vector3::MoveTowards(
                    playerRigid_->Velocity(), pull * GrappleForce * engine::Time::FixedDeltaTime(),
                    1.0f));
            }
        } else if (smoothLocomotion_) {
            // The trigger value scales the speed: 4 m from the hook with a force of 1, a
            // half-pulled trigger moves the player at 2 m/s.
            smoothLocomotion_->MoveCharacter(pull * engine::Time::DeltaTime() * value);
        } else if (characterController_) {
            characterController_->Move(pull * engine::Time::DeltaTime() * value);
        }
        return;
    }
    // Arrival of a pulled body: it is stopped, made kinematic and attached to the gun, so it moves
    // with the hand until release.
    if (pullingBody_ && hitBody_) {
        hitBody_->SetVelocity(Vector3::zero);
        hitBody_->SetIsKinematic(true);
        hitBody_->transform().SetParent(&transform(), true);
    }
    // The flag limits registration to one per shot, because this point is reached again on each
    // trigger update while the player hangs there.
    if (!climbHelperRegistered_ && !pullingBody_ && ClimbHelper && playerClimbing_) {
        ClimbHelper->transform().SetLocalPosition(Vector3::zero);
        playerClimbing_->AddClimber(ClimbHelper.Get(), thisGrabber.Get());
        climbHelperRegistered_ = true;
    }
}

// Undoes whatever the shot changed and can be called with nothing grappled, as OnRelease does. The
// body is restored before the flags are cleared, because that step depends on pullingBody_.
// Clearing validTarget_ means a new shot needs a fresh aim first.
void GrappleShot::ReleaseGrapple() {
    SetPlayerGravity(true);
    if (pullingBody_ && hitBody_) {
        hitBody_->SetUseGravity(true);
        hitBody_->SetIsKinematic(false);
        hitBody_->transform().SetParent(hitBodyParent_.Get(), true);
        if (Grabbable* held = hitBody_->GetComponent<Grabbable>()) held->ResetParent();
    }
    if (ClimbHelper) ClimbHelper->transform().SetLocalPosition(Vector3::zero);
    if (playerClimbing_ && thisGrabber) playerClimbing_->RemoveClimber(thisGrabber.Get());
    climbHelperRegistered_ = false;
    grappling_ = false;
    wantsRelease_ = false;
    validTarget_ = false;
    pullingBody_ = false;
}

void GrappleShot::UpdateGrappleDistance() {
    currentGrappleDistance =
        grappling_ && HitTargetPrefab
            ? Vector3::Distance(Muzzle().Position(), HitTargetPrefab->Position())
            : 0.0f;
}

void GrappleShot::DrawGrappleLine() {
    if (!GrappleLine || !HitTargetPrefab) return;
    if (!GrappleLine->gameObject().ActiveSelf()) GrappleLine->gameObject().SetActive(true);
    GrappleLine->useWorldSpace = true;
    // Set again on each LateUpdate while grappling, since the gun and the hook can both move.
    GrappleLine->SetPositions({Muzzle().Position(), HitTargetPrefab->Position()});
}

void GrappleShot::HideGrappleLine() {
    if (GrappleLine && GrappleLine->gameObject().ActiveSelf())
        GrappleLine->gameObject().SetActive(false);
}

void GrappleShot::SetPlayerGravity(bool on) {
    if (playerGravity_) playerGravity_->ToggleGravity(on, this);
}

}  // namespace Vexa
