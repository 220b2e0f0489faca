#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/input/input_types.h"
#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/world_local.h"
#include "engine/input/input_action.h"
#include "engine/math/math.h"
#include "engine/xr/xr_runtime.h"

namespace Vexa {

// The one place the framework reads the headset and the two hand controllers. Every frame it
// reads every button, trigger, grip, touch sensor and stick into the public fields below, with
// pressed-this-frame (...Down) and released-this-frame (...Up) edges, tells whether the headset is
// worn, and then raises OnInputsUpdated so the desktop emulator can overwrite what it emulates.
// Everything else reads these fields or the queries, and sends haptic pulses back through
// VibrateController.
//
// One per scene, reached through Instance(). It reads early in the frame (execution order -100)
// so that components reading it in their Update see this frame's input.
class InputBridge : public engine::Behaviour {
public:
    using InputsUpdatedHandler = std::function<void()>;
    using ControllerFoundHandler = std::function<void()>;

    // --- designer settings ---
    XRInputSource InputSource = XRInputSource::XRInput;
    // Its actions follow the bridge's enable and disable.
    engine::Ref<engine::InputActionAsset> actionSet;
    // Requested at the first frame, on every device change and on the R key.
    engine::TrackingOriginModeFlags TrackingOrigin = engine::TrackingOriginModeFlags::Floor;
    float ThumbstickDeadzoneX = 0.001f;
    float ThumbstickDeadzoneY = 0.001f;
    // At the first frame, shorten a physics step of 0.019 s or more to the headset's frame time.
    bool CheckFixedDeltaTime = true;

    // --- published per-frame state ---
    float LeftGrip = 0.0f;
    float RightGrip = 0.0f;
    bool LeftGripDown = false;
    bool RightGripDown = false;
    float LeftTrigger = 0.0f;
    float RightTrigger = 0.0f;
    bool LeftTriggerDown = false;
    bool LeftTriggerUp = false;
    bool RightTriggerDown = false;
    bool RightTriggerUp = false;
    bool LeftTriggerNear = false;
    bool RightTriggerNear = false;
    bool LeftThumbNear = false;
    bool RightThumbNear = false;
    bool LeftThumbstick = false;
    bool LeftThumbstickDown = false;
    bool LeftThumbstickUp = false;
    bool RightThumbstick = false;
    bool RightThumbstickDown = false;
    bool RightThumbstickUp = false;
    bool AButton = false;
    bool AButtonDown = false;
    bool AButtonUp = false;
    bool BButton = false;
    bool BButtonDown = false;
    bool BButtonUp = false;
    bool XButton = false;
    bool XButtonDown = false;
    bool XButtonUp = false;
    bool YButton = false;
    bool YButtonDown = false;
    bool YButtonUp = false;
    bool StartButton = false;
    bool StartButtonDown = false;
    bool BackButton = false;
    bool BackButtonDown = false;
    engine::Vector2 LeftThumbstickAxis;
    engine::Vector2 RightThumbstickAxis;
    engine::Vector2 LeftTouchPadAxis;
    engine::Vector2 RightTouchPadAxis;
    bool HMDActive = false;

    // --- device information (written by device detection) ---
    ControllerModelType ConnectedControllerType = ControllerModelType::None;
    bool SupportsBothTouchPadAndJoystick = false;
    bool SupportsIndexTouch = false;
    bool SupportsThumbTouch = false;
    SDKProvider LoadedSDK() const { return loadedSDK_; }
    bool IsOculusDevice() const { return isOculusDevice_; }
    bool IsOculusQuest() const { return isOculusQuest_; }
    bool IsHTCDevice() const { return isHTCDevice_; }
    bool IsPicoDevice() const { return isPicoDevice_; }
    bool IsValveIndexController() const { return isValveIndexController_; }

    // The physics step that matches the headset: the time scale over its refresh rate, or
    // 1/72 s when the headset reports no rate.
    static float HeadsetFixedStep();

    // A grip or trigger counts as pressed from this value on.
    float DownThreshold() const { return 0.2f; }

    // --- singleton and notices ---
    // The current world's registered bridge; else the first one in its loaded scenes; else a new
    // one on a new scene object "InputBridge". Never null while a world exists.
    static InputBridge* Instance();
    // Raised after every per-frame read, whatever the input source. Each world has its own
    // subscribers (see WorldEvent).
    static engine::WorldEvent<> OnInputsUpdated;
    // Raised by device detection when a controller name is known.
    static engine::WorldEvent<> OnControllerFound;

    // x1000, halves to even in float, /1000: 0.0125 -> 0.012, 0.0135 -> 0.014.
    static float RoundToThousandths(float value);

    // --- lifecycle ---
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

