#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine_memory.h"

namespace engine {

class Behaviour;
class RoutineScheduler;
struct RoutineState;

enum class WaitKind : std::uint8_t {
    None,         // runnable (just started)
    Seconds,      // scaled game time
    RealSeconds,  // unscaled time
    NextFrame,
    FixedUpdate,  // after the next physics step
    EndOfFrame,
    Until,    // a condition holds (checked once a frame after Update)
    Routine,  // another routine ends
};

namespace detail {
struct RoutineSlot;
// A routine's block: its slot, then its coroutine frame.
void* TakeRoutineFrame(std::size_t frameSize);
void GiveRoutineFrame(void* frame, std::size_t frameSize) noexcept;
}  // namespace detail

// A timed routine: a coroutine that the world resumes at the moments it waits for. Write it as a
// member returning Routine and start it with Behaviour::StartRoutine; `co_await` one of the waits
// below, or another Routine (which then runs to its end before this one goes on).
class Routine {
public:
    struct promise_type {
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        static void* operator new(std::size_t size) { return detail::TakeRoutineFrame(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            detail::GiveRoutineFrame(frame, size);
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : handle_(handle) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a routine starts it under the awaiting routine's owner and waits for its end.
    struct Awaiter;
    Awaiter operator co_await() &&;

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Refers to a started routine, for StopRoutine and for waiting on it. Reads as not running once
// the routine ended, was stopped, or its owner went away.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> state) : state_(std::move(state)) {}
    bool Running() const;
    explicit operator bool() const { return Running(); }
    std::shared_ptr<RoutineState> Lock() const { return state_.lock(); }
    void Reset() { state_.reset(); }

    struct Awaiter;
    Awaiter operator co_await() const;

private:
    std::weak_ptr<RoutineState> state_;
};

namespace detail {

// What the scheduler reads and writes on each resume. It sits in the routine's own block, on the
// cache line just before the coroutine frame, so a frame of routines walks one block per routine;
// and it outlives the frame: a routine stopped while it waits stays in its list, read as finished,
// until the next Collect frees the block.
struct alignas(64) RoutineSlot {
    std::uint64_t id = 0;  // start order
    std::int64_t queuedFrame = 0;
    std::int64_t queuedFixedStep = 0;
    double seconds = 0.0;            // the length of a timed wait, counted from when it is filed
    RoutineState* record = nullptr;  // once started
    std::uint32_t blockSize = 0;
    WaitKind wait = WaitKind::None;
    bool running = false;
    bool finished = false;   // ran to its end or was stopped
    bool cancelled = false;  // stopped (also when its owner goes away or inactive); the frame is
                             // destroyed when it is not running
    bool frameAlive = true;
    bool started = false;  // the scheduler frees the block, in its own time

    static RoutineSlot& Of(Routine::Handle h) noexcept {
        return *(static_cast<RoutineSlot*>(h.address()) - 1);
    }
    Routine::Handle Frame() noexcept { return Routine::Handle::from_address(this + 1); }
};
static_assert(sizeof(RoutineSlot) == 64, "a slot is one cache line before its frame");

// Gives back the block of a started routine whose frame is gone.
void FreeRoutineSlot(RoutineSlot& slot) noexcept;

}  // namespace detail

// The scheduler's record of a started routine, shared with the handles to it. It may outlive the
// routine's block: then it reads as finished.
struct RoutineState {
    detail::RoutineSlot* slot = nullptr;  // null once the block is given back
    RoutineScheduler* scheduler = nullptr;
    Ref<Behaviour> owner;
    std::function<bool()> condition;
    std::vector<std::weak_ptr<RoutineState>> waiters;  // routines awaiting this one's end
    std::weak_ptr<RoutineState> self;

    bool Finished() const { return !slot || slot->finished; }
};

// --- the waits -------------------------------------------------------------------------------

// A wait only notes its kind on the routine; the scheduler files the routine once it suspended.

namespace detail {
// Starts `routine` under the awaiting routine's owner; returns false when it ended at once.
bool StartNested(RoutineSlot& parent, Routine::Handle routine);
bool AwaitRoutine(RoutineSlot& parent, const std::shared_ptr<RoutineState>& child);

template <WaitKind K>
struct SimpleWait {
    double seconds = 0.0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        RoutineSlot& slot = RoutineSlot::Of(h);
        slot.wait = K;
        if constexpr (K == WaitKind::Seconds || K == WaitKind::RealSeconds) slot.seconds = seconds;
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Waits this many seconds of game time (scaled; frozen while the time scale is 0).
struct WaitForSeconds : detail::SimpleWait<WaitKind::Seconds> {
    explicit WaitForSeconds(float s) { seconds = s; }
};
// Waits this many seconds of unscaled time.
struct WaitForSecondsRealtime : detail::SimpleWait<WaitKind::RealSeconds> {
    explicit WaitForSecondsRealtime(float s) { seconds = s; }
};
// Waits until the next frame's Update has run.
struct WaitForNextFrame : detail::SimpleWait<WaitKind::NextFrame> {};
// Waits until after the next physics step.
struct WaitForFixedUpdate : detail::SimpleWait<WaitKind::FixedUpdate> {};
// Waits until the end of the current frame, after LateUpdate and the GUI pass.
struct WaitForEndOfFrame : detail::SimpleWait<WaitKind::EndOfFrame> {};

// Waits until the condition holds; checked once a frame after Update, from the next frame on.
struct WaitUntil {
    std::function<bool()> condition;
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        detail::RoutineSlot& slot = detail::RoutineSlot::Of(h);
        slot.wait = WaitKind::Until;
        slot.record->condition = std::move(condition);
    }
    void await_resume() const noexcept {}
};
// Waits while the condition holds.
struct WaitWhile : WaitUntil {
    explicit WaitWhile(std::function<bool()> c) : WaitUntil([c = std::move(c)] { return !c(); }) {}
};

struct Routine::Awaiter {
    Routine::Handle child;
    bool await_ready() const noexcept { return !child; }
    bool await_suspend(Routine::Handle h) {
        return detail::StartNested(detail::RoutineSlot::Of(h), std::exchange(child, {}));
    }
    void await_resume() const noexcept {}
};
inline Routine::Awaiter Routine::operator co_await() && {
    return Awaiter{Release()};
}

struct RoutineHandle::Awaiter {
    std::shared_ptr<RoutineState> child;
    bool await_ready() const noexcept { return !child || child->Finished(); }
    bool await_suspend(Routine::Handle h) {
        return detail::AwaitRoutine(detail::RoutineSlot::Of(h), child);
    }
    void await_resume() const noexcept {}
};
inline RoutineHandle::Awaiter RoutineHandle::operator co_await() const {
    return Awaiter{Lock()};
}

}  // namespace engine
