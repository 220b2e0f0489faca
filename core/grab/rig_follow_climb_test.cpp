// Held objects travelling with the player rig, and climbing the rig by handholds.
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/grab/climbable.h"
#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/rig/player_climbing.h"
#include "core/rig/rig_test_support.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/rigidbody.h"

namespace Vexa {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

// The content's rig with a grabbing right hand on its controller anchor.
struct RigHands : testing::RigWorld {
    Grabber* hand = nullptr;

    explicit RigHands(const std::string& extra = "") : RigWorld(true, extra) {
        // The controller is placed first and the grabber is then hung on its anchor. The frames at
        // the end of the constructor bring the hand to this pose before a test reads its position.
        Set(right, testing::Usages::devicePosition, Vector3(0.25f, 1.2f, 0.35f));
        world.BeginBatch();
        GameObject* go = world.Spawn("RightGrabber");
        go->transform().SetParent(Anchor("RightHandAnchor"), false);
        go->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        go->AddComponent<engine::ConfigurableJoint>();
        hand = go->AddComponent<Grabber>();
        hand->HandSide = ControllerHandSide::Right;
        world.EndBatch();
        Frame(5);
    }
    // Looks the anchor up by its full path under the rig. The name must exist there, since the
    // result is dereferenced without a check.
    Transform* Anchor(const char* name) const {
        return &world.FindObject(std::string("PlayerRig/CameraRig/TrackingSpace/") + name)
                    ->transform();
    }
    // Spawns a small box 10 cm ahead of the hand and turned away from it. With the Precise
    // mechanic that offset is what a hold has to keep, so a box snapped to the hand would be
    // noticed. Call it once the hand is in place.
    Grabbable* Box(GrabPhysicsType physics, bool parentToHands = false) {
        world.BeginBatch();
        GameObject* go = world.Spawn("HeldBox");
        go->transform().SetPosition(hand->transform().Position() + Vector3(0.0f, 0.0f, 0.1f));
        go->transform().SetRotation(Quaternion::Euler(10.0f, 20.0f, 0.0f));
        go->AddComponent<engine::Rigidbody>();
        go->AddComponent<engine::BoxCollider>()->SetSize({0.05f, 0.05f, 0.05f});
        auto* g = go->AddComponent<Grabbable>();
        g->GrabPhysics = physics;
        g->GrabMechanic = GrabMechanicType::Precise;
        g->Grabtype = HoldType::Toggle;
        g->ParentToHands = parentToHands;
        world.EndBatch();
        return g;
    }
};

struct Pose {
    Vector3 local;
    Quaternion rotation;
};

// Expresses the item in the hand's own frame. A rig move that carries hand and item alike cancels
// out of it, so two of these poses are equal when the item has followed the hand.
Pose RelativeTo(const Transform& hand, const Transform& item) {
    return {hand.InverseTransformPoint(item.Position()),
            Quaternion::Inverse(hand.Rotation()) * item.Rotation()};
}

// Each held object keeps its pose in the hand through each kind of rig move: checked right
// after the move's after-notice for snap turns, teleports and stick moves, and once the hand
// has stopped for smooth turns (which raise no notices).
TEST(RigFollow, HeldObjectsKeepTheirPoseInTheHandThroughRigMoves) {
    enum class Move { Snap, Teleport, SmoothTurn, Walk };
    struct Case {
        GrabPhysicsType physics;
        Move move;
        bool checkRotation;  // a stick move locks the position only; the turn is left to physics
    };
    const Case cases[] = {
        {GrabPhysicsType::Velocity, Move::Snap, true},
        {GrabPhysicsType::Velocity, Move::SmoothTurn, true},
        {GrabPhysicsType::Velocity, Move::Walk, false},
        {GrabPhysicsType::Kinematic, Move::Snap, true},
        {GrabPhysicsType::Kinematic, Move::Teleport, true},
        {GrabPhysicsType::Kinematic, Move::SmoothTurn, true},
        {GrabPhysicsType::PhysicsJoint, Move::Snap, true},
        {GrabPhysicsType::PhysicsJoint, Move::Teleport, true},
        {GrabPhysicsType::Velocity, Move::Teleport, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.physics)) + " move " +
                     std::to_string(static_cast<int>(c.move)));
        RigHands rig;
        Grabbable* box = rig.Box(c.physics);
        rig.hand->GrabGrabbable(box);
        // Lets the hold settle first, so that the catching up after a grab is not taken for drift
        // caused by the move.
        rig.Frame(30);
        const Transform& hand = rig.hand->transform();
        Pose before = RelativeTo(hand, box->transform());
        const Vector3 worldBefore = box->transform().Position();
        Pose after{};
        // Shows that the check really ran. Without it a notice that is never raised would leave
        // the pose empty and the comparison meaningless.
        bool seen = false;
        auto check = [&] {
            after = RelativeTo(hand, box->transform());
            seen = true;
        };
        switch (c.move) {
            case Move::Snap: {
                testing::Listening l(PlayerRotation::OnAfterRotate, check);
                // The after-notice is raised within this call: no frame is run before seen is
                // asserted.
                rig.Rotation().DoSnapRotation(0.9f);
                break;
            }
            case Move::Teleport: {
                // The teleport moves the rig after its delay; what the hand does with the object
                // over those frames is ordinary holding, so the pose is compared across the move.
                testing::Listening b(PlayerTeleport::OnBeforeTeleport,
                                     [&] { before = RelativeTo(hand, box->transform()); });
                testing::Listening l(PlayerTeleport::OnAfterTeleport, check);
                rig.Teleport().TeleportPlayer({3.0f, 1.1f, 2.0f}, Quaternion::Euler(0, 90, 0));
                // Runs frames until the notice comes, 200 at the most, so a teleport that never
                // happens ends in a failed assertion.
                for (int i = 0; i < 200 && !seen; ++i) rig.Frame(1);
                break;
            }
            case Move::Walk: {
                testing::Listening l(SmoothLocomotion::OnAfterMove, check);
                rig.Locomotion().MoveCharacter(Vector3(0.3f, 0.0f, 0.2f));
                break;
            }
            case Move::SmoothTurn:
                for (int i = 0; i < 36; ++i) {
                    rig.Rotation().DoSmoothRotation(1.0f);
                    rig.Frame(1);
                }
                rig.Frame(30);
                check();
                break;
        }
        ASSERT_TRUE(seen);
        // Guards against an empty pass: if the rig had not moved, the pose in the hand would match
        // as well.
        EXPECT_GT(Vector3::Distance(box->transform().Position(), worldBefore), 0.05f)
            << "it moved with the rig";
        EXPECT_LT(Vector3::Distance(before.local, after.local), 0.001f)
            << before.local << " then " << after.local;
        if (c.checkRotation) {
            EXPECT_LT(Quaternion::Angle(before.rotation, after.rotation), 0.5f);
        }
        EXPECT_EQ(box->transform().Parent(), nullptr) << "its own parent is back after the move";
    }
}

