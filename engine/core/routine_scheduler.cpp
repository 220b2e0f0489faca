#include "engine/core/routine_scheduler.h"

#include "engine/core/debug.h"
#include "engine/core/world.h"

namespace engine {

namespace detail {

RoutineScheduler& SchedulerOf(RoutineState& state) {
    return state.owner ? state.owner->world().Routines() : World::Current()->Routines();
}

void QueueWait(RoutineState& state, WaitKind kind, double seconds,
               std::function<bool()> condition) {
    SchedulerOf(state).Queue(state, kind, seconds, std::move(condition));
}

bool StartNested(RoutineState& parent, Routine::Handle routine) {
    return SchedulerOf(parent).StartNested(parent, routine);
}

bool AwaitRoutine(RoutineState& parent, const std::shared_ptr<RoutineState>& child) {
    return SchedulerOf(parent).AwaitRoutine(parent, child);
}

}  // namespace detail

bool RoutineHandle::Running() const {
    auto state = state_.lock();
    return state && !state->finished && state->owner;
}

class RoutineScheduler::SnapshotLease {
public:
    explicit SnapshotLease(RoutineScheduler& scheduler) : scheduler_(scheduler) {
        if (scheduler_.depth_ == scheduler_.snapshots_.size()) scheduler_.snapshots_.emplace_back();
        list_ = &scheduler_.snapshots_[scheduler_.depth_++];
        *list_ = scheduler_.routines_;
    }
    ~SnapshotLease() {
        list_->clear();
        --scheduler_.depth_;
    }
    Snapshot& List() { return *list_; }

private:
    RoutineScheduler& scheduler_;
    Snapshot* list_;
};

RoutineScheduler::~RoutineScheduler() {
    for (auto& state : routines_) {
        if (state->handle) state->handle.destroy();
        state->handle = {};
    }
}

RoutineHandle RoutineScheduler::Start(Behaviour& owner, Routine::Handle routine) {
    auto state = std::make_shared<RoutineState>();
    state->handle = routine;
    state->owner = Ref<Behaviour>(&owner);
    state->id = ++nextId_;
    routine.promise().state = state.get();
    routines_.push_back(state);
    Resume(state);
    return RoutineHandle(state);
}

void RoutineScheduler::Stop(const std::shared_ptr<RoutineState>& state) {
    if (!state || state->finished) return;
    state->cancelled = true;
    Finish(state);
}

void RoutineScheduler::StopAll(const Behaviour& owner) {
    // Mark them all first: ending one wakes the routines waiting on it, and those of the same
    // owner must not run another line while it goes away.
    SnapshotLease lease(*this);
    for (auto& state : lease.List()) {
        if (!state->finished && state->owner.Get() == &owner) state->cancelled = true;
    }
    for (auto& state : lease.List()) {
        if (!state->finished && state->cancelled && state->owner.Get() == &owner) Finish(state);
    }
}

void RoutineScheduler::Queue(RoutineState& state, WaitKind kind, double seconds,
                             std::function<bool()> cond) {
    const TimeState& clock = world_.Clock();
    state.wait = kind;
    state.queuedFrame = clock.frameCount;
    state.queuedFixedStep = clock.fixedStepCount;
    state.condition = std::move(cond);
    if (kind == WaitKind::Seconds) state.resumeAt = clock.time + seconds;
    if (kind == WaitKind::RealSeconds) state.resumeAt = clock.unscaledTime + seconds;
}

bool RoutineScheduler::StartNested(RoutineState& parent, Routine::Handle child) {
    if (!parent.owner) {
        child.destroy();
        return false;
    }
    RoutineHandle handle = Start(*parent.owner, child);
    return AwaitRoutine(parent, handle.Lock());
}

bool RoutineScheduler::AwaitRoutine(RoutineState& parent,
                                    const std::shared_ptr<RoutineState>& child) {
    if (!child || child->finished) return false;  // go on at once
    parent.wait = WaitKind::Routine;
    for (auto& s : routines_) {
        if (s.get() == &parent) {
            child->waiters.push_back(s);
            break;
        }
    }
    return true;
}

bool RoutineScheduler::Ready(const RoutineState& s) const {
    const TimeState& clock = world_.Clock();
    const bool laterFrame = s.queuedFrame < clock.frameCount;
    switch (s.wait) {
        case WaitKind::Seconds:
            return laterFrame && clock.time + TimeState::kEpsilon >= s.resumeAt;
        case WaitKind::RealSeconds:
            return laterFrame && clock.unscaledTime + TimeState::kEpsilon >= s.resumeAt;
        case WaitKind::NextFrame:
            return laterFrame;
        case WaitKind::Until:
            return laterFrame && (!s.condition || s.condition());
        default:
            return false;
    }
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& state) {
    if (state->finished || state->running || state->cancelled || !state->handle) return;
    state->wait = WaitKind::None;
    state->running = true;
    state->handle.resume();
    state->running = false;
    if (state->handle.promise().error) {
        try {
            std::rethrow_exception(state->handle.promise().error);
        } catch (const std::exception& e) {
            Debug::LogException(e, state->owner.Get());
        } catch (...) {
            Debug::LogError("a routine ended with an unknown error", state->owner.Get());
        }
        Finish(state);
        return;
    }
    if (state->cancelled || state->handle.done()) Finish(state);
}

void RoutineScheduler::Finish(const std::shared_ptr<RoutineState>& state) {
    if (state->finished) return;
    state->finished = true;
    // A routine that stops itself is still on the stack; its frame goes in Collect.
    if (!state->running && state->handle) {
        state->handle.destroy();
        state->handle = {};
    }
    auto waiters = std::move(state->waiters);
    for (auto& weak : waiters) {
        if (auto waiter = weak.lock(); waiter && !waiter->finished && !waiter->cancelled)
            Resume(waiter);
    }
}

template <class Pred>
void RoutineScheduler::ResumeWhere(Pred pred) {
    SnapshotLease lease(*this);
    for (auto& state : lease.List()) {
        if (state->finished || state->running) continue;
        if (!state->owner || state->cancelled) {
            Finish(state);
            continue;
        }
        if (pred(*state)) Resume(state);
    }
}

void RoutineScheduler::ResumeTimed() {
    ResumeWhere([this](const RoutineState& s) { return Ready(s); });
}

void RoutineScheduler::ResumeFixedUpdate() {
    const auto step = world_.Clock().fixedStepCount;
    ResumeWhere([step](const RoutineState& s) {
        return s.wait == WaitKind::FixedUpdate && s.queuedFixedStep < step;
    });
}

void RoutineScheduler::ResumeEndOfFrame() {
    ResumeWhere([](const RoutineState& s) { return s.wait == WaitKind::EndOfFrame; });
}

void RoutineScheduler::Collect() {
    std::erase_if(routines_, [](const std::shared_ptr<RoutineState>& s) {
        if (!s->finished && s->owner) return false;
        if (s->running) return false;
        if (s->handle) {
            s->handle.destroy();
            s->handle = {};
        }
        s->finished = true;
        return true;
    });
}

}  // namespace engine
