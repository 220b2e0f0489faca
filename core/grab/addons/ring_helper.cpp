/*
 * Shows a ring on a grabbable item while a hand could reach for it. GrabbableRingHelper puts the
 * ring on its item; the ring's own Start then finds its grabbable, camera and hands, and its
 * Update runs StepRing, which decides visibility, size, colour and opacity. StepRing draws only
 * through HasDrawing, SetDrawingVisible, ShowDrawing and SetOpacity, so the text ring and the mesh
 * ring follow the same rules. The opacity in currentAlpha is carried from frame to frame, so Start
 * has to set it up before the first step.
 */
#include "core/grab/addons/ring_helper.h"

#include <algorithm>

#include "core/grab/grab_point.h"
#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "engine/scene/content.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace Vexa {

using engine::Color;
using engine::Vector3;

namespace {
// Seconds the ring stays hidden after the item was last dropped, unless the hands count as full.
constexpr float kHiddenAfterDrop = 0.1f;
}

// --- shared ---

void GrabRingBase::AssignCamera() {
    // StepRing calls this every frame, so a camera that appears after Start is still found; once
    // one is held the tag search is skipped.
    if (mainCamera) return;
    if (engine::GameObject* camera = engine::GameObject::FindWithTag("MainCamera"))
        mainCamera = &camera->transform();
}

// Start calls this once and StepRing does not repeat it, so hands spawned later are not noticed. A
// tagged player limits the search to its own children; the whole scene is searched only without
// one.
void GrabRingBase::AssignGrabbers() {
    std::vector<Grabber*> grabbers;
    if (engine::GameObject* player = engine::GameObject::FindWithTag("Player")) {
        player->GetComponentsInChildren(grabbers);
    } else {
        grabbers = engine::FindObjectsOfType<Grabber>();
    }
    // With several grabbers on one side the last in the list wins; a side without any keeps the
    // reference it had.
    for (Grabber* g : grabbers) {
        if (g->HandSide == ControllerHandSide::Left) leftGrabber = g;
        if (g->HandSide == ControllerHandSide::Right) rightGrabber = g;
    }
}

void GrabRingBase::SetUpRing() {
    AssignCamera();
    // A grabbable set beforehand wins. The fallback looks at the direct parent only, which fits
    // the place where GrabbableRingHelper puts its ring.
    if (!grabbable) {
        if (engine::Transform* parent = transform().Parent())
            grabbable = parent->gameObject().GetComponent<Grabbable>();
    }
}

Color GrabRingBase::SelectedColor() {
    // Without an item or a close hand the result is RingSelectedColor, and closestGrabber is
    // overwritten with null.
    Grabber* closest = grabbable ? grabbable->GetClosestGrabber() : nullptr;
    closestGrabber = closest;
    if (closest && closest->HandSide == ControllerHandSide::Left) return RingSecondarySelectedColor;
    return RingSelectedColor;
}

