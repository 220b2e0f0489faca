/*
 * Turns VR headset and hand controller state into plain fields that the rest of the program can
 * poll, or read when OnInputsUpdated fires. Each Update refreshes headset presence, then runs the
 * reader chosen by InputSource, which compares new readings with the fields of the previous frame
 * to find presses and releases. Device connect, disconnect and configuration events go through
 * OnDeviceChanged, which detects the hardware again and requests the tracking origin. Awake
 * registers one component for its world and OnEnable creates the input actions, so both must run
 * before the first Update.
 */
#include "core/input/input_bridge.h"

#include <algorithm>
#include <cctype>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

using engine::InputDevice;
using engine::Mathf;
using engine::Quaternion;
using engine::TrackingOriginModeFlags;
using engine::Vector2;
using engine::Vector3;
namespace Usages = engine::FeatureUsages;
using C = engine::InputDeviceCharacteristics;

// The two events and the registered instance are static, but they are resolved through In(world),
// so subscribers and the registered bridge belong to one world and are not shared with another.
engine::WorldEvent<> InputBridge::OnInputsUpdated;
engine::WorldEvent<> InputBridge::OnControllerFound;
engine::WorldInstance<InputBridge> InputBridge::instance_;

VEXA_COMPONENT(InputBridge, engine::Behaviour) {
    type.Field("InputSource", &InputBridge::InputSource)
        .Doc("", "where the per-frame values come from")
        .Field("actionSet", &InputBridge::actionSet)
        .Doc("",
             "its actions are enabled when the bridge is enabled and disabled when it is disabled")
        .Field("TrackingOrigin", &InputBridge::TrackingOrigin)
        .Doc("", "requested at the first frame, on every device change and on the R key")
        .Field("ThumbstickDeadzoneX", &InputBridge::ThumbstickDeadzoneX)
        .Doc("", "in the XR reader, an axis X component whose absolute value is below this reads 0")
        .Field("ThumbstickDeadzoneY", &InputBridge::ThumbstickDeadzoneY)
        .Doc("", "the same for Y")
        .Field("CheckFixedDeltaTime", &InputBridge::CheckFixedDeltaTime)
        .Doc("",
             "at the first frame, shorten a physics step of 0.019 s or more to the headset's frame "
             "time")
        .ExecutionOrder(-100);
}

