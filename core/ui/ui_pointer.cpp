/*
 * Shows where a controller points and passes pointer events on to listeners. UIPointer casts no
 * ray itself: it reads the UI module's latest raycast and places a line and a cursor from it,
 * treating some hits as misses. PointerEvents filters events by distance, and UIPointer reads the
 * same limit from the hit object to decide whether to show the cursor. LaserPointer is independent
 * of both and casts its own physics ray. In UIPointer, Awake must precede OnEnable, because
 * registration needs the module that Awake stores.
 */
#include "core/ui/ui_pointer.h"

#include "core/ui/vr_ui_system.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/raycasters.h"

namespace Vexa {

using engine::Vector3;

// --- UIPointer -------------------------------------------------------------------------------

void UIPointer::Awake() {
    if (const engine::GameObject* prototype = cursor.Get()) {
        // The copy is a child of the pointer, which lets UpdatePointer place it by a local z
        // alone.
        cursor_ = engine::Instantiate(*prototype, &transform());
        cursorBaseScale_ = transform().LocalScale();
    }
    if (!lineRenderer) lineRenderer = GetComponent<engine::LineRenderer>();
    VRUISystem* module = VRUISystem::Instance();
    if (module && module->UseExternalUISystem) {
        SetupExternalUIRaycaster();
    } else {
        // Stored only when the module does its own pointing. An empty module_ is what switches off
        // both registration and drawing, so it also covers a scene without a module.
        module_ = module;
    }
}

void UIPointer::OnEnable() {
    // Runs on each enable, so a pointer that was switched off and on again claims its hand anew.
    if (module_) RegisterControllerTransform();
}

void UIPointer::RegisterControllerTransform() {
    VRUISystem* module = module_.Get();
    if (!module) return;
    if (AutoUpdateUITransforms) {
        if (ControllerSide == ControllerHandSide::Left) module->LeftPointerTransform = &transform();
        if (ControllerSide == ControllerHandSide::Right) {
            module->RightPointerTransform = &transform();
        }
    }
    // Comes after the assignments so that the module hears of a hand whose transform is already in
    // place. It is called even when AutoUpdateUITransforms is off; then the module keeps the
    // transforms it was given elsewhere.
    module->UpdateControllerHand(ControllerSide);
}

void UIPointer::Update() {
    // The external system draws its own line; there is nothing of it to drive here.
    if (!module_) return;
    UpdatePointer();
}

void UIPointer::UpdatePointer() {
    VRUISystem* module = module_.Get();
    const engine::PointerEventData* data = module ? module->EventData() : nullptr;
    // No module, no event data and a ray that met nothing are all handled as a miss.
    if (!data || !data->pointerCurrentRaycast.Object()) {
        HidePointer();
        return;
    }
    const engine::RaycastResult& hit = data->pointerCurrentRaycast;
    // Measured from this transform and used for drawing, while the limits and visibility below use
    // the distance reported by the raycaster.
    const float d = Vector3::Distance(transform().Position(), hit.worldPosition);
    if (engine::GameObject* shown = cursor_.Get()) {
        const auto* events = hit.Object()->GetComponent<PointerEvents>();
        // An object without PointerEvents still counts when a graphic raycaster found it, so
        // ordinary canvas elements need no extra component. A hit from another raycaster, such as
        // a bare physics collider, is handled as a miss. These checks belong to the cursor:
        // without one, the line is drawn for any hit at a positive distance.
        if (!events) {
            if (!dynamic_cast<const engine::GraphicRaycaster*>(hit.module.Get())) {
                HidePointer();
                return;
            }
        } else if (hit.distance > events->MaxDistance) {
            HidePointer();
            return;
        }
        engine::Transform& t = shown->transform();
        // Pulled back a tenth of a millimetre so the cursor does not coincide with the surface: a
        // hit at 2 m puts it at 1.9999.
        t.SetLocalPosition({0.0f, 0.0f, d - 0.0001f});
        t.SetRotation(engine::Quaternion::FromToRotation(Vector3::forward, hit.worldNormal));
        if (const engine::Camera* main = engine::Camera::Main()) {
            // Has to follow the new position, since the factor is the camera's distance to the
            // cursor. Growing with distance keeps the apparent size steady between the limits:
            // with the defaults 3 m gives 3, 100 m gives 6 and 0.05 m gives 0.6. Without a main
            // camera the last scale stays.
            const float factor =
                engine::Mathf::Clamp(Vector3::Distance(main->transform().Position(), t.Position()),
                                     CursorMinScale, CursorMaxScale);
            t.SetLocalScale(cursorBaseScale_ * factor);
        }
        shown->SetActive(hit.distance > 0.0f);
    }
    if (engine::LineRenderer* line = lineRenderer.Get()) {
        line->useWorldSpace = false;
        // In local space the line follows the controller by itself. A hit at 2 m with the default
        // modifier 0.8 ends the line at 1.6, short of the cursor.
        line->SetPositions({Vector3::zero, {0.0f, 0.0f, d * LineDistanceModifier}});
        line->SetEnabled(hit.distance > 0.0f);
    }
}

// The cursor goes in either case; only the line depends on HidePointerIfNoObjectsFound. With the
// defaults the fixed line is 0.5 x 0.8 = 0.4 long.
void UIPointer::HidePointer() {
    if (engine::GameObject* shown = cursor_.Get()) shown->SetActive(false);
    engine::LineRenderer* line = lineRenderer.Get();
    if (!line) return;
    if (HidePointerIfNoObjectsFound) {
        line->SetEnabled(false);
        return;
    }
    line->useWorldSpace = false;
    line->SetPositions({Vector3::zero, {0.0f, 0.0f, FixedPointerLength * LineDistanceModifier}});
    line->SetEnabled(true);
}

// --- PointerEvents ---------------------------------------------------------------------------

bool PointerEvents::DistanceExceeded(const engine::PointerEventData* data) const {
    // Missing data counts as within reach, and so does a hit at exactly MaxDistance.
    return data && data->pointerCurrentRaycast.distance > MaxDistance;
}

void PointerEvents::OnPointerClick(engine::PointerEventData& data) {
    if (!DistanceExceeded(&data)) OnPointerClickEvent.Invoke(&data);
}

void PointerEvents::OnPointerEnter(engine::PointerEventData& data) {
    if (!DistanceExceeded(&data)) OnPointerEnterEvent.Invoke(&data);
}

void PointerEvents::OnPointerDown(engine::PointerEventData& data) {
    if (!DistanceExceeded(&data)) OnPointerDownEvent.Invoke(&data);
}

void PointerEvents::OnPointerExit(engine::PointerEventData& data) {
    // No distance test: a listener that heard the enter must also hear the exit when the pointer
    // has moved out of range, or a highlight would stay on.
    OnPointerExitEvent.Invoke(&data);
}

void PointerEvents::OnPointerUp(engine::PointerEventData& data) {
    // Also unfiltered, so a press begun within range can end beyond it. In return, listeners must
    // cope with an up that had no down before it, because the down may have been dropped for its
    // distance.
    OnPointerUpEvent.Invoke(&data);
}

// --- LaserPointer ----------------------------------------------------------------------------

void LaserPointer::Start() {
    line_ = GetComponent<engine::LineRenderer>();
}

void LaserPointer::LateUpdate() {
    engine::LineRenderer* line = line_.Get();
    engine::Transform* end = LaserEnd.Get();
    // Switches off marker and line in every inactive frame, whatever UseLineRenderer says, and
    // skips the ray.
    if (!Active) {
        if (end) end->gameObject().SetActive(false);
        if (line) line->SetEnabled(false);
        return;
    }
    // With UseLineRenderer off, the renderer's enabled state is left as it is while the laser is
    // active.
    if (UseLineRenderer && line) line->SetEnabled(true);
    const Vector3 origin = transform().Position();
    engine::RaycastHit hit;
    // Trigger volumes are ignored, so the beam passes through them and ends on solid colliders.
    if (engine::Physics::Raycast(origin, transform().Forward(), hit, MaxRange, ValidLayers,
                                 engine::QueryTriggerInteraction::Ignore)) {
        if (UseLineRenderer && line) {
            // The hit point is in world coordinates, so the line has to be as well.
            line->useWorldSpace = true;
            line->SetPositions({origin, hit.point});
        }
        if (end) {
            end->gameObject().SetActive(true);
            end->SetPosition(hit.point);
            end->SetRotation(engine::Quaternion::FromToRotation(Vector3::forward, hit.normal));
        }
        return;
    }
    if (UseLineRenderer && line) {
        // Switched back explicitly, because an earlier frame with a hit leaves the renderer in
        // world space.
        line->useWorldSpace = false;
        line->SetPositions({transform().LocalPosition(), {0.0f, 0.0f, MaxRange}});
    }
    if (end) {
        end->SetLocalPosition({0.0f, 0.0f, MaxRange});
        // Only a hit shows the marker; on a miss it waits, hidden, at full range.
        end->gameObject().SetActive(false);
    }
}

// --- registration ----------------------------------------------------------------------------

VEXA_COMPONENT(UIPointer, engine::Behaviour) {
    // The quoted names are the keys by which scenes set these fields, so changing one breaks the
    // scenes that use it, even if the member keeps its name.
    type.Field("ControllerSide", &UIPointer::ControllerSide)
        .Doc("", "the hand this pointer belongs to")
        .Field("AutoUpdateUITransforms", &UIPointer::AutoUpdateUITransforms)
        .Doc("", "register this transform with the UI input module when enabled")
        .Field("cursor", &UIPointer::cursor)
        .Doc("", "the cursor shown at the hit point")
        .Field("HidePointerIfNoObjectsFound", &UIPointer::HidePointerIfNoObjectsFound)
        .Doc("", "without a hit: hide line and cursor; otherwise show a line of fixed length")
        .Field("FixedPointerLength", &UIPointer::FixedPointerLength)
        .Doc("m", "length of that fixed line")
        .Field("CursorMinScale", &UIPointer::CursorMinScale)
        .Doc("", "limits of the cursor's distance factor")
        .Field("CursorMaxScale", &UIPointer::CursorMaxScale)
        .Doc("", "limits of the cursor's distance factor")
        .Field("LineDistanceModifier", &UIPointer::LineDistanceModifier)
        .Doc("", "the line covers this fraction of the distance to the hit")
        .Field("lineRenderer", &UIPointer::lineRenderer)
        .Doc("", "the line; taken from this object when not set");
}

VEXA_COMPONENT(PointerEvents, engine::Behaviour) {
    type.Field("MaxDistance", &PointerEvents::MaxDistance)
        .Doc("m", "presses, clicks and entries from farther away are ignored")
        .Field("OnPointerClickEvent", &PointerEvents::OnPointerClickEvent)
        .Doc("", "the forwarded events")
        .Field("OnPointerEnterEvent", &PointerEvents::OnPointerEnterEvent)
        .Doc("", "the forwarded events")
        .Field("OnPointerExitEvent", &PointerEvents::OnPointerExitEvent)
        .Doc("", "the forwarded events")
        .Field("OnPointerDownEvent", &PointerEvents::OnPointerDownEvent)
        .Doc("", "the forwarded events")
        .Field("OnPointerUpEvent", &PointerEvents::OnPointerUpEvent)
        .Doc("", "the forwarded events");
}

VEXA_COMPONENT(LaserPointer, engine::Behaviour) {
    type.Field("MaxRange", &LaserPointer::MaxRange)
        .Doc("m", "length of the ray")
        .Field("ValidLayers", &LaserPointer::ValidLayers)
        .Doc("", "layers the ray hits")
        .Field("LaserEnd", &LaserPointer::LaserEnd)
        .Doc("", "end marker")
        .Field("UseLineRenderer", &LaserPointer::UseLineRenderer)
        .Doc("", "draw the line")
        .Field("Active", &LaserPointer::Active)
        .Doc("", "the laser is on");
}

}  // namespace Vexa
