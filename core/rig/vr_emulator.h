#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/input/input_action.h"
#include "engine/math/math.h"

namespace Vexa {

class Grabber;
class PlayerTeleport;
class SmoothLocomotion;
class VexaPlayerController;

// Plays the game without a headset: while the bridge reports no headset worn, it holds the
// controller anchors in front of the player, looks with the mouse (or a look action), raises and
// lowers the view, walks through the smooth locomotion when that is switched off, and writes grip,
// trigger and thumb-touch values from designer actions into the bridge's published state. When a
// headset comes on it restores what it changed.
class VREmulator : public engine::Behaviour {
public:
    bool EmulatorEnabled = true;
    // Height and movement controls run only inside the scene editor; so does the focus test.
    bool EditorOnly = true;
    bool RequireGameFocus = true;
    // A left click locks the cursor for looking; Escape frees it.
    bool AutoLockCursor = false;
    // With AutoLockCursor: the right mouse button grips the right hand fully.
    bool RightClickGrab = false;
    engine::Ref<engine::InputActionAsset> EmulatorActionSet;
    bool ForceStraightTeleportRotation = true;
    bool AllowUpDownControls = true;
    bool ElevatePlayerHeightOnDisconnect = true;
    engine::InputActionReference PlayerUpAction;
    engine::InputActionReference PlayerDownAction;
    // Metres.
    float MinPlayerHeight = 0.2f;
    float MaxPlayerHeight = 5.0f;
    engine::InputActionReference LockCameraAction;
    engine::InputActionReference CameraLookAction;
    // Degrees per unit of look delta.
    float CameraLookSensitivityX = 0.1f;
    float CameraLookSensitivityY = 0.1f;
    // Degrees.
    float MinimumCameraY = -90.0f;
    float MaximumCameraY = 90.0f;
    engine::InputActionReference LeftGripAction;
    engine::InputActionReference LeftTriggerAction;
    engine::InputActionReference LeftThumbNearAction;
    engine::InputActionReference RightGripAction;
    engine::InputActionReference RightTriggerAction;
    engine::InputActionReference RightThumbNearAction;
    engine::Ref<engine::GameObject> LeftRemoteGrabberPreviewObject;
    engine::Ref<engine::GameObject> RightRemoteGrabberPreviewObject;
    engine::Vector3 LeftControllerPosition{-0.2f, -0.2f, 0.5f};
    engine::Vector3 RightControllerPosition{0.2f, -0.2f, 0.5f};

    // The bridge's HMDActive as last seen.
    bool HMDIsActive = false;

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnApplicationQuit() override;

    void UpdateInputs();
    void OnBeforeRender();

    virtual void ResetAll();
    virtual void UpdateRemoteGrabberPreviews();
    virtual void ResetHands();
    virtual void UpdateControllerPositions();
    virtual void OnSwitchToVR();
    virtual void LockCursor();
    virtual void OnSwitchToPC();
    virtual void UnlockCursor();
    virtual bool HasRequiredFocus();

private:
    void HeadControls();
    void PlayerControls();
    void FindActiveGrabbers();
    // The emulated value replaces the bridge's; a press is the one frame the emulated value
    // crosses the threshold, measured against the value emulated last time.
    void Emulate(const engine::InputActionReference& action, float& value, bool& down, bool* up,
                 float& previous, bool forceFull = false);

    engine::Ref<engine::Transform> cameraRig_;
    engine::Ref<engine::Transform> leftAnchor_;
    engine::Ref<engine::Transform> rightAnchor_;
    engine::Ref<VexaPlayerController> player_;
    engine::Ref<SmoothLocomotion> smoothLocomotion_;
    engine::Ref<PlayerTeleport> teleport_;
    engine::Ref<Grabber> leftGrabber_;
    engine::Ref<Grabber> rightGrabber_;
    float cameraPitch_ = 0.0f;
    float startingCameraHeight_ = 1.65f;
    bool startingStraightArrow_ = false;
    bool emulationStarted_ = false;
    bool switchedToPC_ = false;
    bool cursorLocked_ = false;
    bool isQuitting_ = false;
    bool wasHMDActive_ = false;
    float previousLeftTrigger_ = 0.0f;
    float previousLeftGrip_ = 0.0f;
    float previousRightTrigger_ = 0.0f;
    float previousRightGrip_ = 0.0f;
    engine::SubscriptionId inputsSub_ = 0;
    engine::SubscriptionId beforeRenderSub_ = 0;
};

}  // namespace Vexa
