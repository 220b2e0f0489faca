#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "core/ui/line_to_transform.h"
#include "core/ui/tooltip.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/testing/test_world.h"
#include "engine/ui/graphic.h"

namespace Vexa {
namespace {

using engine::Vector3;

// A camera at the origin and a box with a tooltip: label and line below the tip.
std::string TipScene(const std::string& box, const std::string& tip = "") {
    return R"({"objects": [
  {"name": "Head", "tag": "MainCamera", "components": [{"type": "Camera"}]},
  {"name": "Box", )" +
           box + R"(},
  {"name": "Tip", "components": [{"type": "Tooltip", "DrawLineTo": "Box")" +
           tip + R"(}],
   "children": [{"name": "Label"},
                {"name": "Line", "components": [{"type": "LineToTransform"}]}]}
]})";
}

TEST(Tooltip, HangsAtItsOffsetAndConnectsTheLine) {
    engine::TestWorld world;
    // A tilted box: the tip sits 1.5 m along its local X (in X and Z), 0.2 m straight up.
    world.Load(TipScene(R"("position": [0, 1, 4], "rotation": [0, 0, 30])"));
    world.StepFrames(2);
    auto* box = world.FindObject("Box");
    auto* tip = world.FindObject("Box/Tip");
    ASSERT_NE(tip, nullptr);
    const Vector3 expected = box->transform().TransformPoint({1.5f, 0, 0}) + Vector3::up * 0.2f;
    EXPECT_NEAR(Vector3::Distance(tip->transform().Position(), expected), 0.0f, 1e-4f);
    EXPECT_EQ(world.Find<LineToTransform>("Box/Tip/Line")->ConnectTo.Get(), &box->transform());
    // Turned toward the camera.
    EXPECT_GT(Vector3::Dot(tip->transform().Forward(),
                           (Vector3::zero - tip->transform().Position()).Normalized()),
              0.999f);
}

TEST(Tooltip, ShowsItsLabelOnlyWithinTheViewDistance) {
    struct Case {
        float distance;
        bool shown;
    };
    for (const Case c : {Case{10.0f, true}, Case{10.01f, false}, Case{2.0f, true}}) {
        SCOPED_TRACE(c.distance);
        engine::TestWorld world;
        // The tip lands at the box's position: no offset.
        world.Load(TipScene(R"("position": [0, 0, )" + std::to_string(c.distance) + "]",
                            R"(, "TipOffset": [0, 0, 0])"));
        world.StepFrames(2);
        const engine::GameObject* tip = world.FindObject("Box/Tip");
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->transform().GetChild(0)->gameObject().ActiveSelf(), c.shown);
    }
}

TEST(FPSText, SettlesJustAboveASteadyRateAndStaysFiniteAfterAnEmptyFrame) {
    engine::TestWorld world(72.0f);
    world.Load(R"({"objects": [{"name": "Rate", "components": [{"type": "Text"},
        {"type": "FPSText"}]}]})");
    auto* text = world.Find<engine::Text>("Rate");
    world.Step(0.0f);
    EXPECT_EQ(text->GetText(), "0 FPS");
    world.StepFrames(1);
    // The smoothed time starts from nothing: ten times the true rate.
    EXPECT_EQ(text->GetText(), "720 FPS");
    world.StepFrames(100);
    EXPECT_EQ(text->GetText(), "73 FPS");
}

TEST(UICanvasGroup, ShowsOnlyTheChosenCanvas) {
    engine::TestWorld world;
    world.Load(R"({"objects": [
      {"name": "A"}, {"name": "B"}, {"name": "C"},
      {"name": "Menus", "components": [{"type": "UICanvasGroup",
        "CanvasObjects": ["A", null, "B", "C"]}]}]})");
    auto* group = world.Find<UICanvasGroup>("Menus");
    engine::GameObject* a = world.FindObject("A");
    engine::GameObject* b = world.FindObject("B");
    engine::GameObject* c = world.FindObject("C");
    ASSERT_TRUE(group && a && b && c);
    // The missing entry keeps its place in the list.
    group->ActivateCanvas(2);
    EXPECT_FALSE(a->ActiveSelf());
    EXPECT_TRUE(b->ActiveSelf());
    EXPECT_FALSE(c->ActiveSelf());
    group->ActivateCanvas(7);
    EXPECT_FALSE(b->ActiveSelf());
}

}  // namespace
}  // namespace Vexa
