/*
 * Turns grab and candidate notifications into feedback: controller pulses, swapped materials,
 * sounds, a curved guide line, or an event in place of a hold. Most components act inside the
 * notification itself; the guide line instead remembers the hand and redraws from LateUpdate while
 * it has a target. Start resolves the renderer or line that was left unset, so highlights depend
 * on it having run. The references input, grab and thisGrabber come from the GrabbableEvents base,
 * and most uses tolerate an unset reference by doing nothing. The blocks at the end register the
 * public fields by name, with a unit and a description.
 */
#include "core/grab/addons/grab_feedback.h"

#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/input/input_bridge.h"
#include "core/ui/vr_utils.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/render/line_renderer.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

using engine::Vector3;

namespace {

// The pulse of a held object knocking into something, whatever the component's own values.
constexpr float kCollisionPulse = 0.1f;

// Shared by the sound components. An unset clip means silence, so a component may fill in just one
// of its sounds; VRUtils is not touched in that case.
void PlayAt(const engine::Ref<engine::AudioClip>& clip, const Vector3& at, float volume,
            float spatialBlend, float pitchMin, float pitchMax) {
    if (!clip) return;
    VRUtils::Instance()->PlaySpatialClipAt(clip, at, volume, spatialBlend, pitchMin, pitchMax,
                                           0.0f);
}

}  // namespace

// --- GrabbableHaptics ---

void GrabbableHaptics::OnGrab(Grabber* grabber) {
    // The holder is recorded even with HapticsOnGrab off, because OnCollisionEnter needs it to
    // know which controller to pulse. A null grabber is stored as no holder and gives no pulse.
    GrabbableEvents::OnGrab(grabber);
    currentGrabber = grabber;
    if (HapticsOnGrab && grabber) VibrateHand(grabber->HandSide);
}

// Without a holder, later knocks stay silent until the next grab.
void GrabbableHaptics::OnRelease() {
    currentGrabber = nullptr;
}

// Needs no holder: the pulse goes to the hand that came near, which may not be the one that grabs.
void GrabbableHaptics::OnBecomesClosestGrabbable(ControllerHandSide touchingHand) {
    if (HapticsOnValidPickup) VibrateHand(touchingHand);
}

// Has its own switch, so remote candidates can stay silent while near ones pulse.
void GrabbableHaptics::OnBecomesClosestRemoteGrabbable(ControllerHandSide touchingHand) {
    if (HapticsOnValidRemotePickup) VibrateHand(touchingHand);
}

// Pulses the holding hand when the switch is on, a holder is recorded and the Grabbable reports
// being held. The collision's data is not used, so a light touch and a hard blow feel the same.
void GrabbableHaptics::OnCollisionEnter(const engine::Collision&) {
    const Grabber* holder = currentGrabber.Get();
    InputBridge* bridge = input.Get();
    if (!HapticsOnCollision || !holder || !bridge || !grab || !grab->BeingHeld) return;
    // The one constant serves as frequency, amplitude and duration alike, so changing it changes
    // all three.
    bridge->VibrateController(kCollisionPulse, kCollisionPulse, kCollisionPulse, holder->HandSide);
}

// Sends the component's own three settings, read at the time of the call; a change to them applies
// from the next pulse.
void GrabbableHaptics::VibrateHand(ControllerHandSide hand) {
    if (InputBridge* bridge = input.Get())
        bridge->VibrateController(VibrateFrequency, VibrateAmplitude, VibrateDuration, hand);
}

// --- GrabbableHighlightMaterial ---

void GrabbableHighlightMaterial::Start() {
    // The renderer must be found first, as the standard list is read from it. This has to happen
    // before any highlight, or an assigned renderer's highlight materials would be taken as its
    // normal ones. An authored list is kept, and the renderer does not show it until the first
    // UnhighlightItem.
    if (!Renderer) Renderer = GetComponentInChildren<engine::Renderer>();
    if (const engine::Renderer* r = Renderer.Get(); r && StandardMaterials.empty())
        StandardMaterials = r->sharedMaterials();
}

