#include "engine/core/routine_scheduler.h"

#include <algorithm>

#include "engine/core/debug.h"
#include "engine/core/world.h"

namespace engine {

namespace detail {

RoutineScheduler& SchedulerOf(RoutineState& state) {
    return *state.scheduler;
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

class RoutineScheduler::BatchLease {
public:
    explicit BatchLease(RoutineScheduler& scheduler) : scheduler_(scheduler) {
        if (scheduler_.depth_ == scheduler_.batches_.size()) scheduler_.batches_.emplace_back();
        list_ = &scheduler_.batches_[scheduler_.depth_++];
    }
    ~BatchLease() {
        list_->clear();
        --scheduler_.depth_;
    }
    List& Get() { return *list_; }

private:
    RoutineScheduler& scheduler_;
    List* list_;
};

// --- timed waits -------------------------------------------------------------------------------

namespace {
struct Later {
    template <class E>
    bool operator()(const E& a, const E& b) const {
        return a.at > b.at;
    }
};
}  // namespace

void RoutineScheduler::TimedQueue::Push(std::shared_ptr<RoutineState> state, double at) {
    heap_.push_back({std::move(state), at});
    std::push_heap(heap_.begin(), heap_.end(), Later{});
}

void RoutineScheduler::TimedQueue::TakeDue(double now, std::int64_t frame, List& due) {
    while (!heap_.empty() && heap_.front().at <= now + TimeState::kEpsilon) {
        std::pop_heap(heap_.begin(), heap_.end(), Later{});
        Entry entry = std::move(heap_.back());
        heap_.pop_back();
        if (entry.state->finished) {
            if (stopped_ > 0) --stopped_;
        } else if (entry.state->queuedFrame >= frame) {
            held_.push_back(std::move(entry));  // a wait never ends in the frame it began
        } else {
            due.push_back(std::move(entry.state));
        }
    }
    for (Entry& entry : held_) Push(std::move(entry.state), entry.at);
    held_.clear();
}

void RoutineScheduler::TimedQueue::NoteStopped() {
    // Long waits of stopped routines would otherwise hold their records until their moment.
    if (++stopped_ * 2 <= heap_.size() + 32) return;
    std::erase_if(heap_, [](const Entry& e) { return e.state->finished; });
    std::make_heap(heap_.begin(), heap_.end(), Later{});
    stopped_ = 0;
}

// --- the scheduler -----------------------------------------------------------------------------

RoutineScheduler::~RoutineScheduler() {
    for (auto& state : routines_) {
        if (state->handle) state->handle.destroy();
        state->handle = {};
    }
}

RoutineHandle RoutineScheduler::Start(Behaviour& owner, Routine::Handle routine) {
    auto state = std::make_shared<RoutineState>();
    state->handle = routine;
    state->scheduler = this;
    state->owner = Ref<Behaviour>(&owner);
    state->id = ++nextId_;
    routine.promise().state = state.get();
    routines_.push_back(state);
    RoutineHandle handle(state);
    Resume(std::move(state));
    return handle;
}

void RoutineScheduler::Stop(const std::shared_ptr<RoutineState>& state) {
    if (!state || state->finished) return;
    state->cancelled = true;
    Finish(state);
}

void RoutineScheduler::StopAll(const Behaviour& owner) {
    // Mark them all first: ending one wakes the routines waiting on it, and those of the same
    // owner must not run another line while it goes away.
    BatchLease lease(*this);
    List& mine = lease.Get();
    for (auto& state : routines_) {
        if (!state->finished && state->owner.Get() == &owner) {
            state->cancelled = true;
            mine.push_back(state);
        }
    }
    for (auto& state : mine) Finish(state);
}

void RoutineScheduler::Queue(RoutineState& state, WaitKind kind, double seconds,
                             std::function<bool()> cond) {
    // Only recorded here: Resume files the routine once it has suspended.
    const TimeState& clock = world_.Clock();
    state.wait = kind;
    state.queuedFrame = clock.frameCount;
    state.queuedFixedStep = clock.fixedStepCount;
    if (cond || state.condition) state.condition = std::move(cond);
    if (kind == WaitKind::Seconds) state.resumeAt = clock.time + seconds;
    if (kind == WaitKind::RealSeconds) state.resumeAt = clock.unscaledTime + seconds;
}

void RoutineScheduler::File(std::shared_ptr<RoutineState> state) {
    const double at = state->resumeAt;
    switch (state->wait) {
        case WaitKind::Seconds:
            seconds_.Push(std::move(state), at);
            break;
        case WaitKind::RealSeconds:
            realSeconds_.Push(std::move(state), at);
            break;
        case WaitKind::NextFrame:
            nextFrame_.push_back(std::move(state));
            break;
        case WaitKind::Until:
            until_.push_back(std::move(state));
            break;
        case WaitKind::FixedUpdate:
            fixedUpdate_.push_back(std::move(state));
            break;
        case WaitKind::EndOfFrame:
            endOfFrame_.push_back(std::move(state));
            break;
        case WaitKind::None:
        case WaitKind::Routine:  // the awaited routine holds it among its waiters
            break;
    }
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
    child->waiters.push_back(parent.weak_from_this());
    return true;
}

void RoutineScheduler::Resume(std::shared_ptr<RoutineState> state) {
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
    if (state->cancelled || state->handle.done()) {
        Finish(state);
        return;
    }
    File(std::move(state));
}

void RoutineScheduler::Finish(const std::shared_ptr<RoutineState>& state) {
    if (state->finished) return;
    state->finished = true;
    ++ended_;
    if (state->wait == WaitKind::Seconds) seconds_.NoteStopped();
    if (state->wait == WaitKind::RealSeconds) realSeconds_.NoteStopped();
    // A routine that stops itself is still on the stack; its frame goes in Collect.
    if (!state->running && state->handle) {
        state->handle.destroy();
        state->handle = {};
    }
    auto waiters = std::move(state->waiters);
    for (auto& weak : waiters) {
        if (auto waiter = weak.lock(); waiter && !waiter->finished && !waiter->cancelled)
            Resume(std::move(waiter));
    }
}

template <class Pred>
void RoutineScheduler::Take(List& list, List& out, Pred due) {
    std::size_t kept = 0;
    for (auto& state : list) {
        if (state->finished) continue;
        if (due(*state)) {
            out.push_back(std::move(state));
        } else {
            list[kept++] = std::move(state);
        }
    }
    list.resize(kept);
}

void RoutineScheduler::ResumeDue(List& due) {
    const auto byStart = [](const std::shared_ptr<RoutineState>& a,
                            const std::shared_ptr<RoutineState>& b) { return a->id < b->id; };
    if (!std::is_sorted(due.begin(), due.end(), byStart))
        std::sort(due.begin(), due.end(), byStart);
    for (auto& state : due) {
        if (state->finished || state->running) continue;
        if (!state->owner || state->cancelled) {
            Finish(state);
        } else if (state->wait == WaitKind::Until && state->condition && !state->condition()) {
            until_.push_back(std::move(state));  // asked again next frame
        } else {
            Resume(std::move(state));
        }
    }
}

void RoutineScheduler::ResumeTimed() {
    const TimeState& clock = world_.Clock();
    const auto frame = clock.frameCount;
    BatchLease lease(*this);
    List& due = lease.Get();
    seconds_.TakeDue(clock.time, frame, due);
    realSeconds_.TakeDue(clock.unscaledTime, frame, due);
    const auto earlier = [frame](const RoutineState& s) { return s.queuedFrame < frame; };
    Take(nextFrame_, due, earlier);
    Take(until_, due, earlier);
    ResumeDue(due);
}

void RoutineScheduler::ResumeFixedUpdate() {
    const auto step = world_.Clock().fixedStepCount;
    BatchLease lease(*this);
    Take(fixedUpdate_, lease.Get(),
         [step](const RoutineState& s) { return s.queuedFixedStep < step; });
    ResumeDue(lease.Get());
}

void RoutineScheduler::ResumeEndOfFrame() {
    BatchLease lease(*this);
    Take(endOfFrame_, lease.Get(), [](const RoutineState&) { return true; });
    ResumeDue(lease.Get());
}

void RoutineScheduler::Collect() {
    if (ended_ == 0) return;
    ended_ = 0;
    std::erase_if(routines_, [this](const std::shared_ptr<RoutineState>& s) {
        if (!s->finished && s->owner) return false;
        if (s->running) {
            ++ended_;  // still on the stack: next time
            return false;
        }
        if (s->handle) {
            s->handle.destroy();
            s->handle = {};
        }
        s->finished = true;
        return true;
    });
}

}  // namespace engine
