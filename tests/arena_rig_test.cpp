// The arena played as a person in a headset plays it: the simulated headset and controllers drive
// the rig, and everything that is the player (camera, avatar, hit volumes, wrist displays, spell
// anchors) stands where the tracked poses put it.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/camera.h"
#include "engine/scene/content.h"
#include "engine/testing/test_world.h"
#include "game/attacks/vr_mana_attacks.h"
#include "game/enemies/vr_enemy_ai.h"
#include "game/enemies/vr_enemy_identity.h"
#include "game/session/vr_player_health.h"
#include "tests/scripted_run.h"

namespace Vexa {
namespace {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
using nlohmann::json;

constexpr const char* kSpace = "Player/CameraRig/TrackingSpace";
constexpr const char* kCamera = "Player/CameraRig/TrackingSpace/CenterEyeAnchor";
constexpr const char* kLeftAnchor = "Player/CameraRig/TrackingSpace/LeftHandAnchor";
constexpr const char* kRightAnchor = "Player/CameraRig/TrackingSpace/RightHandAnchor";
constexpr float kCentimetre = 0.01f;
constexpr float kWalkSpeed = 1.25f;  // the rig's stick walk at full forward

// A tracked pose in the tracking space: where the runtime puts a device.
struct Pose {
    Vector3 position;
    float yaw = 0.0f;
    Quaternion Rotation() const { return Quaternion::Euler(0, yaw, 0); }
};

// The content arena at 72 Hz, its wave spawner off, played by a script that wears a headset and
// both controllers.
struct PlayedArena {
    engine::TestWorld world;
    vexa_test::InputTimeline script;

    // `edit` changes the scene before it loads.
    template <class Edit>
    void Load(Edit edit) {
        std::ifstream in(engine::Content::DefaultFolder() / "scenes" / "SceneCombatArena.json");
        json scene = json::parse(in);
        for (auto& object : scene["objects"]) {
            if (object["name"] == "PredatorSpawner") object["active"] = false;
        }
        edit(scene);
        world.MakeCurrent();
        world.Load(scene.dump());
    }
    void Load() {
        Load([](json&) {});
    }
    // Puts the rig's body at `x`, `z` on the floor before the scene loads.
    static void StandAt(json& scene, float x, float z) {
        for (auto& object : scene["objects"]) {
            if (object["name"] == "Player") object["position"] = {x, 1.1f, z};
        }
    }

