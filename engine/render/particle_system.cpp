/*
 * Works out where an effect is in its cycle from the world's clock, with no per-frame update: a
 * playing system stores the game time its cycle began, a paused one the seconds it had reached.
 * Play, Pause, Stop and Clear go through ForEach to this system alone or also to those below it. A
 * system without loop that has run out keeps its Playing state, so IsPlaying, not state_, tells
 * whether it still runs.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/scene/type_registry.h"

namespace engine {

VEXA_COMPONENT(ParticleSystem, Behaviour) {
    type.Field("duration", &ParticleSystem::duration)
        .Doc("s", "length of one cycle")
        .Field("loop", &ParticleSystem::loop)
        .Doc("", "start a new cycle at the end of each")
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Doc("", "play when created")
        .Operation("Play", &ParticleSystem::Play)
        .Operation("Pause", &ParticleSystem::Pause)
        .Operation("Stop", &ParticleSystem::Stop)
        .Operation("Clear", &ParticleSystem::Clear);
}

namespace {

double Now(const Component& c) {
    return c.world().Clock().time;
}

}  // namespace

template <class F>
void ParticleSystem::ForEach(bool withChildren, F&& f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    // The calls only change the systems' own state, never the hierarchy, so the list stays valid.
    reached_.clear();
    gameObject().GetComponentsInChildren(reached_, true);
    for (ParticleSystem* system : reached_) f(*system);
}

double ParticleSystem::Elapsed() const {
    switch (state_) {
        case State::Stopped:
            return 0.0;
        case State::Paused:
            return pausedElapsed_;
        case State::Playing:
            return Now(*this) - startedAt_;
    }
    return 0.0;
}

void ParticleSystem::Awake() {
    // Starts just this system, so a child with playOnAwake off isn't started by its parent.
    if (playOnAwake) Play(false);
}

void ParticleSystem::Play(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& s) {
        if (s.IsPlaying()) return;
        // A paused system goes on from where it was; anything else starts a new cycle.
        const double from = s.state_ == State::Paused ? s.pausedElapsed_ : 0.0;
        // Moves the start back by the time already played: paused at 0.25 s and resumed at game
        // time 10, it gets a start of 9.75.
        s.startedAt_ = Now(s) - from;
        s.state_ = State::Playing;
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& s) {
        if (!s.IsPlaying()) return;
        // Elapsed depends on the state, so it is read while that is still Playing.
        s.pausedElapsed_ = s.Elapsed();
        s.state_ = State::Paused;
    });
}

void ParticleSystem::Stop(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& s) {
        s.state_ = State::Stopped;
        s.pausedElapsed_ = 0.0;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& s) {
        s.startedAt_ = Now(s);
        s.pausedElapsed_ = 0.0;
    });
}

bool ParticleSystem::IsPlaying() const {
    if (state_ != State::Playing) return false;
    return loop || Elapsed() < static_cast<double>(duration);
}

float ParticleSystem::Time() const {
    if (state_ == State::Playing && !IsPlaying()) return 0.0f;
    const double elapsed = Elapsed();
    const double d = static_cast<double>(duration);
    // fmod by zero isn't a number, so a loop with no duration falls through to the clamp below and
    // reads 0. With a duration of 0.5, 1.2 s elapsed reads 0.2.
    if (loop && d > 0.0) return static_cast<float>(std::fmod(elapsed, d));
    return static_cast<float>(std::min(elapsed, std::max(d, 0.0)));
}

}  // namespace engine
