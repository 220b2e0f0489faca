/*
 * Drives three grabbable add-ons, a light blade, a torch and a weapon scope, from grab, trigger
 * and snap zone hooks plus a per-frame update. The hooks mostly record or switch simple on/off
 * state; the blade and the scope then work out the lasting effects each frame from that state.
 * Blade and torch share one trigger threshold and listen to the primary hand when two hands hold
 * them. References to scene objects are checked at each use, so a missing one skips its effect.
 */
#include "core/weapons/held_tools.h"

#include <algorithm>

#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/input/input_bridge.h"
#include "core/weapons/raycast_weapon.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/particle_system.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

using engine::Vector3;

// LaserLength has to stay above zero because CheckCollision divides by it.
VEXA_COMPONENT(LaserSword, GrabbableEvents) {
    type.Field("BladeTransform", &LaserSword::BladeTransform)
        .Doc("", "the blade graphic, scaled along its local y axis (required)")
        .Field("RaycastTransform", &LaserSword::RaycastTransform)
        .Doc("", "origin of the blade ray, cast along its up axis (required)")
        .Field("LaserCollision", &LaserSword::LaserCollision)
        .Doc("", "layers the blade touches")
        .Field("CollisionParticle", &LaserSword::CollisionParticle)
        .Doc("", "sparks; their parent is moved to the contact (required)")
        .Field("BladeEnabled", &LaserSword::BladeEnabled)
        .Doc("", "the trigger holds the blade on")
        .Field("LaserLength", &LaserSword::LaserLength)
        .Doc("m", "blade length")
        .Above(0.0f)
        .Field("LaserActivateSpeed", &LaserSword::LaserActivateSpeed)
        .Doc("1/s", "rate of growing and shrinking")
        .Field("CollisionAudio", &LaserSword::CollisionAudio)
        .Doc("", "the hum, pitched up while touching (required)")
        .Field("Colliding", &LaserSword::Colliding)
        .Doc("", "the blade touches something this frame");
}

VEXA_COMPONENT(Flashlight, GrabbableEvents) {
    type.Field("SpotLight", &Flashlight::SpotLight)
        .Doc("", "the light switched by the trigger (required)")
        .Field("LightSwitch", &Flashlight::LightSwitch)
        .Doc("", "switch graphic moved with the trigger (required)");
}

VEXA_COMPONENT(WeaponScope, GrabbableEvents) {
    type.Field("scopeCamera", &WeaponScope::scopeCamera)
        .Doc("", "the scope's view (required)")
        .Field("MaxCameraDistance", &WeaponScope::MaxCameraDistance)
        .Doc("m", "scope-to-main-camera distance past which a held scope turns the main camera off")
        .AtLeast(0.0f);
}

namespace {

// The comparison is strict: a trigger at exactly 0.2 is still off.
constexpr float kTriggerOn = 0.2f;

// The trigger-released hook comes once per holding hand whose trigger went up; only the primary
// hand's counts.
bool PrimaryTriggerWentUp(Grabbable* grabbable, const InputBridge* input) {
    // When it cannot be told whose trigger went up (no grabbable, no input, no primary hand, or a
    // hand without a side), the release counts, so a light is switched off rather than left
    // burning.
    if (!grabbable || !input) return true;
    const Grabber* primary = grabbable->GetPrimaryGrabber();
    if (!primary) return true;
    if (primary->HandSide == ControllerHandSide::Right) return input->RightTriggerUp;
    if (primary->HandSide == ControllerHandSide::Left) return input->LeftTriggerUp;
    return true;
}

}  // namespace

// --- LaserSword ---

void LaserSword::Start() {
    swordGrabbable = grab;
    if (engine::ParticleSystem* sparks = CollisionParticle.Get()) sparks->Stop();
}

void LaserSword::OnTrigger(float triggerValue) {
    // A call that does not count leaves BladeEnabled as the last counted call set it.
    if (!PrimaryTriggerValue(grab.Get(), input.Get(), lastTriggerFrame, triggerValue)) return;
    BladeEnabled = triggerValue > kTriggerOn;
}

void LaserSword::Update() {
    const Grabbable* sword = swordGrabbable.Get();
    // The button only works while the sword is held, but the toggle itself outlasts the release: a
    // sword dropped with the blade toggled on stays lit.
    if (sword && sword->BeingHeld && input && input->BButtonDown) toggledOn = !toggledOn;

    if (engine::Transform* blade = BladeTransform.Get()) {
        // The share of the remaining way covered this frame, capped at 1 so that a long frame
        // cannot overshoot. At 72 Hz and a speed of 10 it is about 0.14; from 0.1 s upwards the
        // blade jumps straight to its target.
        const float f = std::clamp(engine::Time::DeltaTime() * LaserActivateSpeed, 0.0f, 1.0f);
        const Vector3 target = BladeEnabled || toggledOn ? Vector3::one : Vector3{1, 0, 1};
        blade->SetLocalScale(Vector3::Lerp(blade->LocalScale(), target, f));
        // Easing by a share never quite reaches zero, so the blade is hidden below 1 % of its
        // length. At 72 Hz a full blade gets there in about 31 frames.
        blade->gameObject().SetActive(blade->LocalScale().y >= 0.01f);
    }
    // Runs after the easing so that a contact has the last word on this frame's blade length, and
    // before the hum, whose pitch reads the Colliding set here.
    CheckCollision();
    if (engine::AudioSource* hum = CollisionAudio.Get()) hum->SetPitch(Colliding ? 2.0f : 1.0f);
}

