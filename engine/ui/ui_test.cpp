#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/testing/test_world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

// A wrist-style canvas as designers write it: fields by name, a button wired to other controls.
constexpr const char* kPanel = R"({"objects": [{"name": "Panel", "components": [
    {"type": "Canvas", "renderMode": "WorldSpace", "sortingOrder": 2},
    {"type": "CanvasScaler", "dynamicPixelsPerUnit": 10},
    {"type": "CanvasGroup", "alpha": 0.5},
    {"type": "RectTransform", "sizeDelta": [400, 200], "pivot": [0, 1]}],
  "children": [
    {"name": "Label", "components": [{"type": "Text", "text": "Score", "fontSize": 32,
        "color": "#FF000080"}]},
    {"name": "Bar", "components": [{"type": "Image", "imageType": "Filled", "sprite": "Bar"}]},
    {"name": "Volume", "components": [{"type": "Slider", "value": 7, "maxValue": 10,
        "minValue": 5, "wholeNumbers": true, "fillRect": "Panel/Bar"}]},
    {"name": "Reset", "components": [{"type": "Button", "onClick": [
        {"target": "Panel/Volume", "component": "Slider", "operation": "SetValue", "argument": 5},
        {"target": "Panel/Label", "component": "Text", "operation": "SetText", "argument": "Reset"}
    ]}]}
  ]}]})";

TEST(Ui, SceneDataSetsCanvasesAndTextsAndWiresButtons) {
    TestWorld world;
    world.Load(kPanel);
    EXPECT_EQ(world.Find<Canvas>("Panel")->Mode(), RenderMode::WorldSpace);
    EXPECT_EQ(world.Find<Canvas>("Panel")->SortingOrder(), 2);
    EXPECT_EQ(world.Find<CanvasScaler>("Panel")->DynamicPixelsPerUnit(), 10.0f);
    EXPECT_EQ(world.Find<RectTransform>("Panel")->SizeDelta(), Vector2(400, 200));
    EXPECT_EQ(world.Find<RectTransform>("Panel")->Pivot(), Vector2(0, 1));
    auto* label = world.Find<Text>("Panel/Label");
    EXPECT_EQ(label->GetText(), "Score");
    EXPECT_EQ(label->FontSize(), 32);
    EXPECT_NEAR(label->EffectiveAlpha(), 0.25f, 1e-3f);  // its own half, times the group's
    EXPECT_EQ(world.Find<Image>("Panel/Bar")->Kind(), ImageType::Filled);

    // Bounds came after the value in the file; the value still reads within them.
    auto* volume = world.Find<Slider>("Panel/Volume");
    EXPECT_EQ(volume->Value(), 7.0f);
    EXPECT_FLOAT_EQ(world.Find<Image>("Panel/Bar")->FillAmount(), 0.4f);
    std::vector<float> heard;
    volume->onValueChanged.AddListener([&](float v) { heard.push_back(v); });
    world.Find<Button>("Panel/Reset")->Press();
    EXPECT_EQ(volume->Value(), 5.0f);
    EXPECT_EQ(heard, std::vector<float>{5.0f});
    EXPECT_EQ(world.Find<Image>("Panel/Bar")->FillAmount(), 0.0f);
    EXPECT_EQ(label->GetText(), "Reset");
}

TEST(Ui, SliderKeepsItsValueInsideTheBoundsAndNotifiesOnlyOnChange) {
    struct Case {
        float min, max;
        bool whole;
        float set, expected, normalized;
    } cases[] = {
        {0, 1, false, 0.25f, 0.25f, 0.25f},
        {0, 1, false, 2.0f, 1.0f, 1.0f},
        {0, 1, false, -1.0f, 0.0f, 0.0f},
        {0, 10, true, 2.5f, 2.0f, 0.2f},  // halves to even
        {0, 10, true, 3.5f, 4.0f, 0.4f},
        {0, 10, true, 9.7f, 10.0f, 1.0f},
        {0.5f, 2.5f, true, 0.6f, 1.0f, 0.25f},  // whole numbers stay inside fractional bounds
        {0.2f, 0.8f, true, 0.5f, 0.5f, 0.5f},   // no whole number inside: plain clamp
        {5, 5, false, 9.0f, 5.0f, 0.0f},
        {0, 1, false, std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.min << ".." << c.max << " whole " << c.whole << " set " << c.set);
        TestWorld world;
        auto* slider = world.Spawn()->AddComponent<Slider>();
        slider->SetMinValue(c.min);
        slider->SetMaxValue(c.max);
        slider->SetWholeNumbers(c.whole);
        const float initial = slider->Value();
        std::vector<float> heard;
        slider->onValueChanged.AddListener([&](float v) { heard.push_back(v); });
        slider->SetValue(c.set);
        EXPECT_FLOAT_EQ(slider->Value(), c.expected);
        EXPECT_FLOAT_EQ(slider->NormalizedValue(), c.normalized);
        EXPECT_EQ(heard.size(), c.expected != initial ? 1u : 0u);
        const std::size_t first = heard.size();
        slider->SetValue(c.set);
        slider->SetValueWithoutNotify(c.max);
        EXPECT_EQ(heard.size(), first);
    }
}

