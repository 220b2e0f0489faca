/*
 * Keeps at most one item at a zone's pose and gives it back on request. Each Update picks the
 * closest acceptable item from the trigger volume, snaps it into an empty zone if it was just
 * dropped or auto-snap applies, then checks that the held item is still where it belongs.
 * GrabGrabbable freezes the item and records its body and colliders; ReleaseAll undoes this, so
 * the two must change together. The record covers a single item, so a zone releases its old item
 * before taking another. GrabEquipped releases the item and passes it to the hand.
 */
#include "core/grab/snap_zone.h"

#include "core/grab/grabbable.h"
#include "core/grab/grabbables_in_trigger.h"
#include "core/grab/grabber.h"
#include "core/ui/vr_utils.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr float kAutoSnapPause = 0.5f;   // after a release, before pulling in again
constexpr float kQuietAfterLoad = 0.1f;  // items placed at start snap without a sound
// Seconds a Toggle item must stay snapped before CanBeRemoved lets it go.
constexpr float kToggleRemoveDelay = 0.1f;
constexpr float kBringToHandDistance = 0.2f;
// Per second: at 72 frames per second each frame closes 30/72, about 0.42, of the remaining scale
// gap; a frame of 1/30 s or longer closes it completely.
constexpr float kScaleEaseRate = 30.0f;

// Case-sensitive substring search. An empty list matches nothing, while an empty string inside the
// list matches every name.
bool ContainsAny(const std::string& name, const std::vector<std::string>& parts) {
    for (const std::string& part : parts) {
        if (name.find(part) != std::string::npos) return true;
    }
    return false;
}

// Looks at the direct parent alone, so it finds items snapped with ParentObjectToSnapZone or
// placed under a zone in the scene.
SnapZone* ZoneHolding(const Grabbable& item) {
    engine::Transform* parent = item.transform().Parent();
    return parent ? parent->gameObject().GetComponent<SnapZone>() : nullptr;
}

// Hook is a pointer to a GrabbableEvents member function without arguments, which lets the enter
// and exit notifications share one loop.
template <class Hook>
void TellAddOns(Grabbable& item, Hook hook) {
    for (GrabbableEvents* e : item.GetComponents<GrabbableEvents>()) (e->*hook)();
}

}  // namespace

void SnapZone::Start() {
    trigger_ = GetComponent<GrabbablesInTrigger>();
    if (GrabbablesInTrigger* volume = trigger_.Get()) {
        volume->RaycastRemoteGrabbables = false;
        volume->UpdateGrabbableFrequency = updateFrequency_;
    } else {
        engine::Debug::LogWarning(
            "SnapZone \"" + gameObject().Name() +
                "\" has no GrabbablesInTrigger on its object: it will never find an item",
            this);
    }
    currentScale_ = ScaleItem;

    Grabbable* start = StartingItem ? StartingItem.Get() : HeldItem.Get();
    if (!start) return;
    SnapZone* owner = ZoneHolding(*start);
    start->transform().SetPosition(transform().Position());
    // GrabGrabbable refuses an item whose parent is already a zone, so a child of this zone named
    // in HeldItem has to be claimed by AdoptChild instead.
    if (owner == this && HeldItem == start) {
        AdoptChild(start);
        return;
    }
    GrabGrabbable(start);
    // An item another zone holds stays that zone's; claiming it would pull it out of there.
    if (owner && owner != this && HeldItem == start) HeldItem = nullptr;
}

// Raises no event and leaves LastSnapTime alone. Colliders and grabbable are not touched here; the
// next Update finds the grabbable enabled and switches them off. offset_ may stay empty, which
// MoveGrabbableInZone treats as no offset.
void SnapZone::AdoptChild(Grabbable* item) {
    TakeRigidbody(item);
    const SnapZoneScale* scale = item->GetComponent<SnapZoneScale>();
    currentScale_ = scale ? scale->Scale : ScaleItem;
    offset_ = item->GetComponent<SnapZoneOffset>();
}

