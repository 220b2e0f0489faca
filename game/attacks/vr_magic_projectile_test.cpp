/*
 * Flies a real spell through a small simulated world and checks what it damages, what it ignores
 * and when it disappears. The fixture builds each world from JSON: helpers describe the obstacles,
 * and Fire adds the session, the impact template and the spell before setting it in motion. The
 * cases then step time and read health, score, log and sounds. Distances and step times belong
 * together, since the spell covers 10 metres per second.
 */
#include "game/attacks/vr_magic_projectile.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/content.h"
#include "engine/storage/settings_store.h"
#include "engine/testing/test_world.h"
#include "game/attacks/vr_combo_manager.h"
#include "game/enemies/vr_enemy_ai.h"

namespace Vexa {
namespace {

using nlohmann::json;

// A spell flying at 10 m/s along +z from the origin, whatever the test puts in its way, a
// session with a combo manager, and an impact effect to copy.
struct MagicFixture : ::testing::Test {
    std::unique_ptr<engine::TestWorld> world;
    engine::Ref<engine::GameObject> spell;
    engine::Ref<VRMagicProjectile> magic;

    // The object sits at -0.9 and its capsule's centre at +0.9, so the capsule is centred on the
    // spell's line at height 0. With 1000 health it survives every hit dealt here, and the loss
    // can be read off exactly.
    static json Enemy(const char* name, float z, const char* tag = "Enemy", bool trigger = false) {
        return {{"name", name},
                {"tag", tag},
                {"position", {0, -0.9, z}},
                {"components",
                 {{{"type", "CapsuleCollider"},
                   {"center", {0, 0.9, 0}},
                   {"height", 1.8},
                   {"radius", 0.4},
                   {"isTrigger", trigger}},
                  {{"type", "AudioSource"}, {"playOnAwake", false}},
                  {{"type", "VREnemyAI"},
                   {"health", 1000},
                   {"isBoss", true},
                   {"attacksAlways", true}}}}};
    }
    // The box is 0.2 deep, so its near face lies 0.1 before z: a block at 2 is met at 1.9.
    static json Block(const char* name, float z, const char* tag = "Untagged",
                      bool trigger = false) {
        return {{"name", name},
                {"tag", tag},
                {"position", {0, 0, z}},
                {"components",
                 {{{"type", "BoxCollider"}, {"size", {2, 2, 0.2}}, {"isTrigger", trigger}}}}};
    }

