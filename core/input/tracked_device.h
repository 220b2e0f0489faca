#pragma once

#include <cstdint>

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/xr/input_device.h"

namespace Vexa {

enum class TrackedDeviceType : std::int32_t { HMD = 0, LeftController = 1, RightController = 2 };

// Makes its transform follow the headset or one controller in the local space of its parent (the
// rig's tracking space). The pose is refreshed every frame, every physics step and just before
// rendering, so that rendered and simulated objects both see the freshest pose.
class TrackedDevice : public engine::Behaviour {
public:
    TrackedDeviceType Device = TrackedDeviceType::HMD;

    void Update() override;
    // Writes the bridge's pose of the device while the stored device is valid. A device that is
    // connected but reports no position or rotation this frame (tracking lost) leaves that part
    // of the pose where it was, rather than snapping to the origin or a degenerate rotation.
    virtual void UpdateDevice();
    void OnDisable() override;
    virtual void OnBeforeRender();
    // Fetches the device again from the input bridge while the stored one is invalid.
    virtual void RefreshDeviceStatus();
    void OnEnable() override;
    void FixedUpdate() override;

private:
    engine::InputDevice device_;
    engine::SubscriptionId beforeRenderSub_ = 0;
};

std::string_view EnumName(TrackedDeviceType value);

}  // namespace Vexa
