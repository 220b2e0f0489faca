/*
 * Checks damage, death, respawn, held objects, limbs and impacts by changing objects in a small
 * world and stepping its time. Objects are mostly built inside a batch so that their settings are
 * in place before they wake, and a frame is then stepped so that Start can record what a respawn
 * restores. Event listeners count deaths and respawns, while a recording subclass keeps the
 * arguments of each damage call. Waits are chosen just short of and just past a delay, to pin down
 * when something happens. The last test runs the same behaviour on props loaded from a scene.
 */
#include "core/damage/damageable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/damage/damage_collider.h"
#include "core/damage/detachable_limb.h"
#include "core/grab/grab_test_support.h"
#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "engine/physics/physics_test_support.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/type_registry.h"

namespace {

// Stands for the weapons' bullet holes, which the damage model knows only by their name.
class BulletHole : public engine::Behaviour {};

}  // namespace

// Registration supplies the type name that the damage model compares; without it the holes in the
// death test would not be recognised.
VEXA_COMPONENT(BulletHole, engine::Behaviour) {}

namespace Vexa {
namespace {

using engine::GameObject;
using engine::Vector3;

// Records what reaches the full damage operation, as a derived target would see it.
class RecordingDamageable : public Damageable {
public:
    // The two object pointers are plain, so they may be followed only while those objects exist.
    struct Hit {
        float amount;
        std::optional<Vector3> point;
        std::optional<Vector3> normal;
        bool react;
        GameObject* sender;
        GameObject* receiver;
    };
    std::vector<Hit> hits;

    // Records first and then lets the base apply the damage, so Health still changes as usual and
    // a call that a dead target ignores is recorded too. The using-declaration below keeps the
    // one-argument form visible, which this override would otherwise hide.
    void DealDamage(float amount, std::optional<Vector3> point, std::optional<Vector3> normal,
                    bool react, GameObject* sender, GameObject* receiver) override {
        hits.push_back({amount, point, normal, react, sender, receiver});
        Damageable::DealDamage(amount, point, normal, react, sender, receiver);
    }
    using Damageable::DealDamage;
};

class DamageableTest : public ::testing::Test {
protected:
    engine::testing::PhysicsTestWorld world{72.0f};

