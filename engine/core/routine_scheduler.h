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

    // Used by the waits.
    void Queue(RoutineState& state, WaitKind kind, double seconds, std::function<bool()> cond);
    bool StartNested(RoutineState& parent, Routine::Handle child);
    bool AwaitRoutine(RoutineState& parent, const std::shared_ptr<RoutineState>& child);

private:
    using List = std::vector<std::shared_ptr<RoutineState>>;

    // Routines waiting for a moment on one clock, earliest first. Stopped routines stay in the
    // heap until they come up or, once they are most of it, a purge.
    class TimedQueue {
    public:
        void Push(std::shared_ptr<RoutineState> state, double at);
        // Moves the routines due by `now` that queued before `frame` into `due`.
        void TakeDue(double now, std::int64_t frame, List& due);
        void NoteStopped();

    private:
        struct Entry {
            std::shared_ptr<RoutineState> state;
            double at = 0.0;
        };
        std::vector<Entry> heap_;
        std::vector<Entry> held_;  // due, but queued in this frame
        std::size_t stopped_ = 0;
    };

    // Runs the routine to its next wait and files it under that wait. The scheduler's lists hold
    // the routines they wait for; passing the reference along keeps a resume free of count updates.
    void Resume(std::shared_ptr<RoutineState> state);
    void File(std::shared_ptr<RoutineState> state);
    void Finish(const std::shared_ptr<RoutineState>& state);
    // Moves the routines of `list` that `due` accepts into `out`, drops ended ones, keeps the rest.
    template <class Pred>
    static void Take(List& list, List& out, Pred due);
    // Resumes `due` in start order.
    void ResumeDue(List& due);

    World& world_;
    List routines_;  // in start order
    TimedQueue seconds_;
    TimedQueue realSeconds_;
    List nextFrame_;
    List until_;
    List fixedUpdate_;
    List endOfFrame_;
    // A routine resumed in a walk may start another (stopping its owner's routines, say): one
    // buffer per nesting depth, kept for reuse.
    class BatchLease;
    std::deque<List> batches_;
    std::size_t depth_ = 0;
    std::size_t ended_ = 0;  // since the last Collect
    std::uint64_t nextId_ = 0;
};

}  // namespace engine
