/*
 * Passes the closest-candidate event on to the touching hand's GrabGrabbable, doing nothing when
 * hand or grabbable is missing.
 */
#include "core/grab/auto_grab_grabbable.h"

#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

void AutoGrabGrabbable::OnBecomesClosestGrabbable(Grabber* touchingGrabber) {
    if (touchingGrabber && grab) touchingGrabber->GrabGrabbable(grab.Get());
}

VEXA_COMPONENT(AutoGrabGrabbable, GrabbableEvents) {}

}  // namespace Vexa
