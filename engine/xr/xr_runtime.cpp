#include "engine/xr/xr_runtime.h"

#include <algorithm>

namespace engine {

namespace {

using C = InputDeviceCharacteristics;

constexpr FeatureMask kPoseFeatures =
    FeatureBit(InputFeature::IsTracked) | FeatureBit(InputFeature::DevicePosition) |
    FeatureBit(InputFeature::DeviceRotation) | FeatureBit(InputFeature::DeviceVelocity) |
    FeatureBit(InputFeature::DeviceAngularVelocity);

bool SingleFlag(TrackingOriginModeFlags mode) {
    const auto bits = static_cast<std::uint32_t>(mode);
    return bits != 0 && (bits & (bits - 1)) == 0;
}

bool AtNode(InputDeviceCharacteristics c, XRNode node) {
    switch (node) {
        case XRNode::LeftEye:
        case XRNode::RightEye:
        case XRNode::CenterEye:
        case XRNode::Head:
            return HasAll(c, C::HeadMounted);
        case XRNode::LeftHand:
            return HasAll(c, C::Left | C::HeldInHand);
        case XRNode::RightHand:
            return HasAll(c, C::Right | C::HeldInHand);
        case XRNode::GameController:
            return HasAll(c, C::Controller) && !HasAll(c, C::HeldInHand);
        case XRNode::TrackingReference:
            return HasAll(c, C::TrackingReference);
        case XRNode::HardwareTracker:
            return HasAll(c, C::TrackerDevice);
    }
    return false;
}

detail::FeatureSlot SlotOf(float a, float b = 0.0f, float c = 0.0f, float d = 0.0f) {
    detail::FeatureSlot s;
    s.v[0] = a;
    s.v[1] = b;
    s.v[2] = c;
    s.v[3] = d;
    return s;
}

}  // namespace

// --- descriptions -----------------------------------------------------------------------------

XRDeviceDescription XRDeviceDescription::Headset(std::string name, std::string manufacturer) {
    XRDeviceDescription d;
    d.name = std::move(name);
    d.manufacturer = std::move(manufacturer);
    d.characteristics = C::HeadMounted | C::TrackedDevice;
    d.reported = kPoseFeatures | FeatureBit(InputFeature::UserPresence);
    return d;
}

XRDeviceDescription XRDeviceDescription::Controller(InputDeviceCharacteristics side,
                                                    std::string name, std::string manufacturer) {
    XRDeviceDescription d;
    d.name = std::move(name);
    d.manufacturer = std::move(manufacturer);
    d.characteristics = side | C::Controller | C::HeldInHand | C::TrackedDevice;
    d.reported = kAllFeatures & ~FeatureBit(InputFeature::UserPresence);
    d.haptics = HapticCapabilities{1, true, false};
    return d;
}

XRDeviceDescription XRDeviceDescription::Tracker(InputDeviceCharacteristics side, std::string name,
                                                 std::string manufacturer) {
    XRDeviceDescription d;
    d.name = std::move(name);
    d.manufacturer = std::move(manufacturer);
    d.characteristics = side | C::TrackerDevice | C::TrackedDevice;
    d.reported = kPoseFeatures;
    return d;
}

// --- subsystems and loader --------------------------------------------------------------------

XRInputSubsystem::XRInputSubsystem(const World& world, XRInputSubsystemDescription description)
    : world_(world), description_(std::move(description)) {}

bool XRInputSubsystem::Running() const {
    return !stopped_ && description_.runningFromFrame &&
           world_.Clock().frameCount >= *description_.runningFromFrame;
}

bool XRInputSubsystem::TrySetTrackingOriginMode(TrackingOriginModeFlags mode) {
    const bool accepted = Running() && description_.acceptsRequests && SingleFlag(mode) &&
                          (description_.supportedModes & mode) == mode;
    if (accepted) mode_ = mode;
    requests_.push_back({mode, accepted, world_.Clock().frameCount});
    return accepted;
}

void XRLoader::StopSubsystems() {
    calls_.emplace_back("StopSubsystems");
    for (const auto& s : runtime_.InputSubsystems()) s->Stop();
}

void XRLoader::Deinitialize() {
    calls_.emplace_back("Deinitialize");
    initialized_ = false;
}

// --- runtime ----------------------------------------------------------------------------------

XRRuntime::XRRuntime(World& world) : WorldSystem(world) {}

XRRuntime::~XRRuntime() {
    // Handles outlive the runtime (components hold them until their own teardown); they must read
    // as invalid from here on rather than reach back into a freed runtime.
    for (auto& record : all_) {
        record->connected = false;
        record->runtime = nullptr;
    }
}

void XRRuntime::OnFrameStart() {
    ApplyPendingChanges();
}

void XRRuntime::OnBeforeRender() {
    Sample(true);
    beforeRenderEvent_.Invoke();
}

void XRRuntime::Describe(detail::XRDeviceRecord& record, const XRDeviceDescription& d) {
    record.name = d.name;
    record.manufacturer = d.manufacturer;
    record.serialNumber = d.serialNumber;
    record.characteristics = d.characteristics;
    record.reported = d.reported & kAllFeatures;
    record.haptics = d.haptics;
}

std::uint64_t XRRuntime::ConnectDevice(XRDeviceDescription description) {
    auto record = std::make_shared<detail::XRDeviceRecord>();
    record->id = ++nextId_;
    record->runtime = this;
    Describe(*record, description);
    all_.push_back(record);
    pending_.push_back({ChangeKind::Connect, record, std::move(description)});
    return record->id;
}

void XRRuntime::DisconnectDevice(std::uint64_t id) {
    for (auto& record : all_) {
        if (record->id == id) pending_.push_back({ChangeKind::Disconnect, record, {}});
    }
}

void XRRuntime::ReconfigureDevice(std::uint64_t id, XRDeviceDescription description) {
    for (auto& record : all_) {
        if (record->id == id)
            pending_.push_back({ChangeKind::Reconfigure, record, std::move(description)});
    }
}

void XRRuntime::ApplyPendingChanges() {
    struct Notice {
        Event<InputDevice>* event;
        InputDevice device;
    };
    std::vector<Notice> notices;
    auto changes = std::move(pending_);
    pending_.clear();
    for (auto& change : changes) {
        auto& record = change.record;
        switch (change.kind) {
            case ChangeKind::Connect:
                if (record->connected) break;
                record->connected = true;
                connected_.push_back(record);
                notices.push_back({&connectedEvent_, InputDevice(record)});
                break;
            case ChangeKind::Disconnect:
                if (!record->connected) break;
                record->connected = false;
                std::erase(connected_, record);
                notices.push_back({&disconnectedEvent_, InputDevice(record)});
                break;
            case ChangeKind::Reconfigure:
                Describe(*record, change.description);
                if (record->connected)
                    notices.push_back({&configChangedEvent_, InputDevice(record)});
                break;
        }
    }
    // Sample before telling anyone, so a handler that reads the new device sees this frame.
    Sample(false);
    for (auto& notice : notices) {
        World::Guarded(nullptr, [&notice] { notice.event->Invoke(notice.device); });
    }
}

detail::XRDeviceRecord* XRRuntime::Find(std::uint64_t id) const {
    for (const auto& record : all_) {
        if (record->id == id) return record.get();
    }
    return nullptr;
}

bool XRRuntime::SetSlot(std::uint64_t id, InputFeature feature, const detail::FeatureSlot& slot) {
    detail::XRDeviceRecord* record = Find(id);
    if (!record) return false;
    record->live[static_cast<std::size_t>(feature)] = slot;
    return true;
}

bool XRRuntime::SetFeatureValue(std::uint64_t id, InputFeatureUsage<bool> usage, bool value) {
    return SetSlot(id, usage.feature, SlotOf(value ? 1.0f : 0.0f));
}

bool XRRuntime::SetFeatureValue(std::uint64_t id, InputFeatureUsage<float> usage, float value) {
    return SetSlot(id, usage.feature, SlotOf(value));
}

bool XRRuntime::SetFeatureValue(std::uint64_t id, InputFeatureUsage<Vector2> usage, Vector2 value) {
    return SetSlot(id, usage.feature, SlotOf(value.x, value.y));
}

bool XRRuntime::SetFeatureValue(std::uint64_t id, InputFeatureUsage<Vector3> usage, Vector3 value) {
    return SetSlot(id, usage.feature, SlotOf(value.x, value.y, value.z));
}

bool XRRuntime::SetFeatureValue(std::uint64_t id, InputFeatureUsage<Quaternion> usage,
                                Quaternion value) {
    return SetSlot(id, usage.feature, SlotOf(value.x, value.y, value.z, value.w));
}

bool XRRuntime::SetPose(std::uint64_t id, const Vector3& position, const Quaternion& rotation) {
    return SetFeatureValue(id, FeatureUsages::devicePosition, position) &&
           SetFeatureValue(id, FeatureUsages::deviceRotation, rotation);
}

InputDevice XRRuntime::Device(std::uint64_t id) const {
    for (const auto& record : all_) {
        if (record->id == id) return InputDevice(record);
    }
    return {};
}

void XRRuntime::GetDevices(std::vector<InputDevice>& out) const {
    out.clear();
    for (const auto& record : connected_) out.push_back(InputDevice(record));
}

void XRRuntime::GetDevicesWithCharacteristics(InputDeviceCharacteristics mask,
                                              std::vector<InputDevice>& out) const {
    out.clear();
    for (const auto& record : connected_) {
        if (HasAll(record->characteristics, mask)) out.push_back(InputDevice(record));
    }
}

InputDevice XRRuntime::GetDeviceAtXRNode(XRNode node) const {
    for (const auto& record : connected_) {
        if (AtNode(record->characteristics, node)) return InputDevice(record);
    }
    return {};
}

InputDevice XRRuntime::FindDevice(InputDeviceCharacteristics mask, InputFeature feature) const {
    for (const auto& record : connected_) {
        if (HasAll(record->characteristics, mask) && (record->reported & FeatureBit(feature)))
            return InputDevice(record);
    }
    return {};
}

void XRRuntime::Sample(bool posesOnly) {
    for (const auto& record : connected_) {
        if (!posesOnly) {
            record->sampled = record->live;
            continue;
        }
        for (int i = 0; i < kInputFeatureCount; ++i) {
            if (IsPoseFeature(static_cast<InputFeature>(i)))
                record->sampled[static_cast<std::size_t>(i)] =
                    record->live[static_cast<std::size_t>(i)];
        }
    }
}

void XRRuntime::RecordImpulse(const detail::XRDeviceRecord& device, std::uint32_t channel,
                              float amplitude, float duration) {
    const TimeState& clock = world().Clock();
    if (impulseCount_ == kImpulseRecordLimit) {
        // Drop the older half.
        std::rotate(impulses_.begin(), impulses_.begin() + kImpulseRecordLimit / 2,
                    impulses_.end());
        impulseCount_ -= kImpulseRecordLimit / 2;
    }
    // A device can be renamed, so a pulse names it by a copy the runtime keeps, made once per
    // distinct name.
    auto name = std::find_if(impulseNames_.begin(), impulseNames_.end(),
                             [&](const auto& known) { return *known == device.name; });
    if (name == impulseNames_.end())
        name = impulseNames_.insert(name, std::make_unique<const std::string>(device.name));
    if (impulses_.empty()) impulses_.reserve(kImpulseRecordLimit);
    if (impulseCount_ == impulses_.size()) impulses_.emplace_back();
    impulses_[impulseCount_++] = {device.id,
                                  **name,
                                  channel,
                                  amplitude,
                                  duration,
                                  clock.frameCount,
                                  static_cast<float>(clock.time)};
}

XRInputSubsystem& XRRuntime::AddInputSubsystem(XRInputSubsystemDescription description) {
    subsystems_.push_back(std::make_shared<XRInputSubsystem>(world(), std::move(description)));
    return *subsystems_.back();
}

XRLoader& XRRuntime::SetLoader(std::string name) {
    loader_ = std::make_unique<XRLoader>(*this, std::move(name));
    return *loader_;
}

// --- facade -----------------------------------------------------------------------------------

void InputDevices::GetDevices(std::vector<InputDevice>& out) {
    XRRuntime::Of(*World::Current()).GetDevices(out);
}

void InputDevices::GetDevicesWithCharacteristics(InputDeviceCharacteristics mask,
                                                 std::vector<InputDevice>& out) {
    XRRuntime::Of(*World::Current()).GetDevicesWithCharacteristics(mask, out);
}

InputDevice InputDevices::GetDeviceAtXRNode(XRNode node) {
    return XRRuntime::Of(*World::Current()).GetDeviceAtXRNode(node);
}

}  // namespace engine
