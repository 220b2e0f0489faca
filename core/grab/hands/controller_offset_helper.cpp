/*
 * Holds no logic, only the registration that ties a component's field names to its members in the
 * type registry.
 */
#include "core/grab/hands/controller_offset_helper.h"

#include "engine/scene/type_registry.h"

namespace Vexa {

VEXA_COMPONENT(ControllerOffsetHelper, engine::Behaviour) {
    type.Field("ControllerHand", &ControllerOffsetHelper::ControllerHand)
        .Field("OffsetPosition", &ControllerOffsetHelper::OffsetPosition)
        .Field("OffsetRotation", &ControllerOffsetHelper::OffsetRotation);
}

}  // namespace Vexa
