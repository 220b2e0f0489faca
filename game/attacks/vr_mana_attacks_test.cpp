/*
 * Drives a VRSpecialAttackManager through simulated controllers, keyboard and frames, and checks
 * what a player would notice: which orb starts, how it grows, what it costs, how it flies and what
 * is felt or heard. The tests share the SpellWorld fixture and follow one path: place a hand,
 * close the fist or hold a key, step time, let go, then read the hand's charge state, the mana and
 * the recorded pulses. Input set on a device or key shows its effect only after a following Frame
 * or StepSeconds, so each change is followed by one before anything is checked.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/grab/hands/hand_controller.h"
#include "core/input/bridge_test_support.h"
#include "engine/audio/audio_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/content.h"
#include "game/attacks/vr_magic_projectile.h"
#include "game/attacks/vr_mana_attacks.h"

namespace Vexa {
namespace {

using engine::GameObject;
using engine::Vector3;
using Slot = VRSpecialAttackManager::AttackSettings;

// A head at eye height, two hand anchors in front of it (each with a hand and its grabber below),
// an input bridge over both controllers, and a manager with four slots of one orb template: 0
// "LightBlast" (30 mana, 20 m/s, fizzle effect), 1 "Fireball" (60, 20 m/s, shrinks), 2 "IceShard"
// (60, 10 m/s, fizzle effect), 3 locked.
class SpellWorld : public ::testing::Test, public testing::BridgeWorld {
protected:
    // These initialisers run in declaration order, so both controllers are connected before the
    // bridge is made. The two ids address the devices later: Fist writes input to them and Pulses
    // filters by them.
    std::uint64_t left = ConnectLeft();
    std::uint64_t right = ConnectRight();
    InputBridge* bridge = MakeBridge([](InputBridge& b) { b.CheckFixedDeltaTime = false; });
    GameObject* head = world.Spawn("Head");
    GameObject* leftAnchor = world.Spawn("LeftAnchor");
    GameObject* rightAnchor = world.Spawn("RightAnchor");
    Grabber* leftGrabber = nullptr;
    Grabber* rightGrabber = nullptr;
    GameObject* orbTemplate = world.CreatePrototype("Orb");
    GameObject* fizzleTemplate = world.CreatePrototype("Fizzle");
    VRSpecialAttackManager* spells = nullptr;

    void SetUp() override {
        engine::Content::Of(world).AddAsset(std::make_unique<engine::AudioClip>("Locked", 0.3f));
        // The head has to be in place before Rest is called, because Place adds its offset to the
        // head's position at that moment: the right hand rests at (0.2, 1.2, 0.3). Moving the head
        // later does not carry the hands along.
        head->transform().SetPosition({0, 1.6f, 0});
        leftGrabber = HandBelow(leftAnchor, ControllerHandSide::Left);
        rightGrabber = HandBelow(rightAnchor, ControllerHandSide::Right);
        Rest(false);
        Rest(true);
        orbTemplate->transform().SetLocalScale({0.2f, 0.2f, 0.2f});
        orbTemplate->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
        orbTemplate->AddComponent<engine::Rigidbody>();
        orbTemplate->AddComponent<VRMagicProjectile>();

        // All references and slots are filled in before the batch ends and the first Frame runs,
        // so no frame sees a half-configured manager.
        world.BeginBatch();
        spells = world.Spawn("Spells")->AddComponent<VRSpecialAttackManager>();
        spells->headset = &head->transform();
        spells->leftControllerAnchor = &leftAnchor->transform();
        spells->rightControllerAnchor = &rightAnchor->transform();
        // Finds the clip by the name it was added under at the top of SetUp, so that step has to
        // stay ahead of this one.
        auto* locked = engine::Content::Of(world).Find<engine::AudioClip>("Locked");
        spells->attackSlots = {
            Slot{"LightBlast", orbTemplate, fizzleTemplate, 30, 20, true, nullptr},
            Slot{"Fireball", orbTemplate, nullptr, 60, 20, true, nullptr},
            Slot{"IceShard", orbTemplate, fizzleTemplate, 60, 10, true, nullptr},
            Slot{"Sealed", orbTemplate, nullptr, 10, 20, false, locked},
        };
        world.EndBatch();
        Frame();
    }

    Grabber* HandBelow(GameObject* anchor, ControllerHandSide side) {
        world.BeginBatch();
        GameObject* hand = world.Spawn(side == ControllerHandSide::Left ? "LeftGrab" : "RightGrab");
        // Keeps the hand's local pose, so it sits on the anchor and follows whatever Place does to
        // it.
        hand->transform().SetParent(&anchor->transform(), false);
        auto* grabber = hand->AddComponent<Grabber>();
        grabber->HandSide = side;
        auto* controller = hand->AddComponent<HandController>();
        controller->grabber = grabber;
        controller->ResetHandAnchorPosition = false;
        controller->IdlePoseType = HandPoserType::None;
        world.EndBatch();
        return grabber;
    }

    // Hand positions relative to the head, anchors facing forward.
    void Place(bool isLeft, Vector3 offset) {
        (isLeft ? leftAnchor : rightAnchor)
            ->transform()
            .SetPosition(head->transform().Position() + offset);
    }
    // The up and side poses put a hand 0.5 from the head along one axis, just past the 0.45 that
    // the zone test treats as still outside. Rest stays below the head and within 0.2 to the side,
    // so a closed fist there starts nothing.
    void Up(bool isLeft) { Place(isLeft, {0, 0.5f, 0.2f}); }
    // Mirrored by hand, since a hand crossing to the opposite side of the head is in no zone.
    void Side(bool isLeft) { Place(isLeft, {isLeft ? -0.5f : 0.5f, 0, 0.2f}); }
    void Rest(bool isLeft) { Place(isLeft, {isLeft ? -0.2f : 0.2f, -0.4f, 0.3f}); }
    void Fist(bool isLeft, bool closed) {
        const std::uint64_t device = isLeft ? left : right;
        // Trigger and grip move together, both to 0.9 or both to 0, so a test never leaves a
        // half-closed hand behind.
        Set(device, testing::Usages::trigger, closed ? 0.9f : 0.0f);
        Set(device, testing::Usages::grip, closed ? 0.9f : 0.0f);
    }
    void Key(engine::KeyCode key, bool held) {
        auto& keyboard = engine::InputSystem::Of(world).keyboard();
        held ? keyboard.Press(key) : keyboard.Release(key);
    }
    const VRSpecialAttackManager::HandChargeState& State(bool isLeft) const {
        return isLeft ? spells->LeftState() : spells->RightState();
    }
    // Returns a bare pointer. Tests that ask later whether the orb still exists keep it in an
    // engine::Ref instead, which turns false once the object is destroyed.
    GameObject* Orb(bool isLeft) const { return State(isLeft).orb.Get(); }
    // Every orb in flight or shrinking, by its tag.
    static std::vector<GameObject*> Orbs(const char* tag) {
        return GameObject::FindGameObjectsWithTag(tag);
    }
    // Copies one device's impulses in the order they were recorded. The record is never cleared
    // here, so a later call returns the earlier pulses plus the new ones, and tests compare sizes
    // to find what was added.
    std::vector<engine::HapticImpulse> Pulses(std::uint64_t device) const {
        std::vector<engine::HapticImpulse> out;
        for (const auto& p : runtime.Impulses()) {
            if (p.device == device) out.push_back(p);
        }
        return out;
    }
    // Charges the right hand's slot 0 zone for `seconds` and lets go.
    void ChargeAndRelease(float seconds, bool isLeft = false) {
        Fist(isLeft, true);
        world.StepSeconds(seconds);
        Fist(isLeft, false);
        Frame();
    }
};

// Runs each way of choosing a slot in the same world, one frame per case, and identifies the slot
// by the tag of the orb that appears, which equals the slot's name.
TEST_F(SpellWorld, ZonesAndKeysChooseTheSlot) {
    struct Case {
        const char* name;
        bool isLeft;
        Vector3 offset;
        float headYaw;
        engine::KeyCode key;
        const char* tag;  // of the orb that starts, nullptr for none
    };
    using engine::KeyCode;
    // An offset of 0.5 is past the limit and 0.45 on both axes starts nothing, so the comparison
    // is strict. At (0.5, 0.5) both right-hand zones match and LightBlast starts, so up takes
    // precedence over out.
    const Case cases[] = {
        {"right hand up", false, {0, 0.5f, 0.2f}, 0, KeyCode::None, "LightBlast"},
        {"right hand out", false, {0.5f, 0, 0.2f}, 0, KeyCode::None, "Fireball"},
        {"up wins over out", false, {0.5f, 0.5f, 0.2f}, 0, KeyCode::None, "LightBlast"},
        {"right hand on the left", false, {-0.5f, 0, 0.2f}, 0, KeyCode::None, nullptr},
        {"on the threshold is not past it", false, {0.45f, 0.45f, 0.2f}, 0, KeyCode::None, nullptr},
        {"left hand up", true, {0, 0.5f, 0.2f}, 0, KeyCode::None, "IceShard"},
        {"left hand out", true, {-0.5f, 0, 0.2f}, 0, KeyCode::None, nullptr},  // locked
        {"left hand on the right", true, {0.5f, 0, 0.2f}, 0, KeyCode::None, nullptr},
        // The head turned a quarter to the right: its right side points back along -z.
        {"out, in the head's frame", false, {0, 0, -0.5f}, 90, KeyCode::None, "Fireball"},
        {"key 1 in no zone", false, {0.2f, -0.4f, 0.3f}, 0, KeyCode::Alpha1, "LightBlast"},
        {"key 2", false, {0.2f, -0.4f, 0.3f}, 0, KeyCode::Alpha2, "Fireball"},
        {"key 3", true, {-0.2f, -0.4f, 0.3f}, 0, KeyCode::Alpha3, "IceShard"},
        {"key 3 is the left hand's", false, {0.2f, -0.4f, 0.3f}, 0, KeyCode::Alpha3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        head->transform().SetRotation(engine::Quaternion::Euler(0, c.headYaw, 0));
        // The offset is applied along the world axes whatever the yaw. With the head turned by 90
        // degrees, (0, 0, -0.5) therefore lies half a metre to the head's right and counts as out.
        Place(c.isLeft, head->transform().Rotation() * Vector3::zero + c.offset);
        if (c.key != KeyCode::None) {
            Key(c.key, true);
        } else {
            Fist(c.isLeft, true);
        }
        Frame();
        GameObject* orb = Orb(c.isLeft);
        if (c.tag) {
            ASSERT_NE(orb, nullptr);
            EXPECT_EQ(orb->Tag(), c.tag);
            EXPECT_EQ(State(c.isLeft).fromKeyboard, c.key != KeyCode::None);
        } else {
            EXPECT_EQ(orb, nullptr);
        }
        // A key names its hand: key 3 held starts the left hand's slot whichever hand asks.
        if (c.key == KeyCode::None) {
            EXPECT_EQ(Orb(!c.isLeft), nullptr);
        }
        // Every case has to end with no input held and no orb left, or the next one would find the
        // old charge. The half second is enough for an orb without a fizzle effect to shrink away.
        if (c.key != KeyCode::None) Key(c.key, false);
        Fist(c.isLeft, false);
        Rest(c.isLeft);
        world.StepSeconds(0.5f);
        head->transform().SetRotation(engine::Quaternion::identity);
    }
}

TEST_F(SpellWorld, AnOrbGrowsInFrontOfTheHandForTheChargeTime) {
    spells->spawnForwardOffset = 0.4f;
    // A yaw of 90 degrees turns the hand's forward to +x, so the orb is expected 0.4 along x from
    // the anchor. An offset wrongly taken along the world's z would show up here.
    rightAnchor->transform().SetRotation(engine::Quaternion::Euler(0, 90, 0));
    Up(false);
    Fist(false, true);
    Frame();
    engine::Ref<GameObject> orb = Orb(false);
    ASSERT_NE(orb, nullptr);
    EXPECT_EQ(orb->transform().Parent(), &rightAnchor->transform());
    const Vector3 expected = rightAnchor->transform().Position() + Vector3(0.4f, 0, 0);
    EXPECT_LT(Vector3::Distance(orb->transform().Position(), expected), 1e-4f);
    // While charging, the orb hangs from the anchor: a kinematic body leaves its motion to the
    // parent, and a disabled collider keeps it from hitting anything before the throw.
    EXPECT_TRUE(orb->GetComponent<engine::Rigidbody>()->IsKinematic());
    EXPECT_FALSE(orb->GetComponent<engine::Collider>()->Enabled());

    struct Point {
        float seconds;  // since the orb appeared
        float scale;    // of the template's 0.2
        bool charged;
    };
    // Growth is linear over the 2 s charge and then clamped: 0.5 s gives 0.2 * 0.5 / 2 = 0.05, 1.9
    // s gives 0.19, and both 2.05 s and 3 s give the template's full 0.2.
    const Point points[] = {{0.5f, 0.05f, false},
                            {1.0f, 0.1f, false},
                            {1.9f, 0.19f, false},
                            {2.05f, 0.2f, true},
                            {3.0f, 0.2f, true}};
    // The first Frame has already added some charge, so the steps are measured from the state's
    // own chargeTime. Reading it again after each step keeps a difference between requested and
    // reached time from adding up.
    float elapsed = State(false).chargeTime;
    for (const Point& p : points) {
        SCOPED_TRACE(p.seconds);
        world.StepSeconds(p.seconds - elapsed);
        elapsed = State(false).chargeTime;
        // The tight check uses the charge time actually reached. The looser one below compares
        // with the table's nominal value, where 0.01 of scale corresponds to 0.1 s of charging.
        EXPECT_NEAR(orb->transform().LocalScale().x, 0.2f * std::min(elapsed / 2.0f, 1.0f), 1e-4f);
        EXPECT_NEAR(orb->transform().LocalScale().x, p.scale, 0.01f);
        EXPECT_EQ(State(false).fullyCharged, p.charged);
    }
}

TEST_F(SpellWorld, ReleasingThrowsAChargedOrbAndPaysItsManaOnly) {
    struct Case {
        const char* name;
        float mana;
        float hold;
        bool spawns;
        bool thrown;
        float manaAfter;
    };
    // LightBlast costs 30 and needs 2 s. With 25 mana no orb appears, with exactly 30 it does and
    // leaves 0, a release at 1.9 s leaves 100 untouched, and one at 2.1 s leaves 100 - 30 = 70.
    const Case cases[] = {
        {"too little mana: nothing starts", 25, 2.2f, false, false, 25},
        {"just enough mana", 30, 2.2f, true, true, 0},
        {"released at 1.9 s fizzles for free", 100, 1.9f, true, false, 100},
        {"released after the charge", 100, 2.1f, true, true, 70},
    };
    // With regeneration off, the balance changes only by payment and can be compared exactly.
    spells->manaRegenRate = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spells->currentMana = c.mana;
        Up(false);
        Fist(false, true);
        Frame();
        EXPECT_EQ(Orb(false) != nullptr, c.spawns);
        EXPECT_FLOAT_EQ(spells->currentMana, c.mana) << "nothing is paid while charging";
        // The Frame above already counted towards the hold, so one frame is taken off the rest.
        world.StepSeconds(c.hold - world.FrameTime());
        // Taken before the fist opens, because the hand's state gives up its orb on release and
        // the test still has to follow the object.
        engine::Ref<GameObject> orb = Orb(false);
        Fist(false, false);
        Frame();
        EXPECT_FLOAT_EQ(spells->currentMana, c.manaAfter);
        EXPECT_EQ(Orb(false), nullptr);
        if (c.thrown) {
            ASSERT_TRUE(orb);
            EXPECT_EQ(orb->transform().Parent(), nullptr);
        } else if (c.spawns) {
            EXPECT_FALSE(orb) << "a fizzle with an effect takes the orb at once";
            EXPECT_NE(GameObject::Find("Fizzle(Clone)"), nullptr);
        }
        EXPECT_EQ(State(false).slotIndex, -1);
        EXPECT_FLOAT_EQ(State(false).chargeTime, 0);
        // A thrown orb would otherwise still be in flight when the next case looks for its own.
        for (GameObject* o : Orbs("LightBlast")) engine::Object::Destroy(o);
        Rest(false);
        world.StepSeconds(3.0f);  // the fizzle effects go after 2.5 s
        EXPECT_EQ(GameObject::Find("Fizzle(Clone)"), nullptr);
    }
}

// Mana is not set aside when a charge starts: both 60-mana orbs begin against the same 100, and
// both are paid for on release, which takes the balance below zero.
TEST_F(SpellWorld, BothHandsCanOverspendAndManaRegeneratesFromBelowZero) {
    Side(false);  // Fireball, 60
    Up(true);     // IceShard, 60
    Fist(false, true);
    Fist(true, true);
    Frame();
    ASSERT_TRUE(Orb(false) && Orb(true));
    world.StepSeconds(2.1f);
    Fist(false, false);
    Fist(true, false);
    Frame();
    // 100 - 60 - 60; the first payment left 40, which regenerated one frame before the second.
    EXPECT_NEAR(spells->currentMana, -20.0f, 0.1f);
    const float low = spells->currentMana;
    world.StepSeconds(2.0f);
    // Three points in two seconds is the default rate of 1.5 per second, and it applies below zero
    // as well.
    EXPECT_NEAR(spells->currentMana - low, 3.0f, 0.05f);

    // One second would add 1.5 and reach 101.4, so the result of exactly 100 shows the clamp. The
    // 125 below shows that the clamp does not pull down a balance that is already higher.
    spells->currentMana = 99.9f;
    world.StepSeconds(1.0f);
    EXPECT_FLOAT_EQ(spells->currentMana, 100.0f) << "regeneration stops at the limit";
    spells->currentMana = 125.0f;
    world.StepSeconds(1.0f);
    EXPECT_FLOAT_EQ(spells->currentMana, 125.0f) << "above the limit it neither grows nor drops";
}

TEST_F(SpellWorld, AThrownOrbFliesAlongTheHandAndGoesAfterItsDistance) {
    struct Case {
        const char* name;
        int slot;        // of the right hand (0 up, 1 out)
        float distance;  // maxFlightDistance
        float lifetime;  // expected seconds after the throw, 0 for at once
    };
    // Flight time is distance over launch speed: 100 / 20 = 5 s and 40 / 20 = 2 s. The template's
    // projectile also ends 5 s after the throw, so the 40 m case is the one where the distance
    // limit alone decides.
    const Case cases[] = {
        {"20 m/s over 100 m", 0, 100, 5.0f},
        {"20 m/s over 40 m", 1, 40, 2.0f},
        {"no launch speed: gone at once, no division by zero", 0, 100, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spells->maxFlightDistance = c.distance;
        if (c.lifetime == 0) spells->attackSlots[0].launchSpeed = 0;
        spells->currentMana = 100;
        // The hand faces +x, so the thrown orb's velocity must be (20, 0, 0) and not the head's or
        // the world's forward.
        rightAnchor->transform().SetRotation(engine::Quaternion::Euler(0, 90, 0));
        c.slot == 0 ? Up(false) : Side(false);
        Fist(false, true);
        world.StepSeconds(2.1f);
        engine::Ref<GameObject> orb = Orb(false);
        ASSERT_NE(orb, nullptr);
        Fist(false, false);
        Frame();
        if (c.lifetime == 0) {
            EXPECT_FALSE(orb);
        } else {
            ASSERT_TRUE(orb);
            auto* body = orb->GetComponent<engine::Rigidbody>();
            ASSERT_NE(body, nullptr);
            // The throw has to undo what charging did to the orb: the body becomes dynamic,
            // without gravity so that the path stays straight, and the collider is switched on
            // again.
            EXPECT_FALSE(body->IsKinematic());
            EXPECT_FALSE(body->UseGravity());
            EXPECT_EQ(body->CollisionDetectionMode(), engine::CollisionDetectionMode::Continuous);
            EXPECT_LT(Vector3::Distance(body->Velocity(), Vector3(20, 0, 0)), 1e-3f);
            auto* collider = orb->GetComponent<engine::Collider>();
            ASSERT_NE(collider, nullptr);
            EXPECT_TRUE(collider->Enabled());
            EXPECT_NEAR(orb->transform().LocalScale().x, 0.2f, 1e-6f);
            // The two steps bracket the expected end: the orb is still there 0.1 s before it and
            // gone 0.05 s after it, give or take the frame of the throw.
            world.StepSeconds(c.lifetime - 0.1f);
            EXPECT_TRUE(orb);
            world.StepSeconds(0.15f);
            EXPECT_FALSE(orb);
        }
        // The cases share one manager, so the launch speed and the hand's rotation are put back
        // before the next one.
        spells->attackSlots[0].launchSpeed = 20;
        rightAnchor->transform().SetRotation(engine::Quaternion::identity);
        Rest(false);
        Frame();
    }
}

TEST_F(SpellWorld, AnOrbHeldLongerThanItsSpellsLifetimeStaysAndCountsItFromTheThrow) {
    // At 20 m/s this allows 50 s of flight, so the spell's own lifetime is what ends the orb.
    spells->maxFlightDistance = 1000;  // the flight limit stays out of the way
    Up(false);
    Fist(false, true);
    world.StepSeconds(6.0f);
    engine::Ref<GameObject> orb = Orb(false);
    ASSERT_TRUE(orb) << "a charging orb outlives the magic projectile's 5 s";
    Fist(false, false);
    Frame();
    world.StepSeconds(4.9f);
    EXPECT_TRUE(orb);
    world.StepSeconds(0.15f);
    EXPECT_FALSE(orb) << "the spell's own 5 s, from the throw";
}

TEST_F(SpellWorld, AnOrbTakenAwayWhileChargingLeavesNoChargeBehind) {
    Up(false);
    Fist(false, true);
    world.StepSeconds(2.5f);
    ASSERT_TRUE(State(false).fullyCharged);
    // Takes the orb from outside while its charge is complete. The manager has to notice on the
    // next frame and drop the charge with it, or the replacement would inherit fullyCharged and
    // cost 30 on release.
    engine::Object::Destroy(Orb(false));
    Frame();
    GameObject* next = Orb(false);
    ASSERT_NE(next, nullptr) << "the fist still closed starts another orb";
    EXPECT_FALSE(State(false).fullyCharged);
    // A scale of 0.01 equals 0.1 s of charge, so the new orb has grown for no more than a moment.
    EXPECT_LT(next->transform().LocalScale().x, 0.01f);
    const float mana = spells->currentMana;
    Fist(false, false);
    Frame();
    EXPECT_NEAR(spells->currentMana, mana, 0.05f) << "a fresh orb released at once costs nothing";
}

TEST_F(SpellWorld, GrabbingFizzlesTheOrbAndAFullHandCannotCharge) {
    world.BeginBatch();
    auto* cup = world.Spawn("Cup")->AddComponent<Grabbable>();
    world.EndBatch();
    Side(false);  // Fireball: no fizzle effect, the orb shrinks away
    Fist(false, true);
    world.StepSeconds(1.0f);
    engine::Ref<GameObject> orb = Orb(false);
    ASSERT_NE(orb, nullptr);
    const float scale = orb->transform().LocalScale().x;
    // Setting the held object directly stands in for a grab, without moving the hand or opening
    // the fist, so the full hand alone must end the charge.
    rightGrabber->HeldGrabbable = cup;
    Frame();
    EXPECT_EQ(Orb(false), nullptr);
    // Without a fizzle effect the orb outlives its charge: it leaves the hand at once, is below
    // 60% of its scale after 0.15 s and is gone by 0.35 s.
    ASSERT_TRUE(orb);
    EXPECT_EQ(orb->transform().Parent(), nullptr);
    world.StepSeconds(0.15f);
    EXPECT_TRUE(orb);
    EXPECT_LT(orb->transform().LocalScale().x, scale * 0.6f);
    world.StepSeconds(0.2f);
    EXPECT_FALSE(orb);
    EXPECT_FLOAT_EQ(spells->currentMana, 100);

    world.StepSeconds(0.5f);
    EXPECT_EQ(Orb(false), nullptr) << "holding the cup, the fist starts nothing";
    // Alpha2 is the right hand's Fireball, so the key path is refused by the same full hand.
    Key(engine::KeyCode::Alpha2, true);
    Frame();
    EXPECT_EQ(Orb(false), nullptr) << "nor does the key";
}

TEST_F(SpellWorld, ALockedSlotSoundsOncePerSecondAndNeverSpawns) {
    world.StepSeconds(1.0f);  // past the first second of the game
    // The key is held throughout, so the locked slot is asked for every frame and only the
    // one-second limit spaces the sounds. They fall about 0, 1, 2 and 3 s after the press: one by
    // 0.95 s, two by 1.05 s, four by 3.05 s.
    Key(engine::KeyCode::Alpha4, true);
    auto& audio = world.System<engine::AudioSystem>();
    world.StepSeconds(0.5f);
    EXPECT_EQ(audio.CountPlayed("Locked"), 1);
    world.StepSeconds(0.45f);
    EXPECT_EQ(audio.CountPlayed("Locked"), 1);
    world.StepSeconds(0.1f);
    EXPECT_EQ(audio.CountPlayed("Locked"), 2);
    world.StepSeconds(2.0f);
    EXPECT_EQ(audio.CountPlayed("Locked"), 4);
    EXPECT_EQ(Orb(true), nullptr);
    EXPECT_TRUE(Orbs("Sealed").empty());
}

TEST_F(SpellWorld, ChargingPulsesTheHandUnlessItIsTheKeyboard) {
    Up(false);
    Fist(false, true);
    world.StepSeconds(2.5f);
    const auto charging = Pulses(right);
    ASSERT_GT(charging.size(), 100u);
    // Amplitude climbs from 0.1 towards 0.7 over the 2 s charge, about 0.4 at 1 s. The first pulse
    // already includes one frame of charging.
    EXPECT_NEAR(charging.front().amplitude, 0.1f + 0.6f * (world.FrameTime() / 2.0f), 1e-3f);
    float last = 0;
    std::size_t full = 0;
    // Walks up the ramp and stops at the first pulse that falls or reaches 0.7, which leaves
    // `full` at the silent one between the ramp and the steady full-strength pulses.
    while (full < charging.size() && charging[full].amplitude >= last &&
           charging[full].amplitude < 0.7f) {
        last = charging[full++].amplitude;
    }
    // Both the silent pulse and the one after it are read below, so both must exist.
    ASSERT_LT(full + 1, charging.size());
    EXPECT_FLOAT_EQ(charging[full].amplitude, 0.0f) << "a still beat marks the full charge";
    EXPECT_FLOAT_EQ(charging[full + 1].amplitude, 1.0f);
    EXPECT_FLOAT_EQ(charging.back().amplitude, 1.0f);
    EXPECT_FLOAT_EQ(charging.back().duration, 0.1f);
    Fist(false, false);
    Frame();
    const auto launched = Pulses(right);
    // The release adds exactly one pulse to this hand, told apart from the charging ones by its
    // 0.2 s duration.
    ASSERT_EQ(launched.size(), charging.size() + 1);
    EXPECT_FLOAT_EQ(launched.back().amplitude, 1.0f);
    EXPECT_FLOAT_EQ(launched.back().duration, 0.2f);

    // Counts the pulses of both devices, so a pulse sent to the wrong hand would also be caught.
    const std::size_t before = runtime.Impulses().size();
    Key(engine::KeyCode::Alpha3, true);
    world.StepSeconds(1.0f);
    EXPECT_NE(Orb(true), nullptr);
    EXPECT_EQ(runtime.Impulses().size(), before) << "keyboard charging gives no haptics";
}

}  // namespace
}  // namespace Vexa
