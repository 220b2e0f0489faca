#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/math.h"

namespace engine {
class CanvasScaler;
class GameObject;
class Rigidbody;
class Text;
}  // namespace engine

namespace Vexa {

class Grabbable;
class Grabber;
class GrabbablesInTrigger;
class SnapZone;

// Brings the grabbable it sits on home: once no hand has held it for ReturnDelay seconds and its
// zone is empty, it flies straight to the zone with gravity off and snaps in.
class ReturnToSnapZone : public engine::Behaviour {
public:
    engine::Ref<SnapZone> ReturnTo;
    float LerpSpeed = 15.0f;  // metres per second
    float ReturnDelay = 0.1f;
    // How near the zone's position the item must come to be snapped.
    float SnapDistance = 0.05f;

    void Start() override;
    void Update() override;

private:
    void MoveTowardsSnapZone();

    float currentDelay_ = 0.0f;
    engine::Ref<Grabbable> grab_;
    engine::Ref<engine::Rigidbody> rigid_;
    bool useGravityInitial_ = true;
};

// Shows a stand-in of what belongs in the zone above it while the zone is empty and one of the
// player's hands holds a matching item.
class SnapZonePreview : public engine::Behaviour {
public:
    // A held item matches when its object name begins with this (empty: every item).
    std::string ObjectPrefix;
    engine::Ref<engine::GameObject> PreviewObject;
    // When set, the preview shows only while a hand holds this.
    engine::Ref<Grabbable> OtherGrabbableMustBeGrabbed;

    void Start() override;
    void Update() override;

    // --- overridable operations, in slot order ---
    virtual void AssignGrabbers();
    virtual void UpdatePreviewVisibility();

private:
    bool HoldsMatch(const Grabber* grabber) const;

    engine::Ref<SnapZone> zone_;
    engine::Ref<Grabber> leftGrabber_;
    engine::Ref<Grabber> rightGrabber_;
    bool previewActive_ = false;
};

// The ring drawn by a text label on a zone's world-space canvas: brighter and tighter while an
// item is ready to snap.
class SnapZoneRingHelper : public engine::Behaviour {
public:
    engine::Ref<SnapZone> Snap;
    engine::Color RestingColor{0.5f, 0.5f, 0.5f, 1.0f};
    engine::Color ValidSnapColor{1.0f, 1.0f, 1.0f, 1.0f};
    // Dynamic pixels per unit of the canvas.
    float RestingScale = 1000.0f;
    float ValidSnapScale = 800.0f;
    float ScaleSpeed = 50.0f;

    void Start() override;
    void Update() override;

    bool Ready() const { return lastReady_; }

private:
    engine::Ref<engine::CanvasScaler> scaler_;
    engine::Ref<engine::Text> text_;
    engine::Ref<GrabbablesInTrigger> trigger_;
    bool lastReady_ = false;
};

}  // namespace Vexa
