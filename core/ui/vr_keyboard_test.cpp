/*
 * Drives the keyboard through a scene loaded from JSON, clicking its buttons and stepping frames
 * as a running world would. The fixture loads the scene with the keyboard hidden, and the tests
 * then check the field's text, caret and focus, or whether the keyboard is showing. Stepping
 * matters throughout, because caret moves and focus changes are handled by later frame work and
 * not by the click itself.
 */
#include <string>

#include <gtest/gtest.h>

#include "core/ui/vr_keyboard.h"
#include "engine/core/game_object.h"
#include "engine/testing/test_world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"

namespace Vexa {
namespace {

// A keyboard with a few keys, and a name field whose text input shows it on focus.
std::string KeyboardScene(const std::string& field, const std::string& textInput = "") {
    // Button and key component share one object, since the key looks for its button there, and the
    // label is a child. The label starts with the plain text, as it is rewritten only when shift
    // toggles.
    const auto key = [](const std::string& name, const std::string& code,
                        const std::string& shifted = "") {
        return R"({"name": ")" + name + R"(", "components": [{"type": "engine::Button"},
          {"type": "VRKeyboardKey", "Keycode": ")" +
               code + R"(", "KeycodeShift": ")" + shifted +
               R"("}], "children": [{"name": "Label", "components": [
          {"type": "Text", "text": ")" +
               code + R"("}]}]})";
    };
    // field is spliced in as raw JSON members, and textInput must begin with a comma because it
    // follows another member. The codes "Backspace", "SPACE" and "Enter" are cased differently on
    // purpose of the match, which ignores case.
    return R"({"objects": [
  {"name": "Keyboard", "active": false, "components": [{"type": "Canvas"}, {"type": "VRKeyboard"}],
   "children": [)" +
           key("A", "a", "A") + "," + key("Dot", ".") + "," + key("Shift", "shift") + "," +
           key("Back", "Backspace") + "," + key("Space", "SPACE") + "," + key("Enter", "Enter") +
           R"(]},
  {"name": "Name", "components": [{"type": "InputField", )" +
           field + R"(}, {"type": "VRTextInput", "AttachedKeyboard": "Keyboard")" + textInput +
           R"(}]}
]})";
}

struct Typing {
    engine::TestWorld world;
    engine::InputField* field = nullptr;
    engine::GameObject* keyboard = nullptr;

    explicit Typing(const std::string& field_ = R"("text": "xy")", const std::string& input = "") {
        world.Load(KeyboardScene(field_, input));
        field = world.Find<engine::InputField>("Name");
        // Hidden, so found through the field's text input.
        keyboard = &world.Find<VRTextInput>("Name")->AttachedKeyboard->gameObject();
    }
    // Clicks a key (as a pointer or a finger does) and lets the frame end.
    void Press(const char* key) {
        // key is the name of the key's object, such as "Dot" or "Back", not the text it types.
        engine::GameObject* k = keyboard->transform().Find(key)
                                    ? &keyboard->transform().Find(key)->gameObject()
                                    : nullptr;
        // A failed assertion here leaves Press alone; the calling test carries on.
        ASSERT_NE(k, nullptr) << key;
        k->GetComponent<engine::Button>()->Press();
        // The caret moves at the end of the frame, so a caret check needs this step first.
        world.StepFrames(1);
    }
};

TEST(VRKeyboard, TypesAtTheCaretWithShiftAndBackspace) {
    Typing t;
    t.field->ActivateInputField();
    t.world.StepFrames(1);
    ASSERT_TRUE(t.keyboard->ActiveSelf()) << "shown when the field took the focus";

    // Between x and y.
    t.field->SetCaretPosition(1);
    t.Press("A");
    EXPECT_EQ(t.field->GetText(), "xay");
    EXPECT_EQ(t.field->CaretPosition(), 2);
    t.Press("Back");
    EXPECT_EQ(t.field->GetText(), "xy");
    EXPECT_EQ(t.field->CaretPosition(), 1);

    // Shifted: the a key types and shows A; a key without a shifted text keeps its own.
    t.Press("Shift");
    // Shift changes the keys and leaves the text alone.
    EXPECT_EQ(t.field->GetText(), "xy");
    EXPECT_EQ(t.keyboard->transform()
                  .Find("A/Label")
                  ->gameObject()
                  .GetComponent<engine::Text>()
                  ->GetText(),
              "A");
    EXPECT_EQ(t.keyboard->transform()
                  .Find("Dot/Label")
                  ->gameObject()
                  .GetComponent<engine::Text>()
                  ->GetText(),
              ".");
    // From "xy" with the caret at 1, A gives "xAy" with the caret at 2 and the dot gives "xA.y"
    // with the caret at 3.
    t.Press("A");
    t.Press("Dot");
    EXPECT_EQ(t.field->GetText(), "xA.y");
    t.Press("Space");
    t.Press("Enter");
    // The space moves the caret from 3 to 4; Enter adds nothing and leaves it there.
    EXPECT_EQ(t.field->GetText(), "xA. y");
    EXPECT_EQ(t.field->CaretPosition(), 4);
}

TEST(VRKeyboard, AnUnfocusedFieldTakesTheKeyAtItsEndAndTheFocus) {
    Typing t;
    // Shown directly and not by focusing the field, so the field is still unfocused when the key
    // is pressed.
    t.keyboard->SetActive(true);
    t.world.StepFrames(1);
    t.field->SetCaretPosition(0);
    t.Press("A");
    // The caret was put at 0, yet the letter lands at the end: the caret is ignored for typing
    // until the field has the focus.
    EXPECT_EQ(t.field->GetText(), "xya");
    EXPECT_TRUE(t.field->IsFocused());

    Typing empty(R"("text": "")");
    empty.keyboard->SetActive(true);
    empty.world.StepFrames(1);
    empty.Press("Back");
    EXPECT_EQ(empty.field->GetText(), "");
    // Backspace at caret 0 returns before the focus step, while Enter below runs on and reaches
    // it.
    EXPECT_FALSE(empty.field->IsFocused());
    empty.Press("Enter");
    EXPECT_EQ(empty.field->GetText(), "");
    EXPECT_TRUE(empty.field->IsFocused());
}

TEST(VRTextInput, HidesTheKeyboardOnlyOnceItHasBeenShownForATenthOfASecond) {
    Typing t(R"("text": "")", R"(, "DeactivateKeyboardOnDeselect": true)");
    t.field->ActivateInputField();
    t.world.StepFrames(1);
    ASSERT_TRUE(t.keyboard->ActiveSelf());
    t.field->EndEdit();
    t.world.StepFrames(1);
    EXPECT_TRUE(t.keyboard->ActiveSelf()) << "lost the focus within 0.1 s";

    // The keyboard is still up, so its shown time isn't renewed; the 0.2 s step alone takes it
    // past the 0.1 s limit.
    t.field->ActivateInputField();
    t.world.StepSeconds(0.2f);
    t.field->EndEdit();
    t.world.StepFrames(1);
    EXPECT_FALSE(t.keyboard->ActiveSelf());
}

}  // namespace
}  // namespace Vexa
