/*
 * Moves a revolver's parts around its RaycastWeapon: the cylinder arm swings open and shut, and
 * the cylinder and hammer follow the trigger. Firing stays with the weapon, whose shot and
 * dry-fire events advance currentChamber here. Each swing is a routine spread over frames;
 * cylinderBusy blocks a second swing meanwhile, and cylinderOpen decides what the buttons and
 * trigger do. Opening sets the weapon's safety before the arm moves, and closing clears it once
 * the arm is back. A separate spinner component turns the gun's graphics one full turn on request.
 */
#include "core/weapons/revolver.h"

#include <cmath>

#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/input/input_bridge.h"
#include "core/ui/vr_utils.h"
#include "core/weapons/magazine.h"
#include "core/weapons/raycast_weapon.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

// The open angle is signed and the swing runs downward from zero, so the routines expect a
// negative CylinderArmOpenAngle. The two speeds are magnitudes; the routines supply the direction.
VEXA_COMPONENT(Revolver, GrabbableEvents) {
    type.Field("CylinderArm", &Revolver::CylinderArm)
        .Doc("", "the swing-out arm, turned about its local z axis")
        .Field("CylinderArmOpenAngle", &Revolver::CylinderArmOpenAngle)
        .Doc("degrees", "the arm's z angle when open")
        .Field("CylinderTransform", &Revolver::CylinderTransform)
        .Doc("", "the cylinder graphic, turned about its local z axis")
        .Field("RotateCylinderOnFire", &Revolver::RotateCylinderOnFire)
        .Doc("", "turn the cylinder with the trigger and the shots")
        .Field("CylinderOpenSound", &Revolver::CylinderOpenSound)
        .Doc("", "swing-out sound")
        .Field("CylinderCloseSound", &Revolver::CylinderCloseSound)
        .Doc("", "swing-in sound")
        .Field("BulletInserts", &Revolver::BulletInserts)
        .Doc("", "one well per chamber; empty: every well among the active descendants")
        .Field("OpenSpeed", &Revolver::OpenSpeed)
        .Doc("degrees/s", "swing-out speed")
        .Field("CloseSpeed", &Revolver::CloseSpeed)
        .Doc("degrees/s", "swing-in speed")
        .Field("FlickCloseMagnitude", &Revolver::FlickCloseMagnitude)
        .Doc("rad/s", "the open cylinder closes when the hand's angular velocity is at most this")
        .Field("UseAngularXForFlickClose", &Revolver::UseAngularXForFlickClose)
        .Doc("", "test the angular velocity about x, else about z")
        .Field("AutoEjectEmptyShells", &Revolver::AutoEjectEmptyShells)
        .Doc("", "eject spent cartridges when the cylinder opens")
        .Field("DisableHandTriggerOnSpindleOpen", &Revolver::DisableHandTriggerOnSpindleOpen)
        .Doc("", "disable SecondHandTrigger while the cylinder is open")
        .Field("SecondHandTrigger", &Revolver::SecondHandTrigger)
        .Doc("", "the support hand's grab volume")
        .Field("HammerTransform", &Revolver::HammerTransform)
        .Doc("", "the hammer graphic, turned about its local x axis")
        .Field("HammerOpenAngle", &Revolver::HammerOpenAngle)
        .Doc("degrees", "hammer angle at a full trigger pull")
        .Field("SpinOnButton1", &Revolver::SpinOnButton1)
        .Doc("", "button 1 spins the closed gun (with a WeaponSpinner on the same object)")
        .Field("MagnitudeShower", &Revolver::MagnitudeShower)
        .Doc("rad/s", "the last angular velocity about x read for the flick test")
        .Operation("ToggleSpindle", &Revolver::ToggleSpindle)
        .Operation("EjectBullets", &Revolver::EjectBullets);
}

// The hand's motion picks the direction of the spin. A SpinSpeed of zero ends it on its first
// frame.
VEXA_COMPONENT(WeaponSpinner, GrabbableEvents) {
    type.Field("GraphicsTransform", &WeaponSpinner::GraphicsTransform)
        .Doc("", "what spins")
        .Field("SpinOnButton1", &WeaponSpinner::SpinOnButton1)
        .Doc("", "spin when the holding hand presses button 1")
        .Field("SpinSpeed", &WeaponSpinner::SpinSpeed)
        .Doc("degrees/s", "spin speed")
        .Operation("DoSpin", &WeaponSpinner::DoSpin);
}

void Revolver::Start() {
    weapon = GetComponent<RaycastWeapon>();
    spinner = GetComponent<WeaponSpinner>();
    if (RaycastWeapon* w = weapon.Get()) {
        w->onShootEvent.AddListener(this, [this] { OnShoot(); });
        w->onPlayedEmptyShotEvent.AddListener(this, [this] { OnPlayedEmptyShot(); });
    }
    // The arm swings about its local z, so that is the angle that tells an open cylinder.
    cylinderOpen = CylinderArm && std::fabs(ArmZ() - CylinderArmOpenAngle) < 0.01f;
    // Wells assigned by hand win over the search, and their order is kept.
    if (BulletInserts.empty()) {
        for (MagazineSlide* well : GetComponentsInChildren<MagazineSlide>(false))
            BulletInserts.emplace_back(well);
    }
    // Counted once, so wells added to the list later don't change the cylinder's step angle.
    chamberCount = static_cast<int>(BulletInserts.size());
    if (engine::Transform* arm = CylinderArm.Get()) initialArmEuler = arm->LocalEulerAngles();
}

