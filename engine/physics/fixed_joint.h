#pragma once

#include "engine/physics/joint.h"

namespace engine {

// Holds the two bodies in the pose they had when it connected.
class FixedJoint final : public Joint {};

}  // namespace engine
