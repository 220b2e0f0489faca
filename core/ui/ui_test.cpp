/*
 * Runs the UI module, the pointer and the laser together in small simulated scenes. Most tests
 * build a Menu, aim its controller, set the trigger value and step frames, then look at the
 * ordered log of pointer events or at the state of line, cursor and slider. Aiming and setting
 * input only prepare a frame; nothing reacts until the world is stepped. The laser test needs no
 * UI and builds its own world.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/input/input_bridge.h"
#include "core/ui/ui_pointer.h"
#include "core/ui/vr_ui_system.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/testing/test_world.h"
#include "engine/ui/controls.h"

namespace Vexa {
namespace {

using engine::Vector3;

// Scrolls are heard here.
class ScrollCatcher final : public engine::Behaviour, public engine::IScrollHandler {
public:
    // One entry per call, so the size tells how often a scroll was sent as well as how far.
    std::vector<engine::Vector2> deltas;
    void OnScroll(engine::PointerEventData& data) override { deltas.push_back(data.scrollDelta); }
};

// A controller at the origin pointing along +z with the UI pointer, a menu canvas 2 m ahead with
// a button and a slider under it, and the right trigger set by hand (the bridge reads no device).
std::string MenuScene(const std::string& extraObjects = "", const std::string& pointer = "") {
    // Both arguments are pasted into the JSON, extraObjects after the last object and pointer
    // after the last field of UIPointer, so text passed in has to begin with a comma.
    return R"({"objects": [
  {"name": "Bridge", "components": [{"type": "InputBridge", "InputSource": "None"}]},
  {"name": "Head", "tag": "MainCamera", "position": [0, 0, -1],
   "components": [{"type": "Camera"}]},
  {"name": "EventSystem", "components": [{"type": "EventSystem"},
    {"type": "VRUISystem", "UseExternalUISystem": false}]},
  {"name": "Cursor"},
  {"name": "Controller", "children": [{"name": "Pointer", "components": [
    {"type": "UIPointer", "cursor": "Cursor")" +
           pointer + R"(}, {"type": "LineRenderer"}]}]},
  {"name": "Menu", "position": [0, 0, 2], "components": [
    {"type": "Canvas"}, {"type": "GraphicRaycaster"}, {"type": "VRCanvas"}],
   "children": [
    {"name": "Play", "components": [{"type": "RectTransform", "sizeDelta": [0.4, 0.2]},
      {"type": "Image"}, {"type": "engine::Button"}, {"type": "PointerEvents"}],
     "children": [{"name": "Label", "components": [
      {"type": "RectTransform", "sizeDelta": [0.3, 0.1]}, {"type": "Text", "text": "Play"}]}]},
    {"name": "Volume", "position": [0, -0.5, 0], "components": [
      {"type": "RectTransform", "sizeDelta": [1, 0.1]}, {"type": "Image"},
      {"type": "engine::Slider", "minValue": 0, "maxValue": 10}]}
  ]})" + extraObjects +
           R"(
]})";
}

// Loads a scene and logs what its PointerEvents hear as "name event", in order of arrival. The
// listeners hold this, so a Menu must not be copied or moved.
struct Menu {
    engine::TestWorld world;
    InputBridge* bridge = nullptr;
    std::vector<std::string> events;

    explicit Menu(const std::string& scene = MenuScene()) {
        world.Load(scene);
        bridge = world.Find<InputBridge>("Bridge");
        // Done before the first frame, so that the enter event of that frame is logged.
        // Front/Cover is present in only one of the scenes; Listen passes over a path it can't
        // find.
        for (const char* path : {"Menu/Play", "Front/Cover"}) Listen(path);
        world.StepFrames(1);
    }
    void Listen(const std::string& path) {
        auto* pe = world.Find<PointerEvents>(path);
        if (!pe) return;
        const std::string name = world.FindObject(path)->Name();
        // The inner listener copies name, as it outlives this call. The pointer what may be kept
        // because it refers to a string literal.
        auto note = [this, name](const char* what) {
            return [this, name, what](engine::PointerEventData*) {
                events.push_back(name + " " + what);
            };
        };
        pe->OnPointerEnterEvent.AddListener(note("enter"));
        pe->OnPointerExitEvent.AddListener(note("exit"));
        pe->OnPointerDownEvent.AddListener(note("down"));
        pe->OnPointerUpEvent.AddListener(note("up"));
        pe->OnPointerClickEvent.AddListener(note("click"));
    }
    // Turns the controller, and the pointer below it follows.
    void Aim(const Vector3& at) { world.FindObject("Controller")->transform().LookAt(at); }
    // The value stays set after the call, so later frames stepped by other means still see the
    // trigger held or released.
    void Trigger(float value, int frames = 1) {
        bridge->RightTrigger = value;
        world.StepFrames(frames);
    }
    int Clicks(const char* path) {
        int clicks = 0;
        world.Find<engine::Button>(path)->onClick.AddListener([&clicks] { ++clicks; });
        return clicks;
    }
    engine::LineRenderer* Line() { return world.Find<engine::LineRenderer>("Controller/Pointer"); }
};

TEST(UIInputModule, APressHeldOverAButtonRepeatsDownAndClicksOnceOnRelease) {
    Menu menu;
    int clicks = 0;
    menu.world.Find<engine::Button>("Menu/Play")->onClick.AddListener([&] { ++clicks; });
    EXPECT_EQ(menu.events, std::vector<std::string>{"Play enter"});  // hovering the label
    menu.events.clear();
    menu.Trigger(0.2f);  // the threshold itself does not press
    // Held for three frames, which gives three down events: the module repeats the down for as
    // long as the trigger is pressed.
    menu.Trigger(0.8f, 3);
    menu.Trigger(0.0f);
    menu.Trigger(0.0f);  // nothing pressed: nothing sent
    // The order matters too: on release the click comes before the up.
    EXPECT_EQ(menu.events, (std::vector<std::string>{"Play down", "Play down", "Play down",
                                                     "Play click", "Play up"}));
    EXPECT_EQ(clicks, 1);

    // Leaving the button in the frame of the release: up, but no click.
    menu.events.clear();
    menu.Trigger(1.0f);
    // No frame is stepped between aiming away and letting go, so one frame sees both changes. The
    // exit comes first, and the up still reaches the button that was pressed.
    menu.Aim({2, 0, 2});
    menu.Trigger(0.0f);
    EXPECT_EQ(menu.events, (std::vector<std::string>{"Play down", "Play exit", "Play up"}));
    EXPECT_EQ(clicks, 1);
    // The pressed object has to be forgotten even when the release happens elsewhere, or the next
    // frames would treat it as still held.
    EXPECT_FALSE(menu.world.Find<VRUISystem>("EventSystem")->PressingObject);
}

TEST(UIInputModule, DraggingASliderFollowsThePointerAcrossIt) {
    Menu menu;
    auto* volume = menu.world.Find<engine::Slider>("Menu/Volume");
    std::vector<float> heard;
    volume->onValueChanged.AddListener([&](float v) { heard.push_back(v); });
    menu.Aim({-0.25f, -0.5f, 2});
    menu.Trigger(1.0f);
    // The slider is 1 m wide around x = 0 and runs from 0 to 10, so x = -0.25 lies a quarter of
    // the way along: 2.5.
    EXPECT_NEAR(volume->Value(), 2.5f, 1e-3f);
    menu.Aim({0.3f, -0.5f, 2});
    menu.Trigger(1.0f);
    // The trigger was never released in between, so this is a drag: x = 0.3 is 0.8 of the width,
    // giving 8.
    EXPECT_NEAR(volume->Value(), 8.0f, 1e-3f);
    menu.Trigger(0.0f);
    // Would give 1 if the drag were still going on.
    menu.Aim({-0.4f, -0.5f, 2});
    menu.Trigger(0.0f);  // released: pointing alone changes nothing
    EXPECT_NEAR(volume->Value(), 8.0f, 1e-3f);
    // One change for the press and one for the drag; the release and the later movement add none.
    EXPECT_EQ(heard.size(), 2u);
}

TEST(UIInputModule, OfTwoOverlappingCanvasesTheNearerTakesTheClick) {
    // The cover is 1 m square at 1.5 m, straight in front of the smaller button at 2 m, so the ray
    // through the middle crosses both.
    Menu menu(MenuScene(R"(,
  {"name": "Front", "position": [0, 0, 1.5], "components": [
    {"type": "Canvas"}, {"type": "GraphicRaycaster"}, {"type": "VRCanvas"}],
   "children": [{"name": "Cover", "components": [{"type": "RectTransform", "sizeDelta": [1, 1]},
     {"type": "Image"}, {"type": "engine::Button"}, {"type": "PointerEvents"}]}]})"));
    int cover = 0, play = 0;
    menu.world.Find<engine::Button>("Front/Cover")->onClick.AddListener([&] { ++cover; });
    menu.world.Find<engine::Button>("Menu/Play")->onClick.AddListener([&] { ++play; });
    menu.Trigger(1.0f);
    menu.Trigger(0.0f);
    EXPECT_EQ(cover, 1);
    EXPECT_EQ(play, 0);
    // The button behind gets no event at all, not even an enter.
    EXPECT_EQ(menu.events,
              (std::vector<std::string>{"Cover enter", "Cover down", "Cover click", "Cover up"}));
}

TEST(UIInputModule, TheRightThumbstickScrollsWhatIsUnderThePointer) {
    Menu menu;
    // Sits on the canvas object, not on the label or button that the ray meets, so the scroll has
    // to travel up the hierarchy to be heard.
    auto* catcher = menu.world.FindObject("Menu")->AddComponent<ScrollCatcher>();
    menu.bridge->RightThumbstickAxis = {0, 0};
    menu.world.StepFrames(2);
    // A stick at rest sends nothing, rather than scrolls of zero.
    EXPECT_TRUE(catcher->deltas.empty());
    menu.bridge->RightThumbstickAxis = {0, 0.5f};
    menu.world.StepFrames(2);
    // One scroll per frame, each with the stick's value as it is, neither summed nor scaled by the
    // frame time.
    EXPECT_EQ(catcher->deltas, (std::vector<engine::Vector2>{{0, 0.5f}, {0, 0.5f}}));
}

TEST(UIPointer, DrawsALineTowardsTheHitAndACursorJustBeforeIt) {
    Menu menu;
    engine::LineRenderer* line = menu.Line();
    ASSERT_TRUE(line->Enabled());
    ASSERT_EQ(line->PositionCount(), 2);
    EXPECT_FALSE(line->useWorldSpace);
    // The menu is 2 m away and the line covers 0.8 of that by default.
    EXPECT_NEAR(line->GetPosition(1).z, 1.6f, 1e-4f);
    engine::GameObject* cursor = menu.world.Find<UIPointer>("Controller/Pointer")->CursorInstance();
    ASSERT_NE(cursor, nullptr);
    EXPECT_TRUE(cursor->ActiveInHierarchy());
    EXPECT_NEAR(cursor->transform().Position().z, 2.0f - 0.0001f, 1e-5f);

    // The cursor grows with its distance from the camera, within 0.6 and 6.
    const std::pair<float, float> cases[] = {{-1.0f, 3.0f}, {-100.0f, 6.0f}, {1.95f, 0.6f}};
    // The cursor stays near z = 2, so the head positions lie about 3, 102 and 0.05 m from it. The
    // first distance is used as it is, the other two are clamped.
    for (auto [headZ, scale] : cases) {
        menu.world.FindObject("Head")->transform().SetPosition({0, 0, headZ});
        menu.world.StepFrames(1);
        EXPECT_NEAR(cursor->transform().LocalScale().x, scale, 1e-3f) << headZ;
    }

    menu.Aim({0, 5, 2});  // at nothing: hidden
    menu.world.StepFrames(1);
    EXPECT_FALSE(line->Enabled());
    EXPECT_FALSE(cursor->ActiveInHierarchy());
}

// Each hand's pointer registers as that hand's with the module, whichever comes first; the
// module's caster rides on the pointer of the hand it was last told of.
TEST(UIPointer, EachHandsPointerRegistersAsThatHands) {
    Menu menu(MenuScene(R"(, {"name": "LeftController", "children": [{"name": "Pointer",
        "components": [{"type": "UIPointer", "ControllerSide": "Left"},
                       {"type": "LineRenderer"}]}]})"));
    auto* module = menu.world.Find<VRUISystem>("EventSystem");
    engine::Transform* right = &menu.world.FindObject("Controller/Pointer")->transform();
    engine::Transform* left = &menu.world.FindObject("LeftController/Pointer")->transform();
    EXPECT_EQ(module->RightPointerTransform.Get(), right);
    EXPECT_EQ(module->LeftPointerTransform.Get(), left);
    // Told explicitly for each hand, so the checks don't depend on which pointer was enabled last.
    module->UpdateControllerHand(ControllerHandSide::Right);
    ASSERT_NE(module->CameraCaster(), nullptr);
    EXPECT_EQ(module->CameraCaster()->transform().Parent(), right);
    module->UpdateControllerHand(ControllerHandSide::Left);
    EXPECT_EQ(module->CameraCaster()->transform().Parent(), left);
}

TEST(UIPointer, WithoutAHitAFixedLineCanStayShown) {
    Menu menu(MenuScene("", R"(, "HidePointerIfNoObjectsFound": false)"));
    menu.Aim({0, 5, 2});
    menu.world.StepFrames(1);
    engine::LineRenderer* line = menu.Line();
    EXPECT_TRUE(line->Enabled());
    // The default length of 0.5 times the modifier 0.8.
    EXPECT_NEAR(line->GetPosition(1).z, 0.4f, 1e-5f);
    // The setting keeps only the line; a cursor without a surface to lie on is still hidden.
    EXPECT_FALSE(menu.world.Find<UIPointer>("Controller/Pointer")->CursorInstance()->ActiveSelf());
}

TEST(UIPointer, PhysicsHitsShowOnlyOnPointerEventsAndWithinTheirDistance) {
    const std::string crate = R"(,
  {"name": "Crate", "position": [0, 0, 1.6], "scale": 0.2, "components": [{"type": "BoxCollider"}]})";
    std::string scene = MenuScene(crate);
    // The count 28 is the length of the text searched for. The two have to change together, or the
    // replacement leaves broken JSON behind.
    scene.replace(scene.find(R"("UseExternalUISystem": false)"), 28,
                  R"("UseExternalUISystem": false, "AddPhysicsRaycaster": true,
                     "PhysicsRaycasterEventMask": -1)");
    {
        // The inner scope ends this world before the second one is loaded.
        Menu menu(scene);
        EXPECT_FALSE(menu.Line()->Enabled());  // a plain collider: no cursor, no line
    }
    std::string withEvents = scene;
    // Here 23 is the length of the collider's JSON. The crate then carries PointerEvents with a
    // limit shorter than its distance.
    withEvents.replace(withEvents.find(R"({"type": "BoxCollider"})"), 23,
                       R"({"type": "BoxCollider"}, {"type": "PointerEvents", "MaxDistance": 1})");
    Menu menu(withEvents);
    // The constructor doesn't know this path, so listening starts after the first frame.
    menu.Listen("Crate");
    EXPECT_FALSE(menu.Line()->Enabled());  // 1.5 m away, beyond its 1 m
    menu.Trigger(1.0f);
    menu.Aim({2, 0, 2});
    menu.Trigger(0.0f);
    // The down is dropped because 1.5 m exceeds the limit of 1 m, while exit and up pass
    // unfiltered. No click is due, as the pointer had left the crate by the release.
    EXPECT_EQ(menu.events, (std::vector<std::string>{"Crate exit", "Crate up"}));
}

TEST(LaserPointer, ReachesItsFullRangeOrStopsAtWhatItHits) {
    engine::TestWorld world;
    world.Load(R"({"objects": [
      {"name": "Laser", "components": [{"type": "LaserPointer", "LaserEnd": "Laser/End",
        "ValidLayers": -1}, {"type": "LineRenderer"}], "children": [{"name": "End"}]}]})");
    auto* line = world.Find<engine::LineRenderer>("Laser");
    engine::GameObject* end = world.FindObject("Laser/End");
    world.StepFrames(1);
    EXPECT_FALSE(line->useWorldSpace);
    // Nothing is in the way yet, so the line runs to the default MaxRange in local space.
    EXPECT_EQ(line->GetPosition(1), Vector3(0, 0, 25));
    EXPECT_FALSE(end->ActiveSelf());

    engine::GameObject* wall = world.Spawn("Wall");
    wall->transform().SetPosition({0, 0, 10});
    // Centred at z = 10 and 1 m thick, the wall has its near face at 9.5, where line and marker
    // must end.
    wall->AddComponent<engine::BoxCollider>()->SetSize({4, 4, 1});
    world.StepFrames(1);
    // The same laser drew in local space a frame earlier, so this also checks that it changes
    // over.
    EXPECT_TRUE(line->useWorldSpace);
    EXPECT_NEAR(line->GetPosition(1).z, 9.5f, 1e-4f);
    EXPECT_TRUE(end->ActiveSelf());
    EXPECT_NEAR(end->transform().Position().z, 9.5f, 1e-4f);

    // The wall is still in reach, so only the flag can account for line and marker going off.
    world.Find<LaserPointer>("Laser")->Active = false;
    world.StepFrames(1);
    EXPECT_FALSE(line->Enabled());
    EXPECT_FALSE(end->ActiveSelf());
}

}  // namespace
}  // namespace Vexa
