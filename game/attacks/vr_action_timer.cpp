/*
 * Each frame Update asks IsHoldActive whether the chosen hand is holding and turns the answer into
 * a charge that starts, grows and ends. heldTime and isCharging carry the charge from frame to
 * frame, and HoldLongEnough is the one test of success for both the progress log and the result.
 * Reaching the required time triggers nothing by itself: FinishCharge judges the hold on the first
 * frame after release.
 */
#include "game/attacks/vr_action_timer.h"

#include "engine/core/debug.h"
#include "engine/core/format.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/type_registry.h"
#include "engine/xr/xr_runtime.h"

namespace Vexa {

using Hand = VRActionTimer::ActionTimerHand;

VEXA_ENUM(VRActionTimer::ActionTimerHand, {"Left", 0}, {"Right", 1});

namespace {

// Compared with a strict greater-than, so a reading of exactly 0.1 still counts as released.
constexpr float kPressedValue = 0.1f;
// Frame times summed in float fall a hair short of a whole number of seconds: a hold of exactly
// the required time at a steady frame rate must count.
constexpr float kHoldTolerance = 1e-4f;

const char* HandName(Hand hand) {
    return hand == Hand::Left ? "Left" : "Right";
}

// A value the device cannot give counts as released.
float ReadValue(const engine::InputDevice& device, engine::InputFeatureUsage<float> usage) {
    float value = 0.0f;
    if (!device.TryGetFeatureValue(usage, value)) return 0.0f;
    return value;
}

}  // namespace

// The key stands in for grip and trigger together, so the device is read only while the key is up.
bool VRActionTimer::IsHoldActive() const {
    const bool left = handSelection == Hand::Left;
    if (engine::Input::GetKey(left ? engine::KeyCode::T : engine::KeyCode::Y)) return true;
    const engine::InputDevice device = engine::InputDevices::GetDeviceAtXRNode(
        left ? engine::XRNode::LeftHand : engine::XRNode::RightHand);
    return ReadValue(device, engine::FeatureUsages::trigger) > kPressedValue &&
           ReadValue(device, engine::FeatureUsages::grip) > kPressedValue;
}

bool VRActionTimer::HoldLongEnough() const {
    return heldTime + kHoldTolerance >= requiredHoldTime;
}

void VRActionTimer::Update() {
    const char* hand = HandName(handSelection);
    if (IsHoldActive()) {
        if (!isCharging) {
            // Cleared before this frame's time is added below, so the first held frame counts in
            // full.
            heldTime = 0.0f;
            isCharging = true;
            engine::Debug::Log(engine::Format("{0} Hand: Started Charging...", hand), this);
        }
        heldTime += engine::Time::DeltaTime();
        if (!HoldLongEnough()) {
            engine::Debug::Log(engine::Format("{0} Charging: {1:F1}s", hand, heldTime), this);
        }
    } else if (isCharging) {
        // FinishCharge reads heldTime, so it must run before the reset. The release frame's own
        // time is not added.
        FinishCharge();
        isCharging = false;
        heldTime = 0.0f;
    }
}

void VRActionTimer::FinishCharge() {
    const char* hand = HandName(handSelection);
    const bool success = HoldLongEnough();
    // One decimal can hide a near miss: 359 frames at 72 a second are 4.986 s, printed as 5.0 yet
    // judged too short for 5 s.
    engine::Debug::Log(engine::Format(success ? "{0} SUCCESS: Held for {1:F1}s"
                                              : "{0} FAILED: Released at {1:F1}s",
                                      hand, heldTime),
                       this);
    const engine::GameObject* prefab = success ? successPrefab.Get() : failPrefab.Get();
    if (prefab) {
        engine::Instantiate(*prefab, transform().Position(), engine::Quaternion::identity);
    }
}

VEXA_COMPONENT(VRActionTimer, engine::Behaviour) {
    type.Field("handSelection", &VRActionTimer::handSelection)
        .Doc("", "the hand whose grip and trigger are timed")
        .Field("failPrefab", &VRActionTimer::failPrefab)
        .Doc("", "created at the timer when the hold was too short")
        .Field("successPrefab", &VRActionTimer::successPrefab)
        .Doc("", "created at the timer when the hold was long enough")
        .Field("requiredHoldTime", &VRActionTimer::requiredHoldTime)
        .Doc("s", "how long the hold must last to succeed");
}

}  // namespace Vexa