    void At(int when, json entry) { script.At(when, std::move(entry)); }
    void Set(int when, const char* device, json values) {
        script.Set(when, device, std::move(values));
    }
    void Place(int when, const char* device, const Pose& pose) {
        At(when, {{"device", device},
                  {"pose",
                   {{"position", {pose.position.x, pose.position.y, pose.position.z}},
                    {"rotation", {0, pose.yaw, 0}}}}});
    }
    void Wear(const Pose& head, const Pose& left, const Pose& right) {
        At(0, {{"connect", "head"}, {"preset", "Headset"}});
        At(0, {{"connect", "left"}, {"preset", "LeftController"}});
        At(0, {{"connect", "right"}, {"preset", "RightController"}});
        Set(0, "head", {{"userPresence", true}});
        Place(0, "head", head);
        Place(0, "left", left);
        Place(0, "right", right);
    }
    void Play() { script.Play(world, "arena_rig.json"); }
    void StepTo(int when) { script.StepTo(world, when); }
    Transform& T(const char* path) {
        engine::GameObject* object = world.FindObject(path);
        EXPECT_NE(object, nullptr) << path;
        return object->transform();
    }
};

struct ArenaRig : ::testing::Test, PlayedArena {};

void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what) {
    EXPECT_LT((actual - expected).Magnitude(), kCentimetre)
        << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ") for ("
        << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

void ExpectTurned(const Quaternion& actual, const Quaternion& expected, const char* what) {
    EXPECT_LT(Quaternion::Angle(actual, expected), 1.0f) << what;
}

// The headset walks a few steps of the room, turns its head a quarter turn and the left stick
// walks the rig a metre and a quarter the way the head faces, the hands moving throughout. At
// each mark every part of the player is where the tracked poses put it, the tracking space
// having gone where the stick walked it.
TEST_F(ArenaRig, EverythingThatIsThePlayerFollowsTheTrackedHeadsetAndControllers) {
    // The avatar's idle and breathing sway its head by up to 2 cm; held in its first pose, its
    // head stands where the rig puts it.
    Load([](json& scene) {
        for (auto& object : scene["objects"]) {
            if (object["name"] == "Avatar") {
                object["overrides"] = json::array({{{"type", "Animator"}, {"speed", 0}}});
            }
        }
    });
    struct Mark {
        int frame;
        Pose head, left, right;
        Vector3 space;  // where the stick has walked the tracking space
    };
    const Mark marks[] = {
        {60, {{0, 1.65f, 0}}, {{-0.25f, 1.2f, 0.35f}}, {{0.25f, 1.2f, 0.35f}}, {0, 0, 0}},
        {120,
         {{1.5f, 1.7f, 1.0f}},
         {{1.2f, 1.3f, 1.4f}, 20.0f},
         {{1.8f, 1.0f, 1.3f}, -30.0f},
         {0, 0, 0}},
        // A quarter turn of the head; the body and the avatar turn after it.
        {240,
         {{1.5f, 1.7f, 1.0f}, 90.0f},
         {{1.9f, 1.4f, 1.3f}, 90.0f},
         {{1.8f, 1.2f, 0.7f}, 60.0f},
         {0, 0, 0}},
        // One second of the stick held forward walks 1.25 m along the way the head faces.
        {400,
         {{1.5f, 1.7f, 1.0f}, 90.0f},
         {{1.9f, 1.4f, 1.3f}, 90.0f},
         {{1.8f, 1.2f, 0.7f}, 60.0f},
         {kWalkSpeed, 0, 0}},
        // Crouched and reaching, the body still under the head.
        {480,
         {{1.2f, 1.1f, 0.8f}, 45.0f},
         {{1.0f, 0.5f, 1.2f}, 0.0f},
         {{1.6f, 1.9f, 0.9f}, 135.0f},
         {kWalkSpeed, 0, 0}},
    };
    Wear(marks[0].head, marks[0].left, marks[0].right);
    // Each move takes half a second, one pose a frame, from the mark before; the rest of the
    // time to the next mark the devices hold still.
    constexpr int kSteps = 36;
    for (std::size_t m = 1; m < std::size(marks); ++m) {
        const Mark& last = marks[m - 1];
        const Mark& next = marks[m];
        for (int i = 1; i <= kSteps; ++i) {
            const float t = static_cast<float>(i) / kSteps;
            const auto mix = [t](const Pose& a, const Pose& b) {
                return Pose{Vector3::Lerp(a.position, b.position, t), a.yaw + (b.yaw - a.yaw) * t};
            };
            Place(last.frame + i, "head", mix(last.head, next.head));
            Place(last.frame + i, "left", mix(last.left, next.left));
            Place(last.frame + i, "right", mix(last.right, next.right));
        }
    }
    // Exactly one second of the stick, well after the turn has settled.
    Set(marks[2].frame + 10, "left", {{"thumbstick", {0, 1}}});
    Set(marks[2].frame + 10 + 72, "left", {{"thumbstick", {0, 0}}});
    Play();

    for (const Mark& mark : marks) {
        StepTo(mark.frame);
        SCOPED_TRACE("frame " + std::to_string(mark.frame));
        // A tracked pose in the world: the tracking space carries it where the stick walked.
        const auto InRoom = [&mark](const Pose& p) { return mark.space + p.position; };
        const Vector3 eye = InRoom(mark.head);
        const Quaternion look = mark.head.Rotation();

        ExpectNear(T(kSpace).Position(), mark.space, "tracking space");
        engine::Camera* main = engine::Camera::Main();
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(&main->gameObject(), world.FindObject(kCamera));
        ExpectNear(main->transform().Position(), eye, "camera");
        ExpectTurned(main->transform().Rotation(), look, "camera");

        // The avatar hangs 0.1 m behind the eyes in the body's frame, its head joint 0.1 m under
        // them (the model is 1.65 m to the eyes, 1.55 m to the head joint, at scale 1).
        const Quaternion body = Quaternion::Euler(0, mark.head.yaw, 0);
        ExpectNear(T("Avatar/Hips/Spine/Chest/UpperChest/Neck/Head").Position(),
                   eye + body * Vector3{0, 0, -0.1f} - Vector3{0, 0.1f, 0}, "avatar head");
        ExpectTurned(T("Avatar").Rotation(), body, "avatar");

        const auto* head = world.Find<engine::SphereCollider>(std::string(kCamera) + "/HeadVolume");
        ASSERT_NE(head, nullptr);
        ExpectNear(head->bounds().center, eye, "head volume");
        for (const char* part : {"Player/TorsoVolume", "Player/Feet"}) {
            const Vector3 at = T(part).Position();
            ExpectNear({at.x, 0, at.z}, {eye.x, 0, eye.z}, part);
        }
        // The feet's box reaches from under the floor to above the hazards lying on it, crouched
        // or standing.
        const engine::Collider* feet = world.Find<engine::BoxCollider>("Player/Feet");
        ASSERT_NE(feet, nullptr);
        EXPECT_LT(feet->bounds().Min().y, 0.0f);
        EXPECT_GT(feet->bounds().Max().y, 0.2f);

        struct Wrist {
            const char* canvas;
            const Pose& hand;
        } wrists[] = {
            {"Player/CameraRig/TrackingSpace/LeftHandAnchor/LeftWristCanvas", mark.left},
            {"Player/CameraRig/TrackingSpace/RightHandAnchor/RightWristCanvas", mark.right}};
        for (const Wrist& wrist : wrists) {
            const Vector3 at = InRoom(wrist.hand) + wrist.hand.Rotation() * Vector3{0, 0.05f, 0};
            ExpectNear(T(wrist.canvas).Position(), at, wrist.canvas);
            ExpectTurned(T(wrist.canvas).Rotation(), Quaternion::LookRotation(eye - at),
                         wrist.canvas);
        }

        const auto* spells = world.Find<VRSpecialAttackManager>("SpecialAttacks");
        ASSERT_NE(spells, nullptr);
        ASSERT_TRUE(spells->headset && spells->leftControllerAnchor &&
                    spells->rightControllerAnchor);
        ExpectNear(spells->headset->Position(), eye, "spell headset");
        ExpectNear(spells->leftControllerAnchor->Position(), InRoom(mark.left), "left anchor");
        ExpectTurned(spells->leftControllerAnchor->Rotation(), mark.left.Rotation(), "left anchor");
        ExpectNear(spells->rightControllerAnchor->Position(), InRoom(mark.right), "right anchor");
        ExpectTurned(spells->rightControllerAnchor->Rotation(), mark.right.Rotation(),
                     "right anchor");
    }
}

// A closed fist raised into each of the arena's gesture zones, with the player turned a quarter
// turn and standing off the middle of the room: the zones are read in the tracked head's frame,
// and each gives its spell, growing in front of the tracked hand and paid for when thrown.
TEST_F(ArenaRig, AFistRaisedIntoEachGestureZoneCastsThatZonesSpellFromTheHand) {
    Load();
    struct Case {
        const char* zone;
        bool left;
        Vector3 offset;  // the hand in the head's frame
        const char* spell;
        float cost;  // 0: the zone's slot is locked
    } cases[] = {
        {"over the head, right", false, {0.15f, 0.55f, 0.2f}, "LightBlast", 40.0f},
        {"out to the right", false, {0.6f, -0.3f, 0.2f}, "Fireball", 60.0f},
        {"over the head, left", true, {-0.15f, 0.55f, 0.2f}, "IceShard", 25.0f},
        {"out to the left", true, {-0.6f, -0.3f, 0.2f}, "", 0.0f},
    };
    const Pose head{{1.0f, 1.65f, 0.5f}, 90.0f};
    const Pose restLeft{head.position + head.Rotation() * Vector3{-0.25f, -0.5f, 0.3f}, head.yaw};
    const Pose restRight{head.position + head.Rotation() * Vector3{0.25f, -0.5f, 0.3f}, head.yaw};
    Wear(head, restLeft, restRight);
    constexpr int kFirst = 30, kPerCase = 240, kClose = 10, kCharged = 170, kRelease = 180;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const int start = kFirst + kPerCase * static_cast<int>(i);
        const char* hand = c.left ? "left" : "right";
        Place(start, hand, {head.position + head.Rotation() * c.offset, head.yaw});
        Set(start + kClose, hand, {{"grip", 1.0}, {"trigger", 1.0}});
        Set(start + kRelease, hand, {{"grip", 0.0}, {"trigger", 0.0}});
        Place(start + kRelease + 20, hand, c.left ? restLeft : restRight);
    }
    Play();

    auto* spells = world.Find<VRSpecialAttackManager>("SpecialAttacks");
    ASSERT_NE(spells, nullptr);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.zone);
        const int start = kFirst + kPerCase * static_cast<int>(i);
        StepTo(start);
        spells->currentMana = spells->maxMana;

