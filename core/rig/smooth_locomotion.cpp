/*
 * Turns stick, sprint and jump input into movement of a character controller or a rigid body. Each
 * frame Update finds or builds the body, reads the inputs into movementX_, movementY_ and
 * movementZ_, and then moves; each step relies on the one before. The character controller path
 * ends in MoveCharacter(motion), which raises the two static events around the actual move. The
 * rigid body path reads the same stored inputs in FixedUpdate and pushes the body there. Both
 * paths share IsGrounded, which accepts either the player controller's answer or the contacts
 * counted in OnCollisionStay.
 */
#include "core/rig/smooth_locomotion.h"

#include <algorithm>
#include <cmath>

#include "core/input/input_bridge.h"
#include "core/rig/vexa_player_controller.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

using engine::Vector2;
using engine::Vector3;

// Names and numbers have to stay in step with the enum in the header.
VEXA_ENUM(PlayerControllerType, {"CharacterController", 0}, {"Rigidbody", 1});

engine::WorldEvent<> SmoothLocomotion::OnBeforeMove;
engine::WorldEvent<> SmoothLocomotion::OnAfterMove;

// Only the settings and the published state are registered. The body references, the current
// inputs and the jump timing stay out, because they are found or computed while running.
VEXA_COMPONENT(SmoothLocomotion, engine::Behaviour) {
    type.Field("ControllerType", &SmoothLocomotion::ControllerType)
        .Doc("", "what the locomotion drives")
        .Field("MovementSpeed", &SmoothLocomotion::MovementSpeed)
        .Doc("m/s", "forward input factor (m/s at full stick, character controller)")
        .Field("MovementForce", &SmoothLocomotion::MovementForce)
        .Doc("", "rigid body: scale of the target velocity")
        .Field("MaxHorizontalVelocity", &SmoothLocomotion::MaxHorizontalVelocity)
        .Doc("m/s", "rigid body: horizontal speed cap")
        .Field("MaxVerticalVelocity", &SmoothLocomotion::MaxVerticalVelocity)
        .Doc("m/s", "rigid body: vertical speed cap")
        .Field("StepHeight", &SmoothLocomotion::StepHeight)
        .Doc("m", "rigid body: contact heights up to this count as ground")
        .Field("MaxSlopeAngle", &SmoothLocomotion::MaxSlopeAngle)
        .Doc("deg", "rigid body: contact slopes up to this count as ground")
        .Field("MovementMaterial", &SmoothLocomotion::MovementMaterial)
        .Doc("", "rigid body: foot-sphere material while moving")
        .Field("FrictionMaterial", &SmoothLocomotion::FrictionMaterial)
        .Doc("", "rigid body: foot-sphere material while standing")
        .Field("MovementDrag", &SmoothLocomotion::MovementDrag)
        .Doc("", "rigid body: drag while moving on the ground")
        .Field("StaticDrag", &SmoothLocomotion::StaticDrag)
        .Doc("", "rigid body: drag while standing on the ground")
        .Field("AirDrag", &SmoothLocomotion::AirDrag)
        .Doc("", "rigid body: drag in the air")
        .Field("ForwardDirection", &SmoothLocomotion::ForwardDirection)
        .Doc("", "frame in which the stick is read (usually the headset)")
        .Field("AllowInput", &SmoothLocomotion::AllowInput)
        .Doc("", "read inputs at all")
        .Field("UpdateMovement", &SmoothLocomotion::UpdateMovement)
        .Doc("", "apply movement at all")
        .Field("inputAxis", &SmoothLocomotion::inputAxis)
        .Doc("", "stick axes read through the input bridge")
        .Field("MoveAction", &SmoothLocomotion::MoveAction)
        .Doc("", "optional 2-D action")
        .Field("RequireAppFocus", &SmoothLocomotion::RequireAppFocus)
        .Doc("", "read MoveAction only while the application has focus")
        .Field("SprintSpeed", &SmoothLocomotion::SprintSpeed)
        .Doc("", "forward factor while sprinting")
        .Field("SprintInput", &SmoothLocomotion::SprintInput)
        .Doc("", "bindings that sprint")
        .Field("SprintAction", &SmoothLocomotion::SprintAction)
        .Doc("", "optional float action; sprints at exactly 1")
        .Field("StrafeSpeed", &SmoothLocomotion::StrafeSpeed)
        .Doc("", "sideways factor")
        .Field("StrafeSprintSpeed", &SmoothLocomotion::StrafeSprintSpeed)
        .Doc("", "sideways factor while sprinting")
        .Field("JumpForce", &SmoothLocomotion::JumpForce)
        .Doc("m/s", "jump speed (character controller: m/s; rigid body: velocity change)")
        .Field("JumpInput", &SmoothLocomotion::JumpInput)
        .Doc("", "bindings that jump")
        .Field("JumpAction", &SmoothLocomotion::JumpAction)
        .Doc("", "optional float action; jumps above 0")
        .Field("AirControl", &SmoothLocomotion::AirControl)
        .Doc("", "stick works in the air")
        .Field("AirControlSpeed", &SmoothLocomotion::AirControlSpeed)
        .Doc("", "stick factor in the air")
        .Field("Magnitude", &SmoothLocomotion::Magnitude)
        .Doc("", "length of the last requested move, to thousandths")
        .Field("GroundContacts", &SmoothLocomotion::GroundContacts)
        .Doc("", "how many ground contacts the body has (read-only state)")
        .Field("SurfaceAngle", &SmoothLocomotion::SurfaceAngle)
        .Doc("deg", "slope of the ground under the body (read-only state)")
        .Field("SurfaceHeight", &SmoothLocomotion::SurfaceHeight)
        .Doc("m", "height of the ground under the body (read-only state)")
        .Operation("EnableMovement", &SmoothLocomotion::EnableMovement)
        .Operation("DisableMovement", &SmoothLocomotion::DisableMovement);
}

