#include "engine/render/light.h"

#include "engine/scene/type_registry.h"

namespace engine {

VEXA_COMPONENT(Light, Behaviour) {
    type.Field("color", &Light::color).Field("range", &Light::range);
}

}  // namespace engine
