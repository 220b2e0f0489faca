/*
 * Adds three optional behaviours around a SnapZone: one flies a stray item home, one shows a
 * preview object, one drives a ring display. Each polls the zone's HeldItem in its own Update
 * instead of listening to the zone's events. The first alone changes the zone, by calling its
 * GrabGrabbable on arrival; the other two just read it. References are looked up in Start and
 * tested before use, so a helper with a missing part skips that part of its work.
 */
#include "core/grab/snap_zone_helpers.h"

#include "core/grab/grabbable.h"
#include "core/grab/grabbables_in_trigger.h"
#include "core/grab/grabber.h"
#include "core/grab/snap_zone.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace Vexa {

using engine::Vector3;

// --- ReturnToSnapZone ---

void ReturnToSnapZone::Start() {
    grab_ = GetComponent<Grabbable>();
    rigid_ = GetComponent<engine::Rigidbody>();
    // Taken once, before a flight can switch gravity off; a later reading could mistake the
    // flight's setting for the item's own.
    if (const engine::Rigidbody* rb = rigid_.Get()) useGravityInitial_ = rb->UseGravity();
}

// A hand resets the wait, but a full zone merely pauses it. An item that has already waited long
// enough therefore sets off in the first frame in which the zone is empty again.
void ReturnToSnapZone::Update() {
    Grabbable* item = grab_.Get();
    if (item && item->BeingHeld) currentDelay_ = 0.0f;
    SnapZone* zone = ReturnTo.Get();
    if (!item || !zone || zone->HeldItem || item->BeingHeld) return;
    currentDelay_ += engine::Time::DeltaTime();
    if (currentDelay_ >= ReturnDelay) MoveTowardsSnapZone();
}

// Runs once per frame of the flight. MoveTowards never passes its target, so a step longer than
// the remaining way ends exactly at the zone. At 15 m/s and 72 frames per second a step is about
// 0.21 m.
void ReturnToSnapZone::MoveTowardsSnapZone() {
    SnapZone* zone = ReturnTo.Get();
    if (!zone) return;
    engine::Rigidbody* rb = rigid_.Get();
    if (rb) rb->SetUseGravity(false);
    const Vector3 home = zone->transform().Position();
    const Vector3 next =
        Vector3::MoveTowards(transform().Position(), home, LerpSpeed * engine::Time::DeltaTime());
    transform().SetPosition(next);
    // The comparison is strict, so SnapDistance must be above zero: with 0 the item would reach
    // the zone and never snap.
    if (Vector3::Distance(next, home) < SnapDistance) {
        // Gravity comes back here and nowhere else, so a flight that stops early leaves it off
        // until a later snap.
        if (rb) rb->SetUseGravity(useGravityInitial_);
        zone->GrabGrabbable(grab_.Get());
    }
}

// --- SnapZonePreview ---

void SnapZonePreview::Start() {
    zone_ = GetComponentInParent<SnapZone>();
    AssignGrabbers();
    if (const engine::GameObject* preview = PreviewObject.Get())
        previewActive_ = preview->ActiveSelf();
}

// Called once from Start, so the player and both hands must exist by then; call it again for a
// player who appears later. If several grabbers share a side, the last one found is used.
void SnapZonePreview::AssignGrabbers() {
    engine::GameObject* player = engine::GameObject::FindWithTag("Player");
    if (!player) return;
    for (Grabber* g : player->GetComponentsInChildren<Grabber>()) {
        if (g->HandSide == ControllerHandSide::Right) rightGrabber_ = g;
        if (g->HandSide == ControllerHandSide::Left) leftGrabber_ = g;
    }
}

void SnapZonePreview::Update() {
    if (zone_) UpdatePreviewVisibility();
}

// Case-sensitive. A missing grabber or an empty hand is no match.
bool SnapZonePreview::HoldsMatch(const Grabber* grabber) const {
    const Grabbable* held = grabber ? grabber->HeldGrabbable.Get() : nullptr;
    return held && held->gameObject().Name().starts_with(ObjectPrefix);
}

