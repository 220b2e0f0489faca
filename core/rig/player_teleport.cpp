/*
 * Aims a teleport along a simulated arc and moves the player when the aiming input is let go.
 * While aiming, LateUpdate shows the line and marker from the previous frame's verdict, then
 * CalculateParabola works out a new one; on release TryOrHideTeleport either starts
 * TeleportRoutine or hides the visuals. The routine waits out the delay, places the body with its
 * character controller switched off, raises the events and switches the controller back on at the
 * end of the frame. TeleportPlayer enters the same routine without aiming, and
 * TeleportPlayerOnEnter uses that way in from a trigger volume.
 */
#include "core/rig/player_teleport.h"

#include <cmath>

#include "core/grab/grabbable.h"
#include "core/input/input_bridge.h"
#include "core/rig/screen_fader.h"
#include "core/rig/vexa_player_controller.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/line_renderer.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using TeleportControls = PlayerTeleport::TeleportControls;

VEXA_ENUM(TeleportControls, {"ThumbstickRotate", 0}, {"ThumbstickDown", 1}, {"BButton", 2},
          {"None", 3}, {"ThumbstickUp", 4});

engine::WorldEvent<> PlayerTeleport::OnBeforeTeleportFade;
engine::WorldEvent<> PlayerTeleport::OnBeforeTeleport;
engine::WorldEvent<> PlayerTeleport::OnAfterTeleport;

VEXA_COMPONENT(TeleportDestination, engine::Behaviour) {
    type.Field("DestinationTransform", &TeleportDestination::DestinationTransform)
        .Doc("", "where a teleport onto this area puts the player")
        .Field("ForcePlayerRotation", &TeleportDestination::ForcePlayerRotation)
        .Doc("", "turn the player to the destination's facing")
        .Field("OnPlayerTeleported", &TeleportDestination::OnPlayerTeleported)
        .Doc("", "raised when the player lands here");
}

VEXA_COMPONENT(InvalidTeleportArea, engine::Behaviour) {}

VEXA_COMPONENT(TeleportPlayerOnEnter, engine::Behaviour) {
    type.Field("TeleportDestination", &TeleportPlayerOnEnter::TeleportDestination)
        .Doc("", "where the player is sent on entering the volume");
}

