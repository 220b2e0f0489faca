/*
 * Drives coroutines through a TestWorld frame by frame and pins down when they resume, in what
 * order, and how they end. The behaviours hold routines that note their progress in a trace, a
 * counter or a flag; a test starts them through their component, steps frames and compares the
 * notes. Frame numbers in the expected values are absolute and follow on from the frame the
 * fixture has already run, so an added StepFrames call shifts the later ones in that test. Endings
 * are checked from two sides: the handle stops running at once, while the scheduler's count falls
 * only after a sweep.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/routine_scheduler.h"
#include "engine/core/world.h"
#include "engine/testing/test_world.h"

namespace engine {
namespace {

// Each routine writes what it saw into `trace`, so one table can pin every wait.
class Waiter : public Behaviour {
public:
    std::vector<std::string> trace;
    bool flag = false;

    // Writes entries such as "end@6": the label, then the frame count at the moment of the call,
    // so one comparison checks both what ran and when.
    void Mark(const std::string& what) {
        trace.push_back(what + "@" + std::to_string(Time::FrameCount()));
    }

    Routine Seconds(float s) {
        Mark("begin");
        co_await WaitForSeconds(s);
        Mark("end");
    }
    Routine Realtime(float s) {
        co_await WaitForSecondsRealtime(s);
        Mark("end");
    }
    Routine NextFrame() {
        Mark("begin");
        co_await WaitForNextFrame();
        Mark("end");
    }
    Routine Fixed() {
        co_await WaitForFixedUpdate();
        // The label depends on the clock's state at the moment of resumption, so a routine resumed
        // while the step is still open shows up as "inside" and fails the test.
        Mark(Time::InFixedTimeStep() ? "inside" : "after-step");
    }
    Routine EndOfFrame() {
        co_await WaitForEndOfFrame();
        Mark("end");
    }
    Routine Until() {
        // The condition reads the component itself at every check, so the component has to outlive
        // the wait.
        co_await WaitUntil([this] { return flag; });
        Mark("end");
    }
    Routine Child() {
        Mark("child");
        co_await WaitForNextFrame();
        Mark("child-end");
    }
    // Awaiting the child runs it to its own first wait; the parent goes on in the frame in which
    // the child ends, with no extra frame between.
    Routine Parent() {
        co_await Child();
        Mark("parent-end");
    }
    // Ticks once when started and once per frame after that, so after n frames the trace holds n +
    // 1 entries.
    Routine Forever() {
        for (;;) {
            Mark("tick");
            co_await WaitForNextFrame();
        }
    }
    Routine StopsItself() {
        Mark("begin");
        // Stops the routine from inside its own body, before it has reached a wait. The body still
        // runs on to the co_await below and must not come back from it.
        StopAllRoutines();
        co_await WaitForNextFrame();
        Mark("never");
    }
};

struct RoutineFixture : ::testing::Test {
    TestWorld world{50.0f};  // 0.02 s frames, one physics step each
    // Initialised from `world`, so it has to stay declared after it.
    Waiter* w = world.Spawn("W")->AddComponent<Waiter>();
    void SetUp() override { world.StepFrames(1); }  // frame 1 done
};

TEST_F(RoutineFixture, RunsToTheFirstWaitBeforeReturning) {
    auto handle = w->StartRoutine(w->NextFrame());
    // No frame has been stepped since SetUp, so the entry can only come from inside StartRoutine.
    EXPECT_EQ(w->trace, (std::vector<std::string>{"begin@1"}));
    EXPECT_TRUE(handle.Running());
    world.StepFrames(1);
    EXPECT_EQ(w->trace.back(), "end@2");
    EXPECT_FALSE(handle.Running());
}

TEST_F(RoutineFixture, EachWaitResumesInTheNextFrameAtItsMoment) {
    struct Case {
        const char* name;
        Routine (*routine)(Waiter&);
        const char* last;  // resumed in the frame after the start
    };
    const Case cases[] = {
        {"fixed update: after the physics step, outside it", [](Waiter& w) { return w.Fixed(); },
         "after-step"},
        {"end of frame", [](Waiter& w) { return w.EndOfFrame(); }, "end"},
        {"nested routine: the parent goes on when the child ends",
         [](Waiter& w) { return w.Parent(); }, "parent-end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one component and one running clock: the trace is emptied and the
        // expected frame worked out afresh for each.
        w->trace.clear();
        const int next = Time::FrameCount() + 1;
        w->StartRoutine(c.routine(*w));
        world.StepFrames(1);
        ASSERT_FALSE(w->trace.empty());
        EXPECT_EQ(w->trace.back(), std::string(c.last) + "@" + std::to_string(next));
    }
}

TEST_F(RoutineFixture, SecondsFollowGameTimeAndRealSecondsDoNot) {
    w->StartRoutine(w->Seconds(0.1f));
    // Started in frame 1, the wait of 0.1 s needs five frames of 0.02 s. After four only 0.08 s
    // have passed and the trace still holds just "begin"; the fifth is frame 6.
    world.StepFrames(4);
    EXPECT_EQ(w->trace.size(), 1u);
    world.StepFrames(1);
    EXPECT_EQ(w->trace.back(), "end@6");

    w->trace.clear();
    Time::SetTimeScale(0.0f);
    w->StartRoutine(w->Seconds(0.02f));
    w->StartRoutine(w->Realtime(0.05f));
    world.StepFrames(10);
    // "begin" comes from Seconds, which stays stuck at scale 0; "end" comes from Realtime, whose
    // 0.05 s are over after three frames of 0.02 s, 6 + 3 = 9.
    EXPECT_EQ(w->trace, (std::vector<std::string>{"begin@6", "end@9"}));
    Time::SetTimeScale(1.0f);
    // The ten frames at scale 0 ended with frame 16 and added nothing to the 0.02 s wait, so a
    // single frame at normal scale completes it.
    world.StepFrames(1);
    EXPECT_EQ(w->trace.back(), "end@17");
}

TEST_F(RoutineFixture, ConditionsAreCheckedEachFrame) {
    w->StartRoutine(w->Until());
    world.StepFrames(3);
    EXPECT_TRUE(w->trace.empty());
    w->flag = true;
    world.StepFrames(1);
    EXPECT_EQ(w->trace, (std::vector<std::string>{"end@5"}));
}

TEST_F(RoutineFixture, StoppingOneAllAndItself) {
    auto a = w->StartRoutine(w->Forever());
    w->StartRoutine(w->Forever());
    world.StepFrames(1);
    w->StopRoutine(a);
    EXPECT_FALSE(a.Running());
    // Both routines have ticked by now; after the clear, one entry per frame means that just the
    // routine that was not stopped is left.
    w->trace.clear();
    world.StepFrames(1);
    EXPECT_EQ(w->trace.size(), 1u);
    w->StopAllRoutines();
    world.StepFrames(2);
    EXPECT_EQ(w->trace.size(), 1u);

    w->trace.clear();
    auto self = w->StartRoutine(w->StopsItself());
    // The stop took effect during StartRoutine, so the handle handed back is already that of an
    // ended routine.
    EXPECT_FALSE(self.Running());
    world.StepFrames(2);
    EXPECT_EQ(w->trace, (std::vector<std::string>{"begin@5"}));
}

TEST_F(RoutineFixture, DeactivationStopsRoutinesDisablingDoesNot) {
    w->StartRoutine(w->Forever());
    w->SetEnabled(false);
    world.StepFrames(2);
    // One tick at the start and one in each of the two frames.
    EXPECT_EQ(w->trace.size(), 3u);  // still ticking while disabled
    w->gameObject().SetActive(false);
    world.StepFrames(2);
    EXPECT_EQ(w->trace.size(), 3u);
    w->gameObject().SetActive(true);
    world.StepFrames(2);
    EXPECT_EQ(w->trace.size(), 3u);  // not restarted
}

TEST_F(RoutineFixture, RoutinesEndWithTheirOwner) {
    auto handle = w->StartRoutine(w->Forever());
    Object::Destroy(w->gameObject());
    // Destroy ends the routine at once, before a frame is stepped; the count below is read later
    // because the record is given back by a sweep.
    EXPECT_FALSE(handle.Running());
    world.StepFrames(3);
    EXPECT_EQ(world.Routines().Count(), 0u);
}

// Routines due in the same phase resume in the order they were started, whatever they waited
// for and whenever they queued their wait.
class Sequenced : public Behaviour {
public:
    std::vector<int>* order = nullptr;
    // The two waits of each case are chosen so that the routines queue their second wait in
    // different phases and in different lists, yet fall due together.
    Routine Run(int n) {
        switch (n) {
            case 1:
                co_await WaitForNextFrame();
                co_await WaitForSeconds(0.02f);
                break;
            case 2:
                co_await WaitForEndOfFrame();
                co_await WaitUntil([] { return true; });
                break;
            case 3:
                co_await WaitForFixedUpdate();
                co_await WaitForNextFrame();
                break;
            default:
                co_await WaitForFixedUpdate();
                co_await WaitForSecondsRealtime(0.02f);
                break;
        }
        order->push_back(n);
    }
};

TEST_F(RoutineFixture, DueRoutinesResumeInStartOrder) {
    // In frame 2, 3 and 4 queue their second wait in the physics step, 1 after Update and 2 at
    // the end of the frame; all four are due after Update in frame 3.
    std::vector<int> order;
    std::vector<Sequenced*> owners;
    for (int n = 1; n <= 4; ++n) {
        owners.push_back(world.Spawn("S")->AddComponent<Sequenced>());
        owners.back()->order = &order;
    }
    for (int n = 1; n <= 4; ++n) owners[n - 1]->StartRoutine(owners[n - 1]->Run(n));
    world.StepFrames(1);
    // Routines 3 and 4 queue their second wait in the physics step, ahead of the phase after
    // Update in the same frame. An empty order shows that a wait does not come due in the frame it
    // was queued in.
    EXPECT_TRUE(order.empty());
    world.StepFrames(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

class FixedStarter : public Behaviour {
public:
    std::vector<std::int64_t>
        steps;  // the step a routine started in, then the one it resumed after
    void FixedUpdate() override {
        // Wait records its first step before StartRoutine returns, so the list is no longer empty
        // at the next step and just one routine is started.
        if (steps.empty()) StartRoutine(Wait());
    }
    Routine Wait() {
        steps.push_back(world().Clock().fixedStepCount);
        co_await WaitForFixedUpdate();
        steps.push_back(world().Clock().fixedStepCount);
    }
};

TEST(RoutineFixedSteps, AWaitQueuedInsideAStepResumesAfterTheNextOne) {
    TestWorld world{25.0f};  // two physics steps a frame
    auto* f = world.Spawn("F")->AddComponent<FixedStarter>();
    world.StepFrames(1);
    // Both entries have to come from this single frame: the routine starts inside the first step
    // and resumes after the second, not after the one it was queued in.
    ASSERT_EQ(f->steps.size(), 2u);
    EXPECT_EQ(f->steps[1], f->steps[0] + 1);
}

// A routine that ends badly, loses its owner or is stopped still ends, and wakes what waits on it.
class Awaited : public Behaviour {
public:
    Routine Throws() {
        co_await WaitForNextFrame();
        throw std::runtime_error("broken routine");
    }
    // 100 s would take 5000 frames of 0.02 s, so within these tests the routine ends only when
    // something ends it.
    Routine Long() { co_await WaitForSeconds(100.0f); }
    Routine BadCondition() {
        co_await WaitUntil([]() -> bool { throw std::runtime_error("broken condition"); });
    }
};
class AwaitsHandle : public Behaviour {
public:
    RoutineHandle target;
    bool woken = false;
    Routine Wait() {
        // The flag below is set only if this wait returns, so a waiter that is never woken leaves
        // it false.
        co_await target;
        woken = true;
    }
};

TEST_F(RoutineFixture, AnEndedRoutineWakesItsWaitersHoweverItEnded) {
    struct Case {
        const char* name;
        Routine (*start)(Awaited&);
        void (*end)(Awaited&, RoutineHandle&);
    };
    const Case cases[] = {
        {"it throws", [](Awaited& a) { return a.Throws(); }, [](Awaited&, RoutineHandle&) {}},
        {"its condition throws", [](Awaited& a) { return a.BadCondition(); },
         [](Awaited&, RoutineHandle&) {}},
        {"its owner is destroyed", [](Awaited& a) { return a.Long(); },
         [](Awaited& a, RoutineHandle&) { Object::Destroy(a.gameObject()); }},
        {"its owner is deactivated", [](Awaited& a) { return a.Long(); },
         [](Awaited& a, RoutineHandle&) { a.gameObject().SetActive(false); }},
        {"it is stopped", [](Awaited& a) { return a.Long(); },
         [](Awaited& a, RoutineHandle& h) { a.StopRoutine(h); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh objects for each case, because some cases destroy or deactivate the owner.
        auto* a = world.Spawn("A")->AddComponent<Awaited>();
        auto* waiter = world.Spawn("B")->AddComponent<AwaitsHandle>();
        RoutineHandle handle = a->StartRoutine(c.start(*a));
        waiter->target = handle;
        waiter->StartRoutine(waiter->Wait());
        // The two throwing cases end by themselves in this frame, which is why their `end` does
        // nothing; the others are still waiting and are ended from outside below.
        world.StepFrames(1);
        c.end(*a, handle);
        world.StepFrames(1);
        // Reads the waiter's own copy of the handle, not the one given to StopRoutine, so the
        // copies must agree that the routine is over.
        EXPECT_FALSE(waiter->target.Running());
        EXPECT_TRUE(waiter->woken);
    }
    EXPECT_TRUE(world.Logged("broken routine"));
    EXPECT_TRUE(world.Logged("broken condition"));
}

// Resumes forever on one kind of wait, counting.
class Looper : public Behaviour {
public:
    static Routine Step() { co_await WaitForNextFrame(); }
    // `resumes` stays a reference inside the suspended routine, so the counter must live until the
    // routine is stopped or ended.
    Routine Loop(int kind, int& resumes) {
        for (;;) {
            switch (kind) {
                case 0:
                    co_await WaitForNextFrame();
                    break;
                case 1:
                    co_await WaitForSeconds(0.01f);
                    break;
                case 2:
                    co_await WaitForSecondsRealtime(0.01f);
                    break;
                case 3:
                    co_await WaitForFixedUpdate();
                    break;
                case 4:
                    co_await WaitForEndOfFrame();
                    break;
                case 5:
                    co_await WaitUntil([] { return true; });
                    break;
                default:
                    // A nested routine: the loop waits for Step to end instead of sitting in a
                    // list for a moment of its own.
                    co_await Step();
                    break;
            }
            ++resumes;
        }
    }
};

// A routine stopped while it waits stays in its wait's list, its frame gone, until the frame's
// sweep: the one beside it goes on, and the stopped one never runs again.
TEST_F(RoutineFixture, StoppedWhileWaitingInAnyList) {
    auto* l = world.Spawn("L")->AddComponent<Looper>();
    for (int kind = 0; kind <= 6; ++kind) {
        SCOPED_TRACE(kind);
        int stoppedRuns = 0, otherRuns = 0;
        RoutineHandle stopped = l->StartRoutine(l->Loop(kind, stoppedRuns));
        RoutineHandle other = l->StartRoutine(l->Loop(kind, otherRuns));
        world.StepFrames(1);
        const int before = stoppedRuns;
        l->StopRoutine(stopped);
        world.StepFrames(3);
        EXPECT_EQ(stoppedRuns, before);
        // Three frames passed since the stop; asking for two more resumes shows the neighbour kept
        // running without tying the test to an exact count.
        EXPECT_GE(otherRuns, before + 2);
        EXPECT_FALSE(stopped.Running());
        // Must happen before the loop body ends, as the routine still refers to `otherRuns`.
        l->StopRoutine(other);
    }
    world.StepFrames(1);
    EXPECT_EQ(world.Routines().Count(), 0u);
}

// A handle outlives its routine's memory: once the sweep gave it back, and once the world is gone,
// it reads as not running, and awaiting it goes on at once.
TEST(RoutineHandles, StaySafeAfterTheRoutineAndItsWorldAreGone) {
    // Declared outside the block so that it outlives the world.
    RoutineHandle lasting;
    {
        TestWorld world{50.0f};
        auto* w = world.Spawn("W")->AddComponent<Waiter>();
        auto* a = world.Spawn("A")->AddComponent<AwaitsHandle>();
        a->target = w->StartRoutine(w->NextFrame());
        world.StepFrames(2);
        EXPECT_FALSE(a->target.Running());
        a->StartRoutine(a->Wait());
        EXPECT_TRUE(a->woken) << "an ended routine is awaited at once";
        // Stopping through a handle whose routine has long ended must be harmless.
        w->StopRoutine(a->target);
        lasting = w->StartRoutine(w->Forever());
        EXPECT_TRUE(lasting.Running());
    }
    EXPECT_FALSE(lasting.Running());
}

// A sweep run from inside a walk must leave the records the walk still holds.
class Sweeper : public Behaviour {
public:
    RoutineHandle victim;
    bool victimRan = false;
    Routine StopsAndSweeps() {
        co_await WaitForNextFrame();
        StopRoutine(victim);
        world().Sweep();
        // Keeps this routine waiting after the sweep; it is the one the test still counts at the
        // end.
        co_await WaitForNextFrame();
    }
    Routine Victim() {
        co_await WaitForNextFrame();
        victimRan = true;
    }
};

TEST_F(RoutineFixture, ASweepInsideAWalkKeepsTheWalksRecords) {
    auto* s = world.Spawn("S")->AddComponent<Sweeper>();
    // Started before the victim, so it resumes first in the shared walk and stops a routine that
    // the walk has yet to reach.
    s->StartRoutine(s->StopsAndSweeps());
    s->victim = s->StartRoutine(s->Victim());
    world.StepFrames(1);
    EXPECT_FALSE(s->victimRan);
    EXPECT_EQ(world.Routines().Count(), 1u);  // the stopped one went in the frame's own sweep
}

TEST_F(RoutineFixture, StartingOnAnInactiveObjectIsRefused) {
    w->gameObject().SetActive(false);
    EXPECT_FALSE(w->StartRoutine(w->Forever()).Running());
    EXPECT_TRUE(world.Logged("inactive"));
}

}  // namespace
}  // namespace engine
