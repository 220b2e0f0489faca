#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "apps/vexa/runner.h"
#include "engine/core/debug.h"
#include "engine/core/format.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/graphic.h"
#include "tests/scripted_run.h"

namespace Vexa {

// Reads the left wrist's mana bar four times a second, as the player would glance at it.
class ManaWitness : public engine::Behaviour {
public:
    void Update() override {
        if (engine::Time::CurrentTime() < nextReport) return;
        nextReport += 0.25f;
        const engine::GameObject* bar = engine::GameObject::Find(
            "Player/CameraRig/TrackingSpace/LeftHandAnchor/LeftWristCanvas/ManaBar");
        const engine::Image* fill = bar ? bar->GetComponent<engine::Image>() : nullptr;
        if (!fill) return;
        engine::Debug::Log(engine::Format("[WITNESS] {0:F2}s mana bar {1:F3}",
                                          engine::Time::CurrentTime(), fill->FillAmount()));
    }

private:
    float nextReport = 0.25f;
};
VEXA_COMPONENT(ManaWitness, engine::Behaviour) {}

namespace {

namespace fs = std::filesystem;

struct SpellArena : vexa_test::ScratchFolder {
    SpellArena() : ScratchFolder("vexa-specials-arena") {}

    // The content arena with a long session, a grunt straight ahead of the right hand and the
    // witness; the player, the right controller held out at chest height, holds key 2 (the right
    // hand's Fireball) from 1 s to 3.5 s.
    fs::path Arena() {
        nlohmann::json scene = vexa_test::ContentScene("SceneCombatArena");
        vexa_test::EditComponents(scene, "VRGameManager", [](nlohmann::json& manager) {
            manager["sessionDuration"] = 120;
        });
        scene["objects"].push_back(nlohmann::json::parse(R"({
            "name": "Target", "template": "PredatorGrunt", "position": [0.25, 0, 7],
            "rotation": [0, 180, 0],
            "overrides": [{"type": "VREnemyAI", "attacksAlways": true, "health": 500}]})"));
        scene["objects"].push_back(nlohmann::json::parse(
            R"({"name": "Witness", "components": [{"type": "ManaWitness"}]})"));
        const fs::path file = WriteScene(scene, "SceneCombatArena");
        std::ofstream(dir / "cast.json") << R"({"events": [
            {"frame": 0, "connect": "head", "preset": "Headset"},
            {"frame": 0, "connect": "right", "preset": "RightController"},
            {"frame": 0, "device": "head", "set": {"userPresence": true},
             "pose": {"position": [0, 1.65, 0]}},
            {"frame": 0, "device": "right", "pose": {"position": [0.25, 1.1, 0.3]}},
            {"frame": 72, "keyDown": "2"},
            {"frame": 252, "keyUp": "2"}]})";
        return file;
    }

    std::string Run(const fs::path& scene, float seconds) {
        vexa_app::RunOptions options;
        options.scene = scene.string();
        options.settingsFile = (dir / "settings.json").string();
        options.inputFile = (dir / "cast.json").string();
        options.seconds = seconds;
        options.seed = 3;
        return vexa_test::RunLog(options);
    }
};

TEST_F(SpellArena, AThrownFireballHitsTheGruntAndTheManaBarFallsAndRefills) {
    const std::string log = Run(Arena(), 8.0f);
    EXPECT_EQ(log.find("Error:"), std::string::npos) << log;

    // The orb is paid for and thrown at the release (3.5 s), and hits the grunt ahead: the
    // spell's own 40 and the enemy's 50 for a Fireball.
    static const std::regex magic(R"(\[MAGIC\] Hit (\S+) for 40 damage)");
    std::smatch hit;
    ASSERT_TRUE(std::regex_search(log, hit, magic)) << log;
    EXPECT_NE(log.find("hit by Fireball. Damage applied: 50"), std::string::npos) << log;

    static const std::regex reading(R"(\[WITNESS\] ([\d.]+)s mana bar ([\d.]+))");
    std::vector<std::pair<float, float>> bar;
    for (std::sregex_iterator it(log.begin(), log.end(), reading), end; it != end; ++it) {
        bar.emplace_back(std::stof((*it)[1]), std::stof((*it)[2]));
    }
    ASSERT_GT(bar.size(), 20u) << log;
    for (const auto& [t, fill] : bar) {
        SCOPED_TRACE(t);
        if (t < 3.4f) {
            EXPECT_FLOAT_EQ(fill, 1.0f) << "charging costs nothing";
        } else if (t > 3.6f) {
            // 100 - 60 = 40 at the throw, then 1.5 a second back up.
            EXPECT_NEAR(fill, (40.0f + 1.5f * (t - 3.5f)) / 100.0f, 0.01f);
        }
    }
    EXPECT_GT(bar.back().second, 0.45f) << "refilling";
}

}  // namespace
}  // namespace Vexa
