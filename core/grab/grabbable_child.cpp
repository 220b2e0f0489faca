/*
 * Registers GrabbableChild with its parent link and resolves a collider to the grabbable it stands
 * for.
 */
#include "core/grab/grabbable_child.h"

#include "core/grab/grabbable.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

VEXA_COMPONENT(GrabbableChild, engine::Behaviour) {
    type.Field("ParentGrabbable", &GrabbableChild::ParentGrabbable)
        .Doc("", "the grabbable a grab of this child is passed to");
}

Grabbable* GrabbableOfCollider(const engine::Collider& collider) {
    if (Grabbable* own = collider.GetComponent<Grabbable>()) return own;
    // Reached only when the object has no Grabbable itself; where both components are present, the
    // link is not read.
    if (GrabbableChild* link = collider.GetComponent<GrabbableChild>())
        return link->ParentGrabbable.Get();
    return nullptr;
}

}  // namespace Vexa
