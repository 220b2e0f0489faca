#pragma once

#include "core/grab/grabbable_events.h"
#include "engine/core/layers.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/physics/physics_types.h"

namespace engine {
class AudioClip;
class AudioSource;
class CharacterController;
class Collider;
class LineRenderer;
class Rigidbody;
}  // namespace engine

namespace Vexa {

class Climbable;
class PlayerClimbing;
class PlayerGravity;
class SmoothLocomotion;

// A hand-held grappling gun: aims a ray from its muzzle, fires at the aimed point on the trigger,
// reels the player there while the trigger is held (or pulls a loose object to the gun) and
// hangs the player on the hook on arrival, as if climbing.
class GrappleShot : public GrabbableEvents {
public:
    float MaxRange = 100.0f;
    float GrappleReelForce = 0.5f;
    float MinReelDistance = 0.25f;
    float GrappleForce = 3.0f;
    engine::ForceMode GrappleForceMode = engine::ForceMode::Acceleration;
    engine::LayerMask GrappleLayers;
    engine::Ref<engine::Transform> MuzzleTransform;
    engine::Ref<engine::Transform> HitTargetPrefab;
    engine::Ref<engine::LineRenderer> GrappleLine;
    engine::Ref<engine::LineRenderer> HelperLine;
    engine::Ref<engine::AudioClip> GrappleShotSound;
    float currentGrappleDistance = 0.0f;
    engine::Ref<Climbable> ClimbHelper;

    void Start() override;
    void LateUpdate() override;

    void OnGrab(Grabber* grabber) override;
    void OnRelease() override;
    void OnTrigger(float value) override;

    void AimGrapple();
    void ShowHitMarker(engine::Vector3 position, engine::Quaternion rotation);
    void HideAim();
    void FireGrapple();
    void ReelGrapple(float value);
    void ReleaseGrapple();
    void UpdateGrappleDistance();
    void DrawGrappleLine();
    void HideGrappleLine();
    void SetPlayerGravity(bool on);

    bool Grappling() const { return grappling_; }
    bool ValidAim() const { return validTarget_; }

private:
    engine::Transform& Muzzle() { return MuzzleTransform ? *MuzzleTransform : transform(); }

    bool grappling_ = false;
    bool wantsRelease_ = false;
    bool shotThisPress_ = false;
    engine::Ref<engine::CharacterController> characterController_;
    engine::Ref<SmoothLocomotion> smoothLocomotion_;
    engine::Ref<PlayerGravity> playerGravity_;
    engine::Ref<PlayerClimbing> playerClimbing_;
    engine::Ref<engine::Rigidbody> playerRigid_;
    engine::Ref<engine::AudioSource> audio_;
    bool validTarget_ = false;
    bool pullingBody_ = false;
    engine::Ref<engine::Rigidbody> hitBody_;
    engine::Ref<engine::Collider> hitCollider_;
    engine::Ref<engine::Transform> hitBodyParent_;
    bool climbHelperRegistered_ = false;
};

}  // namespace Vexa
