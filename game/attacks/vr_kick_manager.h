#pragma once

#include "engine/animation/rig.h"
#include "engine/core/behaviour.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/input/input_action.h"
#include "engine/math/math.h"

namespace engine {
class Animator;
class Collider;
}  // namespace engine

namespace Vexa {

class CharacterIK;
class InputBridge;

// The stored settings of the five tuning values, read by the kick manager and cleared by its
// settings panel.
inline constexpr const char* kKickNaturalKey = "Kick_NaturalMode";
inline constexpr const char* kKickExtensionKey = "Kick_Extension";
inline constexpr const char* kKickLateralKey = "Kick_Lateral";
inline constexpr const char* kKickHeightKey = "Kick_HeightThreshold";
inline constexpr const char* kKickDeadzoneKey = "Kick_RotationDeadzone";

// Drives the legs of the player's avatar and of its mirror copy. With two foot trackers it puts
// each foot's IK target on its tracker (after a calibration that stores the tracker-to-foot
// offsets), aims each knee by a hint point and arms each foot's kick volume only while that foot
// moves fast. Without trackers, or while the player walks by stick, the body IK and the animation
// keep the legs. A button plays a scripted kick on one leg. The five tuning values are stored
// settings, edited on VRKickSettingsUI.
//
// Calibration only ever reads trackers that report: the first one comes a second after the first
// frame when both report by then, else on the frame both first report. Foot speeds are measured
// only between two frames of tracker legs, so a tracker's first reading is never taken for a kick.
class VRKickManager : public engine::Behaviour {
public:
    engine::InputActionProperty leftTrackerAction;
    engine::InputActionProperty rightTrackerAction;
    engine::Ref<engine::Transform> leftTrackerCube;
    engine::Ref<engine::Transform> rightTrackerCube;
    engine::Ref<engine::Transform> mainAvatarHips;  // mainCharacterIK's transform when unset
    engine::Ref<engine::Transform> leftFootIKTarget;
    engine::Ref<engine::Transform> rightFootIKTarget;
    engine::Ref<engine::Transform> leftFootIKHint;
    engine::Ref<engine::Transform> rightFootIKHint;
    engine::Ref<engine::Transform> leftFootIKTarget_Mirror;
    engine::Ref<engine::Transform> rightFootIKTarget_Mirror;
    engine::Ref<engine::Transform> leftFootIKHint_Mirror;
    engine::Ref<engine::Transform> rightFootIKHint_Mirror;
    float stickThreshold = 0.1f;
    bool useNaturalKicks = false;
    float highKickThreshold = 0.45f;  // world height above which knees keep still
    float rotationDeadzone = 20.0f;   // degrees
    float kneeRotationFactor = 1.0f;
    float extensionAggression = 3.0f;
    float lateralOpener = 0.2f;
    float heightOffset = 0.0f;
    engine::Ref<engine::TwoBoneIKConstraint> leftLegConstraintMain;
    engine::Ref<engine::TwoBoneIKConstraint> rightLegConstraintMain;
    engine::Ref<engine::TwoBoneIKConstraint> leftLegConstraintMirror;
    engine::Ref<engine::TwoBoneIKConstraint> rightLegConstraintMirror;
    engine::Ref<engine::Animator> mainAnimator;
    engine::Ref<engine::Animator> mirrorAnimator;
    engine::Ref<CharacterIK> mainCharacterIK;
    engine::Ref<CharacterIK> mirrorCharacterIK;
    engine::Ref<engine::Collider> leftFootCollider;
    engine::Ref<engine::Collider> rightFootCollider;
    float minVelocityForDamage = 2.0f;
    float windUpSpeed = 25.0f;
    float snapSpeed = 40.0f;
    float retractionDuration = 0.05f;
    engine::Ref<engine::Transform> leftUpperLeg_Main;
    engine::Ref<engine::Transform> leftLowerLeg_Main;
    engine::Ref<engine::Transform> rightUpperLeg_Main;
    engine::Ref<engine::Transform> rightLowerLeg_Main;
    engine::Ref<engine::Transform> leftUpperLeg_Mirror;
    engine::Ref<engine::Transform> leftLowerLeg_Mirror;
    engine::Ref<engine::Transform> rightUpperLeg_Mirror;
    engine::Ref<engine::Transform> rightLowerLeg_Mirror;

    // Both trackers report a position.
    bool IsTrackingAvailable() const { return isTrackingAvailable; }
    bool IsCalibrated() const { return isCalibrated; }
    bool IsKicking() const { return isKicking; }
    const engine::Vector3& LeftFootVelocity() const { return leftFootVelocity; }
    const engine::Vector3& RightFootVelocity() const { return rightFootVelocity; }

    void CalibrateNow();
    void LoadSettings();
    void UpdateSettings(bool natural, float extension, float lateral, float heightThreshold,
                        float deadzone);

    void Start() override;
    void Update() override;

private:
    struct Leg {
        engine::Transform* tracker;
        engine::Transform* target;
        engine::Transform* hint;
        engine::Vector3& positionOffset;
        engine::Quaternion& rotationOffset;
        bool isLeft;
    };

    void SetTrackerLegMode(bool on);
    void ApplyTrackerLegs();
    void SolveLegFromTracker(const Leg& leg);
    engine::Routine DelayedCalibration();
    bool CheckKickButtons();
    engine::Routine PerformKick(bool isLeft);
    bool IsStickLocomotionActive();
    void UpdateFootVelocities();
    InputBridge* ExistingInputBridge();

    engine::Vector3 kickWindUpThighEuler{90.0f, 0.0f, 0.0f};
    engine::Vector3 kickChamberKneeEuler{-120.0f, 0.0f, 0.0f};
    engine::Vector3 kickSnapKneeEuler{0.0f, 0.0f, 0.0f};
    bool isTrackingAvailable = false;
    bool isKicking = false;
    bool isStickMoving = false;
    bool needsRecalibration = false;
    bool isCalibrated = false;
    engine::Quaternion leftFootRotationOffset;
    engine::Quaternion rightFootRotationOffset;
    engine::Vector3 leftFootPositionOffset;
    engine::Vector3 rightFootPositionOffset;
    engine::Vector3 lastLeftTrackerPosition;
    engine::Vector3 lastRightTrackerPosition;
    engine::Vector3 leftFootVelocity;
    engine::Vector3 rightFootVelocity;
    bool hasLastTrackerPositions = false;  // the last positions were read in tracker legs
    bool calibrationDue = false;           // the first second has passed
    engine::Ref<InputBridge> inputBridge;
};

}  // namespace Vexa