VEXA_COMPONENT(PlayerTeleport, engine::Behaviour) {
    type.Field("TeleportLine", &PlayerTeleport::TeleportLine)
        .Doc("", "draws the arc")
        .Field("ValidTeleport", &PlayerTeleport::ValidTeleport)
        .Doc("", "arc colour for an acceptable spot")
        .Field("InvalidTeleport", &PlayerTeleport::InvalidTeleport)
        .Doc("", "arc colour for an unacceptable spot")
        .Field("HandSide", &PlayerTeleport::HandSide)
        .Doc("", "hand that aims (selects the arc origin and the stick)")
        .Field("TeleportBeginTransform", &PlayerTeleport::TeleportBeginTransform)
        .Doc("", "arc origin when HandSide is Left")
        .Field("TeleportBeginTransformAlt", &PlayerTeleport::TeleportBeginTransformAlt)
        .Doc("", "arc origin for any other HandSide")
        .Field("TeleportDestination", &PlayerTeleport::TeleportDestination)
        .Doc("",
             "landing point carried with the marker; the space test and the move use its position")
        .Field("DestinationObject", &PlayerTeleport::DestinationObject)
        .Doc("", "set at run time: the designated destination under the arc")
        .Field("TeleportMarker", &PlayerTeleport::TeleportMarker)
        .Doc("", "landing marker, shown while the spot is acceptable")
        .Field("DirectionIndicator", &PlayerTeleport::DirectionIndicator)
        .Doc("", "arrow shown while rotation by stick is allowed")
        .Field("MaxRange", &PlayerTeleport::MaxRange)
        .Doc("", "not read by the arc (its reach comes from SegmentCount and SegmentScale)")
        .Field("SegmentCount", &PlayerTeleport::SegmentCount)
        .Doc("", "most points of the arc")
        .Field("SimulationVelocity", &PlayerTeleport::SimulationVelocity)
        .Doc("", "launch speed factor")
        .Field("SegmentScale", &PlayerTeleport::SegmentScale)
        .Doc("m", "length of one arc step")
        .Field("CollisionLayers", &PlayerTeleport::CollisionLayers)
        .Doc("", "what the arc, the space test and the head-room ray hit")
        .Field("ValidLayers", &PlayerTeleport::ValidLayers)
        .Doc("", "layers on which a plain landing is acceptable")
        .Field("ControlType", &PlayerTeleport::ControlType)
        .Doc("", "how aiming starts and ends")
        .Field("InitiateTeleportAction", &PlayerTeleport::InitiateTeleportAction)
        .Doc("", "optional 2-D action that also aims")
        .Field("AllowTeleportRotation", &PlayerTeleport::AllowTeleportRotation)
        .Doc("", "the stick turns the marker and the player lands facing it")
        .Field("ForceStraightArrow", &PlayerTeleport::ForceStraightArrow)
        .Doc("", "the marker always faces like the rig object")
        .Field("MaxSlope", &PlayerTeleport::MaxSlope)
        .Doc("deg", "steepest acceptable ground")
        .Field("TeleportYOffset", &PlayerTeleport::TeleportYOffset)
        .Doc("m", "added to the destination height")
        .Field("FadeScreenOnTeleport", &PlayerTeleport::FadeScreenOnTeleport)
        .Doc("", "fade to colour around the move")
        .Field("TeleportFadeSpeed", &PlayerTeleport::TeleportFadeSpeed)
        .Doc("", "fade-in speed given to the screen fader")
        .Field("TeleportDelay", &PlayerTeleport::TeleportDelay)
        .Doc("s", "wait between release and move")
        .Field("FrictionMaterial", &PlayerTeleport::FrictionMaterial)
        .Doc("", "given to the object's sphere collider when enabled")
        .Operation("EnableTeleportation", &PlayerTeleport::EnableTeleportation)
        .Operation("DisableTeleportation", &PlayerTeleport::DisableTeleportation)
        .Operation("TeleportPlayerToTransform", &PlayerTeleport::TeleportPlayerToTransform);
}

// Looks up the components, prepares the arc's storage and line, and settles the layer mask and
// control type. It runs from Start, or from TeleportRoutine if a teleport gets there first.
void PlayerTeleport::Setup() {
    characterController_ = GetComponentInChildren<engine::CharacterController>();
    playerController_ = GetComponent<VexaPlayerController>();
    rigid_ = GetComponent<engine::Rigidbody>();
    if (playerController_) cameraRig_ = playerController_->CameraRig;
    // The camera rig comes from the player controller and the fader is searched for below it, so
    // this step has to follow the two lookups above.
    if (cameraRig_) fader_ = cameraRig_->gameObject().GetComponentInChildren<ScreenFader>();
    // The clamp keeps a negative count from turning into a huge unsigned size; the arc is then
    // simply empty.
    points_.assign(static_cast<std::size_t>(std::max(SegmentCount, 0)), Vector3::zero);
    if (TeleportLine) {
        engine::Transform& line = TeleportLine->transform();
        // The arc's points are world positions. With no parent and an identity pose, the line's
        // own space matches the world and does not move with the hand.
        line.SetParent(nullptr);
        line.SetPositionAndRotation(Vector3::zero, Quaternion::identity);
        lineStartWidth_ = TeleportLine->startWidth;
    }
    // An empty mask would let the arc hit nothing, so no spot could be accepted. The value 1
    // selects the first layer alone.
    if (CollisionLayers.value == 0) {
        engine::Debug::Log("Teleport layer not set. Setting Default.", this);
        CollisionLayers = 1;
    }
    if (ControlType == TeleportControls::ThumbstickRotate &&
        InputBridge::Instance()->IsHTCDevice()) {
        engine::Debug::Log("HTC Device detected, switching Teleport Mode to Thumbstick Down", this);
        ControlType = TeleportControls::ThumbstickDown;
    }
    setupComplete_ = true;
}

void PlayerTeleport::Start() {
    Setup();
}

