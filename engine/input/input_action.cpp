#include "engine/input/input_action.h"

#include <algorithm>
#include <atomic>

#include <nlohmann/json.hpp>

#include "engine/core/debug.h"
#include "engine/scene/assets.h"
#include "engine/scene/content.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/type_registry.h"

namespace engine {

namespace {

std::atomic<std::uint64_t> nextSerial{0};

}  // namespace

VEXA_ENUM(InputActionType, {"Value", 0}, {"Button", 1}, {"PassThrough", 2});
VEXA_ENUM(CursorLockMode, {"None", 0}, {"Locked", 1}, {"Confined", 2});

VEXA_RECORD(InputActionReference) {
    type.Field("asset", &InputActionReference::asset)
        .Field("action", &InputActionReference::action);
}

VEXA_RECORD(InputActionProperty) {
    type.Field("asset", &InputActionProperty::asset)
        .Field("action", &InputActionProperty::action)
        .Field("bindings", &InputActionProperty::bindings);
}

[[maybe_unused]] static const bool kAssetKindRegistered = [] {
    Content::RegisterAssetKind("InputActionAsset",
                               [](const std::string& name, const nlohmann::json& data,
                                  const std::string& file) -> std::unique_ptr<Asset> {
                                   return InputActionAsset::FromJson(name, data, file);
                               });
    return true;
}();

// --- action -----------------------------------------------------------------------------------

InputAction::InputAction(std::string name, InputActionType type, std::string_view binding)
    : name_(std::move(name)), type_(type), serial_(++nextSerial) {
    if (!binding.empty()) AddBinding(binding);
}

InputAction::~InputAction() {
    Leave();
}

InputAction& InputAction::AddBinding(std::string_view path) {
    InputBinding binding;
    binding.path = std::string(path);
    std::string error;
    binding.control = InputControl::Parse(path, &error);
    if (!binding.control) {
        Debug::LogWarning(
            Format("Input action '{0}': binding {1}; it will read nothing.", name_, error));
    }
    bindings_.push_back(std::move(binding));
    return *this;
}

InputAction& InputAction::AddCompositeBinding(std::string_view up, std::string_view down,
                                              std::string_view left, std::string_view right) {
    InputBinding binding;
    binding.composite = true;
    binding.path = "2DVector(" + std::string(up) + "," + std::string(down) + "," +
                   std::string(left) + "," + std::string(right) + ")";
    const std::string_view paths[] = {up, down, left, right};
    for (std::size_t i = 0; i < 4; ++i) {
        if (paths[i].empty()) continue;
        std::string error;
        binding.parts[i] = InputControl::Parse(paths[i], &error);
        if (!binding.parts[i]) {
            Debug::LogWarning(
                Format("Input action '{0}': binding {1}; it will read nothing.", name_, error));
        }
    }
    bindings_.push_back(std::move(binding));
    return *this;
}

void InputAction::Enable() {
    if (World* world = World::Current()) Enable(*world);
}

void InputAction::Enable(World& world) {
    if (enabled_) return;
    const auto& registry = InputSystem::Of(world).Actions();
    registry->entries.push_back({this, serial_});
    registry_ = registry;
    enabled_ = true;
    phase_ = InputActionPhase::Waiting;
    value_ = {};
}

void InputAction::Leave() {
    if (auto registry = registry_.lock()) {
        std::erase_if(registry->entries, [this](const detail::ActionRegistry::Entry& e) {
            return e.serial == serial_;
        });
    }
    registry_.reset();
}

void InputAction::Disable() {
    if (!enabled_) return;
    const bool actuated = Magnitude() > 0.0f && type_ != InputActionType::PassThrough;
    Leave();
    enabled_ = false;
    value_ = {};
    pressedThisFrame_ = releasedThisFrame_ = performedThisFrame_ = false;
    notices_ = 0;
    phase_ = InputActionPhase::Waiting;
    if (actuated) canceled_.Invoke(*this);
}

InputValue InputAction::ReadControls(const InputSystem& input) const {
    InputValue best;
    if (!enabled_) return best;
    float bestMagnitude = -1.0f;
    for (const InputBinding& binding : bindings_) {
        const InputValue v = binding.Read(input);
        const float m = v.Magnitude();
        if (m > bestMagnitude) {
            best = v;
            bestMagnitude = m;
        }
    }
    return best;
}

void InputAction::Sample(const InputSystem& input) {
    const InputValue old = value_;
    const float before = Magnitude();
    const bool wasPressed = before >= pressPoint_;
    value_ = ReadControls(input);

    const float after = Magnitude();
    const bool pressed = after >= pressPoint_;
    pressedThisFrame_ = pressed && !wasPressed;
    releasedThisFrame_ = !pressed && wasPressed;
    const bool changed = old.v.x != value_.v.x || old.v.y != value_.v.y || old.v.z != value_.v.z ||
                         old.v.w != value_.v.w;
    notices_ = 0;
    switch (type_) {
        case InputActionType::Value:
            if (after > 0.0f) {
                if (before == 0.0f) notices_ |= kStarted;
                if (changed) notices_ |= kPerformed;
            } else if (before > 0.0f) {
                notices_ |= kCanceled;
            }
            break;
        case InputActionType::Button:
            if (after > 0.0f && before == 0.0f) notices_ |= kStarted;
            if (pressedThisFrame_) notices_ |= kPerformed;
            if (after == 0.0f && before > 0.0f) notices_ |= kCanceled;
            break;
        case InputActionType::PassThrough:
            if (changed) notices_ |= kPerformed;
            break;
    }
    performedThisFrame_ = (notices_ & kPerformed) != 0;
    if (notices_ & kCanceled) {
        phase_ = InputActionPhase::Waiting;
    } else if (notices_ & kPerformed) {
        phase_ = InputActionPhase::Performed;
    } else if (notices_ & kStarted) {
        phase_ = InputActionPhase::Started;
    }
}

void InputAction::RaiseNotices() {
    // A handler may disable or destroy this action; the checks between notices keep the rest from
    // running on a dead or disabled action.
    const std::uint8_t notices = notices_;
    const std::uint64_t serial = serial_;
    auto registry = registry_.lock();
    auto stillHere = [&] { return registry && registry->Contains(serial); };
    if ((notices & kStarted) && stillHere()) started_.Invoke(*this);
    if ((notices & kPerformed) && stillHere()) performed_.Invoke(*this);
    if ((notices & kCanceled) && stillHere()) canceled_.Invoke(*this);
}

// --- designer fields ---------------------------------------------------------------------------

InputActionProperty& InputActionProperty::operator=(const InputActionProperty& other) {
    if (this == &other) return *this;
    asset = other.asset;
    action = other.action;
    bindings = other.bindings;
    inline_.reset();
    return *this;
}

InputAction* InputActionProperty::Action() const {
    if (asset) return asset->FindAction(action);
    if (bindings.empty()) return nullptr;
    if (!inline_) {
        inline_ = std::make_unique<InputAction>("inline");
        for (const std::string& path : bindings) inline_->AddBinding(path);
    }
    return inline_.get();
}

// --- map and asset ----------------------------------------------------------------------------

InputAction& InputActionMap::AddAction(std::string name, InputActionType type,
                                       std::string_view binding) {
    actions_.push_back(std::make_unique<InputAction>(std::move(name), type, binding));
    actions_.back()->map_ = this;
    return *actions_.back();
}

InputAction* InputActionMap::FindAction(std::string_view name) const {
    for (const auto& action : actions_) {
        if (action->Name() == name) return action.get();
    }
    return nullptr;
}

void InputActionMap::Enable() {
    for (auto& action : actions_) action->Enable();
}

void InputActionMap::Disable() {
    for (auto& action : actions_) action->Disable();
}

InputActionMap& InputActionAsset::AddActionMap(std::string name) {
    maps_.push_back(std::make_unique<InputActionMap>(std::move(name)));
    maps_.back()->asset_ = this;
    return *maps_.back();
}

InputActionMap* InputActionAsset::FindActionMap(std::string_view name) const {
    for (const auto& map : maps_) {
        if (map->Name() == name) return map.get();
    }
    return nullptr;
}

InputAction* InputActionAsset::FindAction(std::string_view name) const {
    if (const auto slash = name.find('/'); slash != std::string_view::npos) {
        const InputActionMap* map = FindActionMap(name.substr(0, slash));
        return map ? map->FindAction(name.substr(slash + 1)) : nullptr;
    }
    for (const auto& map : maps_) {
        if (InputAction* action = map->FindAction(name)) return action;
    }
    return nullptr;
}

void InputActionAsset::Enable() {
    for (auto& map : maps_) map->Enable();
}

void InputActionAsset::Disable() {
    for (auto& map : maps_) map->Disable();
}

namespace {

using json = nlohmann::json;

struct AssetReader {
    const std::string& file;
    std::string where;  // "map 'Player': action 'Look'"

