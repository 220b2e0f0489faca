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

void PlayAt(const engine::Ref<engine::AudioClip>& clip, const Vector3& at, float volume,
            float spatialBlend, float pitchMin, float pitchMax) {
    if (!clip) return;
    VRUtils::Instance()->PlaySpatialClipAt(clip, at, volume, spatialBlend, pitchMin, pitchMax,
                                           0.0f);
}

}  // namespace

// --- GrabbableHaptics ---

void GrabbableHaptics::OnGrab(Grabber* grabber) {
    GrabbableEvents::OnGrab(grabber);
    currentGrabber = grabber;
    if (HapticsOnGrab && grabber) VibrateHand(grabber->HandSide);
}

void GrabbableHaptics::OnRelease() {
    currentGrabber = nullptr;
}

void GrabbableHaptics::OnBecomesClosestGrabbable(ControllerHandSide touchingHand) {
    if (HapticsOnValidPickup) VibrateHand(touchingHand);
}

void GrabbableHaptics::OnBecomesClosestRemoteGrabbable(ControllerHandSide touchingHand) {
    if (HapticsOnValidRemotePickup) VibrateHand(touchingHand);
}

void GrabbableHaptics::OnCollisionEnter(const engine::Collision&) {
    const Grabber* holder = currentGrabber.Get();
    InputBridge* bridge = input.Get();
    if (!HapticsOnCollision || !holder || !bridge || !grab || !grab->BeingHeld) return;
    bridge->VibrateController(kCollisionPulse, kCollisionPulse, kCollisionPulse, holder->HandSide);
}

void GrabbableHaptics::VibrateHand(ControllerHandSide hand) {
    if (InputBridge* bridge = input.Get())
        bridge->VibrateController(VibrateFrequency, VibrateAmplitude, VibrateDuration, hand);
}

// --- GrabbableHighlightMaterial ---

void GrabbableHighlightMaterial::Start() {
    if (!Renderer) Renderer = GetComponentInChildren<engine::Renderer>();
    if (const engine::Renderer* r = Renderer.Get(); r && StandardMaterials.empty())
        StandardMaterials = r->sharedMaterials();
}

void GrabbableHighlightMaterial::HighlightItem() {
    if (engine::Renderer* r = Renderer.Get()) r->SetSharedMaterials(HighlightMaterials);
}

void GrabbableHighlightMaterial::UnhighlightItem() {
    if (engine::Renderer* r = Renderer.Get()) r->SetSharedMaterials(StandardMaterials);
}

void GrabbableHighlightMaterial::OnGrab(Grabber*) {
    UnhighlightItem();
}

void GrabbableHighlightMaterial::OnBecomesClosestGrabbable(ControllerHandSide) {
    if (HighlightOnGrabbable) HighlightItem();
}

void GrabbableHighlightMaterial::OnNoLongerClosestGrabbable(ControllerHandSide) {
    if (HighlightOnGrabbable) UnhighlightItem();
}

void GrabbableHighlightMaterial::OnBecomesClosestRemoteGrabbable(ControllerHandSide) {
    if (HighlightOnRemoteGrabbable) HighlightItem();
}

void GrabbableHighlightMaterial::OnNoLongerClosestRemoteGrabbable(ControllerHandSide) {
    if (HighlightOnRemoteGrabbable) UnhighlightItem();
}

// --- sounds ---

void GrabbableAudio::OnGrab(Grabber* grabber) {
    PlayAt(OnGrabClip, transform().Position(), OnGrabVolume, OnGrabSpatialBlend,
           OnGrabRandomizePitchMinimun, OnGrabRandomizePitchMaximum);
    thisGrabber = grabber;
}

void GrabbableAudio::OnRelease() {
    PlayAt(OnReleaseClip, transform().Position(), OnReleaseVolume, OnReleaseSpatialBlend,
           OnReleaseRandomizePitchMinimun, OnReleaseRandomizePitchMaximum);
    GrabbableEvents::OnRelease();
}

void PlaySoundOnGrab::OnGrab(Grabber* grabber) {
    PlayAt(SoundToPlay, transform().Position(), Volume, SpatialBlend, RandomizePitchMinimun,
           RandomizePitchMaximum);
    thisGrabber = grabber;
}

// --- GrabbableBezierLine ---

void GrabbableBezierLine::Start() {
    if (!LineToDraw) LineToDraw = GetComponent<engine::LineRenderer>();
    UnhighlightItem();
}

void GrabbableBezierLine::HighlightItem(Grabber* grabber) {
    engine::LineRenderer* line = LineToDraw.Get();
    if (!line) return;
    line->SetEnabled(true);
    highlightGrabber = grabber;
}

void GrabbableBezierLine::UnhighlightItem() {
    if (engine::LineRenderer* line = LineToDraw.Get()) line->SetEnabled(false);
    highlightGrabber = nullptr;
}

void GrabbableBezierLine::OnGrab(Grabber* grabber) {
    UnhighlightItem();
    thisGrabber = grabber;
}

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

void GrabbableBezierLine::LateUpdate() {
    engine::LineRenderer* line = LineToDraw.Get();
    if (!line) return;
    const Grabber* target = highlightGrabber.Get();
    if (!target && grab && grab->RemoteGrabbing()) {
        target = grab->FlyingToGrabber();
        if (target) line->SetEnabled(true);
    }
    if (!target) {
        line->SetEnabled(false);
        return;
    }
    const Vector3 start = transform().Position();
    const Vector3 end = target->transform().Position();
    const Vector3 control = start + (end - start) * engine::Mathf::Clamp01(LerpAmount) +
                            Vector3(0.0f, HeightAdjustment, 0.0f);
    DrawBezierCurve(start, control, end);
}

