#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/world.h"
#include "engine/xr/input_device.h"
#include "engine/xr/xr_types.h"

namespace engine {

class XRRuntime;

// A device as it will connect: identity, kind, which features it reports and its haptics.
struct XRDeviceDescription {
    std::string name;
    std::string manufacturer;
    std::string serialNumber;
    InputDeviceCharacteristics characteristics = InputDeviceCharacteristics::TrackedDevice;
    FeatureMask reported = kAllFeatures;
    HapticCapabilities haptics;

    // A headset: presence sensor and pose, no buttons, no haptics.
    static XRDeviceDescription Headset(std::string name = "Simulated Headset",
                                       std::string manufacturer = "Vexa");
    // A hand controller on `side` (Left or Right): every button, axis and touch, a pose, and one
    // impulse channel.
    static XRDeviceDescription Controller(InputDeviceCharacteristics side,
                                          std::string name = "Simulated Controller",
                                          std::string manufacturer = "Vexa");
    // A body-worn tracker (feet, waist): pose only; `side` may be None.
    static XRDeviceDescription Tracker(InputDeviceCharacteristics side,
                                       std::string name = "Simulated Tracker",
                                       std::string manufacturer = "Vexa");

    XRDeviceDescription& Unreport(InputFeature feature) {
        reported &= ~FeatureBit(feature);
        return *this;
    }
};

// One haptic pulse as a device received it.
struct HapticImpulse {
    std::uint64_t device = 0;
    std::string_view deviceName;  // held by the runtime for its whole life
    std::uint32_t channel = 0;
    float amplitude = 0.0f;
    float duration = 0.0f;
    std::int64_t frame = 0;
    float time = 0.0f;
};

// One call of TrySetTrackingOriginMode and its answer.
struct TrackingOriginRequest {
    TrackingOriginModeFlags mode = TrackingOriginModeFlags::Unknown;
    bool accepted = false;
    std::int64_t frame = 0;
};

struct XRInputSubsystemDescription {
    std::string id = "Simulated Input";
    TrackingOriginModeFlags supportedModes =
        TrackingOriginModeFlags::Device | TrackingOriginModeFlags::Floor;
    // Running from this frame on (0: before the first frame); nullopt: never starts.
    std::optional<std::int64_t> runningFromFrame = 0;
    // Whether a request for a supported mode on a running subsystem succeeds.
    bool acceptsRequests = true;
};

// The tracking side of the runtime: which origin modes it offers and which one is in use.
class XRInputSubsystem {
public:
    XRInputSubsystem(const World& world, XRInputSubsystemDescription description);

    const std::string& Id() const { return description_.id; }
    bool Running() const;
    TrackingOriginModeFlags SupportedTrackingOriginModes() const {
        return description_.supportedModes;
    }
    TrackingOriginModeFlags GetTrackingOriginMode() const { return mode_; }
    // Succeeds for one supported mode on a running subsystem that accepts requests. Every call is
    // recorded.
    bool TrySetTrackingOriginMode(TrackingOriginModeFlags mode);
    const std::vector<TrackingOriginRequest>& Requests() const { return requests_; }

    void SetRunningFromFrame(std::optional<std::int64_t> frame) {
        description_.runningFromFrame = frame;
    }
    void SetAcceptsRequests(bool accepts) { description_.acceptsRequests = accepts; }
    void Stop() { stopped_ = true; }
    bool Stopped() const { return stopped_; }

private:
    const World& world_;
    XRInputSubsystemDescription description_;
    TrackingOriginModeFlags mode_ = TrackingOriginModeFlags::Unknown;
    std::vector<TrackingOriginRequest> requests_;
    bool stopped_ = false;
};

// The plug-in that brought the runtime up; the application stops and deinitialises it on quit.
class XRLoader {
public:
    XRLoader(XRRuntime& runtime, std::string name) : runtime_(runtime), name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    bool Initialized() const { return initialized_; }
    // Stops every input subsystem.
    void StopSubsystems();
    // The loader is no longer active afterwards.
    void Deinitialize();
    // "StopSubsystems" and "Deinitialize", in the order they were called.
    const std::vector<std::string>& Calls() const { return calls_; }

private:
    XRRuntime& runtime_;
    std::string name_;
    std::vector<std::string> calls_;
    bool initialized_ = true;
};

// The simulated XR runtime of one world: the stand-in for the headset's runtime. Tests, input
// scripts and the runner drive it (connect devices, set feature values and poses); game code
// reads it through InputDevice handles.
//
// Timing: connects, disconnects and reconfigurations are queued and take effect at the next frame
// start, where their notices are raised; feature values written now are read from the next frame
// start on. Poses are sampled at frame start and again before rendering.
class XRRuntime final : public WorldSystem {
public:
    static constexpr int kOrder = -100;  // first among the input systems

    explicit XRRuntime(World& world);
    ~XRRuntime() override;
    static XRRuntime& Of(World& world) { return world.System<XRRuntime>(); }

    int Order() const override { return kOrder; }
    void OnFrameStart() override;
    void OnBeforeRender() override;

