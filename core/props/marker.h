#pragma once

#include "core/grab/grabbable_events.h"
#include "engine/core/layers.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {
class LineRenderer;
class Material;
class Transform;
}  // namespace engine

namespace Vexa {

// A pen: while held, every physics step a very short ray from the tip looks for a surface on the
// drawing layers and adds a point to a line that lies flat on it. Pressing harder draws wider;
// lifting the tip, changing width or filling a line starts the next one. Lines outlive the pen's
// release under one holder object per pen.
class Marker : public GrabbableEvents {
public:
    engine::Ref<engine::Material> DrawMaterial;
    engine::Color DrawColor{1.0f, 0.0f, 0.0f, 1.0f};
    float LineWidth = 0.02f;                      // metres, at full pressure
    engine::Ref<engine::Transform> RaycastStart;  // the tip; the ray runs along its up axis
    engine::LayerMask DrawingLayers;
    float RaycastLength = 0.01f;    // metres: the pressure range
    float MinDrawDistance = 0.02f;  // metres between points
    float ReuseTolerance = 0.001f;  // a width change above this starts a new line

    void OnGrab(Grabber* grabber) override;
    void OnRelease() override;

    engine::Transform* LineHolder() const { return lineHolder.Get(); }
    engine::LineRenderer* CurrentLine() const { return currentLine.Get(); }

private:
    engine::Routine DrawRoutine();
    void AddPoint(const engine::Vector3& point, float width, const engine::Quaternion& rotation);
    void DrawSegment(const engine::Vector3& from, const engine::Vector3& to, float width,
                     const engine::Quaternion& rotation);

    bool startNewLine = true;
    engine::Vector3 lastDrawPoint;
    engine::Ref<engine::LineRenderer> currentLine;
    engine::Ref<engine::Transform> lineHolder;
    engine::RoutineHandle drawRoutine;
    bool drawing_ = false;
    float lastLineWidth = 0.0f;
    int pointsInLine = 0;
};

}  // namespace Vexa
