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
        batch_->Clear();
        --scheduler_.depth_;
    }
    List& Get() { return *batch_; }

private:
    RoutineScheduler& scheduler_;
    List* batch_;
};

void RoutineScheduler::List::Absorb(List& from) {
    if (from.items.empty()) return;
    if (items.empty()) {
        std::swap(items, from.items);  // the buffers trade places and keep their room
        sorted = from.sorted;
    } else {
        if (!from.sorted || lastId > from.items.front()->id) sorted = false;
        items.insert(items.end(), from.items.begin(), from.items.end());
        from.items.clear();
    }
    lastId = std::max(lastId, from.lastId);
    from.Clear();
}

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

void RoutineScheduler::TimedQueue::TakeDue(double now, std::int64_t frame, List& due) {
    while (!heap_.empty() && heap_.front().at <= now + TimeState::kEpsilon) {
        std::pop_heap(heap_.begin(), heap_.end(), Later{});
        const Entry entry = heap_.back();
        heap_.pop_back();
        if (entry.state->finished) continue;
        if (entry.state->queuedFrame >= frame) {
            held_.push_back(entry);  // a wait never ends in the frame it began
        } else {
            due.Push(entry.state);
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
    auto state = std::allocate_shared<RoutineState>(detail::RoutineBlockAllocator<RoutineState>{});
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
    std::vector<RoutineState*>& mine = lease.Get().items;
    for (auto& state : routines_) {
        if (!state->finished && state->owner.Get() == &owner) {
            state->cancelled = true;
            mine.push_back(state.get());
        }
    }
    for (RoutineState* state : mine) Finish(*state);
}

RoutineScheduler::List& RoutineScheduler::ListOf(WaitKind kind) {
    switch (kind) {
        case WaitKind::Until:
            return until_;
        case WaitKind::FixedUpdate:
            return fixedUpdate_;
        case WaitKind::EndOfFrame:
            return endOfFrame_;
        default:
            return nextFrame_;
    }
}

void RoutineScheduler::File(RoutineState& state) {
    const TimeState& clock = world_.Clock();
    state.queuedFrame = clock.frameCount;
    if (state.wait == WaitKind::NextFrame) {
        nextFrame_.Push(&state);  // most routines, most frames
        return;
    }
    state.queuedFixedStep = clock.fixedStepCount;
    switch (state.wait) {
        case WaitKind::Seconds:
            seconds_.Push(&state, clock.time + state.seconds);
            break;
        case WaitKind::RealSeconds:
            realSeconds_.Push(&state, clock.unscaledTime + state.seconds);
            break;
        case WaitKind::NextFrame:
        case WaitKind::Until:
        case WaitKind::FixedUpdate:
        case WaitKind::EndOfFrame:
            ListOf(state.wait).Push(&state);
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
    Run(state);
}

void RoutineScheduler::Run(RoutineState& state) {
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
void RoutineScheduler::ResumeDue(List& batch, Pred due) {
    if (!batch.sorted) {
        std::sort(batch.items.begin(), batch.items.end(),
                  [](const RoutineState* a, const RoutineState* b) { return a->id < b->id; });
    }
    for (RoutineState* state : batch.items) {
        if (state->finished || state->running) continue;
        if (!due(*state)) {
            ListOf(state->wait).Push(state);  // queued in this frame or step: the next one
            continue;
        }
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
                until_.Push(state);  // asked again next frame
                continue;
            }
            state->condition = nullptr;
        }
        // Not finished, running or stopped (above); a live record's frame is there until then.
        Run(*state);
    }
}

void RoutineScheduler::ResumeTimed() {
    const TimeState& clock = world_.Clock();
    const auto frame = clock.frameCount;
    BatchLease lease(*this);
    List& batch = lease.Get();
    batch.Absorb(nextFrame_);
    batch.Absorb(until_);
    seconds_.TakeDue(clock.time, frame, batch);
    realSeconds_.TakeDue(clock.unscaledTime, frame, batch);
    ResumeDue(batch, [frame](const RoutineState& s) { return s.queuedFrame < frame; });
}

void RoutineScheduler::ResumeFixedUpdate() {
    const auto step = world_.Clock().fixedStepCount;
    BatchLease lease(*this);
    lease.Get().Absorb(fixedUpdate_);
    ResumeDue(lease.Get(), [step](const RoutineState& s) { return s.queuedFixedStep < step; });
}

void RoutineScheduler::ResumeEndOfFrame() {
    BatchLease lease(*this);
    lease.Get().Absorb(endOfFrame_);
    ResumeDue(lease.Get(), [](const RoutineState&) { return true; });
}

void RoutineScheduler::Collect() {
    // A walk in progress holds records in its batch: they go at the next Collect.
    if (ended_ == 0 || depth_ > 0) return;
    ended_ = 0;
    for (auto& s : routines_) {
        if (!s->finished && !s->owner) s->finished = true;
    }
    const auto ended = [](const RoutineState* s) { return s->finished; };
    for (List* list : {&nextFrame_, &until_, &fixedUpdate_, &endOfFrame_})
        std::erase_if(list->items, ended);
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
