/*
 * Lets the rig be used with mouse, keyboard or other input actions while no headset is active.
 * Update handles the look, the view height and the movement, the InputBridge's notice triggers the
 * writing of emulated grips and triggers into the bridge, and a callback before rendering sets the
 * hand anchors once more. The view height travels through the player controller's
 * ElevateCameraHeight, which that controller adds to the rig's height in its own Update. Start
 * records the values that emulation changes, and ResetAll puts them back when a headset becomes
 * active or the component is disabled.
 */
#include "core/rig/vr_emulator.h"

#include <algorithm>

#include "core/grab/grabber.h"
#include "core/input/input_bridge.h"
#include "core/rig/player_teleport.h"
#include "core/rig/smooth_locomotion.h"
#include "core/rig/vexa_player_controller.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/scene/type_registry.h"
#include "engine/xr/xr_runtime.h"

namespace Vexa {

using engine::Quaternion;
using engine::Vector3;

VEXA_COMPONENT(VREmulator, engine::Behaviour) {
    type.Field("EmulatorEnabled", &VREmulator::EmulatorEnabled)
        .Doc("", "master switch")
        .Field("EditorOnly", &VREmulator::EditorOnly)
        .Doc("", "height and movement controls only inside the scene editor; the focus test too")
        .Field("RequireGameFocus", &VREmulator::RequireGameFocus)
        .Doc("", "with EditorOnly: emulate only while the application has focus")
        .Field("AutoLockCursor", &VREmulator::AutoLockCursor)
        .Doc("", "a left click locks the cursor for looking, Escape frees it")
        .Field("RightClickGrab", &VREmulator::RightClickGrab)
        .Doc("", "with AutoLockCursor: the right mouse button grips the right hand fully")
        .Field("EmulatorActionSet", &VREmulator::EmulatorActionSet)
        .Doc("", "all its actions are enabled while the emulator is")
        .Field("ForceStraightTeleportRotation", &VREmulator::ForceStraightTeleportRotation)
        .Doc("", "while emulating, the teleport arrow points straight ahead")
        .Field("AllowUpDownControls", &VREmulator::AllowUpDownControls)
        .Doc("", "the two height actions are read")
        .Field("ElevatePlayerHeightOnDisconnect", &VREmulator::ElevatePlayerHeightOnDisconnect)
        .Doc("", "copied to the player controller's ElevateCameraIfNoHMDPresent at the first frame")
        .Field("PlayerUpAction", &VREmulator::PlayerUpAction)
        .Doc("", "while it reads exactly 1 the view rises by 1 m/s")
        .Field("PlayerDownAction", &VREmulator::PlayerDownAction)
        .Doc("", "while it reads exactly 1 the view falls by 1 m/s")
        .Field("MinPlayerHeight", &VREmulator::MinPlayerHeight)
        .Doc("m", "lowest view height")
        .Field("MaxPlayerHeight", &VREmulator::MaxPlayerHeight)
        .Doc("m", "highest view height")
        .Field("LockCameraAction", &VREmulator::LockCameraAction)
        .Doc("", "held at 1 to look; without it there is no mouse look")
        .Field("CameraLookAction", &VREmulator::CameraLookAction)
        .Doc("", "2D look delta; without it the mouse's movement is used")
        .Field("CameraLookSensitivityX", &VREmulator::CameraLookSensitivityX)
        .Doc("deg", "yaw per unit of look delta")
        .Field("CameraLookSensitivityY", &VREmulator::CameraLookSensitivityY)
        .Doc("deg", "pitch per unit of look delta")
        .Field("MinimumCameraY", &VREmulator::MinimumCameraY)
        .Doc("deg", "lowest look pitch")
        .Field("MaximumCameraY", &VREmulator::MaximumCameraY)
        .Doc("deg", "highest look pitch")
        .Field("LeftGripAction", &VREmulator::LeftGripAction)
        .Doc("", "source of the emulated left grip")
        .Field("LeftTriggerAction", &VREmulator::LeftTriggerAction)
        .Doc("", "source of the emulated left trigger")
        .Field("LeftThumbNearAction", &VREmulator::LeftThumbNearAction)
        .Doc("", "source of the emulated left thumb touch (at 1)")
        .Field("RightGripAction", &VREmulator::RightGripAction)
        .Doc("", "source of the emulated right grip")
        .Field("RightTriggerAction", &VREmulator::RightTriggerAction)
        .Doc("", "source of the emulated right trigger")
        .Field("RightThumbNearAction", &VREmulator::RightThumbNearAction)
        .Doc("", "source of the emulated right thumb touch (at 1)")
        .Field("LeftRemoteGrabberPreviewObject", &VREmulator::LeftRemoteGrabberPreviewObject)
        .Doc("", "shown while emulating and the left hand is free")
        .Field("RightRemoteGrabberPreviewObject", &VREmulator::RightRemoteGrabberPreviewObject)
        .Doc("", "shown while emulating and the right hand is free")
        .Field("LeftControllerPosition", &VREmulator::LeftControllerPosition)
        .Doc("m", "emulated local position of the left controller anchor")
        .Field("RightControllerPosition", &VREmulator::RightControllerPosition)
        .Doc("m", "emulated local position of the right controller anchor");
}

namespace {

// An unassigned action reads as 0, the same as one at rest. Callers that must tell the two apart
// test Action() first.
float Read(const engine::InputActionReference& reference) {
    const engine::InputAction* action = reference.Action();
    return action ? action->ReadValue<float>() : 0.0f;
}

engine::Transform* Named(std::string_view name) {
    engine::GameObject* object = engine::GameObject::Find(name);
    return object ? &object->transform() : nullptr;
}

}  // namespace

void VREmulator::OnEnable() {
    if (EmulatorActionSet) EmulatorActionSet->Enable();
    // The returned ids are kept because OnDisable needs them to unsubscribe.
    inputsSub_ = InputBridge::OnInputsUpdated.Subscribe(this, &VREmulator::UpdateInputs);
    beforeRenderSub_ =
        engine::XRRuntime::Of(world()).BeforeRender().Subscribe(this, [this] { OnBeforeRender(); });
}

void VREmulator::OnDisable() {
    if (EmulatorActionSet) EmulatorActionSet->Disable();
    engine::XRRuntime::Of(world()).BeforeRender().Unsubscribe(beforeRenderSub_);
    // Merely disabling the emulator gives the rig its recorded values back; during shutdown this
    // is skipped.
    if (!isQuitting_) ResetAll();
    // Also while quitting: the notice outlives this component within its world.
    InputBridge::OnInputsUpdated.Unsubscribe(inputsSub_);
    inputsSub_ = beforeRenderSub_ = 0;
}

void VREmulator::OnApplicationQuit() {
    isQuitting_ = true;
}

void VREmulator::Start() {
    // The second name is tried only if the first is not found. With neither, pitch has nothing to
    // tilt, but yaw still turns the player.
    cameraRig_ = Named("CameraRig");
    if (!cameraRig_) cameraRig_ = Named("OVRCameraRig");
    leftAnchor_ = Named("LeftControllerAnchor");
    rightAnchor_ = Named("RightControllerAnchor");

    player_ = engine::FindObjectOfType<VexaPlayerController>();
    // Without a player controller the hand anchors, the pitch and the emulated buttons still work,
    // while yaw, height, movement and the teleport setting have no target.
    if (!player_) return;
    // Recorded before PlayerControls can change it, so that ResetAll can restore the scene's own
    // height. The teleport's arrow setting is recorded below for the same purpose.
    startingCameraHeight_ = player_->ElevateCameraHeight;
    player_->ElevateCameraIfNoHMDPresent = ElevatePlayerHeightOnDisconnect;

    smoothLocomotion_ = player_->GetComponentInChildren<SmoothLocomotion>(true);
    // A locomotion that is off does not run by itself; PlayerControls drives it by hand, so its
    // references are prepared here.
    if (smoothLocomotion_ && !smoothLocomotion_->IsActiveAndEnabled())
        smoothLocomotion_->CheckControllerReferences();
    teleport_ = player_->GetComponentInChildren<PlayerTeleport>(true);
    if (teleport_) startingStraightArrow_ = teleport_->ForceStraightArrow;

    if (!smoothLocomotion_) {
        engine::Debug::Log(
            "No Smooth Locomotion component found. Will not be able to use SmoothLocomotion "
            "without calling it manually.",
            this);
    } else if (!smoothLocomotion_->MoveAction.IsSet()) {
        engine::Debug::Log(
            "Smooth Locomotion Move Action has not been assigned. Make sure to assign this in the "
            "inspector if you want to be able to move around using the VR Emulator.",
            this);
    }
}

// The change of headset state is handled first, because OnSwitchToVR reads emulationStarted_ and
// the ResetAll near the end clears it. The previous state is stored last, so each change is seen
// by exactly one Update.
void VREmulator::Update() {
    HMDIsActive = InputBridge::Instance()->HMDActive;
    if (HMDIsActive != wasHMDActive_) {
        if (HMDIsActive) {
            OnSwitchToVR();
        } else {
            OnSwitchToPC();
        }
    }

    if (EmulatorEnabled && !HMDIsActive) {
        // Escape and the locking click are alternatives within a frame. Escape is tested first and
        // only counts while the cursor is locked.
        if (cursorLocked_ && engine::Input::GetKeyDown(engine::KeyCode::Escape)) {
            UnlockCursor();
        } else if (AutoLockCursor && !cursorLocked_ && engine::Input::GetMouseButtonDown(0)) {
            // The lock follows 0.1 s after the click. cursorLocked_ stays false until then, so
            // mouse look does not start with the click itself, and another click in that time only
            // schedules the same state again.
            Invoke(&VREmulator::LockCursor, 0.1f);
        }
        // Places the hands once even without focus, so they do not wait at the rig's origin until
        // the window is selected. The flag also tells the code below that there is something to
        // undo when a headset appears.
        if (!emulationStarted_) {
            UpdateControllerPositions();
            emulationStarted_ = true;
        }
        if (HasRequiredFocus()) {
            HeadControls();
            UpdateControllerPositions();
            PlayerControls();
        }
    }

    // Runs whether or not the emulator is enabled, so the previews are also hidden while a headset
    // is active.
    UpdateRemoteGrabberPreviews();
    // ResetAll clears emulationStarted_, so this happens once per stretch of emulation and not in
    // every frame with a headset.
    if (EmulatorEnabled && emulationStarted_ && HMDIsActive) ResetAll();
    wasHMDActive_ = HMDIsActive;
}

// Sets the anchors again just before rendering, so that a pose written to them after Update does
// not show in the picture. The headset state is read afresh because it may have changed since
// Update. Focus is not asked for here, so the hands hold their place in an unfocused window as
// well.
void VREmulator::OnBeforeRender() {
    HMDIsActive = InputBridge::Instance()->HMDActive;
    if (!HMDIsActive && EmulatorEnabled) UpdateControllerPositions();
}

// There are two ways to look. Without AutoLockCursor the look lasts while LockCameraAction reads
// exactly 1; with it, cursorLocked_ decides. LockCameraAction must be assigned in both cases.
void VREmulator::HeadControls() {
    if (!LockCameraAction.Action()) return;
    if (!AutoLockCursor) {
        const float lock = Read(LockCameraAction);
        if (lock != 1.0f) {
            // Only a full release frees the cursor. A value in between, such as 0.5 from an
            // analogue control, stops the look but leaves the cursor as it is.
            if (lock == 0.0f) {
                engine::Cursor::SetVisible(true);
                engine::Cursor::SetLockState(engine::CursorLockMode::None);
            }
            return;
        }
    } else if (!cursorLocked_) {
        return;
    }
    engine::Cursor::SetVisible(false);
    engine::Cursor::SetLockState(engine::CursorLockMode::Locked);
    // The platform may not grant the lock at once, or at all. Look input is used only when the
    // cursor really is hidden and locked, so a free pointer does not turn the view.
    if (engine::Cursor::Visible() || engine::Cursor::LockState() != engine::CursorLockMode::Locked)
        return;

    const engine::InputAction* look = CameraLookAction.Action();
    const engine::Vector2 delta = look ? look->ReadValue<engine::Vector2>()
                                       : engine::InputSystem::Of(world()).mouse().Delta();
    // The pitch is accumulated in a member and clamped, not read back from the rig, whose Euler
    // angles may come back in another range. With limits of -85 and 85, a pitch of 80 and a change
    // of 10 stops at 85.
    cameraPitch_ =
        std::clamp(cameraPitch_ + delta.y * CameraLookSensitivityY, MinimumCameraY, MaximumCameraY);
    if (cameraRig_) {
        // The sign is turned because a larger cameraPitch_ means looking further up. The rig's own
        // yaw is kept and its roll is set to zero.
        cameraRig_->SetLocalEulerAngles({-cameraPitch_, cameraRig_->LocalEulerAngles().y, 0.0f});
    }
    // Yaw turns the whole player, so the body and the hands come along, while pitch tilts only the
    // camera rig and leaves the body upright.
    if (player_) player_->transform().Rotate(Vector3::up, delta.x * CameraLookSensitivityX);
}

// EditorOnly stops this method outside the scene editor, while the look and the hand positions
// carry on.
void VREmulator::PlayerControls() {
    if (EditorOnly && !world().IsEditor()) return;
    if (player_ && AllowUpDownControls) {
        const float dt = engine::Time::DeltaTime();
        // Up wins when both actions are held. Adding the frame time gives the same speed at any
        // frame rate: half a second from 1.65 leads to 2.15, if MaxPlayerHeight allows it. The
        // change shows only while the player controller's ElevateCameraIfNoHMDPresent is set.
        if (Read(PlayerUpAction) == 1.0f) {
            player_->ElevateCameraHeight =
                std::clamp(player_->ElevateCameraHeight + dt, MinPlayerHeight, MaxPlayerHeight);
        } else if (Read(PlayerDownAction) == 1.0f) {
            player_->ElevateCameraHeight =
                std::clamp(player_->ElevateCameraHeight - dt, MinPlayerHeight, MaxPlayerHeight);
        }
    }
    if (ForceStraightTeleportRotation && teleport_ && !teleport_->ForceStraightArrow)
        teleport_->ForceStraightArrow = true;
    // Only a disabled locomotion is driven from here; an enabled one runs its own update and would
    // otherwise move twice per frame. The inputs are refreshed before the move that uses them.
    if (smoothLocomotion_ && !smoothLocomotion_->Enabled()) {
        smoothLocomotion_->CheckControllerReferences();
        smoothLocomotion_->UpdateInputs();
        if (smoothLocomotion_->ControllerType == PlayerControllerType::Rigidbody) {
            smoothLocomotion_->MoveRigidCharacter();
        } else {
            smoothLocomotion_->MoveCharacter();
        }
    }
}

// Runs on the bridge's notice and writes straight into the bridge's fields. The headset flag is
// read from the bridge itself, because HMDIsActive may still hold the value of this component's
// last Update.
void VREmulator::UpdateInputs() {
    InputBridge* bridge = InputBridge::Instance();
    if (!EmulatorEnabled || bridge->HMDActive || !HasRequiredFocus()) return;
    FindActiveGrabbers();
    // Release flags are written for the triggers only; the grips pass nullptr and report just the
    // press.
    Emulate(LeftTriggerAction, bridge->LeftTrigger, bridge->LeftTriggerDown, &bridge->LeftTriggerUp,
            previousLeftTrigger_);
    Emulate(LeftGripAction, bridge->LeftGrip, bridge->LeftGripDown, nullptr, previousLeftGrip_);
    // Without an assigned action the bridge keeps its own value and is not forced to false.
    if (LeftThumbNearAction.Action()) bridge->LeftThumbNear = Read(LeftThumbNearAction) == 1.0f;
    Emulate(RightTriggerAction, bridge->RightTrigger, bridge->RightTriggerDown,
            &bridge->RightTriggerUp, previousRightTrigger_);
    // The right mouse button replaces the action's value with a full grip, but Emulate returns
    // early without an assigned RightGripAction, so the button needs that action too.
    Emulate(RightGripAction, bridge->RightGrip, bridge->RightGripDown, nullptr, previousRightGrip_,
            AutoLockCursor && RightClickGrab && engine::Input::GetMouseButton(1));
    if (RightThumbNearAction.Action()) bridge->RightThumbNear = Read(RightThumbNearAction) == 1.0f;
}

// Turns an analogue value into a press and a release by comparing it with the previous reading.
// With a threshold of 0.5, going from 0.2 to 0.8 sets down, 0.8 to 0.9 sets neither, and 0.9 to
// 0.1 sets up. Each flag therefore holds for one call, and previous must be stored last. An
// unassigned action leaves all the outputs untouched.
void VREmulator::Emulate(const engine::InputActionReference& action, float& value, bool& down,
                         bool* up, float& previous, bool forceFull) {
    if (!action.Action()) return;
    const float threshold = InputBridge::Instance()->DownThreshold();
    value = forceFull ? 1.0f : Read(action);
    down = previous < threshold && value >= threshold;
    if (up) *up = previous > threshold && value < threshold;
    previous = value;
}

// A stored grabber is kept while it stays active, which avoids a scene-wide search on each input
// update. Otherwise the scene is searched and the last active match for that hand is taken; if
// there is none, the old reference stays.
void VREmulator::FindActiveGrabbers() {
    const auto find = [](engine::Ref<Grabber>& stored, ControllerHandSide side) {
        if (stored && stored->IsActiveAndEnabled()) return;
        for (Grabber* grabber : engine::FindObjectsOfType<Grabber>()) {
            if (grabber->IsActiveAndEnabled() && grabber->HandSide == side) stored = grabber;
        }
    };
    find(leftGrabber_, ControllerHandSide::Left);
    find(rightGrabber_, ControllerHandSide::Right);
}

// A preview is shown only while its hand neither holds an item nor is pulling one in. Before
// UpdateInputs has found a grabber for that hand, the object keeps whatever state it has.
void VREmulator::UpdateRemoteGrabberPreviews() {
    const auto update = [this](const engine::Ref<engine::GameObject>& preview,
                               const engine::Ref<Grabber>& grabber) {
        engine::GameObject* object = preview.Get();
        if (!object) return;
        if (HMDIsActive) {
            if (object->ActiveSelf()) object->SetActive(false);
        } else if (const Grabber* g = grabber.Get()) {
            object->SetActive(!g->HoldingItem() && !g->RemoteGrabbingItem());
        }
    };
    update(LeftRemoteGrabberPreviewObject, leftGrabber_);
    update(RightRemoteGrabberPreviewObject, rightGrabber_);
}

// Returns both anchors to their parent's origin, so no emulated offset is left on them once a
// headset is in use.
void VREmulator::ResetHands() {
    for (const engine::Ref<engine::Transform>& anchor : {leftAnchor_, rightAnchor_}) {
        if (anchor) anchor->SetLocalPositionAndRotation(Vector3::zero, Quaternion::identity);
    }
}

// The poses are local, so the hands follow the rig as it turns and rises.
void VREmulator::UpdateControllerPositions() {
    if (leftAnchor_)
        leftAnchor_->SetLocalPositionAndRotation(LeftControllerPosition, Quaternion::identity);
    if (rightAnchor_)
        rightAnchor_->SetLocalPositionAndRotation(RightControllerPosition, Quaternion::identity);
}

// Undoes what emulation changed, using the values recorded in Start. Clearing emulationStarted_
// lets the next stretch of emulation place the hands afresh.
void VREmulator::ResetAll() {
    ResetHands();
    if (cameraRig_) cameraRig_->SetLocalRotation(Quaternion::identity);
    if (player_) player_->ElevateCameraHeight = startingCameraHeight_;
    // The arrow setting is put back only under the option that allowed PlayerControls to change
    // it.
    if (ForceStraightTeleportRotation && teleport_)
        teleport_->ForceStraightArrow = startingStraightArrow_;
    emulationStarted_ = false;
}

// The rig's local pose is cleared so that emulated pitch does not tilt the tracked view. If the
// desktop was in use before, the raise is also switched off, so taking the headset off later does
// not lift the view again unless the field is set elsewhere. A session that has only used the
// headset keeps its setting.
void VREmulator::OnSwitchToVR() {
    if (cameraRig_) cameraRig_->SetLocalPositionAndRotation(Vector3::zero, Quaternion::identity);
    if (player_ && (switchedToPC_ || emulationStarted_))
        player_->ElevateCameraIfNoHMDPresent = false;
}

// Drops the rig's rotation and the last hand poses left over from the headset. With the emulator
// enabled, the same Update then moves the hands to their emulated positions.
void VREmulator::OnSwitchToPC() {
    switchedToPC_ = true;
    if (cameraRig_) cameraRig_->SetLocalRotation(Quaternion::identity);
    ResetHands();
}

// Sets cursorLocked_ together with the real cursor state, since HeadControls relies on the flag
// when AutoLockCursor is on.
void VREmulator::LockCursor() {
    engine::Cursor::SetVisible(false);
    engine::Cursor::SetLockState(engine::CursorLockMode::Locked);
    cursorLocked_ = true;
}

void VREmulator::UnlockCursor() {
    engine::Cursor::SetVisible(true);
    engine::Cursor::SetLockState(engine::CursorLockMode::None);
    cursorLocked_ = false;
}

// Focus matters only when EditorOnly and RequireGameFocus are both set. In any other combination
// emulation goes on in the background.
bool VREmulator::HasRequiredFocus() {
    if (EditorOnly && RequireGameFocus) return world().Focused();
    return true;
}

}  // namespace Vexa
