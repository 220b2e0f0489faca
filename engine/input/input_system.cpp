/*
 * Collects mouse and keyboard events between frames, turns them into one state per frame, and
 * offers static calls to read it. Movement, scroll and button events wait in pending fields until
 * OnFrameStart latches them. Latching comes first there, then the enabled actions sample, then
 * their notices go out. The static Input and Cursor calls resolve the current world on each call,
 * so the state they read lives in that world's InputSystem.
 */
#include "engine/input/input_system.h"

#include <set>
#include <string>

#include "engine/core/debug.h"
#include "engine/input/input_action.h"

namespace engine {

// --- mouse ------------------------------------------------------------------------------------

void Mouse::Move(Vector2 delta) {
    // Movement fed to an absent mouse is dropped whole, so the pointer does not jump when the
    // mouse comes back.
    if (!present_) return;
    pendingDelta_ += delta;
    pendingPosition_ += delta;
}

// Publishes the pending values for one frame. The pointer position is kept up to date even without
// focus, while movement and scroll read zero then. Pending movement and scroll are emptied either
// way, so what gathered while unfocused does not arrive later as one big jump. The pending
// position stays, since later moves add to it.
void Mouse::Latch(bool receiving) {
    position_ = pendingPosition_;
    delta_ = receiving ? pendingDelta_ : Vector2{};
    scroll_ = receiving ? pendingScroll_ : Vector2{};
    pendingDelta_ = {};
    pendingScroll_ = {};
    buttons_.Latch(receiving);
}

void Mouse::SetPresent(bool present) {
    present_ = present;
    if (present) return;
    // Held buttons vanish here without an up edge, unlike on focus loss, where Latch reports one.
    // The position keeps its last value.
    buttons_.Clear();
    delta_ = pendingDelta_ = scroll_ = pendingScroll_ = {};
}

// --- system -----------------------------------------------------------------------------------

bool detail::ActionRegistry::Contains(std::uint64_t serial) const {
    for (const Entry& e : entries) {
        if (e.serial == serial) return true;
    }
    return false;
}

InputSystem::InputSystem(World& world)
    : WorldSystem(world),
      runtime_(XRRuntime::Of(world)),
      actions_(std::make_shared<detail::ActionRegistry>()) {}

InputSystem::~InputSystem() = default;

void InputSystem::OnFrameStart() {
    const bool focused = world().Focused();
    keyboard_.Latch(focused);
    mouse_.Latch(focused);

    // Every action samples before any notice goes out, so handlers see one consistent frame.
    sampling_ = actions_->entries;
    for (const auto& e : sampling_) {
        if (actions_->Contains(e.serial)) e.action->Sample(*this);
    }
    for (const auto& e : sampling_) {
        // A handler run earlier in this loop may have taken this action out; its pointer is
        // followed only while its serial is still registered. An action added by a handler is not
        // in the copy and first samples next frame.
        if (!actions_->Contains(e.serial)) continue;
        World::Guarded(nullptr, [&e] { e.action->RaiseNotices(); });
    }
}

// --- facades ----------------------------------------------------------------------------------

namespace {

// Needs a current world: the pointer is dereferenced unchecked.
InputSystem& Current() {
    return InputSystem::Of(*World::Current());
}

// Two keys for the same direction still give 1, not 2, and opposite directions cancel: D with A
// reads 0.
float KeyAxis(const Keyboard& k, KeyCode plus, KeyCode plusAlt, KeyCode minus, KeyCode minusAlt) {
    const float p = (k.GetKey(plus) || k.GetKey(plusAlt)) ? 1.0f : 0.0f;
    const float m = (k.GetKey(minus) || k.GetKey(minusAlt)) ? 1.0f : 0.0f;
    return p - m;
}

// On false, out is left unset, so callers must test the result before using it, as the && chains
// below do.
bool ButtonIndex(int button, MouseButton& out) {
    if (button < 0 || button >= kMouseButtonCount) return false;
    out = static_cast<MouseButton>(button);
    return true;
}

}  // namespace

bool Cursor::Visible() {
    return Current().CursorVisible();
}
void Cursor::SetVisible(bool visible) {
    Current().SetCursorVisible(visible);
}
CursorLockMode Cursor::LockState() {
    return Current().CursorLock();
}
void Cursor::SetLockState(CursorLockMode mode) {
    Current().SetCursorLock(mode);
}

bool Input::GetKey(KeyCode key) {
    return Current().keyboard().GetKey(key);
}
bool Input::GetKeyDown(KeyCode key) {
    return Current().keyboard().GetKeyDown(key);
}
bool Input::GetKeyUp(KeyCode key) {
    return Current().keyboard().GetKeyUp(key);
}
bool Input::AnyKey() {
    return Current().keyboard().AnyKey();
}
bool Input::AnyKeyDown() {
    return Current().keyboard().AnyKeyDown();
}

bool Input::GetMouseButton(int button) {
    MouseButton b;
    return ButtonIndex(button, b) && Current().mouse().GetButton(b);
}
bool Input::GetMouseButtonDown(int button) {
    MouseButton b;
    return ButtonIndex(button, b) && Current().mouse().GetButtonDown(b);
}
bool Input::GetMouseButtonUp(int button) {
    MouseButton b;
    return ButtonIndex(button, b) && Current().mouse().GetButtonUp(b);
}

float Input::GetAxis(std::string_view axis) {
    const InputSystem& input = Current();
    if (axis == "Mouse X") return input.mouse().Delta().x;
    if (axis == "Mouse Y") return input.mouse().Delta().y;
    if (axis == "Mouse ScrollWheel") return input.mouse().Scroll().y;
    if (axis == "Horizontal")
        return KeyAxis(input.keyboard(), KeyCode::D, KeyCode::RightArrow, KeyCode::A,
                       KeyCode::LeftArrow);
    if (axis == "Vertical")
        return KeyAxis(input.keyboard(), KeyCode::W, KeyCode::UpArrow, KeyCode::S,
                       KeyCode::DownArrow);
    // Once per name: a typo in a per-frame read would otherwise flood the log.
    static std::set<std::string, std::less<>> reported;
    if (reported.insert(std::string(axis)).second)
        Debug::LogError(Format("Input axis '{0}' is not set up.", axis));
    return 0.0f;
}

Vector3 Input::MousePosition() {
    const Vector2 p = Current().mouse().Position();
    return {p.x, p.y, 0.0f};
}

Vector2 Input::MouseScrollDelta() {
    return Current().mouse().Scroll();
}
bool Input::MousePresent() {
    return Current().mouse().Present();
}

}  // namespace engine