// Replaces the renderer's whole list, not single slots. An empty HighlightMaterials is handed over
// as it is, not skipped.
void GrabbableHighlightMaterial::HighlightItem() {
    if (engine::Renderer* r = Renderer.Get()) r->SetSharedMaterials(HighlightMaterials);
}

// Applies StandardMaterials whether or not a highlight is showing, so repeated calls do no harm.
// It does not restore what the renderer had just before the highlight.
void GrabbableHighlightMaterial::UnhighlightItem() {
    if (engine::Renderer* r = Renderer.Get()) r->SetSharedMaterials(StandardMaterials);
}

// Ignores both switches: a grab ends the highlight however it began.
void GrabbableHighlightMaterial::OnGrab(Grabber*) {
    UnhighlightItem();
}

// The same switch guards this and the matching end below, so with it off, near candidates leave
// the materials alone.
void GrabbableHighlightMaterial::OnBecomesClosestGrabbable(ControllerHandSide) {
    if (HighlightOnGrabbable) HighlightItem();
}

void GrabbableHighlightMaterial::OnNoLongerClosestGrabbable(ControllerHandSide) {
    if (HighlightOnGrabbable) UnhighlightItem();
}

// Near and remote candidates share one look and no count is kept, so the latest call decides which
// materials show.
void GrabbableHighlightMaterial::OnBecomesClosestRemoteGrabbable(ControllerHandSide) {
    if (HighlightOnRemoteGrabbable) HighlightItem();
}

void GrabbableHighlightMaterial::OnNoLongerClosestRemoteGrabbable(ControllerHandSide) {
    if (HighlightOnRemoteGrabbable) UnhighlightItem();
}

// --- sounds ---

void GrabbableAudio::OnGrab(Grabber* grabber) {
    // Plays where the object is at the moment of the grab. Storing the hand in the inherited
    // thisGrabber does not depend on a clip being set.
    PlayAt(OnGrabClip, transform().Position(), OnGrabVolume, OnGrabSpatialBlend,
           OnGrabRandomizePitchMinimun, OnGrabRandomizePitchMaximum);
    thisGrabber = grabber;
}

// The sound starts before the base class handles the release.
void GrabbableAudio::OnRelease() {
    PlayAt(OnReleaseClip, transform().Position(), OnReleaseVolume, OnReleaseSpatialBlend,
           OnReleaseRandomizePitchMinimun, OnReleaseRandomizePitchMaximum);
    GrabbableEvents::OnRelease();
}

// The same as the grab half of GrabbableAudio; release is left to the base class.
void PlaySoundOnGrab::OnGrab(Grabber* grabber) {
    PlayAt(SoundToPlay, transform().Position(), Volume, SpatialBlend, RandomizePitchMinimun,
           RandomizePitchMaximum);
    thisGrabber = grabber;
}

// --- GrabbableBezierLine ---

void GrabbableBezierLine::Start() {
    // An assigned line is kept, and otherwise the one on this object is used. Hiding it here keeps
    // a line that was left enabled in the scene from showing before there is a hand to draw to.
    if (!LineToDraw) LineToDraw = GetComponent<engine::LineRenderer>();
    UnhighlightItem();
}

// Just enables the line and remembers the hand; the points are set by the next LateUpdate. Without
// a line the hand is not stored either.
void GrabbableBezierLine::HighlightItem(Grabber* grabber) {
    engine::LineRenderer* line = LineToDraw.Get();
    if (!line) return;
    line->SetEnabled(true);
    highlightGrabber = grabber;
}

// Forgets the hand even when there is no line. Clearing it matters as much as hiding: LateUpdate
// goes on drawing to a remembered hand.
void GrabbableBezierLine::UnhighlightItem() {
    if (engine::LineRenderer* line = LineToDraw.Get()) line->SetEnabled(false);
    highlightGrabber = nullptr;
}

