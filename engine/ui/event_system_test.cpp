/*
 * Checks the order of pointer hits, which graphics and colliders are left out, and the order of
 * enter and exit events. PointerRig sets up a world with a camera and a centred pointer, Panel
 * adds a canvas tree to it, and Hits returns the sorted results as hierarchy paths. The enter and
 * exit test needs no raycast: it passes targets straight to the input module's static method and
 * reads what the Recorders logged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "engine/testing/test_world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/raycasters.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

// Writes down every pointer event it receives, as "<object> <event>".
class Recorder final : public Behaviour, public IPointerEnterHandler, public IPointerExitHandler {
public:
    // Shared by all recorders, so a test must point it at its own list before the first event.
    static std::vector<std::string>* log;
    void OnPointerEnter(PointerEventData&) override { log->push_back(Name() + " enter"); }
    void OnPointerExit(PointerEventData&) override { log->push_back(Name() + " exit"); }
};
std::vector<std::string>* Recorder::log = nullptr;

// A camera at the origin looking along +z, and the pointer at the centre of its view.
struct PointerRig {
    TestWorld world;
    Camera* camera = nullptr;
    PointerEventData data;

    PointerRig() {
        GameObject* eye = world.Spawn("Eye");
        camera = eye->AddComponent<Camera>();
        data.position = camera->pixelRect.Center();
    }

    // A world-space canvas `z` metres ahead with a 1 m square background and a 0.2 m button in
    // its middle; the canvas may be turned about the pointer's axis.
    GameObject* Panel(const std::string& name, float z, int sortingOrder = 0, float roll = 0) {
        GameObject* root = world.Spawn(name);
        root->transform().SetPosition({0, 0, z});
        // The roll is about z, the axis the pointer looks along, so the centre of the panel stays
        // under the pointer.
        root->transform().SetEulerAngles({0, 0, roll});
        auto* canvas = root->AddComponent<Canvas>();
        canvas->SetSortingOrder(sortingOrder);
        canvas->SetWorldCamera(camera);
        root->AddComponent<GraphicRaycaster>();
        Child(root, "Background", 1.0f);
        // The button is a child of the background, looked up by path, so panels in one world need
        // different names.
        Child(world.FindObject(name + "/Background"), "Button", 0.2f);
        return root;
    }
    GameObject* Child(GameObject* parent, const std::string& name, float size) {
        GameObject* go = world.Spawn(name);
        go->transform().SetParent(&parent->transform(), false);
        go->AddComponent<RectTransform>()->SetSizeDelta({size, size});
        go->AddComponent<Image>();
        return go;
    }
    std::vector<std::string> Hits() {
        std::vector<RaycastResult> results;
        // Each call spawns a system of its own. RaycastAll reads the world's raycasters and
        // doesn't require its system to be the current one.
        EventSystem* es = world.Spawn("EventSystem")->AddComponent<EventSystem>();
        es->RaycastAll(data, results);
        std::vector<std::string> out;
        for (const RaycastResult& r : results) out.push_back(r.Object()->transform().Path());
        return out;
    }
};
// The fixture gives each TEST_F a fresh rig; the table test makes plain rigs itself, one for each
// case.
struct PointerRay : PointerRig, ::testing::Test {};

TEST_F(PointerRay, HitsComeNearestFirstThenByCanvasOrderThenTopmostOnTheCanvas) {
    // The farther panel is made first, so the order of creation can't produce the expected result.
    Panel("Far", 3.0f);
    Panel("Near", 2.0f, 0, 33.0f);  // turned: coplanar graphics must not swap by rounding
    EXPECT_EQ(Hits(), (std::vector<std::string>{"Near/Background/Button", "Near/Background",
                                                "Far/Background/Button", "Far/Background"}));
}

TEST_F(PointerRay, AtEqualDistanceTheHigherSortingOrderComesFirst) {
    Panel("Low", 2.0f, 0);
    // Made second at the same distance, so only its sorting order of 5 against 0 can put it in
    // front.
    Panel("High", 2.0f, 5);
    const auto hits = Hits();
    // Stops the test here on a wrong count, before the list is indexed.
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[0], "High/Background/Button");
    // Hits 0 and 1 belong to the higher canvas, so the lower one starts at 2.
    EXPECT_EQ(hits[2], "Low/Background/Button");
}

TEST(PointerRayTable, GraphicsThatTakeNoRaysAreNotHit) {
    struct Case {
        const char* name;
        void (*change)(TestWorld&);
        std::vector<std::string> hits;
    } cases[] = {
        {"not a raycast target",
         [](TestWorld& w) { w.Find<Image>("P/Background/Button")->SetRaycastTarget(false); },
         {"P/Background"}},
        {"group blocks no rays",
         [](TestWorld& w) {
             // The group sits on the background and covers the button below it as well, so neither
             // is hit.
             w.FindObject("P/Background")->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
         },
         {}},
        {"inactive",
         [](TestWorld& w) { w.FindObject("P/Background/Button")->SetActive(false); },
         {"P/Background"}},
        {"pointer beside the button",
         [](TestWorld& w) {
             // The button now spans x 0.2 to 0.4 and misses the pointer at 0, while the
             // background, from -0.2 to 0.8, still covers it.
             w.FindObject("P")->transform().SetPosition({0.3f, 0, 2});
         },
         {"P/Background"}},
        {"canvas behind the camera",
         [](TestWorld& w) {
             w.FindObject("P")->transform().SetPosition({0, 0, -2});
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case keeps one change from leaking into the next.
        PointerRig rig;
        rig.Panel("P", 2.0f);
        c.change(rig.world);
        EXPECT_EQ(rig.Hits(), c.hits);
    }
}

TEST_F(PointerRay, PhysicsRaycasterSeesOnlyItsLayers) {
    auto* raycaster = camera->gameObject().AddComponent<PhysicsRaycaster>();
    GameObject* crate = world.Spawn("Crate");
    crate->transform().SetPosition({0, 0, 4});
    crate->AddComponent<BoxCollider>();
    crate->SetLayer(8);
    Panel("P", 6.0f);
    // The crate, centred at 4, is nearer than the canvas at 6: physics and graphic hits are sorted
    // together.
    EXPECT_EQ(Hits(), (std::vector<std::string>{"Crate", "P/Background/Button", "P/Background"}));
    // Only bit 9 is set, so the crate on layer 8 drops out. The canvas has its own raycaster and
    // keeps its hits.
    raycaster->eventMask = 1 << 9;
    EXPECT_EQ(Hits(), (std::vector<std::string>{"P/Background/Button", "P/Background"}));
}

TEST_F(PointerRay, EnterAndExitGoUpToTheAncestorBothTargetsShare) {
    std::vector<std::string> log;
    Recorder::log = &log;
    GameObject* panel = Panel("P", 2.0f);
    GameObject* a = Child(world.FindObject("P/Background"), "A", 0.1f);
    GameObject* b = Child(world.FindObject("P/Background"), "B", 0.1f);
    for (GameObject* go : {panel, world.FindObject("P/Background"), a, b}) {
        go->AddComponent<Recorder>();
    }
    BaseInputModule::HandlePointerExitAndEnter(data, a);
    // The target comes first, then its ancestors up to the root.
    EXPECT_EQ(log, (std::vector<std::string>{"A enter", "Background enter", "P enter"}));
    log.clear();
    BaseInputModule::HandlePointerExitAndEnter(data, a);  // still there: nothing
    BaseInputModule::HandlePointerExitAndEnter(data, b);
    // The log wasn't cleared between the two calls, so this also proves that the repeated target
    // sent nothing. Background and P are shared and stay silent.
    EXPECT_EQ(log, (std::vector<std::string>{"A exit", "B enter"}));
    log.clear();
    BaseInputModule::HandlePointerExitAndEnter(data, nullptr);
    // Exits follow the hovered list, not the hierarchy: Background and P were kept from the first
    // enter, and B was added after them.
    EXPECT_EQ(log, (std::vector<std::string>{"Background exit", "P exit", "B exit"}));
    EXPECT_FALSE(data.pointerEnter);
    EXPECT_TRUE(data.hovered.empty());
}

}  // namespace
}  // namespace engine