// Maps the stored angle to the signed range around zero: a z of 270 reads as -90, which can be
// compared with a negative open angle. Without an arm the result is 0.
float Revolver::ArmZ() const {
    const engine::Transform* arm = CylinderArm.Get();
    return arm ? engine::Mathf::DeltaAngle(0.0f, arm->LocalEulerAngles().z) : 0.0f;
}

// Keeps the x and y angles recorded in Start, so a swing changes z alone.
void Revolver::SetArmZ(float z) {
    if (engine::Transform* arm = CylinderArm.Get())
        arm->SetLocalEulerAngles({initialArmEuler.x, initialArmEuler.y, z});
}

void Revolver::OnShoot() {
    // Stays false until the trigger drops below 0.05, which holds the hammer down for the rest of
    // this pull.
    readyToShoot = false;
    ++currentChamber;
    // Chambers count from 1, so with six of them the shot after chamber 6 goes back to 1.
    if (currentChamber > chamberCount) currentChamber = 1;
}

// A dry fire turns the cylinder to the next chamber just as a shot does.
void Revolver::OnPlayedEmptyShot() {
    OnShoot();
}

void Revolver::OnTrigger(float triggerValue) {
    // Also limits the flick test below to once a frame when two hands hold the gun.
    if (!PrimaryTriggerValue(grab.Get(), input.Get(), lastTriggerFrame, triggerValue)) return;
    const float v = triggerValue;
    if (v < 0.05f) readyToShoot = true;
    const RaycastWeapon* w = weapon.Get();
    const bool justShot = w && engine::Time::CurrentTime() - w->GetLastShotTime() < 0.2f;
    // Both flags are needed: the weapon's own readiness and this component's, which its shot and
    // dry-fire events clear.
    const bool armed = w && w->GetReadyToShoot() && readyToShoot;

    if (engine::Transform* hammer = HammerTransform.Get(); hammer && !cylinderOpen) {
        // The hammer rises in proportion to the pull, half the open angle at v = 0.5, and drops to
        // 0 on a shot or while the gun isn't armed.
        const float a = justShot || !armed ? 0.0f : HammerOpenAngle * v;
        hammer->SetLocalEulerAngles({a, 0.0f, 0.0f});
    }
    if (engine::Transform* cylinder = CylinderTransform.Get();
        cylinder && RotateCylinderOnFire && !cylinderOpen) {
        // Six chambers give 60 degrees a step. With currentChamber at 2, a half pull shows 60 *
        // 0.5 + 120 = 150 degrees, and a full pull reaches 180, where chamber 3 begins. Zero wells
        // give a step of 0 and avoid the division.
        const float step = chamberCount > 0 ? static_cast<float>(360 / chamberCount) : 0.0f;
        float angle = justShot ? step * static_cast<float>(currentChamber)
                               : step * v + step * static_cast<float>(currentChamber);
        if (!armed) angle = 0.0f;
        cylinder->SetLocalEulerAngles({0.0f, 0.0f, angle});
    }

    if (cylinderOpen && !cylinderBusy) {
        const Grabber* hand = thisGrabber.Get();
        const InputBridge* in = input.Get();
        if (hand && in) {
            const engine::Vector3 spin = in->GetControllerAngularVelocity(hand->HandSide);
            float tested = spin.z;
            if (UseAngularXForFlickClose) {
                MagnitudeShower = spin.x;
                tested = spin.x;
            }
            // The comparison is signed, so direction matters: with a threshold of -3, a spin of -4
            // closes the cylinder and one of +4 doesn't.
            if (tested <= FlickCloseMagnitude) ToggleSpindle();
        }
    }
}

// The button has two meanings: with the cylinder open it empties the wells, with it closed it
// spins the gun. During a swing it does neither, and a spin already running is left alone.
void Revolver::OnButton1Down() {
    if (cylinderOpen && !cylinderBusy) {
        EjectBullets();
    } else if (SpinOnButton1 && spinner && !spinner->IsSpinning() && !cylinderOpen &&
               !cylinderBusy) {
        spinner->DoSpin();
    }
}

void Revolver::OnButton2Down() {
    if (!cylinderBusy) ToggleSpindle();
}

void Revolver::ToggleSpindle() {
    if (cylinderBusy) return;
    // The state flips inside the routine when the swing ends, so cylinderOpen still names the old
    // state here and picks the opposite movement.
    StartRoutine(cylinderOpen ? CloseCylinderRoutine() : OpenCylinderRoutine());
}

