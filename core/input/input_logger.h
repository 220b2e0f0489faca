#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/event.h"

namespace Vexa {

// A small demo and smoke check for the input path: logs a line for every button press the bridge
// publishes ("<color=cyan>[BRIDGE]</color> A pressed") and pulses the controller on every trigger
// press, so a scene plus an input script shows the whole road from device to haptics.
class InputLogger : public engine::Behaviour {
public:
    float vibrationAmplitude = 0.5f;  // 0..1
    float vibrationDuration = 0.1f;   // seconds

    void OnEnable() override;
    void OnDisable() override;

private:
    void OnInputsUpdated();
    void OnControllerFound();

    engine::SubscriptionId inputsSub_ = 0;
    engine::SubscriptionId controllerSub_ = 0;
};

}  // namespace Vexa
