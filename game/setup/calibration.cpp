/*
 * Fits the avatar or the rig to the player's height through separate mechanisms.
 * VRCalibrationManager divides the headset height by the avatar's eye height, scales the avatar
 * and stores the factor; VRAutoApplyScale reads that factor when its scene loads, or loads the
 * calibration scene if it is unusable. CalibratePlayerHeight leaves scales and the store alone and
 * shifts the rig's vertical offset instead. SaveSettings, UseSettings and ReadSettings carry a
 * typed text between scenes under a key of its own, which none of the scaling reads.
 */
#include <cmath>
#include <string>

#include "core/rig/vexa_player_controller.h"
#include "engine/animation/rig.h"
#include "engine/core/debug.h"
#include "engine/core/format.h"
#include "engine/core/game_object.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/type_registry.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/xr/xr_runtime.h"
#include "game/setup/calibrate_player_height.h"
#include "game/setup/user_height_settings.h"
#include "game/setup/vr_auto_apply_scale.h"
#include "game/setup/vr_calibration_manager.h"

namespace Vexa {

using engine::Debug;
using engine::StoredSettings;
using engine::Vector3;

namespace {

// This key links the scene that calibrates with the one that applies the scale. Renaming it would
// orphan values already on disk and send those players back to calibration.
constexpr const char* kScaleFactor = "VR_ScaleFactor";
constexpr const char* kUserHeight = "userheight";

// Stands `body` at the headset's floor point and turns it to the view; a headset looking almost
// straight up or down keeps the body's rotation.
void StandUnder(engine::Transform& body, const engine::Transform& headset) {
    const Vector3 head = headset.Position();
    // The floor is taken to be at world height 0, and the body's origin to be at its feet.
    body.SetPosition(Vector3(head.x, 0.0f, head.z));
    const Vector3 forward = headset.Forward();
    // Compares the squared horizontal length of the view direction: 0.01 means a length of 0.1, or
    // a view within about 6 degrees of vertical, where the heading is too unsteady to use.
    if (forward.x * forward.x + forward.z * forward.z > 0.01f) {
        // Dropping y keeps the avatar upright; only the heading follows the headset.
        body.SetRotation(engine::Quaternion::LookRotation(Vector3(forward.x, 0.0f, forward.z)));
    }
}

void PulseHands(float amplitude) {
    for (engine::XRNode node : {engine::XRNode::LeftHand, engine::XRNode::RightHand}) {
        const engine::InputDevice device = engine::InputDevices::GetDeviceAtXRNode(node);
        // A hand without a valid device is skipped, so one controller alone still gets its pulse.
        if (device.IsValid()) device.SendHapticImpulse(0, amplitude, 0.1f);
    }
}

void ShowUserHeight(const engine::Ref<engine::InputField>& field) {
    if (engine::InputField* input = field.Get()) {
        input->SetText(StoredSettings::GetString(kUserHeight, ""));
    }
}

}  // namespace

// --- VRCalibrationManager --------------------------------------------------------------------

void VRCalibrationManager::Update() {
    const engine::InputDevice left =
        engine::InputDevices::GetDeviceAtXRNode(engine::XRNode::LeftHand);
    bool held = false;
    // A controller that cannot report the button counts as released, so a pending value is still
    // written if it drops out during a hold.
    if (left.TryGetFeatureValue(engine::FeatureUsages::secondaryButton, held) && held) {
        // The stored value follows the headset while the button is held; the disk gets the
        // last one, when it is let go.
        if (Calibrate()) unsaved = true;
        return;
    }
    SaveIfPending();
}

void VRCalibrationManager::OnDisable() {
    // When the component is disabled during a hold, Update no longer sees the release, so the
    // pending value is written here.
    SaveIfPending();
}

void VRCalibrationManager::SaveIfPending() {
    if (!unsaved) return;
    // Cleared so that the following frames with the button up do not write again.
    unsaved = false;
    StoredSettings::Save();
}

void VRCalibrationManager::CalibrateAndSave() {
    if (!Calibrate()) return;
    // The save below covers a value pending from a hold too, so the release need not write it a
    // second time.
    unsaved = false;
    StoredSettings::Save();
}

bool VRCalibrationManager::Calibrate() {
    engine::Transform* head = headset.Get();
    engine::GameObject* avatar = avatarRoot.Get();
    const engine::Transform* eye = avatarEyeLevel.Get();
    if (!head || !avatar || !eye) return false;
    engine::Transform& body = avatar->transform();
    // Back to unit scale before measuring, so that an earlier factor cannot enter the measurement
    // if the headset hangs below the avatar. The avatar stays at scale 1 when a check below
    // refuses the measurement.
    body.SetLocalScale(Vector3(1.0f, 1.0f, 1.0f));
    const float headHeight = head->Position().y;
    // The local position does not change with the avatar's scale, but it is the height above the
    // avatar's origin only if the marker is a direct child.
    const float eyeHeight = eye->LocalPosition().y;
    // Keeps the divisor away from zero: a marker at 0.1 m or lower is refused, one at 0.11 m still
    // passes.
    if (eyeHeight <= 0.1f) return false;
    // Written as a negated comparison so that NaN is refused along with zero and negative heights;
    // the second test catches infinity.
    if (!(headHeight > 0.0f) || !std::isfinite(headHeight)) return false;
    // A headset at 1.8 m over a marker at 1.6 m gives 1.125.
    const float factor = headHeight / eyeHeight;
    body.SetLocalScale(Vector3(factor, factor, factor));
    StandUnder(body, *head);
    // Comes after the scale, position and rotation, so that the rig is built on the avatar's final
    // pose.
    if (auto* rig = avatar->GetComponent<engine::RigBuilder>()) rig->Build();
    // Changes the stored value in memory only; the callers decide when it goes to disk, since this
    // can run on every frame of a hold.
    StoredSettings::SetFloat(kScaleFactor, factor);
    if (engine::Text* status = statusText.Get()) {
        status->SetText("Calibrated: " + engine::Format("{0:F2}", factor));
    }
    PulseBothHands();
    return true;
}

void VRCalibrationManager::PulseBothHands() {
    PulseHands(0.5f);
}

// --- VRAutoApplyScale ------------------------------------------------------------------------

void VRAutoApplyScale::Awake() {
    // Runs in Awake, so the avatar has its size as soon as the scene is loaded, before the first
    // frame.
    ApplySavedSettings();
}

void VRAutoApplyScale::ApplySavedSettings() {
    // The default of 0 is itself a refused value, so a key that holds something other than a
    // number also leads to calibration.
    const float factor = StoredSettings::GetFloat(kScaleFactor, 0.0f);
    // A scale of 0 or less (stored by an untracked headset before calibration refused it) would
    // shrink the avatar to nothing or turn it inside out: calibrate again instead.
    if (!StoredSettings::HasKey(kScaleFactor) || !(factor > 0.0f) || !std::isfinite(factor)) {
        engine::SceneManager::LoadScene(calibrationSceneName);
        return;
    }
    transform().SetLocalScale(Vector3(factor, factor, factor));
    // Without a headset the avatar still gets its scale but stays where the scene placed it.
    if (const engine::Transform* head = headset.Get()) StandUnder(transform(), *head);
    PulseBothControllers();
    Debug::Log("VRAutoApplyScale: Settings Applied.", this);
}

void VRAutoApplyScale::PulseBothControllers() {
    PulseHands(0.3f);
}

// --- CalibratePlayerHeight -------------------------------------------------------------------

void CalibratePlayerHeight::Start() {
    if (engine::InputAction* action = CalibrateHeightAction.Action()) {
        action->Enable();
        // The height is read when the action is performed, so a later change of
        // DesiredPlayerHeight takes effect on the next press.
        subscription = action->Performed().Subscribe(
            this, [this](engine::InputAction&) { CalibrateHeight(DesiredPlayerHeight); });
    }
    // Has to come before the routine is started, which works on this rig. An assigned controller
    // is kept.
    if (!PlayerController) PlayerController = GetComponentInChildren<VexaPlayerController>();
    if (CalibrateOnStart) StartRoutine(CalibrateAfterDelay());
}

void CalibratePlayerHeight::OnDestroy() {
    // An asset's action lives on after the scene: a performance must not reach this component.
    if (subscription == 0) return;
    if (engine::InputAction* action = CalibrateHeightAction.Action()) {
        action->Performed().Unsubscribe(subscription);
    }
    // Zero stands for no subscription, so a second call returns at the top.
    subscription = 0;
}

engine::Routine CalibratePlayerHeight::CalibrateAfterDelay() {
    co_await engine::WaitForSeconds(0.1f);
    // Has to come before CalibrateHeight, which overwrites the offset recorded here; the other way
    // round, ResetPlayerHeight would return to the calibrated offset.
    SetInitialOffset();
    CalibrateHeight();
}

// Takes whatever offset the rig has at the moment of the call, so calling it after a calibration
// makes the calibrated offset the one to reset to.
void CalibratePlayerHeight::SetInitialOffset() {
    if (VexaPlayerController* rig = PlayerController.Get()) {
        initialYOffset = rig->CharacterControllerYOffset;
    }
}

float CalibratePlayerHeight::GetCurrentPlayerHeight() const {
    const VexaPlayerController* rig = PlayerController.Get();
    return rig ? rig->CameraHeight : 0.0f;
}

void CalibratePlayerHeight::CalibrateHeight() {
    CalibrateHeight(DesiredPlayerHeight);
}

void CalibratePlayerHeight::CalibrateHeight(float height) {
    if (VexaPlayerController* rig = PlayerController.Get()) {
        // The offset is replaced, not added to, so repeating the call changes nothing. A height of
        // 1.65 with the camera at 1.5 gives 0.15; with the camera at 1.7 it gives -0.05.
        rig->CharacterControllerYOffset = height - GetCurrentPlayerHeight();
    }
}

void CalibratePlayerHeight::ResetPlayerHeight() {
    if (VexaPlayerController* rig = PlayerController.Get()) {
        rig->CharacterControllerYOffset = initialYOffset;
    }
}

// --- SaveSettings, UseSettings, ReadSettings -------------------------------------------------

void SaveSettings::SaveAndGo() {
    const engine::InputField* field = inputField.Get();
    // Without a field nothing is stored and the scene does not change.
    if (!field) return;
    // The text is stored as typed, without being checked or converted to a number.
    StoredSettings::SetString(kUserHeight, field->GetText());
    // Written before the scene change, so the text is on disk by the time the next scene starts.
    StoredSettings::Save();
    engine::SceneManager::LoadScene("002 Demo2 - scene");
}

void UseSettings::Awake() {
    ShowUserHeight(inputField);
}

void ReadSettings::Awake() {
    ShowUserHeight(inputField);
}

// --- registration ----------------------------------------------------------------------------

VEXA_COMPONENT(VRCalibrationManager, engine::Behaviour) {
    // The field names given here are the keys a scene file uses, so renaming one breaks the scenes
    // that set it.
    type.Field("headset", &VRCalibrationManager::headset)
        .Doc("", "the headset whose height is measured")
        .Field("avatarRoot", &VRCalibrationManager::avatarRoot)
        .Doc("", "the avatar scaled to the player")
        .Field("avatarEyeLevel", &VRCalibrationManager::avatarEyeLevel)
        .Doc("", "a child of the avatar whose local height is the unscaled eye height in metres")
        .Field("statusText", &VRCalibrationManager::statusText)
        .Doc("", "optional")
        .Operation("CalibrateAndSave", &VRCalibrationManager::CalibrateAndSave);
}

VEXA_COMPONENT(VRAutoApplyScale, engine::Behaviour) {
    type.Field("headset", &VRAutoApplyScale::headset)
        .Doc("", "the headset camera; optional")
        .Field("calibrationSceneName", &VRAutoApplyScale::calibrationSceneName)
        .Doc("", "scene loaded when no scale is stored")
        .Operation("ApplySavedSettings", &VRAutoApplyScale::ApplySavedSettings);
}

// CalibrateHeight is overloaded, so the cast is needed to pick the version without an argument as
// the operation.
VEXA_COMPONENT(CalibratePlayerHeight, engine::Behaviour) {
    type.Field("DesiredPlayerHeight", &CalibratePlayerHeight::DesiredPlayerHeight)
        .Doc("m", "camera height to reach")
        .Field("PlayerController", &CalibratePlayerHeight::PlayerController)
        .Doc("", "the rig whose offset is changed")
        .Field("CalibrateOnStart", &CalibratePlayerHeight::CalibrateOnStart)
        .Doc("", "calibrate 0.1 s after the first frame")
        .Field("CalibrateHeightAction", &CalibratePlayerHeight::CalibrateHeightAction)
        .Doc("", "optional action whose performed notice recalibrates")
        .Operation("CalibrateHeight", static_cast<void (CalibratePlayerHeight::*)()>(
                                          &CalibratePlayerHeight::CalibrateHeight))
        .Operation("ResetPlayerHeight", &CalibratePlayerHeight::ResetPlayerHeight);
}

VEXA_COMPONENT(SaveSettings, engine::Behaviour) {
    type.Field("inputField", &SaveSettings::inputField)
        .Doc("", "the field whose text is stored")
        .Operation("SaveAndGo", &SaveSettings::SaveAndGo);
}

VEXA_COMPONENT(UseSettings, engine::Behaviour) {
    type.Field("inputField", &UseSettings::inputField).Doc("", "the field whose text is applied");
}

VEXA_COMPONENT(ReadSettings, engine::Behaviour) {
    type.Field("inputField", &ReadSettings::inputField)
        .Doc("", "the field that shows the stored text");
}

}  // namespace Vexa
