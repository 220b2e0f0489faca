/*
 * Translates the XR enums to and from the names that scene data and log lines use, by scanning
 * constant tables from front to back. Lookups by name ignore case and answer nullopt for a name
 * their tables lack, which leaves the reaction to the caller. Features go through two tables: one
 * indexed by the enum value, which also gives the value type, and one of alternative spellings
 * tried after it. Flag sets are printed in table order, so the order of rows is part of the
 * output.
 */
#include "engine/xr/xr_types.h"

#include <array>
#include <cctype>
#include <utility>

#include "engine/core/text.h"
#include "engine/scene/type_registry.h"

namespace engine {

namespace {

// None has no row: HasAll accepts an empty mask for every value, so such a row would print in
// every list. For the same reason the size must equal the number of rows, since a spare element
// would be an empty name with flag 0.
constexpr std::array<std::pair<std::string_view, InputDeviceCharacteristics>, 12> kCharacteristics{{
    {"HeadMounted", InputDeviceCharacteristics::HeadMounted},
    {"Camera", InputDeviceCharacteristics::Camera},
    {"HeldInHand", InputDeviceCharacteristics::HeldInHand},
    {"HandTracking", InputDeviceCharacteristics::HandTracking},
    {"EyeTracking", InputDeviceCharacteristics::EyeTracking},
    {"TrackedDevice", InputDeviceCharacteristics::TrackedDevice},
    {"Controller", InputDeviceCharacteristics::Controller},
    {"TrackingReference", InputDeviceCharacteristics::TrackingReference},
    {"Left", InputDeviceCharacteristics::Left},
    {"Right", InputDeviceCharacteristics::Right},
    {"Simulated", InputDeviceCharacteristics::Simulated},
    {"TrackerDevice", InputDeviceCharacteristics::TrackerDevice},
}};

// A row carries no InputFeature of its own; its position is the key. A row placed out of step with
// the enum still compiles, but hands out the wrong name and type.
struct FeatureEntry {
    std::string_view name;
    FeatureType type;
};

// Indexed by InputFeature.
constexpr std::array<FeatureEntry, kInputFeatureCount> kFeatures{{
    {"primaryButton", FeatureType::Bool},
    {"primaryTouch", FeatureType::Bool},
    {"secondaryButton", FeatureType::Bool},
    {"secondaryTouch", FeatureType::Bool},
    {"menuButton", FeatureType::Bool},
    {"primary2DAxis", FeatureType::Vector2},
    {"primary2DAxisClick", FeatureType::Bool},
    {"primary2DAxisTouch", FeatureType::Bool},
    {"secondary2DAxis", FeatureType::Vector2},
    {"secondary2DAxisClick", FeatureType::Bool},
    {"secondary2DAxisTouch", FeatureType::Bool},
    {"grip", FeatureType::Float},
    {"gripButton", FeatureType::Bool},
    {"trigger", FeatureType::Float},
    {"triggerButton", FeatureType::Bool},
    {"indexTouch", FeatureType::Float},
    {"thumbTouch", FeatureType::Float},
    {"userPresence", FeatureType::Bool},
    {"isTracked", FeatureType::Bool},
    {"devicePosition", FeatureType::Vector3},
    {"deviceRotation", FeatureType::Quaternion},
    {"deviceVelocity", FeatureType::Vector3},
    {"deviceAngularVelocity", FeatureType::Vector3},
}};

// Control names of the generic controller layout, as binding paths spell them.
constexpr std::array<std::pair<std::string_view, InputFeature>, 20> kFeatureAliases{{
    {"thumbstick", InputFeature::Primary2DAxis},
    {"joystick", InputFeature::Primary2DAxis},
    {"thumbstickClicked", InputFeature::Primary2DAxisClick},
    {"thumbstickClick", InputFeature::Primary2DAxisClick},
    {"thumbstickTouched", InputFeature::Primary2DAxisTouch},
    {"touchpad", InputFeature::Secondary2DAxis},
    {"touchpadClicked", InputFeature::Secondary2DAxisClick},
    {"touchpadTouched", InputFeature::Secondary2DAxisTouch},
    {"primaryTouched", InputFeature::PrimaryTouch},
    {"secondaryTouched", InputFeature::SecondaryTouch},
    {"menu", InputFeature::MenuButton},
    {"start", InputFeature::MenuButton},
    {"gripPressed", InputFeature::GripButton},
    {"triggerPressed", InputFeature::TriggerButton},
    {"triggerTouched", InputFeature::IndexTouch},
    {"userPresent", InputFeature::UserPresence},
    {"position", InputFeature::DevicePosition},
    {"rotation", InputFeature::DeviceRotation},
    // The headset's pose is its centre eye's.
    {"centerEyePosition", InputFeature::DevicePosition},
    {"centerEyeRotation", InputFeature::DeviceRotation},
}};

// Unknown is a real row, so reading "Unknown" succeeds and stays distinct from nullopt, the answer
// for an unrecognised name.
constexpr std::array<std::pair<std::string_view, TrackingOriginModeFlags>, 5> kOrigins{{
    {"Unknown", TrackingOriginModeFlags::Unknown},
    {"Device", TrackingOriginModeFlags::Device},
    {"Floor", TrackingOriginModeFlags::Floor},
    {"TrackingReference", TrackingOriginModeFlags::TrackingReference},
    {"Unbounded", TrackingOriginModeFlags::Unbounded},
}};

}  // namespace

// These numbers repeat the values in the enum declaration by hand, so a change there has to be
// made here too.
VEXA_ENUM(TrackingOriginModeFlags, {"Unknown", 0}, {"Device", 1}, {"Floor", 2},
          {"TrackingReference", 4}, {"Unbounded", 8});
VEXA_ENUM(XRNode, {"LeftEye", 0}, {"RightEye", 1}, {"CenterEye", 2}, {"Head", 3}, {"LeftHand", 4},
          {"RightHand", 5}, {"GameController", 6}, {"TrackingReference", 7},
          {"HardwareTracker", 8});

// Compares the whole string with one flag's name, so a list such as "Controller, Left" gives
// nullopt. So does "None", although CharacteristicsToString prints it.
std::optional<InputDeviceCharacteristics> CharacteristicFromName(std::string_view name) {
    for (const auto& [n, flag] : kCharacteristics) {
        if (EqualsIgnoringCase(n, name)) return flag;
    }
    return std::nullopt;
}

// Left | Controller prints as "Controller, Left", because rows are visited in table order. Bits
// without a row are left out, and a value with no known bit prints as "None".
std::string CharacteristicsToString(InputDeviceCharacteristics value) {
    std::string out;
    for (const auto& [n, flag] : kCharacteristics) {
        if (!HasAll(value, flag)) continue;
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out.empty() ? std::string("None") : out;
}

// Views point into a static table that is filled on the first call and then kept. Device | Floor
// is 1 | 2 = 3, so it reads entry 3, "Device, Floor".
std::string_view EnumName(TrackingOriginModeFlags mode) {
    // Every combination of the four flags, spelled once, so the view outlives any log line.
    static const std::array<std::string, 16> names = [] {
        std::array<std::string, 16> out;
        for (std::uint32_t bits = 0; bits < 16; ++bits) {
            for (const auto& [n, flag] : kOrigins) {
                const auto f = static_cast<std::uint32_t>(flag);
                // A zero flag would pass the mask test for every combination, so Unknown is
                // skipped here and entry 0 is named after the loop.
                if (f == 0 || (bits & f) != f) continue;
                if (!out[bits].empty()) out[bits] += ", ";
                out[bits] += n;
            }
            if (bits == 0) out[bits] = "Unknown";
        }
        return out;
    }();
    const auto bits = static_cast<std::uint32_t>(mode);
    // Values of 16 and up carry bits outside the four flags and have no entry, so they print as
    // "Unknown".
    return bits < names.size() ? std::string_view(names[bits]) : std::string_view("Unknown");
}

// Takes a single name; the combined form that EnumName prints, such as "Device, Floor", gives
// nullopt.
std::optional<TrackingOriginModeFlags> TrackingOriginFromName(std::string_view name) {
    for (const auto& [n, flag] : kOrigins) {
        if (EqualsIgnoringCase(n, name)) return flag;
    }
    return std::nullopt;
}

// Indexes without a range check, as FeatureName does, so the feature must be below
// InputFeature::Count.
FeatureType TypeOf(InputFeature feature) {
    return kFeatures[static_cast<std::size_t>(feature)].type;
}

std::string_view FeatureName(InputFeature feature) {
    return kFeatures[static_cast<std::size_t>(feature)].name;
}

// Usage names are tried before aliases, so an alias can never hide one. Several aliases may share
// a feature: "joystick" and "thumbstick" both give Primary2DAxis, which FeatureName spells
// "primary2DAxis".
std::optional<InputFeature> FeatureFromName(std::string_view name) {
    for (int i = 0; i < kInputFeatureCount; ++i) {
        if (EqualsIgnoringCase(kFeatures[static_cast<std::size_t>(i)].name, name))
            return static_cast<InputFeature>(i);
    }
    for (const auto& [alias, feature] : kFeatureAliases) {
        if (EqualsIgnoringCase(alias, name)) return feature;
    }
    return std::nullopt;
}

}  // namespace engine
