/*
 * Switches the game between normal and slow time, changing the time scale and the physics step
 * together. Update picks the cause in order: a running timed request, then a resume still owed
 * from one, then input or the forced setting. SlowTime acts at once, while ResumeTime starts a
 * routine that restores normal speed after a short wait; TimeSlowing and isResuming keep repeated
 * calls from starting either again.
 */
#include "core/props/time_controller.h"

#include "core/input/input_bridge.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/scene/assets.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

VEXA_COMPONENT(TimeController, engine::Behaviour) {
    type.Field("SlowTimeScale", &TimeController::SlowTimeScale)
        .Doc("", "time scale during slow motion")
        .Field("YKeySlowsTime", &TimeController::YKeySlowsTime)
        .Doc("", "the Y button slows time")
        .Field("SlowTimeAction", &TimeController::SlowTimeAction)
        .Doc("", "a float action whose value above 0 slows time")
        .Field("SlowTimeClip", &TimeController::SlowTimeClip)
        .Doc("", "played when slow motion starts")
        .Field("SpeedupTimeClip", &TimeController::SpeedupTimeClip)
        .Doc("", "played when it ends; its length sets the haptic pulse length")
        .Field("SetFixedDelta", &TimeController::SetFixedDelta)
        .Doc("",
             "at the first frame set the physics step to time scale ÷ the headset's refresh rate")
        .Field("CheckInput", &TimeController::CheckInput)
        .Doc("", "follow the input every frame")
        .Field("ForceTimeScale", &TimeController::ForceTimeScale)
        .Doc("", "keep slow motion on regardless of input")
        .Operation("SlowTime",
                   static_cast<void (TimeController::*)(float)>(&TimeController::SlowTime))
        .Operation("ResumeTime", &TimeController::ResumeTime);
}

void TimeController::Start() {
    // A headset that reports no rate gets the bridge's fallback step, never a division by 0.
    if (SetFixedDelta) engine::Time::SetFixedDeltaTime(InputBridge::HeadsetFixedStep());
    // Read after the optional change above, so it holds the step in use at normal speed. Both
    // slowing and resuming derive their step from it, which keeps repeated changes from
    // compounding.
    normalFixedDelta = engine::Time::FixedDeltaTime();
    timeAudio = GetComponent<engine::AudioSource>();
}

void TimeController::Update() {
    if (slowTimeRemaining > 0.0f) {
        slowTimeRemaining -= engine::Time::DeltaTime();
        if (slowTimeRemaining <= 0.0f) {
            slowTimeRemaining = 0.0f;
            // ResumeTime can decline while a sound is playing, so the resume is remembered and
            // tried again on later frames. With CheckInput off, nothing else in Update would bring
            // time back.
            resumeOwed_ = true;
        } else {
            SlowTime();
            return;
        }
    }
    if (resumeOwed_) {
        ResumeTime();
        if (isResuming || !TimeSlowing) resumeOwed_ = false;
        return;
    }
    if (!CheckInput) return;
    if (SlowTimeInputDown() || ForceTimeScale) {
        SlowTime();
    } else {
        ResumeTime();
    }
}

// Requests add up: 2 seconds and then 3 give 5 in total, less what has already run. Zero, negative
// and NaN lengths are ignored. A new request also cancels a resume that has not started yet.
void TimeController::SlowTime(float seconds) {
    if (!(seconds > 0.0f)) return;
    slowTimeRemaining += seconds;
    resumeOwed_ = false;
}

bool TimeController::SlowTimeInputDown() {
    if (YKeySlowsTime) {
        InputBridge* input = InputBridge::Instance();
        if (input && input->YButton) return true;
    }
    if (engine::InputAction* action = SlowTimeAction.Action())
        return action->ReadValue<float>() > 0.0f;
    return false;
}

void TimeController::SlowTime() {
    // Update calls this on frame after frame while slow motion holds; without this check the sound
    // and pulse would restart each time.
    if (TimeSlowing) return;
    // A paused game (time scale 0) stays paused: slow motion would set a scale of its own.
    if (engine::Time::TimeScale() == 0.0f) return;
    StopRoutine(resumeRoutine);
    if (timeAudio && SlowTimeClip) {
        timeAudio->SetClip(SlowTimeClip);
        timeAudio->Play();
    }
    PulseForSpeedup();
    engine::Time::SetTimeScale(SlowTimeScale);
    // Scaling the step with time keeps the number of physics steps per real second the same: at a
    // scale of 0.5, a step of 0.02 becomes 0.01.
    engine::Time::SetFixedDeltaTime(normalFixedDelta * SlowTimeScale);
    TimeSlowing = true;
}

void TimeController::ResumeTime() {
    if (!TimeSlowing || isResuming) return;
    // Lets the sound now playing finish first, since the routine puts its own clip on the same
    // source. Callers must call again later for the resume to happen.
    if (timeAudio && timeAudio->IsPlaying()) return;
    resumeRoutine = StartRoutine(ResumeRoutine());
}

void TimeController::PulseForSpeedup() {
    if (!SpeedupTimeClip) return;
    if (InputBridge* input = InputBridge::Instance())
        input->VibrateController(0.1f, 0.2f, SpeedupTimeClip->Length(), ControllerHandSide::Left);
}

engine::Routine TimeController::ResumeRoutine() {
    isResuming = true;
    if (timeAudio && SpeedupTimeClip) {
        timeAudio->SetClip(SpeedupTimeClip);
        timeAudio->Play();
    }
    PulseForSpeedup();
    // Time stays slow for this wait while the speed-up sound begins. TimeSlowing is still true, so
    // a SlowTime call in between returns without effect.
    co_await engine::WaitForSeconds(0.35f);
    engine::Time::SetTimeScale(1.0f);
    engine::Time::SetFixedDeltaTime(normalFixedDelta);
    TimeSlowing = false;
    isResuming = false;
}

}  // namespace Vexa
