#pragma once

// Shared set-up of the grabbing tests: a world with both controllers and an input bridge, hands
// made of a Grabber and its GrabbablesInTrigger, and a stand-in grabbable that only records what
// the hands ask of it, so the hands' decisions are tested on their own.

#include <string>
#include <vector>

#include "core/grab/grabbable.h"
#include "core/grab/grabbables_in_trigger.h"
#include "core/grab/grabber.h"
#include "core/input/bridge_test_support.h"
#include "engine/core/game_object.h"
#include "engine/physics/sphere_collider.h"

namespace Vexa::testing {

class RecordingGrabbable : public Grabbable {
public:
    std::vector<std::string> calls;
    bool grabbable = true;

    bool IsGrabbable() override { return grabbable && IsActiveAndEnabled(); }
    void GrabItem(Grabber* by) override {
        calls.push_back("grab " + by->Name());
        BeingHeld = true;
        holder = by;
    }
    void DropItem(Grabber* by) override {
        calls.push_back("drop " + by->Name());
        BeingHeld = false;
        holder = nullptr;
        by->DidDrop();
    }
    void GrabRemoteItem(Grabber* by) override { calls.push_back("remote " + by->Name()); }
    void ResetGrabbing() override { calls.push_back("reset"); }
    void AddValidGrabber(Grabber*) override { ++addValid; }
    void RemoveValidGrabber(Grabber* by) override { calls.push_back("invalid " + by->Name()); }

    engine::Ref<Grabber> holder;
    int addValid = 0;
};

class GrabWorld : public BridgeWorld {
public:
    std::uint64_t left = ConnectLeft();
    std::uint64_t right = ConnectRight();
    InputBridge* bridge = MakeBridge([](InputBridge& b) { b.CheckFixedDeltaTime = false; });

    // A hand at `position` with its detection volume (trigger contacts are fed by hand).
    Grabber* MakeHand(ControllerHandSide side, engine::Vector3 position = {},
                      const char* name = nullptr) {
        world.BeginBatch();
        engine::GameObject* go = world.Spawn(name                               ? name
                                             : side == ControllerHandSide::Left ? "LeftHand"
                                                                                : "RightHand");
        go->transform().SetPosition(position);
        go->AddComponent<GrabbablesInTrigger>();
        auto* grabber = go->AddComponent<Grabber>();
        grabber->HandSide = side;
        world.EndBatch();
        return grabber;
    }
    RecordingGrabbable* MakeItem(const char* name, engine::Vector3 position = {}) {
        world.BeginBatch();
        engine::GameObject* go = world.Spawn(name);
        go->transform().SetPosition(position);
        auto* item = go->AddComponent<RecordingGrabbable>();
        world.EndBatch();
        return item;
    }
    // The item's collider stands for it in the volume; a bare key object is enough.
    engine::Collider* Key(RecordingGrabbable* item) {
        if (auto* c = item->GetComponent<engine::Collider>()) return c;
        auto* sphere = item->gameObject().AddComponent<engine::SphereCollider>();
        sphere->SetRadius(0.05f);
        return sphere;
    }
    void Reach(Grabber* hand, RecordingGrabbable* item) {
        hand->GetComponent<GrabbablesInTrigger>()->AddNearbyGrabbable(Key(item), item);
    }
    void Grip(std::uint64_t device, float value) { Set(device, Usages::grip, value); }
    void Trigger(std::uint64_t device, float value) { Set(device, Usages::trigger, value); }
};

}  // namespace Vexa::testing