// The fallback to the component's own transform means callers can always use the result without a
// check.
engine::Transform& SmoothLocomotion::Forward() const {
    return ForwardDirection ? *ForwardDirection : transform();
}

void SmoothLocomotion::Update() {
    // This comes first because the ground check and a rigid body jump in UpdateInputs both use the
    // references it fills in.
    CheckControllerReferences();
    UpdateInputs();
    if (UpdateMovement) MoveCharacter();
}

// Actions bound in the scene data by their own paths run only while this component does.
void SmoothLocomotion::OnEnable() {
    MoveAction.EnableInline();
    SprintAction.EnableInline();
    JumpAction.EnableInline();
}

void SmoothLocomotion::OnDisable() {
    MoveAction.DisableInline();
    SprintAction.DisableInline();
    JumpAction.DisableInline();
}

// The contact count is cleared only after MoveRigidCharacter has used it, so the collision
// callbacks that follow count afresh for the next step. Clearing it first would make the contacts
// unavailable to the ground check inside the move.
void SmoothLocomotion::FixedUpdate() {
    if (UpdateMovement && ControllerType == PlayerControllerType::Rigidbody) {
        MoveRigidCharacter();
        GroundContacts = 0;
    }
}

// The player controller is looked up until one is found, even after setup, and before the body is
// built, since SetupRigidbodyPlayer adjusts it. A Rigidbody already on the object is taken as it
// is, together with its sphere collider, and nothing is added. In that case setupComplete_ stays
// false and the filled rigid_ is what prevents another search.
void SmoothLocomotion::CheckControllerReferences() {
    if (!playerController_) playerController_ = GetComponentInParent<VexaPlayerController>();
    if (setupComplete_) return;
    if (ControllerType == PlayerControllerType::CharacterController && !characterController_) {
        SetupCharacterController();
    } else if (ControllerType == PlayerControllerType::Rigidbody && !rigid_) {
        rigid_ = GetComponent<engine::Rigidbody>();
        footSphere_ = GetComponent<engine::SphereCollider>();
        if (!rigid_) SetupRigidbodyPlayer();
    }
}