// The handlers a grab added are the ones a drop removes, whatever the settings say by then.
TEST(RigFollow, ADropRemovesExactlyTheHandlersItsGrabAdded) {
    RigHands rig;
    // Reads the handler counts in the order used by Case::added. The idle counts are taken once
    // the rig is built, so handlers that were there before a grab are not charged to it.
    auto counts = [] {
        return std::vector<int>{
            SmoothLocomotion::OnBeforeMove.Count(), SmoothLocomotion::OnAfterMove.Count(),
            PlayerRotation::OnBeforeRotate.Count(), PlayerTeleport::OnBeforeTeleport.Count()};
    };
    const std::vector<int> idle = counts();
    struct Case {
        GrabPhysicsType physics;
        GrabPhysicsType changedTo;
        std::vector<int> added;  // move before, move after, rotate before, teleport before
    };
    // Each row switches to a physics type with another set of handlers. A drop that went by the
    // current setting would leave the two move handlers behind in the first row, and go after
    // handlers that were never added in the others.
    const Case cases[] = {
        {GrabPhysicsType::Kinematic, GrabPhysicsType::FixedJoint, {1, 1, 1, 1}},
        {GrabPhysicsType::FixedJoint, GrabPhysicsType::Velocity, {0, 0, 1, 1}},
        {GrabPhysicsType::None, GrabPhysicsType::Velocity, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.physics));
        Grabbable* box = rig.Box(c.physics);
        rig.hand->GrabGrabbable(box);
        box->SubscribeToMoveEvents();  // a second subscription adds nothing
        std::vector<int> held = counts();
        for (std::size_t i = 0; i < held.size(); ++i) EXPECT_EQ(held[i] - idle[i], c.added[i]);
        box->GrabPhysics = c.changedTo;
        box->ParentToHands = true;
        box->DropItem(rig.hand);
        EXPECT_EQ(counts(), idle);
        // The rig is shared by the rows, so each box is destroyed and a frame run before the next
        // one is spawned at the hand.
        engine::Object::Destroy(&box->gameObject());
        rig.Frame(1);
    }
}

// --- climbing ---

struct Wall : RigHands {
    PlayerClimbing* climbing = nullptr;
    Climbable* hold = nullptr;

