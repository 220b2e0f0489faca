#pragma once

#include "core/grab/grabbable_events.h"

namespace Vexa {

// Makes any hand take this object the moment the object becomes that hand's closest candidate.
class AutoGrabGrabbable : public GrabbableEvents {
public:
    using GrabbableEvents::OnBecomesClosestGrabbable;
    void OnBecomesClosestGrabbable(Grabber* touchingGrabber) override;
};

}  // namespace Vexa
