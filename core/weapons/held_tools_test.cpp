/*
 * Exercises LaserSword, Flashlight and WeaponScope in a simulated world where the test sets the
 * hands, the triggers and the passing of time. Tool builds a grabbable object, the component under
 * test is added between Make and Done, and the object then goes into a hand or a snap zone. From
 * there the pattern repeats: write input fields or move a hand, step the world so that the
 * component sees the change, then read the blade, light or cameras it drives. Where two hands hold
 * the tool, the right one is the primary, so its trigger is the one expected to count.
 */
#include "core/weapons/held_tools.h"

#include <gtest/gtest.h>

#include "core/grab/grabbable.h"
#include "core/grab/snap_zone.h"
#include "core/weapons/held_test_support.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/particle_system.h"

namespace Vexa {
namespace {

using engine::GameObject;
using engine::Vector3;

// A held tool at (0, 1, 0). Make starts building it and Done ends, so the grabbable knows the
// add-ons put on it in between, as with scene data.
class Tool : public testing::HeldWorld {
public:
    // Call this first: Child uses the item it sets, and TakeInBothHands the grabbable.
    GameObject* Make(const char* name) {
        world.BeginBatch();
        item = world.Spawn(name);
        item->transform().SetPosition({0, 1, 0});
        // Without gravity the tool stays at its start height while frames pass before a hand takes
        // it.
        item->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
        item->AddComponent<engine::BoxCollider>()->SetSize({0.04f, 0.2f, 0.04f});
        grab = item->AddComponent<Grabbable>();
        grab->GrabPhysics = GrabPhysicsType::Kinematic;
        grab->Grabtype = HoldType::Toggle;
        // The left hand must be able to join without taking the tool from the right one, which
        // TakeInBothHands relies on.
        grab->SecondaryGrabBehavior = OtherGrabBehavior::DualGrab;
        return item;
    }
    // The local position is in the tool's own axes: {0, 0.1, 0} on a tool at y 1 lands at y 1.1.
    GameObject* Child(const char* name, const Vector3& local) {
        GameObject* c = world.Spawn(name);
        c->transform().SetParent(&item->transform(), false);
        c->transform().SetLocalPosition(local);
        return c;
    }
    void Done() { world.EndBatch(); }
    // The right hand grabs first and so becomes the primary grabber. A failed assertion here ends
    // only this helper, not the test that called it.
    void TakeInBothHands() {
        right = Hand(ControllerHandSide::Right, {0.02f, 1, 0});
        left = Hand(ControllerHandSide::Left, {-0.02f, 1, 0});
        world.StepFrames(1);
        right->GrabGrabbable(grab);
        left->GrabGrabbable(grab);
        ASSERT_EQ(grab->GetPrimaryGrabber(), right);
    }

    GameObject* item = nullptr;
    Grabbable* grab = nullptr;
    Grabber* right = nullptr;
    Grabber* left = nullptr;
};

struct Sword : Tool {
    Sword() {
        Make("Sword");
        blade = Child("Blade", {0, 0.1f, 0});
        // Length is the blade's local y scale, so 0 is a blade fully drawn in and 1 a full one.
        blade->transform().SetLocalScale({1, 0, 1});
        origin = Child("RayOrigin", {0, 0.1f, 0});
        // The particle system sits under a holder of its own, and the holder is what the collision
        // test expects to find moved to the point of contact.
        GameObject* sparkHolder = Child("SparkHolder", {0, 0, 0});
        GameObject* sparkObject = world.Spawn("Sparks");
        sparkObject->transform().SetParent(&sparkHolder->transform(), false);
        sparks = sparkObject->AddComponent<engine::ParticleSystem>();
        hum = item->AddComponent<engine::AudioSource>();
        sword = item->AddComponent<LaserSword>();
        sword->BladeTransform = &blade->transform();
        sword->RaycastTransform = &origin->transform();
        sword->CollisionParticle = sparks;
        sword->CollisionAudio = hum;
        sword->LaserCollision = engine::LayerMask::kEverything;
        holder = &sparkHolder->transform();
        Done();
    }
    float BladeLength() const { return blade->transform().LocalScale().y; }

