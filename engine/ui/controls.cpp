/*
 * Implements the UI controls: a shared test for whether a control takes input, then the button,
 * toggle, slider and text field built on it. User actions such as Press pass that test, while
 * plain setters like SetIsOn and SetText work regardless. Setters come in pairs, one that raises
 * onValueChanged when the visible value changes and one that stays silent; the registered
 * properties use the silent one. Sliders and text fields also push their state to a linked image
 * or label after a change.
 */
#include "engine/ui/controls.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

// Texts count characters, not bytes: a name typed with accents must not be cut inside a letter.
int CodePoints(const std::string& text) {
    // In UTF-8 the bytes after the first of a character have the form 10xxxxxx, so counting the
    // others counts characters: "é" is two bytes and counts once.
    int n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

std::string FirstCodePoints(const std::string& text, int count) {
    int seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // Cuts where the character after the last wanted one begins, so a multi-byte character
        // stays whole: "né1" with a count of 2 stops at byte 3 and gives "né".
        if (seen == count) return text.substr(0, i);
        ++seen;
    }
    return text;
}

}  // namespace

// --- Selectable ------------------------------------------------------------------------------

bool Selectable::IsInteractable() const {
    if (!interactable_ || !IsActiveAndEnabled()) return false;
    // The walk starts at the control's own object, so a group beside the control counts too. A
    // disabled group is skipped entirely, its ignoreParentGroups flag included.
    for (const Transform* t = &transform(); t; t = t->Parent()) {
        bool stop = false;
        for (CanvasGroup* group : t->gameObject().GetComponents<CanvasGroup>()) {
            if (!group->Enabled()) continue;
            if (!group->Interactable()) return false;
            stop = stop || group->IgnoreParentGroups();
        }
        // Checked after the groups on this object have been looked at, so a locked group next to
        // one that ignores its parents still blocks the control.
        if (stop) break;
    }
    return true;
}

// --- Button, Toggle --------------------------------------------------------------------------

void Button::Press() {
    if (IsInteractable()) onClick.Invoke();
}

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    // Stored before the event is raised, so a listener that reads the toggle sees the new state,
    // and one that sets the same state again returns early instead of looping.
    isOn_ = on;
    onValueChanged.Invoke(isOn_);
}

void Toggle::Press() {
    if (IsInteractable()) SetIsOn(!isOn_);
}

// --- Slider ----------------------------------------------------------------------------------

float Slider::Constrain(float v) const {
    // The bounds may be given in reverse, while clamp needs them in order. NaN, which clamp would
    // let through, becomes the lower bound.
    const float lo = std::min(minValue_, maxValue_);
    const float hi = std::max(minValue_, maxValue_);
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (!wholeNumbers_) return v;
    const float wholeLo = std::ceil(lo), wholeHi = std::floor(hi);
    // Bounds with no whole number between them (0.2 to 0.8) keep the plain clamped value.
    if (wholeLo > wholeHi) return v;
    // Rounding can leave the bounds, hence the second clamp: with 0.5 to 3.7, a value of 3.7
    // rounds to 4 and is brought back to 3.
    return std::clamp(Mathf::Round(v), wholeLo, wholeHi);
}

void Slider::SetMinValue(float v) {
    minValue_ = v;
    UpdateFill();
}

void Slider::SetMaxValue(float v) {
    maxValue_ = v;
    UpdateFill();
}

void Slider::SetWholeNumbers(bool on) {
    wholeNumbers_ = on;
    UpdateFill();
}

void Slider::SetValue(float v) {
    // Compares the value as read, not as asked for: with bounds 0 to 10 and a value of 10, asking
    // for 15 raises nothing.
    const float before = Value();
    SetValueWithoutNotify(v);
    if (Value() != before) onValueChanged.Invoke(Value());
}

void Slider::SetValueWithoutNotify(float v) {
    // Kept as asked and not constrained, so a bound that is set later can still let the full value
    // through.
    value_ = v;
    UpdateFill();
}

float Slider::NormalizedValue() const {
    // Equal bounds would divide by zero. Reversed bounds work: from 10 to 0, a value of 7.5 gives
    // -2.5 / -10 = 0.25.
    if (minValue_ == maxValue_) return 0.0f;
    return std::clamp((Value() - minValue_) / (maxValue_ - minValue_), 0.0f, 1.0f);
}

void Slider::SetValueFromPointer(const PointerEventData& data) {
    if (!IsInteractable()) return;
    // The camera of the press comes first; the one under the pointer now is the fallback. Without
    // a camera, or a box with a positive width, the value stays as it is.
    Camera* camera = data.PressEventCamera();
    if (!camera) camera = data.EnterEventCamera();
    const RectTransform* box = GetComponent<RectTransform>();
    if (!camera || !box || box->SizeDelta().x <= 0.0f) return;
    const Ray ray = camera->ScreenPointToRay({data.position.x, data.position.y, 0.0f});
    Vector3 world;
    Vector2 inBox;
    if (!box->RaycastPlane(ray, world, inBox)) return;
    // The position across the box becomes a share of the range: 50 in a box 200 wide gives 0.25,
    // so bounds 0 to 10 ask for 2.5. A pointer past an edge gives the bound at that edge.
    const float t = Mathf::Clamp01(inBox.x / box->SizeDelta().x);
    SetValue(Mathf::LerpUnclamped(minValue_, maxValue_, t));
}

void Slider::SetFillRect(const Ref<Image>& image) {
    fillRect_ = image;
    UpdateFill();
}

