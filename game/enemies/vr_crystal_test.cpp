/*
 * Checks crystal pickup end to end in a small simulated world, from a hand's collider moving onto
 * the trigger to the health, mana, timer, displays, effect and sound that follow. Build creates a
 * world for a crystal kind and amount, Touch moves a hand, and stepping frames lets physics report
 * the contact. A table covers the colours; the second test covers who may collect and how often.
 * Each Build replaces the world, so pointers taken from the previous one must not be used after
 * it.
 */
#include "game/enemies/vr_crystal.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "engine/audio/audio_system.h"
#include "engine/physics/collider.h"
#include "engine/scene/content.h"
#include "engine/testing/test_world.h"
#include "engine/ui/graphic.h"
#include "game/attacks/vr_mana_attacks.h"
#include "game/session/vr_player_health.h"
#include "game/session/vr_wrist_display_manager.h"

namespace Vexa {
namespace {

using nlohmann::json;
using Type = VRCrystal::CrystalType;

// The player's health and wrist display (mana bar, countdown) over a mana source, two hands with
// grabbers resting away from a crystal at the origin, and a collect effect to copy.
struct CrystalFixture : ::testing::Test {
    std::unique_ptr<engine::TestWorld> world;
    // A Ref and not a plain pointer, since the tests ask whether the crystal still exists after it
    // was destroyed.
    engine::Ref<engine::GameObject> crystal;
    // Plain pointers into world, which owns the components; the next Build sets them again.
    VRPlayerHealth* health = nullptr;
    VRWristDisplayManager* wrist = nullptr;
    VRSpecialAttackManager* mana = nullptr;

