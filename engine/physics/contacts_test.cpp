/*
 * Checks contact callbacks, filtering and contact points by building small worlds, stepping them
 * and comparing what listeners heard with what the rules allow. ContactLog, PointCounter and
 * TriggerTrace record callbacks, while Eater, SwitchOff and Destroyer act in the middle of things
 * to disturb delivery. A test places its objects and listeners first, then steps, then reads the
 * records, since callbacks arrive during stepping. The last tests hold callback timing against
 * exact geometry at two step rates, and compare ContactBook with a plain map.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_contacts.h"
#include "engine/physics/physics_test_support.h"
#include "engine/scene/content.h"
#include "engine/scene/type_registry.h"

namespace engine {
namespace {

using testing::PhysicsTestWorld;

// How far a resting contact may sit in or above the surface.
constexpr float kRestingSlop = 0.01f;

// Writes down every contact callback it hears, by kind and the other side's name.
class ContactLog : public Behaviour {
public:
    // In the order heard, as kind and name in one string. Stays are merely counted, because they
    // come once per step and would drown the list.
    std::vector<std::string> events;
    int triggerStays = 0;
    int collisionStays = 0;
    Collision lastCollision;

    void OnTriggerEnter(Collider& other) override {
        events.push_back("TriggerEnter " + other.Name());
    }
    void OnTriggerStay(Collider&) override { ++triggerStays; }
    void OnTriggerExit(Collider& other) override {
        events.push_back("TriggerExit " + other.Name());
    }
    void OnCollisionEnter(const Collision& c) override {
        // The other object may be missing from a collision; a placeholder keeps the log from
        // reading through an empty reference.
        events.push_back("CollisionEnter " + (c.gameObject ? c.gameObject->Name() : "?"));
        lastCollision = c;
    }
    void OnCollisionStay(const Collision& c) override {
        ++collisionStays;
        // Stays overwrite the enter's record, so a test that wants the impact itself must stop in
        // the step of the enter.
        lastCollision = c;
    }
    void OnCollisionExit(const Collision& c) override {
        events.push_back("CollisionExit " + (c.gameObject ? c.gameObject->Name() : "gone"));
    }
    // Compares the whole string, so objects that share a name are counted together.
    int Count(const std::string& event) const {
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }
};

// The ways an object can take part in contacts. What may be heard depends on the pair of kinds,
// not on one side alone.
enum class Kind { Static, Kinematic, Dynamic, Controller };
// For failure messages. The return after the switch covers a value outside the enumerators.
const char* Name(Kind k) {
    switch (k) {
        case Kind::Static:
            return "Static";
        case Kind::Kinematic:
            return "Kinematic";
        case Kind::Dynamic:
            return "Dynamic";
        case Kind::Controller:
            return "Controller";
    }
    return "";
}

// A unit-sized collider of the given kind, without gravity so pairs stay where they are put.
Collider* Make(PhysicsTestWorld& world, Kind kind, const std::string& name, const Vector3& at,
               bool trigger) {
    GameObject* go = world.Spawn(name);
    go->transform().SetPosition(at);
    Collider* c = nullptr;
    // A height of twice the radius makes the controller one unit across, like the box. The
    // `trigger` argument has no effect on this branch.
    if (kind == Kind::Controller) {
        auto* cc = go->AddComponent<CharacterController>();
        cc->SetHeight(1.0f);
        cc->SetRadius(0.5f);
        c = cc;
    } else {
        c = go->AddComponent<BoxCollider>();
        c->SetIsTrigger(trigger);
    }
    // Static objects get no Rigidbody, and it is this absence that makes them static.
    if (kind == Kind::Kinematic || kind == Kind::Dynamic) {
        auto* rb = go->AddComponent<Rigidbody>();
        rb->SetUseGravity(false);
        rb->SetIsKinematic(kind == Kind::Kinematic);
    }
    go->AddComponent<ContactLog>();
    return c;
}

// Needs a collider whose object carries a ContactLog, as those from Make do; the result is
// dereferenced unchecked.
ContactLog& Log(Collider* c) {
    return *c->GetComponent<ContactLog>();
}

// Tries the kinds in both orders, since the trigger sits on A alone: 4 x 4 pairs with and without
// trigger, less the four with a controller as trigger, make 28 worlds.
TEST(ContactRules, WhichPairsHearWhichCallbacks) {
    const Kind kinds[] = {Kind::Static, Kind::Kinematic, Kind::Dynamic, Kind::Controller};
    for (Kind a : kinds) {
        for (Kind b : kinds) {
            for (bool trigger : {false, true}) {
                if (trigger && a == Kind::Controller) continue;  // controllers are never triggers
                PhysicsTestWorld world;
                Collider* ca = Make(world, a, "A", {0, 0, 0}, trigger);
                // Half-widths of 0.5 at 0.9 apart overlap by 0.1, so the shapes meet from the
                // start without anything having to move.
                Collider* cb = Make(world, b, "B", {0.9f, 0, 0}, false);
                // The first step brings the enter, the second the stay that is checked below.
                world.StepFrames(2);
                // A trigger pair needs one side that isn't static. A solid pair needs a dynamic
                // side, so kinematic against controller, for example, is silent unless A is a
                // trigger.
                const bool anyBody = a != Kind::Static || b != Kind::Static;
                const bool triggerExpected = trigger && anyBody;
                const bool collisionExpected =
                    !trigger && (a == Kind::Dynamic || b == Kind::Dynamic);
                const std::string what =
                    std::string(Name(a)) + (trigger ? " trigger" : "") + " vs " + Name(b);
                EXPECT_EQ(Log(ca).Count("TriggerEnter B"), triggerExpected ? 1 : 0) << what;
                EXPECT_EQ(Log(cb).Count("TriggerEnter A"), triggerExpected ? 1 : 0) << what;
                EXPECT_EQ(Log(ca).Count("CollisionEnter B"), collisionExpected ? 1 : 0) << what;
                EXPECT_EQ(Log(cb).Count("CollisionEnter A"), collisionExpected ? 1 : 0) << what;
                if (triggerExpected) {
                    EXPECT_GE(Log(ca).triggerStays, 1) << what;
                }
            }
        }
    }
}

// Follows one contact through its life: a single enter on landing, one stay for each step at rest,
// and a single exit after parting.
TEST(ContactRules, EnterOnceStayEachStepExitWhenApart) {
    PhysicsTestWorld world;
    world.Floor();
    GameObject* ball = world.Ball("Ball", {0, 1.0f, 0});
    auto& log = *ball->AddComponent<ContactLog>();
    world.StepSeconds(1.0f);
    EXPECT_EQ(log.events, std::vector<std::string>{"CollisionEnter Floor"});
    const int stays = log.collisionStays;
    // The ball has 0.5 m to fall, which takes about 0.32 s. At 50 steps a second that leaves some
    // 34 steps of rest, so 20 is a loose lower bound.
    EXPECT_GT(stays, 20);
    world.StepFrames(10);
    EXPECT_EQ(log.collisionStays, stays + 10) << "one stay per step while resting";
    // Moved by hand between steps: the next step must report the exit and must not add another
    // stay.
    ball->transform().SetPosition({0, 5, 0});
    world.StepFrames(1);
    EXPECT_EQ(log.Count("CollisionExit Floor"), 1);
    EXPECT_EQ(log.collisionStays, stays + 10);
}

// Stops in the very step of the impact and reads the collision from both sides; the floor's
// account must mirror the ball's.
TEST(ContactRules, ACollisionDescribesTheOtherSideAndTheImpact) {
    PhysicsTestWorld world;
    GameObject* floor = world.Floor();
    auto& floorLog = *floor->AddComponent<ContactLog>();
    GameObject* ball = world.Ball("Ball", {0, 2.5f, 0});
    auto& log = *ball->AddComponent<ContactLog>();
    auto* body = ball->GetComponent<Rigidbody>();
    float speedBefore = 0.0f;
    // The frame limit turns a contact that never comes into a failed assertion instead of an
    // endless loop.
    while (log.events.empty() && world.Clock().frameCount < 200) {
        // Read before the step, because the step that reports the enter has already stopped the
        // ball.
        speedBefore = -body->Velocity().y;
        world.StepFrames(1);
    }
    ASSERT_EQ(log.events, std::vector<std::string>{"CollisionEnter Floor"});
    const Collision& c = log.lastCollision;
    EXPECT_EQ(c.collider.Get(), floor->GetComponent<Collider>());
    // The floor has no body, so the ball's collision carries none, while the floor's own record
    // names the ball's body.
    EXPECT_EQ(c.rigidbody.Get(), nullptr);
    EXPECT_EQ(c.transform.Get(), &floor->transform());
    // Positive because it is seen from the ball: falling at about 6.3 m/s after 2 m, it sees the
    // floor come up at that speed.
    EXPECT_NEAR(c.relativeVelocity.y, speedBefore, 0.01f)
        << "the floor closes in at the ball's speed";
    ASSERT_GE(c.contactCount, 1);
    EXPECT_NEAR(c.GetContact(0).normal.y, 1.0f, 1e-3f) << "out of the floor, towards the ball";
    EXPECT_NEAR(c.GetContact(0).point.y, 0.0f, 0.1f);
    // Impulse is mass times change of velocity, so stopping 1 kg at about 6.3 m/s takes about 6.3
    // N s. Half of that is asked for, to leave room for the solver.
    EXPECT_GT(c.impulse.y, 0.5f * speedBefore) << "the floor stopped a 1 kg ball";
    EXPECT_EQ(c.GetContact(0).thisCollider.Get(), ball->GetComponent<Collider>());
    // Valid indices end at contactCount - 1; the count itself must throw and not read past the
    // end.
    EXPECT_THROW(c.GetContact(c.contactCount), std::out_of_range);
    ASSERT_EQ(floorLog.events, std::vector<std::string>{"CollisionEnter Ball"});
    EXPECT_EQ(floorLog.lastCollision.rigidbody.Get(), body);
    // Same contact, opposite sign: the normal points towards the side that hears it, and the
    // impulse is the one that side received.
    EXPECT_NEAR(floorLog.lastCollision.GetContact(0).normal.y, -1.0f, 1e-3f);
    EXPECT_NEAR(floorLog.lastCollision.impulse.y, -c.impulse.y, 1e-3f);
}

// Builds Outer > Body > Foot, with the Rigidbody on Body and the collider on Foot. A contact is
// heard on the collider's object and on the body's object, but no higher.
TEST(ContactReceivers, TheColliderObjectAndItsBodyObjectHearOnlyEnabledBehaviours) {
    PhysicsTestWorld world;
    world.Floor();
    GameObject* outer = world.Spawn("Outer");
    auto& outerLog = *outer->AddComponent<ContactLog>();
    GameObject* body = world.Spawn("Body");
    body->transform().SetParent(&outer->transform());
    body->transform().SetPosition({0, 1, 0});
    body->AddComponent<Rigidbody>();
    auto& bodyLog = *body->AddComponent<ContactLog>();
    auto& mutedLog = *body->AddComponent<ContactLog>();
    // It sits beside a listener that does hear, so the enabled flag is the one thing that can
    // explain its silence.
    mutedLog.SetEnabled(false);
    // The last argument leaves the ball without a body of its own, so its collider joins the one
    // on Body.
    GameObject* foot = world.Ball("Foot", {0, 0.6f, 0}, 0.25f, false);
    foot->transform().SetParent(&body->transform());
    auto& footLog = *foot->AddComponent<ContactLog>();
    world.StepSeconds(1.0f);
    EXPECT_EQ(footLog.Count("CollisionEnter Floor"), 1);
    EXPECT_EQ(bodyLog.Count("CollisionEnter Floor"), 1);
    // Tells a body with several colliders which of its own was touched.
    EXPECT_EQ(footLog.lastCollision.GetContact(0).thisCollider.Get(),
              foot->GetComponent<Collider>());
    EXPECT_TRUE(mutedLog.events.empty());
    EXPECT_TRUE(outerLog.events.empty()) << "objects above the body hear nothing";
}

TEST(ContactReceivers, AListenerAddedWhileTouchingHearsTheContactAtTheNextStep) {
    // Nobody listened while the pair came to rest, so nothing was kept of it; a behaviour added
    // later to the collider's object or to its body's object must still be found.
    for (bool onBody : {false, true}) {
        PhysicsTestWorld world;
        world.Floor();
        GameObject* body = world.Spawn("Body");
        // At a height equal to its radius the foot touches the floor from the start, so the pair
        // is long at rest when the listener arrives.
        body->transform().SetPosition({0, 0.25f, 0});
        body->AddComponent<Rigidbody>();
        GameObject* foot = world.Ball("Foot", {0, 0.25f, 0}, 0.25f, false);
        foot->transform().SetParent(&body->transform());
        world.StepSeconds(0.5f);
        auto& log = *(onBody ? body : foot)->AddComponent<ContactLog>();
        world.StepFrames(1);
        // To a new listener the old touch still begins with an enter; stays follow from the step
        // after.
        EXPECT_EQ(log.events, std::vector<std::string>{"CollisionEnter Floor"}) << onBody;
        world.StepFrames(1);
        EXPECT_EQ(log.collisionStays, 1) << onBody;
    }
}

// One way of ending an overlap. The lambdas in the table capture nothing, which is what lets them
// convert to a plain function pointer.
struct LeaveCase {
    const char* what;
    void (*leave)(GameObject& visitor);
};

// However the visitor goes, the zone must hear one exit at the next step, no stay in that step and
// nothing afterwards.
TEST(ContactRules, LeavingATriggerByAnyMeansReportsExitAtTheNextStep) {
    const LeaveCase cases[] = {
        {"collider disabled", [](GameObject& v) { v.GetComponent<Collider>()->SetEnabled(false); }},
        {"object deactivated", [](GameObject& v) { v.SetActive(false); }},
        {"object destroyed", [](GameObject& v) { Object::Destroy(&v); }},
        {"collider destroyed", [](GameObject& v) { Object::Destroy(v.GetComponent<Collider>()); }},
        {"body destroyed", [](GameObject& v) { Object::Destroy(v.GetComponent<Rigidbody>()); }},
        {"moved out",
         [](GameObject& v) {
             v.transform().SetPosition({0, 50, 0});
         }},
    };
    for (const LeaveCase& c : cases) {
        PhysicsTestWorld world;
        // The zone reaches 2 units each way and the visitor 0.5, so the overlap can't end through
        // a small drift, only through `leave`.
        GameObject* zone = world.Box("Zone", {0, 0, 0}, Vector3::one * 4.0f);
        zone->GetComponent<Collider>()->SetIsTrigger(true);
        auto& zoneLog = *zone->AddComponent<ContactLog>();
        GameObject* visitor = world.Box("Visitor", {0, 0, 0}, Vector3::one, true);
        // Without gravity the visitor stays in the zone until the case acts on it.
        visitor->GetComponent<Rigidbody>()->SetUseGravity(false);
        world.StepFrames(2);
        ASSERT_EQ(zoneLog.events, std::vector<std::string>{"TriggerEnter Visitor"}) << c.what;
        const int stays = zoneLog.triggerStays;
        // Called between two steps, so the world learns of the departure before it next looks for
        // contacts.
        c.leave(*visitor);
        world.StepFrames(1);
        EXPECT_EQ(zoneLog.Count("TriggerExit Visitor"), 1) << c.what;
        EXPECT_EQ(zoneLog.triggerStays, stays) << c.what;
        world.StepFrames(3);
        // Two events in total, the enter and the exit: three more steps must bring neither a
        // second exit nor a new enter.
        EXPECT_EQ(zoneLog.events.size(), 2u) << c.what << ": nothing after the exit";
    }
}

// Destroys another object from Update, when no physics step follows before the frame ends.
class Destroyer : public Behaviour {
public:
    Ref<GameObject> target;
    void Update() override {
        // Update runs again in later frames, so the reference is tested before it is used.
        if (target) Object::Destroy(target.Get());
    }
};

TEST(ContactRules, ADestroyedColliderStillReportsItsExitBeforeItIsFreed) {
    // Physics at 10 Hz, frames at 50 Hz: most frames have no step to carry the exit.
    PhysicsTestWorld world;
    // A step each 0.1 s against a frame each 0.02 s means that about four frames in five pass
    // without physics.
    world.Clock().fixedDeltaTime = 0.1f;
    GameObject* zone = world.Box("Zone", {0, 0, 0}, Vector3::one * 4.0f);
    zone->GetComponent<Collider>()->SetIsTrigger(true);
    auto& zoneLog = *zone->AddComponent<ContactLog>();
    GameObject* visitor = world.Box("Visitor", {0, 0, 0}, Vector3::one, true);
    visitor->GetComponent<Rigidbody>()->SetUseGravity(false);
    world.StepSeconds(0.3f);
    ASSERT_EQ(zoneLog.Count("TriggerEnter Visitor"), 1);
    world.Spawn("Destroyer")->AddComponent<Destroyer>()->target = Ref<GameObject>(visitor);
    // Remembered so that the assertion below can prove no step ran. Had one run, the exit would
    // have come by the ordinary way and the test would show nothing.
    const auto steps = world.Clock().fixedStepCount;
    world.StepFrames(1);
    ASSERT_EQ(world.Clock().fixedStepCount, steps) << "the frame had no physics step";
    EXPECT_EQ(zoneLog.Count("TriggerExit Visitor"), 1) << "delivered at the end of that frame";
}

// A shape that appears inside a trigger counts as entering, although nothing moved across the
// boundary.
TEST(ContactRules, EnablingAColliderInsideAnotherReportsEnter) {
    PhysicsTestWorld world;
    GameObject* zone = world.Box("Zone", {0, 0, 0}, Vector3::one * 4.0f);
    zone->GetComponent<Collider>()->SetIsTrigger(true);
    auto& zoneLog = *zone->AddComponent<ContactLog>();
    GameObject* visitor = world.Box("Visitor", {0, 0, 0}, Vector3::one, true);
    // Kinematic is enough here: a trigger pair needs one side that isn't static, and the visitor
    // then stays put by itself.
    visitor->GetComponent<Rigidbody>()->SetIsKinematic(true);
    // Switched off before the first step, so the zone has no earlier contact to remember.
    visitor->SetActive(false);
    world.StepFrames(3);
    EXPECT_TRUE(zoneLog.events.empty());
    visitor->SetActive(true);
    world.StepFrames(1);
    EXPECT_EQ(zoneLog.events, std::vector<std::string>{"TriggerEnter Visitor"});
    // Off and on again between two steps: the exit and the new enter both arrive.
    visitor->GetComponent<Collider>()->SetEnabled(false);
    visitor->GetComponent<Collider>()->SetEnabled(true);
    world.StepFrames(1);
    // At the step the overlap looks just as before, so a world that compared only the shapes would
    // report a stay. The switch-off has to be remembered for the pair to end and begin again.
    EXPECT_EQ(zoneLog.events,
              (std::vector<std::string>{"TriggerEnter Visitor", "TriggerExit Visitor",
                                        "TriggerEnter Visitor"}));
}

// Runs one falling ball against one floor under different filters. Where the pair is filtered, the
// ball must pass through and its log must stay without an enter.
TEST(ContactFiltering, LayerMatrixAndIgnoredPairsLetShapesPassThrough) {
    struct Case {
        const char* what;
        // Runs once both objects exist and before the first step, so a filter is in place when the
        // shapes first meet.
        void (*setup)(GameObject& ball, GameObject& floor);
        bool collides;
    };
    const Case cases[] = {
        {"default", [](GameObject&, GameObject&) {}, true},
        {"layers ignore each other",
         [](GameObject& ball, GameObject& floor) {
             ball.SetLayer(8);
             floor.SetLayer(9);
             Physics::IgnoreLayerCollision(8, 9);
         },
         false},
        {"other layers unaffected",
         [](GameObject& ball, GameObject& floor) {
             // The ball's layer is part of an ignored pair but the floor's isn't its partner, so 8
             // against 10 must still collide.
             ball.SetLayer(8);
             floor.SetLayer(10);
             Physics::IgnoreLayerCollision(8, 9);
         },
         true},
        {"pair ignored",
         [](GameObject& ball, GameObject& floor) {
             Physics::IgnoreCollision(ball.GetComponent<Collider>(),
                                      floor.GetComponent<Collider>());
         },
         false},
        {"pair ignored, then not",
         [](GameObject& ball, GameObject& floor) {
             Physics::IgnoreCollision(ball.GetComponent<Collider>(),
                                      floor.GetComponent<Collider>());
             // The third argument takes the ignoring back, which must leave the pair as if it had
             // never been ignored.
             Physics::IgnoreCollision(ball.GetComponent<Collider>(), floor.GetComponent<Collider>(),
                                      false);
         },
         true},
    };
    for (const Case& c : cases) {
        PhysicsTestWorld world;
        GameObject* floor = world.Floor();
        GameObject* ball = world.Ball("Ball", {0, 0.6f, 0});
        auto& log = *ball->AddComponent<ContactLog>();
        c.setup(*ball, *floor);
        world.StepSeconds(1.0f);
        // A ball held by the floor rests at 0.5. One that passes through falls about 4.9 m in the
        // second and ends near -4.3, so 0.4 parts the two cases clearly.
        EXPECT_EQ(ball->transform().Position().y > 0.4f, c.collides) << c.what;
        EXPECT_EQ(log.Count("CollisionEnter Floor"), c.collides ? 1 : 0) << c.what;
        // Pairs and layers are asked about separately: a pair kept apart by its layers isn't
        // reported as an ignored pair.
        EXPECT_EQ(Physics::GetIgnoreCollision(ball->GetComponent<Collider>(),
                                              floor->GetComponent<Collider>()),
                  std::string(c.what) == "pair ignored")
            << c.what;
    }
}

// A content folder holding only a project.json.
struct ProjectFolder {
    // Made and removed with the object, so the folder goes even when an assertion returns from the
    // test early.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("vexa-matrix-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    ProjectFolder() { std::filesystem::create_directories(folder); }
    ~ProjectFolder() { std::filesystem::remove_all(folder); }
    // May be called again on the same world: it overwrites the file and sets the folder anew,
    // which is how the tests below change the project midway.
    void Use(World& world, const std::string& project) {
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // the next line has the folder read.
        std::ofstream(folder / "project.json") << project;
        Content::Of(world).SetFolders({folder});
    }
};

// An entry in the matrix is a complete list: naming Body for Fist shuts out the default layer and
// other fists too. Layers without an entry keep meeting each other.
TEST(ContactFiltering, TheProjectsCollisionMatrixKeepsALayerToTheLayersItNames) {
    PhysicsTestWorld world;
    ProjectFolder project;
    project.Use(world, R"({"layers": {"13": "Fist", "14": "Body"},
                           "collisionMatrix": {"Fist": ["Body"]}})");
    // A fist among a body, a bystander on the default layer and another fist.
    GameObject* fist = world.Ball("Fist", {0, 0, 0});
    fist->SetLayer(13);
    fist->GetComponent<Collider>()->SetIsTrigger(true);
    // Kinematic makes the fist the moving side a trigger pair needs, as the three others are plain
    // boxes without bodies.
    fist->GetComponent<Rigidbody>()->SetIsKinematic(true);
    auto* heard = fist->AddComponent<ContactLog>();
    // All three stand 0.4 away and overlap the fist, so what it hears depends on their layers
    // alone.
    for (auto [name, layer] : {std::pair{"Body", 14}, {"Bystander", 0}, {"OtherFist", 13}}) {
        GameObject* other = world.Box(name, {0.4f, 0, 0});
        other->SetLayer(layer);
    }
    world.StepFrames(2);
    EXPECT_EQ(heard->events, std::vector<std::string>{"TriggerEnter Body"});
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(14, 0)) << "layers without an entry meet all";

    // Read again without a matrix, every layer meets every other.
    project.Use(world, R"({"layers": {"13": "Fist", "14": "Body"}})");
    // Nobody has moved. The bystander was overlapping all along, and lifting the filter is enough
    // to bring its enter.
    world.StepFrames(2);
    EXPECT_EQ(heard->Count("TriggerEnter Bystander"), 1);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(13, 13));

    // Three kinds of bad data: a layer name that no layer bears, a misspelt name in the list, and
    // a plain string where a list belongs. Each must throw a DataError and not be skipped in
    // silence.
    for (const char* bad : {R"({"collisionMatrix": {"Fist": ["Default"]}})",
                            R"({"layers": {"13": "Fist"}, "collisionMatrix": {"Fist": ["Bdy"]}})",
                            R"({"collisionMatrix": {"Default": "UI"}})"}) {
        EXPECT_THROW(project.Use(world, bad), DataError) << bad;
    }
}

TEST(ContactFiltering, IgnoringWhileTouchingEndsTheContactAndALayerChangeWaitsForTheStep) {
    PhysicsTestWorld world;
    GameObject* floor = world.Floor();
    GameObject* ball = world.Ball("Ball", {0, 0.5f, 0});
    auto& log = *ball->AddComponent<ContactLog>();
    world.StepSeconds(0.5f);
    ASSERT_EQ(log.Count("CollisionEnter Floor"), 1);
    // The ball is still on layer 0 here, so the contact lasts until the layer change on the next
    // line puts it on the ignored side.
    Physics::IgnoreLayerCollision(0, 12);
    ball->SetLayer(12);
    // Ignoring 0 with 12 must not spill over to a neighbouring layer, and the next line asks in
    // reverse order because the rule has no direction.
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(0, 11));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(12, 0));
    world.StepFrames(1);
    EXPECT_EQ(log.Count("CollisionExit Floor"), 1);
    world.StepSeconds(0.5f);
    // Half a second of free fall is about 1.2 m, which takes the ball from 0.5 to roughly -0.7.
    EXPECT_LT(ball->transform().Position().y, 0.0f) << "it fell through";
    // A destroyed collider can't be ignored.
    Collider* floorCollider = floor->GetComponent<Collider>();
    Object::Destroy(floorCollider);
    // No frame has run since Destroy, so the pointer can still be passed; the call must leave no
    // entry behind.
    Physics::IgnoreCollision(ball->GetComponent<Collider>(), floorCollider);
    EXPECT_FALSE(Physics::GetIgnoreCollision(ball->GetComponent<Collider>(), floorCollider));
}

// Many pairs ignored and let go in a random order, and colliders destroyed among them: the world
// answers for each pair as a plain set of the pairs still ignored does.
TEST(ContactFiltering, IgnoredPairsSurviveGrowthEraseAndDestroyedColliders) {
    // The boxes stand 2 units apart and never touch, so the test is about the record of pairs and
    // not about contacts.
    PhysicsTestWorld world;
    std::vector<Collider*> colliders;
    for (int i = 0; i < 24; ++i)
        colliders.push_back(
            world.Box("B" + std::to_string(i), {2.0f * i, 0, 0})->GetComponent<Collider>());
    // The model: pairs with the smaller index first, so one pair has one entry whichever way round
    // it was named.
    std::set<std::pair<int, int>> expected;
    std::vector<bool> gone(colliders.size(), false);
    // Compares the world with the model for all pairs of living colliders, and asks in both orders
    // because the order must not matter.
    auto check = [&](int round) {
        for (int a = 0; a < 24; ++a) {
            for (int b = a + 1; b < 24; ++b) {
                if (gone[a] || gone[b]) continue;  // swept away: nothing left to ask with
                const bool ignored = expected.contains({a, b});
                ASSERT_EQ(Physics::GetIgnoreCollision(colliders[a], colliders[b]), ignored)
                    << a << "-" << b << " in round " << round;
                ASSERT_EQ(Physics::GetIgnoreCollision(colliders[b], colliders[a]), ignored);
            }
        }
    };
    // A fixed seed, so that a failure comes back in the same round with the same pair.
    std::mt19937 random(26);
    std::uniform_int_distribution<int> pick(0, 23);
    for (int round = 0; round < 6; ++round) {
        // Up to all 276 pairs: well past the room made for 24 colliders.
        for (int op = 0; op < 400; ++op) {
            int a = pick(random), b = pick(random);
            if (a == b || gone[a] || gone[b]) continue;
            if (a > b) std::swap(a, b);
            // About two calls in three ignore and one lets go, so the set grows while entries are
            // still being erased from the middle.
            const bool ignore = random() % 3 != 0;
            // Passed with the larger index first, the reverse of how the model keeps it, so the
            // world has to settle the order itself.
            Physics::IgnoreCollision(colliders[b], colliders[a], ignore);
            if (ignore) {
                expected.insert({a, b});
            } else {
                expected.erase({a, b});
            }
        }
        check(round);
        // At most one collider goes per round, six in all, so at least 18 remain to be asked
        // about.
        const int victim = pick(random);
        if (!gone[victim]) {
            Object::Destroy(colliders[victim]);
            // One frame lets the destroyed collider be swept away, after which its pointer must
            // not be used; `gone` sees to that.
            world.StepFrames(1);
            gone[victim] = true;
        }
        // Run again after the removal: dropping one collider's pairs must not lose or alter those
        // of the others.
        check(round);
    }
}

// Takes apart what it touches, as a pickup or a projectile would.
class Eater : public Behaviour {
public:
    int eaten = 0;
    int exits = 0;
    void OnTriggerEnter(Collider& other) override {
        ++eaten;
        // Destroys in the middle of delivery, while contacts with other crumbs may still be
        // waiting for their turn.
        Object::Destroy(&other.gameObject());
    }
    void OnTriggerExit(Collider& other) override {
        ++exits;
        // The exit comes between the marking and the freeing: the collider is no longer alive, yet
        // its name can be read.
        EXPECT_FALSE(other.Alive()) << "only the eaten leave";
        EXPECT_FALSE(other.Name().empty()) << "and they can still be read";
    }
};

// Switches a collider off as soon as its object hears of a contact, as a killing blow does.
class SwitchOff : public Behaviour {
public:
    // Chooses what the callback turns off: the collider beside it, the one it met, or the whole
    // object with its other listeners.
    enum class What { OwnCollider, OtherCollider, OwnObject };
    What what = What::OwnCollider;
    void OnTriggerEnter(Collider& other) override { Act(other); }
    // The same action serves both kinds of callback, so one behaviour covers triggers and solid
    // contacts.
    void OnCollisionEnter(const Collision& c) override { Act(*c.collider); }

private:
    void Act(Collider& other) {
        if (what == What::OwnCollider) GetComponent<Collider>()->SetEnabled(false);
        if (what == What::OtherCollider) other.SetEnabled(false);
        if (what == What::OwnObject) gameObject().SetActive(false);
    }
};

// A contact found in a step is delivered to both sides, even when the first callback ends it. The
// exit must follow, with no stay between and no second enter.
TEST(ContactRules, AColliderSwitchedOffDuringDeliveryStillHasItsContactsHeardOnBothSides) {
    struct Case {
        const char* name;
        bool trigger;
        SwitchOff::What what;
        int besideHears;  // enters heard by the listener beside the switch, on the first side
    };
    // The last column differs for the object case because deactivating the object silences the log
    // beside the switch. Turning off a collider leaves that log active, so it still hears the
    // enter.
    const Case cases[] = {
        {"own collider, trigger", true, SwitchOff::What::OwnCollider, 1},
        {"other collider, collision", false, SwitchOff::What::OtherCollider, 1},
        {"own object, trigger", true, SwitchOff::What::OwnObject, 0},
    };
    for (const Case& c : cases) {
        PhysicsTestWorld world;
        // Made first, so its side of the pair is delivered first.
        GameObject* first = world.Box("First", {0, 0, 0});
        first->GetComponent<Collider>()->SetIsTrigger(c.trigger);
        // Added before the log on the same object, so the switch acts first and the log shows what
        // is left to hear.
        first->AddComponent<SwitchOff>()->what = c.what;
        auto* beside = first->AddComponent<ContactLog>();
        // The ball's radius and the box's half-height add up to 1, so at 0.95 apart they overlap
        // by 0.05 and meet in the first step.
        GameObject* second = world.Ball("Second", {0, 0.95f, 0}, 0.5f);
        second->GetComponent<Rigidbody>()->SetUseGravity(false);
        auto* heard = second->AddComponent<ContactLog>();
        world.StepFrames(1);
        const std::string enter = c.trigger ? "TriggerEnter First" : "CollisionEnter First";
        const std::string exit = c.trigger ? "TriggerExit First" : "CollisionExit First";
        EXPECT_EQ(heard->Count(enter), 1) << c.name;
        const std::string besideEnter = c.trigger ? "TriggerEnter Second" : "CollisionEnter Second";
        EXPECT_EQ(beside->Count(besideEnter), c.besideHears) << c.name;
        world.StepFrames(3);
        EXPECT_EQ(heard->Count(exit), 1) << c.name;
        // The contact ended in the step in which it began, so there was never a step in which it
        // lasted.
        EXPECT_EQ(heard->triggerStays + heard->collisionStays, 0) << c.name;
        EXPECT_EQ(heard->Count(enter), 1) << c.name;
    }
}

// Four enters arrive together and each callback destroys the object it was told about; none of the
// others may be lost or heard twice.
TEST(ContactRules, CallbacksMayDestroyAndDisableWhatTheyTouch) {
    PhysicsTestWorld world;
    GameObject* zone = world.Box("Zone", {0, 0, 0}, Vector3::one * 6.0f);
    zone->GetComponent<Collider>()->SetIsTrigger(true);
    auto* eater = zone->AddComponent<Eater>();
    for (int i = 0; i < 4; ++i) {
        // The crumbs stand at -1.5, -0.5, 0.5 and 1.5 with radius 0.2, so all lie inside the zone
        // and none touches another.
        GameObject* crumb = world.Ball("Crumb", {static_cast<float>(i) - 1.5f, 0, 0}, 0.2f);
        crumb->GetComponent<Rigidbody>()->SetUseGravity(false);
        // Puts a listener on the destroyed side as well, so delivery has to cope with a receiver
        // that has just been marked.
        crumb->AddComponent<ContactLog>();
    }
    world.StepFrames(3);
    EXPECT_EQ(eater->eaten, 4);
    EXPECT_EQ(eater->exits, 4) << "each exit in the same delivery as its enter";
}

// Two colliders of one body, on different layers, meet the same floor: the keel on layer 9 must
// pass through while the hull on layer 0 holds the body up.
TEST(ContactFiltering, EachColliderOfABodyKeepsItsOwnLayer) {
    PhysicsTestWorld world;
    world.Floor();
    Physics::IgnoreLayerCollision(0, 9);
    GameObject* body = world.Spawn("Body");
    body->transform().SetPosition({0, 3, 0});
    // Without rotation the hull lands flat, so its height at rest can be compared with half its
    // thickness.
    body->AddComponent<Rigidbody>()->SetFreezeRotation(true);
    GameObject* keel = world.Box("Keel", {0, 2, 0}, {0.5f, 1, 0.5f});  // hangs 1 m below the hull
    keel->SetLayer(9);
    keel->transform().SetParent(&body->transform());
    GameObject* hull = world.Box("Hull", {0, 3, 0}, {2, 0.2f, 2});
    hull->transform().SetParent(&body->transform());
    world.StepSeconds(2.0f);
    // The hull is 0.2 thick and rests at 0.1. The keel's centre is then at -0.9, wholly below the
    // surface; a body stopped by its keel would leave the hull at 1.5.
    EXPECT_NEAR(hull->transform().Position().y, 0.1f, 0.02f)
        << "the hull rests; the keel is in the floor";
}

// The body is on Platform and the shapes on its children, so the collision must name the child
// that was struck, not the body's object.
TEST(ContactRules, AMeshChildOfABodyIsTheColliderThatWasHit) {
    // Declared before the world and so destroyed after it: the mesh outlives the collider that is
    // given the bare pointer.
    auto grid = std::shared_ptr<Mesh>(Mesh::CreateGrid(8, 8, 1.0f));
    PhysicsTestWorld world;
    GameObject* platform = world.Spawn("Platform");
    platform->AddComponent<Rigidbody>()->SetIsKinematic(true);
    GameObject* deck = world.Spawn("Deck");
    deck->transform().SetParent(&platform->transform());
    deck->AddComponent<MeshCollider>()->SetSharedMesh(grid.get());
    // A second shape under the same body, out of the ball's way. It makes the answer a real choice
    // between children.
    world.Box("Rail", {3.5f, 0.5f, 0}, {0.2f, 1, 8})->transform().SetParent(&platform->transform());
    GameObject* ball = world.Ball("Ball", {0, 1, 0}, 0.25f);
    auto& log = *ball->AddComponent<ContactLog>();
    world.StepSeconds(1.0f);
    ASSERT_EQ(log.events, std::vector<std::string>{"CollisionEnter Deck"});
    EXPECT_EQ(log.lastCollision.collider.Get(), deck->GetComponent<Collider>());
    EXPECT_EQ(log.lastCollision.gameObject.Get(), deck);
    // The grid lies at height 0, so the ball rests at its own radius.
    EXPECT_NEAR(ball->transform().Position().y, 0.25f, 0.02f);
}

// Every collision stay of the last step, by the collider of this side that heard it.
class PointCounter : public Behaviour {
public:
    // Emptied in FixedUpdate and filled by the callbacks that follow in the same step, so after
    // stepping they describe the last step alone.
    std::map<const Collider*, int> points;  // this step's contact points per own collider
    std::map<const Collider*, float> lowest;
    void FixedUpdate() override {
        points.clear();
        lowest.clear();
    }
    void OnCollisionStay(const Collision& c) override {
        for (const ContactPoint& p : c.contacts) {
            const Collider* self = p.thisCollider.Get();
            ++points[self];
            EXPECT_NEAR(p.normal.y, 1.0f, 1e-3f) << "out of the floor, towards this side";
            // try_emplace stores the first separation seen for a collider and leaves a present one
            // alone; later points then lower it if they lie deeper.
            auto [it, fresh] = lowest.try_emplace(self, p.separation);
            if (!fresh) it->second = std::min(it->second, p.separation);
        }
    }
};

// A box lying flat needs a point at each of its four bottom corners to rest without rocking, while
// a sphere meets a plane in one.
TEST(ContactPoints, AManifoldHoldsOnePointPerCornerOfAFlatFaceAndOneForASphere) {
    struct Case {
        const char* name;
        bool box;
        int points;
    };
    for (const Case& c : {Case{"box resting flat", true, 4}, Case{"sphere", false, 1}}) {
        PhysicsTestWorld world;
        world.Floor();
        GameObject* go = c.box ? world.Box("Body", {0, 0.6f, 0}, Vector3::one, true)
                               : world.Ball("Body", {0, 0.6f, 0});
        auto& counter = *go->AddComponent<PointCounter>();
        world.StepSeconds(1.0f);
        // One entry means that all points came from the object's single collider. It is asserted
        // first because the next lines read that entry.
        ASSERT_EQ(counter.points.size(), 1u) << c.name;
        EXPECT_EQ(counter.points.begin()->second, c.points) << c.name;
        // Even the deepest point must lie at the surface, within the slop, once the body has
        // settled.
        EXPECT_NEAR(counter.lowest.begin()->second, 0.0f, kRestingSlop) << c.name;
    }
}

TEST(ContactPoints, EachFootOfACompoundBodyTouchesTheFloorItself) {
    // A bench on two box feet under one body: both feet rest on the floor and each reports its
    // own flat contact, heard by the body's object.
    PhysicsTestWorld world;
    world.Floor();
    GameObject* bench = world.Spawn("Bench");
    // A foot is 0.5 high with its centre at 0.3, so its underside starts at 0.05 and the bench
    // drops 5 cm to rest at 0.5.
    bench->transform().SetPosition({0, 0.55f, 0});
    bench->AddComponent<Rigidbody>()->SetMass(10.0f);
    std::vector<Collider*> feet;
    for (float x : {-1.0f, 1.0f}) {
        // No bodies of their own: the feet become two shapes of the bench's body once they are
        // made its children.
        GameObject* foot = world.Box("Foot", {x, 0.3f, 0}, {0.4f, 0.5f, 0.4f});
        foot->transform().SetParent(&bench->transform());
        feet.push_back(foot->GetComponent<Collider>());
    }
    auto& counter = *bench->AddComponent<PointCounter>();
    world.StepSeconds(1.5f);
    EXPECT_NEAR(bench->transform().Position().y, 0.55f - 0.05f, kRestingSlop);
    // Angle in degrees. A bench held up by one foot would tip, so staying level shows that both
    // carry it.
    EXPECT_NEAR(Quaternion::Angle(bench->transform().Rotation(), Quaternion::identity), 0.0f, 0.5f);
    for (Collider* foot : feet) {
        // Checked before the lookups below, because operator[] would add a missing foot with a
        // count of 0.
        ASSERT_TRUE(counter.points.contains(foot));
        EXPECT_EQ(counter.points[foot], 4);
        EXPECT_NEAR(counter.lowest[foot], 0.0f, kRestingSlop);
    }
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Where the mover was when each trigger callback came.
class TriggerTrace : public Behaviour {
public:
    // Must be set before the first callback comes, since the callbacks read it unchecked.
    Transform* mover = nullptr;
    // Infinity stands for "not yet". The first enter and first exit are kept, while the last stay
    // is overwritten each time.
    float exitAt = Mathf::Infinity;
    float lastStayAt = -Mathf::Infinity;
    void OnTriggerStay(Collider&) override { lastStayAt = mover->Position().x; }
    void OnTriggerExit(Collider&) override {
        // Guards against a second exit: a later one must not hide when the first came.
        if (exitAt == Mathf::Infinity) exitAt = mover->Position().x;
    }
    void OnTriggerEnter(Collider&) override {
        if (enterAt == Mathf::Infinity) enterAt = mover->Position().x;
    }
    float enterAt = Mathf::Infinity;
};

// Moves its object along x by `speed` each physics step, the way its kind is moved.
class Glide : public Behaviour {
public:
    Kind kind = Kind::Dynamic;
    float speed = 1.0f;
    void FixedUpdate() override {
        // Distance for one step: at 1 m/s and 50 Hz it is 0.02 m. The kinematic and controller
        // branches use it; a dynamic body is left to its own velocity.
        const Vector3 step{speed * Time::FixedDeltaTime(), 0, 0};
        if (kind == Kind::Kinematic) {
            auto* rb = GetComponent<Rigidbody>();
            rb->MovePosition(rb->Position() + step);
        } else if (kind == Kind::Controller) {
            GetComponent<CharacterController>()->Move(step);
        }
    }
};

// Holds for each way of moving, because a dynamic body, MovePosition and a controller's Move reach
// the new place by different routes.
TEST(ContactRules, ATriggerEnterComesInTheStepTheShapesMeetWhateverMovesIn) {
    // A unit shape glides at 1 m/s into a unit trigger at the origin: they meet once it is past
    // x = -1, and the enter must come in that very step.
    for (Kind kind : {Kind::Dynamic, Kind::Kinematic, Kind::Controller}) {
        for (float rate : {50.0f, 90.0f}) {
            PhysicsTestWorld world(rate);
            GameObject* zone = world.Box("Zone", {0, 0, 0});
            zone->GetComponent<Collider>()->SetIsTrigger(true);
            // Starts half a unit short of contact: centre at -1.5, meeting at -1. In 1.5 s it
            // reaches the middle of the zone, so the enter must have come.
            Collider* mover = Make(world, kind, "Mover", {-1.5f, 0, 0}, false);
            auto* glide = mover->gameObject().AddComponent<Glide>();
            glide->kind = kind;
            if (kind == Kind::Dynamic) mover->GetComponent<Rigidbody>()->SetVelocity({1, 0, 0});
            auto* trace = zone->AddComponent<TriggerTrace>();
            trace->mover = &mover->transform();
            world.StepSeconds(1.5f);
            // A controller meets others with its skin round it.
            const float meets = kind == Kind::Controller
                                    ? -1.0f - static_cast<CharacterController*>(mover)->SkinWidth()
                                    : -1.0f;
            const float travel = 1.0f / rate;
            // Strictly past the meeting point, and the next line allows one step of travel: at 50
            // Hz the enter must fall between -1 and -0.98. A report one step late would miss the
            // window.
            EXPECT_GT(trace->enterAt, meets) << Name(kind) << " " << rate;
            EXPECT_LE(trace->enterAt, meets + travel + 1e-4f) << Name(kind) << " " << rate;
        }
    }
}

// The counterpart of the enter test. It runs several shape pairs, since the moment of parting
// depends on the outline of both.
TEST(ContactRules, ATriggerExitComesInTheStepTheShapesPart) {
    // A shape of half-width 0.5 glides at 1 m/s through a unit trigger at the origin: they part
    // once it is past `parts`, and the exit must come in that very step.
    struct Case {
        const char* name;
        bool boxTrigger;
        bool boxMover;
        Quaternion turn;  // of the trigger
        // Centre distance along x at which the shapes separate: 0.5 + 0.5 = 1 for the plain pairs,
        // and 0.5 + 0.707 = 1.207 when the trigger turns its corner towards the mover.
        float parts;
    };
    const Case cases[] = {
        {"box through box", true, true, Quaternion::identity, 1.0f},
        {"sphere through box", true, false, Quaternion::identity, 1.0f},
        {"box through sphere", false, true, Quaternion::identity, 1.0f},
        // Turned 45 degrees about y, its corner reaches out to the half diagonal.
        {"box through a turned box", true, true, Quaternion::Euler(0, 45, 0),
         0.5f + std::sqrt(0.5f)},
    };
    for (const Case& c : cases) {
        for (float rate : {50.0f, 90.0f}) {
            PhysicsTestWorld world(rate);
            GameObject* zone = c.boxTrigger ? world.Box("Zone", {0, 0, 0})
                                            : world.Ball("Zone", {0, 0, 0}, 0.5f, false);
            // Turned before the first step, so the whole passage runs against the turned outline.
            zone->transform().SetRotation(c.turn);
            zone->GetComponent<Collider>()->SetIsTrigger(true);
            GameObject* mover = c.boxMover ? world.Box("Mover", {-1.5f, 0, 0}, Vector3::one, true)
                                           : world.Ball("Mover", {-1.5f, 0, 0});
            auto* rb = mover->GetComponent<Rigidbody>();
            rb->SetUseGravity(false);
            rb->SetVelocity({1, 0, 0});
            auto* trace = zone->AddComponent<TriggerTrace>();
            trace->mover = &mover->transform();
            // From -1.5 at 1 m/s the mover ends near 2, past the farthest parting point of 1.207.
            world.StepSeconds(3.5f);
            const float travel = 1.0f / rate;
            // No exit while the shapes still overlap, and none more than a step after they part;
            // at 90 Hz that step is about 0.011 m.
            EXPECT_GE(trace->exitAt, c.parts) << c.name << " " << rate;
            EXPECT_LE(trace->exitAt, c.parts + travel + 1e-4f) << c.name << " " << rate;
            // The exit replaces the stay: no stay may be heard once the shapes are apart.
            EXPECT_LE(trace->lastStayAt, c.parts + 1e-4f) << c.name << " " << rate;
        }
    }
}

}  // namespace
}  // namespace engine

namespace engine::detail {
namespace {

// The book against a plain map: pairs met in a step, merged into the book with some ending,
// erased by collider, and every pair it holds found by its key at each point.
TEST(ContactBook, FindsEveryPairItHoldsThroughMeetingsMergesAndErasures) {
    ContactBook book;
    // Each pair carries a tag of its own in contactCount, so a lookup that returned another pair's
    // record would be noticed.
    std::map<ContactBook::PairKey, std::uint32_t> model;
    std::mt19937 rng(5);
    std::uint32_t tag = 0;
    auto check = [&](const char* when) {
        for (const auto& [key, value] : model) {
            const ContactBook::Pair* p = book.Find(key);
            ASSERT_NE(p, nullptr) << when << " " << key.first << "," << key.second;
            EXPECT_EQ(p->state.contactCount, value) << when;
        }
        // Keys drawn below stay under 80, so this one can't be present, and a lookup must say so
        // instead of returning a neighbour.
        EXPECT_EQ(book.Find({999, 1000}), nullptr) << when;
        // A pair lives in `pairs` or in `met`, not in both: the sizes add up to the model's only
        // if nothing is doubled or lost.
        EXPECT_EQ(book.pairs.size() + book.met.size(), model.size()) << when;
        // Order by key must survive merging and erasing, and `met` isn't held to it.
        EXPECT_TRUE(std::is_sorted(book.pairs.begin(), book.pairs.end(),
                                   [](const auto& x, const auto& y) { return x.key < y.key; }))
            << when;
    };
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 60; ++i) {
            const std::uint64_t a = rng() % 40;
            // The second number is always larger than the first, by 1 to 40. With 60 draws a round
            // some keys repeat, which exercises the path that finds an old pair.
            const ContactBook::PairKey key{a, a + 1 + rng() % 40};
            bool added = false;
            ContactBook::Pair& p = book.FindOrAdd(key, added);
            EXPECT_EQ(added, model.count(key) == 0);
            // Only a new pair gets a tag, written to book and model at once; a pair met again must
            // keep the tag it had.
            if (added) model[key] = p.state.contactCount = ++tag;
        }
        check("met");
        const std::uint32_t ending = static_cast<std::uint32_t>(round % 3);
        // The predicate picks the pairs that end. Tags with one remainder by 3 go, a different one
        // each round, so both old and newly met pairs are dropped.
        book.Merge([&](const ContactBook::Pair& p) { return p.state.contactCount % 3 == ending; });
        std::erase_if(model, [&](const auto& e) { return e.second % 3 == ending; });
        // After a merge the surviving pairs are all in the sorted part, which leaves `met` free
        // for the next round.
        EXPECT_TRUE(book.met.empty());
        check("merged");
        const std::uint64_t gone = rng() % 40;
        // Matches the first number of a key alone, so one call may remove several pairs or none.
        book.Erase([&](const ContactBook::Pair& p) { return p.key.first == gone; });
        std::erase_if(model, [&](const auto& e) { return e.first.first == gone; });
        check("erased");
    }
}

}  // namespace
}  // namespace engine::detail
