/*
 * Drives a hand-held knife into a box in a small simulated world and checks when the blade
 * punctures, how deep it sits, and when it lets go. The Stab fixture builds the target and the
 * knife and puts the knife in a hand; the tests then move that hand frame by frame and read the
 * blade's state. A few extra frames run after each move before anything is checked, because the
 * blade reacts inside the physics steps rather than in the call that moves the hand.
 */
#include "core/weapons/puncture_collider.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/grab/grabbable.h"
#include "core/weapons/held_test_support.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/fixed_joint.h"
#include "engine/physics/physics.h"

namespace Vexa {
namespace {

using engine::GameObject;
using engine::Vector3;

// A knife whose blade points along its up axis toward a target box whose face is at z = 1.5. The
// knife is carried by a hand (kinematic grab), so the tests move it exactly as a player would.
class Stab : public testing::HeldWorld {
public:
    // Pinned differs from Kinematic in that its body stays dynamic, so it can be punctured, while
    // a joint keeps it from being pushed away.
    enum class Target { Dynamic, Pinned, Kinematic, Static };

    // The blade is 0.3 long and centred at z = 1.2, so its tip starts at z = 1.35, 0.15 short of
    // the target's face. Moving the hand 0.25 therefore carries the tip to a nominal 1.60, 0.1
    // past the face. The grip is pressed and one frame is run before the grab, so the hand takes a
    // knife whose components are all in place.
    explicit Stab(Target kind = Target::Dynamic) {
        // A Static target is made without a rigid body, hence the null check below.
        target = world.Box("Target", {0, 1, 2}, {1, 1, 1}, kind != Target::Static);
        if (auto* body = target->GetComponent<engine::Rigidbody>()) {
            body->SetUseGravity(false);
            body->SetIsKinematic(kind == Target::Kinematic);
        }
        // Held to the world where it stands, as a dummy on a post: still a dynamic body.
        if (kind == Target::Pinned) target->AddComponent<engine::FixedJoint>();
        if (kind == Target::Static) target->SetStatic(true);

        knife = world.Spawn("Knife");
        knife->transform().SetPosition({0, 1, 1.2f});
        knife->transform().SetRotation(engine::Quaternion::Euler(90, 0, 0));  // up is +z
        knife->AddComponent<engine::BoxCollider>()->SetSize({0.03f, 0.3f, 0.01f});
        knife->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
        grab = knife->AddComponent<Grabbable>();
        grab->GrabPhysics = GrabPhysicsType::Kinematic;
        blade = knife->AddComponent<PunctureCollider>();
        hand = Hand(ControllerHandSide::Right, knife->transform().Position());
        input->RightGrip = 1.0f;
        world.StepFrames(1);
        hand->GrabGrabbable(grab);
    }

    // Moves the hand by `delta` over `seconds`.
    void Move(const Vector3& delta, float seconds) {
        // The fraction of a frame is dropped: 0.0625 s gives 4.5, so 4 frames, and a 0.25 m stab
        // goes in four hops of 0.0625 m. A time shorter than one frame at 72 per second moves
        // nothing.
        const int frames = static_cast<int>(seconds * 72.0f);
        for (int i = 0; i < frames; ++i) {
            hand->transform().SetPosition(hand->transform().Position() + delta / frames);
            world.StepFrames(1);
        }
    }

    // Plain pointers to objects that live in the world. They do not turn null when an object is
    // destroyed, so the tests watch the anchor object through an engine::Ref instead.
    GameObject* target = nullptr;
    GameObject* knife = nullptr;
    Grabbable* grab = nullptr;
    PunctureCollider* blade = nullptr;
    Grabber* hand = nullptr;
};

TEST(PunctureCollider, OnlyAHardHitOnADynamicBodyPunctures) {
    struct Case {
        Stab::Target kind;
        float speed;
        bool punctures;
    };
    // The same 0.25 m is covered at each speed: 4 m/s takes 4 frames, 0.5 m/s takes 36. The slow
    // case shows that contact alone is not enough, and the last two that speed does not help
    // against a body that is not dynamic.
    for (const Case c :
         {Case{Stab::Target::Dynamic, 4.0f, true}, Case{Stab::Target::Dynamic, 0.5f, false},
          Case{Stab::Target::Kinematic, 4.0f, false}, Case{Stab::Target::Static, 4.0f, false}}) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.kind) << " at " << c.speed);
        Stab s(c.kind);
        s.Move({0, 0, 0.25f}, 0.25f / c.speed);
        s.world.StepFrames(2);
        EXPECT_EQ(s.blade->HasPunctured, c.punctures);
        EXPECT_EQ(s.blade->PuncturedObject.Get() == s.target, c.punctures);
        EXPECT_EQ(s.world.FindObject("JointHelper") != nullptr, c.punctures);
        // The pair must stop colliding while punctured, or the contact would push the blade back
        // out of the box.
        EXPECT_EQ(engine::Physics::GetIgnoreCollision(s.knife->GetComponent<engine::Collider>(),
                                                      s.target->GetComponent<engine::Collider>()),
                  c.punctures);
        if (c.punctures) {
            // A puncture starts at the least depth, and so few frames have passed that the depth
            // has not yet followed the blade inward.
            EXPECT_NEAR(s.blade->PenetrationDepth(), s.blade->MinPenetration, 1e-4f);
        }
    }
}