    // A target whose settings are in place before it wakes, as scene data would put them.
    template <class T = Damageable>
    T* Make(const char* name, void (*setup)(T&) = nullptr) {
        world.BeginBatch();
        GameObject* go = world.Spawn(name);
        go->transform().SetPosition({1, 2, 3});
        T* d = go->AddComponent<T>();
        if (setup) setup(*d);
        world.EndBatch();
        world.StepFrames(1);  // its first frame
        return d;
    }
    GameObject* Child(Damageable* d, const char* name) {
        GameObject* go = world.Spawn(name);
        go->transform().SetParent(&d->transform(), false);
        return go;
    }
};

TEST_F(DamageableTest, DamageSubtractsRaisesAndKillsAtZero) {
    // `health` is the value after all the amounts, and `events` counts onDamaged, not deaths.
    struct Case {
        const char* name;
        std::vector<float> amounts;
        float health;
        bool dead;
        int events;
    };
    // All rows start from the default 100. In the second, 100 - 30 - 80 gives -10, which death
    // turns into 0. In the sixth, 100 + 50 - 140 leaves 10. In the last, the first amount kills,
    // so 10 and -50 change nothing and raise nothing.
    const Case cases[] = {
        {"a wound", {30}, 70, false, 1},
        {"a kill sets health to 0, not below", {30, 80}, 0, true, 2},
        {"exactly to zero kills", {100}, 0, true, 1},
        {"half a point left lives", {99.5f}, 0.5f, false, 1},
        {"negative damage heals past the start", {-20}, 120, false, 1},
        {"healing then a wound", {-50, 140}, 10, false, 2},
        {"nothing after death: no change, no event", {100, 10, -50}, 0, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The unary plus turns the lambda into a function pointer, from which Make deduces T; a
        // plain lambda would not match the parameter. The target is kept after death so that its
        // fields can still be read.
        Damageable* d = Make(
            "Target", +[](Damageable& t) { t.DestroyOnDeath = false; });
        std::vector<float> raised;
        int deaths = 0;
        d->onDamaged.AddListener([&](float amount) { raised.push_back(amount); });
        d->onDestroyed.AddListener([&] { ++deaths; });
        for (float amount : c.amounts) d->DealDamage(amount);
        EXPECT_FLOAT_EQ(d->Health, c.health);
        EXPECT_EQ(d->Destroyed(), c.dead);
        EXPECT_EQ(deaths, c.dead ? 1 : 0);
        // Stops the test on a wrong count, because the loop below indexes `raised` up to `events`.
        ASSERT_EQ(static_cast<int>(raised.size()), c.events);
        for (int i = 0; i < c.events; ++i) EXPECT_FLOAT_EQ(raised[i], c.amounts[i]);
        engine::Object::Destroy(d->gameObject());
    }
}

TEST_F(DamageableTest, ShortDamageIsTheFullFormAtItsOwnPosition) {
    auto* d = Make<RecordingDamageable>("Target");
    d->DealDamage(5);
    ASSERT_EQ(d->hits.size(), 1u);
    const auto& hit = d->hits[0];
    ASSERT_TRUE(hit.point.has_value());
    // Make puts the target at (1, 2, 3) and gives it no Rigidbody, so it is still there after its
    // first frame.
    EXPECT_EQ(*hit.point, Vector3(1, 2, 3));
    EXPECT_FALSE(hit.normal.has_value());
    EXPECT_TRUE(hit.react);
    EXPECT_EQ(hit.sender, nullptr);
    EXPECT_EQ(hit.receiver, nullptr);
}

// The whole death sequence runs inside DealDamage, so everything except the delayed removal is
// checked without stepping the world.
TEST_F(DamageableTest, DeathShowsHidesSpawnsFreezesAndRemovesAfterTheDelay) {
    GameObject* prototype = world.Spawn("Debris");  // stands in for a template
    // Far from the crate, so debris found at the crate's position must have been placed there by
    // the death.
    prototype->transform().SetPosition({9, 9, 9});

    world.BeginBatch();
    // Held by a Ref because the crate goes away during the test; the Ref then tests false where a
    // plain pointer would dangle.
    const engine::Ref<GameObject> crate = world.Spawn("Crate");
    crate->transform().SetPosition({1, 2, 3});
    crate->transform().SetRotation(engine::Quaternion::Euler(0, 90, 0));
    auto* body = crate->AddComponent<engine::Rigidbody>();
    auto* box = crate->AddComponent<engine::BoxCollider>();
    auto* d = crate->AddComponent<Damageable>();
    world.EndBatch();
    GameObject* broken = Child(d, "Broken");
    // Hidden beforehand, so that being shown at death is a visible change.
    broken->SetActive(false);
    GameObject* whole = Child(d, "Whole");
    GameObject* decal = Child(d, "Decal");
    GameObject* hole = Child(d, "Hole");
    hole->AddComponent<BulletHole>();
    // Sits one level deeper, under an object that the death also hides, so the search for holes
    // has to descend and must not pass over inactive parents.
    GameObject* deepHole = world.Spawn("DeepHole");
    deepHole->transform().SetParent(&whole->transform(), false);
    deepHole->AddComponent<BulletHole>();
    d->ActivateObjectsOnDeath = {broken};
    d->DeactivateObjectsOnDeath = {whole};
    d->DeactivateCollidersOnDeath = {box};
    d->SpawnOnDeath = prototype;
    d->DestroyDelay = 0.5f;
    world.StepFrames(1);

    // Read after the step, since the crate has a Rigidbody and may have moved from where it was
    // placed.
    const Vector3 diedAt = crate->transform().Position();
    d->DealDamage(150);
    EXPECT_TRUE(broken->ActiveSelf());
    EXPECT_FALSE(whole->ActiveSelf());
    EXPECT_FALSE(box->Enabled());
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_FALSE(decal->Alive());
    EXPECT_FALSE(hole->Alive());
    EXPECT_FALSE(deepHole->Alive());
    // The "(Clone)" suffix tells the copy from the prototype, which is still in the world.
    GameObject* debris = GameObject::Find("Debris(Clone)");
    ASSERT_NE(debris, nullptr);
    EXPECT_EQ(debris->transform().Position(), diedAt);
    EXPECT_NEAR(debris->transform().EulerAngles().y, 90.0f, 1e-3f);

    // The delay is 0.5 s: the crate is still there after 0.45 s and gone after 0.55 s. The debris
    // is not tied to it and stays.
    world.StepSeconds(0.45f);
    EXPECT_TRUE(crate);
    world.StepSeconds(0.1f);
    EXPECT_FALSE(crate);
    EXPECT_TRUE(debris->Alive());
}

TEST_F(DamageableTest, RespawnRestoresAfterItsTimeAndDestructionWins) {
    world.BeginBatch();
    GameObject* target = world.Spawn("Target");
    auto* body = target->AddComponent<engine::Rigidbody>();
    // Gives the last check a known start: death makes the body kinematic, and the respawn has to
    // bring back false.
    body->SetIsKinematic(false);
    auto* box = target->AddComponent<engine::BoxCollider>();
    auto* d = target->AddComponent<Damageable>();
    d->Health = 40;
    d->DestroyOnDeath = false;
    d->Respawn = true;
    d->RespawnTime = 2;
    world.EndBatch();
    GameObject* down = Child(d, "Down");
    down->SetActive(false);
    GameObject* up = Child(d, "Up");
    d->ActivateObjectsOnDeath = {down};
    d->DeactivateObjectsOnDeath = {up};
    d->DeactivateCollidersOnDeath = {box};
    int respawns = 0;
    d->onRespawn.AddListener([&] { ++respawns; });
    world.StepFrames(1);

    d->DealDamage(50);
    // With a RespawnTime of 2 s the target is still down at 1.9 s; the later 0.15 s takes it to
    // 2.05 s, just past the respawn.
    world.StepSeconds(1.9f);
    EXPECT_TRUE(d->Destroyed());
    d->DealDamage(-100);  // ignored while down
    // Were the healing accepted, Health would read 100 here.
    EXPECT_FLOAT_EQ(d->Health, 0);
    EXPECT_EQ(respawns, 0);
    world.StepSeconds(0.15f);
    EXPECT_FALSE(d->Destroyed());
    EXPECT_FLOAT_EQ(d->Health, 40);  // the health of its first frame
    EXPECT_FALSE(down->ActiveSelf());
    EXPECT_TRUE(up->ActiveSelf());
    EXPECT_TRUE(box->Enabled());
    EXPECT_FALSE(body->IsKinematic());
    EXPECT_EQ(respawns, 1);

    // A second life works the same way.
    d->DealDamage(40);
    // The 40 just dealt kills only if the first respawn really brought Health back to 40.
    world.StepSeconds(2.05f);
    EXPECT_EQ(respawns, 2);

    // DestroyOnDeath keeps its default of true, so this target asks for both outcomes.
    Damageable* doomed = Make(
        "Doomed", +[](Damageable& t) {
            t.Respawn = true;
            t.RespawnTime = 0.5f;
        });
    const engine::Ref<GameObject> go = &doomed->gameObject();
    doomed->DealDamage(100);
    // With the default DestroyDelay of 0 the Ref is empty at once. The wait that follows outlasts
    // the 0.5 s respawn time, to show that nothing comes back.
    EXPECT_FALSE(go);
    world.StepSeconds(1.0f);
    EXPECT_FALSE(go);
}

// SelfDestructDelay keeps its default of 0.1 s, counted from the enable. Destruction is off and
// respawn on, so that one component can live through several deaths.
TEST_F(DamageableTest, SelfDestructsAfterEveryEnable) {
    Damageable* d = Make(
        "Fuse", +[](Damageable& t) {
            t.SelfDestruct = true;
            t.DestroyOnDeath = false;
            t.Respawn = true;
            t.RespawnTime = 1;
        });
    int deaths = 0;
    d->onDestroyed.AddListener([&] { ++deaths; });
    // Make has already stepped one frame, so slightly more than 0.05 s of the delay has passed
    // here. The next wait carries it beyond 0.1 s.
    world.StepSeconds(0.05f);
    EXPECT_EQ(deaths, 0);
    world.StepSeconds(0.07f);
    EXPECT_EQ(deaths, 1);
    // The death came at about 0.1 s and the respawn takes 1 s, so this wait ends shortly after the
    // respawn.
    world.StepSeconds(1.0f);
    EXPECT_FALSE(d->Destroyed());  // respawned, and still enabled: no new fuse
    world.StepSeconds(1.0f);
    EXPECT_EQ(deaths, 1);

    // Switching off and on runs OnEnable again and starts a new delay: 0.08 s is too early, and
    // 0.12 s in total is past it.
    d->SetEnabled(false);
    d->SetEnabled(true);
    world.StepSeconds(0.08f);
    EXPECT_EQ(deaths, 1);
    world.StepSeconds(0.04f);
    EXPECT_EQ(deaths, 2);
}

class DamageInHandTest : public ::testing::Test, public testing::GrabWorld {
protected:
    // Leaves the first frame to the caller, who may still add components, as the drop test does
    // with its Damageable.
    Grabbable* MakeGrabbable(const char* name, Vector3 position = {}) {
        world.BeginBatch();
        GameObject* go = world.Spawn(name);
        go->transform().SetPosition(position);
        go->AddComponent<engine::Rigidbody>();
        go->AddComponent<engine::BoxCollider>()->SetSize(Vector3::one * 0.1f);
        auto* g = go->AddComponent<Grabbable>();
        g->GrabPhysics = GrabPhysicsType::None;
        world.EndBatch();
        return g;
    }
};

TEST_F(DamageInHandTest, DeathDropsAHeldObjectUnlessToldNotTo) {
    // Each round makes its own hand and item, then destroys both and steps a frame, so that the
    // second round starts without the first one's objects.
    for (const bool drop : {true, false}) {
        SCOPED_TRACE(drop);
        Grabber* hand = MakeHand(ControllerHandSide::Right);
        Grabbable* item = MakeGrabbable("Bottle");
        auto* d = item->gameObject().AddComponent<Damageable>();
        // The item outlives its death, so a lost grip comes from DropOnDeath and not from the
        // item's removal, and BeingHeld can still be read.
        d->DestroyOnDeath = false;
        d->DropOnDeath = drop;
        Frame();
        hand->GrabGrabbable(item);
        ASSERT_TRUE(item->BeingHeld);
        d->DealDamage(100);
        // The grip is checked from the item's side and from the hand's, since both have to agree.
        EXPECT_EQ(item->BeingHeld, !drop);
        EXPECT_EQ(hand->HoldingItem(), !drop);
        engine::Object::Destroy(hand->gameObject());
        engine::Object::Destroy(item->gameObject());
        Frame();
    }
}

TEST_F(DamageInHandTest, ALimbComesOffIntoTheHandAndGoesBack) {
    Grabber* hand = MakeHand(ControllerHandSide::Left, {0, 1, 0});
    // The hand is given something to hold first, so that the limb can reach it only after the
    // sword has been let go.
    Grabbable* sword = MakeGrabbable("Sword", {0, 1, 0});

    world.BeginBatch();
    GameObject* dummy = world.Spawn("Dummy");
    GameObject* arm = world.Spawn("Arm");
    arm->transform().SetParent(&dummy->transform(), false);
    GameObject* stump = world.Spawn("Stump");
    stump->transform().SetParent(&dummy->transform(), false);
    stump->SetActive(false);
    auto* limb = dummy->AddComponent<DetachableLimb>();
    world.EndBatch();
    // Begins as an inactive child at half scale, so that the later checks for active, no parent
    // and scale one each show a real change.
    Grabbable* loose = MakeGrabbable("LooseArm");
    loose->transform().SetParent(&dummy->transform(), false);
    loose->transform().SetLocalScale({0.5f, 0.5f, 0.5f});
    loose->gameObject().SetActive(false);
    limb->ShrinkBone = &arm->transform();
    limb->ReplaceGrabbableWith = &loose->gameObject();
    limb->EnableOnDetach = stump;
    Frame();
    hand->GrabGrabbable(sword);
    ASSERT_TRUE(hand->HoldingItem());

    limb->DoDismemberment(hand);
    EXPECT_FALSE(sword->BeingHeld);
    EXPECT_EQ(hand->HeldGrabbable.Get(), loose);
    EXPECT_TRUE(loose->gameObject().ActiveSelf());
    EXPECT_EQ(loose->transform().Parent(), nullptr);
    EXPECT_EQ(loose->transform().LocalScale(), Vector3::one);
    EXPECT_EQ(arm->transform().LocalScale(), Vector3::zero);
    EXPECT_FALSE(arm->ActiveSelf());
    EXPECT_TRUE(stump->ActiveSelf());

    // The bone has to return from scale zero as well as become active; either one alone would
    // leave the arm invisible.
    limb->ReverseDismemberment();
    EXPECT_TRUE(arm->ActiveSelf());
    EXPECT_EQ(arm->transform().LocalScale(), Vector3::one);
    EXPECT_FALSE(stump->ActiveSelf());

    // Without a hand only the bone and the stump change.
    limb->DoDismemberment(nullptr);
    EXPECT_FALSE(arm->ActiveSelf());
    EXPECT_TRUE(stump->ActiveSelf());
}

// A ball dropped from rest onto a target closes at sqrt(2 g h).
class DamageColliderTest : public ::testing::Test {
protected:
    engine::testing::PhysicsTestWorld world{100.0f};

    // Plain pointers into the fixture's world, valid until a test destroys the ball.
    struct Drop {
        DamageCollider* collider;
        RecordingDamageable* ownHealth;
        GameObject* ball;
    };
    // A ball falling from `height` onto the top of a 1 m box at the origin, settled.
    Drop DropBall(float height, bool targetHasHealth,
                  const std::function<void(DamageCollider&)>& setup) {
        world.BeginBatch();
        GameObject* target = world.Box("Target", {0, 0, 0});
        if (targetHasHealth) target->AddComponent<RecordingDamageable>()->DestroyOnDeath = false;
        // The box's top face is at 0.5 and the ball's radius is 0.1, so the gap to fall through is
        // exactly `height`. For 0.8 the ball's centre starts at 1.4.
        GameObject* ball = world.Ball("Ball", {0, 0.5f + 0.1f + height, 0}, 0.1f);
        // The ball has health of its own, which the DamageCollider finds in Start and uses when
        // the target has none.
        auto* own = ball->AddComponent<RecordingDamageable>();
        own->DestroyOnDeath = false;
        auto* dc = ball->AddComponent<DamageCollider>();
        setup(*dc);
        world.EndBatch();
        // Falling 0.8 m, the greatest height used here, takes about 0.4 s, so one second includes
        // the impact.
        world.StepSeconds(1.0f);
        return {dc, own, ball};
    }
};

TEST_F(DamageColliderTest, ImpactsAboveTheLeastForceDamageTheTargetOrItself) {
    // `targetHealth` is compared only where the target has a Damageable; the 0 in the other rows
    // is a filler.
    struct Case {
        const char* name;
        float height;
        bool targetHasHealth;
        bool takeOwn;
        float targetHealth;
        float ownHealth;
    };
    // sqrt(2 * 9.81 * h): 0.2 m -> 1.98 m/s, 0.8 m -> 3.96 m/s; the least speed is 3 m/s.
    const Case cases[] = {
        {"a hard hit damages the target", 0.8f, true, true, 75, 100},
        {"a soft hit does nothing", 0.2f, true, true, 100, 100},
        {"a soft hit on a bare object does nothing", 0.2f, false, true, 0, 100},
        {"no target health, own damage off: nothing", 0.8f, false, false, 0, 100},
        {"no target health, own damage on: 5 to itself", 0.8f, false, true, 0, 95},
    };
    // The default amounts explain the results: 100 - 25 leaves the target 75, and 100 - 5 leaves
    // the ball 95. A target with health takes the damage even though `takeOwn` is set, so the ball
    // keeps its 100 in the first row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drop drop = DropBall(c.height, c.targetHasHealth, [&](DamageCollider& dc) {
            // Speed follows from the height alone, whereas an impulse would also depend on the
            // masses. The limit of 3 lies between the two impact speeds.
            dc.UseRelativeVelocity = true;
            dc.MinForce = 3.0f;
            dc.TakeCollisionDamage = c.takeOwn;
        });
        GameObject* target = GameObject::Find("Target");
        // Holds for the soft hits too, because the speed is stored before MinForce is tested. The
        // tolerance allows for a fall computed in discrete steps.
        EXPECT_NEAR(drop.collider->LastRelativeVelocity, engine::Mathf::Sqrt(2 * 9.81f * c.height),
                    0.15f);
        if (auto* health = target->GetComponent<RecordingDamageable>()) {
            EXPECT_FLOAT_EQ(health->Health, c.targetHealth);
        }
        EXPECT_FLOAT_EQ(drop.ownHealth->Health, c.ownHealth);
        // Both objects have to be gone before the next row, which looks up its own box by the name
        // "Target".
        engine::Object::Destroy(target);
        engine::Object::Destroy(drop.ball);
        world.StepFrames(1);
    }
}

