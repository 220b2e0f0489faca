/*
 * Runs the projectile in a simulated world loaded from scene JSON, covering charge, impact, homing
 * and expiry. Build makes a new world around one projectile, and each test then calls the
 * projectile's public methods and steps time. Results are read from clip counts, the target's
 * health, spawned clones, the body's velocity and whether the projectile still exists.
 */
#include "game/attacks/homing_projectile.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/content.h"
#include "engine/testing/test_world.h"
#include "game/enemies/simple_targets.h"

namespace Vexa {
namespace {

using engine::Vector3;
using nlohmann::json;

// A projectile at the origin with every clip and effect set, and what the test puts around it.
struct SpellShot : ::testing::Test {
    std::unique_ptr<engine::TestWorld> world;
    // A Ref tests false once its object is destroyed, which is how the tests see that the
    // projectile is gone.
    engine::Ref<SpecialAttackProjectile> shot;

    // The box reaches half a metre from its centre on each axis. SimpleEnemy is attached whatever
    // the tag, so health can be read for untagged targets too.
    static json Target(const char* name, Vector3 at, const char* tag = "Enemy") {
        return {{"name", name},
                {"tag", tag},
                {"position", {at.x, at.y, at.z}},
                {"components",
                 {{{"type", "BoxCollider"}, {"size", {1, 1, 1}}}, {{"type", "SimpleEnemy"}}}}};
    }

