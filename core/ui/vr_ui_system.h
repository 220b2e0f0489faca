#pragma once

#include <memory>
#include <vector>

#include "core/input/input_types.h"
#include "engine/core/layers.h"
#include "engine/core/world_local.h"
#include "engine/input/input_action.h"
#include "engine/ui/event_system.h"

namespace engine {
class Camera;
class Canvas;
}  // namespace engine

namespace Vexa {

// Lets a controller point at and press the world-space canvases as if it were a mouse. A small
// disabled camera, the caster, rides on the pointing controller; every canvas looks through it
// (it is their event camera), and every frame the pointer ray through the centre of its view
// finds the UI object under it. The press comes from the input bridge's bindings or an action.
//
// With UseExternalUISystem the scene leaves its UI to another interaction system: this module
// then only points the canvases at the main camera and switches itself off.
class VRUISystem : public engine::BaseInputModule {
public:
    // --- designer settings ---
    ControllerHandSide SelectedHand = ControllerHandSide::Right;
    bool UseExternalUISystem = true;
    // Set by the UI pointers of each hand.
    engine::Ref<engine::Transform> LeftPointerTransform;
    engine::Ref<engine::Transform> RightPointerTransform;
    // Any binding reading true presses.
    std::vector<ControllerBinding> ControllerInput{ControllerBinding::RightTrigger};
    // A value of exactly 1 presses.
    engine::InputActionProperty UIInputAction;
    bool AddPhysicsRaycaster = false;
    engine::LayerMask PhysicsRaycasterEventMask;
    bool RightThumbstickScroll = true;

    // --- state ---
    engine::Ref<engine::GameObject> PressingObject;
    engine::Ref<engine::GameObject> DraggingObject;
    engine::Ref<engine::GameObject> ReleasingObject;
    // The one pointer event data (null until the module is set up).
    engine::PointerEventData* EventData() const { return eventData_.get(); }
    // The camera that defines the pointer ray (null until made).
    engine::Camera* CameraCaster() const { return cameraCaster_.Get(); }

    // The current world's module; else the first in its scenes; else a new one on the event
    // system's object (a new "EventSystem" object when there is none).
    static VRUISystem* Instance();

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Process() override;

    // --- overridable steps, in slot order ---
    virtual bool InputReady();
    virtual void SetPressingObject(engine::GameObject* pressing);
    virtual void AddCanvasToCamera(engine::Canvas* canvas, engine::Camera* camera);
    virtual void UpdateControllerHand(ControllerHandSide hand);
    virtual bool CameraCasterReady();
    virtual void AssignCameraToAllCanvases(engine::Camera* camera);
    virtual void PressDown();
    virtual void Release();
    virtual void SetupUISystem();
    virtual void Press();
    virtual void SetReleasingObject(engine::GameObject* releasing);
    virtual void AddCanvas(engine::Canvas* canvas);
    virtual void ClearAll();
    virtual void SetDraggingObject(engine::GameObject* dragging);

private:
    void CreateCameraCaster();
    // The centre of the caster's pixel rectangle, in whole pixels.
    engine::Vector2 CasterCentre() const;

    static engine::WorldInstance<VRUISystem> instance_;

    engine::Ref<engine::Camera> cameraCaster_;
    std::unique_ptr<engine::PointerEventData> eventData_;
    bool wasInputReady_ = false;
    bool isInputReady_ = false;
};

// Put on each world-space canvas: at its first frame it registers the canvas with the module.
class VRCanvas final : public engine::Behaviour {
public:
    void Start() override;
};

}  // namespace Vexa