TEST(PunctureCollider, DepthFollowsTheBladeBetweenItsLimitsAndAFreeTargetIsCarriedOnIt) {
    // Pinned, so that pushing the knife deepens the stab instead of shoving the box along.
    Stab pinned(Stab::Target::Pinned);
    pinned.Move({0, 0, 0.25f}, 0.0625f);
    ASSERT_TRUE(pinned.blade->HasPunctured);
    pinned.world.StepFrames(20);
    const float stabbed = pinned.blade->PenetrationDepth();
    EXPECT_GT(stabbed, pinned.blade->MinPenetration) << "the stab went on past the face";
    // Pushed a further 5 cm in, slowly: the depth goes with it.
    pinned.Move({0, 0, 0.05f}, 0.5f);
    pinned.world.StepFrames(20);
    // The depth moves a physics step's length of a metre at a time.
    EXPECT_NEAR(pinned.blade->PenetrationDepth() - stabbed, 0.05f, 1.0f / 72.0f);
    // Pushed on past the deepest: the depth stops there.
    pinned.Move({0, 0, 0.2f}, 1.0f);
    pinned.world.StepFrames(20);
    // The stab and the two pushes add up to a nominal 0.1 + 0.05 + 0.2 = 0.35 past the face, well
    // beyond MaxPenetration at 0.2, and the blade must stay punctured at the limit.
    EXPECT_NEAR(pinned.blade->PenetrationDepth(), pinned.blade->MaxPenetration, 1e-4f);
    EXPECT_TRUE(pinned.blade->HasPunctured);

    // Carried sideways and up, a free target comes along on the blade.
    Stab free;
    free.Move({0, 0, 0.25f}, 0.0625f);
    ASSERT_TRUE(free.blade->HasPunctured);
    free.world.StepSeconds(0.5f);
    // Measured after half a second of settling, so the push of the stab itself is not counted in
    // the carried distance.
    const Vector3 before = free.target->transform().Position();
    free.Move({0.5f, 0.3f, 0}, 1.0f);
    free.world.StepSeconds(0.5f);
    const Vector3 moved = free.target->transform().Position() - before;
    EXPECT_NEAR(moved.x, 0.5f, 0.03f);
    EXPECT_NEAR(moved.y, 0.3f, 0.03f);
    EXPECT_TRUE(free.blade->HasPunctured);
}

TEST(PunctureCollider, PulledOutPastBreakDistanceTheBladeComesFree) {
    struct Case {
        float breakDistance;
        bool frees;
    };
    // A BreakDistance of 0 is expected to turn the release off: the same pull that frees the blade
    // at 0.2 leaves it punctured.
    for (const Case c : {Case{0.2f, true}, Case{0.0f, false}}) {
        SCOPED_TRACE(c.breakDistance);
        Stab s(Stab::Target::Pinned);
        s.blade->BreakDistance = c.breakDistance;
        s.Move({0, 0, 0.25f}, 0.0625f);
        ASSERT_TRUE(s.blade->HasPunctured);
        s.world.StepFrames(5);
        engine::ConfigurableJoint* joint = s.blade->AnchorJoint();
        ASSERT_TRUE(joint);
        EXPECT_NEAR(joint->ConnectedMassScale(), 0.0001f, 1e-7f)
            << "held: the target side weighs little";
        // Held by reference so that its becoming null shows the anchor object is gone.
        engine::Ref<GameObject> helper = s.world.FindObject("JointHelper");

        // Drawn back along the blade while the target stays on its post.
        float mostOut = 0.0f;
        for (int i = 0; i < 72 && s.blade->HasPunctured; ++i) {
            // Each pass draws the hand back 0.005 m in one frame, up to 0.36 m over 72 passes,
            // enough to go beyond the 0.2 limit. The loop ends at the release, so mostOut keeps
            // the largest value seen up to then.
            s.Move({0, 0, -0.18f / 36}, 1.0f / 72);
            mostOut = std::max(mostOut, s.blade->PunctureValue);
        }
        s.world.StepFrames(2);
        EXPECT_EQ(s.blade->HasPunctured, !c.frees);
        EXPECT_EQ(helper.Get() == nullptr, c.frees);
        if (c.frees) {
            EXPECT_GT(mostOut, 0.2f);
            EXPECT_FALSE(
                engine::Physics::GetIgnoreCollision(s.knife->GetComponent<engine::Collider>(),
                                                    s.target->GetComponent<engine::Collider>()));
            // The post's joint ties the target to the world and has no connected body, so a joint
            // that has one would be left over from the puncture.
            for (const engine::FixedJoint* j : s.target->GetComponents<engine::FixedJoint>())
                EXPECT_FALSE(j->ConnectedBody()) << "only the post's joint is left";
        }
    }
}

TEST(PunctureCollider, LosingTheTargetReleasesTheBladeAndANewStabBuildsANewAnchor) {
    Stab s;
    s.Move({0, 0, 0.25f}, 0.0625f);
    ASSERT_TRUE(s.blade->HasPunctured);
    engine::Ref<GameObject> helper = s.world.FindObject("JointHelper");
    engine::Object::Destroy(s.target);
    s.world.StepFrames(2);
    EXPECT_FALSE(s.blade->HasPunctured);
    EXPECT_FALSE(s.blade->PuncturedObject);
    EXPECT_FALSE(helper.Get());

    // A second target further on.
    GameObject* next = s.world.Box("Next", {0, 1, 3}, {1, 1, 1}, true);
    next->GetComponent<engine::Rigidbody>()->SetUseGravity(false);
    s.world.StepFrames(1);
    // The knife stands at z = 1.45 after the first stab, so 1.0 more brings its tip to a nominal
    // 2.60, 0.1 past the new face at 2.5. At 4 m/s this is as hard as the first hit.
    s.Move({0, 0, 1.0f}, 0.25f);
    s.world.StepFrames(2);
    EXPECT_TRUE(s.blade->HasPunctured);
    EXPECT_EQ(s.blade->PuncturedObject.Get(), next);
    EXPECT_TRUE(s.world.FindObject("JointHelper"));
}

}  // namespace
}  // namespace Vexa