    // Speed is set to 10, while homingStrength and detectionRange keep their defaults of 5 rad/s
    // and 25 m, which the homing test relies on.
    void Build(json objects, float lifeTime = 7.0f) {
        // The assignment destroys the world of an earlier Build, so pointers into that one must
        // not be used afterwards.
        world = std::make_unique<engine::TestWorld>();
        world->MakeCurrent();
        for (const char* clip : {"Charge", "Ready", "Launch", "HitEnemy", "HitWall", "Fade"}) {
            engine::Content::Of(*world).AddAsset(std::make_unique<engine::AudioClip>(clip, 0.5f));
        }
        // Ordinary scene objects serve as the effect prefabs; their spawned copies are found under
        // the names "Boom(Clone)" and "Flash(Clone)". If the caller passed an empty list, objects
        // is a null json and this first push_back turns it into an array.
        objects.push_back({{"name", "Boom"}, {"position", {90, 90, 90}}});
        objects.push_back({{"name", "Flash"}, {"position", {90, 90, 95}}});
        objects.push_back({{"name", "Shot"},
                           {"components",
                            {{{"type", "Rigidbody"}, {"useGravity", false}},
                             {{"type", "SphereCollider"}, {"radius", 0.1}},
                             {{"type", "AudioSource"}, {"playOnAwake", false}},
                             {{"type", "SpecialAttackProjectile"},
                              {"speed", 10},
                              {"lifeTime", lifeTime},
                              {"impactExplosionPrefab", "Boom"},
                              {"muzzleFlashPrefab", "Flash"},
                              {"startChargeClip", "Charge"},
                              {"readyClip", "Ready"},
                              {"launchClip", "Launch"},
                              {"impactEnemyClip", "HitEnemy"},
                              {"impactEnvClip", "HitWall"},
                              {"expirationClip", "Fade"}}}}});
        world->Load(json{{"objects", objects}}.dump());
        shot = world->Find<SpecialAttackProjectile>("Shot");
        world->StepFrames(1);
    }
    // Counts belong to the current world's audio system, so they start again from zero after each
    // Build.
    int Played(const char* clip) const {
        return world->System<engine::AudioSystem>().CountPlayed(clip);
    }
};

TEST_F(SpellShot, ChargesQuietlyUntilLaunchedThenHitsWhatItMeets) {
    // The target counts a spell touching it, launched or not (25); a launched one deals its own
    // 25 to an enemy as well, so a hit from each side costs an enemy 50.
    struct Case {
        const char* name;
        const char* tag;
        const char* clip;
        float health;  // of the target afterwards
    };
    const Case cases[] = {
        {"an enemy takes 25 from each side", "Enemy", "HitEnemy", 25},
        {"anything else is the environment", "Untagged", "HitWall", 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Centred at z = 0.4, the box spans -0.1 to 0.9 and so overlaps the projectile at the
        // origin from the start.
        Build({Target("Target", {0, 0, 0.4f}, c.tag)});
        auto* source = shot->GetComponent<engine::AudioSource>();
        EXPECT_TRUE(source->IsPlaying());
        EXPECT_TRUE(source->Loop());
        shot->UpdateChargeProgress(0.5f);
        // 0.8 + 0.7 * 0.5 = 1.15.
        EXPECT_FLOAT_EQ(source->Pitch(), 1.15f);
        world->StepSeconds(0.2f);  // touching the target, but not launched
        ASSERT_TRUE(shot) << "an unlaunched shot ignores what it touches";
        EXPECT_EQ(Played(c.clip), 0);
        EXPECT_FLOAT_EQ(world->Find<SimpleEnemy>("Target")->health, 75) << "the target's own 25";

        // Moves clear of the box so that a new contact can begin. From z = -2 the sphere's front
        // is at -1.9, 1.8 m short of the face at -0.1, which takes about 0.18 s at 10 m/s and fits
        // in the 0.5 s stepped below.
        shot->transform().SetPosition({0, 0, -2});
        shot->Launch({0, 0, 1});
        EXPECT_EQ(Played("Launch"), 1);
        world->StepSeconds(0.5f);
        EXPECT_FALSE(shot);
        EXPECT_EQ(Played(c.clip), 1);
        // From 75, the enemy loses 25 twice and ends at 25; the untagged target loses only its own
        // 25 and ends at 50.
        EXPECT_FLOAT_EQ(world->Find<SimpleEnemy>("Target")->health, c.health);
        // Looked up after 0.5 s, while both effects are still within their 2.5 s. The flash dates
        // from launch and the explosion from impact, so another 2.5 s outlasts both.
        engine::Ref<engine::GameObject> boom = engine::GameObject::Find("Boom(Clone)");
        engine::Ref<engine::GameObject> flash = engine::GameObject::Find("Flash(Clone)");
        ASSERT_TRUE(boom && flash);
        world->StepSeconds(2.5f);
        EXPECT_FALSE(boom) << "impact effects don't pile up";
        EXPECT_FALSE(flash);
    }
}

TEST_F(SpellShot, HomesOnTheNearestEnemyInRangeAtItsTurnRate) {
    // Near is about 22.4 m away and Far 24.9 m, so both are in range and the closer must win.
    // Decoy, at about 4.2 m, is closest of all but lacks the enemy tag.
    Build({Target("Near", {20, 0, 10}), Target("Far", {-24.9f, 0, 0}),
           Target("Decoy", {3, 0, 3}, "Untagged")});
    shot->Launch({0, 0, 1});
    EXPECT_EQ(shot->Target(), &world->FindObject("Near")->transform());
    auto* body = shot->GetComponent<engine::Rigidbody>();
    const Vector3 before = body->Velocity();
    world->StepFrames(1);
    const Vector3 after = body->Velocity();
    EXPECT_NEAR(after.Magnitude(), 10.0f, 1e-3f) << "turning keeps the speed";
    // Near lies about 1.1 rad off the launch direction, far more than one step may turn, so the
    // turn rate is what limits this angle.
    const float turned = Vector3::Angle(before, after) * engine::Mathf::Deg2Rad;
    // One frame at 72 Hz holds at most one 0.02 s physics step: 5 rad/s turns 0.1 rad.
    EXPECT_GT(turned, 0.0f);
    EXPECT_LE(turned, 5.0f * 0.02f + 1e-4f);

    // The enemy sits exactly on the default range, which the strict comparison excludes.
    Build({Target("Edge", {0, 0, 25})});
    shot->Launch({1, 0, 0});
    EXPECT_EQ(shot->Target(), nullptr) << "25 m away is not closer than the 25 m range";
}

TEST_F(SpellShot, ExpiresAfterItsLifetime) {
    Build({}, 1.0f);
    shot->Launch({0, 1, 0});
    // Checks at 0.95 s and 1.05 s bracket the 1 s lifetime, leaving room for whole frames on
    // either side.
    world->StepSeconds(0.95f);
    EXPECT_TRUE(shot);
    world->StepSeconds(0.1f);
    EXPECT_FALSE(shot);
    EXPECT_EQ(Played("Fade"), 1);
}

}  // namespace
}  // namespace Vexa