void SnapZone::TakeRigidbody(Grabbable* item) {
    heldItemRigid_ = item->GetComponent<engine::Rigidbody>();
    if (engine::Rigidbody* rb = heldItemRigid_.Get()) {
        // Read before freezing: afterwards the flag would be true for every body, and ReleaseAll
        // would leave each item kinematic.
        heldItemWasKinematic_ = rb->IsKinematic();
        rb->SetIsKinematic(true);
    } else {
        heldItemWasKinematic_ = false;
    }
}

// Exclusion wins over permission. With Pistol allowed and Toy excluded, PistolLong passes while
// ToyPistol and Torch are refused.
bool SnapZone::NameAllowed(const std::string& name) const {
    if (!OnlyAllowNames.empty() && !ContainsAny(name, OnlyAllowNames)) return false;
    return !ContainsAny(name, ExcludeTransformNames);
}

// The distance test comes first, which spares farther items the component lookups and name
// searches; on a tie the earlier entry stays. Returns null when there is no volume or no item
// passes.
Grabbable* SnapZone::GetClosestGrabbable() {
    closest_ = nullptr;
    GrabbablesInTrigger* volume = trigger_.Get();
    if (!volume) return nullptr;
    float best = 9999.0f;
    const Vector3 here = transform().Position();
    const float now = engine::Time::CurrentTime();
    for (const GrabbableMap::Entry& entry : volume->NearbyGrabbables) {
        Grabbable* g = entry.grabbable.Get();
        if (!entry.collider || !g) continue;
        const float distance = Vector3::Distance(here, g->transform().Position());
        if (!(distance < best)) continue;
        if (g->OtherGrabbableMustBeGrabbed || g->GetComponent<SnapZone>() ||
            !g->CanBeSnappedToSnapZone || !NameAllowed(g->gameObject().Name()))
            continue;
        // A held item passes whatever its last drop time, so it can wait as the candidate. A loose
        // one passes only shortly after its drop: with MaxDropTime 0.1, an age of 0.05 s passes
        // and 0.1 s does not.
        if (!g->BeingHeld && now - g->LastDropTime >= MaxDropTime) continue;
        closest_ = g;
        // Shrinks for accepted items only, so a refused item close by cannot hide an acceptable
        // one farther out.
        best = distance;
    }
    return closest_.Get();
}

// Takes the first recorded collider as a sample for the whole list. Without a record, or once that
// collider is gone, the answer is false.
bool SnapZone::RecordedCollidersReenabled() const {
    if (!disabledColliders_ || disabledColliders_->empty()) return false;
    const engine::Collider* first = disabledColliders_->front().Get();
    return first && first->Enabled();
}

void SnapZone::Update() {
    ClosestGrabbable = GetClosestGrabbable();
    const float now = engine::Time::CurrentTime();

    if (!HeldItem) {
        if (Grabbable* candidate = ClosestGrabbable.Get()) {
            // The pause keeps a released item from being pulled straight back. While it lasts,
            // control falls to the branch below, so a fresh drop still snaps.
            if (AutoSnapItem && now - LastUnsnapTime >= kAutoSnapPause) {
                // The hand lets go first: an item still marked BeingHeld would be released again
                // by the check below in this same frame.
                if (candidate->BeingHeld) candidate->DropItem(false, false);
                GrabGrabbable(candidate);
            } else if (now - candidate->LastDropTime < MaxDropTime) {
                GrabGrabbable(candidate);
            }
        }
    }

    if (Grabbable* held = HeldItem.Get()) {
        // Covers a hand that took the item without going through GrabEquipped.
        if (held->BeingHeld) {
            ReleaseAll();
        } else if (ParentObjectToSnapZone && held->transform().Parent() != &transform()) {
            ReleaseAll();
        } else {
            if (ParentObjectToSnapZone) {
                engine::Transform& t = held->transform();
                // Clamped so that a long frame lands on the target scale. The target is built from
                // OriginalScale, not the current scale, so the factor does not compound from frame
                // to frame.
                const float step =
                    engine::Mathf::Clamp01(engine::Time::DeltaTime() * kScaleEaseRate);
                t.SetLocalScale(
                    Vector3::Lerp(t.LocalScale(), held->OriginalScale * currentScale_, step));
            }
            // Repeated whenever the grabbable or the sampled collider is found on again, which
            // restores the class invariant after outside changes and completes an AdoptChild.
            if (held->Enabled() || RecordedCollidersReenabled()) DisableItemColliders(held);
            MoveGrabbableInZone();
        }
    }

    if (!CanDropItem && !HeldItem) {
        // With CanDropItem off, an item moved to another parent is released above and snapped back
        // here in the same frame, because ReleaseAll has cleared its parent. One taken by a hand
        // waits until BeingHeld turns false, however far away it is.
        if (Grabbable* kept = trackedItem_.Get(); kept && !kept->BeingHeld) GrabGrabbable(kept);
    }
}