void PlayerTeleport::OnEnable() {
    if (FrictionMaterial) {
        if (auto* sphere = GetComponent<engine::SphereCollider>())
            sphere->SetMaterial(FrictionMaterial);
    }
}

// DoCheckTeleport and TryOrHideTeleport both act on the verdict CalculateParabola left in the last
// aiming frame, so what the player saw when letting go is what gets used. The release branch can
// run in many idle frames; TryTeleport clears validTeleport_, so one release gives one teleport.
void PlayerTeleport::LateUpdate() {
    aiming_ = KeyDownForTeleport();
    if (aiming_) {
        DoCheckTeleport();
    } else if (KeyUpFromTeleport()) {
        TryOrHideTeleport();
    }
    // Comes after the marker has been turned by the stick, because the arc then moves the marker
    // and tilts it from the rotation it has.
    if (aiming_) CalculateParabola();
}

engine::Transform* PlayerTeleport::ArcOrigin() const {
    return HandSide == ControllerHandSide::Left ? TeleportBeginTransform.Get()
                                                : TeleportBeginTransformAlt.Get();
}

Vector2 PlayerTeleport::HandStick() const {
    InputBridge* bridge = InputBridge::Instance();
    return HandSide == ControllerHandSide::Left ? bridge->LeftThumbstickAxis
                                                : bridge->RightThumbstickAxis;
}

engine::Collider* PlayerTeleport::HitCollider() const {
    return hitCollider_.Get();
}

bool PlayerTeleport::KeyDownForTeleport() {
    if (!teleportationEnabled_) return false;
    // Two thresholds keep aiming steady: a push to 0.75 on either axis starts it and it lasts
    // while one axis stays above 0.25. So 0.8 starts, easing to 0.5 goes on and 0.2 stops, while a
    // first push of just 0.5 does nothing.
    const auto latched = [this](float x, float y) {
        if (std::abs(x) >= 0.75f || std::abs(y) >= 0.75f) {
            aimLatch_ = true;
            return true;
        }
        return aimLatch_ && (std::abs(x) > 0.25f || std::abs(y) > 0.25f);
    };
    if (InitiateTeleportAction.IsSet()) {
        if (engine::InputAction* action = InitiateTeleportAction.Action()) {
            initiateValue_ = action->ReadValue<Vector2>();
            if (latched(initiateValue_.x, initiateValue_.y)) return true;
        }
    }
    InputBridge* bridge = InputBridge::Instance();
    const Vector2 stick = HandStick();
    const bool left = HandSide == ControllerHandSide::Left;
    switch (ControlType) {
        case TeleportControls::ThumbstickRotate:
            return latched(stick.x, stick.y);
        case TeleportControls::ThumbstickDown:
            return left ? bridge->LeftThumbstick : bridge->RightThumbstick;
        case TeleportControls::BButton:
            return bridge->BButton;
        case TeleportControls::ThumbstickUp:
            // The same two thresholds, but on the upward direction alone: a stick pulled fully
            // down (y = -1) neither starts nor keeps aiming.
            if (stick.y >= 0.75f) {
                aimLatch_ = true;
                return true;
            }
            return aimLatch_ && stick.y > 0.25f;
        case TeleportControls::None:
            return false;
    }
    return false;
}

bool PlayerTeleport::KeyUpFromTeleport() {
    InputBridge* bridge = InputBridge::Instance();
    switch (ControlType) {
        case TeleportControls::BButton:
            return !bridge->BButton;
        case TeleportControls::ThumbstickDown:
            return !bridge->LeftThumbstick;
        case TeleportControls::ThumbstickRotate: {
            const Vector2 stick = bridge->LeftThumbstickAxis;
            if (std::abs(stick.x) <= 0.25f && std::abs(stick.y) <= 0.25f) {
                aimLatch_ = false;
                return true;
            }
            return false;
        }
        case TeleportControls::None:
        case TeleportControls::ThumbstickUp:
            // LateUpdate asks this after KeyDownForTeleport has said no, so these modes need no
            // further test. With None, aiming can still come from InitiateTeleportAction.
            return true;
    }
    return true;
}

