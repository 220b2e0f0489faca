// One frame of the hands' work with 2 hands among 20, 100 and 500 grabbables, all inside both
// hands' detection volumes: the near and remote searches and the closest-candidate bookkeeping
// with empty hands, and the same frame while each hand holds an item.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/grab/grabbable.h"
#include "core/grab/grabbables_in_trigger.h"
#include "core/grab/grabber.h"
#include "core/input/input_bridge.h"
#include "engine/core/world.h"
#include "engine/physics/sphere_collider.h"

namespace {

using namespace engine;
using Vexa::Grabbable;
using Vexa::GrabbablesInTrigger;
using Vexa::Grabber;

// Grabbable as far as the hands ask it, without the grab's own physics.
class BenchGrabbable : public Grabbable {
public:
    bool IsGrabbable() override { return IsActiveAndEnabled(); }
    void GrabItem(Grabber*) override { BeingHeld = true; }
    // Clears the flag before telling the grabber. `by` is dereferenced, so a drop must name the
    // grabber that lets go.
    void DropItem(Grabber* by) override {
        BeingHeld = false;
        by->DidDrop();
    }
    void AddValidGrabber(Grabber*) override {}
    void RemoveValidGrabber(Grabber*) override {}
};

// The world owns the objects and components; the bridge, grabbers and volumes are plain pointers
// into it, valid only while this struct lives. Entry h of `grabbers` and entry h of `volumes`
// belong to the same hand, left first.
struct Hands {
    std::unique_ptr<World> world = std::make_unique<World>(1);
    Vexa::InputBridge* bridge = nullptr;
    std::vector<Grabber*> grabbers;
    std::vector<GrabbablesInTrigger*> volumes;

    explicit Hands(int grabbables) {
        world->MakeCurrent();
        GameObject* rig = world->CreateGameObject("InputBridge");
        bridge = rig->AddComponent<Vexa::InputBridge>();
        bridge->CheckFixedDeltaTime = false;
        for (int h = 0; h < 2; ++h) {
            GameObject* go = world->CreateGameObject(h == 0 ? "LeftHand" : "RightHand");
            go->transform().SetPosition({h == 0 ? -0.2f : 0.2f, 1, 0});
            auto* volume = go->AddComponent<GrabbablesInTrigger>();
            volume->RaycastRemoteGrabbables = true;
            auto* grabber = go->AddComponent<Grabber>();
            grabber->HandSide =
                h == 0 ? Vexa::ControllerHandSide::Left : Vexa::ControllerHandSide::Right;
            grabbers.push_back(grabber);
            volumes.push_back(volume);
        }
        for (int i = 0; i < grabbables; ++i) {
            GameObject* go = world->CreateGameObject("Item");
            // Ten columns 5 cm apart, ten rows 3 cm apart, then a new layer 5 cm further out for
            // each hundred. Item 237 is column 7, row 3, layer 2, so it sits at (0.10, 1.09,
            // 0.20).
            go->transform().SetPosition({static_cast<float>(i % 10) * 0.05f - 0.25f,
                                         1.0f + static_cast<float>(i / 10 % 10) * 0.03f,
                                         0.1f + static_cast<float>(i / 100) * 0.05f});
            auto* collider = go->AddComponent<SphereCollider>();
            collider->SetRadius(0.02f);
            auto* item = go->AddComponent<BenchGrabbable>();
            // One item in five, so 100 of 500.
            item->RemoteGrabbable = i % 5 == 0;
            for (GrabbablesInTrigger* v : volumes) {
                // Entered by hand in both lists of both volumes, whatever the item's
                // RemoteGrabbable flag says, so the load doesn't depend on trigger events or ray
                // hits.
                v->AddNearbyGrabbable(collider, item);
                v->AddValidRemoteGrabbable(collider, item);
            }
        }
        world->Step(1.0f / 72.0f);  // Start on everything
    }
    // Calls the two updates directly instead of stepping the world, which keeps physics and other
    // behaviours out of the timing. Each volume goes before its own grabber, so the grabber runs
    // after that frame's search.
    void Frame() {
        for (std::size_t h = 0; h < grabbers.size(); ++h) {
            volumes[h]->Update();
            grabbers[h]->Update();
        }
    }
};

void BM_GrabDetection(benchmark::State& state) {
    Hands hands(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        hands.Frame();
        benchmark::DoNotOptimize(hands.volumes[0]->ClosestGrabbable.Get());
    }
    // An item is one grabbable seen by one hand: 500 grabbables count as 1000 per frame.
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_GrabDetection)->Arg(20)->Arg(100)->Arg(500);

void BM_GrabHolding(benchmark::State& state) {
    Hands hands(static_cast<int>(state.range(0)));
    hands.bridge->LeftGrip = 1.0f;
    hands.bridge->RightGrip = 1.0f;
    // No Frame() has run yet, so the closest items come from the world step in the constructor.
    for (std::size_t h = 0; h < hands.grabbers.size(); ++h)
        hands.grabbers[h]->GrabGrabbable(hands.volumes[h]->ClosestGrabbable.Get());
    for (auto _ : state) {
        hands.Frame();
        benchmark::DoNotOptimize(hands.grabbers[0]->HeldGrabbable.Get());
    }
    // A hand that let go would have timed the empty-handed search instead, so the run is reported
    // as an error.
    if (!hands.grabbers[0]->HoldingItem() || !hands.grabbers[1]->HoldingItem())
        state.SkipWithError("a hand let go");
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_GrabHolding)->Arg(20)->Arg(100)->Arg(500);

}  // namespace
