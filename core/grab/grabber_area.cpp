/*
 * Keeps the hands inside a trigger volume in order of entry, each listed once, and every frame
 * publishes the first one that is empty, or none.
 */
#include "core/grab/grabber_area.h"

#include <algorithm>

#include "core/grab/grabber.h"
#include "engine/physics/collider.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

Grabber* GrabberArea::GetOpenGrabber() {
    for (const engine::Ref<Grabber>& grabber : grabbersInArea) {
        // A grabber destroyed while inside tests false here and is passed over.
        if (grabber && !grabber->HoldingItem()) return grabber.Get();
    }
    return nullptr;
}

void GrabberArea::Update() {
    InArea = GetOpenGrabber();
}

void GrabberArea::OnTriggerEnter(engine::Collider& other) {
    Grabber* grabber = other.GetComponent<Grabber>();
    if (!grabber) return;
    // A hand with several colliders can enter more than once, so a grabber already listed is not
    // added again.
    const auto found = std::find(grabbersInArea.begin(), grabbersInArea.end(), grabber);
    if (found == grabbersInArea.end()) grabbersInArea.emplace_back(grabber);
}

void GrabberArea::OnTriggerExit(engine::Collider& other) {
    Grabber* grabber = other.GetComponent<Grabber>();
    if (!grabber) return;
    const auto found = std::find(grabbersInArea.begin(), grabbersInArea.end(), grabber);
    if (found != grabbersInArea.end()) grabbersInArea.erase(found);
}

VEXA_COMPONENT(GrabberArea, engine::Behaviour) {
    type.Field("InArea", &GrabberArea::InArea)
        .Doc("", "the first grabber in the area that holds nothing, refreshed every frame");
}

}  // namespace Vexa
