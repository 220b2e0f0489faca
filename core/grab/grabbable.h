#pragma once

#include "engine/core/behaviour.h"

namespace Vexa {

// An object the hands can pick up. The rig only asks whether an object is one (the teleport
// never lands on a grabbable); holding, hands and their notices come with the grabbing model.
class Grabbable : public engine::Behaviour {};

}  // namespace Vexa