TEST_F(DamageColliderTest, PassesTheContactTheSenderAndTheReceiver) {
    // MinForce and the measure keep their defaults here, so this contact is judged by its impulse.
    Drop drop = DropBall(0.5f, true, [](DamageCollider& dc) { dc.Damage = 10; });
    GameObject* target = GameObject::Find("Target");
    auto* health = target->GetComponent<RecordingDamageable>();
    ASSERT_FALSE(health->hits.empty());
    // The first recorded hit is the landing; any later contact is left out of the checks.
    const auto& hit = health->hits.front();
    EXPECT_FLOAT_EQ(hit.amount, 10);
    ASSERT_TRUE(hit.point && hit.normal);
    EXPECT_NEAR(hit.point->y, 0.5f, 0.02f);  // the box's top face
    // Only the axis is checked, not whether the normal points up or down.
    EXPECT_NEAR(std::abs(hit.normal->y), 1.0f, 1e-3f);
    EXPECT_TRUE(hit.react);
    EXPECT_EQ(hit.sender, drop.ball);
    EXPECT_EQ(hit.receiver, target);
    // A hit was dealt, so the impulse must have reached the default MinForce of 0.1.
    EXPECT_GE(drop.collider->LastDamageForce, 0.1f);
}

TEST_F(DamageColliderTest, ADisabledColliderDealsNothing) {
    Drop drop = DropBall(0.5f, true, [](DamageCollider& dc) { dc.SetEnabled(false); });
    auto* health = GameObject::Find("Target")->GetComponent<RecordingDamageable>();
    EXPECT_TRUE(health->hits.empty());
    // OnCollisionEvent stores the speed before it decides anything, so a value still at 0 shows
    // that it was not entered at all.
    EXPECT_FLOAT_EQ(drop.collider->LastRelativeVelocity, 0);
}

}  // namespace
}  // namespace Vexa

