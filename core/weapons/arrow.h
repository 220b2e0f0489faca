#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"

namespace engine {
class AudioSource;
class Collider;
class Collision;
class Rigidbody;
class Transform;
}  // namespace engine

namespace Vexa {

class Grabbable;
class Projectile;

// A grabbable arrow. A bow shoots it with a velocity change; in flight it points along its
// velocity, passes through bows, other arrows and the player for its first second, damages a
// Damageable it strikes fast enough and then sticks: jointed to a moving body, parented to a
// kinematic or unscaled one, or frozen where it struck. Taken by a hand it comes loose. An arrow
// left lying unheld and unparented is removed 10 s after its shot.
class Arrow : public engine::Behaviour {
public:
    bool Flying = false;
    float ZVel = 0.0f;
    engine::Ref<engine::Collider> ShaftCollider;
    engine::Ref<Projectile> ProjectileObject;

    void ShootArrow(const engine::Vector3& force);
    // The shaft collider. Taken when the arrow is made, so a bow may nock (and disable) it before
    // the arrow's first frame.
    engine::Collider* Shaft() const { return ShaftCollider.Get(); }
    void PlayClipSection(float start, float end);
    bool Stuck() const { return stuck; }

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    void StickToTarget(const engine::Collision& collision);
    void ComeLoose();
    bool Held() const;
    engine::Routine EnableShaftColliderRoutine();
    engine::Routine DestroyAfterDelayRoutine();

    engine::Ref<engine::Rigidbody> arrowRigid;
    engine::Ref<Grabbable> arrowGrabbable;
    engine::Ref<engine::AudioSource> audioSource;
    float flightTime = 0.0f;
    float destroyDelay = 10.0f;
    engine::RoutineHandle destroyRoutine;
    float arrowDamage = 50.0f;
    engine::Vector3 incomingVelocity;  // at the start of the last physics step
    bool stuck = false;
    engine::Ref<engine::Transform> stuckParent;
};

}  // namespace Vexa
