#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/event_list.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"

namespace engine {

// Base of the controls: whether it takes input at all. Pointers reach controls through the event
// system's handler interfaces; tests and event lists drive them through the operations below.
class Selectable : public Behaviour {
public:
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    const Ref<Graphic>& TargetGraphic() const { return targetGraphic_; }
    void SetTargetGraphic(const Ref<Graphic>& g) { targetGraphic_ = g; }

    // Takes input now: active, enabled, interactable, and no canvas group above says otherwise.
    bool IsInteractable() const;

protected:
    Selectable() = default;

private:
    bool interactable_ = true;
    Ref<Graphic> targetGraphic_;
};

class Button final : public Selectable, public IPointerClickHandler {
public:
    EventList<> onClick;

    // A click: raises onClick when the button takes input.
    void Press();
    void OnPointerClick(PointerEventData&) override { Press(); }
};

class Toggle final : public Selectable, public IPointerClickHandler {
public:
    EventList<bool> onValueChanged;

    bool IsOn() const { return isOn_; }
    // Raises onValueChanged when the state changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on) { isOn_ = on; }
    // A click: flips the state when the toggle takes input.
    void Press();
    void OnPointerClick(PointerEventData&) override { Press(); }

private:
    bool isOn_ = false;
};

// A value between two bounds, optionally whole, with a fill image showing where it stands.
// A pointer pressing or dragging it sets the value from where its ray meets the slider's plane:
// the left edge of its layout box is the minimum, the right edge the maximum.
class Slider final : public Selectable,
                     public IPointerDownHandler,
                     public IBeginDragHandler,
                     public IDragHandler {
public:
    EventList<float> onValueChanged;

    float MinValue() const { return minValue_; }
    void SetMinValue(float v);
    float MaxValue() const { return maxValue_; }
    void SetMaxValue(float v);
    bool WholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool on);

    // The value asked for, brought within the bounds in force (and whole with wholeNumbers,
    // halves to even) when read, so scene data may set the bounds and the value in any order.
    // A change of the bounds moves it without a notice.
    float Value() const { return Constrain(value_); }
    // Raises onValueChanged when the value changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // Where the value stands between the bounds, 0..1 (0 when the bounds meet).
    float NormalizedValue() const;

    // The image that shows the value; its fill amount follows the normalized value.
    const Ref<Image>& FillRect() const { return fillRect_; }
    void SetFillRect(const Ref<Image>& image);

    void OnEnable() override { UpdateFill(); }
    void OnPointerDown(PointerEventData& data) override { SetValueFromPointer(data); }
    void OnBeginDrag(PointerEventData& data) override { SetValueFromPointer(data); }
    void OnDrag(PointerEventData& data) override { SetValueFromPointer(data); }

private:
    void SetValueFromPointer(const PointerEventData& data);
    float Constrain(float v) const;
    void UpdateFill();

    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    bool wholeNumbers_ = false;
    float value_ = 0.0f;
    Ref<Image> fillRect_;
};

// A line of text being typed: the text, the caret, and notices as it changes and when editing ends.
// A pointer click focuses it for typing, with the caret at the end of the text.
class InputField final : public Selectable, public IPointerClickHandler {
public:
    EventList<std::string> onValueChanged;
    EventList<std::string> onEndEdit;

    std::string GetText() const { return text_; }
    // Raises onValueChanged when the text changes; cut to characterLimit when one is set.
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);
    // 0..length of the text, in characters; kept as asked so it may be set before the text.
    int CaretPosition() const;
    void SetCaretPosition(int position);
    int CharacterLimit() const { return characterLimit_; }
    void SetCharacterLimit(int limit);  // 0 for none
    // The label that shows the text.
    const Ref<Text>& TextComponent() const { return textComponent_; }
    void SetTextComponent(const Ref<Text>& label);

    // Editing is over: raises onEndEdit with the text, and the field loses the focus.
    void EndEdit();
    // Takes the focus when the field takes input.
    void ActivateInputField();
    bool IsFocused() const { return focused_; }
    void OnPointerClick(PointerEventData&) override { ActivateInputField(); }

private:
    std::string Limited(const std::string& text) const;
    void Show();

    std::string text_;
    int caretPosition_ = 0;
    int characterLimit_ = 0;
    bool focused_ = false;
    Ref<Text> textComponent_;
};

}  // namespace engine
