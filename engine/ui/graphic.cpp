#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/scene/asset_kind.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/canvas.h"

namespace engine {

float Graphic::EffectiveAlpha() const {
    float alpha = color_.a;
    for (const Transform* t = &transform(); t; t = t->Parent()) {
        bool stop = false;
        for (CanvasGroup* group : t->gameObject().GetComponents<CanvasGroup>()) {
            if (!group->Enabled()) continue;
            alpha *= group->Alpha();
            stop = stop || group->IgnoreParentGroups();
        }
        if (stop) break;
    }
    return alpha;
}

void Image::SetFillAmount(float amount) {
    fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

VEXA_ASSET(Font, "fonts") {}

VEXA_ENUM(HorizontalWrapMode, {"Wrap", 0}, {"Overflow", 1});
VEXA_ENUM(VerticalWrapMode, {"Truncate", 0}, {"Overflow", 1});

VEXA_ENUM(ImageType, {"Simple", 0}, {"Sliced", 1}, {"Tiled", 2}, {"Filled", 3});

VEXA_COMPONENT(Graphic, Behaviour) {
    type.Property("color", &Graphic::Color, &Graphic::SetColor)
        .Property("raycastTarget", &Graphic::RaycastTarget, &Graphic::SetRaycastTarget)
        .Operation("SetColor", &Graphic::SetColor);
}

VEXA_COMPONENT(Text, Graphic) {
    type.Property("text", &Text::GetText, &Text::SetText)
        .Property("fontSize", &Text::FontSize, &Text::SetFontSize)
        .Property("font", &Text::Font, &Text::SetFont)
        .Property("horizontalOverflow", &Text::HorizontalOverflow, &Text::SetHorizontalOverflow)
        .Property("verticalOverflow", &Text::VerticalOverflow, &Text::SetVerticalOverflow)
        .Operation("SetText", &Text::SetText);
}

VEXA_COMPONENT(Image, Graphic) {
    type.Property("sprite", &Image::Sprite, &Image::SetSprite)
        .Property("imageType", &Image::Kind, &Image::SetKind)
        .Property("fillAmount", &Image::FillAmount, &Image::SetFillAmount)
        .Range(0, 1)
        .Operation("SetFillAmount", &Image::SetFillAmount);
}

}  // namespace engine
