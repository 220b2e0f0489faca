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
        .Doc("", "tint of the graphic")
        .Property("raycastTarget", &Graphic::RaycastTarget, &Graphic::SetRaycastTarget)
        .Doc("", "whether pointers can hit it")
        .Operation("SetColor", &Graphic::SetColor);
}

VEXA_COMPONENT(Text, Graphic) {
    type.Property("text", &Text::GetText, &Text::SetText)
        .Doc("", "the string shown")
        .Property("fontSize", &Text::FontSize, &Text::SetFontSize)
        .Doc("", "size of the letters")
        .Property("font", &Text::Font, &Text::SetFont)
        .Doc("", "the font asset")
        .Property("horizontalOverflow", &Text::HorizontalOverflow, &Text::SetHorizontalOverflow)
        .Doc("", "wrap or overflow at the box's sides")
        .Property("verticalOverflow", &Text::VerticalOverflow, &Text::SetVerticalOverflow)
        .Doc("", "truncate or overflow at the box's bottom")
        .Operation("SetText", &Text::SetText);
}

VEXA_COMPONENT(Image, Graphic) {
    type.Property("sprite", &Image::Sprite, &Image::SetSprite)
        .Doc("", "the sprite's name")
        .Property("imageType", &Image::Kind, &Image::SetKind)
        .Doc("", "how the sprite fills the box")
        .Property("fillAmount", &Image::FillAmount, &Image::SetFillAmount)
        .Doc("", "the shown share of a Filled image")
        .Range(0, 1)
        .Operation("SetFillAmount", &Image::SetFillAmount);
}

}  // namespace engine
