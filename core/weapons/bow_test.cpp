/*
 * Runs bows and arrows through simulated frames and checks what the player would see: draw, shot,
 * flight, impact and damage. The bow tests share a rig in which one hand holds the bow and the
 * other works the string; a test pulls the trigger to get an arrow, moves the drawing hand back,
 * then lets go of the trigger or drops the bow. The arrow tests need no bow: they instantiate the
 * arrow resource and launch it directly with a velocity. Results are read only after stepping the
 * world, so the number of frames or seconds stepped is part of what each test checks.
 */
#include "core/weapons/bow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/damage/damageable.h"
#include "core/grab/grabbable.h"
#include "core/weapons/arrow.h"
#include "core/weapons/held_test_support.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/fixed_joint.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/content.h"
#include "engine/scene/instantiate.h"
#include "engine/ui/graphic.h"

namespace Vexa {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

// A bow at (0, 1, 0) pointing along +z, held in the left hand, its string's grab area around the
// nock and the right hand at the string.
class BowRig : public testing::HeldWorld {
public:
    // The bow hand is a parameter because the bow picks its arrow rest by it; the other hand
    // becomes the drawing hand. When the constructor returns, the bow is held but no arrow exists
    // until Nock is called.
    explicit BowRig(ControllerHandSide bowHand = ControllerHandSide::Left, float rate = 72.0f)
        : HeldWorld(rate) {
        world.BeginBatch();
        GameObject* go = world.Spawn("Bow");
        go->transform().SetPosition({0, 1, 0});
        go->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
        go->AddComponent<engine::BoxCollider>()->SetSize({0.05f, 0.6f, 0.05f});
        auto* grab = go->AddComponent<Grabbable>();
        grab->GrabPhysics = GrabPhysicsType::Kinematic;
        grab->Grabtype = HoldType::Toggle;
        knock = Child(go, "Knock", {0, 0, 0});
        rest = Child(go, "Rest", {0, 0, 0.3f});
        restLeftHanded = Child(go, "RestLeftHanded", {0.1f, 0, 0.3f});
        GameObject* area = Child(go, "GrabArea", {0, 0, 0});
        auto* volume = area->AddComponent<engine::SphereCollider>();
        volume->SetRadius(0.1f);
        volume->SetIsTrigger(true);
        area->AddComponent<ArrowGrabArea>();
        label = Child(go, "Label", {0, 0.3f, 0})->AddComponent<engine::Text>();
        bow = go->AddComponent<Bow>();
        bow->ArrowKnock = &knock->transform();
        bow->ArrowRest = &rest->transform();
        bow->ArrowRestLeftHanded = &restLeftHanded->transform();
        bow->PercentageUI = label;
        world.EndBatch();

        const bool left = bowHand == ControllerHandSide::Left;
        holder = Hand(bowHand, {0, 1, 0});
        // The drawing hand starts 2 cm behind the nock, so its 3 cm palm trigger already overlaps
        // the 10 cm grab area and Nock needs no movement first.
        drawer = Hand(left ? ControllerHandSide::Right : ControllerHandSide::Left, {0, 1, -0.02f});
        auto* palm = drawer->gameObject().AddComponent<engine::SphereCollider>();
        palm->SetRadius(0.03f);
        palm->SetIsTrigger(true);
        world.StepFrames(1);
        holder->GrabGrabbable(grab);
    }

    GameObject* Child(GameObject* parent, const char* name, const Vector3& local) {
        GameObject* c = world.Spawn(name);
        c->transform().SetParent(&parent->transform(), false);
        c->transform().SetLocalPosition(local);
        return c;
    }
    // Returns a reference into the input bridge, so the same call serves to pull the trigger (1)
    // and to let it go (0).
    float& DrawTrigger() {
        return drawer->HandSide == ControllerHandSide::Right ? input->RightTrigger
                                                             : input->LeftTrigger;
    }
    // Pulls the trigger at the string: the bow makes an arrow and the drawing hand takes it.
    Arrow* Nock() {
        // The trigger stays pulled after this returns, which keeps the arrow on the string until a
        // test writes 0. The result is null if no arrow was made, so callers assert on it before
        // going on.
        DrawTrigger() = 1.0f;
        world.StepFrames(2);
        return bow->GrabbedArrow.Get();
    }
    // Takes a world z, not a distance: the bow sits at z 0 and points along +z, so a draw of 0.2 m
    // is DrawTo(-0.2f).
    void DrawTo(float z) {
        drawer->transform().SetPosition({0, 1, z});
        world.StepFrames(1);
    }

