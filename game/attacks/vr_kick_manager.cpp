/*
 * Drives the avatars' legs from two foot trackers or through a scripted kick started by a button,
 * and decides when the foot colliders can hurt. Each Update settles on one mode: a running kick
 * keeps everything else off the legs, then come the kick buttons, then the trackers, and otherwise
 * the body IK handles the feet. Tracker mode depends on a calibration that stores the offset from
 * each tracker to its foot; moving with the sticks suspends it and causes a new one afterwards.
 * The scripted kick is a coroutine that turns the leg bones itself over many frames, with
 * isKicking as its lock. Both modes work on the main avatar and copy the result to the mirror
 * avatar.
 */
#include "game/attacks/vr_kick_manager.h"

#include <algorithm>

#include "core/input/input_bridge.h"
#include "core/rig/character_ik.h"
#include "engine/animation/animator.h"
#include "engine/core/debug.h"
#include "engine/core/format.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/physics/collider.h"
#include "engine/scene/type_registry.h"
#include "engine/storage/settings_store.h"

namespace Vexa {

using engine::Quaternion;
using engine::StoredSettings;
using engine::Transform;
using engine::Vector3;

namespace {

// Seconds of real time after Start before the first calibration may happen.
constexpr float kCalibrationDelay = 1.0f;
// Seconds the foot's collider stays on after the knee has snapped out.
constexpr float kSnapHold = 0.05f;
// Progress per second of the leg's return, which therefore takes about 1 / 8 = 0.125 s.
constexpr float kReturnSpeed = 8.0f;
// Smallest distance in metres from the thigh to the knee hint, which keeps the hint clear of the
// hip when the foot is pulled up close.
constexpr float kMinReach = 0.6f;
// Distance in metres from thigh to foot at which the leg counts as straight and the knee's extra
// offset has faded to nothing.
constexpr float kFullLeg = 0.85f;
// Metres to the side of the thigh, along the hips' right axis, before the knee is pushed outwards.
constexpr float kSideThreshold = 0.15f;
constexpr float kVectorTolerance = 1e-5f;

// A tracker counts as reporting once it is more than 1 mm from its parent's origin, so one still
// resting at zero is taken as silent. The local position is used, so moving the parent does not
// make a silent tracker look alive. An unset tracker never reports.
bool Reports(const Transform* tracker) {
    return tracker && tracker->LocalPosition().Magnitude() > 0.001f;
}

void SetWeight(const engine::Ref<engine::TwoBoneIKConstraint>& constraint, float weight) {
    if (engine::TwoBoneIKConstraint* c = constraint.Get()) c->weight = weight;
}

// Copies the local rotation, so the mirror avatar repeats the pose wherever it stands and
// whichever way it faces. Does nothing if either bone is unset.
void CopyLocalRotation(const engine::Ref<Transform>& from, const engine::Ref<Transform>& to) {
    Transform* t = to.Get();
    if (t && from) t->SetLocalRotation(from->LocalRotation());
}

void EnableAction(const engine::InputActionProperty& property) {
    if (engine::InputAction* action = property.Action()) action->Enable();
}

}  // namespace

void VRKickManager::Start() {
    // Comes first so that stored settings replace the component's values before any leg is solved.
    LoadSettings();
    // Both feet start harmless; only tracker speed or a scripted kick switches a collider on.
    if (leftFootCollider) leftFootCollider->SetEnabled(false);
    if (rightFootCollider) rightFootCollider->SetEnabled(false);
    EnableAction(leftTrackerAction);
    EnableAction(rightTrackerAction);
    if (!mainAvatarHips && mainCharacterIK) mainAvatarHips = &mainCharacterIK->transform();
    StartRoutine(DelayedCalibration());
}

// Waits in real time, so a changed time scale does not shift the moment. Setting calibrationDue
// even when the trackers are silent is what lets Update calibrate later.
engine::Routine VRKickManager::DelayedCalibration() {
    co_await engine::WaitForSecondsRealtime(kCalibrationDelay);
    calibrationDue = true;
    // Trackers that do not report yet are calibrated on the frame they first do.
    if (Reports(leftTrackerCube.Get()) && Reports(rightTrackerCube.Get())) CalibrateNow();
}

// Keeps the bridge once it is found and searches again on each call while there is none, so a
// bridge that appears after Start is picked up. Callers must handle null.
InputBridge* VRKickManager::ExistingInputBridge() {
    if (!inputBridge) inputBridge = engine::FindObjectOfType<InputBridge>();
    return inputBridge.Get();
}

void VRKickManager::Update() {
    isTrackingAvailable = Reports(leftTrackerCube.Get()) && Reports(rightTrackerCube.Get());
    // The coroutine owns the legs during a kick. Going on would switch constraints and colliders
    // underneath it and could start a second kick.
    if (isKicking) return;
    if (CheckKickButtons()) return;
    // Tried again each frame until both feet succeed. On success the tracker branch below already
    // runs in the same frame.
    if (isTrackingAvailable && !isCalibrated && calibrationDue) CalibrateNow();
    if (isTrackingAvailable && isCalibrated) {
        isStickMoving = IsStickLocomotionActive();
        // Runs before the stick check so the last positions stay current while the player moves;
        // otherwise the first frame after the stick is released would measure the whole distance
        // as one step.
        UpdateFootVelocities();
        if (isStickMoving) {
            SetTrackerLegMode(false);
            // The position offsets are stored along world axes, so turning the player makes them
            // wrong. They are taken again when the stick is released.
            needsRecalibration = true;
            return;
        }
        if (needsRecalibration) {
            // The constraints had weight 0 while the stick was in use, so the foot bones now show
            // the avatar's own pose, and that pose is what the new offsets are taken from.
            CalibrateNow();
            needsRecalibration = false;
        }
        // Places the targets before the constraints get their weight, so the legs are not pulled
        // towards old positions.
        ApplyTrackerLegs();
        SetTrackerLegMode(true);
        return;
    }
    // Forgets the last positions when the trackers are silent or not calibrated, so the next
    // reading starts from zero speed and does not turn the jump into a kick.
    hasLastTrackerPositions = false;
    SetTrackerLegMode(false);
}

// Any direction of the left stick counts, but only the sideways axis of the right one, so pushing
// the right stick forward does not suspend the trackers. Without an input bridge no stick is
// active.
bool VRKickManager::IsStickLocomotionActive() {
    const InputBridge* input = ExistingInputBridge();
    if (!input) return false;
    return input->LeftThumbstickAxis.Magnitude() > stickThreshold ||
           std::abs(input->RightThumbstickAxis.x) > stickThreshold;
}

// Hands the feet to exactly one system on both avatars: the two-bone constraints when on, the body
// IK when off. If both were active they would pull the same legs to different places. Missing
// parts are skipped, and repeated calls with the same value set the same state, so Update can call
// it every frame.
void VRKickManager::SetTrackerLegMode(bool on) {
    const float weight = on ? 1.0f : 0.0f;
    SetWeight(leftLegConstraintMain, weight);
    SetWeight(rightLegConstraintMain, weight);
    SetWeight(leftLegConstraintMirror, weight);
    SetWeight(rightLegConstraintMirror, weight);
    for (const auto& animator : {mainAnimator, mirrorAnimator}) {
        if (engine::Animator* a = animator.Get()) a->SetBool("TrackersActive", on);
    }
    for (const auto& ik : {mainCharacterIK, mirrorCharacterIK}) {
        if (CharacterIK* body = ik.Get()) {
            body->IKFeetActive = !on;
            body->RaycastFeetPosition = !on;
            // The component stays enabled in both modes, because only its foot handling is given
            // up to the trackers.
            body->SetEnabled(true);
        }
    }
}

// Both tracker references must be set, since they are used here without a check; Update ensures it
// by calling this only while both trackers report.
void VRKickManager::UpdateFootVelocities() {
    const float dt = engine::Time::DeltaTime();
    // A frame without elapsed time cannot give a speed, so velocities, last positions and
    // colliders keep their state.
    if (dt <= 0.0f) return;
    const Vector3 left = leftTrackerCube->Position();
    const Vector3 right = rightTrackerCube->Position();
    if (hasLastTrackerPositions) {
        // A foot that moved 0.03 m in a frame of 1/72 s has a speed of 0.03 * 72 = 2.16 m/s.
        leftFootVelocity = (left - lastLeftTrackerPosition) / dt;
        rightFootVelocity = (right - lastRightTrackerPosition) / dt;
    } else {
        // The first reading has nothing to be measured against: the foot is still.
        leftFootVelocity = Vector3::zero;
        rightFootVelocity = Vector3::zero;
        hasLastTrackerPositions = true;
    }
    lastLeftTrackerPosition = left;
    lastRightTrackerPosition = right;
    // Switched every frame in both directions, so a foot stops hurting as soon as it slows to the
    // threshold or below.
    if (leftFootCollider) {
        leftFootCollider->SetEnabled(leftFootVelocity.Magnitude() > minVelocityForDamage);
    }
    if (rightFootCollider) {
        rightFootCollider->SetEnabled(rightFootVelocity.Magnitude() > minVelocityForDamage);
    }
}

// Moves each foot's IK target onto the foot bone as it is posed now, then stores how the target
// lies relative to its tracker. The calibration counts only if both feet succeed. A failure leaves
// isCalibrated as it was, so an earlier calibration stays in use.
void VRKickManager::CalibrateNow() {
    auto calibrate = [](const engine::Ref<engine::TwoBoneIKConstraint>& constraint,
                        const engine::Ref<Transform>& trackerRef,
                        const engine::Ref<Transform>& targetRef, Vector3& positionOffset,
                        Quaternion& rotationOffset) {
        Transform* target = targetRef.Get();
        // Without a constraint or a tip bone the target is not moved, and its current pose serves
        // as the reference.
        if (const engine::TwoBoneIKConstraint* c = constraint.Get(); c && target) {
            if (const Transform* tip = c->tip.Get()) {
                target->SetPositionAndRotation(tip->Position(), tip->Rotation());
            }
        }
        const Transform* tracker = trackerRef.Get();
        if (!Reports(tracker) || !target) return false;
        // Stored in the tracker's own frame, so that tracker * offset gives the foot. With plain
        // yaw, a tracker at 30 degrees and a foot at 10 store -20, and when the tracker turns to
        // 50 the foot goes to 30.
        rotationOffset = Quaternion::Inverse(tracker->Rotation()) * target->Rotation();
        // A plain world difference that does not turn with the tracker.
        positionOffset = target->Position() - tracker->Position();
        return true;
    };
    // Both results are stored before they are tested, so the right foot is processed even when the
    // left one fails.
    const bool left = calibrate(leftLegConstraintMain, leftTrackerCube, leftFootIKTarget,
                                leftFootPositionOffset, leftFootRotationOffset);
    const bool right = calibrate(rightLegConstraintMain, rightTrackerCube, rightFootIKTarget,
                                 rightFootPositionOffset, rightFootRotationOffset);
    if (!left || !right) return;
    isCalibrated = true;
    engine::Debug::Log("[KICK MANAGER] Calibration Complete.", this);
}

// Solves both legs on the main avatar first, because the mirror step copies the finished targets
// and hints. The mirror's targets receive the same world pose as the main ones.
void VRKickManager::ApplyTrackerLegs() {
    SolveLegFromTracker({leftTrackerCube.Get(), leftFootIKTarget.Get(), leftFootIKHint.Get(),
                         leftFootPositionOffset, leftFootRotationOffset, true});
    SolveLegFromTracker({rightTrackerCube.Get(), rightFootIKTarget.Get(), rightFootIKHint.Get(),
                         rightFootPositionOffset, rightFootRotationOffset, false});
    auto mirror = [](const engine::Ref<Transform>& target, const engine::Ref<Transform>& hint,
                     const engine::Ref<Transform>& mirrorTarget,
                     const engine::Ref<Transform>& mirrorHint) {
        Transform* copy = mirrorTarget.Get();
        const Transform* source = target.Get();
        if (!copy || !source) return;
        copy->SetPositionAndRotation(source->Position(), source->Rotation());
        // The hint is optional on either side; the foot target above is copied without it.
        if (mirrorHint && hint) mirrorHint->SetPosition(hint->Position());
    };
    mirror(leftFootIKTarget, leftFootIKHint, leftFootIKTarget_Mirror, leftFootIKHint_Mirror);
    mirror(rightFootIKTarget, rightFootIKHint, rightFootIKTarget_Mirror, rightFootIKHint_Mirror);
}

// Places the foot from its tracker, then works out where the knee hint goes. The hint only steers
// which way the knee bends, so it may lie well beyond the foot.
void VRKickManager::SolveLegFromTracker(const Leg& leg) {
    if (!leg.tracker || !leg.target) return;
    // Applies the calibration in reverse, with heightOffset added along world up for both feet
    // alike.
    leg.target->SetPositionAndRotation(
        leg.tracker->Position() + leg.positionOffset + Vector3::up * heightOffset,
        leg.tracker->Rotation() * leg.rotationOffset);
    const Transform* hips = mainAvatarHips.Get();
    const Transform* thigh = (leg.isLeft ? leftUpperLeg_Main : rightUpperLeg_Main).Get();
    // The foot is already placed at this point, so a missing hint, hips or thigh costs only the
    // knee steering.
    if (!leg.hint || !hips || !thigh) return;

    const Vector3 footPosition = leg.target->Position();
    const Vector3 legVector = footPosition - thigh->Position();
    const float length = legVector.Magnitude();
    // With the foot practically at the thigh there is no direction to take, so it stays zero and
    // the division by a tiny length is avoided.
    Vector3 kneeDirection = length > kVectorTolerance ? legVector / length : Vector3::zero;

    // The height is the foot's world y, and a foot exactly at the threshold still gets the turn.
    // Above it the knee stays on the line from thigh to foot.
    if (useNaturalKicks && footPosition.y <= highKickThreshold) {
        const Vector3 hipsForward = hips->Forward();
        const Vector3 footForward = leg.target->Rotation() * Vector3::forward;
        float yaw = 0.0f;
        if (hipsForward.Magnitude() >= kVectorTolerance &&
            footForward.Magnitude() >= kVectorTolerance) {
            yaw = Vector3::SignedAngle(hipsForward, footForward, Vector3::up);
        }
        // Both legs turn the same way as their foot.
        if (std::abs(yaw) > rotationDeadzone) {
            kneeDirection =
                Quaternion::AngleAxis(yaw * kneeRotationFactor, Vector3::up) * kneeDirection;
        }
    }

    // Forward and slightly up in the hips' frame, which gives a bent leg a knee that points to the
    // front.
    Vector3 offset = hips->Forward() * 0.3f + hips->Up() * 0.1f;
    // Positive x is the hips' right. Only a foot on its own outer side opens the knee; a foot
    // crossing over to the other side gets no push.
    const float side = hips->InverseTransformDirection(legVector).x;
    if (!leg.isLeft && side > kSideThreshold) offset += hips->Right() * lateralOpener;
    if (leg.isLeft && side < -kSideThreshold) offset += -hips->Right() * lateralOpener;

    // With an extensionAggression of 3, a foot 0.8 m from the thigh puts the hint 2.4 m out. At
    // 0.1 m the product is 0.3, so the minimum of 0.6 applies.
    const float reach = std::max(length * extensionAggression, kMinReach);
    const float blend = std::min(length / kFullLeg, 1.0f);
    // The offset fades as the leg straightens: at 0.425 m blend is 0.5 and half of it remains, and
    // from 0.85 m on the hint lies purely along the knee direction.
    leg.hint->SetPosition(thigh->Position() + kneeDirection * reach + offset * (1.0f - blend));
}

// Returns true when a kick was started, which ends Update for that frame. The keyboard keys work
// without an input bridge. If both sides are pressed in one frame, the left leg kicks.
bool VRKickManager::CheckKickButtons() {
    InputBridge* input = ExistingInputBridge();
    const bool left =
        engine::Input::GetKeyDown(engine::KeyCode::Alpha7) || (input && input->XButtonDown);
    const bool right =
        engine::Input::GetKeyDown(engine::KeyCode::Alpha8) || (input && input->YButtonDown);
    if (!left && !right) return false;
    StartRoutine(PerformKick(left));
    return true;
}

// Plays wind-up, snap, hold, pause and return on one leg, relative to the pose it had at the
// start. If the thigh or shin is unset the movement is skipped, yet the animators still come back
// on and the lock is released. The mirror bones and the collider are optional.
engine::Routine VRKickManager::PerformKick(bool isLeft) {
    const engine::Ref<Transform> thigh = isLeft ? leftUpperLeg_Main : rightUpperLeg_Main;
    const engine::Ref<Transform> shin = isLeft ? leftLowerLeg_Main : rightLowerLeg_Main;
    const engine::Ref<Transform> mirrorThigh = isLeft ? leftUpperLeg_Mirror : rightUpperLeg_Mirror;
    const engine::Ref<Transform> mirrorShin = isLeft ? leftLowerLeg_Mirror : rightLowerLeg_Mirror;
    const engine::Ref<engine::Collider> foot = isLeft ? leftFootCollider : rightFootCollider;
    isKicking = true;
    // No positions are recorded during the kick. Without this, a tracker that drifted 0.5 m
    // meanwhile would be measured over a single frame of 1/72 s and read as 36 m/s.
    hasLastTrackerPositions = false;
    // Takes the weight off the leg constraints, which would otherwise override the rotations
    // written below.
    SetTrackerLegMode(false);
    for (const auto& animator : {mainAnimator, mirrorAnimator}) {
        // A running animator would overwrite the bones' local rotations each frame.
        if (engine::Animator* a = animator.Get()) a->SetEnabled(false);
    }
    if (thigh && shin) {
        const Quaternion startThigh = thigh->LocalRotation();
        const Quaternion startShin = shin->LocalRotation();
        // Each pose is the start rotation with an extra turn about the bone's own axes. The snap
        // is also built from the start pose and not from the chambered knee, so the two knee
        // angles do not add up.
        const Quaternion windUp = startThigh * Quaternion::Euler(kickWindUpThighEuler);
        const Quaternion chamber = startShin * Quaternion::Euler(kickChamberKneeEuler);
        const Quaternion snap = startShin * Quaternion::Euler(kickSnapKneeEuler);
        // Captures by reference the locals held in the coroutine's frame, so they remain valid
        // across the waits.
        auto mirrorBoth = [&] {
            CopyLocalRotation(thigh, mirrorThigh);
            CopyLocalRotation(shin, mirrorShin);
        };

        float t = 0.0f;
        // Progress runs from 0 to 1, so a phase lasts about 1 / speed seconds: a windUpSpeed of 5
        // takes 0.2 s. The loop body runs at least once, so even a very long frame applies the
        // pose.
        do {
            t += engine::Time::DeltaTime() * windUpSpeed;
            thigh->SetLocalRotation(Quaternion::Slerp(startThigh, windUp, t));
            shin->SetLocalRotation(Quaternion::Slerp(startShin, chamber, t));
            mirrorBoth();
            co_await engine::WaitForNextFrame();
        } while (t < 1.0f);

        // The collider is on only for the snap and the short hold, so raising the leg does not hit
        // anyone.
        if (foot) foot->SetEnabled(true);
        t = 0.0f;
        do {
            t += engine::Time::DeltaTime() * snapSpeed;
            // Only the shin moves here; the thigh stays where the wind-up left it.
            shin->SetLocalRotation(Quaternion::Slerp(chamber, snap, t));
            CopyLocalRotation(shin, mirrorShin);
            co_await engine::WaitForNextFrame();
        } while (t < 1.0f);

        co_await engine::WaitForSeconds(kSnapHold);
        if (foot) foot->SetEnabled(false);
        // The leg stays stretched out during this pause but can no longer hurt.
        co_await engine::WaitForSeconds(retractionDuration);

        t = 0.0f;
        do {
            t += engine::Time::DeltaTime() * kReturnSpeed;
            // Each step starts from the current rotation with a growing t, so the return speeds up
            // towards its end instead of running evenly.
            thigh->SetLocalRotation(Quaternion::Slerp(thigh->LocalRotation(), startThigh, t));
            shin->SetLocalRotation(Quaternion::Slerp(shin->LocalRotation(), startShin, t));
            mirrorBoth();
            co_await engine::WaitForNextFrame();
        } while (t < 1.0f);
        // Writes the saved rotations exactly, so that no remainder of the interpolation is left in
        // the pose.
        thigh->SetLocalRotation(startThigh);
        shin->SetLocalRotation(startShin);
        mirrorBoth();
        // Shows the restored pose for one frame before the animators take over again.
        co_await engine::WaitForNextFrame();
    }
    for (const auto& animator : {mainAnimator, mirrorAnimator}) {
        if (engine::Animator* a = animator.Get()) a->SetEnabled(true);
    }
    // Cleared last, after the animators are back, so Update gets the legs only when the kick has
    // finished with them.
    isKicking = false;
}

// Each value is replaced only if its key has been stored, so a setting never saved keeps the
// component's own value and not the default passed to GetFloat. For the natural mode, any stored
// number other than 1 means off.
void VRKickManager::LoadSettings() {
    if (StoredSettings::HasKey(kKickNaturalKey))
        useNaturalKicks = StoredSettings::GetInt(kKickNaturalKey) == 1;
    if (StoredSettings::HasKey(kKickExtensionKey))
        extensionAggression = StoredSettings::GetFloat(kKickExtensionKey, 3.0f);
    if (StoredSettings::HasKey(kKickLateralKey))
        lateralOpener = StoredSettings::GetFloat(kKickLateralKey, 0.2f);
    if (StoredSettings::HasKey(kKickHeightKey))
        highKickThreshold = StoredSettings::GetFloat(kKickHeightKey, 0.45f);
    if (StoredSettings::HasKey(kKickDeadzoneKey))
        rotationDeadzone = StoredSettings::GetFloat(kKickDeadzoneKey, 20.0f);
    engine::Debug::Log(
        engine::Format("[KICK MANAGER] Settings Loaded. Natural: {0} | Aggression: {1}",
                       useNaturalKicks, extensionAggression),
        this);
}

// Takes effect at once, as the next solved leg reads these fields, and stores the values under the
// keys LoadSettings reads. They are neither clamped nor checked, so the caller is responsible for
// sensible ranges.
void VRKickManager::UpdateSettings(bool natural, float extension, float lateral,
                                   float heightThreshold, float deadzone) {
    useNaturalKicks = natural;
    extensionAggression = extension;
    lateralOpener = lateral;
    highKickThreshold = heightThreshold;
    rotationDeadzone = deadzone;
    StoredSettings::SetInt(kKickNaturalKey, natural ? 1 : 0);
    StoredSettings::SetFloat(kKickExtensionKey, extension);
    StoredSettings::SetFloat(kKickLateralKey, lateral);
    StoredSettings::SetFloat(kKickHeightKey, heightThreshold);
    StoredSettings::SetFloat(kKickDeadzoneKey, deadzone);
    // Saved once, after all five values are set.
    StoredSettings::Save();
}

// Left and right, main and mirror parts are registered one by one under their own names, so a new
// leg field needs its own entry here. CalibrateNow and LoadSettings are registered as operations
// beside the fields.
VEXA_COMPONENT(VRKickManager, engine::Behaviour) {
    type.Field("leftTrackerAction", &VRKickManager::leftTrackerAction)
        .Doc("", "the foot trackers' pose actions; enabled at the first frame")
        .Field("rightTrackerAction", &VRKickManager::rightTrackerAction)
        .Doc("", "the foot trackers' pose actions; enabled at the first frame")
        .Field("leftTrackerCube", &VRKickManager::leftTrackerCube)
        .Doc("", "objects that follow the left and right foot trackers")
        .Field("rightTrackerCube", &VRKickManager::rightTrackerCube)
        .Doc("", "objects that follow the left and right foot trackers")
        .Field("mainAvatarHips", &VRKickManager::mainAvatarHips)
        .Doc("",
             "the avatar's hips (reference frame for the knees); when unset, the transform of "
             "mainCharacterIK")
        .Field("leftFootIKTarget", &VRKickManager::leftFootIKTarget)
        .Doc("", "IK targets of the main avatar's feet")
        .Field("rightFootIKTarget", &VRKickManager::rightFootIKTarget)
        .Doc("", "IK targets of the main avatar's feet")
        .Field("leftFootIKHint", &VRKickManager::leftFootIKHint)
        .Doc("", "knee hint points of the main avatar")
        .Field("rightFootIKHint", &VRKickManager::rightFootIKHint)
        .Doc("", "knee hint points of the main avatar")
        .Field("leftFootIKTarget_Mirror", &VRKickManager::leftFootIKTarget_Mirror)
        .Doc("", "the same for the mirror avatar")
        .Field("rightFootIKTarget_Mirror", &VRKickManager::rightFootIKTarget_Mirror)
        .Doc("", "the same for the mirror avatar")
        .Field("leftFootIKHint_Mirror", &VRKickManager::leftFootIKHint_Mirror)
        .Doc("", "the same for the mirror avatar")
        .Field("rightFootIKHint_Mirror", &VRKickManager::rightFootIKHint_Mirror)
        .Doc("", "the same for the mirror avatar")
        .Field("stickThreshold", &VRKickManager::stickThreshold)
        .Doc("", "stick deflection above which stick locomotion counts as active")
        .Field("useNaturalKicks", &VRKickManager::useNaturalKicks)
        .Doc("", "turn the knees with the feet's yaw (\"natural\" mode)")
        .Field("highKickThreshold", &VRKickManager::highKickThreshold)
        .Doc("m", "feet above this height skip the natural knee turn")
        .Field("rotationDeadzone", &VRKickManager::rotationDeadzone)
        .Doc("deg", "foot yaw below this leaves the knee unturned")
        .Field("kneeRotationFactor", &VRKickManager::kneeRotationFactor)
        .Doc("", "factor from foot yaw to knee turn")
        .Field("extensionAggression", &VRKickManager::extensionAggression)
        .Doc("m", "how far the knee hint is pushed along the leg, per metre of leg length")
        .Field("lateralOpener", &VRKickManager::lateralOpener)
        .Doc("m", "sideways push of the knee hint when the foot is out to the side")
        .Field("heightOffset", &VRKickManager::heightOffset)
        .Doc("m", "added to the trackers' height")
        .Field("leftLegConstraintMain", &VRKickManager::leftLegConstraintMain)
        .Doc("", "the leg IK constraints; weight 1 in tracker mode, 0 otherwise")
        .Field("rightLegConstraintMain", &VRKickManager::rightLegConstraintMain)
        .Doc("", "the leg IK constraints; weight 1 in tracker mode, 0 otherwise")
        .Field("leftLegConstraintMirror", &VRKickManager::leftLegConstraintMirror)
        .Doc("", "the leg IK constraints; weight 1 in tracker mode, 0 otherwise")
        .Field("rightLegConstraintMirror", &VRKickManager::rightLegConstraintMirror)
        .Doc("", "the leg IK constraints; weight 1 in tracker mode, 0 otherwise")
        .Field("mainAnimator", &VRKickManager::mainAnimator)
        .Doc("",
             "receive the bool parameter \"TrackersActive\"; switched off during a scripted kick")
        .Field("mirrorAnimator", &VRKickManager::mirrorAnimator)
        .Doc("",
             "receive the bool parameter \"TrackersActive\"; switched off during a scripted kick")
        .Field("mainCharacterIK", &VRKickManager::mainCharacterIK)
        .Doc("", "the body IK components of the two avatars")
        .Field("mirrorCharacterIK", &VRKickManager::mirrorCharacterIK)
        .Doc("", "the body IK components of the two avatars")
        .Field("leftFootCollider", &VRKickManager::leftFootCollider)
        .Doc("", "the kick hit volumes' colliders")
        .Field("rightFootCollider", &VRKickManager::rightFootCollider)
        .Doc("", "the kick hit volumes' colliders")
        .Field("minVelocityForDamage", &VRKickManager::minVelocityForDamage)
        .Doc("m/s", "tracker speed above which a foot's collider is on")
        .Field("windUpSpeed", &VRKickManager::windUpSpeed)
        .Doc("1/s", "progress rate of the kick's wind-up")
        .Field("snapSpeed", &VRKickManager::snapSpeed)
        .Doc("1/s", "progress rate of the knee snap")
        .Field("retractionDuration", &VRKickManager::retractionDuration)
        .Doc("s", "pause after the collider goes off")
        .Field("leftUpperLeg_Main", &VRKickManager::leftUpperLeg_Main)
        .Doc("", "thigh and shin bones of the main avatar")
        .Field("leftLowerLeg_Main", &VRKickManager::leftLowerLeg_Main)
        .Doc("", "thigh and shin bones of the main avatar")
        .Field("rightUpperLeg_Main", &VRKickManager::rightUpperLeg_Main)
        .Doc("", "thigh and shin bones of the main avatar")
        .Field("rightLowerLeg_Main", &VRKickManager::rightLowerLeg_Main)
        .Doc("", "thigh and shin bones of the main avatar")
        .Field("leftUpperLeg_Mirror", &VRKickManager::leftUpperLeg_Mirror)
        .Doc("", "the same bones of the mirror avatar")
        .Field("leftLowerLeg_Mirror", &VRKickManager::leftLowerLeg_Mirror)
        .Doc("", "the same bones of the mirror avatar")
        .Field("rightUpperLeg_Mirror", &VRKickManager::rightUpperLeg_Mirror)
        .Doc("", "the same bones of the mirror avatar")
        .Field("rightLowerLeg_Mirror", &VRKickManager::rightLowerLeg_Mirror)
        .Doc("", "the same bones of the mirror avatar")
        .Operation("CalibrateNow", &VRKickManager::CalibrateNow)
        .Operation("LoadSettings", &VRKickManager::LoadSettings);
}

}  // namespace Vexa
