#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/input/input_action.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

namespace Vexa {

// Slow motion for the whole game while a button is held, or for a set time: lowers the global
// time scale, shortens the physics step in proportion, and plays a sound and a pulse on the way
// in and out. The way back takes 0.35 s of scaled time after the slow-down sound has finished.
class TimeController : public engine::Behaviour {
public:
    float SlowTimeScale = 0.5f;
    bool YKeySlowsTime = true;
    engine::InputActionReference SlowTimeAction;  // a float action: above 0 slows time
    engine::Ref<engine::AudioClip> SlowTimeClip;
    engine::Ref<engine::AudioClip> SpeedupTimeClip;  // its length is the pulse's length
    bool SetFixedDelta = false;  // match the physics step to the headset at the first frame
    bool CheckInput = true;
    bool ForceTimeScale = false;

    // Slow motion is on (it stays on while the way back plays).
    bool TimeSlowing = false;

    void Start() override;
    void Update() override;

    void SlowTime();
    // Slow motion for this many more seconds of scaled time, from the next frame.
    virtual void SlowTime(float seconds);
    virtual bool SlowTimeInputDown();
    void ResumeTime();

    bool IsResuming() const { return isResuming; }
    float NormalFixedDelta() const { return normalFixedDelta; }

private:
    engine::Routine ResumeRoutine();
    void PulseForSpeedup();

    bool isResuming = false;
    float normalFixedDelta = 0.02f;
    engine::Ref<engine::AudioSource> timeAudio;
    float slowTimeRemaining = 0.0f;
    // A timed slow motion ran out while the slow-down sound still played: the way back starts
    // as soon as the sound allows, with or without input checks.
    bool resumeOwed_ = false;
    engine::RoutineHandle resumeRoutine;
};

}  // namespace Vexa
