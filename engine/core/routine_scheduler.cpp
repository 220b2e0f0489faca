#include "engine/core/routine_scheduler.h"

#include <algorithm>

#include "engine/core/debug.h"
#include "engine/core/world.h"

namespace engine {

using Slot = RoutineScheduler::Slot;

namespace detail {

bool StartNested(RoutineSlot& parent, Routine::Handle routine) {
    return parent.record->scheduler->StartNested(parent, routine);
}

bool AwaitRoutine(RoutineSlot& parent, const std::shared_ptr<RoutineState>& child) {
    return parent.record->scheduler->AwaitRoutine(parent, child);
}

}  // namespace detail

bool RoutineHandle::Running() const {
    auto state = state_.lock();
    return state && !state->Finished() && state->owner;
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

void RoutineScheduler::TimedQueue::Push(Slot* slot, double at) {
    heap_.push_back({slot, at});
    std::push_heap(heap_.begin(), heap_.end(), Later{});
}

void RoutineScheduler::TimedQueue::TakeDue(double now, std::int64_t frame, List& due) {
    while (!heap_.empty() && heap_.front().at <= now + TimeState::kEpsilon) {
        std::pop_heap(heap_.begin(), heap_.end(), Later{});
        const Entry entry = heap_.back();
        heap_.pop_back();
        if (entry.slot->finished) continue;
        if (entry.slot->queuedFrame >= frame) {
            held_.push_back(entry);  // a wait never ends in the frame it began
        } else {
            due.Push(entry.slot);
        }
    }
    for (const Entry& entry : held_) Push(entry.slot, entry.at);
    held_.clear();
}

void RoutineScheduler::TimedQueue::DropFinished() {
    if (std::erase_if(heap_, [](const Entry& e) { return e.slot->finished; }) > 0)
        std::make_heap(heap_.begin(), heap_.end(), Later{});
}

// --- the scheduler -----------------------------------------------------------------------------

namespace {
// Destroys the routine's frame if it is still there and gives its block back; its record (kept
// by handles) reads as finished from here on.
void Release(RoutineState& state) {
    Slot& slot = *state.slot;
    if (slot.frameAlive) slot.Frame().destroy();
    detail::FreeRoutineSlot(slot);
    state.slot = nullptr;
}
}  // namespace

RoutineScheduler::~RoutineScheduler() {
    for (auto& state : routines_) {
        if (state->slot) Release(*state);
    }
}

RoutineHandle RoutineScheduler::Start(Behaviour& owner, Routine::Handle routine) {
    auto state = std::allocate_shared<RoutineState>(detail::RoutineBlockAllocator<RoutineState>{});
    Slot& slot = Slot::Of(routine);
    slot.started = true;
    slot.record = state.get();
    slot.id = ++nextId_;
    state->slot = &slot;
    state->scheduler = this;
    state->owner = Ref<Behaviour>(&owner);
    state->self = state;
    routines_.push_back(state);
    Resume(slot);
    return RoutineHandle(state);
}

void RoutineScheduler::Stop(const std::shared_ptr<RoutineState>& state) {
    if (!state || state->Finished()) return;
    state->slot->cancelled = true;
    Finish(*state->slot);
}

void RoutineScheduler::StopAll(const Behaviour& owner) {
    // Mark them all first: ending one wakes the routines waiting on it, and those of the same
    // owner must not run another line while it goes away. Destroying or deactivating the owner
    // comes through here, so a resume need not ask whether its owner is still there.
    BatchLease lease(*this);
    std::vector<Slot*>& mine = lease.Get().items;
    for (auto& state : routines_) {
        if (!state->Finished() && state->owner.Get() == &owner) {
            state->slot->cancelled = true;
            mine.push_back(state->slot);
        }
    }
    for (Slot* slot : mine) Finish(*slot);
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

void RoutineScheduler::File(Slot& slot) {
    const TimeState& clock = world_.Clock();
    slot.queuedFrame = clock.frameCount;
    if (slot.wait == WaitKind::NextFrame) {
        nextFrame_.Push(&slot);  // most routines, most frames
        return;
    }
    slot.queuedFixedStep = clock.fixedStepCount;
    switch (slot.wait) {
        case WaitKind::Seconds:
            seconds_.Push(&slot, clock.time + slot.seconds);
            break;
        case WaitKind::RealSeconds:
            realSeconds_.Push(&slot, clock.unscaledTime + slot.seconds);
            break;
        case WaitKind::NextFrame:
        case WaitKind::Until:
        case WaitKind::FixedUpdate:
        case WaitKind::EndOfFrame:
            ListOf(slot.wait).Push(&slot);
            break;
        case WaitKind::None:
        case WaitKind::Routine:  // the awaited routine holds it among its waiters
            break;
    }
}

bool RoutineScheduler::StartNested(Slot& parent, Routine::Handle child) {
    const Ref<Behaviour>& owner = parent.record->owner;
    if (!owner) {
        child.destroy();
        return false;
    }
    RoutineHandle handle = Start(*owner, child);
    return AwaitRoutine(parent, handle.Lock());
}

bool RoutineScheduler::AwaitRoutine(Slot& parent, const std::shared_ptr<RoutineState>& child) {
    if (!child || child->Finished()) return false;  // go on at once
    parent.wait = WaitKind::Routine;
    child->waiters.push_back(parent.record->self);
    return true;
}

void RoutineScheduler::ReportError(const Slot& slot, std::exception_ptr error) {
    const Behaviour* owner = slot.record->owner.Get();
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& e) {
        Debug::LogException(e, owner);
    } catch (...) {
        Debug::LogError("a routine ended with an unknown error", owner);
    }
}

void RoutineScheduler::Resume(Slot& slot) {
    if (slot.finished || slot.running || slot.cancelled || !slot.frameAlive) return;
    Run(slot);
}

inline void RoutineScheduler::Run(Slot& slot) {
    slot.wait = WaitKind::None;
    slot.running = true;
    const Routine::Handle frame = slot.Frame();
    frame.resume();
    slot.running = false;
    if (frame.promise().error) [[unlikely]] {
        ReportError(slot, frame.promise().error);
        Finish(slot);
        return;
    }
    if (slot.cancelled || frame.done()) {
        Finish(slot);
        return;
    }
    if (slot.wait == WaitKind::NextFrame) {
        // Most routines, most frames: filed here without the walk through the other waits.
        slot.queuedFrame = world_.Clock().frameCount;
        nextFrame_.Push(&slot);
        return;
    }
    File(slot);
}

void RoutineScheduler::Finish(Slot& slot) {
    if (slot.finished) return;
    slot.finished = true;
    ++ended_;
    // A routine that stops itself is still on the stack; its frame goes in Collect. The slot
    // stays until then either way, for the lists that still name it.
    if (!slot.running && slot.frameAlive) slot.Frame().destroy();
    // Waking a waiter may let go of this routine's record and block: nothing below reads them.
    auto waiters = std::move(slot.record->waiters);
    for (auto& weak : waiters) {
        if (auto waiter = weak.lock(); waiter && !waiter->Finished() && !waiter->slot->cancelled)
            Resume(*waiter->slot);
    }
}

template <class Pred>
void RoutineScheduler::ResumeDue(List& batch, Pred due) {
    if (!batch.sorted) {
        std::sort(batch.items.begin(), batch.items.end(),
                  [](const Slot* a, const Slot* b) { return a->id < b->id; });
    }
    for (Slot* slot : batch.items) {
        if (slot->finished || slot->running) continue;
        if (!due(*slot)) {
            ListOf(slot->wait).Push(slot);  // queued in this frame or step: the next one
            continue;
        }
        if (slot->cancelled) {
            Finish(*slot);
            continue;
        }
        if (slot->wait == WaitKind::Until && slot->record->condition) {
            std::function<bool()>& condition = slot->record->condition;
            bool holds = false;
            try {
                holds = condition();
            } catch (...) {
                // A condition that throws (through a reference gone missing, say) ends its routine
                // as if the routine had thrown, rather than the whole frame's walk.
                ReportError(*slot, std::current_exception());
                Finish(*slot);
                continue;
            }
            if (!holds) {
                until_.Push(slot);  // asked again next frame
                continue;
            }
            condition = nullptr;
        }
        // Not finished, running or stopped (above); a live slot's frame is there until then.
        Run(*slot);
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
    ResumeDue(batch, [frame](const Slot& s) { return s.queuedFrame < frame; });
}

void RoutineScheduler::ResumeFixedUpdate() {
    const auto step = world_.Clock().fixedStepCount;
    BatchLease lease(*this);
    lease.Get().Absorb(fixedUpdate_);
    ResumeDue(lease.Get(), [step](const Slot& s) { return s.queuedFixedStep < step; });
}

void RoutineScheduler::ResumeEndOfFrame() {
    BatchLease lease(*this);
    lease.Get().Absorb(endOfFrame_);
    ResumeDue(lease.Get(), [](const Slot&) { return true; });
}

void RoutineScheduler::Collect() {
    // A walk in progress holds records in its batch: they go at the next Collect.
    if (ended_ == 0 || depth_ > 0) return;
    ended_ = 0;
    for (auto& s : routines_) {
        if (!s->Finished() && !s->owner) s->slot->finished = true;
    }
    const auto ended = [](const Slot* s) { return s->finished; };
    for (List* list : {&nextFrame_, &until_, &fixedUpdate_, &endOfFrame_})
        std::erase_if(list->items, ended);
    seconds_.DropFinished();
    realSeconds_.DropFinished();
    std::erase_if(routines_, [this](const std::shared_ptr<RoutineState>& s) {
        if (!s->Finished()) return false;
        if (s->slot->running) {
            ++ended_;  // still on the stack: next time
            return false;
        }
        Release(*s);
        return true;
    });
}

}  // namespace engine
