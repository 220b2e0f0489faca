#include <gtest/gtest.h>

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
        Mark(Time::InFixedTimeStep() ? "inside" : "after-step");
    }
    Routine EndOfFrame() {
        co_await WaitForEndOfFrame();
        Mark("end");
    }
    Routine Until() {
        co_await WaitUntil([this] { return flag; });
        Mark("end");
    }
    Routine Child() {
        Mark("child");
        co_await WaitForNextFrame();
        Mark("child-end");
    }
    Routine Parent() {
        co_await Child();
        Mark("parent-end");
    }
    Routine Forever() {
        for (;;) {
            Mark("tick");
            co_await WaitForNextFrame();
        }
    }
    Routine StopsItself() {
        Mark("begin");
        StopAllRoutines();
        co_await WaitForNextFrame();
        Mark("never");
    }
};

struct RoutineFixture : ::testing::Test {
    TestWorld world{50.0f};  // 0.02 s frames, one physics step each
    Waiter* w = world.Spawn("W")->AddComponent<Waiter>();
    void SetUp() override { world.StepFrames(1); }  // frame 1 done
};

TEST_F(RoutineFixture, RunsToTheFirstWaitBeforeReturning) {
    auto handle = w->StartRoutine(w->NextFrame());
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
    world.StepFrames(4);
    EXPECT_EQ(w->trace.size(), 1u);
    world.StepFrames(1);
    EXPECT_EQ(w->trace.back(), "end@6");

    w->trace.clear();
    Time::SetTimeScale(0.0f);
    w->StartRoutine(w->Seconds(0.02f));
    w->StartRoutine(w->Realtime(0.05f));
    world.StepFrames(10);
    EXPECT_EQ(w->trace, (std::vector<std::string>{"begin@6", "end@9"}));
    Time::SetTimeScale(1.0f);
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
    w->trace.clear();
    world.StepFrames(1);
    EXPECT_EQ(w->trace.size(), 1u);
    w->StopAllRoutines();
    world.StepFrames(2);
    EXPECT_EQ(w->trace.size(), 1u);

    w->trace.clear();
    auto self = w->StartRoutine(w->StopsItself());
    EXPECT_FALSE(self.Running());
    world.StepFrames(2);
    EXPECT_EQ(w->trace, (std::vector<std::string>{"begin@5"}));
}

TEST_F(RoutineFixture, DeactivationStopsRoutinesDisablingDoesNot) {
    w->StartRoutine(w->Forever());
    w->SetEnabled(false);
    world.StepFrames(2);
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
    EXPECT_FALSE(handle.Running());
    world.StepFrames(3);
    EXPECT_EQ(world.Routines().Count(), 0u);
}

TEST_F(RoutineFixture, StartingOnAnInactiveObjectIsRefused) {
    w->gameObject().SetActive(false);
    EXPECT_FALSE(w->StartRoutine(w->Forever()).Running());
    EXPECT_TRUE(world.Logged("inactive"));
}

}  // namespace
}  // namespace engine