void SnapZone::FixedUpdate() {
    // Does nothing for parented items, since MoveGrabbableInZone returns at once for them. Items
    // without a body are posed from Update alone.
    if (heldItemRigid_) MoveGrabbableInZone();
}

void SnapZone::GrabGrabbable(Grabbable* grab) {
    // Null can come from GrabEquipped when the copy has no Grabbable. Refusing an item parented to
    // a zone keeps one zone from pulling it out of another.
    if (!grab || ZoneHolding(*grab)) return;
    // Must precede TakeRigidbody, which overwrites the kinematic flag recorded for the old item.
    if (HeldItem) ReleaseAll();
    HeldItem = grab;
    TakeRigidbody(grab);

    const SnapZoneScale* scale = grab->GetComponent<SnapZoneScale>();
    currentScale_ = scale ? scale->Scale : ScaleItem;
    SnapZoneOffset* offset = grab->GetComponent<SnapZoneOffset>();
    // The added component stays on the item after release, so later snaps, in this zone or
    // another, find and use the same one.
    if (!offset) offset = grab->gameObject().AddComponent<SnapZoneOffset>();
    offset_ = offset;

    engine::Transform& t = grab->transform();
    if (ParentObjectToSnapZone) {
        t.SetParent(&transform(), true);
        t.SetLocalPosition(offset->LocalPositionOffset);
        t.SetLocalEulerAngles(offset->LocalRotationOffset);
    } else {
        // Places the item at the zone's bare pose; the offset follows with the next
        // MoveGrabbableInZone.
        t.SetPositionAndRotation(transform().Position(), transform().Rotation());
    }
    DisableItemColliders(grab);

    // Listeners run once the item is posed and switched off, so they see the finished snap.
    OnSnapEvent.Invoke(grab);
    TellAddOns(*grab, &GrabbableEvents::OnSnapZoneEnter);
    PlaySound(SoundOnSnap);
    LastSnapTime = engine::Time::CurrentTime();
}

void SnapZone::DisableItemColliders(Grabbable* item) {
    if (!item) return;
    if (DisableColliders) {
        std::vector<engine::Collider*> found;
        item->gameObject().GetComponentsInChildren(found);
        // Starts a new list and records colliders without asking whether they are on. A repeat
        // from Update thus rebuilds the full list even if a single collider had been switched on.
        disabledColliders_.emplace();
        disabledColliders_->reserve(found.size());
        for (engine::Collider* c : found) {
            disabledColliders_->emplace_back(c);
            c->SetEnabled(false);
        }
    }
    item->SetEnabled(false);
}