        // Charging: the orb grows in front of the hand, unpaid.
        StepTo(start + kCharged);
        const auto& state = c.left ? spells->LeftState() : spells->RightState();
        const Transform& anchor = T(c.left ? kLeftAnchor : kRightAnchor);
        if (c.cost == 0.0f) {
            EXPECT_FALSE(state.orb) << "a locked slot grows nothing";
        } else {
            ASSERT_TRUE(state.orb);
            EXPECT_EQ(state.orb->Tag(), c.spell);
            EXPECT_TRUE(state.fullyCharged);
            ExpectNear(state.orb->transform().Position(),
                       anchor.Position() + anchor.Forward() * 0.4f, "orb");
            EXPECT_FLOAT_EQ(spells->currentMana, spells->maxMana);
        }

        // Opening the hand throws it and pays for it.
        StepTo(start + kRelease);
        EXPECT_FALSE(state.orb);
        EXPECT_NEAR(spells->currentMana, spells->maxMana - c.cost, 0.05f);
    }
}

// The boss zone answers the rig's own body: nothing happens until the stick walks the player
// into it, then it fires once and the boss spawner brings its boss.
TEST_F(ArenaRig, WalkingIntoTheBossZoneSpawnsTheBoss) {
    Load([](json& scene) { StandAt(scene, 1.5f, 6.5f); });
    Wear({{0, 1.7f, 0}}, {{-0.25f, 1.2f, 0.3f}}, {{0.25f, 1.2f, 0.3f}});
    // Three and a half seconds of walking north, 4.4 m: the zone starts at 10.5 m.
    Set(60, "left", {{"thumbstick", {0, 1}}});
    Set(60 + 252, "left", {{"thumbstick", {0, 0}}});
    Play();
    const char* fired = "[TRIGGER] Player entered zone: BossZone";
    StepTo(200);
    EXPECT_EQ(world.CountLogs(fired), 0);
    StepTo(320);
    EXPECT_EQ(world.CountLogs(fired), 1);
    EXPECT_GT(T("Player").Position().z, 10.5f);
    // The boss comes 2 s after the trigger.
    StepTo(500);
    int bosses = 0;
    for (VREnemyAI* enemy : world.FindObjectsOfType<VREnemyAI>()) {
        if (!enemy->isBoss) continue;
        ++bosses;
        const auto* identity = enemy->GetComponent<VREnemyIdentity>();
        ASSERT_NE(identity, nullptr);
        EXPECT_EQ(identity->enemyName.rfind("BOSS ", 0), 0u) << identity->enemyName;
    }
    EXPECT_EQ(bosses, 1);
    EXPECT_EQ(world.CountLogs(fired), 1);
}