void SmoothLocomotion::SetupCharacterController() {
    rigid_ = GetComponent<engine::Rigidbody>();
    if (auto* controller = GetComponent<VexaPlayerController>()) {
        controller->DistanceFromGroundOffset = 0.0f;
    }
    characterController_ = GetComponent<engine::CharacterController>();
    // A controller already on the object keeps its own shape. The one built here spans from 1.0 m
    // below the origin to 0.5 m above it: centre -0.25, half height 0.75.
    if (!characterController_) {
        auto* cc = gameObject().AddComponent<engine::CharacterController>();
        cc->SetSkinWidth(0.001f);
        cc->SetCenter(Vector3(0.0f, -0.25f, 0.0f));
        cc->SetRadius(0.1f);
        cc->SetHeight(1.5f);
        characterController_ = cc;
    }
    // Every displacement handed to MoveCharacter is meant to happen: a gravity step or a
    // catch-up under the headset is often well under the controller's default 1 mm threshold,
    // and a refused move would also clear its ground contact.
    characterController_->SetMinMoveDistance(0.0f);
    setupComplete_ = true;
}

void SmoothLocomotion::SetupRigidbodyPlayer() {
    auto* body = gameObject().AddComponent<engine::Rigidbody>();
    body->SetMass(50.0f);
    body->SetDrag(1.0f);
    body->SetAngularDrag(0.05f);
    // Without frozen rotation, contacts could tip the narrow body over.
    body->SetFreezeRotation(true);
    rigid_ = body;
    // The two ways of moving exclude each other, so an existing character controller is removed
    // once the rigid body takes over.
    if (auto* cc = GetComponent<engine::CharacterController>()) engine::Object::Destroy(cc);
    if (playerController_) playerController_->DistanceFromGroundOffset = -0.087f;
    // The capsule spans 0.16 m to 1.41 m above the origin and the sphere about -0.001 m to 0.159
    // m. The sphere therefore carries the body on flat ground, which is why swapping its material
    // alone changes the grip.
    auto* capsule = gameObject().AddComponent<engine::CapsuleCollider>();
    capsule->SetRadius(0.1f);
    capsule->SetCenter(Vector3(0.0f, 0.785f, 0.0f));
    capsule->SetHeight(1.25f);
    auto* sphere = gameObject().AddComponent<engine::SphereCollider>();
    sphere->SetCenter(Vector3(0.0f, 0.079f, 0.0f));
    sphere->SetRadius(0.08f);
    footSphere_ = sphere;
    setupComplete_ = true;
}

// The longest deflection among all sources wins; they are not added together. With (0.3, 0) from
// one stick and (0, 0.8) from the action the result is (0, 0.8), and on equal lengths the earlier
// source stays.
Vector2 SmoothLocomotion::GetMovementAxis() {
    Vector2 result = Vector2::zero;
    const auto consider = [&result](const Vector2& value) {
        if (result == Vector2::zero ||
            (value != Vector2::zero && value.Magnitude() > result.Magnitude())) {
            result = value;
        }
    };
    InputBridge* bridge = InputBridge::Instance();
    for (const InputAxis axis : inputAxis) consider(bridge->GetInputAxisValue(axis));
    // The focus condition applies to the action alone; the stick axes above are read regardless.
    if ((!RequireAppFocus || engine::Application::IsFocused()) && MoveAction.IsSet()) {
        if (engine::InputAction* action = MoveAction.Action())
            consider(action->ReadValue<Vector2>());
    }
    return result;
}

void SmoothLocomotion::UpdateInputs() {
    // Inputs start from zero each time, so switching AllowInput off stops the stick's movement at
    // once, and with AirControl off nothing carries over into the air.
    movementX_ = movementY_ = movementZ_ = 0.0f;
    if (!AllowInput) return;
    const Vector2 axis = GetMovementAxis();
    if (IsGrounded()) {
        movementX_ = axis.x;
        movementZ_ = axis.y;
    } else if (AirControl) {
        movementX_ = axis.x * AirControlSpeed;
        movementZ_ = axis.y * AirControlSpeed;
    }
    // A rigid body gets its impulse right here, while for a character controller the jump is only
    // recorded in movementY_. MoveCharacter() asks CheckJump again and sets the vertical speed
    // itself.
    if (CheckJump()) {
        if (ControllerType == PlayerControllerType::Rigidbody) {
            DoRigidBodyJump();
        } else {
            movementY_ += JumpForce;
        }
    }
    // The speed factors come last and so apply to ground and air input alike. With the default
    // settings a grounded stick at (0.6, 0.8) gives 0.6 sideways and 1.0 forward when walking, and
    // 0.75 and 1.2 when sprinting.
    if (CheckSprint()) {
        movementX_ *= StrafeSprintSpeed;
        movementZ_ *= SprintSpeed;
    } else {
        movementX_ *= StrafeSpeed;
        movementZ_ *= MovementSpeed;
    }
}

