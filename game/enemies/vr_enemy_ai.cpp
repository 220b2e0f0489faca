/*
 * Runs one enemy as a state machine around currentState. Start either sets it fighting or asks the
 * spawner for permission, Update then moves it by its distance to the player, and hits, knockback,
 * the break routine and the session's end cut in from outside. Dead is final: SetState and the end
 * reaction both refuse to leave it. SetState does leave the end reactions, so the routines that
 * resume after a wait check for them themselves. Triggers and voices are picked at random from
 * lists.
 */
#include "game/enemies/vr_enemy_ai.h"

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/scene/type_registry.h"
#include "game/attacks/vr_combo_manager.h"
#include "game/enemies/vr_enemy_identity.h"
#include "game/enemies/vr_predator_spawner.h"
#include "game/session/vr_game_manager.h"
#include "game/session/vr_target_hud.h"

namespace Vexa {

using State = VREnemyAI::EnemyState;

void VREnemyAI::Awake() {
    agent = GetComponent<engine::NavMeshAgent>();
    voiceSource = GetComponent<engine::AudioSource>();
    animator = GetComponent<engine::Animator>();
    identity = GetComponent<VREnemyIdentity>();
    currentState = State::Spawning;
    // Only enemies on an active object take part in the end of the session.
    SessionEnd::Ended.Subscribe(this, [this](GameEndReason reason) {
        if (gameObject().ActiveInHierarchy()) TriggerEndGameBehavior(reason);
    });
}

void VREnemyAI::Start() {
    // Passed to the target display with each hit as the starting value; a change to health after
    // this point does not move it.
    startHealth = health;
    if (engine::GameObject* found = engine::GameObject::FindWithTag("Player")) {
        player = &found->transform();
    }
    PlayRandomVoice(useSpawnAudio, spawnVoices);
    // Plays the idle animation without SetState, so the enemy is still Spawning, and still immune,
    // until a branch below or the spawner promotes it. With neither attacksAlways nor a spawner it
    // stays that way.
    PlayRandomTrigger(idleTriggers);
    if (attacksAlways) {
        if (takeBreaks) {
            StartRoutine(AttackBreakLoop());
        } else {
            SetState(State::Chasing);
        }
    } else if (VRPredatorSpawner* spawner = VRPredatorSpawner::Instance.Get()) {
        spawner->RequestAttackPermission(this);
    }
}

bool VREnemyAI::IsEndState() const {
    return currentState == State::Celebrating || currentState == State::Slaughter ||
           currentState == State::Perplexity;
}

// Tested at the top of TakeDamage, so an ignored hit gives no score, sound or display either. A
// break needs its own flag because its state is Idle, which by itself can be hit.
bool VREnemyAI::IgnoresHits() const {
    return currentState == State::Spawning || currentState == State::Dead || IsEndState() ||
           isOnBreak;
}

// True also means that agent is set, so callers dereference it without another test.
bool VREnemyAI::AgentOnMesh() const {
    const engine::NavMeshAgent* a = agent.Get();
    return a && a->IsOnNavMesh();
}

void VREnemyAI::Update() {
    // Only a chasing or attacking enemy moves: spawning, dead and end-state ones stand.
    if (isOnBreak || !player) return;
    if (currentState != State::Chasing && currentState != State::Attacking) return;
    UpdateChaseAndAttack(engine::Vector3::Distance(transform().Position(), player->Position()));
}

void VREnemyAI::UpdateChaseAndAttack(float distance) {
    if (!AgentOnMesh()) return;
    engine::NavMeshAgent& walker = *agent;
    engine::Transform& self = transform();
    const engine::Vector3 position = self.Position();
    const engine::Vector3 target = player->Position();
    if (distance < backOffDistance) {
        // Aims 1.5 m further out, directly away from the player: with the player at x = 0 and the
        // enemy at x = 1, the destination is x = 2.5.
        const engine::Vector3 away = (position - target).Normalized();
        walker.SetDestination(position + away * 1.5f);
        walker.SetIsStopped(false);
        SetState(State::Chasing);
    } else if (distance < stopDistance) {
        walker.SetIsStopped(true);
        // Aimed at the player's x and z but at its own height, so the enemy turns without tilting
        // up or down.
        self.LookAt(engine::Vector3(target.x, position.y, target.z));
        // Assigned directly: Attacking has no entry trigger or voice in SetState, and Update lets
        // only Chasing or Attacking through, so Dead cannot be overwritten here.
        currentState = State::Attacking;
        const float now = engine::Time::CurrentTime();
        // With an interval of 2, a strike at 10 s allows the next one after 12 s. lastAttackTime
        // starts at 0, so the first strike also needs a clock past the interval.
        if (now - lastAttackTime > attackInterval) {
            PlayRandomTrigger(attackAnimationTriggers);
            PlayRandomVoice(useAttackAudio, attackVoices);
            lastAttackTime = now;
        }
    } else {
        walker.SetDestination(target);
        walker.SetIsStopped(false);
        SetState(State::Chasing);
    }
}

void VREnemyAI::SetState(EnemyState state) {
    // An unchanged state returns early, which lets the movement code ask for Chasing every frame
    // and still get one trigger and one voice per entry.
    if (state == currentState || currentState == State::Dead) return;
    currentState = state;
    if (state == State::Idle) {
        PlayRandomTrigger(idleTriggers);
        PlayRandomVoice(useIdleAudio, idleVoices);
    } else if (state == State::Chasing) {
        PlayRandomTrigger(chaseTriggers);
        PlayRandomVoice(useChaseAudio, chaseVoices);
    }
}

// A killing hit runs through the hit reaction first and then dies, so it earns the 10 points for
// the hit and scoreValue as well.
void VREnemyAI::TakeDamage(float amount) {
    if (IgnoresHits()) return;
    float multiplier = 1.0f;
    if (VRComboManager* combo = VRComboManager::Instance.Get()) {
        multiplier = combo->damageMultiplier;
    }
    // Both factors multiply: 25 with a combo of 2 and a resistance factor of 0.5 takes off 25. A
    // lower factor means less damage, and 0 means none.
    health -= multiplier * amount * damageResistanceMultiplier;
    if (VRTargetHUD* hud = VRTargetHUD::Instance.Get()) {
        const VREnemyIdentity* id = identity.Get();
        const std::string name = id && !id->enemyName.empty() ? id->enemyName : "Enemy";
        hud->RegisterHit(name, health, startHealth);
    }
    if (VRGameManager* session = VRGameManager::Instance.Get()) session->AddScore(10);
    PlayRandomTrigger(hitTriggers);
    PlayRandomVoice(useHitAudio, hitVoices);
    // Tested left to right, so a boss or a dying enemy never draws the random number. Others
    // retreat on about half of their hits, and never on the one that kills.
    if (health > 0.0f && !isBoss && engine::Random::Value() > 0.5f) {
        PlayRandomVoice(useRetreatAudio, retreatVoices);
        SetState(State::Idle);
        if (VRPredatorSpawner* spawner = VRPredatorSpawner::Instance.Get()) {
            spawner->OnEnemyRetreat(this);
        }
    }
    if (health <= 0.0f) Die();
}

// Reached from TakeDamage or called directly; a repeated call returns at once, so the score is
// added and the spawner told once.
void VREnemyAI::Die() {
    if (currentState == State::Dead) return;
    // Set before the calls below, so that whatever they lead to already finds the enemy dead.
    currentState = State::Dead;
    if (VRGameManager* session = VRGameManager::Instance.Get()) session->AddScore(scoreValue);
    if (VRPredatorSpawner* spawner = VRPredatorSpawner::Instance.Get()) {
        spawner->OnEnemyDeath(this);
    }
    if (AgentOnMesh()) agent->SetIsStopped(true);
    if (engine::Collider* body = GetComponent<engine::Collider>()) body->SetEnabled(false);
    PlayRandomTrigger(deathTriggers);
    PlayRandomVoice(useDeathAudio, deathVoices);
    // The delay leaves three seconds for the death animation and voice before the object goes.
    engine::Object::Destroy(&gameObject(), 3.0f);
}

void VREnemyAI::ApplyKnockback(const engine::Vector3& from, float force) {
    if (currentState == State::Dead || isBoss) return;
    // Normalised in three dimensions before the height is dropped, so a blow from above pushes
    // less: from (-3, 4, 0) relative to the enemy, x is 0.6, and a force of 15 gives a speed of 9.
    const engine::Vector3 direction = (transform().Position() - from).Normalized();
    engine::NavMeshAgent* walker = agent.Get();
    if (!walker || !walker->Enabled()) return;
    walker->ResetPath();
    walker->SetVelocity(engine::Vector3(direction.x * force, 0.0f, direction.z * force));
    walker->SetIsStopped(true);
    StartRoutine(ResumeAfterKnockback(0.5f));
}

engine::Routine VREnemyAI::ResumeAfterKnockback(float duration) {
    co_await engine::WaitForSeconds(duration);
    // Agent and state are read after the wait, because the enemy may have died or met the
    // session's end during it.
    engine::NavMeshAgent* walker = agent.Get();
    // An enemy that has reacted to the session's end stands where it is for good.
    if (walker && walker->Enabled() && currentState != State::Dead && !IsEndState()) {
        walker->SetIsStopped(false);
    }
}

// With 5 s and 3 s the enemy attacks from 0 to 5, rests until 8, attacks until 13 and so on.
// During the rest isOnBreak stops Update and turns hits away.
engine::Routine VREnemyAI::AttackBreakLoop() {
    for (;;) {
        // Spawning is where the loop begins, not a reason to end it: ending there would leave the
        // enemy immune and idle for good.
        if (currentState == State::Dead || IsEndState()) co_return;
        isOnBreak = false;
        SetState(State::Chasing);
        co_await engine::WaitForSeconds(attackDuration);
        // Repeated after the wait: without it, SetState would pull an enemy out of its end
        // reaction into Idle.
        if (currentState == State::Dead || IsEndState()) co_return;
        isOnBreak = true;
        SetState(State::Idle);
        if (AgentOnMesh()) agent->SetIsStopped(true);
        co_await engine::WaitForSeconds(breakDuration);
    }
}

// Picks state, triggers and voices together, so that they belong to the same reaction. Perplexity
// is the default for every reason not named in the branches.
void VREnemyAI::TriggerEndGameBehavior(GameEndReason reason) {
    if (AgentOnMesh()) agent->SetIsStopped(true);
    if (!animator) return;
    EnemyState next = State::Perplexity;
    const std::vector<std::string>* triggers = &perplexityTriggers;
    bool voiceOn = usePerplexityAudio;
    const std::vector<engine::Ref<engine::AudioClip>>* voices = &perplexityVoices;
    if (reason == GameEndReason::PlayerDied || reason == GameEndReason::TimeOutLoss) {
        next = State::Celebrating;
        triggers = &celebrateTriggers;
        voiceOn = useCelebrateAudio;
        voices = &celebrateVoices;
    } else if (reason == GameEndReason::SurvivalWin) {
        next = State::Slaughter;
        triggers = &slaughterTriggers;
        voiceOn = useSlaughterAudio;
        voices = &slaughterVoices;
    }
    // A dead enemy keeps its state, yet the trigger and the voice below still play for it.
    if (currentState != next && currentState != State::Dead) currentState = next;
    PlayRandomTrigger(*triggers);
    PlayRandomVoice(voiceOn, *voices);
}

// Draws an index from 0 to size - 1. An empty list draws nothing, whereas an empty name uses up a
// draw and sets no trigger, so such entries make the animation play less often.
void VREnemyAI::PlayRandomTrigger(const std::vector<std::string>& triggers) {
    engine::Animator* a = animator.Get();
    if (!a || triggers.empty()) return;
    const std::string& name = triggers[static_cast<std::size_t>(
        engine::Random::Range(0, static_cast<int>(triggers.size())))];
    if (!name.empty()) a->SetTrigger(name);
}

void VREnemyAI::PlayRandomVoice(bool enabled,
                                const std::vector<engine::Ref<engine::AudioClip>>& clips) {
    if (!enabled) return;
    // Drawn even when nothing can play, so that the draws that follow do not depend on the data.
    const int roll = engine::Random::Range(0, 100);
    // At 100 every roll from 0 to 99 passes; at 0 a roll of 0 still does.
    if (static_cast<float>(roll) > globalSpeechProbability || clips.empty()) return;
    engine::AudioSource* source = voiceSource.Get();
    if (!source || !source->IsActiveAndEnabled()) return;
    const engine::Ref<engine::AudioClip>& clip =
        clips[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))];
    if (clip) source->PlayOneShot(clip);
}

