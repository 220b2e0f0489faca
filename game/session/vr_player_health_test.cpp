/*
 * Loads a small scene from JSON into a simulated world and checks hit points, invulnerability and
 * death against elapsed time. The tests call the trigger handlers directly with a collider picked
 * by name, so no bodies have to overlap. Time advances only by stepping frames, which lets a check
 * sit just before or just after a timer ends.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/physics/collider.h"
#include "engine/testing/test_world.h"
#include "game/session/vr_game_manager.h"
#include "game/session/vr_player_health.h"
#include "game/session/vr_wrist_display_manager.h"

namespace Vexa {
namespace {

using nlohmann::json;

// The health, the wrist display it reports to, a session manager to tell of a death, a body part,
// the feet with two hazards, and one collider of each tag the volumes react to.
struct Health : ::testing::Test {
    std::unique_ptr<engine::TestWorld> world;  // 72 frames a second
    // These four pointers belong to objects in the world and dangle once it is reset, so SetUp
    // looks them up again.
    engine::GameObject* aura = nullptr;
    VRPlayerHealth* health = nullptr;
    VRBodyPart* chest = nullptr;
    VRFootManager* feet = nullptr;

    void SetUp() override {
        // Destroys the old world before the next is built; assigning alone would construct the new
        // one while the old still existed.
        world.reset();
        world = std::make_unique<engine::TestWorld>();
        const json box = {{"type", "BoxCollider"}, {"isTrigger", true}};
        auto zone = [&](const char* name, const char* tag) {
            return json{{"name", name}, {"tag", tag}, {"components", {box}}};
        };
        // Maximum health and window length are left out, so the defaults of 100 points and 0.5 s
        // apply. The hazards deal different amounts, 10 and 4, so the loss shows which one ticked.
        const json scene = {
            {"objects",
             {{{"name", "Wrist"}, {"components", {{{"type", "VRWristDisplayManager"}}}}},
              {{"name", "Session"}, {"components", {{{"type", "VRGameManager"}}}}},
              {{"name", "Health"},
               {"components",
                {{{"type", "VRPlayerHealth"},
                  {"uiManager", "Wrist"},
                  {"invincibilityAura", "Health/Aura"}}}},
               {"children", {{{"name", "Aura"}}}}},
              {{"name", "Chest"}, {"components", {box, {{"type", "VRBodyPart"}}}}},
              {{"name", "Feet"},
               {"components",
                {box,
                 {{"type", "VRFootManager"},
                  {"hazards",
                   {{{"zoneTag", "World"}, {"damagePerSecond", 10}},
                    {{"zoneTag", "Projectile"}, {"damagePerSecond", 4}}}}}}}},
              zone("Claw", "EnemyAttack"),
              zone("Lava", "World"),
              zone("Acid", "Projectile"),
              zone("Pit", "Wrong"),
              zone("Rock", "Enemy")}}};
        world->Load(scene.dump());
        health = world->Find<VRPlayerHealth>("Health");
        chest = world->Find<VRBodyPart>("Chest");
        feet = world->Find<VRFootManager>("Feet");
        aura = world->FindObject("Health/Aura");
        // Start puts currentHealth back to maxHealth, so it has to be over before a test writes
        // its own value.
        world->StepFrames(1);
    }
    // Dereferences the result, so the name must exist in the scene.
    engine::Collider& Zone(const char* name) { return *world->Find<engine::Collider>(name); }
    // Takes a span from now, not a point in time, and rounds to the nearest frame: 0.3 s is 21.6
    // frames and becomes 22.
    void StepUntil(float seconds) { world->StepFrames(static_cast<int>(seconds * 72.0f + 0.5f)); }
};

// The second contact falls inside the 0.5 s window at a gap of 0.3 and costs nothing; at 0.6 it
// costs another point.
TEST_F(Health, HitsFromEnemyAttacksCountOncePerInvulnerabilityWindow) {
    struct Case {
        float gap;
        float left;
    } cases[] = {{0.3f, 99.0f}, {0.6f, 98.0f}};
    for (const Case& c : cases) {
        // A fresh world gives each case full health and no window left over from the previous one.
        SetUp();
        chest->damageMultiplier = 1.0f;
        chest->OnTriggerEnter(Zone("Claw"));
        StepUntil(c.gap);
        chest->OnTriggerEnter(Zone("Claw"));
        EXPECT_FLOAT_EQ(health->currentHealth, c.left) << "gap " << c.gap;
        EXPECT_FLOAT_EQ(world->Find<VRWristDisplayManager>("Wrist")->currentHealth, c.left);
        // Two in both cases, because the body part logs before TakeDamage decides. The expected
        // text leaves out the colour tags.
        EXPECT_EQ(world->CountLogs("[PLAYER HIT] Hit on: Chest | Damage received!"), 2);
    }
}

TEST_F(Health, ABodyPartsHitEffectShowsWhereItIsAndGoesAfterItsTime) {
    engine::GameObject* spark = world->Spawn("Spark");
    // Moves the original well away, so the position checked later can only have come from the
    // chest.
    spark->transform().SetPosition({0, -20, 0});
    chest->hitEffectPrefab = spark;
    chest->effectDestroyTime = 0.5f;
    chest->transform().SetPosition({0.3f, 1.2f, 0});
    chest->OnTriggerEnter(Zone("Claw"));
    // Held as a Ref because it turns false once the object is destroyed, where a raw pointer would
    // dangle.
    engine::Ref<engine::GameObject> effect = engine::GameObject::Find("Spark(Clone)");
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->transform().Position(), engine::Vector3(0.3f, 1.2f, 0));
    StepUntil(0.45f);
    EXPECT_TRUE(effect);
    // 32 frames and then 7 make 39, past the 36 frames of the 0.5 s lifetime.
    StepUntil(0.1f);
    EXPECT_FALSE(effect);
}

TEST_F(Health, OnlyEnemyAttacksHurtThroughABodyPart) {
    chest->isParryZone = true;
    chest->damageMultiplier = 3.0f;
    // Rock is tagged "Enemy", which must not pass for "EnemyAttack".
    chest->OnTriggerEnter(Zone("Rock"));
    EXPECT_FLOAT_EQ(health->currentHealth, 100.0f);
    chest->OnTriggerEnter(Zone("Claw"));
    // One point times 3; being a parry zone takes nothing off.
    EXPECT_FLOAT_EQ(health->currentHealth, 97.0f);
    EXPECT_TRUE(world->Logged("Attack Parried!"));
}

TEST_F(Health, AKillingHitTellsTheSessionOnceAndStartsNoInvulnerability) {
    health->currentHealth = 20.0f;
    health->TakeDamage(30.0f, 1.0f);
    EXPECT_FLOAT_EQ(health->currentHealth, 0.0f);
    EXPECT_FALSE(health->isInvulnerable);
    // Refused because the points are already 0, which keeps the count below at one.
    health->TakeDamage(5.0f, 1.0f);
    world->StepFrames(2);
    EXPECT_EQ(world->CountLogs("[GAME MANAGER] Player HP 0 -> GAME OVER"), 1);
    EXPECT_TRUE(world->Find<VRGameManager>("Session")->IsGameOver());
    health->Heal(500.0f);
    EXPECT_FLOAT_EQ(health->currentHealth, 100.0f) << "healing never passes maxHealth";
}

// Guards against treating a remainder under one point as death: 20 - 19.5 leaves 0.5.
TEST_F(Health, HalfAPointLeftIsStillAlive) {
    health->currentHealth = 20.0f;
    health->TakeDamage(19.5f, 1.0f);
    world->StepFrames(2);
    EXPECT_FLOAT_EQ(health->currentHealth, 0.5f);
    EXPECT_FALSE(world->Find<VRGameManager>("Session")->IsGameOver());
    EXPECT_TRUE(health->isInvulnerable) << "a wound, not a death";
}

TEST_F(Health, DeathIsRefusedWhileInvulnerableAndTakenOnceItEnds) {
    health->TakeDamage(10.0f, 1.0f);
    feet->OnTriggerEnter(Zone("Pit"));
    EXPECT_FLOAT_EQ(health->currentHealth, 90.0f) << "the Wrong zone waits for the window to end";
    StepUntil(0.51f);
    // The contact has to be made again, since a refused "Wrong" hit is not remembered and starts
    // no routine. 37 frames have passed, one more than the window's 36.
    feet->OnTriggerEnter(Zone("Pit"));
    EXPECT_FLOAT_EQ(health->currentHealth, 0.0f);
    EXPECT_TRUE(world->Find<VRGameManager>("Session")->IsGameOver());
}

TEST_F(Health, AHitsShortWindowDoesNotEndACrystalsLongOne) {
    health->TakeDamage(10.0f, 1.0f);  // 0.5 s window from 0
    StepUntil(0.2f);
    health->StartSpecialInvulnerability(5.0f);  // until 5.2 s
    StepUntil(0.5f);                            // the hit's window is over at 0.5 s
    // Both checks matter: the first shows that the hit's timer has run out, the second that its
    // end did not clear the shared flag.
    EXPECT_FALSE(health->HitInvulnerable());
    EXPECT_TRUE(health->isInvulnerable);
    health->TakeDamage(10.0f, 1.0f);
    EXPECT_FLOAT_EQ(health->currentHealth, 90.0f);
    EXPECT_TRUE(aura->ActiveSelf());
}

TEST_F(Health, ASecondCrystalRestartsTheFullDuration) {
    health->StartSpecialInvulnerability(5.0f);
    StepUntil(2.0f);
    health->StartSpecialInvulnerability(5.0f);
    StepUntil(4.9f);  // 6.9 s: the first would have ended at 5
    // Had the first routine survived the restart, it would have dropped the flag and hidden the
    // aura at 5 s.
    EXPECT_TRUE(health->isInvulnerable);
    EXPECT_TRUE(aura->ActiveSelf());
    StepUntil(0.2f);  // 7.1 s
    EXPECT_FALSE(health->isInvulnerable);
    EXPECT_FALSE(aura->ActiveSelf());
}

TEST_F(Health, AHazardDealsItsDamageAtEntryAndEverySecondUntilLeft) {
    // Large enough a pool that the hit windows between ticks never matter: each tick is a second
    // after the last, well past 0.5 s.
    struct Tick {
        // Seconds since entry; the loop steps only the difference from the previous row.
        float at;
        float health;
    } ticks[] = {{0.0f, 90.0f}, {0.99f, 90.0f}, {1.0f, 80.0f}, {2.0f, 70.0f}, {2.5f, 70.0f}};
    feet->OnTriggerEnter(Zone("Lava"));
    float now = 0.0f;
    for (const Tick& t : ticks) {
        // The first row steps no frames, so it checks the damage dealt inside OnTriggerEnter
        // itself. From 0.99 to 1.0 s is a single frame, 71 to 72, which pins the tick to its exact
        // frame.
        StepUntil(t.at - now);
        now = t.at;
        EXPECT_FLOAT_EQ(health->currentHealth, t.health) << "at " << t.at << " s";
    }
    feet->OnTriggerExit(Zone("Lava"));
    EXPECT_FALSE(feet->InHazard());
    // Two more ticks would have fallen in this span and left 50.
    StepUntil(2.0f);
    EXPECT_FLOAT_EQ(health->currentHealth, 70.0f);
}

TEST_F(Health, ASecondZoneSwitchesTheDamageWithoutASecondRoutine) {
    feet->OnTriggerEnter(Zone("Lava"));  // 10 at 0
    StepUntil(0.5f);
    feet->OnTriggerEnter(Zone("Acid"));  // the tick at 1 s deals 4
    StepUntil(0.5f);
    // 100 - 10 - 4: entering Acid costs nothing by itself, and the tick at 1 s uses its 4 in place
    // of Lava's 10, which would have left 80.
    EXPECT_FLOAT_EQ(health->currentHealth, 86.0f);
    feet->OnTriggerExit(Zone("Lava"));  // not the current zone: keeps going
    EXPECT_TRUE(feet->InHazard());
    feet->OnTriggerExit(Zone("Acid"));
    EXPECT_FALSE(feet->InHazard());
    feet->OnTriggerEnter(Zone("Rock"));  // no hazard of that tag
    EXPECT_FALSE(feet->InHazard());
}

}  // namespace
}  // namespace Vexa