engine::Routine Revolver::OpenCylinderRoutine() {
    cylinderBusy = true;
    if (CylinderOpenSound)
        VRUtils::Instance()->PlaySpatialClipAt(CylinderOpenSound, transform().Position(), 0.4f,
                                               0.5f);
    if (RaycastWeapon* w = weapon.Get()) w->SafetyOn = true;
    // The swing drives the arm's z, so it starts from the z it has now.
    float angle = ArmZ();
    // At 900 degrees/s and 72 Hz each frame turns 12.5 degrees. Toward -90 the loop passes -87.5
    // and stops at -100, so the exact angle is set after it.
    while (angle >= CylinderArmOpenAngle) {
        angle -= engine::Time::DeltaTime() * OpenSpeed;
        SetArmZ(angle);
        co_await engine::WaitForEndOfFrame();
    }
    // The wells take cartridges only from here, once the arm has swung out.
    EnableInserts();
    if (engine::Collider* c = SecondHandTrigger.Get(); c && DisableHandTriggerOnSpindleOpen)
        c->SetEnabled(false);
    SetArmZ(CylinderArmOpenAngle);
    cylinderOpen = true;
    cylinderBusy = false;
    CheckAutoEject();
}

engine::Routine Revolver::CloseCylinderRoutine() {
    cylinderBusy = true;
    // Comes before the arm moves, so no well picks up a cartridge during the swing.
    DisableInserts();
    float angle = CylinderArmOpenAngle;
    while (angle < 0.0f) {
        angle += engine::Time::DeltaTime() * CloseSpeed;
        SetArmZ(angle);
        co_await engine::WaitForEndOfFrame();
    }
    // Restores the recorded angles exactly, removing the last step's overshoot past zero.
    if (engine::Transform* arm = CylinderArm.Get()) arm->SetLocalEulerAngles(initialArmEuler);
    if (CylinderCloseSound)
        VRUtils::Instance()->PlaySpatialClipAt(CylinderCloseSound, transform().Position(), 0.35f,
                                               0.0f);
    if (engine::Collider* c = SecondHandTrigger.Get(); c && DisableHandTriggerOnSpindleOpen)
        c->SetEnabled(true);
    cylinderOpen = false;
    if (RaycastWeapon* w = weapon.Get()) w->SafetyOn = false;
    cylinderBusy = false;
}

void Revolver::EnableInserts() {
    for (auto& well : BulletInserts)
        if (MagazineSlide* m = well.Get()) m->CanGrabMagazine = true;
}

void Revolver::DisableInserts() {
    for (auto& well : BulletInserts)
        if (MagazineSlide* m = well.Get()) m->CanGrabMagazine = false;
}

// Every well is emptied, whether its cartridge is live or spent; CheckAutoEject is the selective
// one.
void Revolver::EjectBullets() {
    for (auto& well : BulletInserts)
        if (MagazineSlide* m = well.Get()) m->EjectMagazine();
}

void Revolver::CheckAutoEject() {
    if (!AutoEjectEmptyShells) return;
    for (auto& well : BulletInserts) {
        MagazineSlide* m = well.Get();
        if (!m || !m->HeldMagazine) continue;
        // A cartridge with no active Bullet beneath it counts as spent. Live cartridges stay in
        // their wells.
        if (!m->HeldMagazine->GetComponentInChildren<Bullet>(false)) m->EjectMagazine();
    }
}

// --- WeaponSpinner ---

void WeaponSpinner::OnButton1Down() {
    if (SpinOnButton1 && !isSpinning && GraphicsTransform) DoSpin();
}

// Doesn't check for a running spin; both button handlers test that before calling, and other
// callers need to do the same.
void WeaponSpinner::DoSpin() {
    StartRoutine(SpinGunRoutine());
}

// Turns the graphics once about their local x axis. The rotation is set to zero before and after,
// so zero must be the graphics' rest pose.
engine::Routine WeaponSpinner::SpinGunRoutine() {
    isSpinning = true;
    float total = 0.0f;
    if (engine::Transform* g = GraphicsTransform.Get())
        g->SetLocalEulerAngles(engine::Vector3::zero);
    float d = 1.0f;
    if (const Grabber* hand = thisGrabber.Get(); hand && input) {
        // The sign is read once at the start, so the direction holds for the whole turn even if
        // the hand reverses.
        if (input->GetControllerAngularVelocity(hand->HandSide).x < 0.0f) d = -1.0f;
    }
    while (total < 360.0f) {
        co_await engine::WaitForEndOfFrame();
        const float wanted = SpinSpeed * engine::Time::DeltaTime() * d;
        // Trims the last step so the turn ends at 360. At 12.5 degrees a frame, 28 frames make 350
        // and the next turns only 10. `total` adds magnitudes, so both directions count up.
        const float left = std::fabs(d) * (360.0f - total);
        const float step = d > 0.0f ? std::min(wanted, left) : std::max(wanted, -left);
        if (engine::Transform* g = GraphicsTransform.Get())
            g->Rotate(engine::Vector3::right, step, engine::Space::Self);
        total += std::fabs(step);
        // A zero speed or a zero frame time would never reach 360, so the spin ends here and
        // isSpinning is released.
        if (step == 0.0f) break;
    }
    if (engine::Transform* g = GraphicsTransform.Get())
        g->SetLocalEulerAngles(engine::Vector3::zero);
    isSpinning = false;
}

}  // namespace Vexa
