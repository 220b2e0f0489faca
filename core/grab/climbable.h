#pragma once

#include "core/grab/grabbable.h"
#include "engine/core/object.h"

namespace Vexa {

class PlayerClimbing;

// A handhold: a ladder rung, a ledge, a hold on a climbing wall. A hand grabs it like any
// grabbable, but the object never moves; each grabbing hand is registered with the rig's
// PlayerClimbing, which moves the player by the hands' motion while they grip.
//
// At its first frame it takes the settings every handhold needs, whatever the data says: both
// hands may hold it, it is never moved, no snap zone takes it, one hand letting go leaves the
// other on it, and a break distance of exactly 1 means none.
class Climbable : public Grabbable {
public:
    void Start() override;

    void GrabItem(Grabber* grabbedBy) override;
    // The hands let go through this form; the other forms (snap zones, weapons, destruction)
    // leave the rig's climbers as they are.
    void DropItem(Grabber* droppedBy) override;
    using Grabbable::DropItem;

    PlayerClimbing* Climbing() const { return climbing_.Get(); }

private:
    engine::Ref<PlayerClimbing> climbing_;
};

}  // namespace Vexa
