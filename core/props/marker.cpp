/*
 * Turns the movement of a held pen into line geometry on the surface its tip is near. A grab
 * starts a routine that casts a ray once per fixed update; a hit becomes a point with a width and
 * a rotation, which AddPoint filters by distance and DrawSegment adds to the open line or to a new
 * one. The flag startNewLine ties these steps together: a miss sets it, and AddPoint clears it
 * only after DrawSegment has seen it.
 */
#include "core/props/marker.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/render/line_renderer.h"
#include "engine/scene/assets.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

VEXA_COMPONENT(Marker, GrabbableEvents) {
    type.Field("DrawMaterial", &Marker::DrawMaterial)
        .Doc("", "material of the lines; optional")
        .Field("DrawColor", &Marker::DrawColor)
        .Doc("", "line colour")
        .Field("LineWidth", &Marker::LineWidth)
        .Doc("", "width at full pressure")
        .Field("RaycastStart", &Marker::RaycastStart)
        .Doc("", "the tip; the ray runs along its up axis")
        .Field("DrawingLayers", &Marker::DrawingLayers)
        .Doc("", "layers that take ink")
        .Field("RaycastLength", &Marker::RaycastLength)
        .Doc("", "ray length, the pressure range")
        .Field("MinDrawDistance", &Marker::MinDrawDistance)
        .Doc("m", "a new point closer than this to the last point is skipped")
        .Field("ReuseTolerance", &Marker::ReuseTolerance)
        .Doc("", "a width change above this starts a new line");
}

namespace {
// A line starts anew after this many points, so no line grows without bound.
constexpr int kMaxPointsInLine = 97;
// Ink sits just off the surface so it is not buried in it.
constexpr float kInkLift = 0.0005f;
}  // namespace

void Marker::OnGrab(Grabber* grabber) {
    // A second grab without a release in between must not start a second routine: only one handle
    // is kept, so OnRelease could stop only the later one.
    if (!drawing_) {
        drawing_ = true;
        drawRoutine = StartRoutine(DrawRoutine());
    }
    GrabbableEvents::OnGrab(grabber);
}

void Marker::OnRelease() {
    StopRoutine(drawRoutine);
    drawing_ = false;
    GrabbableEvents::OnRelease();
}

engine::Routine Marker::DrawRoutine() {
    for (;;) {
        if (RaycastStart) {
            const engine::Vector3 tip = RaycastStart->Position();
            const engine::Vector3 up = RaycastStart->Up();
            engine::RaycastHit hit;
            if (engine::Physics::Raycast(tip, up, hit, RaycastLength, DrawingLayers,
                                         engine::QueryTriggerInteraction::Ignore)) {
                // This is 0 with the tip on the surface and 1 at the end of the ray, so it falls
                // as the pen is pressed. With a ray of 0.01 and a LineWidth of 0.02, a hit at
                // 0.005 gives 0.5 and a width of 0.01.
                const float pressure = (hit.point - tip).Magnitude() / RaycastLength;
                const engine::Quaternion rotation =
                    engine::Quaternion::FromToRotation(engine::Vector3::back, hit.normal);
                AddPoint(hit.point - up * kInkLift, (1.0f - pressure) * LineWidth, rotation);
            } else {
                startNewLine = true;
            }
        }
        // The wait stands outside the check so that a pen without a tip still yields on each pass
        // instead of looping forever.
        co_await engine::WaitForFixedUpdate();
    }
}

void Marker::AddPoint(const engine::Vector3& point, float width,
                      const engine::Quaternion& rotation) {
    if (startNewLine) {
        lastDrawPoint = point;
        DrawSegment(point, point, width, rotation);
        startNewLine = false;
        return;
    }
    // lastDrawPoint moves only when a point is drawn, so slow movement adds up until it exceeds
    // the minimum distance.
    if ((point - lastDrawPoint).Magnitude() <= MinDrawDistance) return;
    DrawSegment(lastDrawPoint, point, width, rotation);
    lastDrawPoint = point;
}

void Marker::DrawSegment(const engine::Vector3& from, const engine::Vector3& to, float width,
                         const engine::Quaternion& rotation) {
    // A line ended here is followed by one that holds both from and to, so it begins at the last
    // drawn point and the stroke shows no gap.
    if (std::fabs(lastLineWidth - width) > ReuseTolerance || pointsInLine > kMaxPointsInLine) {
        currentLine = nullptr;
        pointsInLine = 0;
    } else {
        ++pointsInLine;
    }
    lastLineWidth = width;

    if (!startNewLine && currentLine) {
        const int count = currentLine->PositionCount();
        currentLine->SetPositionCount(count + 1);
        currentLine->SetPosition(count, to);
        return;
    }
    if (!lineHolder) lineHolder = &engine::GameObject::Create("MarkerLineHolder")->transform();
    engine::GameObject* line = engine::GameObject::Create("DrawLine");
    line->transform().SetParent(lineHolder.Get());
    line->transform().SetPositionAndRotation(to, rotation);
    auto* renderer = line->AddComponent<engine::LineRenderer>();
    renderer->startColor = renderer->endColor = DrawColor;
    renderer->startWidth = renderer->endWidth = width;
    if (DrawMaterial) renderer->SetSharedMaterial(DrawMaterial);
    renderer->numCapVertices = 5;
    // The rotation turns the object's back axis onto the surface normal, so aligning to the
    // transform's z lays the ribbon flat on the surface.
    renderer->alignment = engine::LineAlignment::TransformZ;
    renderer->useWorldSpace = true;
    renderer->SetPositions({from, to});
    currentLine = renderer;
}

}  // namespace Vexa