    // Each call replaces the world and looks up the spell and magic references again, so one case
    // can't see the state of the one before. The obstacles are taken by value because the session,
    // template and spell are appended to them.
    void Fire(json obstacles, bool useCombo = true, float comboMultiplier = 1.5f) {
        world = std::make_unique<engine::TestWorld>();
        world->MakeCurrent();
        engine::Content::Of(*world).AddAsset(std::make_unique<engine::AudioClip>("Zap", 0.5f));
        obstacles.push_back({{"name", "Session"},
                             {"components",
                              {{{"type", "VRGameManager"}, {"sessionDuration", 1000}},
                               {{"type", "VRComboManager"}}}}});
        // The template is itself an object in the scene, so it stands far off the flight path.
        obstacles.push_back({{"name", "Impact"}, {"position", {50, 50, 50}}});
        obstacles.push_back({{"name", "Spell"},
                             {"components",
                              {{{"type", "Rigidbody"}, {"useGravity", false}},
                               {{"type", "SphereCollider"}, {"radius", 0.1}},
                               {{"type", "VRMagicProjectile"},
                                {"useComboMultiplier", useCombo},
                                {"impactPrefab", "Impact"},
                                {"impactSound", "Zap"}}}}});
        world->Load(json{{"objects", obstacles}}.dump());
        spell = world->FindObject("Spell");
        magic = world->Find<VRMagicProjectile>("Spell");
        // One frame runs before the multiplier is set through the manager's Instance and before
        // the spell gets its velocity.
        world->StepFrames(1);
        VRComboManager::Instance->damageMultiplier = comboMultiplier;
        spell->GetComponent<engine::Rigidbody>()->SetVelocity({0, 0, 10});
    }
    float Health(const char* enemy) const { return world->Find<VREnemyAI>(enemy)->health; }
    int Score() const { return engine::StoredSettings::GetInt("CurrentSessionScore", 0); }
};

// The spell multiplies once and the enemy once more: 40 × 1.5 = 60 is passed and logged, and 60 ×
// 1.5 = 90 is lost. With useCombo off, 40 is passed and 60 lost.
TEST_F(MagicFixture, AnEnemyHitTakesTheDamageTimesTheComboTwice) {
    struct Case {
        const char* name;
        bool useCombo;
        float multiplier;
        const char* passed;  // in the log line
        float lost;
    };
    const Case cases[] = {
        {"with the combo", true, 1.5f, "60", 90},
        {"without the combo", false, 1.5f, "40", 60},
        {"no combo running", true, 1.0f, "40", 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fire({Enemy("Grunt", 3)}, c.useCombo, c.multiplier);
        // The capsule's radius of 0.4 and the spell's 0.1 make them touch when the spell is at z =
        // 2.5, after about 0.25 s, so half a second leaves room to spare.
        world->StepSeconds(0.5f);
        EXPECT_FALSE(spell) << "the spell ends at its first hit";
        EXPECT_FLOAT_EQ(Health("Grunt"), 1000 - c.lost);
        EXPECT_TRUE(world->Logged(std::string("[MAGIC] Hit Grunt for ") + c.passed + " damage"))
            << world->LogText();
        EXPECT_EQ(Score(), 10 + 25) << "the enemy's own 10 and the spell's 25";
        EXPECT_EQ(VRComboManager::Instance->currentComboCount, 0) << "magic registers no hit";
        EXPECT_EQ(world->System<engine::AudioSystem>().CountPlayed("Zap"), 1);
    }
}

// In 0.6 s the spell covers about 6 metres: enough to reach an enemy at 4, far too little for one
// at 40. The 910 is 1000 less the 90 of a hit with the default 1.5 multiplier.
TEST_F(MagicFixture, WhatTheSpellMeetsFirstDecides) {
    struct Case {
        const char* name;
        json obstacles;
        bool spellLeft;     // still flying after the obstacle
        float gruntHealth;  // of the enemy at z = 4
    };
    const Case cases[] = {
        {"a wall in front ends it", {Block("Wall", 2), Enemy("Grunt", 4)}, false, 1000},
        {"an enemy-like object not tagged Enemy is a wall",
         {Enemy("Decoy", 2, "Untagged"), Enemy("Grunt", 4)},
         false,
         1000},
        {"a sensing volume is flown through",
         {Block("Zone", 2, "Untagged", true), Enemy("Grunt", 4)},
         false,
         910},
        {"an enemy's trigger volume is a hit", {Enemy("Grunt", 4, "Enemy", true)}, false, 910},
        {"the player's body is ignored",
         {Block("Body", 2, "Player"), Enemy("Grunt", 40)},
         true,
         1000},
        {"the player's hands are ignored",
         {Block("Hand", 2, "Hand"), Enemy("Grunt", 40)},
         true,
         1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fire(c.obstacles);
        world->StepSeconds(0.6f);
        EXPECT_EQ(static_cast<bool>(spell), c.spellLeft);
        // A spell that is still there must also be unspent: no hit recorded and no effect created.
        if (c.spellLeft) {
            EXPECT_FALSE(magic->HasHit());
            EXPECT_EQ(engine::GameObject::Find("Impact(Clone)"), nullptr);
        } else {
            EXPECT_NE(engine::GameObject::Find("Impact(Clone)"), nullptr);
        }
        EXPECT_FLOAT_EQ(Health("Grunt"), c.gruntHealth);
    }
}

// The spell meets the wall after about 0.18 s, so the effect is roughly 0.12 s old at the first
// check, 2.42 s at the second and 2.72 s at the third, on either side of 2.5 s.
TEST_F(MagicFixture, TheImpactEffectGoesAfterTwoAndAHalfSecondsAndTheSpellAfterItsLifetime) {
    Fire({Block("Wall", 2)});
    world->StepSeconds(0.3f);
    engine::Ref<engine::GameObject> effect = engine::GameObject::Find("Impact(Clone)");
    ASSERT_TRUE(effect);
    EXPECT_NEAR(effect->transform().Position().z, 1.9f, 0.05f) << "on the wall's face";
    world->StepSeconds(2.3f);
    EXPECT_TRUE(effect);
    world->StepSeconds(0.3f);
    EXPECT_FALSE(effect);

    // The empty braces give a null JSON value, which the first push_back in Fire turns into an
    // array. With nothing in the way, the default lifetime of 5 s falls between the two checks.
    Fire({});
    world->StepSeconds(4.9f);
    EXPECT_TRUE(spell);
    world->StepSeconds(0.15f);
    EXPECT_FALSE(spell);
}

// A contact reported without points (a shape the engine gives no manifold for) still hits: the
// effect shows where the spell is, facing back along its flight.
TEST_F(MagicFixture, ACollisionWithoutContactPointsHitsWhereTheSpellIs) {
    // The wall stands at 20 so that the spell doesn't reach it by itself; the collision is handed
    // over by a direct call.
    Fire({Block("Wall", 20)});
    // A turn of 90 degrees about y points forward along +x, so an effect facing back along the
    // flight must look along -x.
    spell->transform().SetPositionAndRotation({1, 2, 3}, engine::Quaternion::Euler(0, 90, 0));
    engine::Collision touch;
    touch.gameObject = world->FindObject("Wall");
    touch.collider = world->Find<engine::Collider>("Wall");
    magic->OnCollisionEnter(touch);
    engine::Ref<engine::GameObject> effect = engine::GameObject::Find("Impact(Clone)");
    ASSERT_TRUE(effect);
    EXPECT_LT(engine::Vector3::Distance(effect->transform().Position(), {1, 2, 3}), 1e-5f);
    EXPECT_LT(engine::Vector3::Distance(effect->transform().Forward(), {-1, 0, 0}), 1e-4f);
    // The effect exists right after the call, while the spell's removal is checked a frame later.
    world->StepFrames(1);
    EXPECT_FALSE(spell) << "spent on the hit";
}

}  // namespace
}  // namespace Vexa
