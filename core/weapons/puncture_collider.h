#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/math.h"

namespace engine {
class Collider;
class Collision;
class ConfigurableJoint;
class FixedJoint;
class GameObject;
class Rigidbody;
}  // namespace engine

namespace Vexa {

class Grabbable;

// Sits on a blade or spike with a rigid body. Striking a dynamic object hard enough, the blade
// sinks in: blade and target stop colliding and are tied through an anchor body whose joint lets
// the blade slide only along its own up axis, between MinPenetration and MaxPenetration deep.
// Every physics step the depth follows the blade, a held blade is resisted, and the blade comes
// free when pulled out past BreakDistance or when the target or the anchor body goes away.
class PunctureCollider : public engine::Behaviour {
public:
    float FRequiredPenetrationForce = 150.0f;
    float MinPenetration = 0.01f;
    float MaxPenetration = 0.2f;
    float BreakDistance = 0.2f;
    bool HasPunctured = false;
    engine::Ref<engine::GameObject> PuncturedObject;
    float PunctureValue = 0.0f;
    float TargetDistance = 0.0f;

    virtual void ApplyResistanceForce();
    virtual void DoPuncture(engine::Collider* collider, const engine::Vector3& point);
    virtual bool CanPunctureObject(engine::GameObject* object);
    virtual void CheckBreakDistance();
    virtual void MovePunctureUp();
    virtual void MovePunctureDown();
    virtual void CheckPunctureRelease();
    virtual void AdjustJointMass();
    virtual void UpdatePunctureValue();

    void ReleasePuncture();
    void SetPenetration(float depth);
    // How deep the joint holds the blade now, between MinPenetration and MaxPenetration.
    float PenetrationDepth() const;
    engine::ConfigurableJoint* AnchorJoint() const { return anchorJoint.Get(); }

    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    void ShiftAnchorY(float delta);

    engine::Ref<engine::Collider> ownCollider;
    engine::Ref<engine::Rigidbody> bladeRigid;
    std::vector<engine::Ref<engine::Collider>> ownColliders;
    engine::Ref<Grabbable> bladeGrabbable;
    engine::Ref<engine::Collider> puncturedCollider;
    engine::Ref<engine::GameObject> anchorObject;
    engine::Ref<engine::Rigidbody> anchorRigid;
    engine::Ref<engine::ConfigurableJoint> anchorJoint;
    engine::Ref<engine::FixedJoint> puncturedObjectJoint;
    float initialAnchorY = 0.0f;
    float minPenetrationAnchorY = 0.0f;
    float maxPenetrationAnchorY = 0.0f;
    float previousPunctureValue = 0.0f;
};

}  // namespace Vexa