    Bow* bow = nullptr;
    GameObject* knock = nullptr;
    GameObject* rest = nullptr;
    GameObject* restLeftHanded = nullptr;
    engine::Text* label = nullptr;
    Grabber* holder = nullptr;
    Grabber* drawer = nullptr;
};

// Both rows expect 50 m/s per metre of hand travel: 0.2 m gives 10 m/s and 0.45 m gives 22.5 m/s.
// In the second row the nock stops at 0.195 m while StringDistance still reads 0.45 m, which shows
// that the speed follows the hand and not the nock.
TEST(Bow, DrawDistanceSetsTheNockAndTheArrowSpeed) {
    struct Case {
        float hand;  // metres behind the bow
        float nock;  // metres the nock sits behind its rest
        float speed;
        // The label shows whole percent of a 0.3 m full draw, cut and not rounded: 0.2 / 0.3 is
        // 66.67 %, shown as 66%. A null skips the label check.
        const char* shown;
    };
    for (const Case c : {Case{0.2f, 0.2f, 10.0f, "66%"}, Case{0.45f, 0.195f, 22.5f, nullptr}}) {
        SCOPED_TRACE(c.hand);
        BowRig rig;
        EXPECT_EQ(rig.label->GetText(), "0%");
        Arrow* arrow = rig.Nock();
        ASSERT_TRUE(arrow);
        EXPECT_TRUE(arrow->GetComponent<Grabbable>()->BeingHeld);
        rig.DrawTo(-c.hand);
        rig.world.StepFrames(1);  // the label shows the draw of the frame before
        EXPECT_NEAR(rig.bow->StringDistance, c.hand, 1e-4f);
        const Vector3 nock = rig.knock->transform().LocalPosition();
        EXPECT_NEAR(nock.z, -c.nock, 1e-4f);
        EXPECT_NEAR(
            Vector3::Distance(arrow->transform().Position(), rig.knock->transform().Position()),
            0.0f, 1e-4f);
        if (c.shown) {
            EXPECT_EQ(rig.label->GetText(), c.shown);
        }

        rig.DrawTrigger() = 0.0f;
        rig.world.StepFrames(1);
        // After the trigger goes up, one frame has to do the whole hand-over: the bow forgets the
        // arrow, and the arrow flies without a parent.
        EXPECT_FALSE(rig.bow->GrabbedArrow);
        EXPECT_TRUE(arrow->Flying);
        EXPECT_FALSE(arrow->transform().Parent());
        const Vector3 v = arrow->GetComponent<engine::Rigidbody>()->Velocity();
        // One physics step of gravity may already have acted on it.
        EXPECT_NEAR(v.z, c.speed, 1e-3f);
        EXPECT_NEAR(v.x, 0.0f, 1e-3f);
        // One step of gravity at 72 Hz changes the speed by 9.81 / 72, about 0.136 m/s, hence the
        // wider tolerance on y.
        EXPECT_NEAR(v.y, 0.0f, 9.81f / 72.0f + 1e-3f);
    }
}

// Nock makes the arrow and puts it on the string in one go, so the shaft must be found and
// switched off without waiting for a later frame of the arrow.
TEST(Bow, AnArrowMadeAndNockedInOneFrameHasItsShaftOffUntilThreeStepsAfterTheShot) {
    BowRig rig;
    Arrow* arrow = rig.Nock();
    ASSERT_TRUE(arrow);
    engine::Collider* shaft = arrow->Shaft();
    ASSERT_TRUE(shaft) << "the shaft is known from the moment the arrow exists";
    EXPECT_FALSE(shaft->Enabled());
    rig.DrawTo(-0.3f);
    rig.DrawTrigger() = 0.0f;
    rig.world.StepFrames(1);
    ASSERT_TRUE(arrow->Flying);
    // The frame of the shot is already behind us. Two more leave the shaft off and the third turns
    // it on, so this pins the exact frame and not just that it happens at some point.
    rig.world.StepFrames(2);
    EXPECT_FALSE(shaft->Enabled());
    rig.world.StepFrames(1);
    EXPECT_TRUE(shaft->Enabled());
}

TEST(Bow, HapticsPulseOncePerStepCrossedAndNeverWhileEasingForward) {
    BowRig rig;
    ASSERT_TRUE(rig.Nock());
    // Full draw is 0.3 m, so 10 % is 3 cm. At 1 mm a frame the steps lie 30 frames apart, about
    // 0.4 s at 72 Hz, and the last position of 0.153 m is 51 %, just past the third step.
    const auto hand = ControllerHandSide::Right;
    // Slowly through 30, 40 and 50 %, well apart in time.
    for (float z = 0.0f; z >= -0.153f; z -= 0.001f) rig.DrawTo(z);
    EXPECT_EQ(rig.Pulses(hand), 3);
    // Held still at 45 % for a second: the steps already crossed stay quiet.
    rig.DrawTo(-0.135f);
    rig.world.StepSeconds(1.0f);
    EXPECT_EQ(rig.Pulses(hand), 3);
    // Eased forward to 35 %: nothing; drawn again to 55 %: 40 and 50 again.
    for (float z = -0.135f; z <= -0.105f; z += 0.002f) rig.DrawTo(z);
    EXPECT_EQ(rig.Pulses(hand), 3);
    // From 35 % to 55 % the hand passes 0.12 m (40 %) and 0.15 m (50 %) again, which adds two
    // pulses to the three counted so far.
    for (float z = -0.105f; z >= -0.165f; z -= 0.001f) rig.DrawTo(z);
    EXPECT_EQ(rig.Pulses(hand), 5);
}

// The bow is in the right hand here, so the left hand draws and the arrow must point at the rest
// that sits 0.1 m to the side.
TEST(Bow, DroppingTheBowShootsTheNockedArrowAndARightHandUsesTheLeftHandedRest) {
    BowRig rig(ControllerHandSide::Right);
    Arrow* arrow = rig.Nock();
    ASSERT_TRUE(arrow);
    rig.DrawTo(-0.2f);
    const Vector3 toRest =
        rig.restLeftHanded->transform().Position() - arrow->transform().Position();
    // The threshold is tight enough to tell the two rests apart. From a nock at z -0.2 the side
    // rest lies 0.1 m across and 0.5 m ahead; an arrow aimed at the centre rest would give a dot
    // product of only about 0.98.
    EXPECT_GT(Vector3::Dot(arrow->transform().Forward(), toRest.Normalized()), 0.9999f);

    // The drawing hand's trigger is still pulled at this point, so the shot can only come from the
    // bow being let go. The 0.2 m draw should give about 10 m/s.
    rig.holder->TryRelease();
    rig.world.StepFrames(1);
    EXPECT_FALSE(rig.bow->GrabbedArrow);
    EXPECT_TRUE(arrow->Flying);
    EXPECT_GT(arrow->GetComponent<engine::Rigidbody>()->Velocity().Magnitude(), 9.0f);
}

TEST(Bow, ArmBendsPastItsStartAndSnapsBackAtFivePercent) {
    BowRig rig;
    // A running bow would write its own DrawPercent over the values set below.
    rig.bow->SetEnabled(false);  // the test sets the draw itself
    GameObject* limb = rig.world.Spawn("Limb");
    auto* arm = limb->AddComponent<BowArm>();
    arm->BowItem = rig.bow;
    rig.world.StepFrames(1);
    rig.bow->DrawPercent = 80.0f;
    rig.world.StepSeconds(1.0f);
    EXPECT_NEAR(limb->transform().LocalEulerAngles().x, 10.0f, 1e-3f);
    rig.bow->DrawPercent = 30.0f;
    rig.world.StepFrames(1);
    EXPECT_GT(limb->transform().LocalEulerAngles().x, 9.0f) << "between 5 % and the start it eases";
    rig.bow->DrawPercent = 5.0f;
    rig.world.StepFrames(1);
    // Compared exactly and after a single frame: at 5 % the arm must be set to its rest rotation,
    // where easing would leave a small remainder.
    EXPECT_EQ(limb->transform().LocalRotation(), Quaternion::identity);
}

// --- arrows ---

Arrow* MakeArrow(const Vector3& at, const Quaternion& facing) {
    const GameObject* original = engine::Resources::Load<GameObject>("Arrow2");
    // A fatal assertion cannot be used in a function that returns a value, so a missing resource
    // is recorded as a failure here and null is returned.
    EXPECT_TRUE(original);
    if (!original) return nullptr;
    return engine::Instantiate(*original, at, facing)->GetComponent<Arrow>();
}

TEST(Arrow, FliesTheBallisticArcPointingAlongItsVelocity) {
    // Two frame rates, so that an arc that depends on the length of the step shows up.
    for (const float rate : {72.0f, 90.0f}) {
        SCOPED_TRACE(rate);
        testing::HeldWorld w(rate);
        GameObject* floor = w.world.Floor(0.0f, 200.0f);
        floor->SetStatic(true);
        const float speed = 15.0f, height = 1.5f;
        const Vector3 aim = Vector3{0, 1, 1}.Normalized();
        Arrow* arrow = MakeArrow({0, height, 0}, Quaternion::LookRotation(aim));
        auto* body = arrow->GetComponent<engine::Rigidbody>();
        // The arrow destroys itself later, after which the raw pointer must not be used; this
        // reference reads as null instead.
        engine::Ref<GameObject> arrowObject = &arrow->gameObject();
        w.world.StepFrames(1);
        // Launch and landing are measured at the same height of the centre of mass, so the
        // flat-ground range formula applies although the floor is 1.5 m lower.
        const float launch = body->WorldCenterOfMass().y;
        arrow->ShootArrow(aim * speed);

        // Where the centre of mass comes back down through its launch height.
        float range = -1.0f;
        Vector3 last = body->WorldCenterOfMass();
        float worstAlignment = 1.0f;
        // The arc takes 2 * 15 * sin 45° / 9.81, about 2.2 s, so the five-second limit only ends a
        // flight that never comes down. The first frame is left out of both checks below, since it
        // starts exactly at launch height.
        for (int i = 0; i < 5 * static_cast<int>(rate) && range < 0.0f; ++i) {
            w.world.StepFrames(1);
            const Vector3 now = body->WorldCenterOfMass();
            if (body->Velocity().SqrMagnitude() > 1.0f && i > 0) {
                worstAlignment = std::min(
                    worstAlignment,
                    Vector3::Dot(arrow->transform().Forward(), body->Velocity().Normalized()));
            }
            // The crossing falls between two frames, so z is interpolated by height. With the last
            // point 0.05 m above and the new one 0.10 m below, it is a third of the way: z 22.80
            // and 22.95 give 22.85.
            if (last.y >= launch && now.y < launch && i > 0)
                range = last.z + (now.z - last.z) * (last.y - launch) / (last.y - now.y);
            last = now;
        }
        // 225 / 9.81 is about 22.9 m, so the 2 % tolerance allows roughly 0.46 m.
        const float expected = speed * speed / 9.81f;  // 45 degrees
        EXPECT_NEAR(range, expected, 0.02f * expected);
        EXPECT_GT(worstAlignment, 0.9995f);

        // Into the static floor: frozen where it struck, and gone 10 s after the shot.
        w.world.StepSeconds(1.0f);
        EXPECT_FALSE(arrow->Flying);
        EXPECT_TRUE(body->IsKinematic());
        EXPECT_FALSE(arrow->transform().Parent());
        // About 2.2 s of arc plus the 1 s and 8 s stepped here make some 11 s since the shot, past
        // the arrow's ten.
        w.world.StepSeconds(8.0f);
        EXPECT_FALSE(arrowObject.Get());
    }
}

// How an arrow holds on depends on the target: a joint to a dynamic body, parenting to an evenly
// scaled kinematic one, and simply freezing in place for a static or unevenly scaled one, where a
// parent's scale would distort it.
TEST(Arrow, SticksByWhatItStrikesAndAHandPullsItOut) {
    enum class Kind { Dynamic, Kinematic, Static, KinematicStretched };
    struct Case {
        Kind kind;
        bool jointed;
        bool parented;
        bool kinematic;
    };
    for (const Case c :
         {Case{Kind::Dynamic, true, false, false}, Case{Kind::Kinematic, false, true, true},
          Case{Kind::Static, false, false, true},
          Case{Kind::KinematicStretched, false, false, true}}) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        testing::HeldWorld w;
        GameObject* target = w.world.Box("Target", {0, 1, 2}, {1, 1, 1}, c.kind != Kind::Static);
        if (auto* body = target->GetComponent<engine::Rigidbody>()) {
            body->SetUseGravity(false);
            body->SetMass(20.0f);
            body->SetIsKinematic(c.kind != Kind::Dynamic);
        }
        if (c.kind == Kind::Static) target->SetStatic(true);
        if (c.kind == Kind::KinematicStretched) target->transform().SetLocalScale({1, 2, 1});
        Arrow* arrow = MakeArrow({0, 1, 0}, Quaternion::identity);
        w.world.StepFrames(1);
        arrow->ShootArrow({0, 0, 10});
        // The tip starts 0.7 m ahead of the arrow's origin and the face is at z 1.5, so at 10 m/s
        // the hit comes after about 0.08 s.
        w.world.StepSeconds(0.5f);

        ASSERT_FALSE(arrow->Flying);
        auto* body = arrow->GetComponent<engine::Rigidbody>();
        EXPECT_NEAR(arrow->transform().TransformPoint({0, 0, 0.7f}).z, 1.5f, 0.35f)
            << "the tip is at the face it struck";
        EXPECT_EQ(arrow->GetComponent<engine::FixedJoint>() != nullptr, c.jointed);
        EXPECT_EQ(arrow->transform().Parent() == &target->transform(), c.parented);
        EXPECT_EQ(body->IsKinematic(), c.kinematic);
        const Vector3 targetAt = target->transform().Position();

        // A hand takes it and draws back half a metre: the arrow comes along, the target stays.
        Grabber* hand = w.Hand(ControllerHandSide::Right, arrow->transform().Position());
        w.world.StepFrames(1);
        w.input->RightGrip = 1.0f;
        hand->GrabGrabbable(arrow->GetComponent<Grabbable>());
        // 36 frames at 72 Hz move the hand 0.5 m in half a second. A gradual pull lets physics
        // carry the arrow along, and the three frames afterwards let it catch up with the hand.
        for (int i = 1; i <= 36; ++i) {
            hand->transform().SetPosition(hand->transform().Position() + Vector3{0, 0, -0.5f / 36});
            w.world.StepFrames(1);
        }
        w.world.StepFrames(3);
        EXPECT_FALSE(arrow->GetComponent<engine::FixedJoint>());
        EXPECT_FALSE(arrow->transform().Parent());
        EXPECT_FALSE(arrow->Stuck());
        EXPECT_LT(Vector3::Distance(arrow->transform().Position(), hand->transform().Position()),
                  0.05f);
        EXPECT_LT(Vector3::Distance(target->transform().Position(), targetAt), 0.1f);
        // Held, it outlives the 10 s an arrow left lying has after its shot.
        engine::Ref<GameObject> kept = &arrow->gameObject();
        w.world.StepSeconds(10.0f);
        EXPECT_TRUE(kept.Get());
    }
}

