/*
 * Switches the rig between teleport and smooth locomotion and remembers which one is selected.
 * Every change runs through ChangeLocomotionType, which records the choice and switches the two
 * components; ChangeLocomotion adds the optional store and the teleport component's enabled flag.
 * Start makes the first selection, and later toggles come from an input action's notice or from
 * bindings polled in Update.
 */
#include "core/rig/locomotion_manager.h"

#include "core/input/input_bridge.h"
#include "core/rig/player_teleport.h"
#include "core/rig/smooth_locomotion.h"
#include "core/rig/vexa_player_controller.h"
#include "engine/scene/type_registry.h"
#include "engine/storage/settings_store.h"

namespace Vexa {

namespace {
// Choices already stored are found only under this exact name, and the tests spell it out too.
constexpr const char* kSelectionKey = "LocomotionSelection";
}

VEXA_ENUM(LocomotionType, {"Teleport", 0}, {"SmoothLocomotion", 1}, {"None", 2});

VEXA_COMPONENT(LocomotionManager, engine::Behaviour) {
    type.Field("DefaultLocomotion", &LocomotionManager::DefaultLocomotion)
        .Doc("", "used at the first frame when the stored choice is not loaded")
        .Field("LoadLocomotionFromPrefs", &LocomotionManager::LoadLocomotionFromPrefs)
        .Doc("", "load the choice at the first frame and store every toggle")
        .Field("locomotionToggleInput", &LocomotionManager::locomotionToggleInput)
        .Doc("", "bindings that toggle")
        .Field("LocomotionToggleAction", &LocomotionManager::LocomotionToggleAction)
        .Doc("", "action whose performed notice toggles")
        .Operation("LocomotionToggle", &LocomotionManager::LocomotionToggle)
        .Operation("ToggleLocomotionType", &LocomotionManager::ToggleLocomotionType);
}

// Teleport is 0 and smooth locomotion 1, as stored choices have always been read. None gets a
// value of its own: stored as 1 it would come back as smooth locomotion on the next run.
int LocomotionManager::StoredValue(LocomotionType type) {
    switch (type) {
        case LocomotionType::Teleport:
            return 0;
        case LocomotionType::None:
            return 2;
        case LocomotionType::SmoothLocomotion:
            break;
    }
    return 1;
}

// Any value other than 0 and 2 reads as smooth locomotion, so a stored 5 loads the same as 1.
LocomotionType LocomotionManager::FromStoredValue(int value) {
    if (value == 0) return LocomotionType::Teleport;
    if (value == 2) return LocomotionType::None;
    return LocomotionType::SmoothLocomotion;
}

// Looks a component up only while its reference is empty. It runs again on each change, so a
// component missing at Start can still be picked up later.
void LocomotionManager::FindLocomotion() {
    if (!smoothLocomotion_) smoothLocomotion_ = GetComponentInChildren<SmoothLocomotion>(true);
    if (!teleport_) teleport_ = GetComponentInChildren<PlayerTeleport>(true);
}

void LocomotionManager::Start() {
    player_ = GetComponentInChildren<VexaPlayerController>(true);
    FindLocomotion();
    if (LoadLocomotionFromPrefs) {
        // A missing key reads as 0, which is teleport; DefaultLocomotion plays no part on this
        // path. Nothing is saved, since the value has just been read.
        ChangeLocomotion(FromStoredValue(engine::StoredSettings::GetInt(kSelectionKey, 0)), false);
    } else {
        ChangeLocomotion(DefaultLocomotion, false);
    }
}

void LocomotionManager::OnEnable() {
    engine::InputAction* action = LocomotionToggleAction.Action();
    // A second subscription would run the toggle twice per press and undo it, so a live one is
    // kept.
    if (!action || actionSubscription_ != 0) return;
    action->Enable();
    actionSubscription_ = action->Performed().Subscribe(this, [this](engine::InputAction&) {
        actionToggledThisFrame_ = true;
        LocomotionToggle();
    });
}

void LocomotionManager::OnDisable() {
    engine::InputAction* action = LocomotionToggleAction.Action();
    if (!action) return;
    action->Disable();
    if (actionSubscription_ != 0) action->Performed().Unsubscribe(actionSubscription_);
    actionSubscription_ = 0;
}

void LocomotionManager::Update() {
    // A press that reaches both the action and a polled binding must toggle once, so the action's
    // notice skips the next poll. The flag is then cleared, which limits the skip to a single
    // Update.
    if (!actionToggledThisFrame_) CheckControllerToggleInput();
    actionToggledThisFrame_ = false;
}

void LocomotionManager::CheckControllerToggleInput() {
    InputBridge* input = InputBridge::Instance();
    if (!input) return;
    for (ControllerBinding binding : locomotionToggleInput) {
        if (input->GetControllerBindingValue(binding)) LocomotionToggle();
    }
}

void LocomotionManager::ChangeLocomotion(LocomotionType type, bool save) {
    // Must come before UpdateTeleportStatus, which reads the selected_ set here.
    ChangeLocomotionType(type);
    if (save) engine::StoredSettings::SetInt(kSelectionKey, StoredValue(type));
    UpdateTeleportStatus();
}

void LocomotionManager::ChangeLocomotionType(LocomotionType type) {
    selected_ = type;
    FindLocomotion();
    if (PlayerTeleport* teleport = teleport_.Get()) {
        if (type == LocomotionType::Teleport) {
            teleport->EnableTeleportation();
        } else {
            teleport->DisableTeleportation();
        }
    }
    if (SmoothLocomotion* smooth = smoothLocomotion_.Get())
        smooth->SetEnabled(type == LocomotionType::SmoothLocomotion);
}

void LocomotionManager::UpdateTeleportStatus() {
    if (PlayerTeleport* teleport = teleport_.Get())
        teleport->SetEnabled(selected_ == LocomotionType::Teleport);
}

void LocomotionManager::LocomotionToggle() {
    // Teleport and None both go to smooth locomotion, and smooth goes to teleport, so toggling
    // never selects None. The result is stored only when the choice is also loaded from the
    // settings.
    ChangeLocomotion(selected_ != LocomotionType::SmoothLocomotion
                         ? LocomotionType::SmoothLocomotion
                         : LocomotionType::Teleport,
                     LoadLocomotionFromPrefs);
}

// Makes the same flip as LocomotionToggle but stores nothing and leaves the teleport component's
// enabled flag as it was.
void LocomotionManager::ToggleLocomotionType() {
    ChangeLocomotionType(selected_ != LocomotionType::SmoothLocomotion
                             ? LocomotionType::SmoothLocomotion
                             : LocomotionType::Teleport);
}

}  // namespace Vexa
