/*
 * Checks requests made on a behaviour and passes them to its world, which holds the routines and
 * delayed calls; the only state changed here is the enabled flag.
 */
#include "engine/core/behaviour.h"

#include "engine/core/debug.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/world.h"

namespace engine {

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // The flag is stored before the world is told, so IsActiveAndEnabled already gives the new
    // answer inside OnActivated or OnDeactivated.
    enabled_ = enabled;
    if (!Alive()) return;
    if (enabled) {
        if (gameObject().ActiveInHierarchy()) world().OnActivated(*this);
    } else {
        world().OnDeactivated(*this);
    }
}

bool Behaviour::IsActiveAndEnabled() const {
    return enabled_ && Alive() && gameObject().ActiveInHierarchy();
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    if (!routine.Valid()) return {};
    // Only the object's activity counts here, so a disabled behaviour on an active object can
    // still start a routine.
    if (!Alive() || !gameObject().ActiveInHierarchy()) {
        Debug::LogWarning(
            Format("Routine couldn't be started because the game object '{0}' is inactive!",
                   Name()),
            this);
        return {};
    }
    return world().Routines().Start(*this, routine.Release());
}

void Behaviour::StopRoutine(RoutineHandle& routine) {
    // A routine owned by another behaviour is left running, yet the caller's handle is emptied
    // either way.
    if (auto state = routine.Lock(); state && state->owner.Get() == this) {
        world().Routines().Stop(state);
    }
    routine.Reset();
}

void Behaviour::StopAllRoutines() {
    world().Routines().StopAll(*this);
}

void Behaviour::InvokeImpl(InvokeKey key, std::function<void()> call, float seconds, float repeat) {
    if (!Alive()) return;
    world().AddInvoke(*this, std::move(key), std::move(call), seconds, repeat);
}

void Behaviour::CancelInvokeImpl(const InvokeKey& key, bool all) {
    world().CancelInvokes(*this, all ? nullptr : &key);
}

bool Behaviour::IsInvokingImpl(const InvokeKey& key, bool all) const {
    return world().HasInvoke(*this, all ? nullptr : &key);
}

}  // namespace engine