void GrabbableBezierLine::DrawBezierCurve(const Vector3& start, const Vector3& control,
                                          const Vector3& end) {
    engine::LineRenderer* line = LineToDraw.Get();
    if (!line) return;
    const int count = SegmentCount > 0 ? SegmentCount : 0;
    line->SetPositionCount(count);
    line->useWorldSpace = true;
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(count);
        const float u = 1.0f - t;
        line->SetPosition(i, start * (u * u) + control * (2.0f * t * u) + end * (t * t));
    }
}

// --- GrabAction ---

void GrabAction::OnGrab(Grabber* grabber) {
    if (!grab) grab = GetComponent<Grabbable>();
    Grabbable* item = grab.Get();
    if (item && grabber) item->DropItem(grabber, false, false);
    if (!grabber || grabber->RemoteGrabbingItem() || grabber->HoldingItem()) return;
    const float now = engine::Time::CurrentTime();
    if (now - lastEventTime < minEventInterval) return;
    OnGrabEvent.Invoke(grabber);
    lastEventTime = now;
}

// --- MeshVisibilityHelper ---

void MeshVisibilityHelper::Awake() {
    if (engine::SkinnedMeshRenderer* r = skinnedMeshRenderer.Get())
        r->shadowCastingMode = InitialShadowCastingMode;
}

VEXA_COMPONENT(GrabbableHaptics, GrabbableEvents) {
    type.Field("HapticsOnValidPickup", &GrabbableHaptics::HapticsOnValidPickup)
        .Field("HapticsOnValidRemotePickup", &GrabbableHaptics::HapticsOnValidRemotePickup)
        .Field("HapticsOnCollision", &GrabbableHaptics::HapticsOnCollision)
        .Field("HapticsOnGrab", &GrabbableHaptics::HapticsOnGrab)
        .Field("VibrateFrequency", &GrabbableHaptics::VibrateFrequency)
        .Field("VibrateAmplitude", &GrabbableHaptics::VibrateAmplitude)
        .Field("VibrateDuration", &GrabbableHaptics::VibrateDuration);
}

VEXA_COMPONENT(GrabbableHighlight, GrabbableEvents) {
    type.Field("HighlightOnGrabbable", &GrabbableHighlight::HighlightOnGrabbable)
        .Field("HighlightOnRemoteGrabbable", &GrabbableHighlight::HighlightOnRemoteGrabbable);
}

VEXA_COMPONENT(GrabbableHighlightMaterial, GrabbableHighlight) {
    type.Field("StandardMaterials", &GrabbableHighlightMaterial::StandardMaterials)
        .Field("HighlightMaterials", &GrabbableHighlightMaterial::HighlightMaterials)
        .Field("Renderer", &GrabbableHighlightMaterial::Renderer);
}

VEXA_COMPONENT(GrabbableAudio, GrabbableEvents) {
    type.Field("OnGrabClip", &GrabbableAudio::OnGrabClip)
        .Field("OnGrabVolume", &GrabbableAudio::OnGrabVolume)
        .Field("OnGrabRandomizePitchMinimun", &GrabbableAudio::OnGrabRandomizePitchMinimun)
        .Field("OnGrabRandomizePitchMaximum", &GrabbableAudio::OnGrabRandomizePitchMaximum)
        .Field("OnGrabSpatialBlend", &GrabbableAudio::OnGrabSpatialBlend)
        .Field("OnReleaseClip", &GrabbableAudio::OnReleaseClip)
        .Field("OnReleaseVolume", &GrabbableAudio::OnReleaseVolume)
        .Field("OnReleaseRandomizePitchMinimun", &GrabbableAudio::OnReleaseRandomizePitchMinimun)
        .Field("OnReleaseRandomizePitchMaximum", &GrabbableAudio::OnReleaseRandomizePitchMaximum)
        .Field("OnReleaseSpatialBlend", &GrabbableAudio::OnReleaseSpatialBlend);
}

VEXA_COMPONENT(PlaySoundOnGrab, GrabbableEvents) {
    type.Field("SoundToPlay", &PlaySoundOnGrab::SoundToPlay)
        .Field("Volume", &PlaySoundOnGrab::Volume)
        .Field("RandomizePitchMinimun", &PlaySoundOnGrab::RandomizePitchMinimun)
        .Field("RandomizePitchMaximum", &PlaySoundOnGrab::RandomizePitchMaximum)
        .Field("SpatialBlend", &PlaySoundOnGrab::SpatialBlend);
}

VEXA_COMPONENT(GrabbableBezierLine, GrabbableEvents) {
    type.Field("HighlightOnGrabbable", &GrabbableBezierLine::HighlightOnGrabbable)
        .Field("HighlightOnRemoteGrabbable", &GrabbableBezierLine::HighlightOnRemoteGrabbable)
        .Field("LineToDraw", &GrabbableBezierLine::LineToDraw)
        .Field("SegmentCount", &GrabbableBezierLine::SegmentCount)
        .Field("LerpAmount", &GrabbableBezierLine::LerpAmount)
        .Field("HeightAdjustment", &GrabbableBezierLine::HeightAdjustment);
}

VEXA_COMPONENT(GrabAction, GrabbableEvents) {
    type.Field("OnGrabEvent", &GrabAction::OnGrabEvent);
}

VEXA_COMPONENT(MeshVisibilityHelper, engine::Behaviour) {
    type.Field("skinnedMeshRenderer", &MeshVisibilityHelper::skinnedMeshRenderer)
        .Field("InitialShadowCastingMode", &MeshVisibilityHelper::InitialShadowCastingMode);
}

}  // namespace Vexa