namespace Vexa {
namespace {

// The props of the damage test scene, as a designer would try them out.
TEST(SceneDamageTest, CrateBreaksOnLandingTargetRespawnsDummyLosesItsArm) {
    engine::TestWorld world;
    engine::SceneManager::LoadScene("SceneDamageTest");
    world.StepFrames(1);
    ASSERT_NE(engine::GameObject::Find("Crate"), nullptr);
    // A fall of 2.75 m takes about 0.75 s, so the wait leaves as long again for the crate to be
    // removed.
    world.StepSeconds(1.5f);  // the crate falls 2.75 m and lands at about 7 m/s
    EXPECT_EQ(engine::GameObject::Find("Crate"), nullptr);
    EXPECT_NE(engine::GameObject::Find("CrateDebris(Clone)"), nullptr);

    auto* target = world.Find<Damageable>("Target");
    ASSERT_NE(target, nullptr);
    // Searches skip inactive objects: hold on to the parts while they can be found.
    engine::GameObject* up = world.FindObject("Target/Up");
    // Taken from the component's own list, because this part is still hidden and a search would
    // miss it.
    engine::GameObject* down = target->ActivateObjectsOnDeath.at(0).Get();
    ASSERT_TRUE(up && down);
    // Has to be enough to kill; the health of 50 found after the respawn shows that it was exactly
    // the starting health.
    target->DealDamage(50);
    EXPECT_TRUE(down->ActiveSelf());
    EXPECT_FALSE(up->ActiveSelf());
    EXPECT_FALSE(target->GetComponent<engine::BoxCollider>()->Enabled());
    world.StepSeconds(3.05f);
    EXPECT_FALSE(target->Destroyed());
    EXPECT_FLOAT_EQ(target->Health, 50);
    EXPECT_TRUE(up->ActiveSelf());
    EXPECT_FALSE(down->ActiveSelf());

    auto* dummy = world.Find<DetachableLimb>("Dummy");
    engine::GameObject* arm = world.FindObject("Dummy/Body/LeftArm");
    engine::GameObject* bone = world.FindObject("Dummy/Body/LeftArm/Bone");
    ASSERT_TRUE(dummy && arm && bone);
    // Both are read from the limb's fields, since a search would not find them while they are
    // hidden.
    engine::GameObject* stump = dummy->EnableOnDetach.Get();
    engine::GameObject* loose = dummy->ReplaceGrabbableWith.Get();
    ASSERT_TRUE(stump && loose);
    // Damage to the arm alone has to carry through to the limb: the bone shrinks and the stump
    // appears.
    arm->GetComponent<Damageable>()->DealDamage(30);
    EXPECT_FALSE(bone->ActiveSelf());
    EXPECT_EQ(bone->transform().LocalScale(), Vector3::zero);
    EXPECT_FALSE(arm->GetComponent<engine::BoxCollider>()->Enabled());
    EXPECT_TRUE(stump->ActiveSelf());
    EXPECT_FALSE(loose->ActiveSelf()) << "no hand took the arm";

    // Now the body itself dies. After the wait the bone, the stump and the arm's own health and
    // collider all have to be back, so that the limb can come off again.
    dummy->GetComponent<Damageable>()->DealDamage(200);
    world.StepSeconds(5.05f);
    EXPECT_TRUE(bone->ActiveSelf());
    EXPECT_EQ(bone->transform().LocalScale(), Vector3::one);
    EXPECT_FALSE(stump->ActiveSelf());
    EXPECT_FALSE(arm->GetComponent<Damageable>()->Destroyed());
    EXPECT_TRUE(arm->GetComponent<engine::BoxCollider>()->Enabled());
}

}  // namespace
}  // namespace Vexa