    // Runs after the RigHands constructor, so the hand is already at its pose and the hold can be
    // placed right on it.
    Wall() {
        climbing = rig->AddComponent<PlayerClimbing>();
        climbing->LeftControllerTransform = Anchor("LeftHandAnchor");
        climbing->RightControllerTransform = Anchor("RightHandAnchor");
        world.BeginBatch();
        GameObject* go = world.Spawn("Hold");
        go->transform().SetPosition(hand->transform().Position());
        go->AddComponent<engine::BoxCollider>()->SetSize({0.3f, 0.05f, 0.05f});
        hold = go->AddComponent<Climbable>();
        // The break distance and the physics type are set to values that startup has to replace.
        // The first climbing test checks that they end up as 0 and None.
        hold->BreakDistance = 1.0f;
        hold->Grabtype = HoldType::Toggle;  // held without a grip until let go in code
        hold->GrabPhysics = GrabPhysicsType::Velocity;
        world.EndBatch();
        Frame(2);
    }
};

TEST(Climbing, PullingDownOnAHoldRaisesTheRigAndLettingGoGivesGravityBack) {
    Wall wall;
    EXPECT_EQ(wall.hold->BreakDistance, 0.0f) << "a break distance of exactly 1 means none";
    EXPECT_EQ(wall.hold->GrabPhysics, GrabPhysicsType::None);
    ASSERT_EQ(wall.hold->Climbing(), wall.climbing);
    const Vector3 holdAt = wall.hold->transform().Position();
    wall.hand->GrabGrabbable(wall.hold);
    wall.Frame(1);
    EXPECT_TRUE(wall.climbing->GrippingClimbable);
    EXPECT_FALSE(wall.Gravity().GravityEnabled);
    EXPECT_FALSE(wall.Locomotion().UpdateMovement);
    ASSERT_EQ(wall.climbing->Climbers().size(), 1u);

    // The hand comes down 0.1 m in the room, 2 cm a frame: the rig goes up by as much.
    const float bottom = wall.Bottom();
    // Five frames lower the controller from 1.2 m to 1.1 m in the room. For the hand to stay on a
    // hold that does not move, the rig has to rise by the same 0.1 m. The two frames after the
    // loop let it finish.
    for (int i = 1; i <= 5; ++i) {
        wall.Set(wall.right, testing::Usages::devicePosition,
                 Vector3(0.25f, 1.2f - 0.02f * i, 0.35f));
        wall.Frame(1);
    }
    wall.Frame(2);
    EXPECT_NEAR(wall.Bottom() - bottom, 0.1f, 0.002f);
    EXPECT_EQ(wall.hold->transform().Position(), holdAt) << "the hold never moves";

    wall.hold->DropItem(wall.hand);
    // The climber leaves the list within the drop itself, while gravity and stick movement are
    // checked one frame later.
    EXPECT_TRUE(wall.climbing->Climbers().empty());
    wall.Frame(1);
    EXPECT_FALSE(wall.climbing->GrippingClimbable);
    EXPECT_TRUE(wall.Gravity().GravityEnabled);
    EXPECT_TRUE(wall.Locomotion().UpdateMovement);
    const float top = wall.Bottom();
    wall.Frame(20);
    EXPECT_LT(wall.Bottom(), top - 0.01f) << "the player falls once let go";
}

TEST(Climbing, AHandJetStoppingDoesNotDropAClimbingPlayer) {
    Wall wall;
    PlayerGravity& gravity = wall.Gravity();
    wall.hand->GrabGrabbable(wall.hold);
    wall.Frame(1);
    GameObject* jet = wall.world.Spawn("HandJet");
    // The same object asks three times but must count as one request, because the single call
    // below has to cancel all three. If each call counted, three requests would be left with the
    // climbing one instead of one.
    for (int i = 0; i < 3; ++i) gravity.ToggleGravity(false, jet);  // every frame of thrust
    gravity.ToggleGravity(true, jet);                               // the jet stops
    EXPECT_FALSE(gravity.GravityEnabled) << "climbing still holds gravity off";
    EXPECT_EQ(gravity.GravityOffRequests(), 1);
    wall.hold->DropItem(wall.hand);
    wall.Frame(1);
    EXPECT_TRUE(gravity.GravityEnabled);
    // The gravity to restore is the one from before climbing began. A switch-off that comes while
    // gravity is already off, as the jet's does here, must not replace it.
    EXPECT_NEAR(gravity.Gravity.y, -9.81f, 1e-5f) << "the gravity from before the first switch-off";
}

}  // namespace
}  // namespace Vexa