// Casts the blade's ray and applies a contact. Colliding is cleared first and set only at the very
// end, so each early return means no contact this frame.
void LaserSword::CheckCollision() {
    Colliding = false;
    engine::ParticleSystem* sparks = CollisionParticle.Get();
    const engine::Transform* origin = RaycastTransform.Get();
    engine::RaycastHit hit;
    const bool touching =
        (BladeEnabled || toggledOn) && origin &&
        engine::Physics::Raycast(origin->Position(), origin->Up(), hit, LaserLength, LaserCollision,
                                 engine::QueryTriggerInteraction::Ignore);
    // Without a particle system a touch is treated as no touch: the blade is not shortened and
    // Colliding stays false.
    if (!touching || !sparks) {
        if (sparks) sparks->Pause();
        return;
    }
    if (engine::Transform* blade = BladeTransform.Get()) {
        Vector3 scale = blade->LocalScale();
        // Scale 1 stands for LaserLength metres, so a contact 0.5 m along a 2 m blade gives 0.25.
        // Once the contact ends, Update eases the blade out again from this length.
        scale.y = Vector3::Distance(origin->Position(), hit.point) / LaserLength;
        blade->SetLocalScale(scale);
    }
    // The parent is moved so that the sparks keep their own offset below it; its up axis is turned
    // onto the surface normal.
    if (engine::Transform* holder = sparks->transform().Parent()) {
        holder->SetPositionAndRotation(hit.point,
                                       engine::Quaternion::FromToRotation(Vector3::up, hit.normal));
    }
    if (!sparks->IsPlaying()) sparks->Play();
    if (InputBridge* in = input.Get()) {
        const Grabber* hand = thisGrabber.Get();
        in->VibrateController(0.2f, 0.1f, 0.1f, hand ? hand->HandSide : ControllerHandSide::None);
    }
    Colliding = true;
}

// --- Flashlight ---

void Flashlight::Start() {
    // Read before a trigger can move the lever, since OnTriggerUp puts it back here.
    if (const engine::Transform* lever = LightSwitch.Get())
        switchRestPosition = lever->LocalPosition();
}

void Flashlight::OnTrigger(float triggerValue) {
    if (!PrimaryTriggerValue(grab.Get(), input.Get(), lastTriggerFrame, triggerValue)) return;
    if (engine::Light* light = SpotLight.Get()) light->SetEnabled(triggerValue > kTriggerOn);
    if (engine::Transform* lever = LightSwitch.Get()) {
        lever->SetLocalPosition(
            {switchRestPosition.x * triggerValue, switchRestPosition.y, switchRestPosition.z});
    }
}

void Flashlight::OnTriggerUp() {
    // Letting go with the second hand must not put out a light the primary hand still holds on.
    if (!PrimaryTriggerWentUp(grab.Get(), input.Get())) return;
    if (engine::Light* light = SpotLight.Get()) light->SetEnabled(false);
    if (engine::Transform* lever = LightSwitch.Get()) lever->SetLocalPosition(switchRestPosition);
}

// --- WeaponScope ---

void WeaponScope::Start() {
    SetScopeCamera(false);
    // Kept from the start, so that RestoreMainCamera turns on the very camera Update turned off.
    mainCamera = engine::Camera::Main();
}

// The grab and snap zone hooks all end here and keep no count, so the latest one decides whether
// the scope renders.
void WeaponScope::SetScopeCamera(bool on) {
    if (engine::Camera* scope = scopeCamera.Get()) scope->SetEnabled(on);
}

void WeaponScope::OnGrab(Grabber* grabber) {
    GrabbableEvents::OnGrab(grabber);
    SetScopeCamera(true);
}

void WeaponScope::OnRelease() {
    SetScopeCamera(false);
}

void WeaponScope::OnSnapZoneEnter() {
    SetScopeCamera(true);
}

void WeaponScope::OnSnapZoneExit() {
    SetScopeCamera(false);
}

void WeaponScope::Update() {
    engine::Camera* main = mainCamera.Get();
    const engine::Camera* scope = scopeCamera.Get();
    if (!main || !scope) return;
    // Only a scope in the player's hands is looked through; one rendering in a snap zone (or
    // lying anywhere) never takes the player's view away.
    const bool inUse = scope->Enabled() && grab && grab->BeingHeld;
    const float distance =
        Vector3::Distance(main->transform().Position(), scope->transform().Position());
    // The flag gives the switch two states. With a limit of 10 m the main camera goes off at 10.5
    // m and returns at 9.9 m; at exactly 10 m a held scope leaves it as it is.
    if (!mainCameraDisabled) {
        if (inUse && distance > MaxCameraDistance) {
            main->SetEnabled(false);
            mainCameraDisabled = true;
        }
    } else if (!inUse || distance < MaxCameraDistance) {
        RestoreMainCamera();
    }
}

void WeaponScope::RestoreMainCamera() {
    // Only a camera that this scope turned off is turned on again; one disabled elsewhere is left
    // alone.
    if (!mainCameraDisabled) return;
    if (engine::Camera* main = mainCamera.Get()) main->SetEnabled(true);
    mainCameraDisabled = false;
}

void WeaponScope::OnDisable() {
    // Update no longer runs on a disabled scope, so without this the player's view could stay off.
    RestoreMainCamera();
}

}  // namespace Vexa
