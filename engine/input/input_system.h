#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/key_code.h"
#include "engine/math/math.h"
#include "engine/xr/xr_runtime.h"

namespace engine {

class InputAction;

// Held buttons and this frame's edges for a device of N buttons. Presses and releases fed
// between frames are replayed in order at the next frame start, so a button that goes down and up
// before a frame still shows both edges in that frame.
template <std::size_t N>
class ButtonStates {
public:
    bool Held(std::size_t i) const { return i < N && held_.test(i); }
    bool Down(std::size_t i) const { return i < N && down_.test(i); }
    bool Up(std::size_t i) const { return i < N && up_.test(i); }
    bool AnyHeld() const { return held_.any(); }
    bool AnyDown() const { return down_.any(); }

    void Feed(std::size_t i, bool down) {
        if (i < N) events_.push_back({i, down});
    }
    // Takes this frame's edges. Without focus, buttons held so far are let go: they would never
    // see their release.
    void Latch(bool receiving) {
        down_.reset();
        up_.reset();
        if (!receiving) {
            events_.clear();
            up_ = held_;
            held_.reset();
            return;
        }
        for (const Event& e : events_) {
            if (e.down && !held_.test(e.index)) {
                held_.set(e.index);
                down_.set(e.index);
            } else if (!e.down && held_.test(e.index)) {
                held_.reset(e.index);
                up_.set(e.index);
            }
        }
        events_.clear();
    }
    void Clear() {
        events_.clear();
        held_.reset();
        down_.reset();
        up_.reset();
    }

private:
    struct Event {
        std::size_t index;
        bool down;
    };
    std::vector<Event> events_;
    std::bitset<N> held_, down_, up_;
};

// The keyboard as the game sees it in one frame.
class Keyboard {
public:
    bool Present() const { return present_; }
    // Held now, went down this frame, came up this frame.
    bool GetKey(KeyCode key) const { return key != KeyCode::None && keys_.Held(Index(key)); }
    bool GetKeyDown(KeyCode key) const { return key != KeyCode::None && keys_.Down(Index(key)); }
    bool GetKeyUp(KeyCode key) const { return key != KeyCode::None && keys_.Up(Index(key)); }
    bool AnyKey() const { return keys_.AnyHeld(); }
    bool AnyKeyDown() const { return keys_.AnyDown(); }

    // Driving (tests, scripts, the runner): takes effect at the next frame start.
    void Press(KeyCode key) { Feed(key, true); }
    void Release(KeyCode key) { Feed(key, false); }

private:
    friend class InputSystem;
    static std::size_t Index(KeyCode key) { return static_cast<std::size_t>(key); }
    void Feed(KeyCode key, bool down) {
        if (present_ && key != KeyCode::None) keys_.Feed(Index(key), down);
    }
    void Latch(bool receiving) { keys_.Latch(receiving); }
    void SetPresent(bool present) {
        present_ = present;
        if (!present) keys_.Clear();
    }

    ButtonStates<kKeyCodeCount> keys_;
    bool present_ = true;
};

// The mouse in one frame: pointer position in pixels, movement and scroll since the last frame,
// buttons with edges as for keys.
class Mouse {
public:
    bool Present() const { return present_; }
    Vector2 Position() const { return position_; }
    Vector2 Delta() const { return delta_; }
    Vector2 Scroll() const { return scroll_; }
    bool GetButton(MouseButton b) const { return buttons_.Held(Index(b)); }
    bool GetButtonDown(MouseButton b) const { return buttons_.Down(Index(b)); }
    bool GetButtonUp(MouseButton b) const { return buttons_.Up(Index(b)); }

    // Driving: movement and scroll add up until the next frame start, which reports them.
    void Move(Vector2 delta);
    // Puts the pointer somewhere without reporting movement.
    void SetPosition(Vector2 position) { pendingPosition_ = position; }
    void ScrollBy(Vector2 amount) { pendingScroll_ += amount; }
    void Press(MouseButton b) { Feed(b, true); }
    void Release(MouseButton b) { Feed(b, false); }

private:
    friend class InputSystem;
    // Negative values wrap to huge indices, which ButtonStates ignores.
    static std::size_t Index(MouseButton b) { return static_cast<std::size_t>(b); }
    void Feed(MouseButton b, bool down) {
        if (present_) buttons_.Feed(Index(b), down);
    }
    void Latch(bool receiving);
    void SetPresent(bool present);

    ButtonStates<kMouseButtonCount> buttons_;
    Vector2 position_, pendingPosition_;
    Vector2 delta_, pendingDelta_;
    Vector2 scroll_, pendingScroll_;
    bool present_ = true;
};

enum class CursorLockMode { None = 0, Locked = 1, Confined = 2 };

namespace detail {
// The enabled actions of one world. Shared with the actions (weakly), so an action that outlives
// its world's input system, or a system that outlives an action, never reaches a freed partner.
struct ActionRegistry {
    struct Entry {
        InputAction* action;
        std::uint64_t serial;
    };
    std::vector<Entry> entries;
    bool Contains(std::uint64_t serial) const;
};
}  // namespace detail

// Keyboard, mouse, cursor and the input actions of one world. At each frame start, after the XR
// runtime sampled its devices, the keyboard and mouse take this frame's state and then every
// enabled action samples its bindings once; notices of the actions follow.
class InputSystem final : public WorldSystem {
public:
    static constexpr int kOrder = XRRuntime::kOrder + 10;

    explicit InputSystem(World& world);
    ~InputSystem() override;
    static InputSystem& Of(World& world) { return world.System<InputSystem>(); }

    int Order() const override { return kOrder; }
    void OnFrameStart() override;

    Keyboard& keyboard() { return keyboard_; }
    const Keyboard& keyboard() const { return keyboard_; }
    Mouse& mouse() { return mouse_; }
    const Mouse& mouse() const { return mouse_; }
    XRRuntime& runtime() const { return runtime_; }

    // An absent keyboard or mouse reads nothing and ignores what is fed to it.
    void SetKeyboardPresent(bool present) { keyboard_.SetPresent(present); }
    void SetMousePresent(bool present) { mouse_.SetPresent(present); }

    bool CursorVisible() const { return cursorVisible_; }
    void SetCursorVisible(bool visible) { cursorVisible_ = visible; }
    CursorLockMode CursorLock() const { return cursorLock_; }
    void SetCursorLock(CursorLockMode mode) { cursorLock_ = mode; }

    const std::shared_ptr<detail::ActionRegistry>& Actions() const { return actions_; }

private:
    XRRuntime& runtime_;
    Keyboard keyboard_;
    Mouse mouse_;
    std::shared_ptr<detail::ActionRegistry> actions_;
    std::vector<detail::ActionRegistry::Entry> sampling_;
    bool cursorVisible_ = true;
    CursorLockMode cursorLock_ = CursorLockMode::None;
};

// The current world's cursor.
struct Cursor {
    static bool Visible();
    static void SetVisible(bool visible);
    static CursorLockMode LockState();
    static void SetLockState(CursorLockMode mode);
};

// The current world's keyboard and mouse in the familiar static style.
struct Input {
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool AnyKey();
    static bool AnyKeyDown();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    // "Mouse X", "Mouse Y" (this frame's mouse movement), "Mouse ScrollWheel", "Horizontal" and
    // "Vertical" (arrows or WASD, -1..1). Any other name logs an error once and reads 0.
    static float GetAxis(std::string_view axis);
    static float GetAxisRaw(std::string_view axis) { return GetAxis(axis); }
    static Vector3 MousePosition();
    static Vector2 MouseScrollDelta();
    static bool MousePresent();
};

}  // namespace engine
