#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/transform.h"

namespace Vexa {

// Any scene after the calibration: at creation the stored avatar scale is applied to this
// object, which is stood under the headset; without a usable stored scale the player is sent
// to the calibration scene.
class VRAutoApplyScale : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> headset;  // optional
    std::string calibrationSceneName = "PrepareU";

    void Awake() override;
    void ApplySavedSettings();

private:
    void PulseBothControllers();
};

}  // namespace Vexa