namespace {

// Stands in for the computed step in HeadsetFixedStep, where a rate of zero would otherwise mean a
// division by zero.
constexpr float kDefaultFixedStep = 0.0138889f;  // 1/72 s, for a headset that reports no rate

// Works on its own copy, so the caller's text keeps its case. GetLoadedSDK and GetIsOculusDevice
// use it to compare loaded device names without regard to case.
std::string Lower(std::string_view s) {
    std::string out(s);
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a plain char can hold for bytes above 127.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Case matters here, so callers that want a loose match pass the text through Lower first. An
// empty part is found in any string.
bool Contains(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

// Held, went down and came up from this frame's reading and the fields of the last one.
void ReadButton(bool now, bool& held, bool& down, bool& up) {
    // Both edges must be worked out before held is overwritten, since held still carries the last
    // frame's state. With readings false, true, true, false the second call sets down, the third
    // sets neither and the fourth sets up, so an edge lasts for one call.
    down = now && !held;
    up = !now && held;
    held = now;
}

// The zero set here is what the caller gets when the device leaves v unwritten, so an absent
// controller or feature can read as an untouched control instead of garbage.
float Feature(const InputDevice& device, engine::InputFeatureUsage<float> usage) {
    float v = 0.0f;
    device.TryGetFeatureValue(usage, v);
    return v;
}

// The bool overload is picked by the type of the usage constant, so a call site looks the same for
// buttons and for analog values. False plays the part that zero plays in the float overload.
bool Feature(const InputDevice& device, engine::InputFeatureUsage<bool> usage) {
    bool v = false;
    device.TryGetFeatureValue(usage, v);
    return v;
}

}  // namespace

// --- singleton --------------------------------------------------------------------------------

namespace {
// Only the address of this constant matters: it is the key under which DeviceList finds its vector
// in the world's local storage. The value is never read.
const int kDeviceListKey = 0;

// Resolves the event for the given world first, then skips the call when nobody listens there.
void Raise(engine::WorldEvent<>& notice, engine::World& world) {
    engine::Event<>& event = notice.In(world);
    if (event.HasSubscribers()) event.Invoke();
}
}  // namespace

// Hands out one vector per world that is passed to the runtime again and again, so its storage can
// be reused between queries. FirstDevice and VibrateController both write to it, which means a
// reference or iterator into the list must not be held across another device query.
std::vector<InputDevice>& InputBridge::DeviceList() const {
    return world().Local<std::vector<InputDevice>>(&kDeviceListKey);
}

// Looks up the registered bridge without searching or creating, so it can return null. Awake and
// OnDestroy rely on that, as Instance could add a new bridge while they run.
InputBridge* InputBridge::Registered(engine::World& world) {
    return instance_.In(world).Get();
}

// Tries the cheap lookup first, then a search of the world, and creates a new object as the last
// resort. The result is null only when there is no current world. Because a call may create a game
// object, code that merely wants to know whether a bridge exists should use Registered.
InputBridge* InputBridge::Instance() {
    engine::World* world = engine::World::Current();
    if (!world) return nullptr;
    if (InputBridge* bridge = Registered(*world)) return bridge;
    if (auto* found = world->FindObjectOfType<InputBridge>()) {
        // Storing the found component lets the next call return from the lookup above instead of
        // searching the world again.
        instance_ = found;
        return found;
    }
    engine::GameObject* go = world->CreateGameObject("InputBridge");
    auto* created = go->AddComponent<InputBridge>();
    instance_ = created;
    return created;
}

float InputBridge::RoundToThousandths(float value) {
    const float scaled = value * 1000.0f;  // kept in float on purpose: 0.0125 must give 0.012
    return Mathf::Round(scaled) / 1000.0f;
}

// Looks the runtime up on first use and keeps the pointer. This makes it independent of the order
// of lifecycle calls, since OnEnable, Awake or a query may be the first to need it.
engine::XRRuntime& InputBridge::Runtime() const {
    if (!runtime_) runtime_ = &engine::XRRuntime::Of(world());
    return *runtime_;
}

// --- lifecycle --------------------------------------------------------------------------------

void InputBridge::Awake() {
    // A second bridge leaves before it touches the registration or the device list, so the first
    // one stays in charge of this world.
    if (InputBridge* registered = Registered(world()); registered && registered != this) {
        // Only this component goes: the object may carry other components the scene needs.
        Destroy(this);
        return;
    }
    // Registration must come before UpdateDeviceInfo below, because that method calls Instance.
    // Without it, Instance would go on to search the world, or even create another bridge, while
    // this one is still waking up.
    instance_ = this;
    engine::InputSystem::Of(world());  // keyboard for the R key, and the XR runtime under it
    if (GetSupportsXRInput()) {
        Runtime().GetDevices(DeviceList());
        UpdateDeviceInfo();
    }
}

// Keeps a handle for each subscription so that OnDisable can remove exactly these three. The input
// actions are built again each time the component is enabled.
void InputBridge::OnEnable() {
    engine::XRRuntime& runtime = Runtime();
    connectedSub_ = runtime.DeviceConnected().Subscribe(this, &InputBridge::OnDeviceChanged);
    disconnectedSub_ = runtime.DeviceDisconnected().Subscribe(this, &InputBridge::OnDeviceChanged);
    configChangedSub_ =
        runtime.DeviceConfigChanged().Subscribe(this, &InputBridge::OnDeviceChanged);
    CreateInputActions();
    EnableActions();
}

void InputBridge::Start() {
    if (GetSupportsXRInput()) SetTrackingOriginMode(TrackingOrigin);
    // The limit sits a little under 0.02, so the engine default is caught while a shorter step
    // chosen by hand is kept. With a step of 0.02, a time scale of 1 and a 90 Hz headset the new
    // step is about 0.0111 s; a step that is already 1/72 s is left alone.
    if (CheckFixedDeltaTime && engine::Time::FixedDeltaTime() >= 0.019f) {
        engine::Debug::LogWarning(
            "The fixed physics step is at the engine default of 0.02 s, which makes movement and "
            "rotations jitter in VR. Setting it to the headset's refresh rate instead; set the "
            "fixed step by hand to avoid this.",
            this);
        engine::Time::SetFixedDeltaTime(HeadsetFixedStep());
    }
}

float InputBridge::HeadsetFixedStep() {
    const float rate = engine::XRRuntime::Of(*engine::World::Current()).RefreshRate();
    // A rate that is not above zero is no rate; a tiny one gives a huge step, which the clock
    // clamps.
    return rate > 0.0f ? engine::Time::TimeScale() / rate : kDefaultFixedStep;
}

// Presence is refreshed before the inputs, so a subscriber called from UpdateInputs already sees
// this frame's HMDActive.
void InputBridge::Update() {
    UpdateDeviceActive();
    UpdateInputs();
    if (engine::InputSystem::Of(world()).keyboard().GetKeyDown(engine::KeyCode::R))
        SetTrackingOriginMode(TrackingOrigin);
}

// Mirrors OnEnable: the handles stored there are handed back, so events that arrive while the
// component is disabled no longer reach OnDeviceChanged.
void InputBridge::OnDisable() {
    engine::XRRuntime& runtime = Runtime();
    runtime.DeviceConnected().Unsubscribe(connectedSub_);
    runtime.DeviceDisconnected().Unsubscribe(disconnectedSub_);
    runtime.DeviceConfigChanged().Unsubscribe(configChangedSub_);
    DisableActions();
}

void InputBridge::OnDestroy() {
    // The check keeps a duplicate that Awake destroyed from clearing the registration of the
    // bridge that is really in use.
    if (Registered(world()) == this) instance_.In(world()).Reset();
}

void InputBridge::OnApplicationQuit() {
    if (!GetSupportsXRInput()) return;
    // A loader may be absent, and then there is nothing to shut down. When there is one, its
    // subsystems are stopped before the loader that runs them is deinitialized.
    if (engine::XRLoader* loader = Runtime().ActiveLoader()) {
        loader->StopSubsystems();
        loader->Deinitialize();
    }
}

// --- per-frame reading ------------------------------------------------------------------------

void InputBridge::UpdateInputs() {
    switch (InputSource) {
        case XRInputSource::XRInput:
            UpdateXRInput();
            break;
        case XRInputSource::OVRInput:
            UpdateOVRInput();
            break;
        case XRInputSource::Pico:
            UpdatePicoInput();
            break;
        case XRInputSource::ActionInput:
            UpdateActionInput();
            break;
        case XRInputSource::SteamVR:
        case XRInputSource::WebXR:
        case XRInputSource::None:
            break;
    }
    // Comes after the switch so that subscribers see the values of this frame, not of the last
    // one. It is raised for every source, including those whose case only breaks and leaves the
    // fields as they were.
    Raise(OnInputsUpdated, world());
}

void InputBridge::UpdateDeviceActive() {
    if (!GetSupportsXRInput()) return;
    bool present = false;
    // A headset that reports user presence decides for itself whether it is being worn. If that
    // reading is not available, for example because no headset was found, the runtime's general
    // activity flag is used instead.
    if (GetHMD().TryGetFeatureValue(Usages::userPresence, present)) {
        HMDActive = present;
    } else {
        HMDActive = Runtime().IsDeviceActive();
    }
}

// Reads both controllers directly from the XR runtime. The devices are looked up anew each frame,
// so a controller that was swapped or lost needs no extra handling here. Previous values come from
// the fields themselves, so this must run no more than once a frame or the edges of the first run
// are lost.
void InputBridge::UpdateXRInput() {
    leftController_ = GetLeftController();
    rightController_ = GetRightController();

    // On a controller with both a touch pad and a stick, the pad is taken from the primary axis
    // and the stick from the secondary one; otherwise the stick is primary. The flag comes from
    // UpdateDeviceInfo, so a change of controller takes effect at the next read after that method
    // ran.
    if (SupportsBothTouchPadAndJoystick) {
        thumbstickAxis_ = Usages::secondary2DAxis;
        touchPadAxis_ = Usages::primary2DAxis;
        stickPress_ = Usages::secondary2DAxisClick;
    } else {
        thumbstickAxis_ = Usages::primary2DAxis;
        touchPadAxis_ = Usages::secondary2DAxis;
        stickPress_ = Usages::primary2DAxisClick;
    }

    ReadButton(Feature(leftController_, stickPress_), LeftThumbstick, LeftThumbstickDown,
               LeftThumbstickUp);
    ReadButton(Feature(rightController_, stickPress_), RightThumbstick, RightThumbstickDown,
               RightThumbstickUp);

    auto axis = [this](const InputDevice& device, engine::InputFeatureUsage<Vector2> usage) {
        Vector2 v;
        device.TryGetFeatureValue(usage, v);
        // Each component is tested alone and is not rescaled. With both dead zones at 0.1, a
        // reading of (0.05, 0.9) becomes (0, 0.9), while 0.11 stays 0.11, so output jumps from 0
        // to the dead zone value. The touch pads go through the same filter.
        if (Mathf::Abs(v.x) < ThumbstickDeadzoneX) v.x = 0.0f;
        if (Mathf::Abs(v.y) < ThumbstickDeadzoneY) v.y = 0.0f;
        return v;
    };
    LeftTouchPadAxis = axis(leftController_, touchPadAxis_);
    LeftThumbstickAxis = axis(leftController_, thumbstickAxis_);
    RightTouchPadAxis = axis(rightController_, touchPadAxis_);
    RightThumbstickAxis = axis(rightController_, thumbstickAxis_);

    const float threshold = DownThreshold();
    // Clamping comes first, so a reading such as 1.02 ends up as 1. The threshold tests below use
    // the rounded result: with a threshold of 0.75, a raw 0.7496 is stored as 0.75 and counts as
    // reached.
    auto analog = [](const InputDevice& device, engine::InputFeatureUsage<float> usage) {
        return RoundToThousandths(Mathf::Clamp01(Feature(device, usage)));
    };
    // The old value has to be saved before the field is overwritten, as it is the only record of
    // the last frame. With a threshold of 0.75, going from 0.6 to 0.8 sets LeftGripDown, and
    // staying at 0.8 clears it on the next frame.
    float previous = LeftGrip;
    LeftGrip = analog(leftController_, Usages::grip);
    LeftGripDown = previous < threshold && LeftGrip >= threshold;
    previous = RightGrip;
    RightGrip = analog(rightController_, Usages::grip);
    RightGripDown = previous < threshold && RightGrip >= threshold;

    previous = LeftTrigger;
    LeftTrigger = analog(leftController_, Usages::trigger);
    LeftTriggerUp = previous > threshold && LeftTrigger < threshold;
    LeftTriggerDown = previous < threshold && LeftTrigger >= threshold;
    previous = RightTrigger;
    RightTrigger = analog(rightController_, Usages::trigger);
    RightTriggerUp = previous > threshold && RightTrigger < threshold;
    RightTriggerDown = previous < threshold && RightTrigger >= threshold;

    // Index touch from the device wins, and the input action is asked only when that reads zero.
    // The action pointer can be null, which counts as not near. This is why the XR reader also
    // depends on the actions that OnEnable creates.
    auto triggerNear = [](const InputDevice& device, const engine::InputAction* backup) {
        if (Mathf::Clamp01(Feature(device, Usages::indexTouch)) > 0.0f) return true;
        return backup && RoundToThousandths(backup->ReadValue<float>()) > 0.0f;
    };
    // A resting thumb may be reported by different sensors depending on the controller, so any one
    // of the four is enough.
    auto thumbNear = [](const InputDevice& device) {
        return Mathf::Clamp01(Feature(device, Usages::thumbTouch)) > 0.0f ||
               Feature(device, Usages::primaryTouch) || Feature(device, Usages::secondaryTouch) ||
               Feature(device, Usages::primary2DAxisTouch);
    };
    LeftTriggerNear = triggerNear(leftController_, leftTriggerNear_.get());
    LeftThumbNear = thumbNear(leftController_);
    RightTriggerNear = triggerNear(rightController_, rightTriggerNear_.get());
    RightThumbNear = thumbNear(rightController_);

    ReadButton(Feature(rightController_, Usages::primaryButton), AButton, AButtonDown, AButtonUp);
    ReadButton(Feature(rightController_, Usages::secondaryButton), BButton, BButtonDown, BButtonUp);
    ReadButton(Feature(leftController_, Usages::primaryButton), XButton, XButtonDown, XButtonUp);
    ReadButton(Feature(leftController_, Usages::secondaryButton), YButton, YButtonDown, YButtonUp);

    // The two menu buttons keep only a held and a down flag, so ReadButton, which also writes an
    // up flag, does not fit. The order is the same as there: down is computed while the field
    // still holds the last frame.
    bool held = Feature(rightController_, Usages::menuButton);
    StartButtonDown = held && !StartButton;
    StartButton = held;
    held = Feature(leftController_, Usages::menuButton);
    BackButtonDown = held && !BackButton;
    BackButton = held;
}

void InputBridge::UpdateOVRInput() {
    Raise(OnInputsUpdated, world());
}

void InputBridge::UpdateSteamInput() {}

void InputBridge::UpdatePicoInput() {}

// --- queries ----------------------------------------------------------------------------------

bool InputBridge::GetControllerBindingValue(ControllerBinding binding) const {
    const float t = DownThreshold();
    switch (binding) {
        case ControllerBinding::None:
            return false;
        case ControllerBinding::AButton:
            return AButton;
        case ControllerBinding::AButtonDown:
            return AButtonDown;
        case ControllerBinding::BButton:
            return BButton;
        case ControllerBinding::BButtonDown:
            return BButtonDown;
        case ControllerBinding::XButton:
            return XButton;
        case ControllerBinding::XButtonDown:
            return XButtonDown;
        case ControllerBinding::YButton:
            return YButton;
        case ControllerBinding::YButtonDown:
            return YButtonDown;
        case ControllerBinding::LeftTrigger:
            return LeftTrigger > t;
        case ControllerBinding::LeftTriggerDown:
            return LeftTriggerDown;
        case ControllerBinding::LeftGrip:
            return LeftGrip > t;
        case ControllerBinding::LeftGripDown:
            return LeftGripDown;
        case ControllerBinding::LeftThumbstick:
            return LeftThumbstick;
        case ControllerBinding::LeftThumbstickDown:
            return LeftThumbstickDown;
        case ControllerBinding::RightTrigger:
            return RightTrigger > t;
        case ControllerBinding::RightTriggerDown:
            return RightTriggerDown;
        case ControllerBinding::RightGrip:
            return RightGrip > t;
        case ControllerBinding::RightGripDown:
            return RightGripDown;
        case ControllerBinding::RightThumbstick:
            return RightThumbstick;
        case ControllerBinding::RightThumbstickDown:
            return RightThumbstickDown;
        case ControllerBinding::StartButton:
            return StartButton;
        case ControllerBinding::StartButtonDown:
            return StartButtonDown;
        case ControllerBinding::BackButton:
            return BackButton;
        case ControllerBinding::BackButtonDown:
            return BackButtonDown;
    }
    // Reached only for a value outside the listed enumerators. Leaving out a default case lets
    // compilers warn when a new binding is not handled above.
    return false;
}

// Lets an item ask for a control by its role instead of by its hand. Button1 is A on the right
// controller and X on the left, Button2 is B or Y, and an item held by no hand gets false for
// every binding.
bool InputBridge::GetGrabbedControllerBinding(GrabbedControllerBinding binding,
                                              ControllerHandSide hand) const {
    if (hand == ControllerHandSide::None) return false;
    const bool right = hand == ControllerHandSide::Right;
    const float t = DownThreshold();
    switch (binding) {
        case GrabbedControllerBinding::None:
            return false;
        case GrabbedControllerBinding::Button1:
            return right ? AButton : XButton;
        case GrabbedControllerBinding::Button1Down:
            return right ? AButtonDown : XButtonDown;
        case GrabbedControllerBinding::Button2:
            return right ? BButton : YButton;
        case GrabbedControllerBinding::Button2Down:
            return right ? BButtonDown : YButtonDown;
        case GrabbedControllerBinding::Trigger:
            return (right ? RightTrigger : LeftTrigger) > t;
        case GrabbedControllerBinding::TriggerDown:
            return right ? RightTriggerDown : LeftTriggerDown;
        case GrabbedControllerBinding::Grip:
            return (right ? RightGrip : LeftGrip) > t;
        case GrabbedControllerBinding::GripDown:
            return right ? RightGripDown : LeftGripDown;
    }
    return false;
}

// Returns the axis as the active reader stored it. Values from the XR reader already have the dead
// zone applied, while those from the action reader are passed through unfiltered.
Vector2 InputBridge::GetInputAxisValue(InputAxis axis) const {
    switch (axis) {
        case InputAxis::None:
            return {};
        case InputAxis::LeftThumbStickAxis:
            return LeftThumbstickAxis;
        case InputAxis::LeftTouchPadAxis:
            return LeftTouchPadAxis;
        case InputAxis::RightThumbStickAxis:
            return RightThumbstickAxis;
        case InputAxis::RightTouchPadAxis:
            return RightTouchPadAxis;
    }
    return {};
}

// Refreshes the shared list and returns the first device that has all the bits of the mask, in the
// runtime's order. If none matches, a default-constructed device comes back instead of an error,
// and the callers use it without a check, which is why their outputs start from defaults.
InputDevice InputBridge::FirstDevice(engine::InputDeviceCharacteristics mask) const {
    std::vector<InputDevice>& devices = DeviceList();
    Runtime().GetDevices(devices);
    for (const InputDevice& device : devices) {
        if (engine::HasAll(device.Characteristics(), mask)) return device;
    }
    return {};
}

InputDevice InputBridge::GetHMD() const {
    return FirstDevice(C::HeadMounted);
}

// All three bits are required, so a device that is on the left but is not a controller held in the
// hand is passed over.
InputDevice InputBridge::GetLeftController() const {
    return FirstDevice(C::Left | C::Controller | C::HeldInHand);
}

InputDevice InputBridge::GetRightController() const {
    return FirstDevice(C::Right | C::Controller | C::HeldInHand);
}

std::string InputBridge::GetHMDName() const {
    return std::string(GetHMD().Name());
}

// The vector keeps its default-constructed value when no headset supplies a position, so the
// result alone does not tell a missing headset from one at that spot.
Vector3 InputBridge::GetHMDLocalPosition() const {
    Vector3 p;
    GetHMD().TryGetFeatureValue(Usages::devicePosition, p);
    return p;
}

Quaternion InputBridge::GetHMDLocalRotation() const {
    Quaternion r;
    GetHMD().TryGetFeatureValue(Usages::deviceRotation, r);
    return r;
}

Vector3 InputBridge::GetControllerLocalPosition(ControllerHandSide hand) const {
    // An unspecified hand ends here, because the choice below only tells left from everything
    // else.
    if (hand == ControllerHandSide::None) return {};
    Vector3 p;
    (hand == ControllerHandSide::Left ? GetLeftController() : GetRightController())
        .TryGetFeatureValue(Usages::devicePosition, p);
    return p;
}

Quaternion InputBridge::GetControllerLocalRotation(ControllerHandSide hand) const {
    if (hand == ControllerHandSide::None) return Quaternion::identity;
    Quaternion r;
    (hand == ControllerHandSide::Left ? GetLeftController() : GetRightController())
        .TryGetFeatureValue(Usages::deviceRotation, r);
    return r;
}

Vector3 InputBridge::GetControllerVelocity(ControllerHandSide hand) const {
    Vector3 v;
    (hand == ControllerHandSide::Left ? GetLeftController() : GetRightController())
        .TryGetFeatureValue(Usages::deviceVelocity, v);
    return v;
}

Vector3 InputBridge::GetControllerAngularVelocity(ControllerHandSide hand) const {
    Vector3 v;
    (hand == ControllerHandSide::Left ? GetLeftController() : GetRightController())
        .TryGetFeatureValue(Usages::deviceAngularVelocity, v);
    return v;
}

// --- haptics ----------------------------------------------------------------------------------

void InputBridge::VibrateController(float /*frequency*/, float amplitude, float duration,
                                    ControllerHandSide hand) {
    // With WebXR as the source, haptics are sent only when running in the editor.
    if (InputSource == XRInputSource::WebXR && !world().IsEditor()) return;
    if (InputSource == XRInputSource::OVRInput) {
        StartRoutine(WaitHapticRoutine(duration));
        return;
    }
    // This is the same per-world list that FirstDevice uses. Nothing inside the loop below may
    // call a getter such as GetHMD, since that would change the vector while it is being iterated.
    std::vector<InputDevice>& devices = DeviceList();
    Runtime().GetDevicesWithCharacteristics(hand == ControllerHandSide::Right ? C::Right : C::Left,
                                            devices);
    for (const InputDevice& device : devices) {
        engine::HapticCapabilities caps;
        // The query matches on the side alone, so it can return devices without a motor. The
        // capability test filters those out, and every remaining device on that side gets the
        // impulse.
        if (device.TryGetHapticCapabilities(caps) && caps.supportsImpulse)
            device.SendHapticImpulse(0, amplitude, duration);
    }
}

engine::Routine InputBridge::WaitHapticRoutine(float duration) {
    co_await engine::WaitForSeconds(duration);
}

// --- device detection -------------------------------------------------------------------------

bool InputBridge::GetIsOculusDevice() {
    if (GetHMD().Manufacturer() == "Oculus") return true;
    const std::string& loaded = Runtime().LoadedDeviceName();
    return !loaded.empty() && Contains(Lower(loaded), "oculus");
}

bool InputBridge::GetIsOculusQuest() {
    const std::string name = GetHMDName();
    if (name.ends_with("(Oculus Quest)") || Contains(name, "Oculus Quest")) return true;
    // When the name does not settle it, an Oculus device that runs at exactly 72 Hz is taken for a
    // Quest. The same device at any other rate is not recognised by this test.
    return GetIsOculusDevice() && Runtime().RefreshRate() == 72.0f;
}

bool InputBridge::GetIsHTCDevice() {
    return GetHMD().Manufacturer() == "HTC" || Runtime().LoadedDeviceName().starts_with("HTC");
}

bool InputBridge::GetIsPicoDevice() {
    return InputSource == XRInputSource::Pico || Runtime().LoadedDeviceName().starts_with("Pico");
}

bool InputBridge::GetIsValveIndexController() {
    const std::string_view name = GetRightController().Name();
    return !name.empty() && Contains(name, "Knuckles");
}

// Only the beginning of the loaded name counts, in any case: "OpenVR Display" gives OpenVR, while
// a name with that word further along gives Unknown.
SDKProvider InputBridge::GetLoadedSDK() {
    const std::string& loaded = Runtime().LoadedDeviceName();
    if (loaded.empty()) return SDKProvider::Unknown;
    const std::string lower = Lower(loaded);
    if (lower.starts_with("oculus")) return SDKProvider::OculusSDK;
    if (lower.starts_with("openvr")) return SDKProvider::OpenVR;
    return SDKProvider::Unknown;
}

// Uses the flags cached by UpdateDeviceInfo, so they must be set before this is called. The
// controller test comes before the headset tests: an HTC headset paired with Knuckles controllers
// gives Knuckles, not Wand.
ControllerModelType InputBridge::GetControllerType() {
    if (isValveIndexController_) return ControllerModelType::Knuckles;
    if (isOculusDevice_) return ControllerModelType::OculusTouch;
    if (isHTCDevice_) return ControllerModelType::Wand;
    return ControllerModelType::Unknown;
}

// The right controller is preferred and the left is a fallback, so the result is empty only if
// neither has a name. UpdateDeviceInfo uses that to tell whether a controller is there at all.
std::string InputBridge::GetControllerName() {
    if (const auto right = GetRightController().Name(); !right.empty()) return std::string(right);
    return std::string(GetLeftController().Name());
}

// Gates the device work in Awake, Start, presence polling and shutdown. It excludes just two
// sources, so ActionInput, for instance, still gets device detection and a tracking origin.
bool InputBridge::GetSupportsXRInput() {
    return InputSource != XRInputSource::WebXR && InputSource != XRInputSource::None;
}

bool InputBridge::GetSupportsIndexTouch() {
    return true;
}

bool InputBridge::GetSupportsThumbTouch() {
    return true;
}

// Runs every detection and caches the results. The flags come first because both
// SupportsBothTouchPadAndJoystick and GetControllerType are derived from them.
void InputBridge::UpdateDeviceInfo() {
    isOculusDevice_ = GetIsOculusDevice();
    isOculusQuest_ = GetIsOculusQuest();
    isHTCDevice_ = GetIsHTCDevice();
    isPicoDevice_ = GetIsPicoDevice();
    isValveIndexController_ = GetIsValveIndexController();
    loadedSDK_ = GetLoadedSDK();

    SupportsIndexTouch = GetSupportsIndexTouch();
    SupportsThumbTouch = GetSupportsThumbTouch();
    SupportsBothTouchPadAndJoystick = isValveIndexController_;

    ConnectedControllerType = GetControllerType();

    InputBridge* instance = Instance();
    // The event goes out on each detection that finds a named controller, not just on the first,
    // so subscribers must cope with repeats. A disconnect can raise it too if the other controller
    // is still there.
    if (instance && !instance->GetControllerName().empty()) Raise(OnControllerFound, world());
}

// The device argument is ignored, because connect, disconnect and configuration change all lead to
// the same full detection.
void InputBridge::OnDeviceChanged(InputDevice /*device*/) {
    UpdateDeviceInfo();
    SetTrackingOriginMode(TrackingOrigin);
}

// --- tracking origin --------------------------------------------------------------------------

void InputBridge::SetTrackingOriginMode(TrackingOriginModeFlags mode) {
    StartRoutine(SetTrackingOriginRoutine(mode));
}

// The mode is taken by value, so it lives in the coroutine frame and stays valid across the waits.
// Several of these can be pending at once, for example after two quick device events.
engine::Routine InputBridge::SetTrackingOriginRoutine(TrackingOriginModeFlags mode) {
    co_await engine::WaitForNextFrame{};
    // Checked after the wait, so a request that started in the meantime and succeeded is noticed.
    // Once a subsystem has accepted a mode, later requests end here.
    if (trackingOriginSet_ || mode == TrackingOriginModeFlags::Unknown) co_return;

    const std::string name(engine::EnumName(mode));
    // A copy: the runtime's list may change while this waits for a subsystem to start.
    const auto subsystems = Runtime().InputSubsystems();
    if (subsystems.empty()) {
        engine::Debug::LogWarning(
            "No subsystems detected. Unable to set Tracking Origin to " + name, this);
        co_return;
    }
    constexpr int kAttempts = 50;  // 50 waits of 0.1 s: about 5 s for a subsystem to start
    for (const auto& subsystem : subsystems) {
        // An empty overlap of the two flag sets compares equal to Unknown and means that the
        // subsystem cannot take this mode. The others in the list still get their turn.
        if ((subsystem->SupportedTrackingOriginModes() & mode) ==
            TrackingOriginModeFlags::Unknown) {
            engine::Debug::Log("No support for mode " + name, this);
            continue;
        }
        // The count starts again for each subsystem, and they are waited for one after another, so
        // two that never start hold the routine for about 10 s.
        int attempts = 0;
        while (attempts < kAttempts && !subsystem->Running()) {
            co_await engine::WaitForSeconds(0.1f);
            ++attempts;
        }
        // A full count is read as a timeout, and the routine moves on to the next subsystem
        // without a log message.
        if (attempts >= kAttempts) continue;
        if (subsystem->TrySetTrackingOriginMode(mode)) {
            trackingOriginSet_ = true;
        } else {
            engine::Debug::LogWarning("Failed to set TrackingOriginMode to " + name, this);
        }
    }
}

// --- input actions ----------------------------------------------------------------------------

std::unique_ptr<engine::InputAction> InputBridge::CreateInputAction(std::string name,
                                                                    std::string_view bindingPath,
                                                                    bool valueType) {
    auto action = std::make_unique<engine::InputAction>(
        std::move(name),
        valueType ? engine::InputActionType::Value : engine::InputActionType::Button, bindingPath);
    action->Enable(world());
    return action;
}

// Assigning to the owning pointers destroys the actions of an earlier enable, so raw pointers
// obtained from InputActions go stale when the component is enabled again. The hand assignment
// matches the XR reader: A, B and start on the right, X, Y and back on the left.
void InputBridge::CreateInputActions() {
    leftGrip_ = CreateInputAction("leftGrip", "<XRController>{LeftHand}/{grip}", true);
    leftTrigger_ = CreateInputAction("leftTrigger", "<XRController>{LeftHand}/{trigger}", true);
    leftTriggerNear_ =
        CreateInputAction("leftTriggerNear", "<XRController>{LeftHand}/triggerTouched", true);
    rightGrip_ = CreateInputAction("rightGrip", "<XRController>{RightHand}/{grip}", true);
    rightTrigger_ = CreateInputAction("rightTrigger", "<XRController>{RightHand}/{trigger}", true);
    rightTriggerNear_ =
        CreateInputAction("rightTriggerNear", "<XRController>{RightHand}/triggerTouched", true);
    leftThumbstick_ =
        CreateInputAction("leftThumbstick", "<XRController>{LeftHand}/{primary2DAxis}", true);
    leftThumbstickDown_ = CreateInputAction("leftThumbstickDown",
                                            "<XRController>{LeftHand}/{primary2DAxisClick}", false);
    leftThumbNear_ =
        CreateInputAction("leftThumbNear", "<XRController>{LeftHand}/thumbstickTouched", true);
    leftTouchpad_ =
        CreateInputAction("leftTouchpad", "<XRController>{LeftHand}/{secondary2DAxis}", true);
    leftTouchpadDown_ = CreateInputAction("leftTouchpadDown",
                                          "<XRController>{LeftHand}/{secondary2DAxisClick}", false);
    rightThumbstick_ =
        CreateInputAction("rightThumbstick", "<XRController>{RightHand}/{primary2DAxis}", true);
    rightThumbstickDown_ = CreateInputAction(
        "rightThumbstickDown", "<XRController>{RightHand}/{primary2DAxisClick}", false);
    rightThumbNear_ =
        CreateInputAction("rightThumbNear", "<XRController>{RightHand}/thumbstickTouched", true);
    rightTouchpad_ =
        CreateInputAction("rightTouchpad", "<XRController>{RightHand}/{secondary2DAxis}", true);
    rightTouchpadDown_ = CreateInputAction(
        "rightTouchpadDown", "<XRController>{RightHand}/{secondary2DAxisClick}", false);
    aButton_ = CreateInputAction("aButton", "<XRController>{RightHand}/{primaryButton}", false);
    bButton_ = CreateInputAction("bButton", "<XRController>{RightHand}/{secondaryButton}", false);
    xButton_ = CreateInputAction("xButton", "<XRController>{LeftHand}/{primaryButton}", false);
    yButton_ = CreateInputAction("yButton", "<XRController>{LeftHand}/{secondaryButton}", false);
    startButton_ = CreateInputAction("startButton", "<XRController>{RightHand}/{menu}", false);
    backButton_ = CreateInputAction("backButton", "<XRController>{LeftHand}/{menu}", false);
}

std::vector<const engine::InputAction*> InputBridge::InputActions() const {
    // Holds addresses of the owning pointers, because a unique_ptr cannot be copied into an array.
    // An action added to CreateInputActions has to be added here as well to show up in the result.
    const std::unique_ptr<engine::InputAction>* all[] = {&leftGrip_,
                                                         &leftTrigger_,
                                                         &leftTriggerNear_,
                                                         &rightGrip_,
                                                         &rightTrigger_,
                                                         &rightTriggerNear_,
                                                         &leftThumbstick_,
                                                         &leftThumbstickDown_,
                                                         &leftThumbNear_,
                                                         &leftTouchpad_,
                                                         &leftTouchpadDown_,
                                                         &rightThumbstick_,
                                                         &rightThumbstickDown_,
                                                         &rightThumbNear_,
                                                         &rightTouchpad_,
                                                         &rightTouchpadDown_,
                                                         &aButton_,
                                                         &bButton_,
                                                         &xButton_,
                                                         &yButton_,
                                                         &startButton_,
                                                         &backButton_};
    std::vector<const engine::InputAction*> out;
    for (const auto* action : all) {
        // Before the first OnEnable the pointers are empty, and the list is then empty too instead
        // of holding nulls. Ownership stays with the bridge.
        if (*action) out.push_back(action->get());
    }
    return out;
}

void InputBridge::EnableActions() {
    // The asset is optional; without one, only the actions built in code are in use.
    if (engine::InputActionAsset* set = actionSet.Get()) {
        for (const auto& map : set->ActionMaps()) {
            for (const auto& action : map->Actions()) action->Enable(world());
        }
    }
}

void InputBridge::DisableActions() {
    if (engine::InputActionAsset* set = actionSet.Get()) {
        for (const auto& map : set->ActionMaps()) map->Disable();
    }
}

// Fills the same fields as the XR reader, but from the input actions, so code that reads the
// fields need not know which source is active. Edges are again found by comparing with the
// previous field values.
void InputBridge::UpdateActionInput() {
    const float t = DownThreshold();
    // An action that does not exist reads as 0, so its button counts as released. Buttons pass
    // through here as well and are pressed when the rounded value is above zero: 0.0004 becomes 0
    // and does not count, 0.001 does.
    auto value = [](const std::unique_ptr<engine::InputAction>& action) {
        return action ? RoundToThousandths(action->ReadValue<float>()) : 0.0f;
    };
    auto vector = [](const std::unique_ptr<engine::InputAction>& action) {
        return action ? action->ReadValue<Vector2>() : Vector2{};
    };

    // Saved ahead of the read for the same reason as in the XR reader, and the variable is reused,
    // so each edge test must stay between its own save and the next one.
    float old = LeftGrip;
    LeftGrip = value(leftGrip_);
    LeftGripDown = LeftGrip >= t && old < t;
    old = LeftTrigger;
    LeftTrigger = value(leftTrigger_);
    LeftTriggerDown = LeftTrigger >= t && old < t;
    LeftTriggerNear = value(leftTriggerNear_) > 0.0f;
    LeftTriggerUp = old > t && LeftTrigger < t;

    old = RightGrip;
    RightGrip = value(rightGrip_);
    RightGripDown = RightGrip >= t && old < t;
    old = RightTrigger;
    RightTrigger = value(rightTrigger_);
    RightTriggerDown = RightTrigger >= t && old < t;
    RightTriggerNear = value(rightTriggerNear_) > 0.0f;
    RightTriggerUp = old > t && RightTrigger < t;

    LeftThumbstickAxis = vector(leftThumbstick_);
    ReadButton(value(leftThumbstickDown_) > 0.0f, LeftThumbstick, LeftThumbstickDown,
               LeftThumbstickUp);
    LeftThumbNear = value(leftThumbNear_) > 0.0f;
    LeftTouchPadAxis = vector(leftTouchpad_);

    RightThumbstickAxis = vector(rightThumbstick_);
    ReadButton(value(rightThumbstickDown_) > 0.0f, RightThumbstick, RightThumbstickDown,
               RightThumbstickUp);
    RightThumbNear = value(rightThumbNear_) > 0.0f;
    RightTouchPadAxis = vector(rightTouchpad_);

    ReadButton(value(aButton_) > 0.0f, AButton, AButtonDown, AButtonUp);
    ReadButton(value(bButton_) > 0.0f, BButton, BButtonDown, BButtonUp);
    ReadButton(value(xButton_) > 0.0f, XButton, XButtonDown, XButtonUp);
    ReadButton(value(yButton_) > 0.0f, YButton, YButtonDown, YButtonUp);

    bool held = value(startButton_) > 0.0f;
    StartButtonDown = held && !StartButton;
    StartButton = held;
    held = value(backButton_) > 0.0f;
    BackButtonDown = held && !BackButton;
    BackButton = held;
}

}  // namespace Vexa
