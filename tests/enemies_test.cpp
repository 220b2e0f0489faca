#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "apps/vexa/runner.h"
#include "engine/core/debug.h"
#include "engine/core/format.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/scene/type_registry.h"
#include "game/enemies/vr_enemy_ai.h"
#include "tests/scripted_run.h"

namespace Vexa {

// Stands where the player stands, as the player's body would, and writes down once a second where
// every enemy is and what it does, and every strike that reaches it.
class ArenaWitness : public engine::Behaviour {
public:
    void Update() override {
        if (engine::Time::CurrentTime() < nextReport) return;
        nextReport += 1.0f;
        std::vector<engine::Collider*> obstacles;
        if (engine::GameObject* arena = engine::GameObject::Find("Arena")) {
            for (engine::Collider* c : arena->GetComponentsInChildren<engine::Collider>()) {
                if (c->gameObject().Name() != "Floor") obstacles.push_back(c);
            }
        }
        for (VREnemyAI* enemy : engine::FindObjectsOfType<VREnemyAI>()) {
            const engine::Vector3 p = enemy->transform().Position();
            // Clearance of the enemy's waist from the nearest obstacle; 0 inside one.
            const engine::Vector3 waist = p + engine::Vector3(0.0f, 0.5f, 0.0f);
            float clearance = 99.0f;
            for (engine::Collider* c : obstacles) {
                clearance =
                    std::min(clearance, engine::Vector3::Distance(c->ClosestPoint(waist), waist));
            }
            const auto* agent = enemy->GetComponent<engine::NavMeshAgent>();
            engine::Debug::Log(engine::Format(
                "[WITNESS] {0:F0}s {1} {2} at ({3:F2}, {4:F2}) scale {5:F2} onMesh={6} "
                "clearance={7:F2}",
                engine::Time::CurrentTime(), enemy->gameObject().Name(),
                engine::EnumValueName(enemy->currentState), p.x, p.z,
                enemy->transform().LocalScale().x, agent && agent->IsOnNavMesh(), clearance));
        }
    }
    void OnTriggerEnter(engine::Collider& other) override {
        if (!other.CompareTag("EnemyAttack")) return;
        engine::Debug::Log(engine::Format("[WITNESS] {0:F2}s struck by {1}",
                                          engine::Time::CurrentTime(),
                                          other.transform().Root().gameObject().Name()));
    }

private:
    float nextReport = 1.0f;
};
VEXA_COMPONENT(ArenaWitness, engine::Behaviour) {}

namespace {

namespace fs = std::filesystem;

struct Report {
    float time;
    std::string enemy, state;
    float x, z, scale, clearance;
    bool onMesh;
};

struct EnemyArena : vexa_test::ScratchFolder {
    EnemyArena() : ScratchFolder("vexa-enemies-arena") {}