    // At x = -1 or 1 the hand is about 1.41 from the crystal, far more than the two radii together
    // (0.05 + 0.2), so nothing touches before Touch is called. A kinematic body without gravity
    // stays where it is put.
    static json Hand(const char* name, float x) {
        return {{"name", name},
                {"tag", "Hand"},
                {"position", {x, 1, 1}},
                {"components",
                 {{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                  {{"type", "SphereCollider"}, {"radius", 0.05}},
                  {{"type", "Grabber"}}}}};
    }

    void Build(Type type, float reward = 25) {
        world = std::make_unique<engine::TestWorld>();
        world->MakeCurrent();
        // Added before the scene is loaded, because the crystal in it refers to "Chime" by name.
        engine::Content::Of(*world).AddAsset(std::make_unique<engine::AudioClip>("Chime", 0.5f));
        // Turned by 45 degrees so that the effect's identity rotation can be told from a copy of
        // the crystal's own.
        json crystalJson = {{"name", "Crystal"},
                            {"position", {0, 1, 0}},
                            {"rotation", {0, 45, 0}},
                            {"components",
                             {{{"type", "SphereCollider"}, {"radius", 0.2}, {"isTrigger", true}},
                              {{"type", "VRCrystal"},
                               {"crystalType", static_cast<int>(type)},
                               {"rewardAmount", reward},
                               {"collectEffectPrefab", "Sparkle"},
                               {"collectSound", "Chime"}}}}};
        json objects = {
            {{"name", "Player"},
             {"components", {{{"type", "VRPlayerHealth"}, {"uiManager", "Wrist"}}}}},
            {{"name", "Mana"}, {"components", {{{"type", "VRSpecialAttackManager"}}}}},
            {{"name", "Bars"},
             {"children",
              {{{"name", "Health"}, {"components", {{{"type", "Image"}}}}},
               {{"name", "Mana"}, {"components", {{{"type", "Image"}}}}},
               {{"name", "Timer"}, {"components", {{{"type", "Text"}}}}}}}},
            {{"name", "Wrist"},
             {"components",
              {{{"type", "VRWristDisplayManager"},
                {"healthBarFill", "Bars/Health"},
                {"manaBarFill", "Bars/Mana"},
                {"timerText", "Bars/Timer"},
                {"gameTimer", 100}}}}},
            {{"name", "Sparkle"}, {"position", {50, 50, 50}}},
            {{"name", "Cup"}, {"position", {5, 0, 5}}, {"components", {{{"type", "Grabbable"}}}}},
            Hand("LeftHand", -1),
            Hand("RightHand", 1),
            crystalJson,
        };
        world->Load(json{{"objects", objects}}.dump());
        crystal = world->FindObject("Crystal");
        health = world->Find<VRPlayerHealth>("Player");
        wrist = world->Find<VRWristDisplayManager>("Wrist");
        mana = world->Find<VRSpecialAttackManager>("Mana");
        // One frame so that the components have started before a test changes their values.
        world->StepFrames(1);
    }
    // Moves a hand onto the crystal; contacts follow at the next physics step.
    void Touch(const char* hand) { world->FindObject(hand)->transform().SetPosition({0, 1, 0}); }
    int Chimes() const { return world->System<engine::AudioSystem>().CountPlayed("Chime"); }
};

TEST_F(CrystalFixture, EachColourHasItsEffectAndItsDisplay) {
    // The reward, health and mana are inputs; the fields after them are what the touch must lead
    // to.
    struct Case {
        const char* name;
        Type type;
        float reward;
        float health;
        float mana;  // before the touch
        float manaAfter;
        float timerAfter;
        const char* timerText;
        float manaFill;
    };
    // Blue stops at the limit (50 + 80 gives 100), while purple does not (100 + 25 gives 125) and
    // only its bar stays at 1. White turns 100 s into 125 s, shown as 02:05.
    const Case cases[] = {
        {"blue heals", Type::BlueLife, 25, 50, 100, 100, 100, "01:40", 1},
        {"blue heals up to the limit", Type::BlueLife, 80, 50, 100, 100, 100, "01:40", 1},
        {"purple refills", Type::PurpleMana, 25, 100, 50, 75, 100, "01:40", 0.75f},
        {"purple at full goes past the limit", Type::PurpleMana, 25, 100, 100, 125, 100, "01:40",
         1},
        {"white adds time", Type::WhiteTime, 25, 100, 100, 100, 125, "02:05", 1},
        {"yellow protects", Type::YellowInvincibility, 5, 100, 100, 100, 100, "01:40", 1},
        {"green does nothing", Type::GreenNothing, 25, 100, 100, 100, 100, "01:40", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.type, c.reward);
        // Damage is the way down to the starting health: 100 - 50 takes off 50. Rows at 100 skip
        // it.
        if (c.health < 100) health->TakeDamage(100 - c.health, 1);
        world->StepSeconds(1.0f);  // past the hit's short invulnerability
        // Switched off so that no regeneration mixes into the exact mana values expected below.
        mana->manaRegenRate = 0;
        mana->currentMana = c.mana;
        const float timer = wrist->gameTimer = 100;
        Touch("RightHand");
        world->StepFrames(3);

        EXPECT_FALSE(crystal) << "collected and gone";
        EXPECT_EQ(Chimes(), 1);
        // The copy's name carries "(Clone)", which tells it from the template resting at (50, 50,
        // 50).
        engine::GameObject* sparkle = engine::GameObject::Find("Sparkle(Clone)");
        ASSERT_NE(sparkle, nullptr);
        EXPECT_EQ(sparkle->transform().Position(), engine::Vector3(0, 1, 0));
        EXPECT_EQ(sparkle->transform().Rotation(), engine::Quaternion::identity);

        // Only blue changes health, with the sum held at 100; the health component, the wrist
        // display and the bar must agree on it.
        const float healed =
            c.type == Type::BlueLife ? std::min(c.health + c.reward, 100.0f) : 100.0f;
        EXPECT_FLOAT_EQ(health->currentHealth, healed);
        EXPECT_FLOAT_EQ(wrist->currentHealth, healed);
        EXPECT_FLOAT_EQ(world->Find<engine::Image>("Bars/Health")->FillAmount(), healed / 100);
        EXPECT_FLOAT_EQ(mana->currentMana, c.manaAfter);
        EXPECT_FLOAT_EQ(world->Find<engine::Image>("Bars/Mana")->FillAmount(), c.manaFill);
        EXPECT_NEAR(wrist->gameTimer, c.timerAfter, 1e-3f) << "from " << timer;
        EXPECT_EQ(world->Find<engine::Text>("Bars/Timer")->GetText(), c.timerText);
        EXPECT_EQ(health->SpecialInvulnerable(), c.type == Type::YellowInvincibility);
        EXPECT_EQ(world->Logged("Green crystal picked: No effect intended."),
                  c.type == Type::GreenNothing);
        if (c.type == Type::YellowInvincibility) {
            // The yellow row gives 5 s, so 5.1 s more is past the end of the protection.
            world->StepSeconds(5.1f);
            EXPECT_FALSE(health->SpecialInvulnerable());
        }
    }
}

TEST_F(CrystalFixture, OnlyAnEmptyHandCollectsAndOnlyOnce) {
    // Both hands arrive in the same physics step: one crystal, one reward.
    Build(Type::PurpleMana);
    mana->manaRegenRate = 0;
    Touch("LeftHand");
    Touch("RightHand");
    world->StepFrames(3);
    EXPECT_FALSE(crystal);
    EXPECT_FLOAT_EQ(mana->currentMana, 125);
    EXPECT_EQ(Chimes(), 1);

    // However the contacts are reported (two colliders of one hand, a hand and the body it
    // hangs from), a crystal is worth one reward.
    Build(Type::PurpleMana);
    mana->manaRegenRate = 0;
    auto* crystalComponent = crystal->GetComponent<VRCrystal>();
    // Called directly with no frame between, so the crystal object is still there for the second
    // contact and the collected flag alone keeps mana at 125 instead of 150.
    crystalComponent->OnTriggerEnter(*world->Find<engine::Collider>("LeftHand"));
    crystalComponent->OnTriggerEnter(*world->Find<engine::Collider>("RightHand"));
    EXPECT_TRUE(crystalComponent->Collected());
    EXPECT_FLOAT_EQ(mana->currentMana, 125);
    EXPECT_EQ(Chimes(), 1);
    world->StepFrames(1);

    // A hand holding something passes through; the other, empty, collects.
    Build(Type::PurpleMana);
    mana->manaRegenRate = 0;
    // Set directly to make the hand count as holding, without playing through a grab.
    world->Find<Grabber>("RightHand")->HeldGrabbable = world->Find<Grabbable>("Cup");
    Touch("RightHand");
    world->StepFrames(3);
    EXPECT_TRUE(crystal);
    EXPECT_FLOAT_EQ(mana->currentMana, 100);
    Touch("LeftHand");
    world->StepFrames(3);
    EXPECT_FALSE(crystal);

    // Anything not tagged "Hand" is ignored.
    Build(Type::PurpleMana);
    // The hand keeps its empty Grabber, so the tag alone makes the difference.
    world->FindObject("RightHand")->SetTag("Untagged");
    Touch("RightHand");
    world->StepFrames(3);
    EXPECT_TRUE(crystal);
}

}  // namespace
}  // namespace Vexa
