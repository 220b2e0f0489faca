#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/scene/assets.h"
#include "game/session/session_end.h"

namespace engine {
class Animator;
class AudioSource;
class NavMeshAgent;
}  // namespace engine

namespace Vexa {

class VREnemyIdentity;

// One melee enemy: it walks the navigation mesh toward the player, stops at striking distance and
// swings at an interval, steps back when the player comes too close, takes every player attack
// through TakeDamage, sometimes retreats after a hit, dies at zero health and reacts to the end of
// the session. It never hurts the player itself: its attack clips swing colliders tagged
// "EnemyAttack" that the player's body volumes detect.
class VREnemyAI : public engine::Behaviour {
public:
    enum class EnemyState {
        Spawning = 0,
        Idle = 1,
        Chasing = 2,
        Attacking = 3,
        Dead = 4,
        Celebrating = 5,
        Slaughter = 6,
        Perplexity = 7,
        Retreating = 8,  // declared for the data; a retreat goes to Idle
    };

    EnemyState currentState = EnemyState::Spawning;  // the wave spawner reads and sets it
    float health = 100.0f;
    bool isBoss = false;  // never retreats, never knocked back
    float damageResistanceMultiplier = 1.0f;
    int scoreValue = 100;
    std::vector<std::string> idleTriggers{"Idle"};
    std::vector<std::string> chaseTriggers{"Run"};
    std::vector<std::string> hitTriggers{"Hit"};
    std::vector<std::string> deathTriggers{"Die"};
    std::vector<std::string> celebrateTriggers{"Celebrate"};
    std::vector<std::string> slaughterTriggers{"Slaughter"};
    std::vector<std::string> perplexityTriggers{"Perplexity"};
    std::vector<std::string> attackAnimationTriggers;
    float globalSpeechProbability = 100.0f;  // percent, gates every voice
    bool useSpawnAudio = true;
    std::vector<engine::Ref<engine::AudioClip>> spawnVoices;
    bool useIdleAudio = false;
    std::vector<engine::Ref<engine::AudioClip>> idleVoices;
    bool useChaseAudio = true;
    std::vector<engine::Ref<engine::AudioClip>> chaseVoices;
    bool useAttackAudio = true;
    std::vector<engine::Ref<engine::AudioClip>> attackVoices;
    bool useHitAudio = true;
    std::vector<engine::Ref<engine::AudioClip>> hitVoices;
    bool useRetreatAudio = true;
    std::vector<engine::Ref<engine::AudioClip>> retreatVoices;
    bool useDeathAudio = true;
    std::vector<engine::Ref<engine::AudioClip>> deathVoices;
    bool useCelebrateAudio = true;
    std::vector<engine::Ref<engine::AudioClip>> celebrateVoices;
    bool useSlaughterAudio = true;
    std::vector<engine::Ref<engine::AudioClip>> slaughterVoices;
    bool usePerplexityAudio = true;
    std::vector<engine::Ref<engine::AudioClip>> perplexityVoices;
    bool attacksAlways = false;  // attack without asking the wave spawner
    bool takeBreaks = false;     // with attacksAlways: attack phases and breaks by turns
    float attackDuration = 5.0f;
    float breakDuration = 3.0f;
    float attackInterval = 2.0f;  // least time between two attack triggers
    float stopDistance = 1.8f;
    float backOffDistance = 1.2f;

    // The one door for damage: the combo multiplier and the resistance apply here.
    void TakeDamage(float amount);
    // Changes the state with its trigger and voice; never leaves Dead.
    void SetState(EnemyState state);
    void Die();
    // Pushes the enemy away from `from` along the ground; bosses stand firm.
    void ApplyKnockback(const engine::Vector3& from, float force);
    void TriggerEndGameBehavior(GameEndReason reason);

    float StartHealth() const { return startHealth; }
    bool IsOnBreak() const { return isOnBreak; }
    // No hit counts in these states: still arriving, dead, or the session is over.
    bool IgnoresHits() const;

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void PlayRandomTrigger(const std::vector<std::string>& triggers);
    void PlayRandomVoice(bool enabled, const std::vector<engine::Ref<engine::AudioClip>>& clips);
    void UpdateChaseAndAttack(float distance);
    engine::Routine AttackBreakLoop();
    engine::Routine ResumeAfterKnockback(float duration);
    bool IsEndState() const;
    bool AgentOnMesh() const;

    float startHealth = 100.0f;
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<engine::Transform> player;
    engine::Ref<engine::AudioSource> voiceSource;
    engine::Ref<engine::Animator> animator;
    engine::Ref<VREnemyIdentity> identity;
    bool isOnBreak = false;
    float lastAttackTime = 0.0f;
};

}  // namespace Vexa
