/*
 * Drives the press logic by calling the trigger callbacks directly and then stepping a simulated
 * world, so each press begins on a known frame. The fixture builds the scene and records every
 * click as a time relative to the last Touch. The tests check those times, the click count and the
 * depths of key and box.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/ui/ui_button_collider.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/testing/test_world.h"
#include "engine/ui/controls.h"

namespace Vexa {
namespace {

// A keyboard key (the button) with the press box on it, and two fingertips; 100 frames a second
// so that due times fall on frames.
struct Key {
    engine::TestWorld world{100.0f};
    UIButtonCollider* presser = nullptr;
    engine::Transform* key = nullptr;
    engine::BoxCollider* box = nullptr;
    engine::Collider* fingers[2] = {};
    std::vector<float> clicks;  // seconds since the press began

    explicit Key(bool canBeHeldDown = true) {
        world.Load(std::string(R"({"objects": [
          {"name": "Key", "components": [{"type": "engine::Button"}], "children": [
            {"name": "Press", "components": [{"type": "BoxCollider", "isTrigger": true,
              "center": [0, 0, 0.02]},
             {"type": "UIButtonCollider", "CanBeHeldDown": )") +
                   (canBeHeldDown ? "true" : "false") + R"(}]}]},
          {"name": "Index", "components": [{"type": "SphereCollider"}, {"type": "UITrigger"}]},
          {"name": "Thumb", "components": [{"type": "SphereCollider"}, {"type": "UITrigger"}]},
          {"name": "Elbow", "components": [{"type": "SphereCollider"}]}]})");
        presser = world.Find<UIButtonCollider>("Key/Press");
        key = &world.FindObject("Key")->transform();
        box = world.Find<engine::BoxCollider>("Key/Press");
        fingers[0] = world.Find<engine::Collider>("Index");
        fingers[1] = world.Find<engine::Collider>("Thumb");
        // The listener captures this, so a Key has to stay where it was constructed.
        world.Find<engine::Button>("Key")->onClick.AddListener(
            [this] { clicks.push_back(engine::Time::CurrentTime() - start); });
    }
    void Touch(int finger) {
        // The press is noticed by the Update of the next frame, so time zero lies one frame ahead
        // and the first click is recorded at 0.
        start = engine::Time::CurrentTime() + world.FrameTime();
        presser->OnTriggerEnter(*fingers[finger]);
    }
    void Leave(int finger) { presser->OnTriggerExit(*fingers[finger]); }
    float start = 0.0f;
};

TEST(UIButtonCollider, AHeldPressRepeatsAfterTheInitialDelayThenAtTheHoldRate) {
    Key k;
    k.Touch(0);
    // Ends after the repeat at 0.7 s and before the one due at 0.8 s, hence four clicks.
    k.world.StepSeconds(0.755f);
    ASSERT_EQ(k.clicks.size(), 4u);
    const float expected[] = {0.0f, 0.5f, 0.6f, 0.7f};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(k.clicks[i], expected[i], 1e-3f) << i;
}

TEST(UIButtonCollider, TwoFingersAreOnePressThatEndsWhenBothHaveLeft) {
    Key k(false);
    k.Touch(0);
    k.world.StepFrames(1);
    // Calls the callback rather than Touch, which would also move the start time of the press.
    k.presser->OnTriggerEnter(*k.fingers[1]);
    k.presser->OnTriggerEnter(*k.world.Find<engine::Collider>("Elbow"));  // no marker: ignored
    // One second, twice the default initial delay, so a repeat would have shown up.
    k.world.StepFrames(100);
    EXPECT_EQ(k.clicks.size(), 1u);  // not held down: one click however long
    k.Leave(0);
    k.world.StepFrames(1);
    EXPECT_EQ(k.presser->Clicks(), 1);  // still pressed by the thumb
    k.Leave(1);
    k.world.StepFrames(1);
    // The count returns to 0 only in an update that finds no finger inside, so a frame has to pass
    // after the second Leave.
    EXPECT_EQ(k.presser->Clicks(), 0);
    k.Touch(1);
    k.world.StepFrames(1);
    EXPECT_EQ(k.clicks.size(), 2u);
}

TEST(UIButtonCollider, TheKeySinksInWhileTheBoxStaysUnderTheFinger) {
    Key k;
    k.Touch(0);
    k.world.StepFrames(1);  // 0.01 s x 15: 15% of the way
    EXPECT_NEAR(k.key->LocalPosition().z, 0.0015f, 1e-6f);
    // Key and box move by the same fraction, so their depths add up to 0.02 in every frame of the
    // press.
    EXPECT_NEAR(k.box->Center().z, 0.02f - 0.0015f, 1e-6f);
    k.world.Step(0.1f);  // a long frame snaps it fully in
    EXPECT_FLOAT_EQ(k.key->LocalPosition().z, 0.01f);
    EXPECT_FLOAT_EQ(k.box->Center().z, 0.01f);
    k.Leave(0);
    // The way back uses the same factor, so one long frame also restores both resting depths.
    k.world.Step(0.1f);
    EXPECT_FLOAT_EQ(k.key->LocalPosition().z, 0.0f);
    EXPECT_FLOAT_EQ(k.box->Center().z, 0.02f);
}

}  // namespace
}  // namespace Vexa
