/*
 * Three independent UI behaviours: a tooltip that follows its object and turns to the camera, a
 * smoothed frame-rate text, and a group of canvases shown one at a time. The first two work in
 * Update from references found in Start; the canvas group acts only when it is called.
 */
#include "core/ui/tooltip.h"

#include <cmath>
#include <string>

#include "core/ui/line_to_transform.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/graphic.h"

namespace Vexa {

using engine::Vector3;

VEXA_COMPONENT(Tooltip, engine::Behaviour) {
    type.Field("TipOffset", &Tooltip::TipOffset)
        .Doc("m", "the label's local position relative to DrawLineTo")
        .Field("UseWorldYAxis", &Tooltip::UseWorldYAxis)
        .Doc("", "take the height offset along the world's vertical axis")
        .Field("MaxViewDistance", &Tooltip::MaxViewDistance)
        .Doc("m", "the label shows only within this distance of the main camera")
        .Field("DrawLineTo", &Tooltip::DrawLineTo)
        .Doc("", "the object the tooltip belongs to; becomes its parent");
}

VEXA_COMPONENT(FPSText, engine::Behaviour) {}

VEXA_COMPONENT(UICanvasGroup, engine::Behaviour) {
    type.Field("CanvasObjects", &UICanvasGroup::CanvasObjects)
        .Doc("", "the canvases of which one is shown at a time");
}

// --- tooltip ------------------------------------------------------------------------------------

void Tooltip::Start() {
    if (engine::Camera* camera = engine::Camera::Main()) camera_ = &camera->transform();
    line_ = gameObject().GetComponentInChildren<LineToTransform>(true);
    if (transform().ChildCount() > 0) label_ = transform().GetChild(0);
    if (DrawLineTo && line_) line_->ConnectTo = DrawLineTo;
}

void Tooltip::Update() {
    UpdateTooltipPosition();
}

void Tooltip::UpdateTooltipPosition() {
    engine::Transform& t = transform();
    if (camera_) {
        t.LookAt(camera_->Position());
    } else if (engine::Camera* camera = engine::Camera::Main()) {
        // Catches a main camera that was not there in Start; until one exists the tooltip is left
        // as it is.
        camera_ = &camera->transform();
    } else {
        return;
    }

    if (DrawLineTo) {
        if (t.Parent() != DrawLineTo.Get()) t.SetParent(DrawLineTo.Get());
        t.SetLocalPosition(TipOffset);
    }
    // The height is taken off the parent's axis and put back along world up: with a parent rolled
    // by 90 degrees, an offset of (0, 0.2, 0) still ends 0.2 m above it and not beside it.
    if (UseWorldYAxis) {
        const Vector3 local = t.LocalPosition();
        t.SetLocalPosition({local.x, 0.0f, local.z});
        t.SetPosition(t.Position() + Vector3::up * TipOffset.y);
    }

    // The child is switched, not this object, so Update keeps running and can show the label
    // again.
    if (label_) {
        label_->gameObject().SetActive(Vector3::Distance(t.Position(), camera_->Position()) <=
                                       MaxViewDistance);
    }
}

// --- frame-rate text ----------------------------------------------------------------------------

void FPSText::Start() {
    text_ = GetComponent<engine::Text>();
}

void FPSText::Update() {
    // Moves a tenth of the way to each new frame time: one frame of 0.03 s after a steady 0.02 s
    // gives 0.021 s, shown as 48 FPS.
    smoothedFrameTime_ += (engine::Time::UnscaledDeltaTime() - smoothedFrameTime_) * 0.1f;
    Show();
}

void FPSText::OnGUI() {
    Show();
}

void FPSText::Show() {
    if (!text_) return;
    // Until a frame has taken time there is no rate to show (a first frame of zero length would
    // make it infinite).
    if (smoothedFrameTime_ <= 0.0f) {
        text_->SetText("0 FPS");
        return;
    }
    const float fps = std::ceil(1.0f / smoothedFrameTime_);
    text_->SetText(std::to_string(static_cast<long long>(fps)) + " FPS");
}

// --- canvas group -------------------------------------------------------------------------------

void UICanvasGroup::ActivateCanvas(int index) {
    // An index outside the list, such as -1, hides all the canvases; empty entries are skipped.
    for (int i = 0; i < static_cast<int>(CanvasObjects.size()); ++i) {
        if (engine::GameObject* canvas = CanvasObjects[i].Get()) canvas->SetActive(i == index);
    }
}

}  // namespace Vexa