// The fill image shows the value's place in the bounds, and moves when a bound does.
TEST(Ui, ASlidersFillFollowsItsBounds) {
    TestWorld world;
    auto* fill = world.Spawn("Bar")->AddComponent<Image>();
    auto* slider = world.Spawn("Slider")->AddComponent<Slider>();
    slider->SetMaxValue(10.0f);
    slider->SetFillRect(fill);
    slider->SetValue(5.0f);
    EXPECT_FLOAT_EQ(fill->FillAmount(), 0.5f);
    slider->SetMaxValue(20.0f);
    EXPECT_FLOAT_EQ(fill->FillAmount(), 0.25f);
    slider->SetMinValue(4.0f);
    EXPECT_FLOAT_EQ(fill->FillAmount(), 1.0f / 16.0f);
    slider->SetMaxValue(5.0f);
    EXPECT_FLOAT_EQ(fill->FillAmount(), 1.0f);
}

TEST(Ui, FillsAndAlphasStayBetweenZeroAndOne) {
    TestWorld world;
    GameObject* root = world.Spawn("Root");
    auto* outer = root->AddComponent<CanvasGroup>();
    GameObject* child = world.Spawn("Child");
    child->transform().SetParent(&root->transform());
    auto* inner = child->AddComponent<CanvasGroup>();
    auto* image = child->AddComponent<Image>();

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::pair<float, float> fills[] = {
        {0.3f, 0.3f}, {1.5f, 1.0f}, {-2.0f, 0.0f}, {nan, 0.0f}};
    for (auto [in, out] : fills) {
        image->SetFillAmount(in);
        EXPECT_EQ(image->FillAmount(), out) << in;
    }
    outer->SetAlpha(0.5f);
    inner->SetAlpha(2.0f);
    EXPECT_EQ(inner->Alpha(), 1.0f);
    EXPECT_FLOAT_EQ(image->EffectiveAlpha(), 0.5f);
    inner->SetIgnoreParentGroups(true);
    EXPECT_FLOAT_EQ(image->EffectiveAlpha(), 1.0f);
    inner->SetAlpha(0.0f);
    EXPECT_EQ(image->EffectiveAlpha(), 0.0f);
}

TEST(Ui, ControlsTakeInputOnlyWhenTheyAndTheirGroupsAllowIt) {
    TestWorld world;
    GameObject* panel = world.Spawn("Panel");
    auto* group = panel->AddComponent<CanvasGroup>();
    GameObject* go = world.Spawn("Controls");
    go->transform().SetParent(&panel->transform());
    auto* button = go->AddComponent<Button>();
    auto* toggle = go->AddComponent<Toggle>();
    int clicks = 0;
    std::vector<bool> states;
    button->onClick.AddListener([&] { ++clicks; });
    toggle->onValueChanged.AddListener([&](bool on) { states.push_back(on); });

    button->Press();
    toggle->Press();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(states, std::vector<bool>{true});

    group->SetInteractable(false);
    button->Press();
    toggle->Press();
    group->SetInteractable(true);
    button->SetInteractable(false);
    button->Press();
    button->SetInteractable(true);
    go->SetActive(false);
    button->Press();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(toggle->IsOn());

    toggle->SetIsOn(true);  // no change, no notice
    toggle->SetIsOn(false);
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
}

TEST(Ui, InputFieldsLimitByCharactersAndKeepTheCaretInsideTheText) {
    TestWorld world;
    world.Load(R"({"objects": [{"name": "Name", "components": [
        {"type": "InputField", "caretPosition": 3, "text": "Zoë", "characterLimit": 5,
         "textComponent": "Name/Shown"}],
        "children": [{"name": "Shown", "components": [{"type": "Text"}]}]}]})");
    auto* field = world.Find<InputField>("Name");
    auto* shown = world.Find<Text>("Name/Shown");
    EXPECT_EQ(field->GetText(), "Zoë");
    EXPECT_EQ(field->CaretPosition(), 3);  // set before the text in the file, still kept
    EXPECT_EQ(shown->GetText(), "Zoë");

    std::vector<std::string> changes, ends;
    field->onValueChanged.AddListener([&](std::string t) { changes.push_back(t); });
    field->onEndEdit.AddListener([&](std::string t) { ends.push_back(t); });
    field->SetText("Zoë Smith");  // cut after five letters, not five bytes
    EXPECT_EQ(field->GetText(), "Zoë S");
    EXPECT_EQ(shown->GetText(), "Zoë S");
    field->SetText("Zoë S");
    field->SetCaretPosition(40);
    EXPECT_EQ(field->CaretPosition(), 5);
    field->SetText("Al");
    EXPECT_EQ(field->CaretPosition(), 2);
    field->EndEdit();
    EXPECT_EQ(changes, (std::vector<std::string>{"Zoë S", "Al"}));
    EXPECT_EQ(ends, std::vector<std::string>{"Al"});
}

}  // namespace
}  // namespace engine
