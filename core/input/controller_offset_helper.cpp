#include "core/grab/hands/controller_offset_helper.h"

#include "engine/scene/type_registry.h"

namespace Vexa {

VEXA_COMPONENT(ControllerOffsetHelper, engine::Behaviour) {
    type.Field("ControllerHand", &ControllerOffsetHelper::ControllerHand)
        .Doc("", "which pair of the record's offsets applies")
        .Field("OffsetPosition", &ControllerOffsetHelper::OffsetPosition)
        .Doc("", "the position offset applied (public, read by the hand controller)")
        .Field("OffsetRotation", &ControllerOffsetHelper::OffsetRotation)
        .Doc("deg", "the rotation offset applied, Euler degrees (public)");
}

}  // namespace Vexa