    [[noreturn]] void Fail(const std::string& what) const {
        throw DataError(file + ": " + (where.empty() ? "" : where + ": ") + what);
    }
    const json& Member(const json& object, const char* key, json::value_t kind,
                       const char* expected) const {
        auto it = object.find(key);
        if (it == object.end()) Fail(std::string("missing \"") + key + "\"");
        if (it->type() != kind) Fail(std::string("\"") + key + "\" must be " + expected);
        return *it;
    }
    std::string String(const json& object, const char* key) const {
        return Member(object, key, json::value_t::string, "a string").get<std::string>();
    }
    InputControl Control(const json& path, const std::string& binding) const {
        if (!path.is_string()) Fail(binding + " must be a binding path string");
        std::string error;
        auto control = InputControl::Parse(path.get<std::string>(), &error);
        if (!control) Fail(binding + ": " + error);
        return *control;
    }
};

InputActionType ActionType(const AssetReader& r, const json& action) {
    auto it = action.find("type");
    if (it == action.end()) return InputActionType::Value;
    if (it->is_string()) {
        const std::string t = it->get<std::string>();
        if (t == "Value") return InputActionType::Value;
        if (t == "Button") return InputActionType::Button;
        if (t == "PassThrough") return InputActionType::PassThrough;
    }
    r.Fail("\"type\" must be \"Value\", \"Button\" or \"PassThrough\"");
}

}  // namespace

std::unique_ptr<InputActionAsset> InputActionAsset::FromJson(std::string name, const json& data,
                                                             const std::string& file) {
    AssetReader r{file, {}};
    if (!data.is_object()) r.Fail("an input-action asset must be an object");
    auto asset = std::make_unique<InputActionAsset>(std::move(name));
    const json& maps = r.Member(data, "maps", json::value_t::array, "a list of action maps");
    for (std::size_t m = 0; m < maps.size(); ++m) {
        r.where = "map " + std::to_string(m + 1);
        if (!maps[m].is_object()) r.Fail("must be an object");
        const std::string mapName = r.String(maps[m], "name");
        r.where = "map '" + mapName + "'";
        if (asset->FindActionMap(mapName)) r.Fail("the asset has two maps of this name");
        InputActionMap& map = asset->AddActionMap(mapName);
        const json& actions = r.Member(maps[m], "actions", json::value_t::array, "a list");
        for (std::size_t a = 0; a < actions.size(); ++a) {
            r.where = "map '" + mapName + "': action " + std::to_string(a + 1);
            if (!actions[a].is_object()) r.Fail("must be an object");
            const std::string actionName = r.String(actions[a], "name");
            r.where = "map '" + mapName + "': action '" + actionName + "'";
            if (map.FindAction(actionName)) r.Fail("the map has two actions of this name");
            InputAction& action = map.AddAction(actionName, ActionType(r, actions[a]));
            auto bindings = actions[a].find("bindings");
            if (bindings == actions[a].end()) continue;
            if (!bindings->is_array()) r.Fail("\"bindings\" must be a list");
            for (std::size_t b = 0; b < bindings->size(); ++b) {
                const json& entry = (*bindings)[b];
                const std::string label = "binding " + std::to_string(b + 1);
                if (entry.is_string()) {
                    InputBinding binding;
                    binding.path = entry.get<std::string>();
                    binding.control = r.Control(entry, label);
                    action.bindings_.push_back(std::move(binding));
                    continue;
                }
                if (!entry.is_object()) r.Fail(label + " must be a path or an object");
                if (auto path = entry.find("path"); path != entry.end()) {
                    InputBinding binding;
                    binding.control = r.Control(*path, label);
                    binding.path = path->get<std::string>();
                    action.bindings_.push_back(std::move(binding));
                    continue;
                }
                auto composite = entry.find("composite");
                if (composite == entry.end() || *composite != "2DVector")
                    r.Fail(label + " needs a \"path\" or \"composite\": \"2DVector\"");
                InputBinding binding;
                binding.composite = true;
                const char* keys[] = {"up", "down", "left", "right"};
                binding.path = "2DVector(";
                for (std::size_t i = 0; i < 4; ++i) {
                    auto part = entry.find(keys[i]);
                    if (i > 0) binding.path += ",";
                    if (part == entry.end()) continue;
                    binding.parts[i] = r.Control(*part, label + " \"" + keys[i] + "\"");
                    binding.path += part->get<std::string>();
                }
                binding.path += ")";
                action.bindings_.push_back(std::move(binding));
            }
        }
    }
    return asset;
}

std::unique_ptr<InputActionAsset> InputActionAsset::FromJsonAsset(const JsonAsset& asset) {
    return FromJson(asset.Name(), asset.Data(), asset.Name());
}

std::unique_ptr<InputActionAsset> InputActionAsset::FromFile(const std::filesystem::path& file) {
    return FromJson(file.stem().string(), ReadJsonFile(file), file.string());
}

}  // namespace engine
