#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace Vexa {

// Keeps a line stretched from its object to another transform. For now it holds only where the
// line goes; the grappling hook's helper line completes it.
class LineToTransform : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> ConnectTo;
};

}  // namespace Vexa
