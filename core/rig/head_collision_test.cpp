/*
 * Checks both head collision behaviours by calling their collision handlers directly with
 * hand-made contacts, so no result depends on the physics detecting a touch. The move test needs
 * no time steps because the push happens inside the handler. The fade tests use FadeWorld and step
 * frames, since the level is computed in LateUpdate. Their expected numbers follow from the
 * default fade settings and 72 frames per second.
 */
#include <gtest/gtest.h>

#include "core/grab/grabbable.h"
#include "core/rig/head_collision.h"
#include "core/rig/rig_test_support.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace Vexa {
namespace {

using engine::Vector3;

// Fills in the collider and its object, which is enough for the handlers under test. The collider
// must not be null.
engine::Collision Touching(engine::Collider* other) {
    engine::Collision contact;
    contact.collider = other;
    contact.gameObject = &other->gameObject();
    return contact;
}

// The cases cover a tagged wall, an untagged wall filtered out, and the same untagged wall with
// the filter off.
TEST(HeadCollisionMove, BringsTheHeadsetBackOverTheHeadColliderForTheWallsThatCount) {
    struct Case {
        const char* wallTag;
        bool onlyWorld;
        bool pushed;
    };
    for (const Case c : {Case{"World", true, true}, Case{"Untagged", true, false},
                         Case{"Untagged", false, true}}) {
        engine::TestWorld world;
        engine::GameObject* cameraRig = world.Spawn("CameraRig");
        engine::GameObject* eye = world.Spawn("CenterEyeAnchor");
        // The eye must be a child of the rig, since the push moves the rig and the eye has to
        // follow.
        eye->transform().SetParent(&cameraRig->transform());
        eye->transform().SetLocalPosition({0.3f, 1.7f, 0.2f});
        engine::GameObject* head = world.Spawn("HeadCollider");
        head->transform().SetPosition({0, 1.7f, 0});
        auto* move = head->AddComponent<HeadCollisionMove>();
        move->cameraRig = cameraRig;
        move->centerEyeAnchor = &eye->transform();
        engine::GameObject* wall = world.Spawn("Wall");
        wall->SetTag(c.wallTag);
        auto* wallCollider = wall->AddComponent<engine::BoxCollider>();
        move->OnlyCollideAgainstWorld = c.onlyWorld;

        move->OnCollisionStay(Touching(wallCollider));
        SCOPED_TRACE(std::string(c.wallTag) + (c.onlyWorld ? " only world" : ""));
        // Pushed means x and z match the head collider; otherwise the eye keeps its starting
        // offset. The height is 1.7 either way.
        const Vector3 expected = c.pushed ? Vector3(0, 1.7f, 0) : Vector3(0.3f, 1.7f, 0.2f);
        EXPECT_LT(Vector3::Distance(eye->transform().Position(), expected), 1e-5f);
        // Head and eye share the same height here, so this confirms that the rig gained no
        // vertical movement.
        EXPECT_FLOAT_EQ(cameraRig->transform().Position().y, 0.0f);
    }
}

// A stopped head with the eye 0.2 m beyond it, well over the 0.045 m threshold. The eye is not
// attached to the head, so a test sets the distance by moving it.
struct FadeWorld : testing::RigWorld {
    HeadCollisionFade* fade = nullptr;
    engine::GameObject* eye = nullptr;
    engine::Collider* wall = nullptr;

    FadeWorld() {
        engine::GameObject* head = world.Spawn("HeadCollider");
        head->transform().SetPosition({0, 1.7f, 5});
        // This collider is also what the fade hands to IgnoreCollision as its own side of the
        // pair.
        head->AddComponent<engine::SphereCollider>()->SetRadius(0.1f);
        eye = world.Spawn("Eye");
        eye->transform().SetPosition({0, 1.7f, 5.2f});  // 0.2 m past the stopped head
        fade = head->AddComponent<HeadCollisionFade>();
        fade->DistanceTransform = &eye->transform();
        wall = world.Spawn("Wall")->AddComponent<engine::BoxCollider>();
        world.StepSeconds(1.5f);  // past the scene's own fade from black
    }
};

TEST(HeadCollisionFade, DarkensAtOnceToTheMinimumThenByTheSpeedAndClearsWhenBack) {
    FadeWorld w;
    EXPECT_FLOAT_EQ(w.fade->FadeLevel(), 0.0f);
    w.fade->OnCollisionEnter(Touching(w.wall));
    w.world.StepFrames();
    EXPECT_EQ(w.fade->cols, 1);
    EXPECT_NEAR(w.fade->FadeDistance, 0.2f, 1e-5f);
    // One frame adds only 1/72, so the 0.5 comes from the jump to MinFade.
    EXPECT_FLOAT_EQ(w.fade->FadeLevel(), 0.5f);
    w.world.StepFrames(18);  // a quarter of a second
    // 18 frames at 72 per second are 0.25 s, and at speed 1 that gives 0.5 + 0.25.
    EXPECT_NEAR(w.fade->FadeLevel(), 0.75f, 1e-4f);
    w.world.StepSeconds(1.0f);
    EXPECT_FLOAT_EQ(w.fade->FadeLevel(), 0.95f);
    EXPECT_NEAR(w.Fader().FadeLevel(), 0.95f, 1e-4f);

    // The eye is now 0.04 m away, just under the threshold, so the view clears although the
    // contact still exists.
    w.eye->transform().SetPosition({0, 1.7f, 5.04f});
    w.world.StepFrames(36);
    // 36 frames take off 0.5 from 0.95. The result lies below MinFade, which shows that the
    // minimum does not hold while clearing.
    EXPECT_NEAR(w.fade->FadeLevel(), 0.45f, 1e-4f);
    w.world.StepSeconds(1.0f);
    EXPECT_FLOAT_EQ(w.fade->FadeLevel(), 0.0f);

    w.fade->OnCollisionExit(Touching(w.wall));
    EXPECT_EQ(w.fade->cols, 0);
    w.world.StepFrames();
    // The eye is still 0.04 m from the head, but without a contact the published distance is 0.
    EXPECT_FLOAT_EQ(w.fade->FadeDistance, 0.0f);
}

TEST(HeadCollisionFade, AHeldObjectPushedIntoTheFaceNeverDarkensTheViewAndIsIgnoredFromThen) {
    FadeWorld w;
    engine::GameObject* cup = w.world.Spawn("Cup");
    cup->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    auto* cupCollider = cup->AddComponent<engine::BoxCollider>();
    // The held state is set directly, so no grabber is needed.
    cup->AddComponent<Grabbable>()->BeingHeld = true;
    w.fade->OnCollisionEnter(Touching(cupCollider));
    // Long enough to reach the 0.95 cap had the cup been tracked, since the eye is still 0.2 m
    // past the head.
    w.world.StepSeconds(0.5f);
    EXPECT_EQ(w.fade->cols, 0);
    EXPECT_FLOAT_EQ(w.fade->FadeLevel(), 0.0f);
    EXPECT_TRUE(
        engine::Physics::GetIgnoreCollision(cupCollider, w.fade->GetComponent<engine::Collider>()));
}

}  // namespace
}  // namespace Vexa