void GrabRingBase::StepRing() {
    AssignCamera();
    Grabbable* item = grabbable.Get();
    const engine::Transform* camera = mainCamera.Get();
    // Returning here changes nothing, so the ring keeps the visibility it had.
    if (!HasDrawing() || !camera || !item) return;

    const float now = engine::Time::CurrentTime();
    const Grabber* left = leftGrabber.Get();
    const Grabber* right = rightGrabber.Get();
    // Both hands must be known before they can count as full; with one missing the ring acts as if
    // a hand were free.
    if (left && right) {
        handsFull = left->HoldingItem() && right->HoldingItem();
        // A grip object needs a fresh grip: with none on either hand nothing can take it.
        if (item->GrabButton == GrabButtonType::Grip && !left->FreshGrip && !right->FreshGrip)
            handsFull = true;
    } else {
        handsFull = false;
    }
    // An item dropped at 10.00 s has no ring at 10.05 s and may show one again at 10.12 s. Full
    // hands skip this so that the fade-out below can run. currentAlpha is left alone, so the ring
    // comes back at its old opacity.
    if (!handsFull && now - item->LastDropTime < kHiddenAfterDrop) {
        SetDrawingVisible(false);
        return;
    }

    const Grabbable* other = item->OtherGrabbableMustBeGrabbed.Get();
    if (item->BeingHeld || !item->IsActiveAndEnabled() ||
        (item->OtherGrabbableMustBeGrabbed && !(other && other->BeingHeld))) {
        SetDrawingVisible(false);
        return;
    }

    // At the default speed of 5 a frame of 0.02 s changes the opacity by 0.1, so a full fade takes
    // about ten frames.
    const float fade = engine::Time::DeltaTime() * RingFadeSpeed;
    const float distance = Vector3::Distance(transform().Position(), camera->Position());
    // Full hands take the fading branch even when the camera is within the item's reach.
    if (!handsFull && distance <= item->RemoteGrabDistance) {
        SetDrawingVisible(true);
        transform().LookAt(*camera);
        if (item->GetClosestGrabber() && item->IsGrabbable()) {
            ShowDrawing(true, SelectedColor());
        } else {
            ShowDrawing(false, RingColor);
        }
        currentAlpha = std::min(currentAlpha + fade, initialAlpha);
    } else {
        currentAlpha -= fade;
        // Each frame out of range subtracts again, so without the reset to 0 a later fade-in would
        // first have to climb out of a negative value.
        if (currentAlpha <= 0.0f) {
            currentAlpha = 0.0f;
            SetDrawingVisible(false);
            return;
        }
        // One of the early returns may have hidden the drawing with opacity left over; it must be
        // visible for the rest of the fade.
        SetDrawingVisible(true);
    }
    // Has to come after ShowDrawing, which writes a whole colour and with it that colour's own
    // alpha.
    SetOpacity(currentAlpha);
}

// --- RingHelper ---

void RingHelper::Start() {
    SetUpRing();
    ringCanvas = GetComponent<engine::Canvas>();
    ringScaler = GetComponent<engine::CanvasScaler>();
    ringText = GetComponent<engine::Text>();
    // Without a label HasDrawing stays false, so every later StepRing ends early and the alphas
    // and hands are not needed.
    if (!ringText) {
        engine::Debug::LogWarning("No Text Component Found on RingHelper", this);
        return;
    }
    // The label's own alpha is the ceiling for fading in. The ring also starts there, so one that
    // begins out of range fades out from it.
    initialAlpha = ringText->Color().a;
    currentAlpha = initialAlpha;
    AssignGrabbers();
}

void RingHelper::Update() {
    StepRing();
}

bool RingHelper::HasDrawing() const {
    return static_cast<bool>(ringText);
}

void RingHelper::SetDrawingVisible(bool visible) {
    // Only the canvas is switched, not this behaviour, so StepRing goes on running and can show
    // the ring again.
    if (engine::Canvas* canvas = ringCanvas.Get()) canvas->SetEnabled(visible);
}

void RingHelper::ShowDrawing(bool canGrabNow, const Color& color) {
    // ringText is used unchecked here and in SetOpacity because StepRing has already returned when
    // HasDrawing is false.
    ringText->SetText("o");
    if (engine::CanvasScaler* scaler = ringScaler.Get())
        scaler->SetDynamicPixelsPerUnit(canGrabNow ? ringSizeGrabbable : ringSizeInRange);
    ringText->SetColor(color);
}

void RingHelper::SetOpacity(float alpha) {
    Color c = ringText->Color();
    c.a = alpha;
    ringText->SetColor(c);
}

// --- GrabRingHelper ---

void GrabRingHelper::Start() {
    SetUpRing();
    // initialAlpha is not read from the material and stays 0, so the first frame out of range
    // brings currentAlpha to 0 and StepRing hides the mesh at once.
    currentAlpha = initialAlpha;
    AssignGrabbers();
}

void GrabRingHelper::Update() {
    StepRing();
}

void GrabRingHelper::SetDrawingVisible(bool visible) {
    if (engine::MeshRenderer* r = meshRenderer.Get()) r->SetEnabled(visible);
}

void GrabRingHelper::ShowDrawing(bool canGrabNow, const Color& color) {
    transform().SetLocalScale(canGrabNow ? ringScaleGrabbable : ringScaleInRange);
    if (engine::MeshRenderer* r = meshRenderer.Get()) {
        // The colour's alpha reaches the material unchanged, since SetOpacity does nothing for
        // this kind.
        if (engine::Material* m = r->material()) m->SetColor("_Color", color);
    }
}

