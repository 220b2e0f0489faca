/*
 * Plays a scripted fight against one grunt and judges it by the run's log. The fixture writes two
 * JSON files into its scratch folder, a scene derived from the content arena and a timeline of
 * device events, and Run hands both to the app runner and returns the log text. FightWitness sits
 * in that scene, so its [FIGHT] lines fall between the game's own messages and tie a hit to the
 * health, score and combo it left behind. The test counts and searches text, so the wording and
 * order of log lines are part of what it checks.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "apps/vexa/runner.h"
#include "engine/core/debug.h"
#include "engine/core/format.h"
#include "engine/scene/type_registry.h"
#include "engine/storage/settings_store.h"
#include "game/attacks/vr_combo_manager.h"
#include "game/enemies/vr_enemy_ai.h"
#include "game/session/vr_player_health.h"
#include "tests/scripted_run.h"

namespace Vexa {

// Writes down every change of the one enemy's health, the session score, the combo count and the
// player's health, so the run's log tells the fight.
class FightWitness : public engine::Behaviour {
public:
    void LateUpdate() override {
        const auto* enemy = engine::FindObjectOfType<VREnemyAI>();
        // Minus one stands for "nobody found", here and for the player below, so a missing enemy
        // is logged as a change too.
        const float health = enemy ? enemy->health : -1.0f;
        const int score = engine::StoredSettings::GetInt("CurrentSessionScore", 0);
        const int combo =
            VRComboManager::Instance ? VRComboManager::Instance->currentComboCount : 0;
        const float player =
            VRPlayerHealth::Instance ? VRPlayerHealth::Instance->currentHealth : -1.0f;
        // Exact float comparison is enough, because the last values are copies of earlier readings
        // and not results of a new calculation.
        if (health == lastHealth && score == lastScore && combo == lastCombo &&
            player == lastPlayer) {
            return;
        }
        lastHealth = health;
        lastScore = score;
        lastCombo = combo;
        lastPlayer = player;
        engine::Debug::Log(engine::Format("[FIGHT] enemy {0} score {1} combo {2} player {3}",
                                          health, score, combo, player));
    }

private:
    // These start values differ from the -1 of a missing enemy or player and from the default
    // score of 0, so the first LateUpdate logs the opening state.
    float lastHealth = -2.0f, lastPlayer = -2.0f;
    int lastScore = -1, lastCombo = -1;
};
VEXA_COMPONENT(FightWitness, engine::Behaviour) {}

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr float kRate = 72.0f;

int Frame(float seconds) {
    return static_cast<int>(seconds * kRate + 0.5f);
}

// A straight move of one device's position, one entry a frame.
void Move(json& events, const char* device, float from, float to, float start, float speed, float x,
          float y) {
    // A 1 m punch at 3 m/s takes 24 frames and gives 25 entries, both ends included. The count is
    // also the divisor below, so a move must last at least half a frame.
    const int frames = static_cast<int>(std::abs(to - from) / speed * kRate + 0.5f);
    for (int i = 0; i <= frames; ++i) {
        const float z = from + (to - from) * static_cast<float>(i) / static_cast<float>(frames);
        events.push_back({{"frame", Frame(start) + i},
                          {"device", device},
                          {"set", {{"devicePosition", {x, y, z}}}}});
    }
}

struct HitsArena : vexa_test::ScratchFolder {
    HitsArena() : ScratchFolder("vexa-hits-arena") {}

    // The content arena without its spawners, one grunt in reach and the witness.
    fs::path Arena() {
        json scene = vexa_test::ContentScene("SceneCombatArena");
        for (auto& object : scene["objects"]) {
            if (object["name"] == "PredatorSpawner" || object["name"] == "BossSpawner" ||
                object["name"] == "BossZone") {
                object["active"] = false;
            }
        }
        // At 1.2 m the grunt starts between its backOffDistance and its stopDistance, turned round
        // to face the player at the origin.
        scene["objects"].push_back(json::parse(R"({
            "name": "Grunt", "template": "PredatorGrunt", "position": [0, 0, 1.2], "rotation": [0, 180, 0],
            "overrides": [{"type": "VREnemyAI", "attacksAlways": true, "attackInterval": 1.5,
                           "stopDistance": 1.8, "backOffDistance": 0.5}]})"));
        // The extra braces make "components" an array holding one object instead of the object
        // itself.
        scene["objects"].push_back(
            {{"name", "Witness"}, {"components", {{{"type", "FightWitness"}}}}});
        return WriteScene(scene, "SceneCombatArena");
    }

    // A headset, the right controller closed in a fist punching twice at 3 m/s, and two foot
    // trackers, the right one kicking at 4 m/s once calibration has passed.
    fs::path Script() {
        json events = json::array();
        events.push_back({{"frame", 0}, {"connect", "head"}, {"preset", "Headset"}});
        events.push_back({{"frame", 0}, {"connect", "right"}, {"preset", "RightController"}});
        events.push_back({{"frame", 0}, {"connect", "lf"}, {"preset", "LeftTracker"}});
        events.push_back({{"frame", 0}, {"connect", "rf"}, {"preset", "RightTracker"}});
        events.push_back({{"frame", 0},
                          {"device", "head"},
                          {"set", {{"userPresence", true}, {"devicePosition", {0, 1.65, 0}}}}});
        events.push_back(
            {{"frame", 0},
             {"device", "right"},
             {"set", {{"grip", 1.0}, {"trigger", 1.0}, {"devicePosition", {0.25, 1.2, 0.1}}}}});
        events.push_back(
            {{"frame", 0}, {"device", "lf"}, {"set", {{"devicePosition", {-0.1, 0.08, 0}}}}});
        events.push_back(
            {{"frame", 0}, {"device", "rf"}, {"set", {{"devicePosition", {0.1, 0.08, 0}}}}});
        // The moves are listed in order of time and none overlaps the next: the first punch fills
        // frames 144 to 168 and its return frames 187 to 259. The returns run at 1 m/s and must
        // not land as hits, since the test wants exactly two fists.
        Move(events, "right", 0.1f, 1.1f, 2.0f, 3.0f, 0.25f, 1.2f);  // punch
        Move(events, "right", 1.1f, 0.1f, 2.6f, 1.0f, 0.25f, 1.2f);  // back, slowly
        Move(events, "right", 0.1f, 1.1f, 4.0f, 3.0f, 0.25f, 1.2f);  // punch
        Move(events, "right", 1.1f, 0.1f, 4.6f, 1.0f, 0.25f, 1.2f);
        Move(events, "rf", 0.0f, 1.0f, 6.0f, 4.0f, 0.1f, 0.5f);  // kick
        Move(events, "rf", 1.0f, 0.0f, 6.5f, 1.0f, 0.1f, 0.08f);
        const fs::path file = dir / "HitsPunchKick.json";
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before its path is returned.
        std::ofstream(file) << json{{"name", "HitsPunchKick"}, {"events", events}}.dump(1);
        return file;
    }

    std::string Run(const fs::path& scene, const fs::path& script, float seconds) {
        vexa_app::RunOptions options;
        options.scene = scene.string();
        // The witness reads the score from the stored settings, so they get a file in the
        // fixture's folder and the fight starts at score 0.
        options.settingsFile = (dir / "settings.json").string();
        options.seconds = seconds;
        options.inputFile = script.string();
        return vexa_test::RunLog(options);
    }
};

TEST_F(HitsArena, TwoPunchesAndATrackerKickDamageScoreAndChainAComboAndTheEnemyHitsBack) {
    const std::string log = Run(Arena(), Script(), 8.0f);
    // The logged 15 is the damage before the combo multiplier; the enemy's health falls by 16.5.
    EXPECT_EQ(vexa_test::Count(log, "[HAND] Hit Type: FIST | Damage: 15"), 2) << log;
    EXPECT_EQ(vexa_test::Count(log, "[KICK] Hit Grunt! Knockback + Combo applied."), 1) << log;
    // Each hit is registered before its damage: 15 and 25 at the multiplier 1.1, and the
    // enemy's own 10 points on top of a fist's 10.
    for (const char* line :
         {"[FIGHT] enemy 83.5 score 20 combo 1", "[FIGHT] enemy 67 score 40 combo 1",
          "[FIGHT] enemy 39.5 score 50 combo 1"}) {
        // At least one, not exactly one: the text stops before the player's health, so a blow from
        // the grunt can repeat the same beginning with another ending.
        EXPECT_GE(vexa_test::Count(log, line), 1) << line;
    }
    // The swing meets the torso first, under the head; the head touched in the same swing is
    // inside the hit's window.
    EXPECT_NE(log.find("[PLAYER HIT] Hit on: TorsoVolume | Damage received!\n"
                       "[FIGHT] enemy 100 score 0 combo 0 player 99\n"
                       "[PLAYER HIT] Hit on: HeadVolume"),
              std::string::npos)
        << log;
    EXPECT_EQ(vexa_test::Count(log, "[KICK MANAGER] Calibration Complete."), 1);
    EXPECT_GE(vexa_test::Count(log, "[PLAYER HIT] Hit on: "), 1)
        << "the grunt's swings reach the body";
    EXPECT_NE(log.find("Player scale adjusted. New scale factor: 1"), std::string::npos);
    EXPECT_EQ(vexa_test::Count(log, "combo 3"), 0)
        << "the punches and the kick are more than 1.5 s apart";
}

}  // namespace
}  // namespace Vexa
