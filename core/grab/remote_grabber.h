#pragma once

#include <cstdint>

#include "engine/core/behaviour.h"
#include "engine/core/layers.h"
#include "engine/core/object.h"

namespace engine {
class Collider;
}

namespace Vexa {

class GrabbablesInTrigger;

// How a RemoteGrabber finds distant grabbables.
enum class RemoteGrabCheckType : std::int32_t { Trigger = 0, Raycast = 1, Spherecast = 2 };

// Finds grabbables at a distance for one hand, by its own trigger volume, a ray or a sphere cast
// along its forward direction, and adds them to (or removes them from) the remote collection of
// its hand's GrabbablesInTrigger.
class RemoteGrabber : public engine::Behaviour {
public:
    RemoteGrabCheckType PhysicsCheckType = RemoteGrabCheckType::Trigger;
    // In Trigger mode, turns on the parent volume's line check at the first frame.
    bool TriggerRequiresRaycast = true;
    float RaycastLength = 20.0f;
    float SphereCastLength = 20.0f;
    float SphereCastRadius = 0.05f;
    // Raycast mode only.
    engine::LayerMask RemoteGrabLayers = engine::LayerMask::kEverything;
    engine::Ref<GrabbablesInTrigger> ParentGrabber;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    void ObjectHit(engine::Collider* collider);
    void RemovePreviousHitObject();

    engine::Ref<engine::Collider> lastHit_;
    std::uint64_t lastHitKey_ = 0;
};

}  // namespace Vexa
