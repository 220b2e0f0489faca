#pragma once

#include <string>
#include <utility>

#include "engine/core/behaviour.h"
#include "engine/math/math.h"
#include "engine/scene/asset.h"

namespace engine {

// Something drawn on a canvas: a tint and whether pointers can hit it.
class Graphic : public Behaviour {
public:
    engine::Color Color() const { return color_; }
    void SetColor(engine::Color color) { color_ = color; }
    bool RaycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) { raycastTarget_ = on; }

    // The alpha it shows with: its own, times that of every canvas group above it (up to one
    // that ignores its parents).
    float EffectiveAlpha() const;

protected:
    Graphic() = default;

private:
    engine::Color color_ = engine::Color::white;
    bool raycastTarget_ = true;
};

// A typeface, by name (content/assets/fonts/).
class Font final : public Asset {
public:
    const char* KindName() const override { return "Font"; }
};

// What a label does with text wider or taller than its box.
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

// A label. Named GetText/SetText because a C++ class can't have a member named after itself.
class Text final : public Graphic {
public:
    std::string GetText() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    int FontSize() const { return fontSize_; }
    void SetFontSize(int size) { fontSize_ = size; }
    const Ref<engine::Font>& Font() const { return font_; }
    void SetFont(const Ref<engine::Font>& font) { font_ = font; }
    HorizontalWrapMode HorizontalOverflow() const { return horizontalOverflow_; }
    void SetHorizontalOverflow(HorizontalWrapMode mode) { horizontalOverflow_ = mode; }
    VerticalWrapMode VerticalOverflow() const { return verticalOverflow_; }
    void SetVerticalOverflow(VerticalWrapMode mode) { verticalOverflow_ = mode; }

private:
    std::string text_;
    int fontSize_ = 14;
    Ref<engine::Font> font_;
    HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Truncate;
};

enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };

// A sprite, whole or filled in part (bars, meters). Its kind is "imageType" in scene data,
// since "type" names the component there.
class Image final : public Graphic {
public:
    const std::string& Sprite() const { return sprite_; }
    void SetSprite(const std::string& sprite) { sprite_ = sprite; }
    ImageType Kind() const { return kind_; }
    void SetKind(ImageType kind) { kind_ = kind; }
    float FillAmount() const { return fillAmount_; }
    // 0..1; a ratio that came out as not-a-number (0 / 0) empties the bar.
    void SetFillAmount(float amount);

private:
    std::string sprite_;
    ImageType kind_ = ImageType::Simple;
    float fillAmount_ = 1.0f;
};

}  // namespace engine
