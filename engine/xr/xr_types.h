#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/math/math.h"

namespace engine {

// What kind of device a tracked device is. A device carries several flags at once (a left hand
// controller is Left | Controller | HeldInHand | TrackedDevice); masks match devices that carry
// every flag of the mask.
enum class InputDeviceCharacteristics : std::uint32_t {
    None = 0,
    HeadMounted = 1u << 0,
    Camera = 1u << 1,
    HeldInHand = 1u << 2,
    HandTracking = 1u << 3,
    EyeTracking = 1u << 4,
    TrackedDevice = 1u << 5,
    Controller = 1u << 6,
    TrackingReference = 1u << 7,
    Left = 1u << 8,
    Right = 1u << 9,
    Simulated = 1u << 10,
    TrackerDevice = 1u << 11,  // body-worn trackers (feet, waist)
};

constexpr InputDeviceCharacteristics operator|(InputDeviceCharacteristics a,
                                               InputDeviceCharacteristics b) {
    return static_cast<InputDeviceCharacteristics>(static_cast<std::uint32_t>(a) |
                                                   static_cast<std::uint32_t>(b));
}
constexpr InputDeviceCharacteristics operator&(InputDeviceCharacteristics a,
                                               InputDeviceCharacteristics b) {
    return static_cast<InputDeviceCharacteristics>(static_cast<std::uint32_t>(a) &
                                                   static_cast<std::uint32_t>(b));
}
constexpr InputDeviceCharacteristics& operator|=(InputDeviceCharacteristics& a,
                                                 InputDeviceCharacteristics b) {
    return a = a | b;
}
// Whether `value` carries every flag of `mask` (an empty mask matches everything).
constexpr bool HasAll(InputDeviceCharacteristics value, InputDeviceCharacteristics mask) {
    return (value & mask) == mask;
}
// One flag by name ("HeadMounted", "Left", ...; case-insensitive).
std::optional<InputDeviceCharacteristics> CharacteristicFromName(std::string_view name);
std::string CharacteristicsToString(InputDeviceCharacteristics value);

// Places on the body the runtime can answer for with one device.
enum class XRNode {
    LeftEye = 0,
    RightEye = 1,
    CenterEye = 2,
    Head = 3,
    LeftHand = 4,
    RightHand = 5,
    GameController = 6,
    TrackingReference = 7,
    HardwareTracker = 8,
};

// The space in which poses are reported. Flags, so a subsystem can list all it supports.
enum class TrackingOriginModeFlags : std::uint32_t {
    Unknown = 0,
    Device = 1,
    Floor = 2,
    TrackingReference = 4,
    Unbounded = 8,
};
constexpr TrackingOriginModeFlags operator|(TrackingOriginModeFlags a, TrackingOriginModeFlags b) {
    return static_cast<TrackingOriginModeFlags>(static_cast<std::uint32_t>(a) |
                                                static_cast<std::uint32_t>(b));
}
constexpr TrackingOriginModeFlags operator&(TrackingOriginModeFlags a, TrackingOriginModeFlags b) {
    return static_cast<TrackingOriginModeFlags>(static_cast<std::uint32_t>(a) &
                                                static_cast<std::uint32_t>(b));
}
// The name log lines print ("Floor"); combined flags print as "Device, Floor".
std::string_view EnumName(TrackingOriginModeFlags mode);
std::optional<TrackingOriginModeFlags> TrackingOriginFromName(std::string_view name);

// Everything a simulated device can report. Each device reports a subset; reading one it does
// not report fails.
enum class InputFeature : std::uint8_t {
    PrimaryButton,
    PrimaryTouch,
    SecondaryButton,
    SecondaryTouch,
    MenuButton,
    Primary2DAxis,
    Primary2DAxisClick,
    Primary2DAxisTouch,
    Secondary2DAxis,
    Secondary2DAxisClick,
    Secondary2DAxisTouch,
    Grip,
    GripButton,
    Trigger,
    TriggerButton,
    IndexTouch,
    ThumbTouch,
    UserPresence,
    IsTracked,
    DevicePosition,
    DeviceRotation,
    DeviceVelocity,
    DeviceAngularVelocity,
    Count,
};
inline constexpr int kInputFeatureCount = static_cast<int>(InputFeature::Count);

enum class FeatureType : std::uint8_t { Bool, Float, Vector2, Vector3, Quaternion };

FeatureType TypeOf(InputFeature feature);
// The usage name as data spells it ("primaryButton", "grip", "devicePosition").
std::string_view FeatureName(InputFeature feature);
// A usage by its name, case-insensitive, with the control names of the controller layout as
// aliases ("thumbstick", "triggerPressed", "menu", ...).
std::optional<InputFeature> FeatureFromName(std::string_view name);
// Position, rotation and velocities: refreshed again before rendering.
constexpr bool IsPoseFeature(InputFeature f) {
    return f == InputFeature::DevicePosition || f == InputFeature::DeviceRotation ||
           f == InputFeature::DeviceVelocity || f == InputFeature::DeviceAngularVelocity;
}

using FeatureMask = std::uint32_t;
static_assert(kInputFeatureCount <= 32);
constexpr FeatureMask FeatureBit(InputFeature f) {
    return 1u << static_cast<unsigned>(f);
}
inline constexpr FeatureMask kAllFeatures = (1u << kInputFeatureCount) - 1u;

// A typed handle on a feature, so a read cannot ask a button for a vector.
template <class T>
struct InputFeatureUsage {
    InputFeature feature;
};

namespace FeatureUsages {
inline constexpr InputFeatureUsage<bool> primaryButton{InputFeature::PrimaryButton};
inline constexpr InputFeatureUsage<bool> primaryTouch{InputFeature::PrimaryTouch};
inline constexpr InputFeatureUsage<bool> secondaryButton{InputFeature::SecondaryButton};
inline constexpr InputFeatureUsage<bool> secondaryTouch{InputFeature::SecondaryTouch};
inline constexpr InputFeatureUsage<bool> menuButton{InputFeature::MenuButton};
inline constexpr InputFeatureUsage<Vector2> primary2DAxis{InputFeature::Primary2DAxis};
inline constexpr InputFeatureUsage<bool> primary2DAxisClick{InputFeature::Primary2DAxisClick};
inline constexpr InputFeatureUsage<bool> primary2DAxisTouch{InputFeature::Primary2DAxisTouch};
inline constexpr InputFeatureUsage<Vector2> secondary2DAxis{InputFeature::Secondary2DAxis};
inline constexpr InputFeatureUsage<bool> secondary2DAxisClick{InputFeature::Secondary2DAxisClick};
inline constexpr InputFeatureUsage<bool> secondary2DAxisTouch{InputFeature::Secondary2DAxisTouch};
inline constexpr InputFeatureUsage<float> grip{InputFeature::Grip};
inline constexpr InputFeatureUsage<bool> gripButton{InputFeature::GripButton};
inline constexpr InputFeatureUsage<float> trigger{InputFeature::Trigger};
inline constexpr InputFeatureUsage<bool> triggerButton{InputFeature::TriggerButton};
inline constexpr InputFeatureUsage<float> indexTouch{InputFeature::IndexTouch};
inline constexpr InputFeatureUsage<float> thumbTouch{InputFeature::ThumbTouch};
inline constexpr InputFeatureUsage<bool> userPresence{InputFeature::UserPresence};
inline constexpr InputFeatureUsage<bool> isTracked{InputFeature::IsTracked};
inline constexpr InputFeatureUsage<Vector3> devicePosition{InputFeature::DevicePosition};
inline constexpr InputFeatureUsage<Quaternion> deviceRotation{InputFeature::DeviceRotation};
inline constexpr InputFeatureUsage<Vector3> deviceVelocity{InputFeature::DeviceVelocity};
inline constexpr InputFeatureUsage<Vector3> deviceAngularVelocity{
    InputFeature::DeviceAngularVelocity};
}  // namespace FeatureUsages

// What a device's haptics can do.
struct HapticCapabilities {
    std::uint32_t numChannels = 0;
    bool supportsImpulse = false;
    bool supportsBuffer = false;
};

}  // namespace engine
