/*
 * Tests the per-frame input state through real worlds: events are fed, the world steps, and the
 * reads of that frame are compared. The keyboard tests cover edges, loss of focus and absent
 * devices, and the facade tests check that the static calls reach the current world. The last test
 * covers the parsing of key and button names and needs no world. Since feeds take effect at a
 * frame start, a StepFrames call must stand between a feed and the read that expects it.
 */
#include "engine/input/input_system.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/testing/test_world.h"

namespace engine {
namespace {

// The three answers for one key in one frame, compared as a unit so that a failure shows them
// together.
struct KeyState {
    bool held, down, up;
    bool operator==(const KeyState&) const = default;
};

// Lets gtest print the fields by name when a comparison fails.
std::ostream& operator<<(std::ostream& os, const KeyState& s) {
    return os << "{held " << s.held << ", down " << s.down << ", up " << s.up << "}";
}

// What the keyboard feeds before each frame, and what the key reads in that frame.
struct KeyCase {
    const char* name;
    std::vector<std::vector<bool>> feeds;  // per frame: presses (true) and releases (false)
    // One expected state per frame; its length sets how many frames the case runs.
    std::vector<KeyState> frames;
};

// Each case replays its feeds on one key. In the third, the key is held when frame 2 takes a
// release and then a press: the release sets up and clears held, the press sets held and down, so
// all three read true.
TEST(Keyboard, EdgesFollowTheEventsOfEachFrame) {
    const KeyCase cases[] = {
        {"press, hold, release",
         {{true}, {}, {false}, {}},
         {{true, true, false}, {true, false, false}, {false, false, true}, {false, false, false}}},
        {"tap between two frames shows both edges",
         {{true, false}, {}},
         {{false, true, true}, {false, false, false}}},
        {"release and press again between frames",
         {{true}, {false, true}},
         {{true, true, false}, {true, true, true}}},
        {"a repeat press while held is no new edge",
         {{true}, {true}},
         {{true, true, false}, {true, false, false}}},
        {"a release without a press is nothing", {{false}}, {{false, false, false}}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world per case keeps keys held at the end of one case out of the next.
        TestWorld world;
        Keyboard& keys = InputSystem::Of(world).keyboard();
        for (std::size_t f = 0; f < c.frames.size(); ++f) {
            // A case may list fewer feeds than frames; the frames past the end feed nothing.
            for (bool press : c.feeds.size() > f ? c.feeds[f] : std::vector<bool>{})
                press ? keys.Press(KeyCode::R) : keys.Release(KeyCode::R);
            world.StepFrames();
            // The extra parentheses keep the commas inside the braces from splitting the macro's
            // arguments.
            EXPECT_EQ((KeyState{keys.GetKey(KeyCode::R), keys.GetKeyDown(KeyCode::R),
                                keys.GetKeyUp(KeyCode::R)}),
                      c.frames[f])
                << "frame " << f + 1;
            EXPECT_FALSE(keys.GetKey(KeyCode::T)) << "other keys are untouched";
        }
    }
}

// Space is held before focus goes and P is pressed after, which separates the two effects: a held
// key gets its up edge, and a queued press is thrown away.
TEST(Keyboard, LosingFocusReleasesHeldKeysAndDropsNewOnes) {
    TestWorld world;
    Keyboard& keys = InputSystem::Of(world).keyboard();
    keys.Press(KeyCode::Space);
    world.StepFrames();
    ASSERT_TRUE(keys.GetKey(KeyCode::Space));

    world.SetFocused(false);
    keys.Press(KeyCode::P);
    world.StepFrames();
    EXPECT_FALSE(keys.GetKey(KeyCode::Space));
    EXPECT_TRUE(keys.GetKeyUp(KeyCode::Space)) << "the release the window never saw";
    EXPECT_FALSE(keys.GetKeyDown(KeyCode::P));

    world.SetFocused(true);
    // With focus back, this frame would replay anything still queued, so it shows that the
    // unfocused latch emptied the queue.
    world.StepFrames();
    EXPECT_FALSE(keys.GetKey(KeyCode::P)) << "presses made while unfocused do not arrive later";
}

// Covers both halves of absence: state latched while the devices were present is cleared, and
// events fed afterwards are ignored.
TEST(Keyboard, AbsentKeyboardAndMouseReadNothing) {
    TestWorld world;
    InputSystem& input = InputSystem::Of(world);
    input.keyboard().Press(KeyCode::A);
    input.mouse().Press(MouseButton::Left);
    input.mouse().Move({3, 4});
    // This step makes A and the left button held, so the later checks prove clearing rather than a
    // state that was never set.
    world.StepFrames();
    input.SetKeyboardPresent(false);
    input.SetMousePresent(false);
    input.keyboard().Press(KeyCode::B);
    input.mouse().Move({1, 1});
    world.StepFrames();
    EXPECT_FALSE(input.keyboard().GetKey(KeyCode::A));
    EXPECT_FALSE(input.keyboard().GetKey(KeyCode::B));
    EXPECT_FALSE(input.mouse().GetButton(MouseButton::Left));
    EXPECT_EQ(input.mouse().Delta(), Vector2::zero);
    EXPECT_FALSE(Input::MousePresent());
}

TEST(InputFacade, ReadsTheCurrentWorldsKeyboardAndMouse) {
    TestWorld world;
    InputSystem& input = InputSystem::Of(world);
    // Sets the starting point without counting as movement. The two moves then add (5, -2), so the
    // position ends at (105, 48) while the delta is just (5, -2).
    input.mouse().SetPosition({100, 50});
    input.mouse().Move({4, -2});
    input.mouse().Move({1, 0});
    input.mouse().ScrollBy({0, 1});
    input.mouse().Press(MouseButton::Right);
    input.keyboard().Press(KeyCode::D);
    world.StepFrames();

    EXPECT_EQ(Input::GetAxis("Mouse X"), 5.0f) << "movement since the last frame adds up";
    EXPECT_EQ(Input::GetAxis("Mouse Y"), -2.0f);
    EXPECT_EQ(Input::GetAxis("Mouse ScrollWheel"), 1.0f);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f);
    EXPECT_EQ(Input::MousePosition(), (Vector3{105, 48, 0}));
    EXPECT_EQ(Input::MouseScrollDelta(), (Vector2{0, 1}));
    // Index 1 is MouseButton::Right, the button pressed above.
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButton(7)) << "no such button";
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::D));

    // Nothing is fed before this frame, so movement, scroll and edges drop to zero while the
    // unreleased button stays held.
    world.StepFrames();
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f) << "no movement this frame";
    EXPECT_EQ(Input::MouseScrollDelta(), Vector2::zero);
    EXPECT_FALSE(Input::GetMouseButtonDown(1));
    EXPECT_TRUE(Input::GetMouseButton(1));

    EXPECT_EQ(Input::GetAxis("Mouse Z"), 0.0f);
    EXPECT_EQ(Input::GetAxis("Mouse Z"), 0.0f);
    // The set of reported names outlives a world, so this count needs a name that nothing else in
    // the same process has read before.
    EXPECT_EQ(world.CountLogs("Input axis 'Mouse Z' is not set up."), 1) << "logged once";
}