void PlayerTeleport::DoCheckTeleport() {
    if (TeleportLine) {
        TeleportLine->SetEnabled(true);
        // The line keeps the valid colour through the first two invalid frames in a row and
        // changes on the third, so a short miss does not make it flicker. The marker has no such
        // grace and follows validTeleport_ directly.
        engine::Color colour =
            validTeleport_ || invalidCount_ <= 2 ? ValidTeleport : InvalidTeleport;
        // Alpha is set here whatever the configured colours hold: opaque at the hand, fading to
        // nothing at the far end.
        colour.a = 1.0f;
        TeleportLine->startColor = colour;
        colour.a = 0.0f;
        TeleportLine->endColor = colour;
        TeleportLine->startWidth = lineStartWidth_;
    }
    // Stamped while aiming as well as on the move, so readers of LastTeleportTime see an aiming
    // player as one who has just teleported.
    if (playerController_) playerController_->LastTeleportTime = engine::Time::CurrentTime();
    ShowMarker();
}

void PlayerTeleport::ShowMarker() {
    if (validTeleport_) {
        RotateMarker();
        if (playerController_) playerController_->LastTeleportTime = engine::Time::CurrentTime();
    }
    // The active state is written only when it differs from the verdict, not each frame.
    if (TeleportMarker && TeleportMarker->ActiveSelf() != validTeleport_) {
        TeleportMarker->SetActive(validTeleport_);
    }
}

void PlayerTeleport::RotateMarker() {
    if (!AllowTeleportRotation) {
        if (DirectionIndicator && DirectionIndicator->gameObject().ActiveSelf()) {
            DirectionIndicator->gameObject().SetActive(false);
        }
        return;
    }
    if (DirectionIndicator && !DirectionIndicator->gameObject().ActiveSelf()) {
        DirectionIndicator->gameObject().SetActive(true);
    }
    if (!TeleportMarker) return;
    engine::Transform& marker = TeleportMarker->transform();
    const Vector2 stick = HandStick();
    engine::Transform& frame =
        characterController_ ? characterController_->transform() : transform();
    // The stick is read relative to the body, so pushing it forward points the marker where the
    // body faces, whatever the world axes are.
    const Vector3 direction = frame.TransformDirection(Vector3(stick.x, 0.0f, stick.y));
    const Vector3 forward = marker.Forward();
    float angle = Vector3::Angle(Vector3(forward.x, 0.0f, forward.z),
                                 Vector3(direction.x, 0.0f, direction.z));
    // Vector3::Angle has no sign, so the side comes from the cross product of the two flat
    // directions. With the marker facing (0,0,1), a direction of (1,0,0) gives +90 degrees and
    // (-1,0,0) gives -90.
    if (direction.x * forward.z - direction.z * forward.x < 0.0f) angle = -angle;
    marker.Rotate(Vector3::up, angle, engine::Space::Self);
    // Set last so that it replaces the stick's turn.
    if (ForceStraightArrow) marker.SetRotation(transform().Rotation());
}