void Slider::UpdateFill() {
    // Needs to run after any change to the value, the bounds, the rounding or the image, or the
    // image shows an old amount.
    if (Image* fill = fillRect_.Get()) fill->SetFillAmount(NormalizedValue());
}

// --- InputField ------------------------------------------------------------------------------

std::string InputField::Limited(const std::string& text) const {
    return characterLimit_ > 0 ? FirstCodePoints(text, characterLimit_) : text;
}

void InputField::SetText(std::string text) {
    // The comparison is with the text after the limit is applied: with a limit of 3, changing
    // "abc" to "abcd" leaves "abc" and raises nothing.
    const std::string before = text_;
    SetTextWithoutNotify(std::move(text));
    if (text_ != before) onValueChanged.Invoke(text_);
}

void InputField::SetTextWithoutNotify(std::string text) {
    text_ = Limited(text);
    Show();
}

int InputField::CaretPosition() const {
    // Limited on reading, not on setting: a caret of 10 reads as 5 while the text is "hello" and
    // moves on again if the text grows.
    return std::min(caretPosition_, CodePoints(text_));
}

void InputField::SetCaretPosition(int position) {
    caretPosition_ = std::max(0, position);
}

void InputField::SetCharacterLimit(int limit) {
    characterLimit_ = std::max(0, limit);
    // Trims the present text at once, without a notice. What was cut is not kept, so raising the
    // limit later does not bring it back.
    SetTextWithoutNotify(text_);
}

void InputField::SetTextComponent(const Ref<Text>& label) {
    textComponent_ = label;
    Show();
}

void InputField::Show() {
    if (Text* label = textComponent_.Get()) label->SetText(text_);
}

void InputField::EndEdit() {
    // Focus is dropped before the event, so a listener that activates the field again leaves it
    // focused.
    focused_ = false;
    onEndEdit.Invoke(text_);
}

void InputField::ActivateInputField() {
    if (!IsInteractable()) return;
    focused_ = true;
    // Puts the caret after the last character, counted in characters like the limit.
    caretPosition_ = CodePoints(text_);
}

// --- registration ----------------------------------------------------------------------------

VEXA_COMPONENT(Selectable, Behaviour) {
    type.Property("interactable", &Selectable::Interactable, &Selectable::SetInteractable)
        .Doc("", "whether the control takes input")
        .Property("targetGraphic", &Selectable::TargetGraphic, &Selectable::SetTargetGraphic)
        .Doc("", "the graphic that shows the control's state")
        .Operation("SetInteractable", &Selectable::SetInteractable);
}

VEXA_COMPONENT(Button, Selectable) {
    type.Field("onClick", &Button::onClick)
        .Doc("", "raised when pressed while it takes input")
        .Operation("Press", &Button::Press);
}

VEXA_COMPONENT(Toggle, Selectable) {
    // Writing the property is silent, while the SetIsOn operation raises onValueChanged.
    type.Property("isOn", &Toggle::IsOn, &Toggle::SetIsOnWithoutNotify)
        .Doc("", "whether it is on")
        .Field("onValueChanged", &Toggle::onValueChanged)
        .Doc("", "raised with the new state on every change")
        .Operation("SetIsOn", &Toggle::SetIsOn)
        .Operation("Press", &Toggle::Press);
}

VEXA_COMPONENT(Slider, Selectable) {
    type.Property("minValue", &Slider::MinValue, &Slider::SetMinValue)
        .Doc("", "value at the left edge")
        .Property("maxValue", &Slider::MaxValue, &Slider::SetMaxValue)
        .Doc("", "value at the right edge")
        .Property("wholeNumbers", &Slider::WholeNumbers, &Slider::SetWholeNumbers)
        .Doc("", "round the value to whole numbers")
        .Property("value", &Slider::Value, &Slider::SetValueWithoutNotify)
        .Doc("",
             "the value asked for, brought within the bounds in force (and whole with "
             "wholeNumbers, halves to even) when read, so scene data may set the bounds and the "
             "value in any order. A change of the bounds moves it without a notice")
        .Property("fillRect", &Slider::FillRect, &Slider::SetFillRect)
        .Doc("", "the image that shows the value; its fill amount follows the normalized value")
        .Field("onValueChanged", &Slider::onValueChanged)
        .Doc("", "raised with the value on every change")
        .Operation("SetValue", &Slider::SetValue);
}

VEXA_COMPONENT(InputField, Selectable) {
    // The limit and the text can be set in either order, since both setters end up applying the
    // limit.
    type.Property("characterLimit", &InputField::CharacterLimit, &InputField::SetCharacterLimit)
        .Doc("", "most characters kept; 0 for no limit")
        .AtLeast(0)
        .Property("text", &InputField::GetText, &InputField::SetTextWithoutNotify)
        .Doc("", "the field's text")
        .Property("caretPosition", &InputField::CaretPosition, &InputField::SetCaretPosition)
        .Doc("",
             "0..length of the text, in characters; kept as asked so it may be set before the text")
        .AtLeast(0)
        .Property("textComponent", &InputField::TextComponent, &InputField::SetTextComponent)
        .Doc("", "the label that shows the text")
        .Field("onValueChanged", &InputField::onValueChanged)
        .Doc("", "raised with the text on every change")
        .Field("onEndEdit", &InputField::onEndEdit)
        .Doc("", "raised with the text when editing ends")
        .Operation("SetText", &InputField::SetText)
        .Operation("EndEdit", &InputField::EndEdit)
        .Operation("ActivateInputField", &InputField::ActivateInputField);
}

}  // namespace engine