void GrabbableBezierLine::OnGrab(Grabber* grabber) {
    UnhighlightItem();
    thisGrabber = grabber;
}

// Overrides the form that receives the Grabber, not just the hand's side, because the curve needs
// the hand's position every frame.
void GrabbableBezierLine::OnBecomesClosestGrabbable(Grabber* touchingGrabber) {
    if (HighlightOnGrabbable) HighlightItem(touchingGrabber);
    GrabbableEvents::OnBecomesClosestGrabbable(touchingGrabber);
}

void GrabbableBezierLine::OnNoLongerClosestGrabbable(Grabber* touchingGrabber) {
    if (HighlightOnGrabbable) UnhighlightItem();
    GrabbableEvents::OnNoLongerClosestGrabbable(touchingGrabber);
}

void GrabbableBezierLine::OnBecomesClosestRemoteGrabbable(Grabber* theGrabber) {
    if (HighlightOnRemoteGrabbable) HighlightItem(theGrabber);
    GrabbableEvents::OnBecomesClosestRemoteGrabbable(theGrabber);
}

void GrabbableBezierLine::OnNoLongerClosestRemoteGrabbable(Grabber* theGrabber) {
    if (HighlightOnRemoteGrabbable) UnhighlightItem();
    GrabbableEvents::OnNoLongerClosestRemoteGrabbable(theGrabber);
}

// Picks the hand to draw to, then redraws the whole curve, since object and hand may both have
// moved. A highlighting hand comes first; a remote grab's destination is used when there is none.
void GrabbableBezierLine::LateUpdate() {
    engine::LineRenderer* line = LineToDraw.Get();
    if (!line) return;
    const Grabber* target = highlightGrabber.Get();
    if (!target && grab && grab->RemoteGrabbing()) {
        target = grab->FlyingToGrabber();
        // Losing the highlight has switched the line off, so the flight to the hand must switch it
        // on again.
        if (target) line->SetEnabled(true);
    }
    // Also covers a remote grab that has no destination hand.
    if (!target) {
        line->SetEnabled(false);
        return;
    }
    const Vector3 start = transform().Position();
    const Vector3 end = target->transform().Position();
    // The control point lies on the straight line between the ends, raised by HeightAdjustment: a
    // LerpAmount of 0 puts it above the object, 1 above the hand, and 1.5 is treated as 1. The
    // curve does not reach it. With level ends and the default height of 0.5, the line rises 0.25
    // at its middle.
    const Vector3 control = start + (end - start) * engine::Mathf::Clamp01(LerpAmount) +
                            Vector3(0.0f, HeightAdjustment, 0.0f);
    DrawBezierCurve(start, control, end);
}

void GrabbableBezierLine::DrawBezierCurve(const Vector3& start, const Vector3& control,
                                          const Vector3& end) {
    engine::LineRenderer* line = LineToDraw.Get();
    if (!line) return;
    // A zero or negative SegmentCount gives an empty line; the loop is then skipped, so nothing
    // divides by zero.
    const int count = SegmentCount > 0 ? SegmentCount : 0;
    line->SetPositionCount(count);
    // The points are world positions, so the object's own transform must not be applied to them
    // again.
    line->useWorldSpace = true;
    for (int i = 0; i < count; ++i) {
        // Dividing by count, not count - 1, leaves the end point out: 100 points stop at t = 0.99,
        // and a single point is the start itself.
        const float t = static_cast<float>(i) / static_cast<float>(count);
        const float u = 1.0f - t;
        // Quadratic Bezier weights, which add up to 1. At t = 0.25 they are 0.5625 for start,
        // 0.375 for control and 0.0625 for end.
        line->SetPosition(i, start * (u * u) + control * (2.0f * t * u) + end * (t * t));
    }
}

// --- GrabAction ---

