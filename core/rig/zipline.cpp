/*
 * Moves a cable trolley and a hand-held thruster from the input events of the hand that holds
 * them. The event methods act at once and leave behind a time stamp or a force, which Update turns
 * into sound and FixedUpdate into a push on a rigid-body player. Both classes look up their
 * components in Start and test them before use, so a missing sound, effect or player only drops
 * that part.
 */
#include "core/rig/zipline.h"

#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/input/input_bridge.h"
#include "core/rig/player_gravity.h"
#include "core/rig/smooth_locomotion.h"
#include "engine/audio/audio_source.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

using engine::Vector3;

VEXA_COMPONENT(Zipline, GrabbableEvents) {
    type.Field("ZiplineStart", &Zipline::ZiplineStart)
        .Doc("", "the cable's start, where button 1 slides back to")
        .Field("ZiplineEnd", &Zipline::ZiplineEnd)
        .Doc("", "the cable's end, where the trigger slides to; the trolley faces it")
        .Field("ZiplineSpeed", &Zipline::ZiplineSpeed)
        .Doc("m/s", "linear: distance per second of physics steps; else: fraction per second")
        .Field("UseLinearMovement", &Zipline::UseLinearMovement)
        .Doc("", "slide at a steady speed instead of easing toward the target");
}

VEXA_COMPONENT(HandJet, GrabbableEvents) {
    type.Field("JetForce", &HandJet::JetForce)
        .Doc("m/s", "speed of the push at a full trigger (a force in N for a rigid-body player)")
        .Field("JetFX", &HandJet::JetFX)
        .Doc("", "optional; plays while thrusting")
        .Field("DisableGravityWhileHeld", &HandJet::DisableGravityWhileHeld)
        .Doc("", "hold gravity off from grab to release, not only while thrusting")
        .Operation("ApplyJetThrust", &HandJet::ApplyJetThrust)
        .Operation("StopJet", &HandJet::StopJet)
        .Operation("ChangeGravity", &HandJet::ChangeGravity);
}

namespace {

void Pulse(InputBridge* input, Grabber* grabber, float amplitude, float duration) {
    if (input && grabber) input->VibrateController(0.1f, amplitude, duration, grabber->HandSide);
}

}  // namespace

void Zipline::Start() {
    if (ZiplineEnd) transform().LookAt(ZiplineEnd->Position());
    audio_ = GetComponent<engine::AudioSource>();
}

void Zipline::Update() {
    const float timeScale = engine::Time::TimeScale();
    // lastMoveTime_ is negative until the first slide. Slides arrive as separate calls, so the
    // sound is held for 0.1 s after each one and does not break up between them.
    if (lastMoveTime_ >= 0.0f && engine::Time::TimeSinceLevelLoad() - lastMoveTime_ < 0.1f) {
        if (audio_) {
            audio_->SetPitch(movingForward_ ? timeScale : 0.95f * timeScale);
            if (!audio_->IsPlaying()) audio_->Play();
        }
    } else if (audio_ && audio_->IsPlaying()) {
        audio_->Stop();
    }
}

void Zipline::OnTrigger(float value) {
    if (value > 0.5f && ZiplineEnd) SlideTowards(ZiplineEnd->Position(), true);
    GrabbableEvents::OnTrigger(value);
}

void Zipline::OnButton1() {
    if (ZiplineStart) SlideTowards(ZiplineStart->Position(), false);
    GrabbableEvents::OnButton1();
}

void Zipline::OnButton2() {
    if (ZiplineEnd) SlideTowards(ZiplineEnd->Position(), true);
    GrabbableEvents::OnButton2();
}

// Each call is one step. The linear step has a fixed length and ends on the target: at speed 1 and
// a 0.02 s physics step it is 0.02 m. The easing step covers a share of what is left, in 0.02 s
// frames 0.2 m of 10 m and then 0.196 m of 9.8 m; the clamp to 1 keeps a long frame from
// overshooting.
void Zipline::SlideTowards(Vector3 target, bool forward) {
    lastMoveTime_ = engine::Time::TimeSinceLevelLoad();
    movingForward_ = forward;
    // With the trolley at x = 4 and the start at x = 0, the mirrored point is 2 * 4 - 0 = 8, on
    // the end's side.
    engine::Transform& own = transform();
    // Going back it still faces the end: it looks at the start mirrored through itself.
    own.LookAt(forward ? target : own.Position() * 2.0f - target);
    if (UseLinearMovement) {
        own.SetPosition(Vector3::MoveTowards(own.Position(), target,
                                             ZiplineSpeed * engine::Time::FixedDeltaTime()));
    } else {
        own.SetPosition(
            Vector3::Lerp(own.Position(), target,
                          engine::Mathf::Clamp01(ZiplineSpeed * engine::Time::DeltaTime())));
    }
    Pulse(input.Get(), thisGrabber.Get(), 0.1f, 0.1f);
}