    GameObject* blade = nullptr;
    GameObject* origin = nullptr;
    engine::ParticleSystem* sparks = nullptr;
    engine::AudioSource* hum = nullptr;
    engine::Transform* holder = nullptr;
    LaserSword* sword = nullptr;
};

// The threshold is strict: 0.2 leaves the blade off and 0.21 turns it on. The third case pulls
// only the supporting hand's trigger, all the way, and expects nothing.
TEST(LaserSword, BladeGrowsAboveTwoTenthsOfThePrimaryTriggerAndTogglesWithB) {
    struct Case {
        float primary;
        float support;
        bool on;
    };
    for (const Case c :
         {Case{0.2f, 0.0f, false}, Case{0.21f, 0.0f, true}, Case{0.0f, 1.0f, false}}) {
        SCOPED_TRACE(::testing::Message() << c.primary << " / " << c.support);
        Sword s;
        s.TakeInBothHands();
        s.input->RightTrigger = c.primary;
        s.input->LeftTrigger = c.support;
        s.world.StepSeconds(1.0f);
        EXPECT_EQ(s.sword->BladeEnabled, c.on);
        EXPECT_NEAR(s.BladeLength(), c.on ? 1.0f : 0.0f, 1e-3f);
        EXPECT_EQ(s.blade->ActiveSelf(), c.on);
    }

    // B on the right controller toggles the blade without the trigger, and off again.
    Sword s;
    s.TakeInBothHands();
    for (const bool expectOn : {true, false}) {
        s.input->BButtonDown = true;
        s.world.StepFrames(1);
        // The flag is written by hand, so it is cleared after one frame; left set, the second that
        // follows would read as further presses.
        s.input->BButtonDown = false;
        s.world.StepSeconds(1.0f);
        EXPECT_EQ(s.sword->ToggledOn(), expectOn);
        EXPECT_EQ(s.blade->ActiveSelf(), expectOn);
    }
}

TEST(LaserSword, BladeStopsAtWhatItTouchesWithSparksHumAndAPulseEachFrame) {
    Sword s;
    s.TakeInBothHands();
    // The ray starts at y 1.1, the tool's 1 plus the origin's 0.1. The wall is 0.1 thick and
    // centred at 1.55, so its lower face is at 1.5, which is also where the spark holder must end
    // up.
    s.world.Box("Wall", {0, 1.1f + 0.4f + 0.05f, 0}, {1, 0.1f, 1});  // face 0.4 m up the ray
    s.input->RightTrigger = 1.0f;
    s.world.StepSeconds(0.5f);
    EXPECT_TRUE(s.sword->Colliding);
    EXPECT_NEAR(s.BladeLength(), 0.4f, 1e-3f);
    EXPECT_NEAR(s.holder->Position().y, 1.5f, 1e-3f);
    EXPECT_NEAR(Vector3::Dot(s.holder->Up(), Vector3::down), 1.0f, 1e-4f) << "facing the blade";
    EXPECT_TRUE(s.sparks->IsPlaying());
    EXPECT_EQ(s.hum->Pitch(), 2.0f);
    // The blade has been touching for some time already, so only the difference over the next ten
    // frames is compared.
    const int before = s.Pulses(ControllerHandSide::Right);
    s.world.StepFrames(10);
    EXPECT_EQ(s.Pulses(ControllerHandSide::Right) - before, 10);

    engine::Object::Destroy(s.world.FindObject("Wall"));
    s.world.StepFrames(2);
    EXPECT_FALSE(s.sword->Colliding);
    EXPECT_TRUE(s.sparks->IsPaused());
    EXPECT_EQ(s.hum->Pitch(), 1.0f);
}

TEST(Flashlight, LitAboveTwoTenthsOfThePrimaryTriggerUntilItIsReleased) {
    struct Case {
        float primary;
        float support;
        bool lit;
    };
    for (const Case c :
         {Case{0.2f, 0.0f, false}, Case{0.21f, 0.0f, true}, Case{0.0f, 1.0f, false}}) {
        SCOPED_TRACE(::testing::Message() << c.primary << " / " << c.support);
        Tool t;
        t.Make("Torch");
        auto* light = t.Child("Spot", {0, 0.1f, 0})->AddComponent<engine::Light>();
        GameObject* lever = t.Child("Switch", {0.02f, 0, 0.01f});
        auto* torch = t.item->AddComponent<Flashlight>();
        torch->SpotLight = light;
        torch->LightSwitch = &lever->transform();
        t.Done();
        t.TakeInBothHands();
        t.input->RightTrigger = c.primary;
        t.input->LeftTrigger = c.support;
        t.world.StepFrames(2);
        EXPECT_EQ(light->Enabled(), c.lit);
        // The lever's x is its rest x times the trigger, even below the lighting threshold: 0.02 *
        // 0.2 = 0.004 with the light still off, 0.0042 at 0.21, and 0 when only the support
        // trigger is pulled.
        EXPECT_NEAR(lever->transform().LocalPosition().x, 0.02f * c.primary, 1e-6f);

        // Only the primary hand letting go of its trigger puts the light out.
        t.input->LeftTriggerUp = true;
        t.world.StepFrames(1);
        t.input->LeftTriggerUp = false;
        EXPECT_EQ(light->Enabled(), c.lit);
        t.input->RightTrigger = 0.0f;
        t.input->RightTriggerUp = true;
        t.world.StepFrames(1);
        t.input->RightTriggerUp = false;
        EXPECT_FALSE(light->Enabled());
        // Release restores the whole rest position; a trigger of 0 put through the product above
        // would give x 0, not 0.02.
        EXPECT_EQ(lever->transform().LocalPosition(), (Vector3{0.02f, 0, 0.01f}));
    }
}

// The head is at z 0 and 0.6 m above the hand, so a hand at z 11 is about 11.02 m away and one at
// z 9 about 9.02 m, on either side of the 10 m limit.
TEST(WeaponScope, RendersHeldOrSnappedAndTakesTheMainCameraOnlyWhileHeldFarAway) {
    Tool t;
    GameObject* head = t.world.Spawn("Head");
    head->SetTag("MainCamera");
    auto* main = head->AddComponent<engine::Camera>();
    head->transform().SetPosition({0, 1.6f, 0});
    t.Make("ScopedRifle");
    auto* view = t.Child("ScopeCamera", {0, 0.05f, 0})->AddComponent<engine::Camera>();
    auto* scope = t.item->AddComponent<WeaponScope>();
    scope->scopeCamera = view;
    t.Done();
    t.world.StepFrames(1);
    EXPECT_FALSE(view->Enabled());

    Grabber* hand = t.Hand(ControllerHandSide::Right, {0, 1, 0});
    t.input->RightGrip = 1.0f;
    t.world.StepFrames(1);
    hand->GrabGrabbable(t.grab);
    t.world.StepFrames(1);
    EXPECT_TRUE(view->Enabled());
    EXPECT_TRUE(main->Enabled());

    // Carried 11 m away the main camera goes off, and comes back within 10 m.
    hand->transform().SetPosition({0, 1, 11});
    t.world.StepFrames(3);
    EXPECT_FALSE(main->Enabled());
    hand->transform().SetPosition({0, 1, 9});
    t.world.StepFrames(3);
    EXPECT_TRUE(main->Enabled());

    // Let go far away: the scope stops rendering and the player's view comes back.
    hand->transform().SetPosition({0, 1, 11});
    t.world.StepFrames(3);
    // The release below shows something only if the main camera is off beforehand.
    ASSERT_FALSE(main->Enabled());
    hand->TryRelease();
    t.world.StepFrames(1);
    EXPECT_FALSE(view->Enabled());
    EXPECT_TRUE(main->Enabled());

    // Lying in a far snap zone it renders, and leaves the main camera alone.
    GameObject* rack = t.world.Spawn("Rack");
    rack->transform().SetPosition({0, 1, 30});
    auto* zone = rack->AddComponent<SnapZone>();
    t.world.StepFrames(1);
    // At 30 m the tool is well past the limit that applied in the hand, so the main camera stays
    // on because the tool is snapped rather than held.
    zone->GrabGrabbable(t.grab);
    t.world.StepFrames(3);
    EXPECT_TRUE(view->Enabled());
    EXPECT_TRUE(main->Enabled());
}

}  // namespace
}  // namespace Vexa
