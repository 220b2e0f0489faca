#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {
class LineRenderer;
}

namespace Vexa {

// Keeps the line renderer on its object stretched from the object to another transform (a
// tooltip's pointer, a grappling hook's rope).
class LineToTransform : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> ConnectTo;

    void LateUpdate() override;
    void UpdateLine();

private:
    engine::Ref<engine::LineRenderer> line_;
};

}  // namespace Vexa