    // --- queries ---
    // The held or went-down field the binding names; grips and triggers count when strictly
    // above DownThreshold.
    bool GetControllerBindingValue(ControllerBinding binding) const;
    // Button1/Button2 are A/B on the right hand, X/Y on the left; None (either) gives false.
    bool GetGrabbedControllerBinding(GrabbedControllerBinding binding,
                                     ControllerHandSide hand) const;
    engine::Vector2 GetInputAxisValue(InputAxis axis) const;
    // The first headset, left or right hand controller; an invalid device when there is none.
    engine::InputDevice GetHMD() const;
    engine::InputDevice GetLeftController() const;
    engine::InputDevice GetRightController() const;
    std::string GetHMDName() const;
    // Tracking-space pose of the headset; zero position and the identity when unreported.
    engine::Vector3 GetHMDLocalPosition() const;
    engine::Quaternion GetHMDLocalRotation() const;
    // Tracking-space pose of a controller; hand None gives zero and the identity.
    engine::Vector3 GetControllerLocalPosition(ControllerHandSide hand) const;
    engine::Quaternion GetControllerLocalRotation(ControllerHandSide hand) const;
    // Left reads the left controller; Right and None the right one.
    engine::Vector3 GetControllerVelocity(ControllerHandSide hand) const;
    engine::Vector3 GetControllerAngularVelocity(ControllerHandSide hand) const;

    // One haptic pulse on every device of the hand (Right, or left for any other value) that
    // supports impulses. `frequency` is accepted and ignored.
    void VibrateController(float frequency, float amplitude, float duration,
                           ControllerHandSide hand);

    // --- device detection and tracking origin ---
    void UpdateDeviceInfo();
    // Handler of the runtime's connected, disconnected and configuration-changed notices.
    void OnDeviceChanged(engine::InputDevice device);

    // --- input actions ---
    // A new, enabled action with one binding; a value action when `valueType`, else a button.
    std::unique_ptr<engine::InputAction> CreateInputAction(std::string name,
                                                           std::string_view bindingPath,
                                                           bool valueType);
    // The bridge's own 22 actions in creation order (empty before the first enable).
    std::vector<const engine::InputAction*> InputActions() const;

    // --- overridable steps, in slot order ---
    virtual bool GetIsOculusQuest();
    virtual bool GetSupportsIndexTouch();
    virtual bool GetSupportsThumbTouch();
    virtual bool GetIsPicoDevice();
    virtual void CreateInputActions();
    virtual void EnableActions();
    virtual bool GetIsValveIndexController();
    virtual void UpdatePicoInput();
    virtual void UpdateActionInput();
    virtual bool GetSupportsXRInput();
    virtual void DisableActions();
    virtual void UpdateDeviceActive();
    virtual ControllerModelType GetControllerType();
    virtual void UpdateXRInput();
    virtual std::string GetControllerName();
    virtual void UpdateInputs();
    virtual bool GetIsOculusDevice();
    virtual void UpdateSteamInput();
    virtual bool GetIsHTCDevice();
    virtual void SetTrackingOriginMode(engine::TrackingOriginModeFlags mode);
    virtual SDKProvider GetLoadedSDK();
    virtual void UpdateOVRInput();

private:
    engine::Routine SetTrackingOriginRoutine(engine::TrackingOriginModeFlags mode);
    engine::Routine WaitHapticRoutine(float duration);
    engine::XRRuntime& Runtime() const;
    engine::InputDevice FirstDevice(engine::InputDeviceCharacteristics mask) const;
    // The bridge registered in `world`, when it is alive.
    static InputBridge* Registered(engine::World& world);
    // This world's list, refilled by every operation that enumerates devices.
    std::vector<engine::InputDevice>& DeviceList() const;

    static engine::WorldInstance<InputBridge> instance_;

    mutable engine::XRRuntime* runtime_ = nullptr;
    engine::InputDevice leftController_;
    engine::InputDevice rightController_;
    engine::InputFeatureUsage<engine::Vector2> thumbstickAxis_ =
        engine::FeatureUsages::primary2DAxis;
    engine::InputFeatureUsage<engine::Vector2> touchPadAxis_ =
        engine::FeatureUsages::secondary2DAxis;
    engine::InputFeatureUsage<bool> stickPress_ = engine::FeatureUsages::primary2DAxisClick;

    // The 22 actions, owned: a fresh set at every enable replaces (and frees) the last one.
    std::unique_ptr<engine::InputAction> leftGrip_, leftTrigger_, leftTriggerNear_;
    std::unique_ptr<engine::InputAction> rightGrip_, rightTrigger_, rightTriggerNear_;
    std::unique_ptr<engine::InputAction> leftThumbstick_, leftThumbstickDown_, leftThumbNear_;
    std::unique_ptr<engine::InputAction> leftTouchpad_, leftTouchpadDown_;
    std::unique_ptr<engine::InputAction> rightThumbstick_, rightThumbstickDown_, rightThumbNear_;
    std::unique_ptr<engine::InputAction> rightTouchpad_, rightTouchpadDown_;
    std::unique_ptr<engine::InputAction> aButton_, bButton_, xButton_, yButton_;
    std::unique_ptr<engine::InputAction> startButton_, backButton_;

    engine::SubscriptionId connectedSub_ = 0;
    engine::SubscriptionId disconnectedSub_ = 0;
    engine::SubscriptionId configChangedSub_ = 0;
    SDKProvider loadedSDK_ = SDKProvider::Unknown;
    bool isOculusDevice_ = false;
    bool isOculusQuest_ = false;
    bool isHTCDevice_ = false;
    bool isPicoDevice_ = false;
    bool isValveIndexController_ = false;
    bool trackingOriginSet_ = false;
};

}  // namespace Vexa
