// Callbacks that destroy, stop, reparent or create while the world is in the middle of walking
// its lists. Each case once read freed memory or ran a callback twice; run them under the
// sanitizers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/debug.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/scratch_pool.h"
#include "engine/core/world.h"
#include "engine/testing/test_world.h"

namespace engine {
namespace {

std::vector<std::string> calls;

class Noted : public Behaviour {
public:
    void OnDisable() override { calls.push_back(Name() + ".OnDisable"); }
    void OnDestroy() override { calls.push_back(Name() + ".OnDestroy"); }
};

using Calls = std::vector<std::string>;

struct Reentrancy : ::testing::Test {
    void SetUp() override { calls.clear(); }
    TestWorld world;
    GameObject* Child(GameObject* parent, const char* name) {
        GameObject* go = world.Spawn(name);
        go->transform().SetParent(&parent->transform());
        return go;
    }
};

TEST_F(Reentrancy, OnDestroyRunsOnceWhenPartsAndTheirObjectGoInOneFrame) {
    GameObject* p = world.Spawn("P");
    GameObject* c = Child(p, "C");
    c->AddComponent<Noted>();
    auto* own = p->AddComponent<Noted>();
    Object::Destroy(c);
    Object::Destroy(own);
    Object::Destroy(p);
    world.StepFrames(1);
    EXPECT_EQ(calls, (Calls{"C.OnDisable", "P.OnDisable", "C.OnDestroy", "P.OnDestroy"}));
}

class DestroysParent : public Behaviour {
public:
    void OnDestroy() override { Object::Destroy(&transform().Parent()->gameObject()); }
};

class ReleasesHeld : public Behaviour {
public:
    Transform* held = nullptr;
    void OnDestroy() override { held->SetParent(nullptr); }
};

TEST_F(Reentrancy, DestructionCallbacksThatReachUpOrLetGo) {
    GameObject* p = world.Spawn("P");
    Child(p, "C")->AddComponent<DestroysParent>();
    Object::Destroy(world.FindObject("P/C"));
    world.StepFrames(1);
    EXPECT_TRUE(world.Objects().empty());

    GameObject* hand = world.Spawn("Hand");
    GameObject* held = Child(hand, "Held");
    hand->AddComponent<ReleasesHeld>()->held = &held->transform();
    Object::Destroy(hand);
    world.StepFrames(1);
    EXPECT_TRUE(world.Objects().empty());
    EXPECT_TRUE(world.SceneData(world.ActiveScene())->roots.empty());
}

class StopsOthers : public Behaviour {
public:
    Behaviour* victim = nullptr;
    Routine Idle() {
        for (;;) co_await WaitForSeconds(100.0f);
    }
    Routine Main() {
        co_await WaitForNextFrame();
        for (int i = 0; i < 64; ++i) StartRoutine(Idle());
        victim->StopAllRoutines();
        Object::Destroy(gameObject());
        co_await WaitForSeconds(100.0f);
    }
};

TEST_F(Reentrancy, RoutinesStoppingRoutinesWhileTheyAreResumed) {
    auto* victim = world.Spawn("V")->AddComponent<StopsOthers>();
    victim->StartRoutine(victim->Idle());
    auto* s = world.Spawn("S")->AddComponent<StopsOthers>();
    s->victim = victim;
    s->StartRoutine(s->Main());
    world.StepFrames(3);
    EXPECT_EQ(world.Routines().Count(), 0u);
}

class AwaitsAnother : public Behaviour {
public:
    RoutineHandle first;
    Routine Long() { co_await WaitForSeconds(10.0f); }
    Routine After() {
        co_await first;
        calls.push_back("after");
    }
};

TEST_F(Reentrancy, AWaitingRoutineDoesNotRunOnWhileItsOwnerGoes) {
    for (bool destroy : {true, false}) {
        auto* w = world.Spawn("W")->AddComponent<AwaitsAnother>();
        w->first = w->StartRoutine(w->Long());
        w->StartRoutine(w->After());
        world.StepFrames(1);
        if (destroy) {
            Object::Destroy(w->gameObject());
        } else {
            w->gameObject().SetActive(false);
        }
        world.StepFrames(1);
        EXPECT_TRUE(calls.empty());
    }
    // Stopping only the awaited routine lets the waiter go on.
    auto* w = world.Spawn("W")->AddComponent<AwaitsAnother>();
    w->first = w->StartRoutine(w->Long());
    w->StartRoutine(w->After());
    w->StopRoutine(w->first);
    EXPECT_EQ(calls, (Calls{"after"}));
}

class Crowds : public Behaviour {
public:
    void OnEnable() override { Add(); }
    void OnDisable() override { transform().SetParent(nullptr); }
    void Add() {
        for (int i = 0; i < 8; ++i)
            world().CreateGameObject("Sib")->transform().SetParent(transform().Parent());
    }
};

TEST_F(Reentrancy, ActivationWalksSurviveCallbacksThatReparent) {
    GameObject* p = world.Spawn("P");
    Child(p, "C");
    Child(p, "D")->AddComponent<Noted>();
    p->SetActive(false);
    world.FindObject("P/C");  // inactive: not found, but still a child
    p->transform().GetChild(0)->gameObject().AddComponent<Crowds>();
    p->SetActive(true);
    EXPECT_EQ(p->transform().ChildCount(), 10);
    calls.clear();
    p->SetActive(false);  // C leaves on its OnDisable; D must still be told
    EXPECT_EQ(calls, (Calls{"D.OnDisable"}));
}

// The log writes into entries it keeps; a sink that logs in turn, deeper than the entries kept,
// must neither change the message the other sinks are still to see nor lose its own.
TEST(LogReentrancy, SinksThatLogInTurnSeeEveryMessageWhole) {
    std::vector<std::string> seen;
    int depth = 0;
    const SubscriptionId echo = Debug::AddSink([&](const LogEntry& e) {
        if (depth < 6) {
            ++depth;
            Debug::Log({"nested ", std::to_string(depth), " of a long enough line"});
        }
        seen.push_back(e.message);
    });
    Debug::Log("outer line, longer than a short string holds");
    Debug::RemoveSink(echo);
    ASSERT_EQ(seen.size(), 7u);
    EXPECT_EQ(seen.front(), "nested 6 of a long enough line");
    EXPECT_EQ(seen[5], "nested 1 of a long enough line");
    EXPECT_EQ(seen.back(), "outer line, longer than a short string holds");
}

// A walk re-entered from its own callback borrows a list of its own, and lists come back with
// their room, so the next walk of the same depth allocates nothing.
TEST(ScratchPool, NestedLeasesGetTheirOwnListsAndKeepTheirRoom) {
    ScratchPool<int> pool;
    const int* outerData = nullptr;
    const int* innerData = nullptr;
    {
        ScratchPool<int>::Lease outer(pool);
        outer->assign(100, 1);
        outerData = outer->data();
        {
            ScratchPool<int>::Lease inner(pool);
            inner->assign(50, 2);
            innerData = inner->data();
            EXPECT_EQ(outer->size(), 100u) << "the inner lease left the outer list alone";
        }
    }
    ScratchPool<int>::Lease again(pool);
    EXPECT_TRUE(again->empty());
    EXPECT_GE(again->capacity(), 50u);
    const int* data = again->data();
    EXPECT_TRUE(data == outerData || data == innerData) << "a returned list is lent again";
}

}  // namespace
}  // namespace engine