void GrabAction::OnGrab(Grabber* grabber) {
    // Looks the Grabbable up if the inherited reference is not set yet, as the drop below depends
    // on it.
    if (!grab) grab = GetComponent<Grabbable>();
    Grabbable* item = grab.Get();
    // The drop comes before the check on the hand, which would otherwise find this very item and
    // raise no event. It also happens when the interval later refuses the event, so the item is
    // let go either way.
    if (item && grabber) item->DropItem(grabber, false, false);
    if (!grabber || grabber->RemoteGrabbingItem() || grabber->HoldingItem()) return;
    const float now = engine::Time::CurrentTime();
    // Measured from the last event raised, not the last attempt. After an event at 1.0 s, a grab
    // at 1.1 s raises nothing and one at 1.25 s raises the next.
    if (now - lastEventTime < minEventInterval) return;
    OnGrabEvent.Invoke(grabber);
    lastEventTime = now;
}

// --- MeshVisibilityHelper ---

void MeshVisibilityHelper::Awake() {
    // Applied once, on creation; a later change to the field has no effect from here.
    if (engine::SkinnedMeshRenderer* r = skinnedMeshRenderer.Get())
        r->shadowCastingMode = InitialShadowCastingMode;
}

// The first Doc argument is the unit, s for the duration and empty elsewhere. The private holder
// is run-time state and is not registered.
VEXA_COMPONENT(GrabbableHaptics, GrabbableEvents) {
    type.Field("HapticsOnValidPickup", &GrabbableHaptics::HapticsOnValidPickup)
        .Doc("", "pulse when the item becomes a hand's closest candidate")
        .Field("HapticsOnValidRemotePickup", &GrabbableHaptics::HapticsOnValidRemotePickup)
        .Doc("", "pulse when the item becomes a hand's remote candidate")
        .Field("HapticsOnCollision", &GrabbableHaptics::HapticsOnCollision)
        .Doc("", "pulse when the held item hits something")
        .Field("HapticsOnGrab", &GrabbableHaptics::HapticsOnGrab)
        .Doc("", "pulse when the item is grabbed")
        .Field("VibrateFrequency", &GrabbableHaptics::VibrateFrequency)
        .Doc("", "frequency of the pulse")
        .Field("VibrateAmplitude", &GrabbableHaptics::VibrateAmplitude)
        .Doc("", "strength of the pulse, 0 to 1")
        .Field("VibrateDuration", &GrabbableHaptics::VibrateDuration)
        .Doc("s", "length of the pulse");
}

// Registered on the base, so the material highlight below names this type as its parent and lists
// just its own fields.
VEXA_COMPONENT(GrabbableHighlight, GrabbableEvents) {
    type.Field("HighlightOnGrabbable", &GrabbableHighlight::HighlightOnGrabbable)
        .Doc("", "highlight while the item is a hand's candidate")
        .Field("HighlightOnRemoteGrabbable", &GrabbableHighlight::HighlightOnRemoteGrabbable)
        .Doc("", "highlight while the item is a remote candidate");
}

VEXA_COMPONENT(GrabbableHighlightMaterial, GrabbableHighlight) {
    type.Field("StandardMaterials", &GrabbableHighlightMaterial::StandardMaterials)
        .Doc("", "the materials shown normally")
        .Field("HighlightMaterials", &GrabbableHighlightMaterial::HighlightMaterials)
        .Doc("", "the materials shown while highlighted")
        .Field("Renderer", &GrabbableHighlightMaterial::Renderer)
        .Doc("", "the renderer whose materials are swapped");
}

