#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/layers.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"

namespace engine {
class CharacterController;
class GameObject;
}  // namespace engine

namespace Vexa {

class MovingPlatform;
class SmoothLocomotion;

// Carries the player along with the moving platform under the body: as the platform's child, or
// moved by the platform's movement each frame, as the platform asks.
class PlayerMovingPlatformSupport : public engine::Behaviour {
public:
    engine::LayerMask GroundedLayers;

    // Published.
    float DistanceFromGround = 0.0f;
    engine::Ref<MovingPlatform> CurrentPlatform;

    void Start() override;
    void FixedUpdate() override;
    void Update() override;

    virtual void UpdateDistanceFromGround();
    virtual void UpdateCurrentPlatform();
    virtual void CheckMovingPlatform();

    bool OnPlatform() const { return onPlatform_; }

private:
    engine::Transform& Carried();

    engine::RaycastHit groundHit_;
    engine::Ref<SmoothLocomotion> smoothLocomotion_;
    engine::Ref<engine::CharacterController> characterController_;
    engine::Ref<engine::Transform> homeParent_;
    bool onPlatform_ = false;
    bool parented_ = false;
    engine::Ref<engine::GameObject> lastStoodOn_;
};

}  // namespace Vexa
