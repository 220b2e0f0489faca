// What pointing at UI costs: one pointer raycast through a canvas of many buttons, and through
// many canvases stacked along the ray.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/raycasters.h"
#include "engine/ui/rect_transform.h"

namespace {

struct Pointing {
    engine::World world;
    engine::Camera* camera = nullptr;
    engine::EventSystem* events = nullptr;
    engine::PointerEventData data;
    std::vector<engine::RaycastResult> results;

    Pointing() {
        world.MakeCurrent();
        camera = world.CreateGameObject("Eye")->AddComponent<engine::Camera>();
        events = world.CreateGameObject("EventSystem")->AddComponent<engine::EventSystem>();
        data.position = camera->pixelRect.Center();
    }
    engine::GameObject* Canvas(float z) {
        engine::GameObject* root = world.CreateGameObject("Canvas");
        root->transform().SetPosition({0, 0, z});
        root->AddComponent<engine::Canvas>()->SetWorldCamera(camera);
        root->AddComponent<engine::GraphicRaycaster>();
        return root;
    }
    // A 0.1 m button with an image, at (x, 0) on the canvas.
    void Button(engine::GameObject* canvas, float x) {
        engine::GameObject* go = world.CreateGameObject("Button");
        go->transform().SetParent(&canvas->transform(), false);
        go->transform().SetLocalPosition({x, 0, 0});
        go->AddComponent<engine::RectTransform>()->SetSizeDelta({0.1f, 0.1f});
        go->AddComponent<engine::Image>();
        go->AddComponent<engine::Button>();
    }
};

// `count` buttons in a row on one canvas, the pointer on the first.
void BM_RaycastButtons(benchmark::State& state) {
    Pointing p;
    engine::GameObject* canvas = p.Canvas(2.0f);
    for (int i = 0; i < state.range(0); ++i) p.Button(canvas, 0.12f * static_cast<float>(i));
    for (auto _ : state) {
        p.events->RaycastAll(p.data, p.results);
        benchmark::DoNotOptimize(p.results.data());
    }
}
BENCHMARK(BM_RaycastButtons)->Arg(8)->Arg(32)->Arg(128);

// `count` canvases one behind the other, each with a button under the pointer.
void BM_RaycastCanvases(benchmark::State& state) {
    Pointing p;
    for (int i = 0; i < state.range(0); ++i) p.Button(p.Canvas(1.0f + 0.1f * i), 0.0f);
    for (auto _ : state) {
        p.events->RaycastAll(p.data, p.results);
        benchmark::DoNotOptimize(p.results.data());
    }
}
BENCHMARK(BM_RaycastCanvases)->Arg(8)->Arg(32)->Arg(128);

}  // namespace