void SnapZone::ReleaseAll() {
    Grabbable* item = HeldItem.Get();
    if (!item) return;
    if (!CanDropItem) trackedItem_ = item;
    item->ResetScale();
    if (DisableColliders && disabledColliders_) {
        for (const engine::Ref<engine::Collider>& c : *disabledColliders_) {
            if (c) c->SetEnabled(true);
        }
    }
    disabledColliders_.reset();
    if (engine::Rigidbody* rb = heldItemRigid_.Get()) rb->SetIsKinematic(heldItemWasKinematic_);
    item->SetEnabled(true);
    // Leaves the item without a parent, whatever parent it had before the snap.
    if (ParentObjectToSnapZone) item->transform().SetParent(nullptr, true);

    PlaySound(SoundOnUnsnap);
    // HeldItem is cleared after these calls, so listeners still find the item in the zone while
    // they run.
    OnDetachEvent.Invoke(item);
    TellAddOns(*item, &GrabbableEvents::OnSnapZoneExit);

    HeldItem = nullptr;
    heldItemRigid_ = nullptr;
    // Starts the auto-snap pause checked in Update.
    LastUnsnapTime = engine::Time::CurrentTime();
}

void SnapZone::PlaySound(const engine::Ref<engine::AudioClip>& clip) {
    if (!clip || engine::Time::TimeSinceLevelLoad() <= kQuietAfterLoad) return;
    VRUtils::Instance()->PlaySpatialClipAt(clip, transform().Position(), 0.75f, 1.0f, 0.0f);
}

void SnapZone::MoveGrabbableInZone() {
    Grabbable* item = HeldItem.Get();
    // A parented item follows the zone by itself, and a held one belongs to the hand until Update
    // releases it.
    if (ParentObjectToSnapZone || !item || item->BeingHeld) return;
    const SnapZoneOffset* offset = offset_.Get();
    const Vector3 position =
        transform().TransformPoint(offset ? offset->LocalPositionOffset : Vector3::zero);
    // The zone's rotation stands on the left, so the offset turns the item about the zone's axes,
    // not the world's.
    const Quaternion rotation =
        transform().Rotation() *
        Quaternion::Euler(offset ? offset->LocalRotationOffset : Vector3::zero);
    if (engine::Rigidbody* rb = heldItemRigid_.Get()) {
        rb->MovePosition(position);
        rb->MoveRotation(rotation);
    } else {
        item->transform().SetPositionAndRotation(position, rotation);
    }
}

// Answers true for an empty zone as long as CanRemoveItem is on; GrabEquipped tests for the item
// itself. A Toggle item is refused 0.05 s after its snap and allowed from 0.1 s.
bool SnapZone::CanBeRemoved() {
    if (!CanRemoveItem) return false;
    const Grabbable* item = HeldItem.Get();
    if (!item || item->Grabtype != HoldType::Toggle) return true;
    return engine::Time::CurrentTime() - LastSnapTime >= kToggleRemoveDelay;
}

void SnapZone::GrabEquipped(Grabber* grabber) {
    Grabbable* item = HeldItem.Get();
    if (!grabber || !item || !CanBeRemoved()) return;
    // Read before ReleaseAll, so a detach listener that changes the setting does not affect this
    // grab.
    const bool duplicate = DuplicateItemOnGrab;
    ReleaseAll();

    const Vector3 hand = grabber->transform().Position();
    // An item 0.15 away from the hand is grabbed where it is; one 0.3 away jumps to the hand
    // first.
    if (Vector3::Distance(item->transform().Position(), hand) > kBringToHandDistance)
        item->transform().SetPosition(hand);

    // Copied after the release, so GrabGrabbable records the item's normal body state for the
    // copy, not the frozen one, and before the hand's grab can change the original.
    if (duplicate) {
        if (engine::GameObject* copy = engine::Instantiate(
                item->gameObject(), transform().Position(), Quaternion::identity)) {
            GrabGrabbable(copy->GetComponent<Grabbable>());
        }
    }
    grabber->GrabGrabbable(item);
}

