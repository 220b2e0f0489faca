/*
 * Shows a cube's pointer state by swapping its renderer's shared material. The pointer operations
 * set two flags and then call UpdateMaterial, which picks the material from both.
 */
#include "core/demo/demo_cube.h"

#include "engine/render/renderer.h"
#include "engine/scene/assets.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/event_system.h"

namespace Vexa {

VEXA_COMPONENT(DemoCube, engine::Behaviour) {
    type.Field("HighlightMaterial", &DemoCube::HighlightMaterial)
        .Doc("", "shown while a pointer is over the cube")
        .Field("ActiveMaterial", &DemoCube::ActiveMaterial)
        .Doc("", "shown while a pointer presses the cube")
        .Operation("SetHovering", &DemoCube::SetHovering)
        .Operation("ResetHovering", &DemoCube::ResetHovering)
        .Operation("SetActive", &DemoCube::SetActive)
        .Operation("SetInactive", &DemoCube::SetInactive);
}

void DemoCube::Start() {
    cubeRenderer = GetComponent<engine::MeshRenderer>();
    // The material found here is what the cube returns to, so it must be on the renderer before
    // Start runs.
    if (engine::MeshRenderer* r = cubeRenderer.Get()) cubeDefaultMaterial = r->sharedMaterial();
}

void DemoCube::SetHovering(engine::PointerEventData*) {
    cubeHovering = true;
    UpdateMaterial();
}

void DemoCube::ResetHovering(engine::PointerEventData*) {
    cubeHovering = false;
    // Leaving also ends a press, so a pointer that slides off while pressed does not leave the
    // cube in ActiveMaterial.
    cubeActive = false;
    UpdateMaterial();
}

void DemoCube::SetActive(engine::PointerEventData*) {
    cubeActive = true;
    UpdateMaterial();
}

void DemoCube::SetInactive(engine::PointerEventData*) {
    cubeActive = false;
    UpdateMaterial();
}

void DemoCube::UpdateMaterial() {
    engine::MeshRenderer* r = cubeRenderer.Get();
    if (!r) return;
    // A press wins over hovering: with both flags set ActiveMaterial shows, and releasing falls
    // back to HighlightMaterial.
    r->SetSharedMaterial(cubeActive     ? ActiveMaterial
                         : cubeHovering ? HighlightMaterial
                                        : cubeDefaultMaterial);
}

}  // namespace Vexa