// Steps along the arc from the hand, casting a ray for each segment until one hits or the points
// run out, then judges the spot that was hit. The verdict is cleared first, so the early return
// for a missing origin or an empty arc leaves no acceptable spot behind.
void PlayerTeleport::CalculateParabola() {
    validTeleport_ = false;
    landedOnDestination_ = false;
    // SegmentCount can change at run time; the storage must match it before the loop below indexes
    // by it.
    if (static_cast<int>(points_.size()) != SegmentCount) {
        points_.assign(static_cast<std::size_t>(std::max(SegmentCount, 0)), Vector3::zero);
    }
    engine::Transform* origin = ArcOrigin();
    if (!origin || points_.empty()) return;

    points_[0] = origin->Position();
    const float scale = engine::Time::TimeScale();
    // In slow motion, meaning a time scale above 0 and below 0.95, the unscaled fixed step is used
    // instead.
    const float step = scale > 0.0f && scale < 0.95f ? engine::Time::FixedUnscaledDeltaTime()
                                                     : engine::Time::FixedDeltaTime();
    // The step only scales the launch speed: a SimulationVelocity of 500 with a step of 0.02
    // launches at 10 m/s. The time per segment is worked out separately in the loop.
    simulatedVelocity_ = origin->Forward() * SimulationVelocity * step;
    const Vector3 gravity = engine::Physics::Gravity();

    hitCollider_.Reset();
    pointCount_ = 0;
    // The condition does not change while looping; it just skips arcs too short to have a segment.
    // The loop ends at a hit or at the last point: with SegmentCount 5 the last pass is i = 3,
    // which fills points_[4].
    for (int i = 0; SegmentCount > 1; ++i) {
        pointCount_ = i + 1;
        const float speed = simulatedVelocity_.Magnitude();
        // Time needed to cover one segment at the current speed: 1 m at 10 m/s takes 0.1 s, in
        // which gravity of -9.81 adds -0.981 m/s. A speed of zero gives a zero step instead of a
        // division by zero.
        stepTime_ = speed > 0.0f ? SegmentScale / speed : 0.0f;
        simulatedVelocity_ += gravity * stepTime_;
        const Vector3 from = points_[static_cast<std::size_t>(i)];
        if (engine::Physics::Raycast(from, simulatedVelocity_, hit_, SegmentScale,
                                     CollisionLayers)) {
            hitCollider_ = hit_.collider;
            const Vector3 point = from + simulatedVelocity_.Normalized() * hit_.distance;
            points_[static_cast<std::size_t>(i) + 1] = point;
            // Slope is measured against this object's up axis: 0 degrees on level ground for an
            // upright rig, 90 on a wall.
            hitAngle_ = Vector3::Angle(transform().Up(), hit_.normal);
            DestinationObject =
                hit_.collider
                    ? hit_.collider->gameObject().GetComponent<Vexa::TeleportDestination>()
                    : nullptr;
            if (TeleportMarker) {
                engine::Transform& marker = TeleportMarker->transform();
                marker.SetPosition(point);
                // The smallest turn that brings the marker's up onto the surface normal is put in
                // front of its present rotation, so the heading chosen with the stick carries
                // over.
                marker.SetRotation(Quaternion::FromToRotation(marker.Up(), hit_.normal) *
                                   marker.Rotation());
                // A designated destination pulls the marker onto its own pose, wherever on it the
                // arc landed. landedOnDestination_ then exempts the spot from the tests below.
                if (DestinationObject) {
                    landedOnDestination_ = true;
                    const engine::Transform& pad = DestinationObject->transform();
                    marker.SetPositionAndRotation(pad.Position(), pad.Rotation());
                }
            } else if (DestinationObject) {
                landedOnDestination_ = true;
            }
            hitPoint_ = point;
            break;
        }
        points_[static_cast<std::size_t>(i) + 1] = from + simulatedVelocity_ * stepTime_;
        if (i + 2 >= SegmentCount) break;
    }

    validTeleport_ = static_cast<bool>(hitCollider_);
    // A plain landing has to pass the slope limit, must not be on a Grabbable or an
    // InvalidTeleportArea, and needs free space. These tests must come after the marker has been
    // placed, because IsTeleportDestinationValid measures from the marker and from the point
    // carried with it.
    if (validTeleport_ && !landedOnDestination_) {
        const engine::GameObject& hitObject = hitCollider_->gameObject();
        if (hitAngle_ > MaxSlope || hitObject.GetComponent<Grabbable>() ||
            hitObject.GetComponent<InvalidTeleportArea>() || !IsTeleportDestinationValid()) {
            validTeleport_ = false;
        }
    }
    if (TeleportLine) {
        // Point by point into the line's own storage: no new buffer each aiming frame.
        TeleportLine->SetPositionCount(pointCount_);
        for (int i = 0; i < pointCount_; ++i) {
            TeleportLine->SetPosition(i, points_[static_cast<std::size_t>(i)]);
        }
    }
    // Counts invalid frames in a row for the line colour in DoCheckTeleport; one valid frame sets
    // it back to zero.
    invalidCount_ = validTeleport_ ? 0 : invalidCount_ + 1;
}

