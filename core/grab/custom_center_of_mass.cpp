/*
 * Finds the body at the first frame and hands it one centre of mass, taken from a transform or a
 * fixed vector.
 */
#include "core/grab/custom_center_of_mass.h"

#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

VEXA_COMPONENT(CustomCenterOfMass, engine::Behaviour) {
    type.Field("CenterOfMass", &CustomCenterOfMass::CenterOfMass)
        .Doc("", "centre of mass in the body's local space, used when no transform is given")
        .Field("CenterOfMassTransform", &CustomCenterOfMass::CenterOfMassTransform)
        .Doc("", "when set, its local position is the centre of mass")
        .Field("ShowGizmo", &CustomCenterOfMass::ShowGizmo)
        .Doc("", "draw the centre of mass in the scene editor")
        .Operation("SetCenterOfMass", &CustomCenterOfMass::SetCenterOfMass);
}

void CustomCenterOfMass::Start() {
    rigid_ = GetComponent<engine::Rigidbody>();
    // The body must be cached first, since SetCenterOfMass does nothing without it.
    SetCenterOfMass(GetCenterOfMass());
}

engine::Vector3 CustomCenterOfMass::GetCenterOfMass() {
    // LocalPosition is measured from the transform's own parent, so it lies in the body's space
    // when that parent is the body.
    return CenterOfMassTransform ? CenterOfMassTransform->LocalPosition() : CenterOfMass;
}

void CustomCenterOfMass::SetCenterOfMass(engine::Vector3 center) {
    if (engine::Rigidbody* rb = rigid_.Get()) rb->SetCenterOfMass(center);
}

}  // namespace Vexa
