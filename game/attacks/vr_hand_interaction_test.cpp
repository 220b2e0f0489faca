/*
 * Checks strikes, weapon hits and kicks in a small world loaded from JSON. Most tests call a
 * component's handler directly with a chosen speed, pose and collider, while one moves a tracked
 * anchor and lets the physics steps produce the contact. Build has to run before the fixture's
 * pointers are used, because it loads the scene and looks them up. Outcomes are read from the
 * enemy's health, the stored score, the combo history, the recorded haptic impulses and the log.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/input/input_bridge.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/storage/settings_store.h"
#include "engine/testing/test_world.h"
#include "engine/xr/xr_runtime.h"
#include "game/attacks/vr_combo_manager.h"
#include "game/attacks/vr_hand_interaction.h"
#include "game/enemies/vr_enemy_ai.h"

namespace Vexa {
namespace {

using engine::Vector3;
using nlohmann::json;
using C = engine::InputDeviceCharacteristics;
using State = VREnemyAI::EnemyState;

// Health of 1000 keeps the enemy alive through every test. The body box is 0.6 deep, so for an
// enemy at z = 3 its front face is at 2.7. The child "Shield" has the enemy tag and a collider but
// no VREnemyAI, which is what the kick's parent search needs.
json EnemyObject(const char* name, const Vector3& at) {
    return {{"name", name},
            {"tag", "Enemy"},
            {"position", {at.x, at.y, at.z}},
            {"components",
             {{{"type", "Rigidbody"}, {"isKinematic", true}},
              {{"type", "BoxCollider"}, {"size", {0.6, 1.8, 0.6}}, {"center", {0, 0.9, 0}}},
              {{"type", "VREnemyAI"}, {"health", 1000}, {"useHitAudio", false}}}},
            {"children",
             {{{"name", "Shield"},
               {"tag", "Enemy"},
               {"position", {0, 1, -0.5}},
               {"components", {{{"type", "BoxCollider"}, {"size", {0.5, 0.5, 0.1}}}}}}}}};
}

// A session with a combo manager (or without), a right hand with its grabber and an empty
// hand's strike, one enemy and a plain enemy-tagged post.
struct Hits : ::testing::Test {
    std::unique_ptr<engine::TestWorld> world;
    // The raw pointers below belong to the current world and are valid only until the next Build
    // or reset.
    engine::XRRuntime* runtime = nullptr;
    VRHandInteraction* hand = nullptr;
    Grabber* grabber = nullptr;
    VREnemyAI* enemy = nullptr;
    InputBridge* bridge = nullptr;

    // May be called several times in one test. With combo set, a combo manager joins the session
    // and already the first hit is scaled by 1.1; without it the damage is the plain pose or
    // weapon value.
    void Build(bool combo = false, float frameRate = 72.0f) {
        // Destroys the old world before the new one is constructed, so that two worlds never exist
        // side by side.
        world.reset();
        world = std::make_unique<engine::TestWorld>(frameRate);
        world->MakeCurrent();
        runtime = &engine::XRRuntime::Of(*world);
        // Both controllers are connected before the scene loads; the name of the right one is what
        // the impulse check expects.
        runtime->ConnectDevice(
            engine::XRDeviceDescription::Controller(C::Left, "Left Controller", "Vexa"));
        runtime->ConnectDevice(
            engine::XRDeviceDescription::Controller(C::Right, "Right Controller", "Vexa"));
        runtime->ApplyPendingChanges();
        json session = {{"type", "VRGameManager"}, {"sessionDuration", 1000}};
        json sessionObject = {{"name", "Session"}, {"components", {session}}};
        if (combo) sessionObject["components"].push_back({{"type", "VRComboManager"}});
        const json objects = {
            {{"name", "InputBridge"}, {"components", {{{"type", "InputBridge"}}}}},
            sessionObject,
            {{"name", "Hand"},
             {"position", {0, 5, 0}},
             {"components",
              {{{"type", "Rigidbody"}, {"useGravity", false}},
               {{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 0.05}},
               {{"type", "Grabber"}, {"HandSide", "Right"}},
               {{"type", "VRHandInteraction"}, {"handGrabber", "Hand"}}}}},
            {{"name", "Post"},
             {"tag", "Enemy"},
             {"position", {5, 0, 0}},
             {"components", {{{"type", "BoxCollider"}}}}},
            {{"name", "Held"}, {"position", {9, 0, 9}}, {"components", {{{"type", "Grabbable"}}}}},
            EnemyObject("Grunt", Vector3(0, 0, 3)),
        };
        world->Load(json{{"objects", objects}}.dump());
        hand = world->Find<VRHandInteraction>("Hand");
        grabber = world->Find<Grabber>("Hand");
        enemy = world->Find<VREnemyAI>("Grunt");
        bridge = InputBridge::Instance();
        // One frame lets Start run. VRHandInteraction fetches its body there, and without it
        // Strike's velocity would be ignored in favour of the fixed fallback speed.
        world->StepFrames(1);
        enemy->currentState = State::Idle;  // past its arrival: it takes hits
    }
    engine::Collider& Collider(const char* name) { return *world->Find<engine::Collider>(name); }
    // Hand speed and pose as they are in the frame the hand arrives.
    void Strike(float speed, float grip, float trigger, const char* what = "Grunt") {
        // The handler is called right after the velocity is set, with no physics step between them
        // that could alter it. Only the right hand's inputs are written, so a left-hand test has
        // to set its own.
        world->Find<engine::Rigidbody>("Hand")->SetVelocity(Vector3(0, 0, speed));
        bridge->RightGrip = grip;
        bridge->RightTrigger = trigger;
        hand->OnTriggerEnter(Collider(what));
    }
    // Reads the score from the stored settings, with 0 when nothing has been written.
    int Score() const { return engine::StoredSettings::GetInt("CurrentSessionScore", 0); }
};

TEST_F(Hits, ThePoseIsReadFromGripAndTriggerAboveSevenTenths) {
    Build();
    struct Case {
        float grip, trigger;
        ControllerHandSide side;
        const char* name;
        float factor;
    } cases[] = {
        {0.71f, 0.71f, ControllerHandSide::Right, "FIST", 1.0f},
        {0.71f, 0.7f, ControllerHandSide::Right, "FINGER", 0.5f},
        {0.7f, 0.71f, ControllerHandSide::Right, "SLAP", 0.7f},
        {0.7f, 0.7f, ControllerHandSide::Right, "SLAP", 0.7f},
        {1.0f, 0.0f, ControllerHandSide::Right, "FINGER", 0.5f},
        {0.0f, 1.0f, ControllerHandSide::Right, "SLAP", 0.7f},
        {1.0f, 1.0f, ControllerHandSide::None, "SLAP", 0.7f},
    };
    // The cases at exactly 0.7 pin down the strict comparison: a grip of 0.71 with a trigger of
    // 0.7 is a finger, not a fist. The last case squeezes fully with no hand side and still reads
    // as a slap.
    for (const Case& c : cases) {
        grabber->HandSide = c.side;
        bridge->RightGrip = c.grip;
        bridge->RightTrigger = c.trigger;
        const VRHandInteraction::HitType hit = hand->GetHitType();
        EXPECT_EQ(hit.name, c.name) << c.grip << " / " << c.trigger;
        EXPECT_FLOAT_EQ(hit.multiplier, c.factor) << c.grip << " / " << c.trigger;
    }
    // Clearing the grabber reaches the early return, whatever the inputs still hold.
    hand->handGrabber = {};
    EXPECT_EQ(hand->GetHitType().name, "UNKNOWN");
}

// The expected scores add the enemy's own 10 points to the pose's: 10 + 10 = 20 for a fist, 5 + 10
// = 15 for the others. At 1.99 m/s nothing happens at all, while 2.0 and 15 m/s deal the same
// damage.
TEST_F(Hits, AStrikeNeedsTwoMetresASecondAndDealsThePosesShareOfFifteen) {
    struct Case {
        float speed, grip, trigger;
        float damage;
        int score;
        const char* pose;
    } cases[] = {
        {1.99f, 1.0f, 1.0f, 0.0f, 0, nullptr},  {2.0f, 1.0f, 1.0f, 15.0f, 20, "FIST"},
        {2.0f, 0.0f, 0.0f, 10.5f, 15, "SLAP"},  {2.0f, 1.0f, 0.0f, 7.5f, 15, "FINGER"},
        {15.0f, 1.0f, 1.0f, 15.0f, 20, "FIST"},
    };
    for (const Case& c : cases) {
        // Each case gets a new world, so health and score start over and the expected values need
        // no running total.
        Build();
        // Leaves only impulses caused by the strike in the list that is counted below.
        runtime->ClearImpulses();
        Strike(c.speed, c.grip, c.trigger);
        EXPECT_NEAR(enemy->health, 1000.0f - c.damage, 1e-3f) << c.speed << " " << c.grip;
        EXPECT_EQ(Score(), c.score) << "the pose's points and the enemy's own 10";
        if (!c.pose) {
            EXPECT_TRUE(runtime->Impulses().empty());
            continue;
        }
        EXPECT_TRUE(world->Logged(std::string("[HAND] Hit Type: ") + c.pose));
        ASSERT_EQ(runtime->Impulses().size(), 1u);
        // At 2 m/s a fist gives 2 / 15, about 0.133, and the other poses half of that; at 15 m/s a
        // fist gives 1.
        const float strength = c.speed / 15.0f * (std::string(c.pose) == "FIST" ? 1.0f : 0.5f);
        EXPECT_NEAR(runtime->Impulses()[0].amplitude, strength, 1e-5f);
        EXPECT_EQ(runtime->Impulses()[0].deviceName, "Right Controller");
    }
}

TEST_F(Hits, AHandThatHoldsAnItemNeverStrikes) {
    Build(true);
    // Sets the held item directly instead of grabbing it, since the handler only asks whether
    // something is held. Speed and pose would otherwise be enough for a full punch.
    grabber->HeldGrabbable = world->Find<Grabbable>("Held");
    Strike(10.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(enemy->health, 1000.0f);
    EXPECT_EQ(VRComboManager::Instance->currentComboCount, 0);
    EXPECT_TRUE(runtime->Impulses().empty());
}

TEST_F(Hits, AnEnemyTaggedColliderWithoutBehaviourCountsAComboAndVibratesButScoresNothing) {
    Build(true);
    // The post has the tag but no VREnemyAI, so the strike goes through the combo and haptic steps
    // and skips damage, score and log.
    Strike(3.0f, 1.0f, 1.0f, "Post");
    EXPECT_EQ(VRComboManager::Instance->currentComboCount, 1);
    EXPECT_EQ(runtime->Impulses().size(), 1u);
    EXPECT_EQ(Score(), 0);
    EXPECT_FALSE(world->Logged("[HAND]"));
}

TEST_F(Hits, ThePunchRegistersItsHandBeforeItsDamageSoTheHitCarriesTheRaisedMultiplier) {
    Build(true);
    // Strike writes only the right hand's inputs, so the left fist is set up by hand here.
    grabber->HandSide = ControllerHandSide::Left;
    bridge->LeftGrip = 1.0f;
    bridge->LeftTrigger = 1.0f;
    world->Find<engine::Rigidbody>("Hand")->SetVelocity(Vector3(0, 0, 3));
    hand->OnTriggerEnter(Collider("Grunt"));
    ASSERT_EQ(VRComboManager::Instance->HitHistory().size(), 1u);
    EXPECT_EQ(VRComboManager::Instance->HitHistory()[0], VRComboManager::HitType::LeftPunch);
    // 15 * 1.1 = 16.5 damage leaves 983.5. If the damage came before the combo call, the enemy
    // would keep 985.
    EXPECT_NEAR(enemy->health, 1000.0f - 15.0f * 1.1f, 1e-3f);
}

// The hand follows its controller by its body; the test moves the controller's anchor at a steady
// speed through the enemy, one frame at a time, as the tracked pose would.
TEST_F(Hits, ATrackedFistLandsAtThreeMetresASecondAndATouchAtOneDoesNot) {
    struct Case {
        float frameRate, speed;
        bool lands;
    } cases[] = {{50.0f, 3.0f, true},
                 {50.0f, 1.0f, false},
                 {90.0f, 3.0f, true},
                 {90.0f, 1.0f, false},
                 {72.0f, 2.5f, true}};
    for (const Case& c : cases) {
        world.reset();
        world = std::make_unique<engine::TestWorld>(c.frameRate);
        world->MakeCurrent();
        // The fist has no grabber and the scene no input bridge, so a landed strike has the
        // "UNKNOWN" pose with factor 1. Only the speed decides whether it lands.
        const json objects = {
            {{"name", "Anchor"}, {"position", {0, 1, 1.5}}},
            {{"name", "Fist"},
             {"components",
              {{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
               {{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 0.05}},
               {{"type", "VRHandBodyFollower"}, {"target", "Anchor"}},
               {{"type", "VRHandInteraction"}}}}},
            EnemyObject("Grunt", Vector3(0, 0, 3)),
        };
        world->Load(json{{"objects", objects}}.dump());
        VREnemyAI* grunt = world->Find<VREnemyAI>("Grunt");
        engine::Transform& anchor = world->FindObject("Anchor")->transform();
        world->StepFrames(1);
        grunt->currentState = State::Idle;
        const float dt = world->FrameTime();
        // 1.3 s at 1 m/s carries the anchor from z = 1.5 to about 2.8. The cast can drop a partial
        // frame, which still leaves the slowest case past 2.75.
        for (int i = 0; i < static_cast<int>(1.3f / dt); ++i) {
            anchor.SetPosition(anchor.Position() + Vector3(0, 0, c.speed * dt));
            world->StepFrames(1);
        }
        // 2.75 lies behind the body's front face at 2.7, so an unhurt enemy in the slow cases
        // means the touch was too weak and not that the fist missed.
        EXPECT_GT(anchor.Position().z, 2.75f) << "the fist reached into the enemy";
        // The body must show the anchor's speed at every frame rate, which is what the follower's
        // interpolation between frames provides.
        EXPECT_NEAR(world->Find<engine::Rigidbody>("Fist")->Velocity().z, c.speed, 0.01f)
            << c.frameRate << " Hz";
        EXPECT_EQ(grunt->health < 1000.0f, c.lands) << c.frameRate << " Hz, " << c.speed << " m/s";
    }
}

TEST_F(Hits, AMeleeWeaponHitsAboveItsSpeedAtMostOncePerCooldown) {
    Build();
    // Loaded additively, so the session and the enemy from Build stay in the world.
    world->Load(R"({"objects": [{"name": "Club", "components": [{"type": "VRMeleeWeapon"}]}]})",
                engine::LoadSceneMode::Additive);
    auto* club = world->Find<VRMeleeWeapon>("Club");
    // The weapon's lastHitTime starts at 0, so the clock is first moved beyond one cooldown of 0.5
    // s.
    world->StepSeconds(1.0f);
    // Builds a collision by hand and passes it to the weapon. Only the magnitude of the relative
    // velocity matters, so its direction along x is arbitrary, and contactCount must be set
    // because the weapon checks it before it reads a contact.
    auto contact = [&](float speed, const char* what = "Grunt") {
        engine::Collision hit;
        hit.gameObject = world->FindObject(what);
        hit.relativeVelocity = Vector3(speed, 0, 0);
        hit.contacts.push_back({});
        hit.contacts[0].point = Vector3(0, 1, 3);
        hit.contacts[0].normal = Vector3(0, 0, -1);
        hit.contactCount = 1;
        club->OnCollisionEnter(hit);
    };
    struct Step {
        float wait, speed;
        const char* what;
        float health;
    } steps[] = {
        {0.0f, 1.9f, "Grunt", 1000.0f},                                 // too slow
        {0.0f, 2.0f, "Grunt", 980.0f},  {0.4f, 5.0f, "Grunt", 980.0f},  // inside the cooldown
        {0.2f, 5.0f, "Grunt", 960.0f},  {0.6f, 5.0f, "Post", 960.0f},   // no behaviour
        {0.0f, 5.0f, "Grunt", 940.0f},  // the post's contact did not start a cooldown
    };
    // The waits add up between steps: the hit at 2.0 m/s starts the cooldown, 0.4 s later a
    // contact is ignored, and another 0.2 s later, at 0.6 s, the next one counts. The last step
    // has no wait and hits at the same time as the post's contact.
    for (const Step& s : steps) {
        if (s.wait > 0.0f) world->StepSeconds(s.wait);
        contact(s.speed, s.what);
        EXPECT_NEAR(enemy->health, s.health, 1e-3f) << s.wait << " " << s.speed << " " << s.what;
    }
    EXPECT_EQ(world->CountLogs("[WEAPON] Hit Grunt for 20 damage!"), 3);
    // Each of the three hits scores the weapon's 15 and the enemy's own 10, 75 in all.
    EXPECT_EQ(Score(), 3 * (15 + 10));
}

TEST_F(Hits, AKickOnAnEnemysSecondColliderFindsTheBehaviourOnItsParent) {
    Build(true);
    world->Load(R"({"objects": [{"name": "Foot", "position": [0, 1, 2],
        "components": [{"type": "VRKickHitBox"}]}]})",
                engine::LoadSceneMode::Additive);
    auto* foot = world->Find<VRKickHitBox>("Foot");
    // The shield is a child of the enemy, so this passes only if the kick searches upwards. Damage
    // is 25 * 1.1 = 27.5, again with the combo raised first.
    foot->OnTriggerEnter(Collider("Grunt/Shield"));
    EXPECT_NEAR(enemy->health, 1000.0f - 25.0f * 1.1f, 1e-3f);
    EXPECT_EQ(VRComboManager::Instance->HitHistory().back(), VRComboManager::HitType::Kick);
    EXPECT_TRUE(world->Logged("[KICK] Hit Grunt! Knockback + Combo applied."));
    foot->OnTriggerEnter(Collider("Post"));  // tagged, but no enemy behaviour above it
    // Still one entry: the kick looks for the enemy before it registers, unlike the hand, whose
    // strike on the post does count.
    EXPECT_EQ(VRComboManager::Instance->HitHistory().size(), 1u);
}

}  // namespace
}  // namespace Vexa
