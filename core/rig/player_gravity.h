#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/math.h"

namespace engine {
class CharacterController;
class Rigidbody;
class Text;
}  // namespace engine

namespace Vexa {

class SmoothLocomotion;

// Pulls the player's body down: through the character controller's move late in every frame,
// or as a force on the rigid body every physics step.
class PlayerGravity : public engine::Behaviour {
public:
    PlayerGravity();

    bool GravityEnabled = true;
    engine::Vector3 Gravity;  // the physics engine's gravity at construction
    engine::Ref<engine::Text> LabelToUpdate;

    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    // Switching off keeps the gravity that was in force before the first switch-off, so callers
    // that switch it off every frame of thrust and on once at the end get it back.
    void ToggleGravity(bool on);
    void SetGravityFromZeroToHundred(float percent);

    float FallSpeed() const { return fallSpeed_; }

private:
    engine::Ref<engine::CharacterController> characterController_;
    engine::Ref<engine::Rigidbody> rigid_;
    engine::Ref<SmoothLocomotion> smoothLocomotion_;
    float fallSpeed_ = 0.0f;
    engine::Vector3 savedGravity_;
    bool hasRigidbody_ = false;
    float shownGravity_ = 0.0f;
    bool labelShown_ = false;
};

}  // namespace Vexa