// Checks room for the body, then head-room, then the layer of what was hit. Without a character
// controller there is no size to test with, and the layer alone decides.
bool PlayerTeleport::IsTeleportDestinationValid() {
    if (!characterController_)
        characterController_ = GetComponentInChildren<engine::CharacterController>();
    if (characterController_) {
        const engine::CharacterController& cc = *characterController_;
        // The ground counts too if it is on CollisionLayers, so on level ground
        // TeleportDestination has to sit more than one capsule radius above the marker's surface
        // or each landing is refused.
        if (TeleportDestination && !engine::Physics::OverlapSphere(
                                        TeleportDestination->Position(), cc.Radius(),
                                        CollisionLayers, engine::QueryTriggerInteraction::Ignore)
                                        .empty()) {
            return false;
        }
        if (TeleportMarker) {
            const engine::Transform& marker = TeleportMarker->transform();
            // The marker's up is the surface normal by now, so on a slope the head-room is
            // measured at right angles to the ground, not straight up.
            if (engine::Physics::Raycast(marker.Position(), marker.Up(), cc.Height(),
                                         CollisionLayers,
                                         engine::QueryTriggerInteraction::Ignore)) {
                return false;
            }
        }
    }
    return hitCollider_ && ValidLayers.Contains(hitCollider_->gameObject().Layer());
}

void PlayerTeleport::TryOrHideTeleport() {
    if (validTeleport_) {
        TryTeleport();
    } else {
        HideTeleport();
    }
}

// Reads the landing pose before the marker is hidden and passes it to the routine, so nothing that
// happens to the marker during the delay can shift the landing. Clearing the flags afterwards
// keeps the next idle frame from teleporting again.
void PlayerTeleport::TryTeleport() {
    if (validTeleport_) {
        BeforeTeleportFade();
        Vector3 destination = TeleportDestination ? TeleportDestination->Position() : hitPoint_;
        Quaternion rotation =
            TeleportMarker ? TeleportMarker->transform().Rotation() : Quaternion::identity;
        bool rotate = AllowTeleportRotation;
        // Kept in the field because AfterTeleport raises OnPlayerTeleported on it once the player
        // has been moved.
        DestinationObject =
            hitCollider_ ? hitCollider_->gameObject().GetComponent<Vexa::TeleportDestination>()
                         : nullptr;
        if (DestinationObject && DestinationObject->DestinationTransform) {
            const engine::Transform& target = *DestinationObject->DestinationTransform;
            destination = target.Position();
            // A forced facing turns the player even with AllowTeleportRotation off. Without it the
            // destination supplies just the position, and any turn still comes from the marker.
            if (DestinationObject->ForcePlayerRotation) {
                rotation = target.Rotation();
                rotate = true;
            }
        }
        // Added to designated destinations as well as to plain landings.
        destination.y += TeleportYOffset;
        StartRoutine(TeleportRoutine(destination, rotation, rotate));
    }
    aiming_ = false;
    validTeleport_ = false;
    HideTeleport();
}

void PlayerTeleport::HideTeleport() {
    if (TeleportLine) TeleportLine->SetEnabled(false);
    if (TeleportMarker && TeleportMarker->ActiveSelf()) TeleportMarker->SetActive(false);
}

// Runs at the moment of the request, ahead of TeleportDelay, so the fade can progress during the
// wait.
void PlayerTeleport::BeforeTeleportFade() {
    OnBeforeTeleportFade.Invoke();
    if (FadeScreenOnTeleport && fader_) {
        fader_->FadeInSpeed = TeleportFadeSpeed;
        fader_->DoFadeIn();
    }
}

// Runs after the delay, right before the body moves. The fade is asked for again first, then
// listeners are told while the player is still at the old place.
void PlayerTeleport::BeforeTeleport() {
    if (FadeScreenOnTeleport && fader_) {
        fader_->FadeInSpeed = TeleportFadeSpeed;
        fader_->DoFadeIn();
    }
    OnBeforeTeleport.Invoke();
}

void PlayerTeleport::AfterTeleportFade() {
    if (FadeScreenOnTeleport && fader_) fader_->DoFadeOut();
}