// The name strings repeat the members' spelling, Minimun included; keep the two in step.
VEXA_COMPONENT(GrabbableAudio, GrabbableEvents) {
    type.Field("OnGrabClip", &GrabbableAudio::OnGrabClip)
        .Doc("", "played when the item is grabbed")
        .Field("OnGrabVolume", &GrabbableAudio::OnGrabVolume)
        .Doc("", "volume of the grab sound, 0 to 1")
        .Field("OnGrabRandomizePitchMinimun", &GrabbableAudio::OnGrabRandomizePitchMinimun)
        .Doc("", "lowest pitch factor of the grab sound")
        .Field("OnGrabRandomizePitchMaximum", &GrabbableAudio::OnGrabRandomizePitchMaximum)
        .Doc("", "highest pitch factor of the grab sound")
        .Field("OnGrabSpatialBlend", &GrabbableAudio::OnGrabSpatialBlend)
        .Doc("", "0 flat to 1 fully positional")
        .Field("OnReleaseClip", &GrabbableAudio::OnReleaseClip)
        .Doc("", "played when the item is let go")
        .Field("OnReleaseVolume", &GrabbableAudio::OnReleaseVolume)
        .Doc("", "volume of the release sound, 0 to 1")
        .Field("OnReleaseRandomizePitchMinimun", &GrabbableAudio::OnReleaseRandomizePitchMinimun)
        .Doc("", "lowest pitch factor of the release sound")
        .Field("OnReleaseRandomizePitchMaximum", &GrabbableAudio::OnReleaseRandomizePitchMaximum)
        .Doc("", "highest pitch factor of the release sound")
        .Field("OnReleaseSpatialBlend", &GrabbableAudio::OnReleaseSpatialBlend)
        .Doc("", "0 flat to 1 fully positional");
}

VEXA_COMPONENT(PlaySoundOnGrab, GrabbableEvents) {
    type.Field("SoundToPlay", &PlaySoundOnGrab::SoundToPlay)
        .Doc("", "played when the item is grabbed")
        .Field("Volume", &PlaySoundOnGrab::Volume)
        .Doc("", "volume, 0 to 1")
        .Field("RandomizePitchMinimun", &PlaySoundOnGrab::RandomizePitchMinimun)
        .Doc("", "lowest pitch factor")
        .Field("RandomizePitchMaximum", &PlaySoundOnGrab::RandomizePitchMaximum)
        .Doc("", "highest pitch factor")
        .Field("SpatialBlend", &PlaySoundOnGrab::SpatialBlend)
        .Doc("", "0 flat to 1 fully positional");
}

// Lists the two highlight switches itself, because this class derives from GrabbableEvents and not
// from GrabbableHighlight.
VEXA_COMPONENT(GrabbableBezierLine, GrabbableEvents) {
    type.Field("HighlightOnGrabbable", &GrabbableBezierLine::HighlightOnGrabbable)
        .Doc("", "highlight while the item is a hand's candidate")
        .Field("HighlightOnRemoteGrabbable", &GrabbableBezierLine::HighlightOnRemoteGrabbable)
        .Doc("", "highlight while the item is a remote candidate")
        .Field("LineToDraw", &GrabbableBezierLine::LineToDraw)
        .Doc("", "the line drawn from the hand to the item")
        .Field("SegmentCount", &GrabbableBezierLine::SegmentCount)
        .Doc("", "points along the curve")
        .Field("LerpAmount", &GrabbableBezierLine::LerpAmount)
        .Doc("", "where the curve's middle point lies between hand and item, 0 to 1")
        .Field("HeightAdjustment", &GrabbableBezierLine::HeightAdjustment)
        .Doc("m", "how far the curve bows up");
}

// The interval and the last event time are private and not registered, so the 0.2 s is set in
// code.
VEXA_COMPONENT(GrabAction, GrabbableEvents) {
    type.Field("OnGrabEvent", &GrabAction::OnGrabEvent).Doc("", "raised with the grabbing hand");
}

// Based on Behaviour, not GrabbableEvents, so it overrides no grab notification; Awake is its one
// hook.
VEXA_COMPONENT(MeshVisibilityHelper, engine::Behaviour) {
    type.Field("skinnedMeshRenderer", &MeshVisibilityHelper::skinnedMeshRenderer)
        .Doc("", "the mesh hidden while held")
        .Field("InitialShadowCastingMode", &MeshVisibilityHelper::InitialShadowCastingMode)
        .Doc("", "the shadows it casts when shown again");
}

}  // namespace Vexa
