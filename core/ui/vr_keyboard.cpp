/*
 * Turns clicks on UI buttons into edits of an input field. A key's button click picks its plain or
 * shifted text and hands it to the keyboard, which rewrites the attached field's whole text and
 * queues the caret move for the end of the frame. Shift travels the other way, from the keyboard
 * to the keys it gathered in Awake. The text input component watches its field's focus, shows or
 * hides the keyboard and attaches the field to it.
 */
#include "core/ui/vr_keyboard.h"

#include <algorithm>
#include <cctype>

#include "core/ui/vr_utils.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"

namespace Vexa {

VEXA_COMPONENT(VRKeyboard, engine::Behaviour) {
    type.Field("AttachedInputField", &VRKeyboard::AttachedInputField)
        .Doc("", "the field typed into")
        .Field("UseShift", &VRKeyboard::UseShift)
        .Doc("", "the keyboard's shift state, toggled by the shift key")
        .Field("KeyPressSound", &VRKeyboard::KeyPressSound)
        .Doc("", "played on every key");
}

// The quoted names are the ones scene data uses to set these fields, so renaming one also means
// changing the scenes that set it.
VEXA_COMPONENT(VRKeyboardKey, engine::Behaviour) {
    type.Field("Keycode", &VRKeyboardKey::Keycode)
        .Doc("", "the key's text when not shifted: a character or a special key's name")
        .Field("KeycodeShift", &VRKeyboardKey::KeycodeShift)
        .Doc("", "the key's text when shifted; empty types Keycode")
        .Field("UseShiftKey", &VRKeyboardKey::UseShiftKey)
        .Doc("", "this key is in the shifted state");
}

VEXA_COMPONENT(VRTextInput, engine::Behaviour) {
    type.Field("AttachedKeyboard", &VRTextInput::AttachedKeyboard)
        .Doc("", "the keyboard to show")
        .Field("ActivateKeyboardOnSelect", &VRTextInput::ActivateKeyboardOnSelect)
        .Doc("", "show the keyboard when the field gets the focus")
        .Field("DeactivateKeyboardOnDeselect", &VRTextInput::DeactivateKeyboardOnDeselect)
        .Doc("", "hide it when the field loses the focus");
}

namespace {

std::string Lower(std::string text) {
    // The lambda takes an unsigned char because tolower is undefined for negative values, which
    // bytes of non-ASCII text can be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The field counts its caret in characters; the text is UTF-8.
bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
int Characters(const std::string& text) {
    return static_cast<int>(
        std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuation(c); }));
}
// Gives the byte where the character with that index starts, or the text's size when the index
// equals the character count. In "aéb", index 2 gives byte 3, because é takes two bytes.
std::size_t ByteOffset(const std::string& text, int characters) {
    std::size_t i = 0;
    for (int seen = 0; i < text.size(); ++i) {
        if (!IsContinuation(text[i]) && seen++ == characters) break;
    }
    return i;
}

}  // namespace

// --- keyboard -----------------------------------------------------------------------------------

void VRKeyboard::Awake() {
    // The keyboard may wake as it is shown, before its children count as active in the
    // hierarchy; a key counts when it and every object up to the keyboard are switched on.
    const engine::Transform* self = &transform();
    // Asks for inactive children too and then filters them by their own switches. A key switched
    // off at this moment stays out of keys_, so ToggleShift doesn't reach it.
    for (VRKeyboardKey* key : GetComponentsInChildren<VRKeyboardKey>(true)) {
        bool active = true;
        for (const engine::Transform* t = &key->transform(); t && t != self; t = t->Parent())
            active = active && t->gameObject().ActiveSelf();
        if (active) keys_.emplace_back(key);
    }
}

// Without an attached field the key is just logged, so even the shift key has no effect then.
void VRKeyboard::PressKey(const std::string& key) {
    if (AttachedInputField) {
        UpdateInputField(key);
    } else {
        engine::Debug::Log("Pressed Key : " + key, this);
    }
}

void VRKeyboard::UpdateInputField(std::string key) {
    engine::InputField& field = *AttachedInputField;
    std::string text = field.GetText();
    const int length = Characters(text);
    // Clamped so that the byte offsets below stay inside the text, whatever caret the field
    // reports.
    const int caret = std::clamp(field.CaretPosition(), 0, length);
    const bool focused = field.IsFocused();

    const std::string lower = Lower(key);
    // Only key changes here. lower stays "space", matches no special branch below, and the blank
    // is typed like a character.
    if (lower == "space") key = " ";
    // An unfocused field doesn't count as being in the middle, so typing appends whatever its
    // caret says.
    const bool inMiddle = focused && caret != length;

    if (lower == "backspace") {
        // Nothing stands before the caret: the key clicks, but the text isn't set and the field
        // doesn't take the focus.
        if (caret == 0) {
            PlayClickSound();
            return;
        }
        // Erases one whole character, however many bytes it has. With "xay" and the caret at 2,
        // bytes 1 to 2 go and "xy" is left.
        const std::size_t from = ByteOffset(text, caret - 1);
        text.erase(from, ByteOffset(text, caret) - from);
        if (inMiddle) MoveCaretBack();
    } else if (lower == "enter") {
    } else if (lower == "shift") {
        ToggleShift();
    } else {
        if (inMiddle) {
            text.insert(ByteOffset(text, caret), key);
        } else {
            text += key;
        }
        MoveCaretUp();
    }

    // Enter and shift arrive here with the text unchanged; they still click and give the field the
    // focus.
    field.SetText(text);
    PlayClickSound();
    if (!field.IsFocused()) field.ActivateInputField();
}