// Writes through the static calls must show up in the first world's own system, and a second world
// must start from the defaults.
TEST(InputFacade, CursorStateIsPerWorld) {
    TestWorld world;
    EXPECT_TRUE(Cursor::Visible());
    Cursor::SetVisible(false);
    Cursor::SetLockState(CursorLockMode::Locked);
    EXPECT_EQ(InputSystem::Of(world).CursorLock(), CursorLockMode::Locked);
    EXPECT_FALSE(InputSystem::Of(world).CursorVisible());
    // Constructing this world makes it the current one; otherwise the next read would still give
    // Locked.
    TestWorld other;
    EXPECT_EQ(Cursor::LockState(), CursorLockMode::None);
}

TEST(KeyNames, AcceptTheSpellingsDataUses) {
    const std::pair<std::string_view, KeyCode> names[] = {
        {"r", KeyCode::R},
        {"R", KeyCode::R},
        {"1", KeyCode::Alpha1},
        {"Alpha7", KeyCode::Alpha7},
        {"space", KeyCode::Space},
        {"enter", KeyCode::Return},
        {"Esc", KeyCode::Escape},
        {"leftShift", KeyCode::LeftShift},
        {"upArrow", KeyCode::UpArrow},
        {"F12", KeyCode::F12},
        {"leftCtrl", KeyCode::LeftControl},
    };
    for (const auto& [name, key] : names) EXPECT_EQ(KeyCodeFromName(name), key) << name;
    // Neither a registered name nor an alias matches, so the result is empty rather than a nearby
    // key.
    EXPECT_EQ(KeyCodeFromName("F13"), std::nullopt);
    EXPECT_EQ(KeyCodeFromName(""), std::nullopt);
    EXPECT_EQ(MouseButtonFromName("leftButton"), MouseButton::Left);
    EXPECT_EQ(MouseButtonFromName("2"), MouseButton::Middle);
    // The suffix fits, but "up" is no button's name.
    EXPECT_EQ(MouseButtonFromName("upButton"), std::nullopt);
}

}  // namespace
}  // namespace engine
