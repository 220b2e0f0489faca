#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "engine/core/routine.h"

namespace engine {

class World;

// Resumes the world's routines at the moments they wait for. Waiting routines sit in one list per
// wait kind, so a frame touches only the routines whose moment may have come; those due in the
// same phase resume in the order they were started.
class RoutineScheduler {
public:
    using Slot = detail::RoutineSlot;

    explicit RoutineScheduler(World& world) : world_(world) {}
    ~RoutineScheduler();

    RoutineHandle Start(Behaviour& owner, Routine::Handle routine);
    void Stop(const std::shared_ptr<RoutineState>& state);
    void StopAll(const Behaviour& owner);

    // Resumes the routines whose wait of this kind is over.
    void ResumeTimed();        // seconds, real seconds, next frame, conditions (after Update)
    void ResumeFixedUpdate();  // after a physics step
    void ResumeEndOfFrame();
    // Frees the frames of routines that ended or were stopped.
    void Collect();

    std::size_t Count() const { return routines_.size(); }

    // Used by the nested waits.
    bool StartNested(Slot& parent, Routine::Handle child);
    bool AwaitRoutine(Slot& parent, const std::shared_ptr<RoutineState>& child);

private:
    // The lists point at the slots of routines `routines_` holds; Collect takes a slot out of
    // every list before it gives the block back, and never runs while a walk holds slots in a
    // batch. Each list notes whether it is still in start order, so a walk sorts only when it
    // must.
    struct List {
        std::vector<Slot*> items;
        std::uint64_t lastId = 0;  // of the latest slot pushed, or above the last one's
        bool sorted = true;
        void Push(Slot* slot) {
            if (slot->id < lastId) sorted = false;
            lastId = slot->id;
            items.push_back(slot);
        }
        void Clear() {
            items.clear();
            lastId = 0;
            sorted = true;
        }
        // Moves every record of `from` here; a whole list when this one is empty.
        void Absorb(List& from);
    };

    // Routines waiting for a moment on one clock, earliest first. Stopped routines stay in the
    // heap until they come up or the next Collect.
    class TimedQueue {
    public:
        void Push(Slot* slot, double at);
        // Moves the routines due by `now` that queued before `frame` into `due`.
        void TakeDue(double now, std::int64_t frame, List& due);
        void DropFinished();

    private:
        struct Entry {
            Slot* slot;
            double at;
        };
        std::vector<Entry> heap_;
        std::vector<Entry> held_;  // due, but queued in this frame
    };

    // Runs the routine to its next wait and files it under that wait. The caller keeps the
    // slot alive: a batch, the routine's own call, or a lock on its record.
    void Resume(Slot& slot);
    // Resume without its checks, for a walk that has made them.
    void Run(Slot& slot);
    void File(Slot& slot);
    void Finish(Slot& slot);
    static void ReportError(const Slot& slot, std::exception_ptr error);
    // The list a routine waiting on `kind` sits in.
    List& ListOf(WaitKind kind);
    // Resumes the routines of `batch` that `due` accepts, in start order; the others go back to
    // their lists, the ended ones are dropped.
    template <class Pred>
    void ResumeDue(List& batch, Pred due);

    World& world_;
    std::vector<std::shared_ptr<RoutineState>> routines_;  // in start order; each has its slot
    TimedQueue seconds_;
    TimedQueue realSeconds_;
    List nextFrame_;
    List until_;
    List fixedUpdate_;
    List endOfFrame_;
    // A routine resumed in a walk may start another (stopping its owner's routines, say): one
    // batch per nesting depth, kept for reuse.
    class BatchLease;
    std::deque<List> batches_;
    std::size_t depth_ = 0;
    std::size_t ended_ = 0;  // since the last Collect
    std::uint64_t nextId_ = 0;
};

}  // namespace engine