void SnapZonePreview::UpdatePreviewVisibility() {
    const SnapZone* zone = zone_.Get();
    if (!zone) return;
    bool show = false;
    const Grabbable* other = OtherGrabbableMustBeGrabbed.Get();
    // An unset reference counts as fulfilled; a set one needs its grabbable in a hand.
    const bool otherHeld = !OtherGrabbableMustBeGrabbed || (other && other->BeingHeld);
    if (!zone->HeldItem && otherHeld)
        show = HoldsMatch(rightGrabber_.Get()) || HoldsMatch(leftGrabber_.Get());
    engine::GameObject* preview = PreviewObject.Get();
    // SetActive is called on a change only. Without a preview object previewActive_ keeps its
    // value, and nothing else happens.
    if (show != previewActive_ && preview) {
        preview->SetActive(show);
        previewActive_ = preview->ActiveSelf();
    }
}

// --- SnapZoneRingHelper ---

void SnapZoneRingHelper::Start() {
    scaler_ = GetComponent<engine::CanvasScaler>();
    text_ = GetComponent<engine::Text>();
    // Snap must be set before Start: without trigger_ the ring rests for good.
    if (const SnapZone* zone = Snap.Get()) trigger_ = zone->GetComponent<GrabbablesInTrigger>();
}

void SnapZoneRingHelper::Update() {
    const SnapZone* zone = Snap.Get();
    // ClosestGrabbable is written by the zone's Update. A ring that updates before its zone shows
    // the state of the previous frame.
    lastReady_ = trigger_ && zone && !zone->HeldItem && zone->ClosestGrabbable;
    if (engine::CanvasScaler* scaler = scaler_.Get()) {
        // The colour switches at once, while the scale eases: at 72 frames per second the factor
        // is 50/72, about 0.69, so a step from 1000 towards 800 reaches about 861.
        const float target = lastReady_ ? ValidSnapScale : RestingScale;
        scaler->SetDynamicPixelsPerUnit(engine::Mathf::Lerp(
            scaler->DynamicPixelsPerUnit(), target, engine::Time::DeltaTime() * ScaleSpeed));
    }
    if (engine::Text* text = text_.Get())
        text->SetColor(lastReady_ ? ValidSnapColor : RestingColor);
}

// LerpSpeed is a constant speed, fed to MoveTowards, not an easing factor.
VEXA_COMPONENT(ReturnToSnapZone, engine::Behaviour) {
    type.Field("ReturnTo", &ReturnToSnapZone::ReturnTo)
        .Doc("", "the home zone")
        .Field("LerpSpeed", &ReturnToSnapZone::LerpSpeed)
        .Doc("m/s", "flying speed towards the zone")
        .Field("ReturnDelay", &ReturnToSnapZone::ReturnDelay)
        .Doc("s", "time without a hand before the return starts")
        .Field("SnapDistance", &ReturnToSnapZone::SnapDistance)
        .Doc("", "distance to the zone's position at which the item is snapped");
}

VEXA_COMPONENT(SnapZonePreview, engine::Behaviour) {
    type.Field("ObjectPrefix", &SnapZonePreview::ObjectPrefix)
        .Doc("", "a held item qualifies when its object name begins with this")
        .Field("PreviewObject", &SnapZonePreview::PreviewObject)
        .Doc("", "activated and deactivated")
        .Field("OtherGrabbableMustBeGrabbed", &SnapZonePreview::OtherGrabbableMustBeGrabbed)
        .Doc("", "when set, the preview shows only while a hand holds this grabbable");
}

// The readiness itself is not registered; code reads it through Ready().
VEXA_COMPONENT(SnapZoneRingHelper, engine::Behaviour) {
    type.Field("Snap", &SnapZoneRingHelper::Snap)
        .Doc("", "the zone whose state the ring shows")
        .Field("RestingColor", &SnapZoneRingHelper::RestingColor)
        .Doc("", "ring colour otherwise")
        .Field("ValidSnapColor", &SnapZoneRingHelper::ValidSnapColor)
        .Doc("", "ring colour while a candidate is ready to snap")
        .Field("RestingScale", &SnapZoneRingHelper::RestingScale)
        .Doc("", "target dynamic pixels per unit otherwise")
        .Field("ValidSnapScale", &SnapZoneRingHelper::ValidSnapScale)
        .Doc("", "target dynamic pixels per unit while a candidate is ready")
        .Field("ScaleSpeed", &SnapZoneRingHelper::ScaleSpeed)
        .Doc("", "easing rate");
}

}  // namespace Vexa
