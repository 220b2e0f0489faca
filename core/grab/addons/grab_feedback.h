#pragma once

#include <vector>

#include "core/grab/grabbable_events.h"
#include "engine/core/object.h"
#include "engine/render/renderer.h"
#include "engine/scene/assets.h"

namespace engine {
class Collision;
class LineRenderer;
}  // namespace engine

namespace Vexa {

// Vibrates the controller when the object becomes a hand's candidate, is grabbed, or, held,
// knocks into something.
class GrabbableHaptics : public GrabbableEvents {
public:
    bool HapticsOnValidPickup = true;
    bool HapticsOnValidRemotePickup = true;
    bool HapticsOnCollision = true;
    bool HapticsOnGrab = true;
    float VibrateFrequency = 0.3f;
    float VibrateAmplitude = 0.1f;
    float VibrateDuration = 0.1f;

    using GrabbableEvents::OnBecomesClosestGrabbable;
    using GrabbableEvents::OnBecomesClosestRemoteGrabbable;
    void OnGrab(Grabber* grabber) override;
    void OnRelease() override;
    void OnBecomesClosestGrabbable(ControllerHandSide touchingHand) override;
    void OnBecomesClosestRemoteGrabbable(ControllerHandSide touchingHand) override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    void VibrateHand(ControllerHandSide hand);

private:
    engine::Ref<Grabber> currentGrabber;
};

// The base of highlight effects: decides when to highlight; what a highlight looks like is the
// derived kind's.
class GrabbableHighlight : public GrabbableEvents {
public:
    bool HighlightOnGrabbable = true;
    bool HighlightOnRemoteGrabbable = true;

    virtual void HighlightItem() {}
    virtual void UnhighlightItem() {}

    using GrabbableEvents::OnBecomesClosestGrabbable;
    using GrabbableEvents::OnBecomesClosestRemoteGrabbable;
    using GrabbableEvents::OnNoLongerClosestGrabbable;
    using GrabbableEvents::OnNoLongerClosestRemoteGrabbable;
    void OnGrab(Grabber*) override {}
    void OnBecomesClosestGrabbable(ControllerHandSide) override {}
    void OnNoLongerClosestGrabbable(ControllerHandSide) override {}
    void OnBecomesClosestRemoteGrabbable(ControllerHandSide) override {}
    void OnNoLongerClosestRemoteGrabbable(ControllerHandSide) override {}
};

// Highlights by swapping the renderer's materials while the object is a hand's candidate.
class GrabbableHighlightMaterial : public GrabbableHighlight {
public:
    // Filled from the renderer at the first frame when left empty.
    std::vector<engine::Ref<engine::Material>> StandardMaterials;
    std::vector<engine::Ref<engine::Material>> HighlightMaterials;
    // The first renderer below the object when unset.
    engine::Ref<engine::Renderer> Renderer;

    void Start() override;
    void HighlightItem() override;
    void UnhighlightItem() override;

    void OnGrab(Grabber* grabber) override;
    void OnBecomesClosestGrabbable(ControllerHandSide touchingHand) override;
    void OnNoLongerClosestGrabbable(ControllerHandSide touchingHand) override;
    void OnBecomesClosestRemoteGrabbable(ControllerHandSide touchingHand) override;
    void OnNoLongerClosestRemoteGrabbable(ControllerHandSide touchingHand) override;
};

// A sound at the object when it is grabbed and when it is released.
class GrabbableAudio : public GrabbableEvents {
public:
    engine::Ref<engine::AudioClip> OnGrabClip;
    float OnGrabVolume = 1.0f;
    float OnGrabRandomizePitchMinimun = 1.0f;
    float OnGrabRandomizePitchMaximum = 1.0f;
    float OnGrabSpatialBlend = 1.0f;
    engine::Ref<engine::AudioClip> OnReleaseClip;
    float OnReleaseVolume = 1.0f;
    float OnReleaseRandomizePitchMinimun = 1.0f;
    float OnReleaseRandomizePitchMaximum = 1.0f;
    float OnReleaseSpatialBlend = 1.0f;

    void OnGrab(Grabber* grabber) override;
    void OnRelease() override;
};

// A sound at the object when it is grabbed.
class PlaySoundOnGrab : public GrabbableEvents {
public:
    engine::Ref<engine::AudioClip> SoundToPlay;
    float Volume = 1.0f;
    float RandomizePitchMinimun = 1.0f;
    float RandomizePitchMaximum = 1.0f;
    float SpatialBlend = 1.0f;

    void OnGrab(Grabber* grabber) override;
};

// A curved line from the object to the hand that could take it, or that a remote grab is
// flying it to.
class GrabbableBezierLine : public GrabbableEvents {
public:
    bool HighlightOnGrabbable = true;
    bool HighlightOnRemoteGrabbable = true;
    // The line renderer of this object when unset.
    engine::Ref<engine::LineRenderer> LineToDraw;
    int SegmentCount = 100;
    // How far along the line the curve's control point sits, and how far above it.
    float LerpAmount = 0.5f;
    float HeightAdjustment = 0.5f;

    void Start() override;
    void LateUpdate() override;

    void HighlightItem(Grabber* grabber);
    void UnhighlightItem();

    using GrabbableEvents::OnBecomesClosestGrabbable;
    using GrabbableEvents::OnBecomesClosestRemoteGrabbable;
    using GrabbableEvents::OnNoLongerClosestGrabbable;
    using GrabbableEvents::OnNoLongerClosestRemoteGrabbable;
    void OnGrab(Grabber* grabber) override;
    void OnBecomesClosestGrabbable(Grabber* touchingGrabber) override;
    void OnNoLongerClosestGrabbable(Grabber* touchingGrabber) override;
    void OnBecomesClosestRemoteGrabbable(Grabber* theGrabber) override;
    void OnNoLongerClosestRemoteGrabbable(Grabber* theGrabber) override;

    void DrawBezierCurve(const engine::Vector3& start, const engine::Vector3& control,
                         const engine::Vector3& end);

private:
    engine::Ref<Grabber> highlightGrabber;
};

// Turns a grab into an event: the hand lets go at once and the event carries the hand.
class GrabAction : public GrabbableEvents {
public:
    GrabberEvent OnGrabEvent;

    void OnGrab(Grabber* grabber) override;

private:
    float lastEventTime = 0.0f;
    float minEventInterval = 0.2f;
};

// Sets a skinned mesh's shadow casting when it is created.
class MeshVisibilityHelper : public engine::Behaviour {
public:
    engine::Ref<engine::SkinnedMeshRenderer> skinnedMeshRenderer;
    engine::ShadowCastingMode InitialShadowCastingMode = engine::ShadowCastingMode::On;

    void Awake() override;
};

}  // namespace Vexa
