#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/transform.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace Vexa {

// The calibration scene: while the left controller's secondary button is held, the avatar is
// scaled so that its eye level meets the headset, stood under it facing the view, and the scale
// is stored under "VR_ScaleFactor". The store is written to disk once, when the button is let go.
class VRCalibrationManager : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> headset;
    engine::Ref<engine::GameObject> avatarRoot;
    // A child of the avatar whose local height is the unscaled eye height in metres.
    engine::Ref<engine::Transform> avatarEyeLevel;
    engine::Ref<engine::Text> statusText;  // optional

    void Update() override;
    void OnDisable() override;

    // One calibration, saved at once; for a button.
    void CalibrateAndSave();

private:
    // Scales, places and turns the avatar and stores the factor (not yet saved). False when
    // nothing could be measured: a missing reference, an eye marker at 0.1 m or lower, or a
    // headset at the floor or below (an untracked one), which would store a scale of 0 or less.
    bool Calibrate();
    void PulseBothHands();
    void SaveIfPending();

    bool unsaved = false;  // a held calibration stored but not yet written to disk
};

}  // namespace Vexa