    // --- driving devices ---
    // Returns the new device's id; it connects at the next frame start (or ApplyPendingChanges).
    std::uint64_t ConnectDevice(XRDeviceDescription description);
    void DisconnectDevice(std::uint64_t id);
    // Replaces identity, kind, reported features and haptics; raises the configuration notice.
    void ReconfigureDevice(std::uint64_t id, XRDeviceDescription description);
    // Applies queued connects, disconnects and reconfigurations now and samples the devices:
    // for setting up a world before its first frame.
    void ApplyPendingChanges();
    // Write the hardware's current value; false for an unknown id.
    bool SetFeatureValue(std::uint64_t id, InputFeatureUsage<bool> usage, bool value);
    bool SetFeatureValue(std::uint64_t id, InputFeatureUsage<float> usage, float value);
    bool SetFeatureValue(std::uint64_t id, InputFeatureUsage<Vector2> usage, Vector2 value);
    bool SetFeatureValue(std::uint64_t id, InputFeatureUsage<Vector3> usage, Vector3 value);
    bool SetFeatureValue(std::uint64_t id, InputFeatureUsage<Quaternion> usage, Quaternion value);
    bool SetPose(std::uint64_t id, const Vector3& position, const Quaternion& rotation);
    // A handle on a device by id (invalid until it connected, and after it disconnected).
    InputDevice Device(std::uint64_t id) const;

    // --- reading devices ---
    // Connected devices in connection order.
    void GetDevices(std::vector<InputDevice>& out) const;
    void GetDevicesWithCharacteristics(InputDeviceCharacteristics mask,
                                       std::vector<InputDevice>& out) const;
    // The first connected device at the node, or an invalid device.
    InputDevice GetDeviceAtXRNode(XRNode node) const;
    // The first connected device carrying every flag of `mask` that reports `feature`.
    InputDevice FindDevice(InputDeviceCharacteristics mask, InputFeature feature) const;
    int DeviceCount() const { return static_cast<int>(connected_.size()); }

    Event<InputDevice>& DeviceConnected() { return connectedEvent_; }
    Event<InputDevice>& DeviceDisconnected() { return disconnectedEvent_; }
    Event<InputDevice>& DeviceConfigChanged() { return configChangedEvent_; }

    // --- haptics ---
    // The most recent pulses, oldest first: at most kImpulseRecordLimit. A controller that
    // vibrates every frame for an hour keeps the record at that size, and recording a pulse
    // allocates nothing once the record has its room and the device's name has been seen.
    static constexpr std::size_t kImpulseRecordLimit = 4096;
    std::span<const HapticImpulse> Impulses() const { return {impulses_.data(), impulseCount_}; }
    void ClearImpulses() { impulseCount_ = 0; }

    // --- display and session ---
    // The name of the loaded XR device (plug-in), empty when none is loaded.
    const std::string& LoadedDeviceName() const { return loadedDeviceName_; }
    void SetLoadedDeviceName(std::string name) { loadedDeviceName_ = std::move(name); }
    bool IsDeviceActive() const { return deviceActive_; }
    void SetDeviceActive(bool active) { deviceActive_ = active; }
    // Frames per second of the headset's display; 0 when it does not report one.
    float RefreshRate() const { return refreshRate_; }
    void SetRefreshRate(float hz) { refreshRate_ = hz; }

    // --- subsystems and loader ---
    XRInputSubsystem& AddInputSubsystem(XRInputSubsystemDescription description = {});
    // Shared, so a routine that waits on one keeps it alive even if the list is cleared.
    const std::vector<std::shared_ptr<XRInputSubsystem>>& InputSubsystems() const {
        return subsystems_;
    }
    void ClearInputSubsystems() { subsystems_.clear(); }
    XRLoader& SetLoader(std::string name);
    void RemoveLoader() { loader_.reset(); }
    // The loader, initialised or not; nullptr when there is none.
    XRLoader* Loader() const { return loader_.get(); }
    // The loader while it is initialised, else nullptr.
    XRLoader* ActiveLoader() const {
        return loader_ && loader_->Initialized() ? loader_.get() : nullptr;
    }

    // Raised before rendering, right after the poses were sampled again.
    Event<>& BeforeRender() { return beforeRenderEvent_; }

private:
    friend class InputDevice;
    enum class ChangeKind { Connect, Disconnect, Reconfigure };
    struct Change {
        ChangeKind kind;
        std::shared_ptr<detail::XRDeviceRecord> record;
        XRDeviceDescription description;
    };

    detail::XRDeviceRecord* Find(std::uint64_t id) const;
    bool SetSlot(std::uint64_t id, InputFeature feature, const detail::FeatureSlot& slot);
    void Sample(bool posesOnly);
    void RecordImpulse(const detail::XRDeviceRecord& device, std::uint32_t channel, float amplitude,
                       float duration);
    static void Describe(detail::XRDeviceRecord& record, const XRDeviceDescription& description);

    std::vector<std::shared_ptr<detail::XRDeviceRecord>> all_;        // every device ever made
    std::vector<std::shared_ptr<detail::XRDeviceRecord>> connected_;  // in connection order
    std::vector<Change> pending_;
    std::vector<HapticImpulse> impulses_;  // slots past impulseCount_ keep their storage
    std::size_t impulseCount_ = 0;
    std::vector<std::unique_ptr<const std::string>> impulseNames_;  // each name pulsed so far
    std::vector<std::shared_ptr<XRInputSubsystem>> subsystems_;
    std::unique_ptr<XRLoader> loader_;
    Event<InputDevice> connectedEvent_;
    Event<InputDevice> disconnectedEvent_;
    Event<InputDevice> configChangedEvent_;
    Event<> beforeRenderEvent_;
    std::string loadedDeviceName_;
    float refreshRate_ = 0.0f;
    std::uint64_t nextId_ = 0;
    bool deviceActive_ = false;
};

// The current world's runtime, in the familiar static style.
struct InputDevices {
    static void GetDevices(std::vector<InputDevice>& out);
    static void GetDevicesWithCharacteristics(InputDeviceCharacteristics mask,
                                              std::vector<InputDevice>& out);
    static InputDevice GetDeviceAtXRNode(XRNode node);
};

}  // namespace engine
