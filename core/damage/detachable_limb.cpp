#include "core/damage/detachable_limb.h"

#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

void DetachableLimb::DoDismemberment(Grabber* grabber) {
    engine::GameObject* replacement = ReplaceGrabbableWith.Get();
    if (replacement && grabber) {
        if (Grabbable* held = grabber->HeldGrabbable.Get()) held->DropItem(grabber, true, true);
        replacement->SetActive(true);
        if (Grabbable* limb = replacement->GetComponent<Grabbable>()) {
            engine::Transform& t = limb->transform();
            t.SetParent(nullptr);
            t.SetLocalScale(engine::Vector3::one);
            limb->UpdateOriginalParent();
            grabber->GrabGrabbable(limb);
        }
    }
    if (engine::Transform* bone = ShrinkBone.Get()) {
        bone->SetLocalScale(engine::Vector3::zero);
        bone->gameObject().SetActive(false);
    }
    if (engine::GameObject* show = EnableOnDetach.Get()) show->SetActive(true);
}

void DetachableLimb::ReverseDismemberment() {
    if (engine::Transform* bone = ShrinkBone.Get()) {
        bone->gameObject().SetActive(true);
        bone->SetLocalScale(engine::Vector3::one);
    }
    if (engine::GameObject* hide = EnableOnDetach.Get()) hide->SetActive(false);
}

VEXA_COMPONENT(DetachableLimb, engine::Behaviour) {
    type.Field("ShrinkBone", &DetachableLimb::ShrinkBone)
        .Doc("", "shrunk to nothing and hidden on detach")
        .Field("ReplaceGrabbableWith", &DetachableLimb::ReplaceGrabbableWith)
        .Doc("", "an object carrying a Grabbable, shown and put in the grabber's hand")
        .Field("EnableOnDetach", &DetachableLimb::EnableOnDetach)
        .Doc("", "shown when the limb comes off")
        .Operation("DoDismemberment", &DetachableLimb::DoDismemberment)
        .Operation("ReverseDismemberment", &DetachableLimb::ReverseDismemberment);
}

}  // namespace Vexa