void SmoothLocomotion::MoveCharacter() {
    if (!UpdateMovement) return;
    // Below, only x and z of the rotated vector are used; height comes from verticalSpeed_ alone.
    const Vector3 direction =
        Forward().TransformDirection(Vector3(movementX_, movementY_, movementZ_));
    // On the ground the vertical speed is reset first and then set by a jump, in that order, or
    // the jump would be wiped out. In the air it keeps its value until the player controller
    // reports ground again. A JumpForce of 3 at 90 Hz lifts the player by about 0.033 m per frame.
    if (playerController_ && playerController_->IsGrounded()) {
        verticalSpeed_ = 0.0f;
        if (CheckJump()) verticalSpeed_ = JumpForce;
    }
    // Stamped ahead of the zero check, so frames without any input update the time too.
    if (playerController_) playerController_->LastPlayerMoveTime = engine::Time::CurrentTime();
    if (Vector3(direction.x, verticalSpeed_, direction.z) == Vector3::zero) return;
    const float dt = engine::Time::DeltaTime();
    // Speeds become a displacement here, because the overload takes metres for this call.
    MoveCharacter(Vector3(direction.x * dt, verticalSpeed_ * dt, direction.z * dt));
}

// UpdateMovement is not consulted here, so displacements passed in by other components go through
// even while stick movement is disabled. With a rigid body the events and Magnitude still follow
// the request, but nothing is moved.
void SmoothLocomotion::MoveCharacter(Vector3 motion) {
    // The limit is on the squared length, so it drops moves shorter than 0.00001 m.
    if (motion.SqrMagnitude() < 1e-10f) return;
    Magnitude = InputBridge::RoundToThousandths(motion.Magnitude());
    CheckControllerReferences();
    // A move whose length rounds to 0.000 is still carried out, but without events. Both events
    // hang on this one flag, so listeners always get them as a pair.
    const bool notify = Magnitude > 0.0f;
    if (notify) OnBeforeMove.Invoke();
    if (ControllerType == PlayerControllerType::CharacterController && characterController_ &&
        characterController_->Enabled()) {
        characterController_->Move(motion);
    }
    if (notify) OnAfterMove.Invoke();
}

void SmoothLocomotion::MoveRigidCharacter() {
    if (!rigid_) return;
    engine::Rigidbody& body = *rigid_;
    const Vector3 direction =
        Forward().TransformDirection(Vector3(movementX_, movementY_, movementZ_));
    const Vector3 velocity = body.Velocity();
    // For 0.1 s after a jump the drive leaves the body alone. The velocity change below also works
    // against vertical speed, so on contacts not yet cleared it would cancel the jump just given.
    const bool jumpWindow = engine::Time::CurrentTime() - lastJumpTime_ < 0.1f;
    if (!IsGrounded()) {
        body.SetDrag(AirDrag);
        if (!jumpWindow && AirControl) {
            body.AddForce(Vector3(direction.x * MovementForce * AirControlSpeed, 0.0f,
                                  direction.z * MovementForce * AirControlSpeed),
                          engine::ForceMode::Acceleration);
        }
    } else if (!jumpWindow) {
        const bool input = direction.Magnitude() > 0.001f;
        // The change is what is missing between the wanted and the current velocity, limited
        // sideways to 10 per axis. With the defaults a full forward stick asks for 1.25 * 500 =
        // 625, so from rest the limit gives 10 and the cap at the end of the method sets the real
        // top speed.
        const Vector3 change(std::clamp(direction.x * MovementForce - velocity.x, -10.0f, 10.0f),
                             direction.y * MovementForce - velocity.y,
                             std::clamp(direction.z * MovementForce - velocity.z, -10.0f, 10.0f));
        // Standing still relies on grip and drag instead of a counterforce: the friction material
        // and StaticDrag hold the body until there is input again.
        if (!input) {
            if (footSphere_) footSphere_->SetMaterial(FrictionMaterial);
            body.SetDrag(StaticDrag);
        } else {
            if (footSphere_) footSphere_->SetMaterial(MovementMaterial);
            body.SetDrag(MovementDrag);
            body.AddForce(change, engine::ForceMode::VelocityChange);
        }
    }
    // Both horizontal components are scaled by one factor, so the heading is kept: (6, 8) has
    // length 10 and under a cap of 5 becomes (3, 4). The cap runs in the air and in the jump
    // window as well.
    Vector3 capped = body.Velocity();
    const float horizontal = Vector2(capped.x, capped.z).Magnitude();
    if (horizontal > MaxHorizontalVelocity) {
        const float scale = MaxHorizontalVelocity / horizontal;
        capped.x *= scale;
        capped.z *= scale;
    }
    if (std::abs(capped.y) > MaxVerticalVelocity) {
        capped.y = std::clamp(capped.y, -MaxVerticalVelocity, MaxVerticalVelocity);
    }
    if (capped != body.Velocity()) body.SetVelocity(capped);
}

