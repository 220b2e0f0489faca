#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class Collider;
}

namespace Vexa {

class Grabbable;

// Marks a collider on a part of a compound object as belonging to the Grabbable higher up, so a
// hand touching any part finds the whole object. Grabbables with MakeChildCollidersGrabbable add
// these at creation; designers may place them by hand.
class GrabbableChild : public engine::Behaviour {
public:
    engine::Ref<Grabbable> ParentGrabbable;
};

// The grabbable a collider stands for: its object's own Grabbable, else the one its
// GrabbableChild links to; parents are not searched.
Grabbable* GrabbableOfCollider(const engine::Collider& collider);

}  // namespace Vexa
