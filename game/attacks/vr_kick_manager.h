#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/transform.h"

namespace Vexa {

class VRKickManager : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> leftTrackerCube;
    engine::Ref<engine::Transform> rightTrackerCube;

    bool IsTrackingAvailable() const { return isTrackingAvailable; }

    void Update() override;

private:
    bool isTrackingAvailable = false;
};

}  // namespace Vexa