TEST(Arrow, PassesThroughBowsArrowsAndThePlayerOnlyInItsFirstSecond) {
    struct Case {
        const char* name;
        float delay;  // seconds of flight before it reaches the object
        bool passes;
    };
    for (const Case c : {Case{"SpareBow", 0.0f, true}, Case{"PlayerBody", 0.0f, true},
                         Case{"Crate", 0.0f, false}, Case{"SpareBow", 1.2f, false}}) {
        SCOPED_TRACE(::testing::Message() << c.name << " after " << c.delay);
        testing::HeldWorld w;
        // Parked 9 m above the line of flight until it is moved in front of the arrow below.
        GameObject* first = w.world.Box(c.name, {0, 10, 1.5f}, {1, 1, 0.1f});
        first->SetStatic(true);
        GameObject* wall = w.world.Box("Wall", {0, 1, 4}, {1, 1, 0.4f});
        wall->SetStatic(true);
        Arrow* arrow = MakeArrow({0, 1, 0}, Quaternion::identity);
        auto* body = arrow->GetComponent<engine::Rigidbody>();
        w.world.StepFrames(1);
        arrow->ShootArrow({0, 0, 8});
        // Switched off after the shot, so nothing ShootArrow sets on the body can undo it; the
        // arrow has to fly level to meet the wall at its own height.
        body->SetUseGravity(false);
        w.world.StepSeconds(c.delay);
        first->transform().SetPosition({0, 1, arrow->transform().Position().z + 1.5f});
        w.world.StepSeconds(1.0f);
        const float tip = arrow->transform().TransformPoint({0, 0, 0.7f}).z;
        EXPECT_TRUE(arrow->Stuck());
        if (c.passes) {
            // The wall's near face is at z 3.8, so 3.75 leaves 5 cm of slack.
            EXPECT_GT(tip, 3.75f) << "stuck in the wall beyond";
        } else {
            EXPECT_LT(tip, first->transform().Position().z + 0.1f) << "stuck in the first object";
        }
    }
}

