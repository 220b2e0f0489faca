#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace Vexa {

class Grabber;

// A limb that comes off into the hand: the bone shrinks away and a grabbable stand-in appears in
// the grabbing hand. Scene events decide when.
class DetachableLimb : public engine::Behaviour {
public:
    // Shrunk to nothing and hidden on detach.
    engine::Ref<engine::Transform> ShrinkBone;
    // An object carrying a Grabbable, shown and put in the grabber's hand.
    engine::Ref<engine::GameObject> ReplaceGrabbableWith;
    engine::Ref<engine::GameObject> EnableOnDetach;

    void DoDismemberment(Grabber* grabber);
    void ReverseDismemberment();
};

}  // namespace Vexa
