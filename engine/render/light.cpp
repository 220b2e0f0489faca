/*
 * Registers the light's colour and range so that scene data can set them by name.
 */
#include "engine/render/light.h"

#include "engine/scene/type_registry.h"

namespace engine {

VEXA_COMPONENT(Light, Behaviour) {
    type.Field("color", &Light::color)
        .Doc("", "the light's colour")
        .Field("range", &Light::range)
        .Doc("m", "reach of the light");
}

}  // namespace engine
