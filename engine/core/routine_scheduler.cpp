#include "engine/core/routine_scheduler.h"

#include <algorithm>

#include "engine/core/debug.h"
#include "engine/core/world.h"

namespace engine {

namespace detail {

bool StartNested(RoutineState& parent, Routine::Handle routine) {
    return parent.scheduler->StartNested(parent, routine);
}

bool AwaitRoutine(RoutineState& parent, const std::shared_ptr<RoutineState>& child) {
    return parent.scheduler->AwaitRoutine(parent, child);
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
        batch_ = &scheduler_.batches_[scheduler_.depth_++];
    }
    ~BatchLease() {
        batch_->due.clear();
        batch_->sorted = true;
        --scheduler_.depth_;
    }
    Batch& Get() { return *batch_; }

private:
    RoutineScheduler& scheduler_;
    Batch* batch_;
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

void RoutineScheduler::TimedQueue::Push(RoutineState* state, double at) {
    heap_.push_back({state, at});
    std::push_heap(heap_.begin(), heap_.end(), Later{});
}

void RoutineScheduler::TimedQueue::TakeDue(double now, std::int64_t frame, Batch& due) {
    while (!heap_.empty() && heap_.front().at <= now + TimeState::kEpsilon) {
        std::pop_heap(heap_.begin(), heap_.end(), Later{});
        const Entry entry = heap_.back();
        heap_.pop_back();
        if (entry.state->finished) continue;
        if (entry.state->queuedFrame >= frame) {
            held_.push_back(entry);  // a wait never ends in the frame it began
        } else {
            due.Add(entry.state);
        }
    }
    for (const Entry& entry : held_) Push(entry.state, entry.at);
    held_.clear();
}

void RoutineScheduler::TimedQueue::DropFinished() {
    if (std::erase_if(heap_, [](const Entry& e) { return e.state->finished; }) > 0)
        std::make_heap(heap_.begin(), heap_.end(), Later{});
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
    state->self = state;
    routine.promise().state = state.get();
    routines_.push_back(state);
    Resume(*state);
    return RoutineHandle(state);
}

void RoutineScheduler::Stop(const std::shared_ptr<RoutineState>& state) {
    if (!state || state->finished) return;
    state->cancelled = true;
    Finish(*state);
}

void RoutineScheduler::StopAll(const Behaviour& owner) {
    // Mark them all first: ending one wakes the routines waiting on it, and those of the same
    // owner must not run another line while it goes away. Destroying or deactivating the owner
    // comes through here, so a resume need not ask whether its owner is still there.
    BatchLease lease(*this);
    List& mine = lease.Get().due;
    for (auto& state : routines_) {
        if (!state->finished && state->owner.Get() == &owner) {
            state->cancelled = true;
            mine.push_back(state.get());
        }
    }
    for (RoutineState* state : mine) Finish(*state);
}

void RoutineScheduler::File(RoutineState& state) {
    const TimeState& clock = world_.Clock();
    state.queuedFrame = clock.frameCount;
    state.queuedFixedStep = clock.fixedStepCount;
    switch (state.wait) {
        case WaitKind::Seconds:
            seconds_.Push(&state, clock.time + state.seconds);
            break;
        case WaitKind::RealSeconds:
            realSeconds_.Push(&state, clock.unscaledTime + state.seconds);
            break;
        case WaitKind::NextFrame:
            nextFrame_.push_back(&state);
            break;
        case WaitKind::Until:
            until_.push_back(&state);
            break;
        case WaitKind::FixedUpdate:
            fixedUpdate_.push_back(&state);
            break;
        case WaitKind::EndOfFrame:
            endOfFrame_.push_back(&state);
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
    child->waiters.push_back(parent.self);
    return true;
}

void RoutineScheduler::ReportError(const RoutineState& state, std::exception_ptr error) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& e) {
        Debug::LogException(e, state.owner.Get());
    } catch (...) {
        Debug::LogError("a routine ended with an unknown error", state.owner.Get());
    }
}

void RoutineScheduler::Resume(RoutineState& state) {
    if (state.finished || state.running || state.cancelled || !state.handle) return;
    state.wait = WaitKind::None;
    state.running = true;
    state.handle.resume();
    state.running = false;
    if (state.handle.promise().error) [[unlikely]] {
        ReportError(state, state.handle.promise().error);
        Finish(state);
        return;
    }
    if (state.cancelled || state.handle.done()) {
        Finish(state);
        return;
    }
    File(state);
}

void RoutineScheduler::Finish(RoutineState& state) {
    if (state.finished) return;
    state.finished = true;
    ++ended_;
    // A routine that stops itself is still on the stack; its frame goes in Collect.
    if (!state.running && state.handle) {
        state.handle.destroy();
        state.handle = {};
    }
    // Waking a waiter may let go of this record: nothing below reads it.
    auto waiters = std::move(state.waiters);
    for (auto& weak : waiters) {
        if (auto waiter = weak.lock(); waiter && !waiter->finished && !waiter->cancelled)
            Resume(*waiter);
    }
}

template <class Pred>
void RoutineScheduler::Take(List& list, Batch& out, Pred due) {
    std::size_t kept = 0;
    for (RoutineState* state : list) {
        if (state->finished) continue;
        if (due(*state)) {
            out.Add(state);
        } else {
            list[kept++] = state;
        }
    }
    list.resize(kept);
}

void RoutineScheduler::ResumeDue(Batch& batch) {
    if (!batch.sorted) {
        std::sort(batch.due.begin(), batch.due.end(),
                  [](const RoutineState* a, const RoutineState* b) { return a->id < b->id; });
    }
    for (RoutineState* state : batch.due) {
        if (state->finished || state->running) continue;
        if (state->cancelled) {
            Finish(*state);
            continue;
        }
        if (state->wait == WaitKind::Until && state->condition) {
            bool holds = false;
            try {
                holds = state->condition();
            } catch (...) {
                // A condition that throws (through a reference gone missing, say) ends its routine
                // as if the routine had thrown, rather than the whole frame's walk.
                ReportError(*state, std::current_exception());
                Finish(*state);
                continue;
            }
            if (!holds) {
                until_.push_back(state);  // asked again next frame
                continue;
            }
            state->condition = nullptr;
        }
        Resume(*state);
    }
}

void RoutineScheduler::ResumeTimed() {
    const TimeState& clock = world_.Clock();
    const auto frame = clock.frameCount;
    BatchLease lease(*this);
    Batch& due = lease.Get();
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
    // A walk in progress holds records in its batch: they go at the next Collect.
    if (ended_ == 0 || depth_ > 0) return;
    ended_ = 0;
    for (auto& s : routines_) {
        if (!s->finished && !s->owner) s->finished = true;
    }
    const auto ended = [](const RoutineState* s) { return s->finished; };
    std::erase_if(nextFrame_, ended);
    std::erase_if(until_, ended);
    std::erase_if(fixedUpdate_, ended);
    std::erase_if(endOfFrame_, ended);
    seconds_.DropFinished();
    realSeconds_.DropFinished();
    std::erase_if(routines_, [this](const std::shared_ptr<RoutineState>& s) {
        if (!s->finished) return false;
        if (s->running) {
            ++ended_;  // still on the stack: next time
            return false;
        }
        if (s->handle) {
            s->handle.destroy();
            s->handle = {};
        }
        return true;
    });
}

}  // namespace engine
