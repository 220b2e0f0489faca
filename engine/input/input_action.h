#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/event.h"
#include "engine/input/input_binding.h"
#include "engine/input/input_system.h"
#include "engine/scene/asset.h"
#include "engine/scene/enum_class.h"

namespace engine {

class InputActionMap;
class InputActionAsset;
class LoadContext;
class CloneMap;
template <class T, class Enable>
struct FieldTraits;

// Value: continuous, notices while actuated. Button: pressed at the press point. PassThrough: a
// performed notice on every change of value, zero included.
VEXA_ENUM_CLASS(InputActionType, int, (Value, 0), (Button, 1), (PassThrough, 2));

enum class InputActionPhase { Disabled = 0, Waiting = 1, Started = 2, Performed = 3, Canceled = 4 };

// A named input with bindings. While enabled it samples its bindings once a frame, at frame start
// (after the XR runtime, keyboard and mouse took the frame's state): of several bindings the most
// actuated one wins. Reads of a disabled action give zero.
//
// Notices: Started when it leaves zero; Performed on every change while actuated (Value), at the
// press point (Button), or on every change (PassThrough); Canceled when it returns to zero or is
// disabled while actuated. They are raised at frame start, after every action sampled.
class InputAction {
public:
    explicit InputAction(std::string name, InputActionType type = InputActionType::Value,
                         std::string_view binding = {});
    ~InputAction();
    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;

    const std::string& Name() const { return name_; }
    InputActionType Type() const { return type_; }
    InputActionMap* ActionMap() const { return map_; }

    // A path naming no control is kept (it reads 0) and logged as a warning; asset files reject it.
    InputAction& AddBinding(std::string_view path);
    // A binding already resolved (asset files check their paths as they read them).
    InputAction& AddBinding(InputBinding binding);
    InputAction& AddCompositeBinding(std::string_view up, std::string_view down,
                                     std::string_view left, std::string_view right);
    const std::vector<InputBinding>& Bindings() const { return bindings_; }

    // Joins the current world's input system (or `world`'s) until disabled or destroyed.
    void Enable();
    void Enable(World& world);
    void Disable();
    bool Enabled() const { return enabled_; }
    InputActionPhase Phase() const { return enabled_ ? phase_ : InputActionPhase::Disabled; }

    // float: the control's value (a vector gives its length). Vector2, Vector3: the vector (a
    // number gives (value, 0...)). Quaternion: the rotation (the identity until one is read).
    // bool: IsPressed.
    template <class T>
    T ReadValue() const {
        if constexpr (std::is_same_v<T, float>) {
            return value_.AsFloat();
        } else if constexpr (std::is_same_v<T, Vector2>) {
            return value_.AsVector2();
        } else if constexpr (std::is_same_v<T, Vector3>) {
            return value_.AsVector3();
        } else if constexpr (std::is_same_v<T, Quaternion>) {
            return value_.AsQuaternion();
        } else if constexpr (std::is_same_v<T, bool>) {
            return IsPressed();
        } else {
            static_assert(std::is_same_v<T, float>,
                          "ReadValue reads float, Vector2, Vector3, Quaternion or bool");
        }
    }
    // This frame's value as the bindings gave it.
    const InputValue& Value() const { return value_; }
    // What the bindings give right now, leaving this frame's value and notices alone: poses
    // refreshed just before rendering read through here. Zero while disabled.
    InputValue ReadControls(const InputSystem& input) const;
    // How far the controls are pushed: |value| or the vector's length.
    float Magnitude() const { return value_.Magnitude(); }
    bool IsPressed() const { return enabled_ && Magnitude() >= pressPoint_; }
    bool WasPressedThisFrame() const { return pressedThisFrame_; }
    bool WasReleasedThisFrame() const { return releasedThisFrame_; }
    bool WasPerformedThisFrame() const { return performedThisFrame_; }
    float PressPoint() const { return pressPoint_; }
    void SetPressPoint(float point) { pressPoint_ = point; }

    Event<InputAction&>& Started() { return started_; }
    Event<InputAction&>& Performed() { return performed_; }
    Event<InputAction&>& Canceled() { return canceled_; }

private:
    friend class InputSystem;
    friend class InputActionMap;
    friend class InputActionAsset;
    enum Notice : std::uint8_t { kStarted = 1, kPerformed = 2, kCanceled = 4 };
    void Sample(const InputSystem& input);
    void RaiseNotices();
    void Leave();