// The ember pit burns what stands in it: a hand reached down into it is not a foot, and the
// rig's feet, stepped in by the stick, take its 10 a second from the moment they enter until
// they leave.
TEST_F(ArenaRig, TheEmberPitHurtsOnlyWhileTheFeetAreOverIt) {
    // Facing the pit (x 5 to 7, z -7 to -5) from 0.5 m north of its edge.
    Load([](json& scene) { StandAt(scene, 6.0f, -4.5f); });
    Wear({{0, 1.65f, 0}, 180.0f}, {{0.25f, 1.2f, -0.3f}, 180.0f}, {{-0.25f, 1.2f, -0.3f}, 180.0f});
    Place(60, "right", {{-0.1f, 0.05f, -0.8f}, 180.0f});  // down into the pit
    Place(200, "right", {{-0.25f, 1.2f, -0.3f}, 180.0f});
    Set(220, "left", {{"thumbstick", {0, 1}}});  // 0.75 m in
    Set(220 + 43, "left", {{"thumbstick", {0, 0}}});
    Set(420, "left", {{"thumbstick", {0, -1}}});  // and 1 m back out
    Set(420 + 58, "left", {{"thumbstick", {0, 0}}});
    Play();
    const auto* health = world.Find<VRPlayerHealth>("PlayerHealth");
    ASSERT_NE(health, nullptr);
    struct Reading {
        int frame;
        float health;
    } readings[] = {
        {190, 100.0f},  // the hand in the pit
        {250, 90.0f},   // the feet in, at once
        {330, 80.0f},   // a second later
        {400, 70.0f},   // and another
        {560, 70.0f},   // out again, for good
        {700, 70.0f},
    };
    for (const Reading& r : readings) {
        StepTo(r.frame);
        EXPECT_FLOAT_EQ(health->currentHealth, r.health) << "frame " << r.frame;
    }
}

