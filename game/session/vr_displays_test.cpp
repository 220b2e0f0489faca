/*
 * Checks the wrist displays, the target panel and the charge meter by loading small JSON scenes,
 * setting values and reading back texts, fill amounts, positions and visibility. Some displays
 * change within the call that feeds them and others only on the next frame, so the tests step the
 * world exactly where a frame is needed. The Wrists fixture has run one frame before a test
 * begins; TargetHud has run none, so its tests can look at the state straight after loading.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/testing/test_world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "game/attacks/vr_mana_attacks.h"
#include "game/session/vr_charge_ui.h"
#include "game/session/vr_game_manager.h"
#include "game/session/vr_target_hud.h"
#include "game/session/vr_wrist_display_manager.h"
#include "game/session/vr_wrist_mana_ui.h"

namespace Vexa {
namespace {

using engine::Vector3;

// Two wrist canvases with their labels and bars, a mana source found by search, and a headset
// off to the side so the canvases have somewhere to turn.
constexpr const char* kWrists = R"({"objects": [
  {"name": "Head", "position": [0, 1.7, 0]},
  {"name": "Mana", "components": [{"type": "VRSpecialAttackManager", "currentMana": 30,
      "maxMana": 120, "manaRegenRate": 0}]},
  {"name": "Left", "position": [-0.3, 1.0, 0.4], "components": [{"type": "Canvas"}],
   "children": [
      {"name": "Health", "components": [{"type": "Image", "imageType": "Filled"}]},
      {"name": "Mana", "components": [{"type": "Image", "imageType": "Filled"}]}]},
  {"name": "Right", "position": [0.3, 1.0, 0.4], "components": [{"type": "Canvas"}],
   "children": [
      {"name": "Score", "components": [{"type": "Text"}]},
      {"name": "Timer", "components": [{"type": "Text"}]}]},
  {"name": "Wrist", "components": [{"type": "VRWristDisplayManager", "headsetCamera": "Head",
      "leftWristCanvas": "Left", "rightWristCanvas": "Right", "healthBarFill": "Left/Health",
      "manaBarFill": "Left/Mana", "scoreText": "Right/Score", "timerText": "Right/Timer"}]},
  {"name": "Widget", "components": [{"type": "VRWristManaUI", "attackManager": "Mana",
      "manaBarFill": "Widget/Bar"}],
   "children": [{"name": "Bar", "components": [{"type": "Image"}]}]}
]})";

struct Wrists : ::testing::Test {
    engine::TestWorld world;
    VRWristDisplayManager* wrist = nullptr;
    void SetUp() override {
        world.Load(kWrists);
        wrist = world.Find<VRWristDisplayManager>("Wrist");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // pointer unchecked.
        ASSERT_NE(wrist, nullptr);
        // The first frame lets the display search for its mana source and turn its canvases.
        world.StepFrames(1);
    }
    // The path must name an object with a Text; the result of the search is used without a check.
    std::string TextOf(const char* path) { return world.Find<engine::Text>(path)->GetText(); }
    float FillOf(const char* path) { return world.Find<engine::Image>(path)->FillAmount(); }
};

// Parts of a second are dropped, not rounded: 65.9 reads as one minute and five seconds. Minutes
// do not roll over into hours, so 6000.5 seconds read as 100 minutes.
TEST_F(Wrists, TheCountdownReadsMinutesAndSeconds) {
    const std::pair<float, const char*> cases[] = {
        {65.9f, "01:05"},  {0.0f, "00:00"},   {3600.0f, "60:00"},
        {59.99f, "00:59"}, {300.0f, "05:00"}, {6000.5f, "100:00"},
    };
    for (auto [seconds, shown] : cases) {
        wrist->gameTimer = seconds;
        world.StepFrames(1);
        EXPECT_EQ(TextOf("Right/Timer"), shown) << seconds;
    }
}

TEST_F(Wrists, TheCountdownComesBackIfSomethingElseWroteOverIt) {
    wrist->gameTimer = 65.9f;
    world.StepFrames(1);
    // The timer's value stays the same between the two frames, so a display that wrote only when
    // its own value changed would leave the dashes standing.
    world.Find<engine::Text>("Right/Timer")->SetText("--:--");
    world.StepFrames(1);
    EXPECT_EQ(TextOf("Right/Timer"), "01:05");
}

// Six is the least width, not a limit: 42 is padded with zeros while a seven-digit score is shown
// whole. The text changes within the call, so no frame is stepped.
TEST_F(Wrists, TheScoreIsSixDigitsOrAsManyAsItNeeds) {
    const std::pair<int, const char*> cases[] = {
        {42, "000042"},
        {0, "000000"},
        {999999, "999999"},
        {1234567, "1234567"},
    };
    for (auto [score, shown] : cases) {
        wrist->UpdateScoreDisplay(score);
        EXPECT_EQ(TextOf("Right/Score"), shown) << score;
    }
}

TEST_F(Wrists, BarsFollowHealthAndManaWithinZeroAndOne) {
    // Health is measured against a maximum of 100, and both ends are clamped: 150 gives a full bar
    // and -10 an empty one.
    const std::pair<float, float> cases[] = {{50, 0.5f}, {150, 1.0f}, {-10, 0.0f}, {100, 1.0f}};
    for (auto [health, fill] : cases) {
        wrist->currentHealth = health;
        world.StepFrames(1);
        EXPECT_FLOAT_EQ(FillOf("Left/Health"), fill) << health;
    }
    // The mana source was found by search at the first frame.
    EXPECT_FLOAT_EQ(FillOf("Left/Mana"), 0.25f);
    // Both bars read the same source, 30 of 120, though this one was given it by reference in the
    // scene.
    EXPECT_FLOAT_EQ(FillOf("Widget/Bar"), 0.25f);
    // Twice the maximum would be a fill of 2 without the clamp.
    world.Find<VRSpecialAttackManager>("Mana")->currentMana = 240;
    world.StepFrames(1);
    EXPECT_FLOAT_EQ(FillOf("Left/Mana"), 1.0f);
    EXPECT_FLOAT_EQ(FillOf("Widget/Bar"), 1.0f);
}

TEST_F(Wrists, CanvasesTurnTheirFaceTowardTheHeadset) {
    for (const char* side : {"Left", "Right"}) {
        const engine::Transform& canvas = world.FindObject(side)->transform();
        // Both directions have length one, so a dot product of 1 means that the canvas faces the
        // headset exactly.
        const Vector3 toHead = Vector3::Normalize(world.FindObject("Head")->transform().Position() -
                                                  canvas.Position());
        EXPECT_NEAR(Vector3::Dot(canvas.Forward(), toHead), 1.0f, 1e-5f) << side;
    }
}

// The label starts with a leftover text. The score has to travel from the session manager through
// its uiManager reference to the label, within the AddScore call.
TEST(WristStart, ShowsTheSessionScoreFromTheFirstFrame) {
    engine::TestWorld world;
    world.Load(R"({"objects": [
        {"name": "Session", "components": [{"type": "VRGameManager", "uiManager": "Wrist"}]},
        {"name": "Wrist", "components": [{"type": "VRWristDisplayManager",
            "scoreText": "Wrist/Score"}], "children": [{"name": "Score",
            "components": [{"type": "Text", "text": "stale"}]}]}]})");
    world.StepFrames(1);
    // The static Instance looks in the current world, which the step above made this one.
    VRGameManager::Instance->AddScore(1234);
    EXPECT_EQ(world.Find<engine::Text>("Wrist/Score")->GetText(), "001234");
}

// The target panel in front of a headset that looks down +z from 1.7 m.
constexpr const char* kHud = R"({"objects": [
  {"name": "Camera", "tag": "MainCamera", "position": [0, 1.7, 0]},
  {"name": "Hud", "components": [{"type": "VRTargetHUD", "uiContainer": "Hud/Panel",
      "enemyNameText": "Hud/Panel/Name", "healthBarFill": "Hud/Panel/Bar",
      "displayDuration": 1}],
   "children": [{"name": "Panel", "children": [
      {"name": "Name", "components": [{"type": "Text"}]},
      {"name": "Bar", "components": [{"type": "Image", "fillAmount": 0}]}]}]}
]})";

struct TargetHud : ::testing::Test {
    engine::TestWorld world;
    VRTargetHUD* hud = nullptr;
    engine::GameObject* panel = nullptr;
    engine::Text* name = nullptr;
    engine::Image* bar = nullptr;
    // No frame is stepped here; a test that needs the HUD to have had its first frame steps one
    // itself.
    void SetUp() override {
        world.Load(kHud);
        hud = world.Find<VRTargetHUD>("Hud");
        ASSERT_NE(hud, nullptr);
        // Through the HUD's own references: the panel hid itself at creation, and searches skip
        // hidden objects.
        panel = hud->uiContainer.Get();
        name = hud->enemyNameText.Get();
        bar = hud->healthBarFill.Get();
        ASSERT_TRUE(panel && name && bar);
    }
};

TEST_F(TargetHud, AHitShowsTheEnemyAndTheBarEasesToItsHealth) {
    // Before any frame has run: the panel must not flash up when the level starts.
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_EQ(VRTargetHUD::Instance.Get(), hud);
    world.StepFrames(1);
    // Panel and name change within the call, while the bar moves only as frames pass, toward 60 of
    // 100, or 0.6.
    hud->RegisterHit("Viper", 60, 100);
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_EQ(name->GetText(), "Viper");
    world.StepFrames(1);
    // After one frame the bar must have left 0 without having jumped to its goal.
    const float first = bar->FillAmount();
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, 0.6f);
    world.StepSeconds(0.5f);
    EXPECT_NEAR(bar->FillAmount(), 0.6f, 0.01f);

    // A second enemy: its name at once, the bar from the first enemy's value toward its own.
    hud->RegisterHit("Shadow", 20, 100);
    EXPECT_EQ(name->GetText(), "Shadow");
    world.StepFrames(1);
    // Between 0.5 and 0.6 after one frame: the bar neither starts again from zero nor jumps to the
    // new enemy's 0.2.
    EXPECT_LT(bar->FillAmount(), 0.6f);
    EXPECT_GT(bar->FillAmount(), 0.5f);
    world.StepSeconds(0.5f);
    EXPECT_NEAR(bar->FillAmount(), 0.2f, 0.01f);
}

TEST_F(TargetHud, ItHidesAfterTheDisplayTimeAndAtOnceAfterAKill) {
    world.StepFrames(1);
    hud->RegisterHit("Alpha", 50, 100);
    world.StepSeconds(0.9f);
    EXPECT_TRUE(hud->IsVisible());
    // Without the restart the panel would be gone at the next check, 1.8 s after the first hit;
    // with it, only 0.9 s of the 1 s have passed.
    hud->RegisterHit("Alpha", 40, 100);  // each hit restarts the display time
    world.StepSeconds(0.9f);
    EXPECT_TRUE(panel->ActiveSelf());
    // Now 1.1 s since the last hit.
    world.StepSeconds(0.2f);
    EXPECT_FALSE(panel->ActiveSelf());

    // A hit that leaves no health still shows the panel, but the next frame hides it without
    // waiting for the display time.
    hud->RegisterHit("Alpha", 0, 100);
    EXPECT_TRUE(panel->ActiveSelf());
    world.StepFrames(1);
    EXPECT_FALSE(panel->ActiveSelf());
}

TEST_F(TargetHud, HealthAboveTheMaximumFillsTheBarAndNoMore) {
    world.StepFrames(1);
    // 250 of 100 would be 2.5 without a limit. The 0.9 s that follow let the bar settle while
    // staying inside the 1 s display time.
    hud->RegisterHit("Boss", 250, 100);
    world.StepSeconds(0.9f);
    EXPECT_NEAR(bar->FillAmount(), 1.0f, 1e-4f);
    EXPECT_LE(bar->FillAmount(), 1.0f);
}

TEST_F(TargetHud, ItEasesToAPointInFrontOfTheFaceAndFacesAwayFromThePlayer) {
    world.StepFrames(1);  // takes the main camera
    // The resting place is 2.5 units ahead of the camera and 0.2 below its height of 1.7.
    const Vector3 target(0.0f, 1.5f, 2.5f);
    // Put at the origin only after the camera has been found, so that the next frame is a single
    // easing step from a known start.
    hud->transform().SetPosition(Vector3::zero);
    world.StepFrames(1);
    const Vector3 once = hud->transform().Position();
    // One frame covers this share of the remaining way. From the origin that is simply the target
    // scaled by it; at a frame of 0.02 s it would be a tenth.
    const float step = engine::Mathf::Clamp01(world.FrameTime() * 5.0f);
    EXPECT_NEAR(Vector3::Distance(once, target * step), 0.0f, 1e-4f);
    world.StepSeconds(3.0f);
    EXPECT_NEAR(Vector3::Distance(hud->transform().Position(), target), 0.0f, 1e-3f);
    // The panel's forward axis points from the camera through the panel, the same way the player
    // looks, and not back at the face.
    const Vector3 away = Vector3::Normalize(hud->transform().Position() - Vector3(0, 1.7f, 0));
    EXPECT_NEAR(Vector3::Dot(hud->transform().Forward(), away), 1.0f, 1e-5f);
}

// The meter reacts within the calls themselves, so no frame is stepped at all.
TEST(ChargeMeter, ShowsThroughItsGroupAndTintsTheFill) {
    engine::TestWorld world;
    world.Load(R"({"objects": [{"name": "Meter", "components": [{"type": "CanvasGroup"},
        {"type": "VRChargeUI", "chargeSlider": "Meter/Slider"}],
        "children": [{"name": "Slider", "components": [{"type": "engine::Slider",
            "fillRect": "Meter/Slider/Fill"}], "children": [{"name": "Fill",
            "components": [{"type": "Image"}]}]}]},
        {"name": "Bare", "components": [{"type": "VRChargeUI"}]}]})");
    auto* meter = world.Find<VRChargeUI>("Meter");
    auto* group = world.Find<engine::CanvasGroup>("Meter");
    meter->UpdateUI(0.75f, true);
    EXPECT_EQ(group->Alpha(), 1.0f);
    EXPECT_EQ(world.Find<engine::Slider>("Meter/Slider")->Value(), 0.75f);
    // The slider passes its value on to the fill image.
    EXPECT_EQ(world.Find<engine::Image>("Meter/Slider/Fill")->FillAmount(), 0.75f);
    meter->UpdateUI(0.1f, false);
    // Hidden means fully transparent here; the meter's object is not switched off.
    EXPECT_EQ(group->Alpha(), 0.0f);
    meter->SetColor(engine::Color::red);
    EXPECT_EQ(world.Find<engine::Image>("Meter/Slider/Fill")->Color().r, 1.0f);
    // Green is checked as well, because a white fill would also have full red.
    EXPECT_EQ(world.Find<engine::Image>("Meter/Slider/Fill")->Color().g, 0.0f);

    auto* bare = world.Find<VRChargeUI>("Bare");  // no group, no slider: nothing to do
    bare->UpdateUI(1.0f, true);
    bare->SetColor(engine::Color::blue);
}

}  // namespace
}  // namespace Vexa
