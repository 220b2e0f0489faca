/*
 * Registers gripping hands with the PlayerClimbing found in Start and leaves the grab itself to
 * Grabbable. Without a player or a PlayerClimbing the hold can still be grabbed, but no climber is
 * registered.
 */
#include "core/grab/climbable.h"

#include "core/rig/player_climbing.h"
#include "core/rig/vexa_player_controller.h"
#include "engine/core/game_object.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

VEXA_COMPONENT(Climbable, Grabbable) {}

void Climbable::Start() {
    SecondaryGrabBehavior = OtherGrabBehavior::DualGrab;
    GrabPhysics = GrabPhysicsType::None;
    CanBeSnappedToSnapZone = false;
    TwoHandedDropBehavior = TwoHandedDropMechanic::None;
    // Only exactly 1 is replaced; 0.9 or 2 stays as set.
    if (BreakDistance == 1.0f) BreakDistance = 0.0f;
    if (VexaPlayerController* player = GetVexaPlayerController())
        climbing_ = player->GetComponentInChildren<PlayerClimbing>();
}

void Climbable::GrabItem(Grabber* grabbedBy) {
    if (PlayerClimbing* climbing = climbing_.Get()) climbing->AddClimber(this, grabbedBy);
    Grabbable::GrabItem(grabbedBy);
}

void Climbable::DropItem(Grabber* droppedBy) {
    // A null hand has no climber to remove, but the base drop still runs.
    if (droppedBy) {
        if (PlayerClimbing* climbing = climbing_.Get()) climbing->RemoveClimber(droppedBy);
    }
    Grabbable::DropItem(droppedBy, true, true);
}

}  // namespace Vexa