// A hit at 10 m/s costs 50 health. A second share would leave 50 instead of 100 in the first row,
// and the second row must end at 0 and not at -10.
TEST(Arrow, DamagesOnceThroughTheDamageModelAndDoesNotStayInWhatItKilled) {
    struct Case {
        float speed;
        float health;
        float after;
        bool stuck;
    };
    for (const Case c : {Case{10.0f, 150.0f, 100.0f, true}, Case{10.0f, 40.0f, 0.0f, false},
                         Case{0.01f, 150.0f, 150.0f, false}}) {
        SCOPED_TRACE(::testing::Message() << c.speed << " " << c.health);
        testing::HeldWorld w;
        GameObject* target = w.world.Box("Target", {0, 1, 2}, {1, 1, 1}, false);
        target->SetStatic(true);
        auto* damageable = target->AddComponent<Damageable>();
        damageable->Health = c.health;
        // Keeps the target in the world after its death, so its health can still be read and the
        // arrow's letting go is not just the result of the target vanishing.
        damageable->DestroyOnDeath = false;
        // A slow arrow starts touching distance from the face.
        Arrow* arrow = MakeArrow({0, 1, c.speed < 1.0f ? 0.795f : 0.0f}, Quaternion::identity);
        arrow->GetComponent<engine::Rigidbody>()->SetUseGravity(false);
        w.world.StepFrames(1);
        arrow->ShootArrow({0, 0, c.speed});
        arrow->GetComponent<engine::Rigidbody>()->SetUseGravity(false);
        // The slow arrow's tip starts at z 1.495, 5 mm short of the face, and needs 0.5 s at 0.01
        // m/s. The time stepped covers that contact, so its zero damage is not merely a miss.
        w.world.StepSeconds(1.5f);
        // The arrow's own projectile is disabled: it never deals a second share.
        EXPECT_EQ(damageable->Health, c.after);
        EXPECT_EQ(arrow->Stuck(), c.stuck);
    }
}

}  // namespace
}  // namespace Vexa
