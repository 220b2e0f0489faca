#include "core/props/time_controller.h"

#include "core/input/input_bridge.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/scene/assets.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

VEXA_COMPONENT(TimeController, engine::Behaviour) {
    type.Field("SlowTimeScale", &TimeController::SlowTimeScale)
        .Field("YKeySlowsTime", &TimeController::YKeySlowsTime)
        .Field("SlowTimeAction", &TimeController::SlowTimeAction)
        .Field("SlowTimeClip", &TimeController::SlowTimeClip)
        .Field("SpeedupTimeClip", &TimeController::SpeedupTimeClip)
        .Field("SetFixedDelta", &TimeController::SetFixedDelta)
        .Field("CheckInput", &TimeController::CheckInput)
        .Field("ForceTimeScale", &TimeController::ForceTimeScale)
        .Operation("SlowTime",
                   static_cast<void (TimeController::*)(float)>(&TimeController::SlowTime))
        .Operation("ResumeTime", &TimeController::ResumeTime);
}

void TimeController::Start() {
    // A headset that reports no rate gets the bridge's fallback step, never a division by 0.
    if (SetFixedDelta) engine::Time::SetFixedDeltaTime(InputBridge::HeadsetFixedStep());
    normalFixedDelta = engine::Time::FixedDeltaTime();
    timeAudio = GetComponent<engine::AudioSource>();
}

void TimeController::Update() {
    if (slowTimeRemaining > 0.0f) {
        slowTimeRemaining -= engine::Time::DeltaTime();
        if (slowTimeRemaining <= 0.0f) {
            slowTimeRemaining = 0.0f;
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
    engine::Time::SetFixedDeltaTime(normalFixedDelta * SlowTimeScale);
    TimeSlowing = true;
}

void TimeController::ResumeTime() {
    if (!TimeSlowing || isResuming) return;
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
    co_await engine::WaitForSeconds(0.35f);
    engine::Time::SetTimeScale(1.0f);
    engine::Time::SetFixedDeltaTime(normalFixedDelta);
    TimeSlowing = false;
    isResuming = false;
}

}  // namespace Vexa