// A grunt's swing comes at the player's head (the torso taken out, so the head is what it can
// meet): a head that stays is hit, one that ducks under the swing as it starts is missed. (A step
// aside or back does not dodge it: the grunt turns to the player and lunges as it swings.)
TEST_F(ArenaRig, AStrikeAtTheHeadMissesOnceTheHeadHasMovedAway) {
    struct Case {
        const char* what;
        Vector3 moveTo;  // where the head goes as the swing starts
        bool hit;
    } cases[] = {
        {"stays", {0, 1.5f, 0}, true},
        {"ducks", {0, 1.0f, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayedArena run;
        run.Load([](json& scene) {
            for (auto& object : scene["objects"]) {
                if (object["name"] != "Player") continue;
                auto& parts = object["children"];
                parts.erase(std::remove_if(
                                parts.begin(), parts.end(),
                                [](const json& child) { return child["name"] == "TorsoVolume"; }),
                            parts.end());
            }
            scene["objects"].push_back(json::parse(R"({
                "name": "Grunt", "template": "PredatorGrunt", "position": [-0.1, 0, 1.3],
                "rotation": [0, 180, 0],
                "overrides": [{"type": "VREnemyAI", "attacksAlways": true}]})"));
        });
        run.Wear({{0, 1.5f, 0}}, {{-0.3f, 1.0f, 0.1f}}, {{0.3f, 1.0f, 0.1f}});
        // The grunt's first swing starts once 2 s have passed and peaks a quarter second later.
        for (int i = 1; i <= 5; ++i) {
            run.Place(140 + i, "head",
                      {Vector3::Lerp({0, 1.5f, 0}, c.moveTo, static_cast<float>(i) / 5)});
        }
        run.Play();
        run.StepTo(200);
        const auto* health = run.world.Find<VRPlayerHealth>("PlayerHealth");
        ASSERT_NE(health, nullptr);
        EXPECT_EQ(run.world.CountLogs("[PLAYER HIT] Hit on: HeadVolume"), c.hit ? 1 : 0);
        EXPECT_FLOAT_EQ(health->currentHealth, c.hit ? 98.0f : 100.0f);
    }
}

// The panels that float before the player's face go where the tracked head looks: the target
// display eases to 2.5 m ahead of it (0.2 m down), and the pause panel, opened by the right
// stick's press, stands 2 m ahead of it with its face toward the player.
TEST_F(ArenaRig, TheTargetDisplayAndThePausePanelStandBeforeTheTrackedHead) {
    Load();
    const Pose head{{1.5f, 1.7f, 1.0f}, 90.0f};
    Wear(head, {{1.2f, 1.2f, 1.3f}, 90.0f}, {{1.8f, 1.2f, 1.3f}, 90.0f});
    Set(200, "right", {{"thumbstickClicked", true}});
    Set(204, "right", {{"thumbstickClicked", false}});
    Play();
    const Vector3 ahead = head.Rotation() * Vector3::forward;

    StepTo(190);
    ExpectNear(T("TargetHUD").Position(), head.position + ahead * 2.5f - Vector3{0, 0.2f, 0},
               "target display");
    ExpectTurned(T("TargetHUD").Rotation(),
                 Quaternion::LookRotation(ahead * 2.5f - Vector3{0, 0.2f, 0}), "target display");

    StepTo(202);
    const engine::GameObject* pause = world.FindObject("PauseCanvas");
    ASSERT_NE(pause, nullptr);
    ASSERT_TRUE(pause->ActiveSelf());
    ExpectNear(pause->transform().Position(), head.position + ahead * 2.0f, "pause panel");
    ExpectTurned(pause->transform().Rotation(), head.Rotation(), "pause panel");
}

}  // namespace
}  // namespace Vexa