// The numbers repeat the enum's values and must change with them.
VEXA_ENUM(VREnemyAI::EnemyState, {"Spawning", 0}, {"Idle", 1}, {"Chasing", 2}, {"Attacking", 3},
          {"Dead", 4}, {"Celebrating", 5}, {"Slaughter", 6}, {"Perplexity", 7}, {"Retreating", 8});

VEXA_COMPONENT(VREnemyAI, engine::Behaviour) {
    // The quoted names are the keys that scene data uses, so renaming one cuts off the data that
    // sets it. Only TakeDamage and Die are registered as operations.
    type.Field("currentState", &VREnemyAI::currentState)
        .Doc("", "current state (public; the wave spawner reads and sets it)")
        .Field("health", &VREnemyAI::health)
        .Doc("", "hit points")
        .Field("isBoss", &VREnemyAI::isBoss)
        .Doc("", "boss: never retreats and ignores knockback; set by the boss spawner")
        .Field("damageResistanceMultiplier", &VREnemyAI::damageResistanceMultiplier)
        .Doc("", "factor on every damage taken")
        .Field("scoreValue", &VREnemyAI::scoreValue)
        .Doc("", "points added at death")
        .Field("idleTriggers", &VREnemyAI::idleTriggers)
        .Doc("", "animator triggers on entering Idle")
        .Field("chaseTriggers", &VREnemyAI::chaseTriggers)
        .Doc("", "on entering Chasing")
        .Field("hitTriggers", &VREnemyAI::hitTriggers)
        .Doc("", "on every hit taken")
        .Field("deathTriggers", &VREnemyAI::deathTriggers)
        .Doc("", "at death")
        .Field("celebrateTriggers", &VREnemyAI::celebrateTriggers)
        .Doc("", "end reaction to a player loss")
        .Field("slaughterTriggers", &VREnemyAI::slaughterTriggers)
        .Doc("", "end reaction Slaughter")
        .Field("perplexityTriggers", &VREnemyAI::perplexityTriggers)
        .Doc("", "end reaction to a completed level")
        .Field("attackAnimationTriggers", &VREnemyAI::attackAnimationTriggers)
        .Doc("", "one is played per attack")
        .Field("globalSpeechProbability", &VREnemyAI::globalSpeechProbability)
        .Doc("%", "chance gate for every voice clip")
        .Field("useSpawnAudio", &VREnemyAI::useSpawnAudio)
        .Doc("", "voice at the first frame")
        .Field("spawnVoices", &VREnemyAI::spawnVoices)
        .Doc("", "voice at the first frame")
        .Field("useIdleAudio", &VREnemyAI::useIdleAudio)
        .Doc("", "voice on entering Idle")
        .Field("idleVoices", &VREnemyAI::idleVoices)
        .Doc("", "voice on entering Idle")
        .Field("useChaseAudio", &VREnemyAI::useChaseAudio)
        .Doc("", "voice on entering Chasing")
        .Field("chaseVoices", &VREnemyAI::chaseVoices)
        .Doc("", "voice on entering Chasing")
        .Field("useAttackAudio", &VREnemyAI::useAttackAudio)
        .Doc("", "voice per attack")
        .Field("attackVoices", &VREnemyAI::attackVoices)
        .Doc("", "voice per attack")
        .Field("useHitAudio", &VREnemyAI::useHitAudio)
        .Doc("", "voice per hit taken")
        .Field("hitVoices", &VREnemyAI::hitVoices)
        .Doc("", "voice per hit taken")
        .Field("useRetreatAudio", &VREnemyAI::useRetreatAudio)
        .Doc("", "voice at a retreat")
        .Field("retreatVoices", &VREnemyAI::retreatVoices)
        .Doc("", "voice at a retreat")
        .Field("useDeathAudio", &VREnemyAI::useDeathAudio)
        .Doc("", "voice at death")
        .Field("deathVoices", &VREnemyAI::deathVoices)
        .Doc("", "voice at death")
        .Field("useCelebrateAudio", &VREnemyAI::useCelebrateAudio)
        .Doc("", "end reaction voices")
        .Field("celebrateVoices", &VREnemyAI::celebrateVoices)
        .Doc("", "end reaction voices")
        .Field("useSlaughterAudio", &VREnemyAI::useSlaughterAudio)
        .Doc("", "end reaction voices")
        .Field("slaughterVoices", &VREnemyAI::slaughterVoices)
        .Doc("", "end reaction voices")
        .Field("usePerplexityAudio", &VREnemyAI::usePerplexityAudio)
        .Doc("", "end reaction voices")
        .Field("perplexityVoices", &VREnemyAI::perplexityVoices)
        .Doc("", "end reaction voices")
        .Field("attacksAlways", &VREnemyAI::attacksAlways)
        .Doc("", "attack without asking the wave spawner for permission")
        .Field("takeBreaks", &VREnemyAI::takeBreaks)
        .Doc("", "with attacksAlways: alternate attack phases and breaks")
        .Field("attackDuration", &VREnemyAI::attackDuration)
        .Doc("s", "length of an attack phase")
        .Field("breakDuration", &VREnemyAI::breakDuration)
        .Doc("s", "length of a break")
        .Field("attackInterval", &VREnemyAI::attackInterval)
        .Doc("s", "minimum time between two attack triggers")
        .Field("stopDistance", &VREnemyAI::stopDistance)
        .Doc("m", "below this distance to the player the enemy stops and attacks")
        .Field("backOffDistance", &VREnemyAI::backOffDistance)
        .Doc("m", "below this distance the enemy steps back")
        .Operation("TakeDamage", &VREnemyAI::TakeDamage)
        .Operation("Die", &VREnemyAI::Die);
}

}  // namespace Vexa
