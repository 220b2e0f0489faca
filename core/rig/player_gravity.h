#pragma once

#include <memory>
#include <vector>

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
    //
    // Each caller's switch-off is counted on its own: gravity comes back only once everyone who
    // switched it off has switched it on again, so a hand jet that stops does not drop a climbing
    // player. A caller switching off again while already off still counts once. Without a
    // `requester` the switch belongs to one shared anonymous caller (scene-bound events).
    void ToggleGravity(bool on);
    void ToggleGravity(bool on, const engine::Object* requester);
    // How many callers hold gravity off now.
    int GravityOffRequests() const { return static_cast<int>(offRequests_.size()); }
    void SetGravityFromZeroToHundred(float percent);

    float FallSpeed() const { return fallSpeed_; }

private:
    engine::Ref<engine::CharacterController> characterController_;
    engine::Ref<engine::Rigidbody> rigid_;
    engine::Ref<SmoothLocomotion> smoothLocomotion_;
    float fallSpeed_ = 0.0f;
    engine::Vector3 savedGravity_;
    // Who holds gravity off: the requesters' handles (nullptr for the anonymous caller).
    std::vector<std::shared_ptr<engine::ObjectHandle>> offRequests_;
    bool hasRigidbody_ = false;
    float shownGravity_ = 0.0f;
    bool labelShown_ = false;
};

}  // namespace Vexa
