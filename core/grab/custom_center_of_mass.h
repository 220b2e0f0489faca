#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/math.h"

namespace engine {
class Rigidbody;
class Transform;
}  // namespace engine

namespace Vexa {

// Moves the body's centre of mass to a chosen point, so a held or thrown hammer or sword
// balances and spins like the real thing. The point is set once, at the first frame; moving
// CenterOfMassTransform later changes nothing until SetCenterOfMass is called again.
class CustomCenterOfMass : public engine::Behaviour {
public:
    // In the body's local space; used when no transform is given.
    engine::Vector3 CenterOfMass;
    // When set, its local position is the centre of mass.
    engine::Ref<engine::Transform> CenterOfMassTransform;
    bool ShowGizmo = true;  // editor presentation only

    void Start() override;
    virtual void SetCenterOfMass(engine::Vector3 center);

protected:
    virtual engine::Vector3 GetCenterOfMass();

private:
    engine::Ref<engine::Rigidbody> rigid_;
};

}  // namespace Vexa
