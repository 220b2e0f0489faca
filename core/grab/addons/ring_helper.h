#pragma once

#include "core/grab/grabbable_events.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/math.h"

namespace engine {
class Canvas;
class CanvasScaler;
class MeshRenderer;
class Text;
class Transform;
}  // namespace engine

namespace Vexa {

class GrabPoint;
class Grabbable;
class Grabber;

// What both kinds of grab ring share: the settings, the hands and head they watch, and the
// decision of each frame whether the ring shows, how big and in which colour. A kind says how it
// is drawn.
class GrabRingBase : public engine::Behaviour {
public:
    // The object the ring belongs to; the parent's Grabbable when unset.
    engine::Ref<Grabbable> grabbable;
    // Authoring reference only.
    engine::Ref<GrabPoint> Grabpoint;
    // In range, but no hand can take it now.
    engine::Color RingColor = engine::Color::white;
    // A right (or any non-left) hand can take it.
    engine::Color RingSelectedColor = engine::Color::white;
    // The left hand can take it.
    engine::Color RingSecondarySelectedColor = engine::Color::white;
    // Kept in the data: the ring hides with both hands full whatever it says.
    bool HideIfHandsAreFull = true;
    // Opacity change per second.
    float RingFadeSpeed = 5.0f;

    // --- overridable operations, in slot order ---
    virtual void AssignCamera();
    virtual void AssignGrabbers();

    float CurrentAlpha() const { return currentAlpha; }

protected:
    // The first-frame part both kinds share.
    void SetUpRing();
    // One frame of the ring.
    void StepRing();
    // The colour for the hand that would take the object; notes that hand.
    engine::Color SelectedColor();

    // How each kind is drawn.
    virtual bool HasDrawing() const = 0;
    virtual void SetDrawingVisible(bool visible) = 0;
    virtual void ShowDrawing(bool canGrabNow, const engine::Color& color) = 0;
    virtual void SetOpacity(float alpha) = 0;

    engine::Ref<Grabber> leftGrabber;
    engine::Ref<Grabber> rightGrabber;
    engine::Ref<Grabber> closestGrabber;
    bool handsFull = false;
    float initialAlpha = 0.0f;
    float currentAlpha = 0.0f;
    engine::Ref<engine::Transform> mainCamera;
};

// A grab ring drawn as the glyph "o" of a text label on a world-space canvas.
class RingHelper : public GrabRingBase {
public:
    float ringSizeInRange = 1500.0f;  // canvas pixels per unit
    float ringSizeGrabbable = 1100.0f;

    void Start() override;
    void Update() override;

    engine::Color GetRingColor() { return SelectedColor(); }

protected:
    bool HasDrawing() const override;
    void SetDrawingVisible(bool visible) override;
    void ShowDrawing(bool canGrabNow, const engine::Color& color) override;
    void SetOpacity(float alpha) override;

private:
    engine::Ref<engine::Canvas> ringCanvas;
    engine::Ref<engine::Text> ringText;
    engine::Ref<engine::CanvasScaler> ringScaler;
};

// A grab ring drawn with a mesh renderer; it shows or hides but never fades.
class GrabRingHelper : public GrabRingBase {
public:
    engine::Vector3 ringScaleInRange{1.0f, 1.0f, 1.0f};
    engine::Vector3 ringScaleGrabbable{1.1f, 1.1f, 1.1f};
    engine::Ref<engine::MeshRenderer> meshRenderer;

    void Start() override;
    void Update() override;

    engine::Color GetRingSelectedColor() { return SelectedColor(); }

protected:
    bool HasDrawing() const override { return static_cast<bool>(meshRenderer); }
    void SetDrawingVisible(bool visible) override;
    void ShowDrawing(bool canGrabNow, const engine::Color& color) override;
    void SetOpacity(float) override {}
};

// Puts a ring (the "RingHelper" template) on its grabbable at the first frame.
class GrabbableRingHelper : public GrabbableEvents {
public:
    bool RingOnValidPickup = true;
    bool RingOnValidRemotePickup = true;  // kept in the data
    float RingHelperScale = 0.2f;

    void Start() override;
};

}  // namespace Vexa
