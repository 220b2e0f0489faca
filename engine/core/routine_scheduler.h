#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "engine/core/routine.h"

namespace engine {

class World;

// Resumes the world's routines at the moments they wait for.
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
    bool Ready(const RoutineState& s) const;
    void Resume(const std::shared_ptr<RoutineState>& state);
    void Finish(const std::shared_ptr<RoutineState>& state);
    template <class Pred>
    void ResumeWhere(Pred pred);

    World& world_;
    std::vector<std::shared_ptr<RoutineState>> routines_;
    // Walks copy the routine list, and a routine resumed in a walk may start another walk
    // (stopping its owner's routines, say): one buffer per nesting depth, kept for reuse.
    using Snapshot = std::vector<std::shared_ptr<RoutineState>>;
    class SnapshotLease;
    std::deque<Snapshot> snapshots_;
    std::size_t depth_ = 0;
    std::uint64_t nextId_ = 0;
};

}  // namespace engine
