/*
 * Reads the local y angle of hinged parts each frame and turns it into events, sounds, latch
 * movement and door locking. HingeHelper compares the angle with the last frame's and passes a new
 * step to OnSnapChange. DoorHelper first works out how far the door is from closed and how far the
 * handle is turned, then uses both to decide whether its body is frozen, so the order within its
 * Update matters. HandleGFXHelper affects nothing but the look of a handle.
 */
#include "core/props/hinges.h"

#include <algorithm>
#include <cmath>

#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/input/input_bridge.h"
#include "core/ui/vr_utils.h"
#include "engine/core/format.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/assets.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/graphic.h"

namespace Vexa {

VEXA_COMPONENT(HingeHelper, GrabbableEvents) {
    type.Field("SnapToDegrees", &HingeHelper::SnapToDegrees)
        .Doc("", "report steps")
        .Field("SnapDegrees", &HingeHelper::SnapDegrees)
        .Doc("degrees", "step size")
        .Field("SnapGraphics", &HingeHelper::SnapGraphics)
        .Doc("", "graphic set to the stepped angle about its local y")
        .Field("SnapSound", &HingeHelper::SnapSound)
        .Doc("", "click on each step")
        .Field("RandomizePitch", &HingeHelper::RandomizePitch)
        .Doc("", "pitch randomisation passed to the spatial sound")
        .Field("SnapHaptics", &HingeHelper::SnapHaptics)
        .Doc("", "vibration amplitude on each step while held; 0 disables")
        .Field("LabelToUpdate", &HingeHelper::LabelToUpdate)
        .Doc("", "shows the angle")
        .Field("onHingeChange", &HingeHelper::onHingeChange)
        .Doc("", "raised with the angle when it changed")
        .Field("onHingeSnapChange", &HingeHelper::onHingeSnapChange)
        .Doc("", "raised with the stepped angle when it changed");
}

VEXA_COMPONENT(DoorHelper, engine::Behaviour) {
    type.Field("DoorOpenSound", &DoorHelper::DoorOpenSound)
        .Doc("", "played when the door opens past 10 degrees")
        .Field("DoorCloseSound", &DoorHelper::DoorCloseSound)
        .Doc("", "played when the door comes back to closed")
        .Field("RequireHandleTurnToOpen", &DoorHelper::RequireHandleTurnToOpen)
        .Doc("", "the closed door stays shut until the handle is turned")
        .Field("HandleFollower", &DoorHelper::HandleFollower)
        .Doc("", "follows the handle; its local y gives the handle turn")
        .Field("DegreesTurnToOpen", &DoorHelper::DegreesTurnToOpen)
        .Doc("degrees", "handle turn that releases the door")
        .Field("DoorLockTransform", &DoorHelper::DoorLockTransform)
        .Doc("", "latch moved along its local x")
        .Field("AngularVelocitySnapDoor", &DoorHelper::AngularVelocitySnapDoor)
        .Doc("", "angular speed at or below which a nearly closed door is stopped")
        .Field("DoorIsLocked", &DoorHelper::DoorIsLocked)
        .Doc("", "freeze the door when closed");
}

VEXA_COMPONENT(HandleGFXHelper, engine::Behaviour) {
    type.Field("LookAt", &HandleGFXHelper::LookAt)
        .Doc("", "rest target of the graphic")
        .Field("HandleGrabbable", &HandleGFXHelper::HandleGrabbable)
        .Doc("", "the handle")
        .Field("Speed", &HandleGFXHelper::Speed)
        .Doc("", "turn rate toward the rest target")
        .Field("LocalYMin", &HandleGFXHelper::LocalYMin)
        .Doc("degrees", "limits of the graphic's local y")
        .Field("LocalYMax", &HandleGFXHelper::LocalYMax)
        .Doc("local units", "upper limit of the local y");
}

namespace {
// Angles in [0, 360): a full turn reads 0.
float Wrapped(float degrees) {
    // One turn is taken off at most, and a negative angle passes through unchanged.
    return degrees >= 360.0f ? degrees - 360.0f : degrees;
}
}  // namespace

void HingeHelper::Start() {
    hingeBody = GetComponent<engine::Rigidbody>();
}

// With steps of 5, 358 rounds to 72 steps, or 360, which is wrapped to 0. The negated comparison
// also sends a NaN step down the early return.
float HingeHelper::SnappedAngle(float a) const {
    // A step of no size has no steps to snap to.
    if (!(std::fabs(SnapDegrees) > 0.0f)) return a;
    return Wrapped(engine::Mathf::Round(a / SnapDegrees) * SnapDegrees);
}

void HingeHelper::Update() {
    const float a = Wrapped(transform().LocalEulerAngles().y);
    // The last angle starts at 0, so a hinge that stands at another angle reports it on its first
    // frame.
    if (a != lastHingeAngle) onHingeChange.Invoke(a);
    lastHingeAngle = a;
    const float s = SnappedAngle(a);
    // The last step is kept up to date only while stepping is on. Turning it on later compares
    // against the step last seen then.
    if (SnapToDegrees) {
        if (s != lastSnapAngle) OnSnapChange(s);
        lastSnapAngle = s;
    }
    // The label shows whole degrees: written when that changes, not every frame.
    const float shown = engine::Mathf::Round(SnapToDegrees ? s : a);
    if (LabelToUpdate && shown != shownAngle_) {
        shownAngle_ = shown;
        LabelToUpdate->SetText(engine::Format("{0:N0}", shown));
    }
}

// The graphic, sound and vibration come before the event, so listeners run with the graphic
// already at the new step.
void HingeHelper::OnSnapChange(float snapped) {
    if (SnapGraphics) {
        const engine::Vector3 e = SnapGraphics->LocalEulerAngles();
        SnapGraphics->SetLocalEulerAngles({e.x, snapped, e.z});
    }
    if (SnapSound)
        if (VRUtils* utils = VRUtils::Instance())
            utils->PlaySpatialClipAt(SnapSound, transform().Position(), 1.0f, 1.0f, RandomizePitch);
    if (grab && grab->BeingHeld && SnapHaptics > 0.0f) {
        if (Grabber* hand = grab->GetPrimaryGrabber())
            if (InputBridge* input = InputBridge::Instance())
                input->VibrateController(0.5f, SnapHaptics, 0.01f, hand->HandSide);
    }
    onHingeSnapChange.Invoke(snapped);
}

void HingeHelper::OnRelease() {
    if (hingeBody) {
        hingeBody->SetVelocity(engine::Vector3::zero);
        hingeBody->SetAngularVelocity(engine::Vector3::zero);
    }
    GrabbableEvents::OnRelease();
}

void DoorHelper::Start() {
    doorHinge = GetComponent<engine::HingeJoint>();
    doorBody = GetComponent<engine::Rigidbody>();
    // The latch's resting place is wherever it stands now; Update moves it between this x and
    // 0.025 below it.
    if (DoorLockTransform) latchStartX = DoorLockTransform->LocalPosition().x;
}

void DoorHelper::PlayAtDoor(const engine::Ref<engine::AudioClip>& clip) {
    if (!clip) return;
    if (VRUtils* utils = VRUtils::Instance())
        utils->PlaySpatialClipAt(clip, transform().Position(), 1.0f, 1.0f);
}

void DoorHelper::Update() {
    AngularVelocity = doorBody ? doorBody->AngularVelocity().Magnitude() : 0.0f;
    // Degrees away from closed, in whole numbers because y is floored first: 192.7 gives 12 and
    // 167.3 gives 13. The small thresholds below therefore mean exactly 0, which covers y from 180
    // up to but not including 181, while 179.5 already counts as 1.
    const float y = std::floor(transform().LocalEulerAngles().y);
    angle = y >= 180.0f ? y - 180.0f : 180.0f - y;

    // The gaps between thresholds stop a door that hovers at one from repeating its sound. Opening
    // sounds past 10 and is rearmed below 2; closing is armed past 30, so a door opened to 20 and
    // shut again plays the opening sound alone.
    if (angle > 10.0f && !openSoundPlayed) {
        PlayAtDoor(DoorOpenSound);
        openSoundPlayed = true;
    }
    if (angle > 30.0f) closeSoundArmed = true;
    if (angle < 2.0f) openSoundPlayed = false;
    if (angle < 1.0f && AngularVelocity <= AngularVelocitySnapDoor && doorBody &&
        !doorBody->IsKinematic())
        doorBody->SetAngularVelocity(engine::Vector3::zero);
    if (closeSoundArmed && angle < 2.0f) {
        PlayAtDoor(DoorCloseSound);
        closeSoundArmed = false;
    }

    // The handle rests at 270 and either direction counts: 265 and 275 are both 5 degrees. Without
    // a follower the field keeps its value.
    if (HandleFollower) DegreesTurned = std::fabs(HandleFollower->LocalEulerAngles().y - 270.0f);
    if (DoorLockTransform) {
        const float turned = std::min(DegreesTurned, 55.0f);
        // A full 55 degrees pulls the latch in all the way: past 27.5 the clamp holds it there.
        const float f = DegreesTurned >= 0.0f && turned < 55.0f ? 55.0f / (55.0f - turned) : 1e9f;
        // At rest f is 1 and the latch stays at its start. A turn of 5 gives 55 / 50 = 1.1 and
        // moves it by 0.0025; 27.5 gives 2 and the full 0.025.
        lockPos = std::clamp(latchStartX - f * 0.025f + 0.025f, latchStartX - 0.025f, latchStartX);
        engine::Vector3 latch = DoorLockTransform->LocalPosition();
        latch.x = lockPos;
        DoorLockTransform->SetLocalPosition(latch);
    }
    // Reaching DegreesTurnToOpen exactly is enough to release the door.
    if (RequireHandleTurnToOpen) handleLocked = DegreesTurned < DegreesTurnToOpen;

    if (!doorBody) return;
    // Kinematic state is rewritten each frame, so a value set elsewhere does not last. A discrete
    // body keeps its detection mode in both branches, while one in Continuous comes back from a
    // freeze as ContinuousDynamic.
    if (angle < 0.02f && (handleLocked || DoorIsLocked)) {
        if (doorBody->CollisionDetectionMode() == engine::CollisionDetectionMode::Continuous ||
            doorBody->CollisionDetectionMode() == engine::CollisionDetectionMode::ContinuousDynamic)
            doorBody->SetCollisionDetectionMode(
                engine::CollisionDetectionMode::ContinuousSpeculative);
        doorBody->SetIsKinematic(true);
    } else {
        if (doorBody->CollisionDetectionMode() ==
            engine::CollisionDetectionMode::ContinuousSpeculative)
            doorBody->SetCollisionDetectionMode(engine::CollisionDetectionMode::ContinuousDynamic);
        doorBody->SetIsKinematic(false);
    }
}

void HandleGFXHelper::Start() {
    startLocalEuler = transform().LocalEulerAngles();
}

void HandleGFXHelper::Update() {
    engine::Vector3 target;
    float rate = Speed;
    Grabber* hand = HandleGrabbable && HandleGrabbable->BeingHeld
                        ? HandleGrabbable->GetPrimaryGrabber()
                        : nullptr;
    if (hand) {
        target = hand->transform().Position();
        // A held handle ignores Speed. At 0.02 s a frame, a rate of 10 covers a fifth of the
        // remaining turn each time.
        rate = 10.0f;
    } else if (LookAt) {
        target = LookAt->Position();
    } else {
        return;
    }
    const engine::Vector3 direction = target - transform().Position();
    transform().SetRotation(engine::Quaternion::Slerp(transform().Rotation(),
                                                      engine::Quaternion::LookRotation(direction),
                                                      engine::Time::DeltaTime() * rate));
    // The limits are sorted first because std::clamp is undefined when the lower bound exceeds the
    // upper.
    const float y = std::clamp(transform().LocalEulerAngles().y, std::min(LocalYMin, LocalYMax),
                               std::max(LocalYMin, LocalYMax));
    // The turn towards the target can tilt the graphic on all axes; putting back the starting x
    // and z leaves a turn about local y.
    transform().SetLocalEulerAngles({startLocalEuler.x, y, startLocalEuler.z});
}

}  // namespace Vexa
