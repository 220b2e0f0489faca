#pragma once

#include <cstdint>
#include <vector>

#include "core/input/input_types.h"
#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/input/input_action.h"

namespace Vexa {

class PlayerTeleport;
class SmoothLocomotion;
class VexaPlayerController;

enum class LocomotionType : std::int32_t { Teleport = 0, SmoothLocomotion = 1, None = 2 };

// The player's choice of how to travel: by teleport or by smooth stick locomotion. It switches
// the two rig components on and off, toggles between them on controller bindings or an input
// action, and, when asked to, keeps the choice in the stored settings under
// "LocomotionSelection".
class LocomotionManager : public engine::Behaviour {
public:
    LocomotionType DefaultLocomotion = LocomotionType::Teleport;
    // Load the stored choice at the first frame and store every toggle.
    bool LoadLocomotionFromPrefs = false;
    // Each binding that reads true this frame toggles (held bindings toggle every frame).
    std::vector<ControllerBinding> locomotionToggleInput{ControllerBinding::None};
    engine::InputActionReference LocomotionToggleAction;

    LocomotionType SelectedLocomotion() const { return selected_; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void ChangeLocomotion(LocomotionType type, bool save);
    void ChangeLocomotionType(LocomotionType type);
    void UpdateTeleportStatus();
    void LocomotionToggle();
    void ToggleLocomotionType();
    virtual void CheckControllerToggleInput();

    // The stored value for a choice, and the choice a stored value stands for.
    static int StoredValue(LocomotionType type);
    static LocomotionType FromStoredValue(int value);

private:
    void FindLocomotion();

    LocomotionType selected_ = LocomotionType::Teleport;
    engine::Ref<VexaPlayerController> player_;
    engine::Ref<PlayerTeleport> teleport_;
    engine::Ref<SmoothLocomotion> smoothLocomotion_;
    // The action's performed notice is subscribed on this component's behalf from enable to
    // disable; 0 while not subscribed.
    engine::SubscriptionId actionSubscription_ = 0;
    bool actionToggledThisFrame_ = false;
};

}  // namespace Vexa
