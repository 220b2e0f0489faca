#include "core/grab/grabbable.h"

#include "engine/scene/type_registry.h"

namespace Vexa {

VEXA_COMPONENT(Grabbable, engine::Behaviour) {}

}  // namespace Vexa
