#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/math/math.h"
#include "engine/xr/xr_types.h"

namespace engine {

class XRRuntime;

namespace detail {

// One feature's value, wide enough for every feature type.
struct FeatureSlot {
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// The runtime's record of one device. Handles share it, so a handle stays safe to read after the
// device disconnected or its world went away: it then reads as invalid.
struct XRDeviceRecord {
    XRDeviceRecord();
    std::uint64_t id = 0;
    std::string name;
    std::string manufacturer;
    std::string serialNumber;
    InputDeviceCharacteristics characteristics = InputDeviceCharacteristics::None;
    FeatureMask reported = 0;
    HapticCapabilities haptics;
    // What the hardware reports right now (tests and scripts write here) and what this frame
    // reads (copied at frame start, poses again before rendering).
    std::array<FeatureSlot, kInputFeatureCount> live{};
    std::array<FeatureSlot, kInputFeatureCount> sampled{};
    bool connected = false;
    XRRuntime* runtime = nullptr;  // cleared when the runtime goes
};

}  // namespace detail

// A handle on one tracked device. The default handle, and a handle whose device disconnected,
// is invalid: every read fails and yields the type's default, haptics are refused.
class InputDevice {
public:
    InputDevice() = default;

    bool IsValid() const { return record_ && record_->connected && record_->runtime; }
    // Identity stays readable after a disconnect, so a disconnect notice can say what went.
    std::string_view Name() const;
    std::string_view Manufacturer() const;
    std::string_view SerialNumber() const;
    InputDeviceCharacteristics Characteristics() const;
    std::uint64_t Id() const { return record_ ? record_->id : 0; }

    // This frame's value of a feature; false (and the default) when the device is invalid or
    // does not report the feature.
    bool TryGetFeatureValue(InputFeatureUsage<bool> usage, bool& value) const;
    bool TryGetFeatureValue(InputFeatureUsage<float> usage, float& value) const;
    bool TryGetFeatureValue(InputFeatureUsage<Vector2> usage, Vector2& value) const;
    bool TryGetFeatureValue(InputFeatureUsage<Vector3> usage, Vector3& value) const;
    bool TryGetFeatureValue(InputFeatureUsage<Quaternion> usage, Quaternion& value) const;
    bool Reports(InputFeature feature) const;

    bool TryGetHapticCapabilities(HapticCapabilities& capabilities) const;
    // One pulse: amplitude is limited to 0..1, duration in seconds. Refused (false) on an invalid
    // device, one without impulse support, or a channel it does not have.
    bool SendHapticImpulse(std::uint32_t channel, float amplitude, float duration = 1.0f) const;

    // Same device (two invalid default handles are equal).
    bool operator==(const InputDevice& other) const { return record_ == other.record_; }

private:
    friend class XRRuntime;
    explicit InputDevice(std::shared_ptr<detail::XRDeviceRecord> record)
        : record_(std::move(record)) {}
    const detail::FeatureSlot* Slot(InputFeature feature) const;

    std::shared_ptr<detail::XRDeviceRecord> record_;
};

}  // namespace engine