// Listeners hear of the teleport with the body already at its new place, but the character
// controller is still off until the end of the frame.
void PlayerTeleport::AfterTeleport() {
    AfterTeleportFade();
    OnAfterTeleport.Invoke();
    if (DestinationObject) DestinationObject->OnPlayerTeleported.Invoke();
}

// The pose is taken by value because the routine goes on after its caller has returned.
engine::Routine PlayerTeleport::TeleportRoutine(Vector3 destination, Quaternion rotation,
                                                bool rotate) {
    // A teleport asked for before Start has run still gets its components this way.
    if (!setupComplete_) Setup();
    if (TeleportDelay > 0.0f) co_await engine::WaitForSeconds(TeleportDelay);
    BeforeTeleport();

    const auto place = [&](engine::Transform& body) {
        body.SetPosition(destination);
        if (rotate) {
            body.SetRotation(rotation);
            // Keeps the yaw alone: a marker tilted by a slope, or a tilted target, must not leave
            // the player leaning.
            body.SetRotation(Quaternion::Euler(0.0f, body.EulerAngles().y, 0.0f));
        }
    };
    if (characterController_) {
        // An enabled controller governs its body's position, so it is switched off for the direct
        // write. PlayerGravity also skips a disabled controller and adds no fall in the meantime.
        characterController_->SetEnabled(false);
        // The camera rig stands on the capsule's bottom as the controller places it; the raise
        // it gets while no headset is worn is no part of that and is left out, or a desktop
        // player would land that much under the floor.
        float rigHeight = cameraRig_ ? cameraRig_->LocalPosition().y : 0.0f;
        float offset = 0.0f;
        if (playerController_) {
            rigHeight -= playerController_->CameraElevationApplied();
            offset = playerController_->CharacterControllerYOffset;
        }
        engine::Transform& body = characterController_->transform();
        place(body);
        Vector3 local = body.LocalPosition();
        // Shifts the body so that the camera rig, not the body's origin, ends up at the right
        // height. With no offset, a rig at local height -0.8 lowers the body by 0.2 m and one at
        // -1.0 leaves it where it was placed.
        local.y -= rigHeight + 1.0f - offset;
        body.SetLocalPosition(local);
    } else {
        place(transform());
    }
    // Speed gathered before the teleport would otherwise carry on at the new place.
    if (rigid_) rigid_->SetVelocity(Vector3::zero);
    if (playerController_) playerController_->LastTeleportTime = engine::Time::CurrentTime();
    AfterTeleport();

    // The controller stays off for the rest of the frame in which the body was moved.
    co_await engine::WaitForEndOfFrame();
    if (characterController_) characterController_->SetEnabled(true);
}

// Goes straight to the routine: the spot is not tested, TeleportYOffset is not added, and the yaw
// of the given rotation is applied whatever AllowTeleportRotation says.
void PlayerTeleport::TeleportPlayer(Vector3 position, Quaternion rotation) {
    BeforeTeleportFade();
    StartRoutine(TeleportRoutine(position, rotation, true));
}

void PlayerTeleport::TeleportPlayerToTransform(engine::Transform* destination) {
    if (!destination) return;
    TeleportPlayer(destination->Position(), destination->Rotation());
}

void PlayerTeleport::EnableTeleportation() {
    teleportationEnabled_ = true;
}

// Clearing the verdict matters as much as hiding the visuals: the next release would otherwise
// still teleport to the last spot aimed at. A routine that has already started is not stopped.
void PlayerTeleport::DisableTeleportation() {
    teleportationEnabled_ = false;
    aiming_ = false;
    validTeleport_ = false;
    HideTeleport();
}

void TeleportPlayerOnEnter::OnTriggerEnter(engine::Collider& other) {
    // The controller must be on the very object that entered, so a hand or a carried object
    // without one does not set the teleport off. PlayerTeleport is then searched for upwards from
    // there.
    if (!other.gameObject().GetComponent<engine::CharacterController>()) return;
    auto* teleport = other.gameObject().GetComponentInParent<PlayerTeleport>();
    if (teleport && TeleportDestination)
        teleport->TeleportPlayerToTransform(TeleportDestination.Get());
}

}  // namespace Vexa
