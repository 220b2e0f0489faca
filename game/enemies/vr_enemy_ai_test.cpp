/*
 * Exercises VREnemyAI in a simulated world with a floor, a player and one enemy. Each test builds
 * its world with chosen field values, drives the enemy by direct calls, the session-end event or
 * elapsed time, and then reads state, health, score, agent, animator or played clips. Every build
 * but the Spawning case sets attacksAlways, because no spawner exists here to promote the enemy.
 * Where chance decides, the tests use a boss, count over many hits or fix the seed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/animation/animator.h"
#include "engine/audio/audio_system.h"
#include "engine/core/random.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/storage/settings_store.h"
#include "engine/testing/test_world.h"
#include "game/attacks/vr_combo_manager.h"
#include "game/enemies/vr_enemy_ai.h"
#include "game/enemies/vr_enemy_identity.h"
#include "game/session/session_end.h"
#include "game/session/vr_game_manager.h"
#include "game/session/vr_target_hud.h"

namespace Vexa {
namespace {

using nlohmann::json;
using State = VREnemyAI::EnemyState;

// A floor to walk on, the player at the origin, a session, a combo manager and the target display,
// and one enemy 6 m away whose fields the test chooses.
struct EnemyFixture : ::testing::Test {
    std::unique_ptr<engine::TestWorld> world;
    // Points into world, so it is good only until the next Build or until the object is destroyed.
    VREnemyAI* enemy = nullptr;

    void Build(const json& enemyFields, bool withSession = true) {
        world = std::make_unique<engine::TestWorld>();
        world->MakeCurrent();
        // Each event gets a clip name of its own, so Played can tell which one spoke.
        json ai = {{"type", "VREnemyAI"},
                   {"hitVoices", {"EnemyHitYelp"}},
                   {"chaseVoices", {"EnemyChaseRoar"}},
                   {"deathVoices", {"EnemyDeathCry"}},
                   {"perplexityVoices", {"EnemyPerplexityHuh"}},
                   {"attackAnimationTriggers", {"AttackLeft"}}};
        // The test's fields win over the defaults above, and a list is replaced as a whole.
        ai.update(enemyFields);
        json objects = {
            {{"name", "Floor"},
             {"static", true},
             {"position", {0, -0.1, 0}},
             {"components", {{{"type", "BoxCollider"}, {"size", {30, 0.2, 30}}}}}},
            {{"name", "Player"}, {"tag", "Player"}},
            {{"name", "Grunt"},
             {"tag", "Enemy"},
             {"position", {6, 0, 0}},
             {"components",
              {{{"type", "CapsuleCollider"}, {"center", {0, 0.9, 0}}, {"height", 1.8}},
               {{"type", "NavMeshAgent"}},
               {{"type", "Animator"}, {"controller", "EnemyController"}},
               {{"type", "AudioSource"}, {"playOnAwake", false}},
               {{"type", "VREnemyIdentity"}, {"enemyName", "Grunt"}},
               ai}}},
        };
        if (withSession) {
            // The long duration keeps the session from timing out while a test runs.
            objects.push_back({{"name", "Session"},
                               {"components",
                                {{{"type", "VRGameManager"}, {"sessionDuration", 1000}},
                                 {{"type", "VRComboManager"}},
                                 {{"type", "VRTargetHUD"}}}}});
        }
        world->Load(json{{"objects", objects}}.dump());
        enemy = world->Find<VREnemyAI>("Grunt");
        // Lets the enemy start, so one that attacks always is already Chasing when Build returns.
        world->StepFrames(1);
    }
    int Score() const { return engine::StoredSettings::GetInt("CurrentSessionScore", 0); }
    int Played(const char* clip) const {
        return world->System<engine::AudioSystem>().CountPlayed(clip);
    }
};

TEST_F(EnemyFixture, DamageCarriesTheComboMultiplierAndTheResistance) {
    // What is left is health - amount x combo x resistance: 25 x 2 x 0.5 leaves 75, and 50 x 1.2
    // leaves 40.
    struct Case {
        int comboHits;
        float resistance, amount, health, left;
    } cases[] = {
        {0, 1.0f, 25.0f, 100.0f, 75.0f},
        {10, 0.5f, 25.0f, 100.0f, 75.0f},  // multiplier 2, half resistance
        {2, 1.0f, 50.0f, 100.0f, 40.0f},   // multiplier 1.2
        {0, 0.0f, 80.0f, 100.0f, 100.0f},  // immune by resistance, the hit still counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comboHits);
        // A boss never retreats, so no random reaction mixes into the case.
        Build({{"isBoss", true},
               {"health", c.health},
               {"damageResistanceMultiplier", c.resistance},
               {"attacksAlways", true}});
        for (int i = 0; i < c.comboHits; ++i) {
            VRComboManager::Instance->RegisterHit(VRComboManager::HitType::Kick);
        }
        enemy->TakeDamage(c.amount);
        EXPECT_FLOAT_EQ(enemy->health, c.left);
        EXPECT_EQ(Score(), 10);
        EXPECT_EQ(Played("EnemyHitYelp"), 1);
        EXPECT_TRUE(VRTargetHUD::Instance->IsVisible());
    }
}

TEST_F(EnemyFixture, AHitToExactlyZeroKillsWithoutARetreat) {
    Build({{"health", 50}, {"scoreValue", 100}, {"attacksAlways", true}});
    ASSERT_EQ(enemy->currentState, State::Chasing);
    enemy->TakeDamage(50.0f);
    EXPECT_EQ(enemy->currentState, State::Dead);
    // 10 for the hit and 100 for the death.
    EXPECT_EQ(Score(), 110);
    EXPECT_FALSE(enemy->GetComponent<engine::Collider>()->Enabled());
    EXPECT_EQ(Played("EnemyDeathCry"), 1);
    enemy->TakeDamage(10.0f);  // a corpse takes nothing more
    EXPECT_EQ(Score(), 110);
    // The body is destroyed 3 s after death: still there at 2.9 s, gone at 3.1 s. It is looked up
    // by name because the enemy pointer is no longer valid then.
    world->StepSeconds(2.9f);
    EXPECT_NE(world->FindObject("Grunt"), nullptr);
    world->StepSeconds(0.2f);
    EXPECT_EQ(world->FindObject("Grunt"), nullptr);
}

TEST_F(EnemyFixture, HalfAPointLeftIsStillAlive) {
    Build({{"health", 50}, {"attacksAlways", true}});
    enemy->TakeDamage(49.5f);
    // The hit may also have caused a retreat to Idle, so the test asks just that the enemy is not
    // dead.
    EXPECT_NE(enemy->currentState, State::Dead);
    EXPECT_FLOAT_EQ(enemy->health, 0.5f);
    EXPECT_TRUE(enemy->GetComponent<engine::Collider>()->Enabled());
}

TEST_F(EnemyFixture, HitsThatCountForNothing) {
    struct Case {
        const char* when;
        json fields;
    } cases[] = {
        {"spawning", json::object()},  // no spawner: it never leaves Spawning
        {"on a break", {{"attacksAlways", true}, {"takeBreaks", true}}},
        {"after the end", {{"attacksAlways", true}}},
        {"dead", {{"attacksAlways", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        Build(c.fields);
        const std::string when = c.when;
        // Just past the default attack phase of 5 s, so the first break has begun.
        if (when == "on a break") world->StepSeconds(5.1f);
        if (when == "after the end") enemy->TriggerEndGameBehavior(GameEndReason::LevelCompleted);
        if (when == "dead") enemy->Die();
        // Taken after the setup, since Die has already added its own points.
        const int score = Score();
        const float health = enemy->health;
        enemy->TakeDamage(30.0f);
        EXPECT_EQ(enemy->health, health);
        EXPECT_EQ(Score(), score);
        EXPECT_EQ(Played("EnemyHitYelp"), 0);
    }
}

TEST_F(EnemyFixture, ABossNeverRetreatsNorIsKnockedBack) {
    Build({{"isBoss", true}, {"health", 1000}, {"attacksAlways", true}});
    // 30 points of damage cannot kill it, and an enemy able to retreat would come through 30 hits
    // still Chasing with a chance of only 0.5 to the 30th.
    for (int i = 0; i < 30; ++i) enemy->TakeDamage(1.0f);
    EXPECT_EQ(enemy->currentState, State::Chasing);
    auto* agent = enemy->GetComponent<engine::NavMeshAgent>();
    const engine::Vector3 velocity = agent->Velocity();
    enemy->ApplyKnockback(enemy->transform().Position() + engine::Vector3(-1, 0, 0), 15.0f);
    EXPECT_FALSE(agent->IsStopped());
    EXPECT_EQ(agent->Velocity(), velocity);
    EXPECT_TRUE(agent->HasPath());
}

TEST_F(EnemyFixture, SomeHitsSendAGruntBackToWait) {
    Build({{"health", 1000}, {"attacksAlways", true}});
    int retreats = 0;
    for (int i = 0; i < 40; ++i) {
        // Put back each time, because a retreat leaves the enemy Idle.
        enemy->SetState(State::Chasing);
        enemy->TakeDamage(1.0f);
        if (enemy->currentState == State::Idle) ++retreats;
    }
    // About 20 of 40 are expected; the wide bounds leave room for the spread of the random draws.
    EXPECT_GT(retreats, 5);
    EXPECT_LT(retreats, 35);
}

TEST_F(EnemyFixture, KnockbackPushesAlongTheGroundAndResumesOnlyWhileTheFightGoesOn) {
    // A blow from straight above has no part along the ground, so its push is zero, though the
    // agent is stopped all the same.
    struct Case {
        const char* what;
        engine::Vector3 from;  // relative to the enemy
        bool ended;
        float expectedX;
    } cases[] = {
        {"from the side", {-1, 0, 0}, false, 15.0f},
        {"from straight above", {0, 2, 0}, false, 0.0f},
        {"after the end", {-1, 0, 0}, true, 15.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build({{"attacksAlways", true}});
        if (c.ended) enemy->TriggerEndGameBehavior(GameEndReason::PlayerDied);
        auto* agent = enemy->GetComponent<engine::NavMeshAgent>();
        ASSERT_TRUE(agent->IsOnNavMesh());
        enemy->ApplyKnockback(enemy->transform().Position() + c.from, 15.0f);
        EXPECT_FLOAT_EQ(agent->Velocity().x, c.expectedX);
        EXPECT_FLOAT_EQ(agent->Velocity().y, 0.0f);
        EXPECT_FLOAT_EQ(agent->Velocity().z, 0.0f);
        EXPECT_TRUE(agent->IsStopped());
        // Past the 0.5 s after which a knockback lets the agent go again.
        world->StepSeconds(0.55f);
        EXPECT_EQ(agent->IsStopped(), c.ended) << "an enemy that reacted to the end stays put";
    }
}

TEST_F(EnemyFixture, AVoiceAtProbabilityZeroPlaysOnlyOnADrawOfZero) {
    // With both trigger lists empty, changing state takes no draw for an animation, so the first
    // draw after seeding is the voice roll.
    Build({{"globalSpeechProbability", 0},
           {"attacksAlways", true},
           {"chaseTriggers", json::array()},
           {"idleTriggers", json::array()}});
    int expected = 0;
    int played = Played("EnemyChaseRoar");
    for (int seed = 0; seed < 400; ++seed) {
        enemy->SetState(State::Idle);
        // Seeds the generator to look at the coming roll, then seeds it again so that SetState
        // meets the same one.
        engine::Random::InitState(seed);
        const bool zero = engine::Random::Range(0, 100) == 0;
        engine::Random::InitState(seed);
        enemy->SetState(State::Chasing);  // the draw comes first, whatever is then played
        expected += zero ? 1 : 0;
        EXPECT_EQ(Played("EnemyChaseRoar") - played, expected) << seed;
    }
    // Makes sure that a roll of zero came up at all; otherwise the loop would have shown silence
    // and nothing else.
    EXPECT_GT(expected, 0);
}

TEST_F(EnemyFixture, AttackPhasesAndBreaksAlternateFromTheFirstFrame) {
    // Made in Spawning, its break loop starts before anything promotes it: it must still fight.
    Build({{"attacksAlways", true}, {"takeBreaks", true}});
    // Times count from the end of Build. With phases of 5 s and breaks of 3 s the changes fall at
    // 5, 8, 13 and 16, and the samples sit 0.1 s away from them.
    struct Sample {
        float at;
        State state;
        bool onBreak;
    } samples[] = {
        {0.1f, State::Chasing, false},  {4.9f, State::Chasing, false}, {5.1f, State::Idle, true},
        {7.9f, State::Idle, true},      {8.1f, State::Chasing, false}, {13.1f, State::Idle, true},
        {16.1f, State::Chasing, false},
    };
    float now = 0.0f;
    for (const Sample& s : samples) {
        world->StepSeconds(s.at - now);
        now = s.at;
        SCOPED_TRACE(s.at);
        // Striking distance turns Chasing into Attacking; both are the attack phase.
        const State state =
            enemy->currentState == State::Attacking ? State::Chasing : enemy->currentState;
        EXPECT_EQ(state, s.state);
        EXPECT_EQ(enemy->IsOnBreak(), s.onBreak);
    }
    enemy->TriggerEndGameBehavior(GameEndReason::LevelCompleted);
    // Longer than one full cycle of 5 + 3 s, so the loop wakes at least once and has to notice the
    // end state.
    world->StepSeconds(9.0f);
    EXPECT_EQ(enemy->currentState, State::Perplexity) << "the break loop leaves an end state alone";
}

TEST_F(EnemyFixture, ChasesToStrikingDistanceAndStrikesOnItsInterval) {
    Build({{"attacksAlways", true}, {"attackInterval", 2}});
    // From 6 m out it has to cover more than 4.2 m to come under 1.8 m.
    world->StepSeconds(4.0f);
    EXPECT_EQ(enemy->currentState, State::Attacking);
    // The player stands at the origin, so the enemy's own position gives the distance; the limits
    // are those of the default striking band.
    const float distance = enemy->transform().Position().Magnitude();
    EXPECT_LT(distance, 1.8f);
    EXPECT_GE(distance, 1.2f);
    EXPECT_TRUE(enemy->GetComponent<engine::NavMeshAgent>()->IsStopped());
}

// The strike and the end reaction reach the animator: its state machine swings on the attack
// trigger and turns to the slaughter on the player's survival win.
TEST_F(EnemyFixture, StrikesAndTheSlaughterPlayTheirAnimatorTriggers) {
    Build({{"attacksAlways", true}, {"attackInterval", 2}, {"slaughterTriggers", {"Slaughter"}}});
    auto* animator = enemy->GetComponent<engine::Animator>();
    // Looks at the next state as well, so a transition already under way counts.
    const auto playing = [&](const char* state) {
        return animator->GetCurrentAnimatorStateInfo(0).IsName(state) ||
               animator->GetNextAnimatorStateInfo(0).IsName(state);
    };
    int swingFrames = 0;
    // Looks after every single frame, as a swing may begin and end within a longer step.
    for (int frame = 0; frame < 72 * 5; ++frame) {
        world->StepFrames(1);
        if (playing("SwingLeft")) ++swingFrames;
    }
    EXPECT_EQ(enemy->currentState, State::Attacking);
    EXPECT_GT(swingFrames, 0);
    // Sent through the event, so the subscription made in Awake is tested too.
    SessionEnd::Ended.In(*world).Invoke(GameEndReason::SurvivalWin);
    world->StepSeconds(0.3f);
    EXPECT_TRUE(playing("Slaughter")) << animator->GetCurrentAnimatorStateInfo(0).name;
}

TEST_F(EnemyFixture, TheEndReactionPlaysEvenOnACorpse) {
    struct Case {
        GameEndReason reason;
        State state;
    } cases[] = {
        {GameEndReason::PlayerDied, State::Celebrating},
        {GameEndReason::TimeOutLoss, State::Celebrating},
        {GameEndReason::SurvivalWin, State::Slaughter},
        {GameEndReason::LevelCompleted, State::Perplexity},
    };
    for (const Case& c : cases) {
        Build({{"attacksAlways", true}});
        SessionEnd::Ended.In(*world).Invoke(c.reason);
        EXPECT_EQ(enemy->currentState, c.state);
        EXPECT_TRUE(enemy->GetComponent<engine::NavMeshAgent>()->IsStopped());
        // SetState holds back for Dead alone, so a reaction state can be left this way and callers
        // have to check for it themselves.
        enemy->SetState(State::Chasing);
        EXPECT_EQ(enemy->currentState, State::Chasing) << "SetState itself does not guard the end";
    }
    Build({{"attacksAlways", true}});
    // The state stays Dead, but the voice is still heard: the default probability of 100 lets
    // every roll pass.
    enemy->Die();
    enemy->TriggerEndGameBehavior(GameEndReason::LevelCompleted);
    EXPECT_EQ(enemy->currentState, State::Dead);
    EXPECT_EQ(Played("EnemyPerplexityHuh"), 1);
}

}  // namespace
}  // namespace Vexa
