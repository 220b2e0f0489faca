/*
 * Copies a device pose from the input bridge to the component's transform. Update fetches a device
 * handle if needed and then writes the pose; the physics step and the before-render callback only
 * write it. The handle decides whether and which parts may be written, while the values themselves
 * come from the bridge.
 */
#include "core/input/tracked_device.h"

#include "core/input/input_bridge.h"
#include "engine/core/transform.h"
#include "engine/scene/type_registry.h"
#include "engine/xr/xr_runtime.h"

namespace Vexa {

namespace Usages = engine::FeatureUsages;

VEXA_ENUM(TrackedDeviceType, {"HMD", 0}, {"LeftController", 1}, {"RightController", 2});

VEXA_COMPONENT(TrackedDevice, engine::Behaviour) {
    type.Field("Device", &TrackedDevice::Device).Doc("", "which device the transform follows");
}

std::string_view EnumName(TrackedDeviceType value) {
    return engine::EnumValueName(value);
}

void TrackedDevice::OnEnable() {
    // The lambda calls the virtual method, so an override in a derived class is the one that runs.
    beforeRenderSub_ =
        engine::XRRuntime::Of(world()).BeforeRender().Subscribe(this, [this] { OnBeforeRender(); });
}

void TrackedDevice::OnDisable() {
    engine::XRRuntime::Of(world()).BeforeRender().Unsubscribe(beforeRenderSub_);
    beforeRenderSub_ = 0;
}

void TrackedDevice::Update() {
    // Comes first so that a device found in this frame also moves the transform in this frame.
    RefreshDeviceStatus();
    UpdateDevice();
}

void TrackedDevice::FixedUpdate() {
    UpdateDevice();
}

void TrackedDevice::OnBeforeRender() {
    UpdateDevice();
}

void TrackedDevice::RefreshDeviceStatus() {
    // A valid handle is kept; after a disconnect the bridge is asked again on each Update until it
    // returns a valid one.
    if (device_.IsValid()) return;
    const InputBridge* bridge = InputBridge::Instance();
    switch (Device) {
        case TrackedDeviceType::HMD:
            device_ = bridge->GetHMD();
            break;
        case TrackedDeviceType::LeftController:
            device_ = bridge->GetLeftController();
            break;
        case TrackedDeviceType::RightController:
            device_ = bridge->GetRightController();
            break;
    }
}

void TrackedDevice::UpdateDevice() {
    // Without a device the last pose stays.
    if (!device_.IsValid()) return;
    const InputBridge* bridge = InputBridge::Instance();
    // For the headset this yields Right, but the value goes unused because both writes below test
    // for HMD first.
    const ControllerHandSide hand = Device == TrackedDeviceType::LeftController
                                        ? ControllerHandSide::Left
                                        : ControllerHandSide::Right;
    engine::Transform& t = transform();
    // Position and rotation are checked separately, so losing one does not freeze the other.
    if (device_.Reports(engine::InputFeature::DevicePosition)) {
        t.SetLocalPosition(Device == TrackedDeviceType::HMD
                               ? bridge->GetHMDLocalPosition()
                               : bridge->GetControllerLocalPosition(hand));
    }
    if (device_.Reports(engine::InputFeature::DeviceRotation)) {
        t.SetLocalRotation(Device == TrackedDeviceType::HMD
                               ? bridge->GetHMDLocalRotation()
                               : bridge->GetControllerLocalRotation(hand));
    }
}

}  // namespace Vexa
