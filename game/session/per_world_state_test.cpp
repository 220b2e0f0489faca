#include <gtest/gtest.h>

#include <memory>

#include "core/input/input_bridge.h"
#include "engine/core/layers.h"
#include "engine/storage/settings_store.h"
#include "engine/testing/test_world.h"
#include "game/enemies/vr_predator_spawner.h"
#include "game/session/vr_game_manager.h"
#include "game/session/vr_player_health.h"

namespace Vexa {
namespace {

using engine::LayerMask;
using engine::StoredSettings;
using engine::TestWorld;

// Two worlds side by side in one process, as in a test that builds two, or a tool: what one
// world's code sets through a static name, the other never sees.
TEST(PerWorldState, TwoWorldsKeepTheirSingletonsNoticesLayersAndSettingsApart) {
    auto a = std::make_unique<TestWorld>();
    auto b = std::make_unique<TestWorld>();

    a->MakeCurrent();
    auto* managerA = a->Spawn("Session")->AddComponent<VRGameManager>();
    LayerMask::SetLayerName(8, "Enemy");
    StoredSettings::SetInt("HighScore", 5);
    int heardA = 0;
    InputBridge* bridgeA = InputBridge::Instance();
    InputBridge::OnInputsUpdated.Subscribe(bridgeA, [&] { ++heardA; });

    // Made in b while a is current: the instance is b's all the same.
    auto* healthB = b->CreateGameObject("Player")->AddComponent<VRPlayerHealth>();
    EXPECT_EQ(VRPlayerHealth::Instance.Get(), nullptr);

    b->MakeCurrent();
    EXPECT_FALSE(VRGameManager::Instance);
    EXPECT_EQ(VRPlayerHealth::Instance.Get(), healthB);
    EXPECT_EQ(LayerMask::NameToLayer("Enemy"), -1);
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(StoredSettings::GetInt("HighScore", 0), 0);
    EXPECT_EQ(&engine::SettingsStore::Current(), &b->Settings());
    InputBridge* bridgeB = InputBridge::Instance();
    EXPECT_NE(bridgeB, bridgeA);
    EXPECT_EQ(InputBridge::OnInputsUpdated.Count(), 0);
    b->StepFrames(3);
    EXPECT_EQ(heardA, 0) << "b's bridge raised a's notice";

    a->StepFrames(2);  // stepping makes a current
    EXPECT_EQ(heardA, 2);
    EXPECT_EQ(VRGameManager::Instance.Get(), managerA);
    EXPECT_EQ(VRPlayerHealth::Instance.Get(), nullptr);
    EXPECT_EQ(InputBridge::Instance(), bridgeA);
    EXPECT_EQ(LayerMask::NameToLayer("Enemy"), 8);
    EXPECT_EQ(StoredSettings::GetInt("HighScore", 0), 5);
    EXPECT_EQ(&engine::SettingsStore::Current(), &a->Settings());

    // A world that follows (a reload into a fresh world) starts from nothing.
    b.reset();
    a.reset();
    TestWorld next;
    EXPECT_FALSE(VRGameManager::Instance);
    EXPECT_FALSE(VRPredatorSpawner::Instance);
    EXPECT_EQ(LayerMask::NameToLayer("Enemy"), -1);
    EXPECT_FALSE(StoredSettings::HasKey("HighScore"));
    EXPECT_EQ(InputBridge::OnInputsUpdated.Count(), 0);
}

}  // namespace
}  // namespace Vexa
