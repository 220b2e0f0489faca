#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/input/input_action.h"

namespace Vexa {

class VexaPlayerController;

// Shifts the player rig's camera so that it stands at a desired height: once shortly after the
// first frame and again whenever its action is performed.
class CalibratePlayerHeight : public engine::Behaviour {
public:
    float DesiredPlayerHeight = 1.65f;  // metres
    // Searched among the children at the first frame when empty.
    engine::Ref<VexaPlayerController> PlayerController;
    bool CalibrateOnStart = true;
    engine::InputActionProperty CalibrateHeightAction;  // optional

    void Start() override;
    void OnDestroy() override;

    void CalibrateHeight();
    void CalibrateHeight(float height);
    virtual void SetInitialOffset();
    void ResetPlayerHeight();
    // The rig's camera height, or 0 without a rig.
    float GetCurrentPlayerHeight() const;

    float InitialYOffset() const { return initialYOffset; }

private:
    engine::Routine CalibrateAfterDelay();

    float initialYOffset = 0.0f;
    // The action outlives this component when it is an asset's: the subscription is ended here.
    engine::InputAction* subscribedAction = nullptr;
    engine::SubscriptionId subscription = 0;
};

}  // namespace Vexa
