// The in-world keyboard played as a person in a headset plays it: the right controller's pointer
// presses the keys of SceneKeyboardTest and the name field logs every change of its text.

#include <gtest/gtest.h>

#include <string>

#include "tests/scripted_run.h"

namespace {

using vexa_test::ContentScript;
using vexa_test::ScriptedRunLog;

TEST(KeyboardScene, ThePointerTypesIntoTheNameFieldTheSameWayEachTime) {
    const std::string log = ScriptedRunLog("SceneKeyboardTest", ContentScript("TypeNameKeyboard"),
                                           5.0f, "keyboard-scene.json");
    // Backspace on the empty field changes nothing; h, then the shifted I; enter keeps the text.
    const std::size_t h = log.find("[SCRIPT] Type h\nh\n");
    const std::size_t shifted = log.find("[SCRIPT] Type I\nhI\n");
    EXPECT_NE(h, std::string::npos) << log;
    EXPECT_NE(shifted, std::string::npos) << log;
    EXPECT_LT(h, shifted);
    EXPECT_EQ(vexa_test::Count(log, "\nhI\n"), 1) << log;
    EXPECT_EQ(log, ScriptedRunLog("SceneKeyboardTest", ContentScript("TypeNameKeyboard"), 5.0f,
                                  "keyboard-scene.json"));
}

}  // namespace