// Parented items take these values as their local pose at the snap; for others MoveGrabbableInZone
// reads them on each call, so edits show at once.
VEXA_COMPONENT(SnapZoneOffset, engine::Component) {
    type.Field("LocalPositionOffset", &SnapZoneOffset::LocalPositionOffset)
        .Doc("m", "where the item sits in the zone, in the zone's space")
        .Field("LocalRotationOffset", &SnapZoneOffset::LocalRotationOffset)
        .Doc("degrees", "how the item is turned in the zone");
}

// Multiplies the item's OriginalScale, so the default 0.5 halves it. It takes effect only with
// ParentObjectToSnapZone, as Update scales no other items.
VEXA_COMPONENT(SnapZoneScale, engine::Component) {
    type.Field("Scale", &SnapZoneScale::Scale).Doc("", "the item's scale while the zone holds it");
}

// ClosestGrabbable is left out of the fields: Update recomputes it each frame.
VEXA_COMPONENT(SnapZone, engine::Behaviour) {
    type.Field("HeldItem", &SnapZone::HeldItem)
        .Doc("",
             "published: the item in the zone; an item set here in the editor is snapped at the "
             "first frame when StartingItem is unset")
        .Field("StartingItem", &SnapZone::StartingItem)
        .Doc("", "item moved to the zone and snapped at the first frame")
        .Field("AutoSnapItem", &SnapZone::AutoSnapItem)
        .Doc("", "snap the closest candidate even while a hand holds it (the hand drops it)")
        .Field("CanDropItem", &SnapZone::CanDropItem)
        .Doc("", "false: an item taken out of the zone comes back as soon as no hand holds it")
        .Field("CanRemoveItem", &SnapZone::CanRemoveItem)
        .Doc("", "false: GrabEquipped refuses to hand the item out")
        .Field("ScaleItem", &SnapZone::ScaleItem)
        .Doc("", "scale factor of an item in the zone (an item's SnapZoneScale overrides it)")
        .Field("DisableColliders", &SnapZone::DisableColliders)
        .Doc("", "switch off the item's colliders while it is in the zone")
        .Field("ParentObjectToSnapZone", &SnapZone::ParentObjectToSnapZone)
        .Doc("",
             "make the item a child of the zone; otherwise the zone moves the item to its pose "
             "every frame and every physics step")
        .Field("DuplicateItemOnGrab", &SnapZone::DuplicateItemOnGrab)
        .Doc("", "when a hand takes the item out, a copy takes its place in the zone")
        .Field("MaxDropTime", &SnapZone::MaxDropTime)
        .Doc("s",
             "a candidate no hand holds must have been dropped less than this long ago to be "
             "snapped")
        .Field("LastSnapTime", &SnapZone::LastSnapTime)
        .Doc("s", "published: the last snap")
        .Field("LastUnsnapTime", &SnapZone::LastUnsnapTime)
        .Doc("s", "published: the last release")
        .Field("OnlyAllowNames", &SnapZone::OnlyAllowNames)
        .Doc("", "when not empty, the item's object name must contain one of these")
        .Field("ExcludeTransformNames", &SnapZone::ExcludeTransformNames)
        .Doc("", "the item's object name must contain none of these")
        .Field("SoundOnSnap", &SnapZone::SoundOnSnap)
        .Doc("", "played at the zone when an item snaps")
        .Field("SoundOnUnsnap", &SnapZone::SoundOnUnsnap)
        .Doc("", "played at the zone when an item is released")
        .Field("OnSnapEvent", &SnapZone::OnSnapEvent)
        .Doc("", "raised with the item after it snapped")
        .Field("OnDetachEvent", &SnapZone::OnDetachEvent)
        .Doc("", "raised with the item when it is released")
        .Operation("ReleaseAll", &SnapZone::ReleaseAll)
        .Operation("GrabGrabbable", &SnapZone::GrabGrabbable)
        .Operation("GrabEquipped", &SnapZone::GrabEquipped);
}

}  // namespace Vexa
