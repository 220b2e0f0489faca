#pragma once

#include "core/grab/grabbable_events.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/vector3.h"

namespace engine {
class AudioClip;
}

namespace Vexa {

class Grabbable;

// A handle that physics moves along its local x (within a configurable joint's linear limit);
// it reports its place as a whole percentage whenever that changes.
class Slider : public engine::Behaviour {
public:
    FloatEvent onSliderChange;
    float SlidePercentage = 0.0f;
    float sliderMin = -0.15f;  // local units; the joint's limit replaces both at the first frame
    float sliderMax = 0.15f;

    void Start() override;
    void Update() override;
    virtual void OnSliderChange(float percentage);

private:
    float sliderRange = 0.3f;
    float lastSlidePercentage = 0.0f;
};

// A grabbable the code itself slides along its local z between two limits while held, easing
// back to where it started when let go.
class SliderLinear : public engine::Behaviour {
public:
    float MinLocalZ = -0.03f;
    float MaxLocalZ = 0.0f;
    float AnimateSlideReturn = 0.0f;  // metres per second back to the start; 0 stays put

    void Start() override;
    void Update() override;
    virtual void UpdateHeldSlide();

private:
    void Clamp();

    engine::Ref<Grabbable> slideGrabbable;
    engine::Vector3 slideStartPosition;
};

// Plays a drawer's opening and closing sounds once per pass over their thresholds, from the
// drawer's percentage (bound to a slider's change event).
class DrawerSound : public engine::Behaviour {
public:
    engine::Ref<engine::AudioClip> DrawerOpenSound;
    float DrawerOpenValue = 80.0f;
    engine::Ref<engine::AudioClip> DrawerCloseSound;
    float DrawerCloseValue = 20.0f;

    void OnDrawerUpdate(float value);

private:
    bool openSoundPlayed = false;
    bool closeSoundPlayed = false;
    bool primed_ = false;
};

}  // namespace Vexa