// --- GrabbableRingHelper ---

void GrabbableRingHelper::Start() {
    // An item that already has a RingHelper among its children keeps it and gets no second one.
    if (!RingOnValidPickup || GetComponentInChildren<RingHelper>(true)) return;
    const engine::GameObject* prototype = engine::Resources::Load<engine::GameObject>("RingHelper");
    if (!prototype) {
        engine::Debug::LogWarning(
            "No \"RingHelper\" template: no grab ring on " + gameObject().Name(), this);
        return;
    }
    engine::GameObject* ring = engine::Instantiate(*prototype, &transform(), false);
    if (!ring) return;
    ring->SetName("Ring Helper");
    Vector3 at;
    // The first grab point, when set, takes precedence over the item's own offset; later points
    // are not considered.
    if (const Grabbable* item = grab.Get()) {
        at = item->GrabPositionOffset();
        if (!item->GrabPoints.empty() && item->GrabPoints.front())
            at = item->GrabPoints.front()->LocalPosition();
    }
    ring->transform().SetLocalPosition(at);
    ring->transform().SetLocalScale(Vector3::one * RingHelperScale);
}

// Registers the inherited fields through the concrete type T, because both components are declared
// directly on engine::Behaviour. HideIfHandsAreFull and RingFadeSpeed are left to each component,
// which lists them after its size fields.
template <class T>
static void DeclareRingFields(engine::TypeBuilder<T>& type) {
    type.Field("grabbable", &T::grabbable)
        .Doc("", "the object the ring belongs to; the parent's Grabbable when unset")
        .Field("Grabpoint", &T::Grabpoint)
        .Doc("", "authoring reference; not read while the game runs")
        .Field("RingColor", &T::RingColor)
        .Doc("", "colour while the object is in range but no hand can grab it")
        .Field("RingSelectedColor", &T::RingSelectedColor)
        .Doc("", "colour when a right hand (or any non-left hand) can grab it")
        .Field("RingSecondarySelectedColor", &T::RingSecondarySelectedColor)
        .Doc("", "colour when the left hand can grab it");
}

VEXA_COMPONENT(RingHelper, engine::Behaviour) {
    DeclareRingFields(type);
    type.Field("ringSizeInRange", &RingHelper::ringSizeInRange)
        .Doc("", "canvas pixels per unit while only in range")
        .Field("ringSizeGrabbable", &RingHelper::ringSizeGrabbable)
        .Doc("", "canvas pixels per unit while grabbable")
        .Field("HideIfHandsAreFull", &RingHelper::HideIfHandsAreFull)
        .Doc("", "not read: the ring hides with full hands whatever its value")
        .Field("RingFadeSpeed", &RingHelper::RingFadeSpeed)
        .Doc("", "opacity change per second");
}

VEXA_COMPONENT(GrabRingHelper, engine::Behaviour) {
    DeclareRingFields(type);
    type.Field("ringScaleInRange", &GrabRingHelper::ringScaleInRange)
        .Doc("", "the ring's scale while a hand is in range")
        .Field("ringScaleGrabbable", &GrabRingHelper::ringScaleGrabbable)
        .Doc("", "the ring's scale while a hand could take the item")
        .Field("HideIfHandsAreFull", &GrabRingHelper::HideIfHandsAreFull)
        .Doc("", "not read: the ring hides with full hands whatever its value")
        .Field("RingFadeSpeed", &GrabRingHelper::RingFadeSpeed)
        .Doc("", "opacity change per second")
        .Field("meshRenderer", &GrabRingHelper::meshRenderer)
        .Doc("", "the ring's renderer");
}

VEXA_COMPONENT(GrabbableRingHelper, GrabbableEvents) {
    type.Field("RingOnValidPickup", &GrabbableRingHelper::RingOnValidPickup)
        .Doc("", "show the ring while a hand could grab the item")
        .Field("RingOnValidRemotePickup", &GrabbableRingHelper::RingOnValidRemotePickup)
        .Doc("", "show the ring while a hand could grab the item from afar")
        .Field("RingHelperScale", &GrabbableRingHelper::RingHelperScale)
        .Doc("", "size of the ring");
}

}  // namespace Vexa
