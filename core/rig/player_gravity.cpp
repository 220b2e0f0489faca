#include "core/rig/player_gravity.h"

#include "core/rig/smooth_locomotion.h"
#include "engine/core/format.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/graphic.h"

namespace Vexa {

using engine::Vector3;

VEXA_COMPONENT(PlayerGravity, engine::Behaviour) {
    type.Field("GravityEnabled", &PlayerGravity::GravityEnabled)
        .Field("Gravity", &PlayerGravity::Gravity)
        .Field("LabelToUpdate", &PlayerGravity::LabelToUpdate)
        .Operation("ToggleGravity", &PlayerGravity::ToggleGravity)
        .Operation("SetGravityFromZeroToHundred", &PlayerGravity::SetGravityFromZeroToHundred);
}

PlayerGravity::PlayerGravity()
    : Gravity(engine::World::Current() ? engine::Physics::Gravity() : Vector3(0.0f, -9.81f, 0.0f)) {
}

void PlayerGravity::Start() {
    characterController_ = GetComponent<engine::CharacterController>();
    rigid_ = GetComponent<engine::Rigidbody>();
    smoothLocomotion_ = GetComponentInChildren<SmoothLocomotion>();
    hasRigidbody_ = static_cast<bool>(rigid_);
    savedGravity_ = Gravity;
}

void PlayerGravity::FixedUpdate() {
    if (hasRigidbody_ && GravityEnabled && rigid_) {
        rigid_->AddForce(Gravity * rigid_->Mass(), engine::ForceMode::Force);
    }
}

void PlayerGravity::LateUpdate() {
    if (GravityEnabled && characterController_ && characterController_->Enabled()) {
        const float dt = engine::Time::DeltaTime();
        fallSpeed_ += Gravity.y * dt;
        const Vector3 motion(0.0f, fallSpeed_ * dt, 0.0f);
        if (smoothLocomotion_) {
            smoothLocomotion_->MoveCharacter(motion);
        } else {
            characterController_->Move(motion);
        }
        if (characterController_->IsGrounded()) fallSpeed_ = 0.0f;
    }
    if (LabelToUpdate && (!labelShown_ || shownGravity_ != Gravity.y)) {
        LabelToUpdate->SetText(engine::Format("Player Gravity : {0}", Gravity.y));
        shownGravity_ = Gravity.y;
        labelShown_ = true;
    }
}

void PlayerGravity::ToggleGravity(bool on) {
    if (on) {
        GravityEnabled = true;
        Gravity = savedGravity_;
        return;
    }
    if (GravityEnabled) savedGravity_ = Gravity;
    GravityEnabled = false;
    Gravity = Vector3::zero;
}

void PlayerGravity::SetGravityFromZeroToHundred(float percent) {
    Gravity = Vector3(0.0f, percent / 100.0f * -10.0f, 0.0f);
    GravityEnabled = percent > 0.0f;
}

}  // namespace Vexa
