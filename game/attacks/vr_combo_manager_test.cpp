/*
 * Plays hits into a combo manager by calling RegisterHit directly, then checks the count,
 * multiplier, label, log, score and enemy health. Build makes a new world for each scenario, with
 * the recipes, the enemy's distance and the frame rate as its variables. Distance decides whether
 * a finisher finds a target, since its ray is 6 long. Time passes only when a test steps the
 * world, so hits registered in a row share one moment and cannot expire between themselves.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/audio/audio_system.h"
#include "engine/storage/settings_store.h"
#include "engine/testing/test_world.h"
#include "game/attacks/vr_combo_manager.h"
#include "game/enemies/vr_enemy_ai.h"

namespace Vexa {
namespace {

using nlohmann::json;
using Hit = VRComboManager::HitType;

// A session, the combo manager with a label, the player's eyes looking down +Z, and an enemy
// that the test puts in view or not.
struct Combo : ::testing::Test {
    std::unique_ptr<engine::TestWorld> world;
    VRComboManager* combo = nullptr;
    VREnemyAI* enemy = nullptr;

    // The eyes are at height 1.6 and the enemy's capsule reaches from 0 to 1.8, so a level ray
    // meets it whenever enemyZ is near enough. The default of 3 is in reach.
    void Build(const json& recipes, float enemyZ = 3.0f, float rate = 72.0f) {
        world = std::make_unique<engine::TestWorld>(rate);
        world->MakeCurrent();
        world->Load(
            json{{"objects",
                  {{{"name", "Session"}, {"components", {{{"type", "VRGameManager"}}}}},
                   {{"name", "Eyes"}, {"tag", "MainCamera"}, {"position", {0, 1.6, 0}}},
                   {{"name", "Label"}, {"components", {{{"type", "Text"}}}}},
                   {{"name", "Combo"},
                    {"components",
                     {{{"type", "VRComboManager"}, {"comboText", "Label"}, {"recipes", recipes}}}}},
                   {{"name", "Grunt"},
                    {"tag", "Enemy"},
                    {"position", {0, 0, enemyZ}},
                    {"components",
                     {{{"type", "CapsuleCollider"}, {"center", {0, 0.9, 0}}, {"height", 1.8}},
                      {{"type", "VREnemyAI"},
                       {"attacksAlways", true},
                       {"isBoss", true},
                       {"health", 1000}}}}}}}}
                .dump());
        // Looked up after each load, because pointers into the previous world die with it.
        combo = world->Find<VRComboManager>("Combo");
        enemy = world->Find<VREnemyAI>("Grunt");
        world->StepFrames(2);
    }
    // Reads the stored session score, so a test sees what the session saved and not a value held
    // by the combo manager.
    int Score() const { return engine::StoredSettings::GetInt("CurrentSessionScore", 0); }
    const engine::Text& Label() const { return *world->Find<engine::Text>("Label"); }
};

// Each recipe names the same sound, which lets a test count finishers by how often it was played.
json Recipe(const char* name, std::vector<const char*> sequence, float bonus = 0, int score = 0) {
    return {{"name", name},
            {"sequence", sequence},
            {"damageBonus", bonus},
            {"scoreReward", score},
            {"audioEffect", "ComboFinisher"}};
}

TEST_F(Combo, EachHitRaisesTheMultiplierUntilAPauseEndsTheCombo) {
    Build(json::array());
    combo->RegisterHit(Hit::Kick);
    EXPECT_FLOAT_EQ(combo->damageMultiplier, 1.1f);
    enemy->TakeDamage(10.0f);
    // One hit makes the multiplier 1.1, so 10 damage takes 11 from 1000.
    EXPECT_FLOAT_EQ(enemy->health, 989.0f);
    world->StepSeconds(1.45f);
    // This hit restarts the expiry clock: 1.45 s was short enough to continue, while the 1.55 s
    // that follow are too long.
    combo->RegisterHit(Hit::LeftPunch);
    EXPECT_EQ(combo->currentComboCount, 2) << "1.5 s or less keeps the combo";
    world->StepSeconds(1.55f);
    EXPECT_EQ(combo->currentComboCount, 0);
    EXPECT_FLOAT_EQ(combo->damageMultiplier, 1.0f);
    EXPECT_EQ(Label().GetText(), "");
}

// At 64 Hz frame times are exact: a gap of exactly the expiry time keeps the combo, one frame
// more ends it.
TEST_F(Combo, AGapOfExactlyTheExpiryTimeKeepsTheCombo) {
    Build(json::array(), 3.0f, 64.0f);
    combo->comboExpiryTime = 1.5f;
    combo->RegisterHit(Hit::Kick);
    const float hitAt = engine::Time::CurrentTime();
    // 96 frames of 1/64 s add up to 1.5 s without rounding, which is why the gap can be compared
    // for exact equality.
    world->StepFrames(96);
    ASSERT_EQ(engine::Time::CurrentTime() - hitAt, 1.5f);
    EXPECT_EQ(combo->currentComboCount, 1);
    world->StepFrames(1);
    EXPECT_EQ(combo->currentComboCount, 0);
}

TEST_F(Combo, TheLabelCountsAndReddens) {
    Build(json::array());
    struct Case {
        int hits;
        const char* text;
        float green;
    } cases[] = {{1, "x1", 0.9f}, {5, "x5", 0.5f}, {10, "x10", 0.0f}, {14, "x14", 0.0f}};
    // Carried across the cases, so the combo grows through them: one hit, then four more, five
    // more and four more.
    int done = 0;
    for (const Case& c : cases) {
        for (; done < c.hits; ++done) combo->RegisterHit(Hit::RightPunch);
        EXPECT_EQ(Label().GetText(), c.text);
        // Green and blue fall by a tenth per hit and stop at 0, so 10 and 14 hits look alike.
        EXPECT_NEAR(Label().Color().g, c.green, 1e-5f);
        EXPECT_NEAR(Label().Color().b, c.green, 1e-5f);
        EXPECT_EQ(Label().Color().r, 1.0f);
    }
    // 14 hits give 1 + 0.1 * 14 = 2.4.
    EXPECT_NEAR(combo->damageMultiplier, 2.4f, 1e-5f) << "no upper limit";
}

TEST_F(Combo, RecipesMatchTheLatestHits) {
    // In the suffix case the leading punch lies outside the three hits compared. The empty
    // sequence matches whatever hit comes first. In the last case the right kinds arrive in the
    // wrong order, so nothing fires and the combo runs on.
    struct Case {
        const char* what;
        json recipes;
        std::vector<Hit> hits;
        const char* fired;  // nullptr: none
    } cases[] = {
        {"a suffix",
         json::array({Recipe("KKL", {"Kick", "Kick", "LeftPunch"})}),
         {Hit::LeftPunch, Hit::Kick, Hit::Kick, Hit::LeftPunch},
         "KKL"},
        {"the first of two",
         json::array({Recipe("First", {"Kick"}), Recipe("Second", {"Kick"})}),
         {Hit::Kick},
         "First"},
        {"an empty sequence", json::array({Recipe("Any", {})}), {Hit::RightPunch}, "Any"},
        {"out of order",
         json::array({Recipe("KL", {"Kick", "LeftPunch"})}),
         {Hit::LeftPunch, Hit::Kick},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(c.recipes, 50.0f);  // nobody in view
        for (Hit h : c.hits) combo->RegisterHit(h);
        if (c.fired) {
            EXPECT_EQ(
                world->CountLogs(std::string("[COMBO EXECUTED] ") + c.fired + " | Bonus Score: 0"),
                1);
            // Counting all executions, not just the named one, shows that a second matching recipe
            // stayed silent.
            EXPECT_EQ(world->CountLogs("[COMBO EXECUTED]"), 1);
            EXPECT_EQ(combo->currentComboCount, 0);
            EXPECT_TRUE(combo->HitHistory().empty());
        } else {
            EXPECT_EQ(world->CountLogs("[COMBO EXECUTED]"), 0);
            EXPECT_EQ(combo->currentComboCount, static_cast<int>(c.hits.size()));
        }
    }
}

TEST_F(Combo, AFinisherStrikesTheEnemyInViewAndScoresEitherWay) {
    // At 3 the fifth kick's finisher deals 1 * 60 * 1.5 = 90, leaving 910, and the landed hit adds
    // 10 to the reward of 500. At 8 the enemy is beyond the ray, so health stays whole and only
    // the reward is scored.
    struct Case {
        float enemyZ;
        float health;
        int score;  // reward, and 10 for a hit that lands
    } cases[] = {{3.0f, 910.0f, 510}, {8.0f, 1000.0f, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.enemyZ);
        Build(json::array({Recipe("Five", {"Kick", "Kick", "Kick", "Kick", "Kick"}, 1, 500)}),
              c.enemyZ);
        for (int i = 0; i < 5; ++i) combo->RegisterHit(Hit::Kick);  // multiplier 1.5
        EXPECT_FLOAT_EQ(enemy->health, c.health);
        EXPECT_EQ(Score(), c.score);
        // The sound does not depend on a target, so it plays once in both cases.
        EXPECT_EQ(world->System<engine::AudioSystem>().CountPlayed("ComboFinisher"), 1);
        EXPECT_FLOAT_EQ(combo->damageMultiplier, 1.0f);
    }
}

}  // namespace
}  // namespace Vexa