void VRKeyboard::ToggleShift() {
    UseShift = !UseShift;
    // Each key flips its own flag instead of copying UseShift, so keys and keyboard must start in
    // the same state to stay in step.
    for (const engine::Ref<VRKeyboardKey>& key : keys_) {
        if (VRKeyboardKey* k = key.Get()) k->ToggleShift();
    }
}

void VRKeyboard::MoveCaretUp() {
    StartRoutine(IncreaseCaretRoutine());
}

void VRKeyboard::MoveCaretBack() {
    StartRoutine(DecreaseCaretRoutine());
}

engine::Routine VRKeyboard::IncreaseCaretRoutine() {
    co_await engine::WaitForEndOfFrame();
    // The field is looked up again after the wait, since it may have been detached or replaced in
    // the meantime.
    if (engine::InputField* field = AttachedInputField.Get()) {
        const int length = Characters(field->GetText());
        field->SetCaretPosition(std::clamp(field->CaretPosition() + 1, 0, length));
        field->SetTextWithoutNotify(field->GetText());
    }
}

engine::Routine VRKeyboard::DecreaseCaretRoutine() {
    co_await engine::WaitForEndOfFrame();
    if (engine::InputField* field = AttachedInputField.Get()) {
        const int length = Characters(field->GetText());
        field->SetCaretPosition(std::clamp(field->CaretPosition() - 1, 0, length));
        field->SetTextWithoutNotify(field->GetText());
    }
}

void VRKeyboard::AttachToInputField(engine::InputField* field) {
    AttachedInputField = field;
}

void VRKeyboard::PlayClickSound() {
    if (KeyPressSound)
        VRUtils::Instance()->PlaySpatialClipAt(KeyPressSound, transform().Position(), 1.0f, 0.5f,
                                               0.0f);
}

// --- key ----------------------------------------------------------------------------------------

void VRKeyboardKey::Awake() {
    button_ = GetComponent<engine::Button>();
    label_ = GetComponentInChildren<engine::Text>(true);
    keyboard_ = GetComponentInParent<VRKeyboard>();
    if (button_) button_->onClick.AddListener(this, [this] { OnKeyHit(); });
}

void VRKeyboardKey::OnKeyHit() {
    // A key without a shifted text sends Keycode in both states. The shift key relies on this: it
    // still sends "shift" while shifted and can switch back.
    OnKeyHit(UseShiftKey && !KeycodeShift.empty() ? KeycodeShift : Keycode);
}

void VRKeyboardKey::OnKeyHit(const std::string& key) {
    if (VRKeyboard* keyboard = keyboard_.Get()) {
        keyboard->PressKey(key);
    } else {
        engine::Debug::Log("Pressed key " + key + ", but no keyboard was found", this);
    }
}

void VRKeyboardKey::ToggleShift() {
    UseShiftKey = !UseShiftKey;
    // Follows the same choice as OnKeyHit, so the label shows what the key will type.
    if (engine::Text* label = label_.Get())
        label->SetText(UseShiftKey && !KeycodeShift.empty() ? KeycodeShift : Keycode);
}

// --- text input ---------------------------------------------------------------------------------

void VRTextInput::Awake() {
    field_ = GetComponent<engine::InputField>();
    if (field_ && AttachedKeyboard) AttachedKeyboard->AttachToInputField(field_.Get());
}

void VRTextInput::Update() {
    isFocused_ = field_ && field_->IsFocused();
    VRKeyboard* keyboard = AttachedKeyboard.Get();
    // Acts on changes of focus, not on the focus itself, so a keyboard hidden by other code stays
    // hidden until the field is focused anew.
    if (isFocused_ && !wasFocused_) {
        if (ActivateKeyboardOnSelect && keyboard && !keyboard->gameObject().ActiveInHierarchy()) {
            keyboard->gameObject().SetActive(true);
            keyboard->AttachToInputField(field_.Get());
            keyboardShownTime_ = engine::Time::CurrentTime();
        }
    } else if (!isFocused_ && wasFocused_) {
        // A focus loss within 0.1 s of showing is ignored and not tried again, because wasFocused_
        // is updated below either way. The keyboard then stays up until a later loss.
        if (DeactivateKeyboardOnDeselect && keyboard &&
            keyboard->gameObject().ActiveInHierarchy() &&
            engine::Time::CurrentTime() - keyboardShownTime_ >= 0.1f) {
            keyboard->gameObject().SetActive(false);
        }
    }
    wasFocused_ = isFocused_;
}

}  // namespace Vexa
