/*
 * Applies one gravity vector along two paths: LateUpdate builds its vertical part into a fall
 * speed for an enabled character controller, while FixedUpdate turns the whole vector into a force
 * on a rigid body. Start looks the components up, and both paths test them on each call.
 * ToggleGravity keeps a list of who wants gravity off and brings it back only when that list is
 * empty; SetGravityFromZeroToHundred writes the same two fields directly, past the list.
 */
#include "core/rig/player_gravity.h"

#include <algorithm>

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
        .Doc("", "gravity is applied")
        .Field("Gravity", &PlayerGravity::Gravity)
        .Doc("m/s^2", "acceleration applied to the player")
        .Field("LabelToUpdate", &PlayerGravity::LabelToUpdate)
        .Doc("", "optional; shows the current vertical gravity")
        .Operation("ToggleGravity",
                   static_cast<void (PlayerGravity::*)(bool)>(&PlayerGravity::ToggleGravity))
        .Operation("SetGravityFromZeroToHundred", &PlayerGravity::SetGravityFromZeroToHundred);
}

// With no current world the physics engine is not asked, and 9.81 m/s^2 downward stands in.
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
        // Scaling by mass makes the acceleration equal Gravity for any body: 80 kg gets 784.8 N
        // and still gains 9.81 m/s each second.
        rigid_->AddForce(Gravity * rigid_->Mass(), engine::ForceMode::Force);
    }
}

void PlayerGravity::LateUpdate() {
    if (GravityEnabled && characterController_ && characterController_->Enabled()) {
        const float dt = engine::Time::DeltaTime();
        // Speed grows before the move uses it: from rest with dt 0.02, -0.196 m/s and a 3.9 mm
        // drop.
        fallSpeed_ += Gravity.y * dt;
        const Vector3 motion(0.0f, fallSpeed_ * dt, 0.0f);
        if (smoothLocomotion_) {
            smoothLocomotion_->MoveCharacter(motion);
        } else {
            characterController_->Move(motion);
        }
        // Tested after the move, so speed cannot pile up while standing.
        if (characterController_->IsGrounded()) fallSpeed_ = 0.0f;
    }
    if (LabelToUpdate && (!labelShown_ || shownGravity_ != Gravity.y)) {
        LabelToUpdate->SetText(engine::Format("Player Gravity : {0}", Gravity.y));
        shownGravity_ = Gravity.y;
        labelShown_ = true;
    }
}

void PlayerGravity::ToggleGravity(bool on) {
    ToggleGravity(on, nullptr);
}

void PlayerGravity::ToggleGravity(bool on, const engine::Object* requester) {
    // Calls without a requester share the single null entry.
    std::shared_ptr<engine::ObjectHandle> who = requester ? requester->Handle() : nullptr;
    auto it = std::find(offRequests_.begin(), offRequests_.end(), who);
    if (on) {
        if (it != offRequests_.end()) offRequests_.erase(it);
        // A requester that has since been destroyed can never switch back on: forget it.
        std::erase_if(offRequests_, [](const auto& h) { return h && !h->target; });
        if (!offRequests_.empty()) return;
        GravityEnabled = true;
        Gravity = savedGravity_;
        return;
    }
    if (it == offRequests_.end()) offRequests_.push_back(who);
    // A second switch-off must not overwrite the saved value with zero.
    if (GravityEnabled) savedGravity_ = Gravity;
    GravityEnabled = false;
    Gravity = Vector3::zero;
}

void PlayerGravity::SetGravityFromZeroToHundred(float percent) {
    // 50 gives -5 m/s^2.
    Gravity = Vector3(0.0f, percent / 100.0f * -10.0f, 0.0f);
    GravityEnabled = percent > 0.0f;
}

}  // namespace Vexa
