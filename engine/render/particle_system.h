#pragma once

#include <vector>

#include "engine/core/behaviour.h"

namespace engine {

// An effect that plays for `duration` seconds of game time, over and over while `loop` is set.
// No particles are simulated; what a test reads is whether it plays, is paused or stopped, and how
// far into its cycle it is. Play, Pause, Stop and Clear act on the systems below it too unless
// told otherwise.
class ParticleSystem final : public Behaviour {
public:
    float duration = 5.0f;
    bool loop = true;
    bool playOnAwake = true;

    void Play(bool withChildren = true);
    // Holds the effect where it is; Play goes on from there.
    void Pause(bool withChildren = true);
    // Ends the cycle; the next Play starts from the beginning.
    void Stop(bool withChildren = true);
    // Takes away what has been emitted: the cycle starts again, playing or not.
    void Clear(bool withChildren = true);

    // Playing and not paused; a system without loop stops by itself at the end of its duration.
    bool IsPlaying() const;
    bool IsPaused() const { return state_ == State::Paused; }
    bool IsStopped() const { return !IsPlaying() && !IsPaused(); }
    // Seconds into the current cycle.
    float Time() const;

    void Awake() override;

private:
    enum class State { Stopped, Playing, Paused };
    template <class F>
    void ForEach(bool withChildren, F&& f);
    double Elapsed() const;

    State state_ = State::Stopped;
    double startedAt_ = 0.0;  // game time at which elapsed time 0 was
    double pausedElapsed_ = 0.0;
    // The systems a call with children reaches, found into the same list each time: effects are
    // paused or played every frame by those who show them.
    std::vector<ParticleSystem*> reached_;
};

}  // namespace engine
