#include "engine/xr/input_device.h"

#include "engine/xr/xr_runtime.h"

namespace engine {

namespace detail {

XRDeviceRecord::XRDeviceRecord() {
    // A rotation that was never written must read as "no rotation", not as a null quaternion.
    const auto rotation = static_cast<std::size_t>(InputFeature::DeviceRotation);
    live[rotation].v[3] = 1.0f;
    sampled[rotation].v[3] = 1.0f;
}

}  // namespace detail

std::string_view InputDevice::Name() const {
    return record_ ? std::string_view(record_->name) : std::string_view();
}

std::string_view InputDevice::Manufacturer() const {
    return record_ ? std::string_view(record_->manufacturer) : std::string_view();
}

std::string_view InputDevice::SerialNumber() const {
    return record_ ? std::string_view(record_->serialNumber) : std::string_view();
}

InputDeviceCharacteristics InputDevice::Characteristics() const {
    return record_ ? record_->characteristics : InputDeviceCharacteristics::None;
}

bool InputDevice::Reports(InputFeature feature) const {
    return IsValid() && (record_->reported & FeatureBit(feature)) != 0;
}

const detail::FeatureSlot* InputDevice::Slot(InputFeature feature) const {
    if (!Reports(feature)) return nullptr;
    return &record_->sampled[static_cast<std::size_t>(feature)];
}

bool InputDevice::TryGetFeatureValue(InputFeatureUsage<bool> usage, bool& value) const {
    const detail::FeatureSlot* s = Slot(usage.feature);
    value = s && s->v[0] != 0.0f;
    return s != nullptr;
}

bool InputDevice::TryGetFeatureValue(InputFeatureUsage<float> usage, float& value) const {
    const detail::FeatureSlot* s = Slot(usage.feature);
    value = s ? s->v[0] : 0.0f;
    return s != nullptr;
}

bool InputDevice::TryGetFeatureValue(InputFeatureUsage<Vector2> usage, Vector2& value) const {
    const detail::FeatureSlot* s = Slot(usage.feature);
    value = s ? Vector2{s->v[0], s->v[1]} : Vector2{};
    return s != nullptr;
}

bool InputDevice::TryGetFeatureValue(InputFeatureUsage<Vector3> usage, Vector3& value) const {
    const detail::FeatureSlot* s = Slot(usage.feature);
    value = s ? Vector3{s->v[0], s->v[1], s->v[2]} : Vector3{};
    return s != nullptr;
}

bool InputDevice::TryGetFeatureValue(InputFeatureUsage<Quaternion> usage, Quaternion& value) const {
    const detail::FeatureSlot* s = Slot(usage.feature);
    value = s ? Quaternion{s->v[0], s->v[1], s->v[2], s->v[3]} : Quaternion::identity;
    return s != nullptr;
}

bool InputDevice::TryGetHapticCapabilities(HapticCapabilities& capabilities) const {
    capabilities = IsValid() ? record_->haptics : HapticCapabilities{};
    return IsValid();
}

bool InputDevice::SendHapticImpulse(std::uint32_t channel, float amplitude, float duration) const {
    if (!IsValid() || !record_->haptics.supportsImpulse || channel >= record_->haptics.numChannels)
        return false;
    record_->runtime->RecordImpulse(*record_, channel, Mathf::Clamp01(amplitude),
                                    Mathf::Max(0.0f, duration));
    return true;
}

}  // namespace engine