    std::string name_;
    InputActionType type_;
    std::vector<InputBinding> bindings_;
    InputActionMap* map_ = nullptr;
    std::weak_ptr<detail::ActionRegistry> registry_;
    std::uint64_t serial_;
    InputValue value_;
    float pressPoint_ = 0.5f;
    InputActionPhase phase_ = InputActionPhase::Waiting;
    std::uint8_t notices_ = 0;
    bool enabled_ = false;
    bool pressedThisFrame_ = false;
    bool releasedThisFrame_ = false;
    bool performedThisFrame_ = false;
    Event<InputAction&> started_;
    Event<InputAction&> performed_;
    Event<InputAction&> canceled_;
};

// A named group of actions, enabled and disabled together.
class InputActionMap {
public:
    explicit InputActionMap(std::string name) : name_(std::move(name)) {}
    InputActionMap(const InputActionMap&) = delete;
    InputActionMap& operator=(const InputActionMap&) = delete;

    const std::string& Name() const { return name_; }
    InputActionAsset* Asset() const { return asset_; }
    InputAction& AddAction(std::string name, InputActionType type = InputActionType::Value,
                           std::string_view binding = {});
    InputAction* FindAction(std::string_view name) const;
    const std::vector<std::unique_ptr<InputAction>>& Actions() const { return actions_; }
    void Enable();
    void Disable();

private:
    friend class InputActionAsset;
    std::string name_;
    InputActionAsset* asset_ = nullptr;
    std::vector<std::unique_ptr<InputAction>> actions_;
};

// Designer data: maps of actions and their bindings, from an asset file
//   {"type": "InputActionAsset", "name": "Emulator", "maps": [{"name": "Player", "actions": [
//     {"name": "Look", "type": "Value", "bindings": ["<Mouse>/delta"]},
//     {"name": "Move", "bindings": [{"composite": "2DVector", "up": "<Keyboard>/w",
//      "down": "<Keyboard>/s", "left": "<Keyboard>/a", "right": "<Keyboard>/d"}]}]}]}
// or built in code.
class InputActionAsset final : public Asset {
public:
    InputActionAsset() = default;
    explicit InputActionAsset(std::string name) { SetName(std::move(name)); }
    const char* KindName() const override { return "InputActionAsset"; }

    InputActionMap& AddActionMap(std::string name);
    InputActionMap* FindActionMap(std::string_view name) const;
    // "Map/Action", or an action's name in any map (the first map that has it).
    InputAction* FindAction(std::string_view name) const;
    const std::vector<std::unique_ptr<InputActionMap>>& ActionMaps() const { return maps_; }
    void Enable();
    void Disable();

    // Reads asset data outside a content folder, as Content reads the asset kind: a DataError
    // names the file, the asset and the field ("maps[0].actions[1].bindings[0]").
    static std::unique_ptr<InputActionAsset> FromJson(std::string name, const nlohmann::json& data,
                                                      const std::string& file);
    static std::unique_ptr<InputActionAsset> FromFile(const std::filesystem::path& file);

private:
    std::vector<std::unique_ptr<InputActionMap>> maps_;
};

// A binding field: a path string, {"path": ...}, or {"composite": "2DVector", "up": ...,
// "down": ..., "left": ..., "right": ...} (parts may be left out). A path naming no control is
// refused, naming the field.
template <>
struct FieldTraits<InputBinding, void> {
    static void Read(InputBinding& out, const nlohmann::json& value, LoadContext& context);
    static void Copy(const InputBinding& source, InputBinding& target, const CloneMap&) {
        target = source;
    }
};

// A designer field naming one action of an asset: {"asset": "Emulator", "action": "Player/Look"}.
struct InputActionReference {
    Ref<InputActionAsset> asset;
    std::string action;
    // The action, or nullptr when the asset is unset or has no such action.
    InputAction* Action() const { return asset ? asset->FindAction(action) : nullptr; }
};

// A designer field that is either an action of an asset or an action of its own made of binding
// paths: {"asset": "Rig", "action": "Feet/Left"} or
// {"bindings": ["<XRTracker>{LeftFoot}/devicePosition"]}. The asset's action wins when both are
// given. Each copy makes its own inline action.
struct InputActionProperty {
    Ref<InputActionAsset> asset;
    std::string action;
    std::vector<std::string> bindings;

    InputActionProperty() = default;
    InputActionProperty(const InputActionProperty& other)
        : asset(other.asset), action(other.action), bindings(other.bindings) {}
    InputActionProperty& operator=(const InputActionProperty& other);

    // Whether it names anything at all.
    bool IsSet() const { return static_cast<bool>(asset) || !bindings.empty(); }
    // Whether the action is the asset's (enabled and disabled by whoever owns the asset).
    bool IsReference() const { return static_cast<bool>(asset); }
    // The asset's action, else the inline one (made on first use), else nullptr.
    InputAction* Action() const;
    // An inline action belongs to the component holding the property, which switches it on and
    // off with itself; an asset's action is left to whoever owns the asset.
    void EnableInline() const;
    void DisableInline() const;

private:
    mutable std::unique_ptr<InputAction> inline_;
};

}  // namespace engine