void SmoothLocomotion::OnCollisionStay(const engine::Collision& collision) {
    if (ControllerType != PlayerControllerType::Rigidbody) return;
    const Vector3 up = transform().Up();
    const float originHeight = transform().Position().y;
    for (const engine::ContactPoint& contact : collision.contacts) {
        // An angle against a vector of no length has no meaning, so such a contact counts as
        // level.
        const bool degenerate =
            contact.normal.SqrMagnitude() < 1e-15f || up.SqrMagnitude() < 1e-15f;
        SurfaceAngle = degenerate ? 0.0f : Vector3::Angle(contact.normal, up);
        SurfaceHeight = std::abs(contact.point.y - originHeight);
        if (SurfaceHeight < 0.0001f) SurfaceHeight = 0.0f;
        // Either condition is enough: a steep contact counts if it is within StepHeight of the
        // origin, and a higher one if its slope is gentle. SurfaceAngle and SurfaceHeight keep the
        // values of the last contact examined, whether it counted or not.
        if (SurfaceHeight <= StepHeight || SurfaceAngle <= MaxSlopeAngle) ++GroundContacts;
    }
}

bool SmoothLocomotion::IsGrounded() {
    if (playerController_ && playerController_->IsGrounded()) return true;
    return GroundContacts > 0;
}

bool SmoothLocomotion::CheckJump() {
    // Every jump passes through this ground check, so a held button cannot jump again in mid-air.
    if (!IsGrounded()) return false;
    InputBridge* bridge = InputBridge::Instance();
    for (const ControllerBinding binding : JumpInput) {
        if (bridge->GetControllerBindingValue(binding)) return true;
    }
    // The bindings are asked first; a resolved action decides only when none of them is pressed.
    if (JumpAction.IsSet()) {
        if (engine::InputAction* action = JumpAction.Action())
            return action->ReadValue<float>() > 0.0f;
    }
    return false;
}

bool SmoothLocomotion::CheckSprint() {
    InputBridge* bridge = InputBridge::Instance();
    for (const ControllerBinding binding : SprintInput) {
        if (bridge->GetControllerBindingValue(binding)) return true;
    }
    if (SprintAction.IsSet()) {
        if (engine::InputAction* action = SprintAction.Action()) {
            // A partly pulled analogue trigger does not sprint; the value has to reach exactly 1.
            return action->ReadValue<float>() == 1.0f;
        }
    }
    return false;
}

void SmoothLocomotion::DoRigidBodyJump() {
    if (!rigid_) return;
    const float now = engine::Time::CurrentTime();
    // Input is read every frame, and the body may still count as grounded just after take-off, so
    // a held button would add JumpForce repeatedly without this 0.2 s pause. The far negative
    // start value of lastJumpTime_ lets the first jump through.
    if (now - lastJumpTime_ > 0.2f) {
        // Only upward: the body keeps the horizontal velocity it has, it does not gain it twice.
        rigid_->AddForce(Vector3(0.0f, JumpForce, 0.0f), engine::ForceMode::VelocityChange);
        lastJumpTime_ = now;
    }
}

}  // namespace Vexa
