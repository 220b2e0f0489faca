#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/scene/assets.h"

namespace engine {
class Button;
class InputField;
class Text;
}  // namespace engine

namespace Vexa {

class VRKeyboardKey;

// An on-screen keyboard in the world: its keys are UI buttons, pressed with a pointer or a
// finger, and it types into the input field attached to it.
class VRKeyboard : public engine::Behaviour {
public:
    engine::Ref<engine::InputField> AttachedInputField;
    // Toggled by the shift key.
    bool UseShift = false;
    // Played on every key.
    engine::Ref<engine::AudioClip> KeyPressSound;

    void Awake() override;

    void PressKey(const std::string& key);
    // Inserts at the caret or appends, and handles "backspace", "space", "shift" and "enter" in
    // any letter case.
    void UpdateInputField(std::string key);
    void ToggleShift();
    // The caret moves at the end of the frame, once the field has taken its new text.
    void MoveCaretUp();
    void MoveCaretBack();
    void AttachToInputField(engine::InputField* field);
    virtual void PlayClickSound();

private:
    engine::Routine IncreaseCaretRoutine();
    engine::Routine DecreaseCaretRoutine();

    std::vector<engine::Ref<VRKeyboardKey>> keys_;
};

// One key of a VRKeyboard: the text it types, plain and shifted.
class VRKeyboardKey : public engine::Behaviour {
public:
    // A character, or a special key's name.
    std::string Keycode;
    // Typed while shifted; empty: the key types Keycode either way.
    std::string KeycodeShift;
    bool UseShiftKey = false;

    void Awake() override;

    // The button's click.
    void OnKeyHit();
    void OnKeyHit(const std::string& key);
    void ToggleShift();

private:
    engine::Ref<engine::Button> button_;
    engine::Ref<engine::Text> label_;
    engine::Ref<VRKeyboard> keyboard_;
};

// On an input field: shows the keyboard when the field takes the focus, and may hide it when the
// field gives it up.
class VRTextInput : public engine::Behaviour {
public:
    engine::Ref<VRKeyboard> AttachedKeyboard;
    bool ActivateKeyboardOnSelect = true;
    bool DeactivateKeyboardOnDeselect = false;

    void Awake() override;
    void Update() override;

private:
    engine::Ref<engine::InputField> field_;
    bool isFocused_ = false;
    bool wasFocused_ = false;
    float keyboardShownTime_ = 0.0f;
};

}  // namespace Vexa
