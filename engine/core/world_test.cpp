/*
 * Exercises the world end to end: callback order, destruction, clock, random draws, transforms,
 * events, delayed calls and instance ids. The lifecycle tests work through one shared list:
 * recording behaviours and a recording world system append a line per callback, the fixture
 * empties the list before each test, and each check takes what has gathered since the last take
 * and compares it, mostly as an exact sequence. Frames advance only when a test steps its world,
 * so a check placed before a step sees what happens at once, and one placed after it sees what the
 * frame did.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/world.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/type_registry.h"
#include "engine/testing/test_world.h"

namespace engine {
namespace {

// At namespace scope because behaviours on different objects and a world system all write to it,
// which is what makes their relative order visible. It outlives each test, so whoever reads it
// must also empty it.
std::vector<std::string> calls;

// Records every callback as "<object>.<callback>".
class Recorder : public Behaviour {
public:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Note(const char* what) { calls.push_back(Name() + "." + what); }
};

// Adds no behaviour of its own; it is a separate type only so that it can be registered with
// another execution order than its base.
class Early : public Recorder {};

VEXA_COMPONENT(Recorder, Behaviour) {}
VEXA_COMPONENT(Early, Recorder) {
    // Lower orders run first, so -10 puts this type ahead of the plain recorder, which sets no
    // order.
    type.ExecutionOrder(-10);
}

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { calls.clear(); }
    // Hands over the record and leaves an empty one behind in one step, so the next expectation
    // covers only callbacks made after this call. Calling it without using the result discards
    // setup noise.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
    // At 50 frames a second a frame lasts 0.02 s, equal to the clock's default fixedDeltaTime, so
    // FixedUpdate shows up exactly once in each frame's expected list. Another rate would change
    // those lists.
    TestWorld world{50.0f};  // one fixed step per frame
};

using Calls = std::vector<std::string>;

TEST_F(Lifecycle, CreationStartAndFrameOrder) {
    GameObject* a = world.Spawn("A");
    a->AddComponent<Recorder>();
    EXPECT_EQ(Take(), (Calls{"A.Awake", "A.OnEnable"}));  // before AddComponent returns
    world.StepFrames(1);
    EXPECT_EQ(Take(), (Calls{"A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"}));
}

TEST_F(Lifecycle, ExecutionOrderThenCreationOrder) {
    // The object with the early order is deliberately created second. Its place at the head of
    // every phase can then come only from the execution order, while the two others show that
    // equal orders fall back to creation order.
    world.Spawn("Late")->AddComponent<Recorder>();
    world.Spawn("First")->AddComponent<Early>();
    world.Spawn("Later")->AddComponent<Recorder>();
    world.StepFrames(1);
    // The first frame also holds the Awake, OnEnable and Start entries; dropping it leaves the
    // second frame with the repeating phases alone.
    Take();
    world.StepFrames(1);
    EXPECT_EQ(Take(), (Calls{"First.FixedUpdate", "Late.FixedUpdate", "Later.FixedUpdate",
                             "First.Update", "Late.Update", "Later.Update", "First.LateUpdate",
                             "Late.LateUpdate", "Later.LateUpdate"}));
}

// Made in the middle of a frame, a component waits for the next frame's Start.
class Spawner : public Behaviour {
public:
    void Update() override {
        // No batch is open here, so the child's Awake and OnEnable run inside this Update, before
        // AddComponent returns. The flag keeps later frames from adding more children, whose
        // entries would spoil the second expectation.
        if (!done) world().CreateGameObject("Child")->AddComponent<Recorder>();
        done = true;
    }
    bool done = false;
};

TEST_F(Lifecycle, StartNeverInTheFrameOfCreationMidFrame) {
    world.Spawn("S")->AddComponent<Spawner>();
    world.StepFrames(1);
    EXPECT_EQ(Take(), (Calls{"Child.Awake", "Child.OnEnable"}));
    world.StepFrames(1);
    EXPECT_EQ(Take(),
              (Calls{"Child.Start", "Child.FixedUpdate", "Child.Update", "Child.LateUpdate"}));
}

TEST_F(Lifecycle, DeactivationAndDisabling) {
    GameObject* parent = world.Spawn("P");
    GameObject* child = world.Spawn("C");
    child->transform().SetParent(&parent->transform());
    auto* r = child->AddComponent<Recorder>();
    world.StepFrames(1);
    Take();

    // Only the parent is switched off. The child's recorder is disabled because activity is
    // inherited down the hierarchy, and it gets no frame callbacks until the parent is active
    // again.
    parent->SetActive(false);
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_EQ(Take(), (Calls{"C.OnDisable"}));
    world.StepFrames(1);
    EXPECT_TRUE(Take().empty());
    parent->SetActive(true);
    EXPECT_EQ(Take(), (Calls{"C.OnEnable"}));  // Start is not repeated
    world.StepFrames(1);
    EXPECT_EQ(Take(), (Calls{"C.FixedUpdate", "C.Update", "C.LateUpdate"}));

    r->SetEnabled(false);
    // The repeated call changes nothing, so a single OnDisable is expected: the callback follows a
    // change of state, not each call of the setter.
    r->SetEnabled(false);
    EXPECT_EQ(Take(), (Calls{"C.OnDisable"}));
    world.StepFrames(1);
    EXPECT_TRUE(Take().empty());
}

TEST_F(Lifecycle, InactiveObjectAwakesOnFirstActivation) {
    GameObject* go = world.Spawn("I");
    go->SetActive(false);
    // On an inactive object even Awake is held back, unlike the case of a disabled component on an
    // active object, which the next test covers.
    go->AddComponent<Recorder>();
    EXPECT_TRUE(Take().empty());
    go->SetActive(true);
    EXPECT_EQ(Take(), (Calls{"I.Awake", "I.OnEnable"}));
}

TEST_F(Lifecycle, DisabledComponentGetsAwakeButStartWaitsForEnable) {
    GameObject* go = world.Spawn("D");
    // The batch postpones Awake and OnEnable until EndBatch. Without it AddComponent would run
    // both at once, before SetEnabled(false) could take effect, and OnEnable would be recorded.
    world.BeginBatch();
    auto* r = go->AddComponent<Recorder>();
    r->SetEnabled(false);
    world.EndBatch();
    EXPECT_EQ(Take(), (Calls{"D.Awake"}));
    world.StepFrames(2);
    EXPECT_TRUE(Take().empty());
    // OnEnable comes from this call itself; Start waits for the next frame and runs there ahead of
    // FixedUpdate, even though Awake happened several steps earlier.
    r->SetEnabled(true);
    world.StepFrames(1);
    EXPECT_EQ(Take(),
              (Calls{"D.OnEnable", "D.Start", "D.FixedUpdate", "D.Update", "D.LateUpdate"}));
}

TEST_F(Lifecycle, DestroyIsImmediateForLookupsAndSweptAtFrameEnd) {
    GameObject* parent = world.Spawn("P");
    GameObject* child = world.Spawn("C");
    child->transform().SetParent(&parent->transform());
    auto* r = child->AddComponent<Recorder>();
    Ref<Recorder> ref(r);
    Ref<GameObject> childRef(child);
    world.StepFrames(1);
    Take();

    // Destroying the parent marks the whole branch, so the references to the child and its
    // component read as unset at once. The memory stays until the sweep at the end of the next
    // stepped frame, which is also where OnDisable and OnDestroy run.
    Object::Destroy(parent);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_TRUE(ref.WasDestroyed());
    EXPECT_THROW(ref->Enabled(), MissingReferenceError);
    EXPECT_EQ(world.FindObject("C"), nullptr);
    EXPECT_EQ(world.FindObjectOfType<Recorder>(true), nullptr);
    EXPECT_TRUE(Take().empty());  // callbacks follow in the sweep

    world.StepFrames(1);
    EXPECT_EQ(Take(), (Calls{"C.OnDisable", "C.OnDestroy"}));
    // Destruction does not reset a raw pointer variable, unlike the two Refs above. The pointer is
    // only compared here; the object behind it went in the sweep.
    EXPECT_EQ(parent == nullptr, false);
    EXPECT_EQ(world.Objects().size(), 0u);
}

TEST_F(Lifecycle, DelayedDestroyUsesGameTime) {
    GameObject* go = world.Spawn("T");
    Ref<GameObject> ref(go);
    Object::Destroy(go, 0.1f);
    world.StepFrames(4);  // 0.08 s
    EXPECT_TRUE(ref);
    Time::SetTimeScale(0.0f);
    world.StepFrames(10);
    EXPECT_TRUE(ref);  // paused time does not count
    Time::SetTimeScale(1.0f);
    // Four frames gave 0.08 s and the ten paused ones added nothing, so this fifth counted frame
    // reaches 0.10 s. The clock's kEpsilon matters here, since the sum of float steps may fall
    // just short of 0.1.
    world.StepFrames(1);
    EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, DestroyingAComponentLeavesItsObject) {
    GameObject* go = world.Spawn("X");
    auto* r = go->AddComponent<Recorder>();
    world.StepFrames(1);
    Take();
    Object::Destroy(r);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    world.StepFrames(1);
    EXPECT_EQ(Take(), (Calls{"X.OnDisable", "X.OnDestroy"}));
    EXPECT_EQ(go->Components().size(), 1u);  // the Transform
}

// A throwing callback is logged; the rest of the frame goes on.
class Thrower : public Behaviour {
public:
    void Update() override { throw std::runtime_error("boom"); }
};

TEST_F(Lifecycle, ExceptionsAreLoggedNotPropagated) {
    // Created first, so its exception is thrown before the other object's Update. Finding that
    // object's LateUpdate last in the record shows that both the rest of the phase and the later
    // phases still ran.
    world.Spawn("Bad")->AddComponent<Thrower>();
    world.Spawn("Good")->AddComponent<Recorder>();
    world.StepFrames(1);
    EXPECT_TRUE(world.Logged("boom"));
    EXPECT_EQ(Take().back(), "Good.LateUpdate");
}

// Notes the late phases of the frame: its own callbacks, an end-of-frame routine and focus.
class LateRecorder : public Recorder {
public:
    // Replaces the recording Start, so no Start entry appears for this type; the routine begun
    // here runs on across frames.
    void Start() override { StartRoutine(AtEndOfFrames()); }
    void OnGUI() override { Note("OnGUI"); }
    void OnApplicationFocus(bool focused) override { Note(focused ? "Focus" : "Blur"); }

private:
    Routine AtEndOfFrames() {
        while (true) {
            // Suspends the routine until the end of the frame, which gives one note per frame. The
            // loop has no other way to yield, so without this wait it would never return control
            // to the world.
            co_await WaitForEndOfFrame{};
            Note("EndOfFrame");
        }
    }
};
VEXA_COMPONENT(LateRecorder, Recorder) {}

// The before-render notice, as a world system sees it.
class RenderNotice final : public WorldSystem {
public:
    using WorldSystem::WorldSystem;
    void OnBeforeRender() override { calls.push_back("BeforeRender"); }
};

TEST_F(Lifecycle, OnGUIRunsOnceAFrameBetweenBeforeRenderAndTheEndOfFrame) {
    // Called for its side effect: the first request for a system type creates it and adds it to
    // the world, and the returned reference is not needed.
    world.System<RenderNotice>();
    world.Spawn("G")->AddComponent<LateRecorder>();
    world.StepFrames(1);
    Take();
    world.StepFrames(2);
    const Calls frame = {"G.FixedUpdate", "G.Update", "G.LateUpdate",
                         "BeforeRender",  "G.OnGUI",  "G.EndOfFrame"};
    Calls twice = frame;
    twice.insert(twice.end(), frame.begin(), frame.end());
    EXPECT_EQ(Take(), twice);

    // Done between frames, so OnDisable is recorded before anything of the next frame. Disabling
    // stops the frame callbacks but leaves the routine running, hence the EndOfFrame entry that
    // remains.
    world.FindObject("G")->GetComponent<LateRecorder>()->SetEnabled(false);
    world.StepFrames(1);
    EXPECT_EQ(Take(), (Calls{"G.OnDisable", "BeforeRender", "G.EndOfFrame"}))
        << "a disabled behaviour gets no OnGUI; its routine goes on";
}

TEST_F(Lifecycle, TheFocusFlagTellsBehavioursOnlyWhenItChanges) {
    world.Spawn("G")->AddComponent<LateRecorder>();
    Take();
    EXPECT_TRUE(Application::IsFocused()) << "a world starts focused";
    world.SetFocused(true);
    EXPECT_EQ(Take(), Calls{});
    world.SetFocused(false);
    world.SetFocused(false);
    EXPECT_FALSE(Application::IsFocused());
    EXPECT_FALSE(world.Focused());
    EXPECT_EQ(Take(), Calls{"G.Blur"});
    world.SetFocused(true);
    EXPECT_TRUE(Application::IsFocused());
    EXPECT_EQ(Take(), Calls{"G.Focus"});
}

TEST(Time, FixedStepsFollowScaledTimeAndStopWhenPaused) {
    TestWorld world(72.0f);
    // One second at 72 frames a second holds 50 fixed steps of 0.02 s. A frame lasts about 0.0139
    // s, less than a step, so some frames run no fixed step and the remainder carries over.
    world.StepSeconds(1.0f);
    EXPECT_EQ(world.Clock().fixedStepCount, 50);
    Time::SetTimeScale(0.0f);
    world.StepFrames(10);
    EXPECT_EQ(world.Clock().fixedStepCount, 50);
    EXPECT_EQ(Time::DeltaTime(), 0.0f);
    EXPECT_GT(Time::UnscaledDeltaTime(), 0.0f);
    Time::SetTimeScale(1.0f);
    world.Step(10.0f);  // a long hitch is capped at maximumDeltaTime
    EXPECT_NEAR(Time::DeltaTime(), 1.0f / 3.0f, 1e-6f);
}

TEST(Time, TheFixedStepStaysWithinItsBoundsAndPhysicsKeepsStepping) {
    TestWorld world(72.0f);
    const float inf = std::numeric_limits<float>::infinity();
    // Each pair is the value set and the value expected back: one inside the range, both bounds
    // themselves, then values beyond each bound including the infinities.
    const std::pair<float, float> cases[] = {
        {0.01f, 0.01f},
        {Time::kMaxFixedDeltaTime, Time::kMaxFixedDeltaTime},
        {1.5f, Time::kMaxFixedDeltaTime},
        {inf, Time::kMaxFixedDeltaTime},
        {Time::kMinFixedDeltaTime, Time::kMinFixedDeltaTime},
        {1e-9f, Time::kMinFixedDeltaTime},
        {0.0f, Time::kMinFixedDeltaTime},
        {-inf, Time::kMinFixedDeltaTime},
    };
    for (auto [set, expected] : cases) {
        Time::SetFixedDeltaTime(set);
        EXPECT_EQ(Time::FixedDeltaTime(), expected) << set;
    }
    Time::SetFixedDeltaTime(0.05f);
    Time::SetFixedDeltaTime(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(Time::FixedDeltaTime(), 0.05f) << "NaN leaves the step alone";

    // Infinity is clamped to the 1 s ceiling, so two seconds of frames must give exactly two
    // steps. No frame has been stepped before this, so no leftover time can add to the count.
    Time::SetFixedDeltaTime(inf);
    const auto before = world.Clock().fixedStepCount;
    world.StepSeconds(2.0f);
    EXPECT_EQ(world.Clock().fixedStepCount - before, 2);
}

TEST(RandomDraws, SeededRangesAndEnds) {
    RandomGenerator a(7), b(7);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.NextU32(), b.NextU32());
    bool sawTop = false;
    for (int i = 0; i < 20000; ++i) {
        // The integer range leaves out its upper end, giving 0, 1 or 2, while the float range may
        // return its upper end. Seeing a 2 at least once guards against a draw that stops one
        // short. An empty range such as (5, 5) returns its lower bound.
        const int v = a.Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        const float f = a.Range(1.0f, 2.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
        sawTop |= v == 2;
    }
    EXPECT_TRUE(sawTop);
    EXPECT_EQ(a.Range(5, 5), 5);
    EXPECT_LE(a.InsideUnitSphere().Magnitude(), 1.0f);
    EXPECT_NEAR(a.OnUnitSphere().Magnitude(), 1.0f, 1e-5f);
}

TEST(Transforms, HierarchyAndSpaces) {
    TestWorld world;
    GameObject* parent = world.Spawn("P");
    GameObject* child = world.Spawn("C");
    parent->transform().SetPosition({1, 2, 3});
    parent->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    parent->transform().SetLocalScale({2, 2, 2});

    child->transform().SetPosition({0, 0, 0});
    child->transform().SetParent(&parent->transform());  // keeps its world pose
    EXPECT_EQ(child->transform().Position(), Vector3(0, 0, 0));
    // Keeping the world scale of 1 under a parent scaled by 2 needs a local scale of 0.5.
    EXPECT_NEAR(child->transform().LocalScale().x, 0.5f, 1e-6f);

    // Detaching keeps the world pose, so the local position is the origin again. Attaching with
    // false then keeps that local origin, which lands on the parent's own position, (1, 2, 3).
    child->transform().SetParent(nullptr);
    child->transform().SetParent(&parent->transform(), false);  // keeps its local pose
    EXPECT_EQ(child->transform().LocalPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(child->transform().Position(), Vector3(1, 2, 3));

    // Worked through: (0, 0, 1) scaled by 2 is (0, 0, 2), turned 90 degrees about Y it is (2, 0,
    // 0), and adding the parent's (1, 2, 3) gives (3, 2, 3). Below, TransformDirection applies the
    // rotation alone, TransformVector adds the scale, and InverseTransformPoint undoes all three.
    child->transform().SetLocalPosition({0, 0, 1});
    // Forward of a parent turned 90 degrees about Y is +X; scaled by 2.
    EXPECT_EQ(child->transform().Position(), Vector3(3, 2, 3));
    EXPECT_EQ(parent->transform().TransformDirection(Vector3::forward), Vector3::right);
    EXPECT_EQ(parent->transform().TransformVector(Vector3::forward), Vector3(2, 0, 0));
    EXPECT_EQ(parent->transform().InverseTransformPoint({3, 2, 3}), Vector3(0, 0, 1));

    EXPECT_EQ(parent->transform().Find("C"), &child->transform());
    EXPECT_EQ(world.FindObject("P/C"), child);
    EXPECT_TRUE(child->transform().IsChildOf(parent->transform()));
    EXPECT_EQ(child->transform().Path(), "P/C");

    // Versions move when anything above changes.
    const auto version = child->transform().Version();
    parent->transform().Translate({0, 1, 0}, Space::World);
    EXPECT_GT(child->transform().Version(), version);

    GameObject* second = world.Spawn("C2");
    second->transform().SetParent(&parent->transform());
    second->transform().SetAsFirstSibling();
    EXPECT_EQ(parent->transform().GetChild(0), &second->transform());
    EXPECT_EQ(child->transform().GetSiblingIndex(), 1);

    // No cycles.
    parent->transform().SetParent(&child->transform());
    // The request to hang the parent under its own child is refused and the parent stays a root.
    EXPECT_EQ(parent->transform().Parent(), nullptr);

    // An all-zero rotation never reaches the pose.
    child->transform().SetLocalRotation(Quaternion{0, 0, 0, 0});
    EXPECT_EQ(child->transform().LocalRotation(), Quaternion::identity);
}

TEST(Transforms, LookAtAndRotate) {
    TestWorld world;
    Transform& t = world.Spawn("L")->transform();
    t.LookAt(Vector3{5, 0, 0});
    EXPECT_EQ(t.Forward(), Vector3::right);
    t.SetRotation(Quaternion::identity);
    t.Rotate({0, 90, 0});
    EXPECT_EQ(t.Forward(), Vector3::right);
    // The turns add up: Rotate took forward from +Z to +X, and another 90 degrees about Y takes it
    // to -Z.
    t.RotateAround(Vector3::zero, Vector3::up, 90.0f);
    EXPECT_EQ(t.Forward(), Vector3::back);
}

TEST(Transforms, AWatchListHoldsEachChangedTransformOnceUntilTaken) {
    TestWorld world;
    GameObject* parent = world.Spawn("P");  // not watched: its writes reach the watched child
    GameObject* child = world.Spawn("C");
    GameObject* still = world.Spawn("S");
    GameObject* doomed = world.Spawn("D");
    child->transform().SetParent(&parent->transform());
    std::vector<Transform*> changed;
    {
        // The inner scope ends the watch list before the world and its transforms go, so that the
        // writes after the scope can check that no transform still refers to it.
        TransformChanges watch;
        for (GameObject* go : {child, still, doomed}) watch.Watch(go->transform());
        watch.TakeChanged(changed);
        EXPECT_EQ(changed.size(), 3u) << "newly watched transforms are looked at once";
        // Taking empties the list and also replaces what the output vector held, so a second take
        // with no write in between leaves it empty.
        watch.TakeChanged(changed);
        EXPECT_TRUE(changed.empty());

        // Written again and again, and while already dirty: listed once, and again after a take.
        for (int round = 0; round < 2; ++round) {
            // Only the parent and the child are written, so the other two watched transforms must
            // stay out of the list. The later parent write wins: the child ends at (2, 1, 0) in
            // the first round and (3, 1, 0) in the second.
            parent->transform().SetPosition({1.0f + round, 0, 0});
            parent->transform().SetPosition({2.0f + round, 0, 0});
            child->transform().SetLocalPosition({0, 1, 0});
            watch.TakeChanged(changed);
            EXPECT_EQ(changed, std::vector<Transform*>{&child->transform()});
            EXPECT_EQ(child->transform().Position(), Vector3(2.0f + round, 1, 0));
        }
        // Taking brings the transform up to date, so a write above it still walks down to it
        // even though nobody read it in between.
        parent->transform().SetPosition({9, 0, 0});
        watch.TakeChanged(changed);
        parent->transform().SetPosition({8, 0, 0});
        watch.TakeChanged(changed);
        EXPECT_EQ(changed, std::vector<Transform*>{&child->transform()});

        // A transform freed while listed leaves the list.
        doomed->transform().SetPosition({0, 0, 1});
        Object::Destroy(doomed);
        world.StepFrames(1);
        watch.TakeChanged(changed);
        EXPECT_TRUE(changed.empty());
    }
    // The list went first: its transforms no longer point at it.
    child->transform().SetPosition({0, 0, 3});
    still->transform().SetPosition({0, 0, 3});
}

TEST(Events, OwnerBoundAndSafeDuringDispatch) {
    TestWorld world;
    Event<int> event;
    GameObject* owner = world.Spawn("Owner");
    int total = 0;
    SubscriptionId second = 0;
    event.Subscribe(owner, [&](int v) { total += v; });
    const SubscriptionId first = event.Subscribe([&](int v) {
        total += 10 * v;
        // Captured by reference on purpose: the id is assigned only after this handler has been
        // subscribed, and the handler must see the later value when it runs.
        event.Unsubscribe(second);                          // removed: not called this time
        event.Subscribe([&](int x) { total += 100 * x; });  // added: called from the next dispatch
    });
    second = event.Subscribe([&](int v) { total += 1000 * v; });
    // The owner's handler adds 1 and this one's neighbour adds 10. The 1000 is missing because its
    // handler was removed during the dispatch, and the 100 because its handler was added during
    // it, so the total is 11.
    event.Invoke(1);
    EXPECT_EQ(total, 11);
    event.Unsubscribe(first);
    // No frame is stepped after this: the owner's handler must fall silent as soon as the owner is
    // marked destroyed. With the first handler gone too, only the one added during dispatch is
    // left, giving 100.
    Object::Destroy(owner);
    total = 0;
    event.Invoke(1);
    EXPECT_EQ(total, 100);
    EXPECT_EQ(event.Count(), 1);
}

class Counter : public Behaviour {
public:
    int ticks = 0;
    void Tick() { ++ticks; }
};

TEST(Invokes, DelayedRepeatingAndCancelled) {
    TestWorld world(100.0f);
    auto* c = world.Spawn("C")->AddComponent<Counter>();
    // At 100 frames a second the single call is due at 0.05 s and the repeating one at 0.1 s, then
    // every 0.1 s. The checks therefore fall at 0.04, 0.06, 0.11 and 0.21 s, with 0, 1, 2 and 3
    // ticks.
    c->Invoke(&Counter::Tick, 0.05f);
    c->InvokeRepeating(&Counter::Tick, 0.1f, 0.1f);
    EXPECT_TRUE(c->IsInvoking(&Counter::Tick));
    world.StepFrames(4);
    EXPECT_EQ(c->ticks, 0);
    world.StepFrames(2);
    EXPECT_EQ(c->ticks, 1);
    world.StepFrames(5);  // 0.11 s
    EXPECT_EQ(c->ticks, 2);
    world.StepFrames(10);
    EXPECT_EQ(c->ticks, 3);
    c->CancelInvoke(&Counter::Tick);
    EXPECT_FALSE(c->IsInvoking());
    world.StepFrames(30);
    EXPECT_EQ(c->ticks, 3);

    c->Invoke(&Counter::Tick, 0.01f);
    // The call is still pending when its owner goes. The counter is not read afterwards, because
    // the first of the five frames sweeps the component away.
    Object::Destroy(c->gameObject());
    world.StepFrames(5);  // bound to its owner: never runs on a destroyed object
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Names and orders built from instance ids repeat run after run in one process: each world
// numbers what it owns from 1, whatever worlds came before or are current meanwhile.
struct Plain : Behaviour {};

TEST(InstanceIds, EachWorldNumbersItsObjectsFromOneInCreationOrder) {
    // Returns the ids in the order they are handed out: the object takes one, its Transform the
    // next, then the added component, then the second object, which makes 1, 2, 3, 4 in a fresh
    // world.
    const auto ids = [](World& world) {
        GameObject* a = world.CreateGameObject("A");
        Behaviour* b = a->AddComponent<Plain>();
        GameObject* c = world.CreateGameObject("C");
        return std::vector<std::uint64_t>{a->InstanceId(), a->transform().InstanceId(),
                                          b->InstanceId(), c->InstanceId()};
    };
    TestWorld first;
    const std::vector<std::uint64_t> expected{1, 2, 3, 4};
    EXPECT_EQ(ids(first), expected);
    TestWorld second;
    // The ids must come from the world that creates the object, not from the current one; a
    // counter read through the current world would continue the first world's numbers here.
    first.MakeCurrent();  // another world current while the second builds
    EXPECT_EQ(ids(second), expected);
    // Objects no world owns yet never share a number with a world's.
    Plain loose;
    EXPECT_GT(loose.InstanceId(), std::uint64_t{1} << 62);
}

}  // namespace
}  // namespace engine
