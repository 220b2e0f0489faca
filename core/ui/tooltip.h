#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"

namespace engine {
class Text;
}

namespace Vexa {

class LineToTransform;

// A label hung at an offset from the object it belongs to, turned toward the player's camera,
// joined to the object by a line and hidden when the camera is far away.
class Tooltip : public engine::Behaviour {
public:
    // Local position relative to DrawLineTo.
    engine::Vector3 TipOffset{1.5f, 0.2f, 0.0f};
    // Take the height part of TipOffset along the world's vertical, so a tilted object still has
    // its tip straight above it.
    bool UseWorldYAxis = true;
    // Metres from the main camera within which the label shows.
    float MaxViewDistance = 10.0f;
    // The object the tooltip belongs to; becomes its parent.
    engine::Ref<engine::Transform> DrawLineTo;

    void Start() override;
    void Update() override;
    void UpdateTooltipPosition();

private:
    engine::Ref<engine::Transform> camera_;
    engine::Ref<engine::Transform> label_;
    engine::Ref<LineToTransform> line_;
};

// A smoothed frame rate in the text label on its own object, as "72 FPS".
class FPSText : public engine::Behaviour {
public:
    void Start() override;
    void Update() override;
    void OnGUI() override;

private:
    void Show();

    engine::Ref<engine::Text> text_;
    float smoothedFrameTime_ = 0.0f;
};

// Shows one canvas of a list and hides the others; menu buttons call ActivateCanvas.
class UICanvasGroup : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> CanvasObjects;

    // An index outside the list hides every canvas.
    void ActivateCanvas(int index);
};

}  // namespace Vexa
