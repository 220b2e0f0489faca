/*
 * Lets a hand-held pointer operate UI canvases by casting from a camera that never renders. The
 * caster is parented to the chosen hand's pointer and set as the canvases' event camera, so the
 * centre of its view is where the hand points. Process then raycasts from there, updates hover,
 * sends drag and scroll, and turns the input state into press and release events. One event data
 * object carries the pressed and dragged objects from frame to frame. With the external UI system
 * chosen, the module just gives canvases the main camera and switches itself off.
 */
#include "core/ui/vr_ui_system.h"

#include "core/input/input_bridge.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/raycasters.h"

namespace Vexa {

using engine::Camera;
using engine::Canvas;
using engine::GameObject;
using engine::PointerEventData;
namespace Exec = engine::ExecuteEvents;

engine::WorldInstance<VRUISystem> VRUISystem::instance_;

// Looks for the registered module, then for one in the world, and creates one as a last resort, on
// the current event system's object or on a new one. The result is null only when there is no
// current world.
VRUISystem* VRUISystem::Instance() {
    engine::World* world = engine::World::Current();
    if (!world) return nullptr;
    if (VRUISystem* registered = instance_.Get()) return registered;
    if (auto* found = world->FindObjectOfType<VRUISystem>()) {
        instance_ = found;
        return found;
    }
    GameObject* host = nullptr;
    if (engine::EventSystem* es = engine::EventSystem::Current()) {
        host = &es->gameObject();
    } else {
        host = world->CreateGameObject("EventSystem");
        host->AddComponent<engine::EventSystem>();
    }
    auto* created = host->AddComponent<VRUISystem>();
    instance_ = created;
    return created;
}

void VRUISystem::Awake() {
    // The first module to register stays the instance; a later one doesn't replace it.
    if (!instance_.Get()) instance_ = this;
    if (!UseExternalUISystem) SetupUISystem();
}

void VRUISystem::OnEnable() {
    // An action of its own is this module's to switch on; an asset's belongs to its owner.
    if (!UIInputAction.IsReference()) {
        if (engine::InputAction* action = UIInputAction.Action()) action->Enable();
    }
}

void VRUISystem::Start() {
    if (!UseExternalUISystem) return;
    // Runs in Start for the external system, whereas the module's own caster is set up in Awake.
    // The canvases get their camera before the module is disabled.
    AssignCameraToAllCanvases(Camera::Main());
    if (gameObject().ActiveInHierarchy()) SetEnabled(false);
}

void VRUISystem::CreateCameraCaster() {
    // UpdateControllerHand calls this at every change of hand, so an existing caster is kept and
    // merely moved.
    if (cameraCaster_) return;
    GameObject* go = world().CreateGameObject("CameraCaster");
    auto* camera = go->AddComponent<Camera>();
    camera->stereoTargetEye = engine::StereoTargetEyeMask::None;
    camera->fieldOfView = 5.0f;
    camera->nearClipPlane = 0.01f;
    camera->clearFlags = engine::CameraClearFlags::Nothing;
    camera->SetEnabled(false);  // it never renders; it only defines the pointer ray
    cameraCaster_ = camera;
    // The raycaster sits on the caster's own object, so it shares the pointer's pose. Both
    // settings are read just once, when the caster is created.
    if (AddPhysicsRaycaster) {
        go->AddComponent<engine::PhysicsRaycaster>()->eventMask = PhysicsRaycasterEventMask;
    }
}

// Halves whole pixels, so a width of 1001 gives 500. The middle of the view lies on the camera's
// forward axis, which is the pointer's direction.
engine::Vector2 VRUISystem::CasterCentre() const {
    const Camera* camera = cameraCaster_.Get();
    if (!camera) return {};
    const int width = static_cast<int>(camera->pixelRect.width);
    const int height = static_cast<int>(camera->pixelRect.height);
    return {static_cast<float>(width / 2), static_cast<float>(height / 2)};
}

void VRUISystem::SetupUISystem() {
    // Has to come first, because it creates the caster that the next calls use.
    UpdateControllerHand(SelectedHand);
    AssignCameraToAllCanvases(cameraCaster_.Get());
    // Process does nothing until this object exists.
    eventData_ = std::make_unique<PointerEventData>();
    eventData_->position = CasterCentre();
}

void VRUISystem::UpdateControllerHand(ControllerHandSide hand) {
    CreateCameraCaster();
    engine::Transform* pointer = nullptr;
    if (hand == ControllerHandSide::Right) pointer = RightPointerTransform.Get();
    if (hand == ControllerHandSide::Left) pointer = LeftPointerTransform.Get();
    // With no pointer set for that hand, the caster stays where it was.
    if (!pointer) return;
    engine::Transform& caster = cameraCaster_->transform();
    // The world pose isn't kept and the local pose is zeroed, so the caster sits exactly on the
    // pointer and moves with it.
    caster.SetParent(pointer, false);
    caster.SetLocalPositionAndRotation(engine::Vector3::zero, engine::Quaternion::identity);
}

bool VRUISystem::CameraCasterReady() {
    const Camera* camera = cameraCaster_.Get();
    // Tests the object and not the camera, which is disabled by design. As a child of the pointer,
    // the caster stops being ready when the hand's pointer is switched off.
    return camera && camera->gameObject().ActiveInHierarchy();
}

void VRUISystem::AddCanvas(Canvas* canvas) {
    if (!UseExternalUISystem) {
        AddCanvasToCamera(canvas, cameraCaster_.Get());
        return;
    }
    // The external system brings its own raycaster for the canvas; the engine has none of its
    // components, so only the event camera is prepared here.
    AddCanvasToCamera(canvas, Camera::Main());
}

void VRUISystem::AddCanvasToCamera(Canvas* canvas, Camera* camera) {
    // If either is missing, the canvas keeps the camera it had. Callers rely on this: VRCanvas may
    // find no canvas, and there may be no main camera.
    if (canvas && camera) canvas->SetWorldCamera(camera);
}

void VRUISystem::AssignCameraToAllCanvases(Camera* camera) {
    for (Canvas* canvas : world().FindObjectsOfType<Canvas>()) AddCanvasToCamera(canvas, camera);
}

void VRUISystem::Process() {
    PointerEventData* data = eventData_.get();
    if (UseExternalUISystem || !data || !CameraCasterReady()) return;
    data->position = CasterCentre();

    if (engine::EventSystem* es = eventSystem()) {
        es->RaycastAll(*data, m_RaycastResultCache);
        data->pointerCurrentRaycast = FindFirstRaycast(m_RaycastResultCache);
        m_RaycastResultCache.clear();
    } else {
        data->pointerCurrentRaycast.Clear();
    }
    // Null when the ray hits nothing; hover is still updated, so the object left behind can be
    // told.
    GameObject* under = data->pointerCurrentRaycast.Object();
    HandlePointerExitAndEnter(*data, under);

    // Uses the drag target stored by an earlier frame. Since the press is handled further down, a
    // new drag gets its first OnDrag in the frame after OnBeginDrag.
    Exec::Execute(data->pointerDrag.Get(), *data, &engine::IDragHandler::OnDrag);

    if (RightThumbstickScroll) {
        InputBridge* bridge = InputBridge::Instance();
        data->scrollDelta = bridge ? bridge->RightThumbstickAxis : engine::Vector2{};
        // A stick at rest sends no scroll event, though scrollDelta is still refreshed every
        // frame.
        if (!engine::Mathf::Approximately(data->scrollDelta.SqrMagnitude(), 0.0f)) {
            Exec::ExecuteHierarchy(under, *data, &engine::IScrollHandler::OnScroll);
        }
    }

    isInputReady_ = InputReady();
    if (isInputReady_ && !wasInputReady_) {
        PressDown();
    } else if (isInputReady_) {
        Press();
    } else {
        // Also runs on frames where nothing was pressed, so Release has to cope with empty press
        // and drag targets.
        Release();
    }
    wasInputReady_ = isInputReady_;
}

bool VRUISystem::InputReady() {
    if (!CameraCasterReady()) return false;
    if (const engine::InputAction* action = UIInputAction.Action()) {
        // The value must be exactly 1, so an analogue trigger at 0.99 doesn't press through the
        // action. The controller bindings are then tried, and one that reads true is enough.
        if (action->ReadValue<float>() == 1.0f) return true;
    }
    InputBridge* bridge = InputBridge::Instance();
    if (!bridge) return false;
    for (ControllerBinding binding : ControllerInput) {
        if (bridge->GetControllerBindingValue(binding)) return true;
    }
    return false;
}

void VRUISystem::PressDown() {
    Press();
}

void VRUISystem::Press() {
    PointerEventData& data = *eventData_;
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    GameObject* pressed = data.pointerPressRaycast.Object();
    // The press is recorded as the object that handles clicks, not the one hit, so that Release
    // can compare like with like.
    SetPressingObject(Exec::GetEventHandler<engine::IPointerClickHandler>(pressed));
    Exec::Execute(PressingObject.Get(), data, &engine::IPointerDownHandler::OnPointerDown);
    SetDraggingObject(Exec::GetEventHandler<engine::IDragHandler>(pressed));
    Exec::Execute(DraggingObject.Get(), data, &engine::IBeginDragHandler::OnBeginDrag);
}

void VRUISystem::Release() {
    PointerEventData& data = *eventData_;
    SetReleasingObject(
        Exec::GetEventHandler<engine::IPointerClickHandler>(data.pointerCurrentRaycast.Object()));
    GameObject* pressed = data.pointerPress.Get();
    // A click needs the object recorded by the press to be under the pointer now. The null test
    // matters: with nothing pressed and nothing hit, both sides would be null and compare equal.
    if (pressed && pressed == ReleasingObject.Get()) {
        Exec::Execute(pressed, data, &engine::IPointerClickHandler::OnPointerClick);
    }
    Exec::Execute(data.pointerPress.Get(), data, &engine::IPointerUpHandler::OnPointerUp);
    Exec::Execute(data.pointerDrag.Get(), data, &engine::IEndDragHandler::OnEndDrag);
    // Comes last, because the up and end-drag events above still read their targets from the event
    // data. ReleasingObject isn't cleared and holds its value until the next Release.
    ClearAll();
}

void VRUISystem::ClearAll() {
    SetPressingObject(nullptr);
    SetDraggingObject(nullptr);
}

void VRUISystem::SetPressingObject(GameObject* pressing) {
    // The member and the event data are set together so they don't drift apart. The event data is
    // missing before SetupUISystem has run and in external mode.
    if (eventData_) eventData_->pointerPress = pressing;
    PressingObject = pressing;
}

void VRUISystem::SetDraggingObject(GameObject* dragging) {
    if (eventData_) eventData_->pointerDrag = dragging;
    DraggingObject = dragging;
}

void VRUISystem::SetReleasingObject(GameObject* releasing) {
    ReleasingObject = releasing;
}

void VRCanvas::Start() {
    // Covers canvases that appear after the module has made its pass over the existing ones.
    // Asking for the instance may create the module.
    if (VRUISystem* module = VRUISystem::Instance()) module->AddCanvas(GetComponent<Canvas>());
}

VEXA_COMPONENT(VRUISystem, engine::BaseInputModule) {
    type.Field("SelectedHand", &VRUISystem::SelectedHand)
        .Doc("", "the hand whose pointer carries the caster at start")
        .Field("UseExternalUISystem", &VRUISystem::UseExternalUISystem)
        .Doc("", "leave the UI to the external XR UI interaction system")
        .Field("LeftPointerTransform", &VRUISystem::LeftPointerTransform)
        .Doc("", "the pointer transform of each hand; set by the UI pointers")
        .Field("RightPointerTransform", &VRUISystem::RightPointerTransform)
        .Doc("", "the pointer transform of each hand; set by the UI pointers")
        .Field("ControllerInput", &VRUISystem::ControllerInput)
        .Doc("", "any binding reading true presses")
        .Field("UIInputAction", &VRUISystem::UIInputAction)
        .Doc("", "a value of exactly 1 presses")
        .Field("AddPhysicsRaycaster", &VRUISystem::AddPhysicsRaycaster)
        .Doc("", "the caster also hits 3D colliders")
        .Field("PhysicsRaycasterEventMask", &VRUISystem::PhysicsRaycasterEventMask)
        .Doc("", "layers that raycaster hits")
        .Field("RightThumbstickScroll", &VRUISystem::RightThumbstickScroll)
        .Doc("", "the right thumbstick scrolls the object under the pointer");
}

// Has no fields to set; placing it beside a canvas is all the setup it takes.
VEXA_COMPONENT(VRCanvas, engine::Behaviour) {}

}  // namespace Vexa
