#pragma once

// Shared set-up of the input bridge's tests: a test world, the simulated runtime and a bridge
// whose settings are in place before it wakes, as scene data would put them.

#include <cstdint>
#include <functional>
#include <utility>

#include "core/input/input_bridge.h"
#include "engine/testing/test_world.h"
#include "engine/xr/xr_runtime.h"

namespace Vexa::testing {

using C = engine::InputDeviceCharacteristics;
namespace Usages = engine::FeatureUsages;

// A subscription to a static notice that ends with the scope, so one test's listener never
// hears the next test's bridge.
class Listening {
public:
    Listening(engine::Event<>& event, std::function<void()> handler)
        : event_(event), id_(event.Subscribe(std::move(handler))) {}
    // The bridge's notices: the current world's subscribers.
    Listening(engine::WorldEvent<>& notice, std::function<void()> handler)
        : Listening(notice.In(*engine::World::Current()), std::move(handler)) {}
    ~Listening() { event_.Unsubscribe(id_); }
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;

private:
    engine::Event<>& event_;
    engine::SubscriptionId id_;
};

class BridgeWorld {
public:
    engine::TestWorld world;
    engine::XRRuntime& runtime = engine::XRRuntime::Of(world);

    // Connected at once (as if present when the application started).
    std::uint64_t Connect(engine::XRDeviceDescription d) {
        const std::uint64_t id = runtime.ConnectDevice(std::move(d));
        runtime.ApplyPendingChanges();
        return id;
    }
    std::uint64_t ConnectLeft(std::string name = "Left Controller", std::string maker = "Vexa") {
        return Connect(
            engine::XRDeviceDescription::Controller(C::Left, std::move(name), std::move(maker)));
    }
    std::uint64_t ConnectRight(std::string name = "Right Controller", std::string maker = "Vexa") {
        return Connect(
            engine::XRDeviceDescription::Controller(C::Right, std::move(name), std::move(maker)));
    }

    InputBridge* MakeBridge(const std::function<void(InputBridge&)>& setup = {},
                            const char* object = "Bridge") {
        world.BeginBatch();
        auto* bridge = world.Spawn(object)->AddComponent<InputBridge>();
        if (setup) setup(*bridge);
        world.EndBatch();
        return bridge;
    }

    template <class T>
    void Set(std::uint64_t device, engine::InputFeatureUsage<T> usage, T value) {
        runtime.SetFeatureValue(device, usage, value);
    }
    void Frame(int n = 1) { world.StepFrames(n); }
};

}  // namespace Vexa::testing