    // The content arena with a short challenge and the witness standing on the player's spot, on
    // the layer of the player's body volumes, which is what the enemies' fists meet.
    fs::path Arena(float sessionSeconds) {
        nlohmann::json scene = vexa_test::ContentScene("SceneCombatArena");
        vexa_test::EditComponents(scene, "VRGameManager", [&](nlohmann::json& manager) {
            manager["sessionDuration"] = sessionSeconds;
            manager["isStoryMode"] = false;
        });
        scene["objects"].push_back(nlohmann::json::parse(R"({
            "name": "BodyProbe",
            "layer": "PlayerBody",
            "components": [
                {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
                {"type": "CapsuleCollider", "isTrigger": true, "center": [0, 0.9, 0],
                 "radius": 0.35, "height": 1.8},
                {"type": "ArenaWitness"}
            ]})"));
        return WriteScene(scene, "SceneCombatArena");
    }

    std::string Run(const fs::path& scene, float seconds, std::uint64_t seed) {
        vexa_app::RunOptions options;
        options.scene = scene.string();
        options.settingsFile = (dir / "settings.json").string();
        options.seconds = seconds;
        options.seed = seed;
        return vexa_test::RunLog(options);
    }

    static std::vector<Report> Reports(const std::string& log) {
        static const std::regex line(
            R"(\[WITNESS\] (\d+)s (\S+) (\w+) at \((-?[\d.]+), (-?[\d.]+)\) scale ([\d.]+) )"
            R"(onMesh=(\w+) clearance=([\d.]+))");
        std::vector<Report> out;
        for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) {
            const std::smatch& m = *it;
            out.push_back({std::stof(m[1]), m[2], m[3], std::stof(m[4]), std::stof(m[5]),
                           std::stof(m[6]), std::stof(m[8]), m[7] == "True"});
        }
        return out;
    }
};

TEST_F(EnemyArena, EnemiesArriveChaseStrikeOnTheirIntervalAndReactToTheEnd) {
    const float session = 24.0f;
    const fs::path scene = Arena(session);
    const std::string log = Run(scene, session + 2.0f, 7);
    // Object names carry instance numbers, which run on across the runs of one process.
    const auto numbersOut = [](const std::string& text) {
        return std::regex_replace(text, std::regex("_\\d+"), "_#");
    };
    EXPECT_EQ(numbersOut(Run(scene, session + 2.0f, 7)), numbersOut(log))
        << "the same seed gives the same fight";

    const auto timeOut = log.find("[GAME MANAGER] Time Out (Challenge/Survival) -> VICTORY");
    ASSERT_NE(timeOut, std::string::npos) << log;
    EXPECT_EQ(log.find("Error:"), std::string::npos) << log;

    const std::vector<Report> reports = Reports(log);
    ASSERT_FALSE(reports.empty()) << log;
    std::map<float, int> onScreen, attackers;
    std::map<std::string, float> firstSeen;
    for (const Report& r : reports) {
        SCOPED_TRACE(r.enemy + " at " + std::to_string(r.time) + " s");
        EXPECT_TRUE(r.onMesh);
        EXPECT_GE(r.clearance, 0.3f) << "an enemy stands inside an obstacle";
        EXPECT_LE(std::max(std::abs(r.x), std::abs(r.z)), 20.0f);
        firstSeen.emplace(r.enemy, r.time);
        ++onScreen[r.time];
        if (r.state == "Chasing" || r.state == "Attacking") ++attackers[r.time];
        if (r.time > session + 0.5f) {
            EXPECT_EQ(r.state, "Perplexity") << "a completed level leaves every enemy perplexed";
        } else if (r.time < session - 0.5f) {
            EXPECT_NE(r.state, "Perplexity");
        }
    }
    // Names drawn from the spawner's list, made unique by the instance number.
    for (const auto& [name, seen] : firstSeen) {
        EXPECT_TRUE(
            std::regex_match(name, std::regex("(Alpha|Bravo|Charlie|Viper|Shadow|Hunter)_\\d+")))
            << name;
    }
    // A wave every 3 s from 2 s on, at most 5 on screen; at most 4 attackers (the re-drawn cap).
    EXPECT_GE(firstSeen.size(), 5u);
    for (const auto& [t, n] : onScreen) EXPECT_LE(n, 5) << t;
    for (const auto& [t, n] : attackers) EXPECT_LE(n, 4) << t;
    const bool someoneAttacks = std::any_of(reports.begin(), reports.end(), [](const Report& r) {
        return r.state == "Attacking" && r.scale == 1.0f;
    });
    EXPECT_TRUE(someoneAttacks);

    // Strikes reach the player standing still, each enemy's no closer than its attack interval.
    static const std::regex strike(R"(\[WITNESS\] ([\d.]+)s struck by (\S+))");
    std::map<std::string, std::vector<float>> strikes;
    for (std::sregex_iterator it(log.begin(), log.end(), strike), end; it != end; ++it) {
        strikes[(*it)[2]].push_back(std::stof((*it)[1]));
    }
    ASSERT_FALSE(strikes.empty()) << log;
    for (const auto& [enemy, times] : strikes) {
        // A swing may touch with each fist's path once, a moment apart; swings themselves come
        // no closer than the attack interval.
        std::vector<float> swings;
        for (float t : times) {
            if (swings.empty() || t - swings.back() > 0.5f) swings.push_back(t);
        }
        for (std::size_t i = 1; i < swings.size(); ++i)
            EXPECT_GE(swings[i] - swings[i - 1], 1.99f) << enemy;
        for (float t : times) EXPECT_LE(t, session + 0.7f) << enemy << " strikes after the end";
    }
}

}  // namespace
}  // namespace Vexa
