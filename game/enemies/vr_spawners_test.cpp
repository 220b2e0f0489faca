/*
 * Exercises the wave, boss and item spawners, the trigger zone and the way enemies take hits, by
 * loading small JSON scenes into a test world and stepping its simulated time. The Spawners
 * fixture supplies a floor and a player, and Wave adds one wave spawner to them; Zone builds a
 * boss spawner, an item spawner and a trigger volume that fires both. A new Build replaces the
 * world, so pointers found in the old one must not be used afterwards. Expected values follow from
 * the seconds stepped so far, so the order and length of the steps matter.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include <cmath>
#include <ranges>

#include "engine/core/random.h"
#include "engine/physics/physics_types.h"
#include "engine/testing/test_world.h"
#include "engine/ui/controls.h"
#include "game/attacks/vr_combo_manager.h"
#include "game/enemies/simple_targets.h"
#include "game/enemies/vr_boss_spawner.h"
#include "game/enemies/vr_enemy_ai.h"
#include "game/enemies/vr_enemy_identity.h"
#include "game/enemies/vr_predator_spawner.h"
#include "game/enemies/vr_random_object_spawner.h"
#include "game/enemies/vr_trigger_zone.h"
#include "game/session/session_end.h"

namespace Vexa {
namespace {

using nlohmann::json;
using State = VREnemyAI::EnemyState;

// A floor, the player at the origin, and whatever the test adds; enemies are the content's grunt.
struct Spawners : ::testing::Test {
    // Owns the scene under test; empty until the first Build, which Wave and BuildZone call for
    // the test.
    std::unique_ptr<engine::TestWorld> world;

    // Takes the objects by value because it appends the floor and the player to them before
    // loading. May be called repeatedly in one test, each time starting from a fresh world.
    void Build(json objects) {
        world = std::make_unique<engine::TestWorld>();
        // The assignment destroys the previous world after the new one has been made, so the new
        // one is made current only now, and before Load, whose components may use the per-world
        // statics.
        world->MakeCurrent();
        // The box is 0.2 high and centred at -0.1, so its top lies at y = 0; it reaches 30 units
        // from the origin along x and z.
        objects.push_back({{"name", "Floor"},
                           {"static", true},
                           {"position", {0, -0.1, 0}},
                           {"components", {{{"type", "BoxCollider"}, {"size", {60, 0.2, 60}}}}}});
        objects.push_back({{"name", "Player"}, {"tag", "Player"}});
        world->Load(json{{"objects", objects}}.dump());
    }
    // Builds a world with one wave spawner that starts without delay, and returns that spawner,
    // which lives until the next Build.
    VRPredatorSpawner* Wave(const json& fields) {
        json spawner = {{"type", "VRPredatorSpawner"},
                        {"enemyPrefabs", {"PredatorGrunt"}},
                        {"waveStartDelay", 0}};
        // Replaces whole values key by key: a test that passes an empty enemyPrefabs gets no
        // grunts but keeps the zero start delay.
        spawner.update(fields);
        Build({{{"name", "Spawner"}, {"components", {spawner}}}});
        return world->Find<VRPredatorSpawner>("Spawner");
    }
};

// Each case bounds the caps seen up to a given second. Hybrid at 29 s has passed the 15 s mark but
// not the 30 s one, so the attacker cap may lie anywhere from 1 to 4 while the on-screen cap must
// still be exactly 5.
TEST_F(Spawners, PacingCapsOverTime) {
    struct Case {
        const char* mode;
        float at;
        int minTotal, maxTotal, minAttackers, maxAttackers;
    } cases[] = {
        {"Static", 100.0f, 5, 5, 3, 3},   {"Hybrid", 14.0f, 5, 5, 3, 3},  // nothing re-drawn yet
        {"Hybrid", 29.0f, 5, 5, 1, 4},  // the attacker cap at 15 s
        {"Hybrid", 31.0f, 2, 8, 1, 4},  // the on-screen cap at 30 s
        {"FullRandom", 9.0f, 5, 5, 3, 3}, {"FullRandom", 41.0f, 2, 8, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " at " + std::to_string(c.at));
        // With no prefabs there is nothing to spawn, so the run is about the caps alone.
        VRPredatorSpawner* spawner = Wave({{"pacingMode", c.mode},
                                           {"enemyPrefabs", json::array()},
                                           {"maxEnemiesOnScreen", 5},
                                           {"maxSimultaneousAttackers", 3}});
        // The sets are ordered, so the first and last elements are the lowest and highest cap
        // seen.
        std::set<int> totals, attackers;
        // Samples follow each step: a limit of 14 gives fourteen of them, the last at about 14 s,
        // short of the first mark.
        for (float t = 0.0f; t < c.at; t += 1.0f) {
            world->StepSeconds(1.0f);
            totals.insert(spawner->maxEnemiesOnScreen);
            attackers.insert(spawner->maxSimultaneousAttackers);
        }
        EXPECT_GE(*totals.begin(), c.minTotal);
        EXPECT_LE(*totals.rbegin(), c.maxTotal);
        EXPECT_GE(*attackers.begin(), c.minAttackers);
        EXPECT_LE(*attackers.rbegin(), c.maxAttackers);
    }
    // Over ten minutes of Hybrid the on-screen cap takes many values, all in range, and changes
    // only on the 30 s marks.
    VRPredatorSpawner* spawner = Wave({{"pacingMode", "Hybrid"}, {"enemyPrefabs", json::array()}});
    std::set<int> seen;
    int last = spawner->maxEnemiesOnScreen;
    for (int second = 1; second <= 600; ++second) {
        world->StepSeconds(1.0f);
        if (spawner->maxEnemiesOnScreen != last) {
            // The subtraction leaves the seconds since the last 30 s mark. Sampling once a second
            // notices a change up to a second late, hence the limit of 1.1: a change seen at 60.5
            // s leaves 0.5 and passes, one at 47 s leaves 17 and fails.
            const float now = engine::Time::CurrentTime();
            EXPECT_LT(now - 30.0f * std::floor(now / 30.0f), 1.1f) << now;
            last = spawner->maxEnemiesOnScreen;
        }
        seen.insert(last);
    }
    // Ten minutes hold about twenty marks and the range 2 to 8 has seven values, so four different
    // ones is a modest demand on random draws.
    EXPECT_GE(seen.size(), 4u);
    EXPECT_GE(*seen.begin(), 2);
    EXPECT_LE(*seen.rbegin(), 8);
}

TEST_F(Spawners, ARingOfSpawnPositionsAtTheSpawnersHeight) {
    Wave({{"enemyPrefabs", json::array()}});
    VRPredatorSpawner* spawner = world->Find<VRPredatorSpawner>("Spawner");
    // Moved after loading, so the positions must come from where the spawner stands at the time of
    // the call.
    spawner->transform().SetPosition({3, 1.5f, -2});
    // Many draws, as each position is random. Taking the spawner's place away leaves the offset:
    // no height difference, and a flat distance from 5 to 15 with a little room for rounding.
    for (int i = 0; i < 200; ++i) {
        const engine::Vector3 p = spawner->GetRandomSpawnPosition() - engine::Vector3(3, 1.5f, -2);
        EXPECT_EQ(p.y, 0.0f);
        const float d = engine::Vector3(p.x, 0, p.z).Magnitude();
        EXPECT_GE(d, 5.0f - 1e-4f);
        EXPECT_LE(d, 15.0f + 1e-4f);
    }
}

// Follows the first enemy through its timeline: 0.5 s at zero size, then 2 s of growth. The second
// enemy arrives at 3 s, and with a single name to draw from both must be called Alpha.
TEST_F(Spawners, EnemiesGrowFromNothingAndAreNamedApart) {
    VRPredatorSpawner* spawner =
        Wave({{"randomNames", {"Alpha"}}, {"maxEnemiesOnScreen", 2}, {"totalEnemiesThisLevel", 2}});
    world->StepFrames(1);
    ASSERT_EQ(spawner->ActiveEnemies().size(), 1u);
    VREnemyAI* first = spawner->ActiveEnemies()[0].Get();
    EXPECT_EQ(first->transform().LocalScale(), engine::Vector3::zero);
    EXPECT_EQ(first->currentState, State::Spawning) << "it asks for permission on its first frame";
    // Just short of the 0.5 s wait: the size is still zero, yet the enemy has already been given
    // its permission and chases.
    world->StepSeconds(0.45f);
    EXPECT_EQ(first->transform().LocalScale(), engine::Vector3::zero);
    EXPECT_EQ(first->currentState, State::Chasing);
    // Now at about 1.45 s, some 0.95 s into the 2 s of growth, so the scale should be near the
    // middle; the wide bounds don't tie the test to one growth curve.
    world->StepSeconds(1.0f);
    EXPECT_GT(first->transform().LocalScale().x, 0.2f);
    EXPECT_LT(first->transform().LocalScale().x, 0.8f);
    // At about 3.45 s the growth, over at 2.5 s, is complete and the second spawn has happened.
    world->StepSeconds(2.0f);
    EXPECT_EQ(first->transform().LocalScale(), engine::Vector3::one);
    ASSERT_EQ(spawner->ActiveEnemies().size(), 2u);
    const VREnemyAI* second = spawner->ActiveEnemies()[1].Get();
    EXPECT_EQ(first->GetComponent<VREnemyIdentity>()->enemyName, "Alpha");
    EXPECT_EQ(second->GetComponent<VREnemyIdentity>()->enemyName, "Alpha");
    // The shown name may repeat, but the object names must differ; the first one starts with the
    // shown name and an underscore.
    EXPECT_NE(first->gameObject().Name(), second->gameObject().Name());
    EXPECT_EQ(first->gameObject().Name().rfind("Alpha_", 0), 0u);
    world->StepSeconds(10.0f);
    EXPECT_EQ(spawner->SpawnedCount(), 2) << "the level's total holds";
}

// With no level total (0) the wave never runs dry; an enemy removed without dying frees its
// place on screen like a dead one.
TEST_F(Spawners, AWaveWithoutATotalKeepsComingAndCountsOnlyLiveEnemies) {
    VRPredatorSpawner* spawner = Wave({{"maxEnemiesOnScreen", 2}, {"totalEnemiesThisLevel", 0}});
    world->StepSeconds(4.0f);  // spawns at 0 and 3 s
    ASSERT_EQ(spawner->ActiveEnemies().size(), 2u);
    // Each round removes one enemy and waits one spawn interval, in which exactly one replacement
    // should come.
    for (int round = 0; round < 6; ++round) {
        // Destroyed directly, without Die, so the spawner gets no death to react to and has to
        // notice the empty reference itself.
        engine::Object::Destroy(&spawner->ActiveEnemies()[0]->gameObject());
        world->StepSeconds(3.0f);
        ASSERT_EQ(spawner->ActiveEnemies().size(), 2u) << "round " << round;
    }
    // Two at the start and one for each of the six rounds.
    EXPECT_EQ(spawner->SpawnedCount(), 8);
    // A reference to a destroyed object tests false, so this shows that no dead entries stay in
    // the list.
    for (const auto& enemy : spawner->ActiveEnemies()) EXPECT_TRUE(enemy);
}

// The portal stays while the enemy grows and goes a second after it is full size; stopping the
// spawner ends its limit re-draws as well as its spawning.
TEST_F(Spawners, ThePortalGoesAfterTheGrowthAndAStopEndsEveryRoutine) {
    // The portal template is itself an object of the scene, parked far below the floor; the
    // spawner's copy is told apart by the "(Clone)" in its name.
    Build({{{"name", "Portal"}, {"position", {0, -50, 0}}},
           {{"name", "Spawner"},
            {"components",
             {{{"type", "VRPredatorSpawner"},
               {"enemyPrefabs", {"PredatorGrunt"}},
               {"portalPrefab", "Portal"},
               {"waveStartDelay", 0},
               {"pacingMode", "Hybrid"},
               {"totalEnemiesThisLevel", 1}}}}}});
    auto* spawner = world->Find<VRPredatorSpawner>("Spawner");
    world->StepFrames(1);
    // Held as a Ref, not a pointer, because it is tested again after the portal has been
    // destroyed.
    const engine::Ref<engine::GameObject> portal = engine::GameObject::Find("Portal(Clone)");
    ASSERT_TRUE(portal);
    ASSERT_EQ(spawner->ActiveEnemies().size(), 1u);
    const VREnemyAI* enemy = spawner->ActiveEnemies()[0].Get();
    world->StepSeconds(2.6f);  // 0.5 s wait and 2 s of growth
    EXPECT_EQ(enemy->transform().LocalScale(), engine::Vector3::one);
    EXPECT_TRUE(portal);
    // Reaches about 3.7 s: growth ended at 2.5 s, so the portal's extra second ran out at 3.5 s.
    world->StepSeconds(1.1f);
    EXPECT_FALSE(portal);

    const int cap = spawner->maxEnemiesOnScreen;
    const int attackers = spawner->maxSimultaneousAttackers;
    spawner->StopSpawning();
    // Long enough to pass six of the 30 s marks at which a running Hybrid spawner would draw a new
    // on-screen cap.
    world->StepSeconds(200.0f);
    EXPECT_EQ(spawner->maxEnemiesOnScreen, cap);
    EXPECT_EQ(spawner->maxSimultaneousAttackers, attackers);
}

// The total of 4 is used up before the death, so no newcomer can take the freed place and only the
// waiting enemy can be promoted.
TEST_F(Spawners, PermissionIsHandedOnWhenAnAttackerDies) {
    VRPredatorSpawner* spawner = Wave(
        {{"maxEnemiesOnScreen", 4}, {"maxSimultaneousAttackers", 3}, {"totalEnemiesThisLevel", 4}});
    world->StepSeconds(9.5f);  // spawns at 0, 3, 6 and 9 s
    ASSERT_EQ(spawner->ActiveEnemies().size(), 4u);
    EXPECT_EQ(spawner->CountAttackers(), 3);
    // Fetched before the death, because Die takes the dead enemy out of the list and shifts the
    // indices.
    VREnemyAI* waiting = spawner->ActiveEnemies()[3].Get();
    EXPECT_EQ(waiting->currentState, State::Idle);
    spawner->ActiveEnemies()[0]->Die();
    // Checked without a step in between: the list shrinks during Die itself.
    EXPECT_EQ(spawner->ActiveEnemies().size(), 3u);
    world->StepSeconds(1.95f);
    EXPECT_EQ(waiting->currentState, State::Idle) << "no promotion before 2 s";
    // Together with the 1.95 s before, this makes 6.05 s since the death, just past the latest
    // moment for a promotion.
    world->StepSeconds(4.1f);
    EXPECT_NE(waiting->currentState, State::Idle) << "promoted within 6 s";
}

// The attacker limit of 0 leaves no place free from the start. A grunt then waits in Idle, while a
// boss chases regardless and is not counted as an attacker. The enemies stand in the scene
// directly instead of coming from the spawner.
TEST_F(Spawners, PermissionForBossesGruntsAndAfterTheStop) {
    struct Case {
        const char* what;
        bool boss, stopped;
        State state;
    } cases[] = {
        {"a grunt with no place free", false, false, State::Idle},
        {"a boss with no place free", true, false, State::Chasing},
        {"a boss after the stop", true, true, State::Spawning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build({{{"name", "Spawner"},
                {"components", {{{"type", "VRPredatorSpawner"}, {"maxSimultaneousAttackers", 0}}}}},
               {{"name", "Enemy"},
                {"position", {5, 0, 0}},
                {"components",
                 {{{"type", "NavMeshAgent"}}, {{"type", "VREnemyAI"}, {"isBoss", c.boss}}}}}});
        // Raised before the first frame, since that is when an enemy asks for permission; the
        // request must meet a spawner that has already stopped.
        if (c.stopped) SessionEnd::SpawnersStop.In(*world).Invoke();
        world->StepFrames(1);
        VREnemyAI* enemy = world->Find<VREnemyAI>("Enemy");
        EXPECT_EQ(enemy->currentState, c.state);
        EXPECT_EQ(world->Find<VRPredatorSpawner>("Spawner")->CountAttackers(), 0);
        if (c.stopped) {
            // A hit that counted would leave 50.
            enemy->TakeDamage(50.0f);
            EXPECT_EQ(enemy->health, 100.0f) << "still spawning, still immune";
        }
    }
}

// A boss zone in front of the player, a boss spawner with two pivots (one far off the mesh) and
// an item spawner.
struct Zone : Spawners {
    // The fields given replace the defaults key by key, as in Wave. The zone spans z from 9 to 11
    // and the walker starts at z = 0, outside it. The item spawner has spawnOnStart off, so that
    // items come only when a test or the zone asks for them.
    void BuildZone(const json& bossFields, const json& itemFields = json::object()) {
        json boss = {{"type", "VRBossSpawner"},
                     {"bossPrefabs", {"PredatorGrunt"}},
                     {"spawnPivots", {"Bosses/Near"}}};
        boss.update(bossFields);
        json items = {{"type", "VRRandomObjectSpawner"},
                      {"spawnOnStart", false},
                      {"spawnRadius", 4},
                      {"itemsToSpawn",
                       {{{"name", "A"}, {"template", "EnemyPortal"}, {"quantity", 2}},
                        {{"name", "B"}, {"template", "PredatorGrunt"}, {"quantity", 1}}}}};
        items.update(itemFields);
        Build({{{"name", "Bosses"},
                {"components", {boss}},
                {"children",
                 {{{"name", "Near"}, {"position", {4, 0, 4}}},
                  {{"name", "Far"}, {"position", {0, 40, 0}}}}}},
               {{"name", "Items"}, {"components", {items}}},
               {{"name", "BossZone"},
                {"position", {0, 1, 10}},
                {"components",
                 {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {4, 2, 2}}},
                  {{"type", "VRTriggerZone"},
                   {"bossSpawners", {"Bosses"}},
                   {"randomObjectSpawners", {"Items"}}}}}},
               {{"name", "Walker"},
                {"tag", "Player"},
                {"position", {0, 1, 0}},
                {"components",
                 {{{"type", "Rigidbody"}, {"isKinematic", true}},
                  {{"type", "SphereCollider"}, {"radius", 0.3}}}}}});
        world->StepFrames(1);
    }
    // Enters and leaves the zone twice: z = 10 is its centre and z = 20 well outside. The frames
    // after each move give the physics time to notice it.
    void WalkThroughZone() {
        engine::Transform& walker = world->FindObject("Walker")->transform();
        for (float z : {10.0f, 20.0f, 10.0f, 20.0f}) {
            walker.SetPosition({0, 1, z});
            world->StepFrames(3);
        }
    }
    // Searches the whole scene anew on each call. The isBoss check matters because the item
    // spawner can make ordinary grunts from the same prefab as the bosses. The pointers hold only
    // while those enemies and the world exist.
    std::vector<VREnemyAI*> Bosses() const {
        std::vector<VREnemyAI*> out;
        for (VREnemyAI* e : engine::FindObjectsOfType<VREnemyAI>()) {
            if (e->isBoss) out.push_back(e);
        }
        return out;
    }
};

TEST_F(Zone, AZoneFiresOnceAndItsBossesAreNamedAndMarked) {
    BuildZone({{"bossCountRange", {{"x", 1}, {"y", 3}}}, {"spawnDelay", 1}});
    WalkThroughZone();
    // One log line for two entries: the zone's triggerOnce is on by default.
    EXPECT_EQ(world->CountLogs("[TRIGGER] Player entered zone: BossZone"), 1);
    EXPECT_TRUE(Bosses().empty()) << "the spawn waits its delay";
    world->StepSeconds(1.1f);
    const std::vector<VREnemyAI*> bosses = Bosses();
    ASSERT_GE(bosses.size(), 1u);
    ASSERT_LE(bosses.size(), 3u);
    for (VREnemyAI* boss : bosses) {
        const std::string& name = boss->GetComponent<VREnemyIdentity>()->enemyName;
        // A search from the end that may match only at position 0 is a test for the prefix. Its
        // five characters are then skipped, so "BOSS 417" gives 417.
        ASSERT_EQ(name.rfind("BOSS ", 0), 0u) << name;
        const int number = std::stoi(name.substr(5));
        EXPECT_GE(number, 100);
        EXPECT_LE(number, 998);
        EXPECT_LE(engine::Vector3::Distance(boss->transform().Position(), {4, 0, 4}), 5.0f);
    }
    // Called directly, past the zone's own once-only check, so that it is the boss spawner's that
    // is tested; the step then outlasts the 1 s delay.
    world->Find<VRBossSpawner>("Bosses")->TriggerSpawn();
    world->StepSeconds(1.1f);
    EXPECT_EQ(Bosses().size(), bosses.size()) << "a boss spawner fires once";
}

TEST_F(Zone, BossCountsCoverTheirRange) {
    std::set<std::size_t> counts;
    for (int run = 0; run < 12; ++run) {
        BuildZone({{"bossCountRange", {{"x", 1}, {"y", 3}}}});
        // Seeded after the build, so random numbers drawn while loading cannot shift the run. Each
        // run has its own seed, which makes the twelve counts varied but repeatable.
        engine::Random::InitState(run);
        world->Find<VRBossSpawner>("Bosses")->TriggerSpawn();
        counts.insert(Bosses().size());
    }
    // Equality shows that both ends of the range can come up and that nothing outside it does.
    EXPECT_EQ(counts, (std::set<std::size_t>{1, 2, 3}));
}

// The pivot hangs 40 units above the floor and the search radius is 1, so no point of the mesh is
// in reach and the boss must appear exactly at the pivot.
TEST_F(Zone, APivotFarFromTheMeshSpawnsAtThePivot) {
    BuildZone({{"spawnPivots", {"Bosses/Far"}}, {"spawnRadius", 1}});
    world->Find<VRBossSpawner>("Bosses")->TriggerSpawn();
    ASSERT_EQ(Bosses().size(), 1u);
    EXPECT_EQ(Bosses()[0]->transform().Position(), engine::Vector3(0, 40, 0));
}

// The zone itself still fires and logs; it is the boss spawner that declines, and a declined
// request does not count as its one firing.
TEST_F(Zone, NoBossesAfterTheSessionsEnd) {
    BuildZone(json::object());
    SessionEnd::SpawnersStop.In(*world).Invoke();
    WalkThroughZone();
    world->StepSeconds(0.5f);
    EXPECT_EQ(world->CountLogs("[TRIGGER] Player entered zone"), 1);
    EXPECT_TRUE(Bosses().empty());
    EXPECT_FALSE(world->Find<VRBossSpawner>("Bosses")->HasTriggered());
}

// With an interval of 1 s the two portals come at 0 and 1 s and the grunt at 2 s.
TEST_F(Zone, ItemsComeInListOrderAtTheirIntervalAndStartOverAfterAStop) {
    BuildZone(json::object(), {{"spawnInterval", 1}});
    VRRandomObjectSpawner* items = world->Find<VRRandomObjectSpawner>("Items");
    // Counts the copies of a template by name. Searching for transforms reaches objects of any
    // kind, since a game object carries one whatever its other components.
    const auto count = [&](const char* name) {
        int n = 0;
        for (engine::GameObject* go :
             engine::FindObjectsOfType<engine::Transform>() |
                 std::views::transform([](engine::Transform* t) { return &t->gameObject(); })) {
            if (go->Name() == name) ++n;
        }
        return n;
    };
    // The first item appears within the call itself, so it is counted before any step.
    items->TriggerSpawn();
    EXPECT_EQ(count("EnemyPortal(Clone)"), 1);
    // Slightly over a second, so rounding in the summed frame times cannot leave the next item
    // just out of reach.
    world->StepSeconds(1.01f);
    EXPECT_EQ(count("EnemyPortal(Clone)"), 2);
    EXPECT_EQ(count("PredatorGrunt(Clone)"), 0);
    items->TriggerSpawn();  // running: ignored
    world->StepSeconds(1.0f);
    EXPECT_EQ(count("PredatorGrunt(Clone)"), 1);
    world->StepSeconds(1.0f);
    EXPECT_FALSE(items->IsSpawning());

    // Copies from the first run are still there, so the counts go on from two portals.
    items->TriggerSpawn();
    EXPECT_EQ(count("EnemyPortal(Clone)"), 3);
    items->StopSpawning();
    world->StepSeconds(3.0f);
    EXPECT_EQ(count("EnemyPortal(Clone)"), 3);
    items->TriggerSpawn();
    EXPECT_EQ(count("EnemyPortal(Clone)"), 4) << "the whole list again, from its start";
}

// Two kicks first raise the combo multiplier to 1.2, which the expected health includes: a
// LightBlast leaves 10 of 100, so it took 90, or 75 times 1.2. A plain Projectile does no harm
// here.
TEST(EnemyIdentity, SpellsHitByTheirTag) {
    struct Case {
        const char* tag;
        float left;
    } cases[] = {
        {"LightBlast", 10.0f}, {"Fireball", 40.0f}, {"IceShard", 64.0f}, {"Projectile", 100.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        engine::TestWorld world;
        world.MakeCurrent();
        world.Load(json{{"objects",
                         {{{"name", "Combo"}, {"components", {{{"type", "VRComboManager"}}}}},
                          {{"name", "Grunt"},
                           {"components",
                            {{{"type", "VREnemyAI"}, {"attacksAlways", true}, {"isBoss", true}},
                             {{"type", "EnemyHealthHandler"}}}}},
                          {{"name", "Orb"}, {"tag", c.tag}}}}}
                       .dump());
        world.StepFrames(1);
        auto* combo = world.Find<VRComboManager>("Combo");
        combo->RegisterHit(VRComboManager::HitType::Kick);
        combo->RegisterHit(VRComboManager::HitType::Kick);  // multiplier 1.2
        ASSERT_FLOAT_EQ(combo->damageMultiplier, 1.2f);
        VREnemyAI* enemy = world.Find<VREnemyAI>("Grunt");
        auto* handler = world.Find<EnemyHealthHandler>("Grunt");
        engine::GameObject* orb = world.FindObject("Orb");
        engine::Collision contact;
        // Only the object is filled in: the handler picks the damage by that object's tag.
        contact.gameObject = orb;
        handler->OnCollisionEnter(contact);
        EXPECT_NEAR(enemy->health, c.left, 1e-4f);
        EXPECT_EQ(world.CountLogs("[BRIDGE] Predator hit by"), c.left < 100.0f ? 1 : 0);
        // Die leaves the health number as it was, so the same value is expected again after a
        // further hit.
        enemy->Die();
        handler->OnCollisionEnter(contact);
        EXPECT_NEAR(enemy->health, c.left, 1e-4f) << "a dead enemy ignores spells";
    }
}

// Each projectile takes a quarter of the health, and the slider shows what remains as a fraction
// from 0 to 1.
TEST(SimpleEnemy, DiesAtTheFourthProjectile) {
    engine::TestWorld world;
    world.MakeCurrent();
    world.Load(
        json{{"objects",
              {{{"name", "Target"},
                {"components", {{{"type", "SimpleEnemy"}, {"healthSlider", "Target/Bar"}}}},
                {"children",
                 {{{"name", "Bar"}, {"components", {{{"type", "engine::Slider"}, {"value", 0.3}}}}}}}},
               {{"name", "Shot"}, {"tag", "Projectile"}},
               {{"name", "Pebble"}}}}}
            .dump());
    world.StepFrames(1);
    auto* target = world.Find<SimpleEnemy>("Target");
    const auto* bar = world.Find<engine::Slider>("Target/Bar");
    // The scene sets the bar to 0.3, so a full bar shows that the enemy wrote its own health to
    // it.
    EXPECT_EQ(bar->Value(), 1.0f);
    // An object without the Projectile tag must do no damage.
    engine::Collision pebble;
    pebble.gameObject = world.FindObject("Pebble");
    target->OnCollisionEnter(pebble);
    EXPECT_EQ(target->health, 100.0f);
    engine::Collision shot;
    shot.gameObject = world.FindObject("Shot");
    for (float expected : {0.75f, 0.5f, 0.25f}) {
        target->OnCollisionEnter(shot);
        EXPECT_FLOAT_EQ(bar->Value(), expected);
    }
    EXPECT_NE(world.FindObject("Target"), nullptr);
    target->OnCollisionEnter(shot);
    // The object can no longer be found as soon as the call returns; target must not be used from
    // here on.
    EXPECT_EQ(world.FindObject("Target"), nullptr);
}

}  // namespace
}  // namespace Vexa
