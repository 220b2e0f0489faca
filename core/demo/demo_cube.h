#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class Material;
class MeshRenderer;
class PointerEventData;
}  // namespace engine

namespace Vexa {

// A cube of the sample scene that answers the laser pointer: it shows one material while the
// pointer is over it and another while it is pressed.
class DemoCube : public engine::Behaviour {
public:
    engine::Ref<engine::Material> HighlightMaterial;
    engine::Ref<engine::Material> ActiveMaterial;

    void Start() override;

    // The pointer's event data is not needed: the cube reacts the same to every pointer.
    void SetHovering(engine::PointerEventData* eventData);
    void ResetHovering(engine::PointerEventData* eventData);
    void SetActive(engine::PointerEventData* eventData);
    void SetInactive(engine::PointerEventData* eventData);

    bool CubeActive() const { return cubeActive; }
    bool CubeHovering() const { return cubeHovering; }

private:
    void UpdateMaterial();

    bool cubeActive = false;
    bool cubeHovering = false;
    engine::Ref<engine::Material> cubeDefaultMaterial;
    engine::Ref<engine::MeshRenderer> cubeRenderer;
};

}  // namespace Vexa
