#pragma once

#include "core/input/input_types.h"
#include "engine/core/behaviour.h"
#include "engine/core/event_list.h"
#include "engine/core/layers.h"
#include "engine/math/math.h"
#include "engine/ui/event_system.h"

namespace engine {
class LineRenderer;
}

namespace Vexa {

class VRUISystem;

// Sits on a controller's pointer transform: tells the UI input module that this transform points
// for its hand, and every frame draws what the module's ray hits, a line towards the hit and a
// cursor on the hit surface that grows with its distance from the camera.
class UIPointer : public engine::Behaviour {
public:
    ControllerHandSide ControllerSide = ControllerHandSide::Right;
    // Register this transform with the UI input module when enabled.
    bool AutoUpdateUITransforms = true;
    engine::Ref<engine::GameObject> cursor;  // template of the cursor shown at the hit
    // Without a hit: hide line and cursor; otherwise show a line of FixedPointerLength.
    bool HidePointerIfNoObjectsFound = true;
    float FixedPointerLength = 0.5f;
    float CursorMinScale = 0.6f;
    float CursorMaxScale = 6.0f;
    // The line covers this fraction of the distance to the hit.
    float LineDistanceModifier = 0.8f;
    engine::Ref<engine::LineRenderer> lineRenderer;  // this object's when not set

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    virtual void RegisterControllerTransform();
    virtual void UpdatePointer();
    virtual void HidePointer();
    // Prepares this controller for the external UI interaction system. The engine carries none
    // of that system's components, so there is nothing here to add or take over.
    virtual void SetupExternalUIRaycaster() {}

    engine::GameObject* CursorInstance() const { return cursor_.Get(); }

private:
    engine::Ref<engine::GameObject> cursor_;
    engine::Vector3 cursorBaseScale_ = engine::Vector3::one;
    engine::Ref<VRUISystem> module_;
};

using PointerEventDataEvent = engine::EventList<engine::PointerEventData*>;

// Put on anything the pointer may hit: forwards its pointer events to designer event lists.
// Presses, clicks and entries from farther than MaxDistance are ignored; exits and releases
// always pass. Its distance also limits where the pointer's cursor shows.
class PointerEvents : public engine::Behaviour,
                      public engine::IPointerClickHandler,
                      public engine::IPointerEnterHandler,
                      public engine::IPointerExitHandler,
                      public engine::IPointerDownHandler,
                      public engine::IPointerUpHandler {
public:
    float MaxDistance = 100.0f;
    PointerEventDataEvent OnPointerClickEvent;
    PointerEventDataEvent OnPointerEnterEvent;
    PointerEventDataEvent OnPointerExitEvent;
    PointerEventDataEvent OnPointerDownEvent;
    PointerEventDataEvent OnPointerUpEvent;

    void OnPointerClick(engine::PointerEventData& data) override;
    void OnPointerEnter(engine::PointerEventData& data) override;
    void OnPointerExit(engine::PointerEventData& data) override;
    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;

    // The current raycast of the data lies farther than MaxDistance.
    virtual bool DistanceExceeded(const engine::PointerEventData* data) const;
};

// A free-standing laser: a physics ray along its forward axis, drawn with the line renderer on
// its object, with a marker where it ends.
class LaserPointer : public engine::Behaviour {
public:
    float MaxRange = 25.0f;
    engine::LayerMask ValidLayers;
    engine::Ref<engine::Transform> LaserEnd;
    bool UseLineRenderer = true;
    bool Active = true;

    void Start() override;
    void LateUpdate() override;

private:
    engine::Ref<engine::LineRenderer> line_;
};

}  // namespace Vexa
