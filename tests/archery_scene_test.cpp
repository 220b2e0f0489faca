// The bow station of the firing range, played from its input scripts: arrows drawn, shot and
// pulled out of the target again, the knife stabbed into the dummy and pulled out, and the laser
// sword, flashlight and scoped rifle taken in hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/damage/damageable.h"
#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/weapons/arrow.h"
#include "core/weapons/bow.h"
#include "core/weapons/held_tools.h"
#include "core/weapons/puncture_collider.h"
#include "engine/core/transform.h"
#include "engine/input/input_script.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/test_world.h"
#include "tests/scripted_run.h"

namespace {

using engine::Vector3;

TEST(ArcheryScripts, DrawShootRetrieveAndStabTheSameEveryTime) {
    struct Case {
        const char* script;
        float seconds;
        std::vector<std::pair<const char*, int>> lines;
    };
    const std::vector<Case> cases = {
        // One arrow pulled from the string, one from the quiver, both into the target.
        {"RangeArchery",
         7.0f,
         {{"Bow in the hand", 1}, {"An arrow from the quiver", 1}, {"ArcheryBoss hit", 2}}},
        {"RangeStab", 4.0f, {{"Knife in the hand", 1}, {"Knife let go", 1}}},
        {"RangeTools", 7.0f, {{"Laser sword in the hand", 1}, {"Flashlight in the hand", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::string logs[2];
        for (std::string& log : logs)
            log = vexa_test::ScriptedRunLog("SceneRange", vexa_test::ContentScript(c.script),
                                            c.seconds, "vexa-archery-settings.json");
        EXPECT_EQ(logs[0], logs[1]);
        EXPECT_NE(logs[0].find("[SCRIPT] "), std::string::npos);
        for (const auto& [line, times] : c.lines)
            EXPECT_EQ(vexa_test::Count(logs[0], std::string("\n") + line + "\n"), times) << line;
    }
}

// The range in a test world at the headset's rate, played from one of the station's scripts.
struct Station {
    engine::TestWorld world{72.0f};

    explicit Station(const std::string& script) {
        world.MakeCurrent();
        engine::SceneManager::Of(world).LoadNow("SceneRange");
        engine::PlayInputScript(world, vexa_test::ContentScript(script));
    }
    template <class T>
    T* Get(const char* path) const {
        engine::GameObject* go = world.FindObject(path);
        return go ? go->GetComponent<T>() : nullptr;
    }
    void StepTo(int frame) {
        while (engine::Time::FrameCount() < frame) world.StepFrames(1);
    }
    // Arrows stuck in the target: frozen, not flying, their tips in its face.
    int StuckInTarget() const {
        int n = 0;
        for (const Vexa::Arrow* arrow : engine::FindObjectsOfType<Vexa::Arrow>()) {
            const Vector3 tip = arrow->transform().TransformPoint({0, 0, 0.7f});
            if (arrow->Stuck() && !arrow->Flying && tip.z > 2.75f && tip.z < 3.2f) ++n;
        }
        return n;
    }
};

TEST(ArcheryScene, ArrowsFlyIntoTheTargetAndComeBackInTheHand) {
    Station s("RangeArchery");
    auto* bow = s.Get<Vexa::Bow>("RangeBowStation/Bow");
    auto* boss = s.Get<Vexa::Damageable>("RangeBowStation/ArcheryBoss");
    auto* right = s.Get<Vexa::Grabber>("PlayerRig/CameraRig/TrackingSpace/RightHand");
    const float health = boss->Health;

    s.StepTo(140);  // drawn past full: the nock stays at its mark on the line to the hand
    ASSERT_TRUE(bow->GrabbedArrow);
    EXPECT_GT(bow->StringDistance, bow->MaxStringDistance);
    EXPECT_NEAR(bow->DrawPercent, 65.0f, 0.5f);
    s.StepTo(170);
    EXPECT_FALSE(bow->GrabbedArrow);
    EXPECT_EQ(s.StuckInTarget(), 1);
    EXPECT_EQ(boss->Health, health - 50.0f);

    s.StepTo(240);  // the quiver's arrow, brought to the string by the hand holding it
    ASSERT_TRUE(bow->GrabbedArrow);
    EXPECT_EQ(bow->GrabbedArrow->gameObject().Name(), "QuiverArrow");
    s.StepTo(300);
    EXPECT_EQ(s.StuckInTarget(), 2);
    EXPECT_EQ(boss->Health, health - 100.0f);

    s.StepTo(480);  // both pulled out: one dropped on the floor, one in the hand
    EXPECT_EQ(s.StuckInTarget(), 0);
    ASSERT_TRUE(right->HeldGrabbable);
    EXPECT_TRUE(right->HeldGrabbable->GetComponent<Vexa::Arrow>());
    int lying = 0;
    for (const Vexa::Arrow* arrow : engine::FindObjectsOfType<Vexa::Arrow>())
        if (arrow->transform().Position().y < 0.05f) ++lying;
    EXPECT_EQ(lying, 1);
}

TEST(ArcheryScene, TheKnifeSinksIntoTheDummyAndComesOutWhenPulled) {
    Station s("RangeStab");
    auto* knife = s.Get<Vexa::PunctureCollider>("RangeBowStation/Knife");
    engine::GameObject* dummy = s.world.FindObject("RangeBowStation/StabDummy");
    const Vector3 post = dummy->transform().Position();
    s.StepTo(95);
    ASSERT_TRUE(knife->HasPunctured);
    EXPECT_EQ(knife->PuncturedObject.Get(), dummy);
    const float stabbed = knife->PenetrationDepth();
    EXPECT_GT(stabbed, knife->MinPenetration);
    EXPECT_LE(stabbed, knife->MaxPenetration);
    s.StepTo(145);  // worked further in
    EXPECT_GT(knife->PenetrationDepth(), stabbed + 0.02f);
    s.StepTo(235);  // pulled back past the break distance
    EXPECT_FALSE(knife->HasPunctured);
    EXPECT_FALSE(s.world.FindObject("JointHelper"));
    EXPECT_LT(Vector3::Distance(dummy->transform().Position(), post), 0.02f);
    s.StepTo(300);  // let go: it falls
    EXPECT_FALSE(knife->GetComponent<Vexa::Grabbable>()->BeingHeld);
    EXPECT_LT(knife->transform().Position().y, 1.0f);
}

TEST(ArcheryScene, TheSwordsBladeStopsAtTheDummyTheTorchLightsAndTheScopeRendersInHand) {
    Station s("RangeTools");
    auto* sword = s.Get<Vexa::LaserSword>("RangeBowStation/LaserSword");
    auto* light = s.Get<engine::Light>("RangeBowStation/Flashlight/Spot");
    auto* scope = s.Get<engine::Camera>("RangeBowStation/ScopedRifle/Scope/ScopeCamera");
    auto* head = s.Get<engine::Camera>("PlayerRig/CameraRig/TrackingSpace/CenterEyeAnchor");
    engine::Transform& blade = *sword->BladeTransform;
    // The dummy's face stands about half a blade from the emitter.
    s.StepTo(110);
    EXPECT_TRUE(sword->BladeEnabled);
    EXPECT_TRUE(sword->Colliding);
    EXPECT_NEAR(blade.LocalScale().y, 0.49f, 0.03f);
    s.StepTo(165);  // trigger let go
    EXPECT_FALSE(sword->Colliding);
    EXPECT_LT(blade.LocalScale().y, 0.05f);
    s.StepTo(200);  // B: on without the trigger
    EXPECT_TRUE(sword->ToggledOn());
    EXPECT_TRUE(sword->Colliding);
    s.StepTo(255);  // B again: off, the blade gone
    EXPECT_FALSE(sword->ToggledOn());
    EXPECT_FALSE(blade.gameObject().ActiveSelf());

    s.StepTo(330);
    EXPECT_TRUE(light->Enabled());
    s.StepTo(355);
    EXPECT_FALSE(light->Enabled());

    EXPECT_FALSE(scope->Enabled());
    s.StepTo(405);  // the rifle in the right hand
    EXPECT_TRUE(scope->Enabled());
    s.StepTo(445);  // and put down
    EXPECT_FALSE(scope->Enabled());
    EXPECT_TRUE(head->Enabled()) << "the player's view stays on near the scope";
}

}  // namespace