void HandJet::Start() {
    if (engine::GameObject* player = engine::GameObject::FindWithTag("Player")) {
        characterController_ = player->GetComponentInChildren<engine::CharacterController>();
        playerGravity_ = player->GetComponentInChildren<PlayerGravity>();
        smoothLocomotion_ = player->GetComponentInChildren<SmoothLocomotion>();
        playerRigid_ = player->GetComponent<engine::Rigidbody>();
    } else {
        engine::Debug::Log("No player object found.", this);
    }
    audio_ = GetComponent<engine::AudioSource>();
}

// A trigger event only stores the force for a rigid-body player; it is applied here in each
// physics step. It stays in effect between events until StopJet clears it or the jet is no longer
// held.
void HandJet::FixedUpdate() {
    if (grab && grab->BeingHeld && rigidThrust_ != Vector3::zero && playerRigid_) {
        playerRigid_->AddForce(rigidThrust_, engine::ForceMode::Force);
    }
}

void HandJet::OnGrab(Grabber* grabber) {
    GrabbableEvents::OnGrab(grabber);
    if (DisableGravityWhileHeld) ChangeGravity(false);
}

// StopJet gives gravity back only when DisableGravityWhileHeld is off, and the line after it
// covers the other case, so one of the two returns what the jet took.
void HandJet::OnRelease() {
    StopJet();
    if (DisableGravityWhileHeld) ChangeGravity(true);
}

void HandJet::OnTrigger(float value) {
    if (value > 0.25f) {
        ApplyJetThrust(value);
    } else {
        StopJet();
    }
    GrabbableEvents::OnTrigger(value);
}

void HandJet::OnTriggerUp() {
    StopJet();
    GrabbableEvents::OnTriggerUp();
}

// The character moves take a distance, so thrust is scaled by frame time: 10 m/s at half trigger
// over 0.02 s is 0.1 m. Physics integrates a force over its own step, so the rigid-body branch
// leaves frame time out. The bare character controller is used only when the player has no smooth
// locomotion.
void HandJet::ApplyJetThrust(float value) {
    thrust_ = transform().Forward() * JetForce;
    const Vector3 motion = thrust_ * engine::Time::DeltaTime() * value;
    if (smoothLocomotion_) {
        if (smoothLocomotion_->ControllerType == PlayerControllerType::Rigidbody) {
            rigidThrust_ = thrust_ * value;
        } else {
            smoothLocomotion_->MoveCharacter(motion);
        }
    } else if (characterController_) {
        characterController_->Move(motion);
    }
    // Asked for again on each call; repeated requests from one jet count once, so a single
    // ChangeGravity(true) undoes them.
    ChangeGravity(false);
    if (audio_ && !audio_->IsPlaying()) {
        audio_->SetPitch(engine::Time::TimeScale());
        audio_->Play();
    }
    if (JetFX && !JetFX->IsPlaying()) JetFX->Play();
    Pulse(input.Get(), thisGrabber.Get(), 0.5f, 0.2f);
}

// Runs on each trigger event at or below a quarter, so it has to change nothing when the jet is
// already idle.
void HandJet::StopJet() {
    if (audio_ && audio_->IsPlaying()) audio_->Stop();
    if (JetFX && JetFX->IsPlaying()) JetFX->Stop();
    if (!DisableGravityWhileHeld) ChangeGravity(true);
    rigidThrust_ = Vector3::zero;
}

void HandJet::ChangeGravity(bool on) {
    // As this jet's own request: letting go of the jet gives back only what the jet took, so a
    // player who is also climbing stays off gravity.
    if (playerGravity_) playerGravity_->ToggleGravity(on, this);
}

}  // namespace Vexa
