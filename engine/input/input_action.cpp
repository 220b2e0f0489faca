/*
 * Turns control bindings into named actions that gameplay code can poll or subscribe to, and
 * builds those actions from JSON assets. An enabled action sits in the input system's registry.
 * Sample stores the frame's value and works out which notices are due, and RaiseNotices then
 * delivers them, so Sample has to run first. Enable and Disable add and remove the registry entry,
 * which is matched by a serial number instead of an address. Maps and assets own their actions and
 * pass enabling down to them. The reading half parses JSON into plain data structs, checks it, and
 * creates the runtime objects through the same Add methods that code uses.
 */
#include "engine/input/input_action.h"

#include <algorithm>
#include <atomic>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/debug.h"
#include "engine/scene/asset_kind.h"
#include "engine/scene/data_reader.h"
#include "engine/scene/type_registry.h"

namespace engine {

namespace {

// Shared by all actions, and atomic so that constructors running on different threads still get
// different serials. The pre-increment in the constructor makes the first serial 1.
std::atomic<std::uint64_t> nextSerial{0};

}  // namespace

VEXA_ENUM(CursorLockMode, {"None", 0}, {"Locked", 1}, {"Confined", 2});

VEXA_RECORD(InputActionReference) {
    type.Field("asset", &InputActionReference::asset)
        .Doc("", "the action asset holding the action")
        .Field("action", &InputActionReference::action)
        .Doc("", "\"Map/Action\" within the asset");
}

// Only the three designer fields are registered. The inline action is runtime state that Action()
// builds from the bindings.
VEXA_RECORD(InputActionProperty) {
    type.Field("asset", &InputActionProperty::asset)
        .Doc("", "the action asset holding the action")
        .Field("action", &InputActionProperty::action)
        .Doc("", "\"Map/Action\" within the asset")
        .Field("bindings", &InputActionProperty::bindings)
        .Doc("", "the bindings of an action of its own, when no asset is named");
}

// --- action -----------------------------------------------------------------------------------

InputAction::InputAction(std::string name, InputActionType type, std::string_view binding)
    : name_(std::move(name)), type_(type), serial_(++nextSerial) {
    // An empty path means that no binding was given, so it adds nothing and logs no warning.
    if (!binding.empty()) AddBinding(binding);
}

// Removes the registry entry, which holds a raw pointer to this object. Unlike Disable,
// destruction raises no Canceled notice, even while the control is held.
InputAction::~InputAction() {
    Leave();
}

InputAction& InputAction::AddBinding(std::string_view path) {
    InputBinding binding;
    binding.path = std::string(path);
    std::string error;
    binding.control = InputControl::Parse(path, &error);
    // The unresolved binding is still appended below, so Bindings() lists it with its original
    // path.
    if (!binding.control) {
        Debug::LogWarning(
            Format("Input action '{0}': binding {1}; it will read nothing.", name_, error));
    }
    bindings_.push_back(std::move(binding));
    return *this;
}

InputAction& InputAction::AddBinding(InputBinding binding) {
    bindings_.push_back(std::move(binding));
    return *this;
}

// The parts are stored in the order up, down, left, right, the same order the file reader uses. An
// empty path leaves its part unset without a warning, and the text keeps its commas: only up and
// left give "2DVector(up,,left,)".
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
    // With no current world this does nothing and the action stays disabled.
    if (World* world = World::Current()) Enable(*world);
}

void InputAction::Enable(World& world) {
    // A second call is ignored, even with a different world; Disable has to come first to move an
    // action between worlds.
    if (enabled_) return;
    const auto& registry = InputSystem::Of(world).Actions();
    registry->entries.push_back({this, serial_});
    registry_ = registry;
    enabled_ = true;
    phase_ = InputActionPhase::Waiting;
    // Starting from zero means a control already held when the action is enabled counts as newly
    // actuated at the first Sample.
    value_ = {};
}

// The registry is held weakly because it may be gone before the action; then only the pointer is
// dropped. Erasing shifts the later entries, so a loop over them that can run handlers must not
// keep iterators across a handler call.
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
    // Has to be read before the value is cleared below. PassThrough is left out because Sample
    // never gives that type a Canceled notice either.
    const bool actuated = Magnitude() > 0.0f && type_ != InputActionType::PassThrough;
    Leave();
    enabled_ = false;
    value_ = {};
    pressedThisFrame_ = releasedThisFrame_ = performedThisFrame_ = false;
    // Drops notices that were sampled but not yet raised, as when another action's handler
    // disables this one between the two steps.
    notices_ = 0;
    phase_ = InputActionPhase::Waiting;
    // Raised last, once the state is reset, so the handler sees a disabled action with a zero
    // value and may call Enable again without this method undoing it.
    if (actuated) canceled_.Invoke(*this);
}

InputValue InputAction::ReadControls(const InputSystem& input) const {
    InputValue best;
    if (!enabled_) return best;
    // Below any real magnitude, so the first binding is taken even at rest. The strict comparison
    // lets the earlier binding win a tie: magnitudes 0.3, 0.8, 0.8 pick the second.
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

// Compares the previous value with the new one, and only records the results; handlers run later,
// in RaiseNotices. Button example with press point 0.5: 0 to 0.3 gives Started, 0.3 to 0.7 gives
// Performed, 0.7 to 0.2 only sets the released flag, and 0.2 to 0 gives Canceled.
void InputAction::Sample(const InputSystem& input) {
    const InputValue old = value_;
    const float before = Magnitude();
    const bool wasPressed = before >= pressPoint_;
    value_ = ReadControls(input);

    const float after = Magnitude();
    const bool pressed = after >= pressPoint_;
    pressedThisFrame_ = pressed && !wasPressed;
    releasedThisFrame_ = !pressed && wasPressed;
    // Compares components, not magnitudes, so a stick turning from (1, 0) to (0, 1) counts as a
    // change although its length stays 1.
    const bool changed = old.v.x != value_.v.x || old.v.y != value_.v.y || old.v.z != value_.v.z ||
                         old.v.w != value_.v.w;
    notices_ = 0;
    switch (type_) {
        case InputActionType::Value:
            if (after > 0.0f) {
                // Leaving zero usually sets both bits in one frame, so Started and Performed are
                // then raised one after the other.
                if (before == 0.0f) notices_ |= kStarted;
                if (changed) notices_ |= kPerformed;
            } else if (before > 0.0f) {
                notices_ |= kCanceled;
            }
            break;
        case InputActionType::Button:
            if (after > 0.0f && before == 0.0f) notices_ |= kStarted;
            // Independent of the Started test: a jump from 0 to 1 sets both bits, while a slow
            // pull sets them in different frames.
            if (pressedThisFrame_) notices_ |= kPerformed;
            if (after == 0.0f && before > 0.0f) notices_ |= kCanceled;
            break;
        case InputActionType::PassThrough:
            if (changed) notices_ |= kPerformed;
            break;
    }
    performedThisFrame_ = (notices_ & kPerformed) != 0;
    // The order matters when several bits are set: Started with Performed ends as Performed. With
    // no bits set the phase is kept, so a held button stays Performed.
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
    // The serial and the registry are copied to locals so that the check reads no member of an
    // action that a handler may have destroyed. The && tests it before the next event is touched.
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
    // The cached action was built from the old bindings, so it is destroyed and Action() makes a
    // new, disabled one on demand. Pointers obtained earlier from Action() to the inline action
    // become invalid here.
    inline_.reset();
    return *this;
}

InputAction* InputActionProperty::Action() const {
    // A set asset decides the result alone: if it lacks the action this returns nullptr and does
    // not fall back to the bindings.
    if (asset) return asset->FindAction(action);
    if (bindings.empty()) return nullptr;
    // Built once and cached, which is why the member is mutable. Changing the bindings field
    // afterwards does not alter the cached action.
    if (!inline_) {
        inline_ = std::make_unique<InputAction>("inline");
        for (const std::string& path : bindings) inline_->AddBinding(path);
    }
    return inline_.get();
}

void InputActionProperty::EnableInline() const {
    if (IsReference()) return;
    if (InputAction* a = Action()) a->Enable();
}

void InputActionProperty::DisableInline() const {
    // Tests the cached pointer instead of calling Action(), which would create an action just to
    // disable it.
    if (IsReference() || !inline_) return;
    inline_->Disable();
}

// --- map and asset ----------------------------------------------------------------------------

InputAction& InputActionMap::AddAction(std::string name, InputActionType type,
                                       std::string_view binding) {
    // Held by unique_ptr so that the returned reference and the registry's pointer stay valid when
    // the vector grows. Names are not checked here; with duplicates, FindAction returns the first.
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

// Affects the actions present now; one added later has to be enabled separately.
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
    // Splits at the first slash, so "Player/Look/Up" looks for "Look/Up" in map "Player". A
    // qualified name is not searched for in other maps.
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

// --- reading asset files ------------------------------------------------------------------------

namespace {

struct InputActionData {
    std::string name;
    InputActionType type = InputActionType::Value;
    std::vector<InputBinding> bindings;
};

struct InputActionMapData {
    std::string name;
    std::vector<InputActionData> actions;
};

struct InputActionAssetData {
    // Optional so that a missing list, which is refused, can be told from an empty one, which is
    // accepted.
    std::optional<std::vector<InputActionMapData>> maps;
};

// A binding written as an object; every part is optional, which of them may go together is
// checked once it is read.
struct InputBindingData {
    std::optional<std::string> path;
    std::optional<std::string> composite;
    std::optional<std::string> up, down, left, right;
};

// Strict counterpart of AddBinding(path): an unknown control is an error here, not a warning. It
// relies on Fail not returning, since the control is dereferenced straight after.
InputControl ReadControl(const std::string& path, LoadContext& context) {
    std::string error;
    auto control = InputControl::Parse(path, &error);
    if (!control) context.Fail(error);
    return *control;
}

}  // namespace

VEXA_RECORD(InputBindingData) {
    type.Field("path", &InputBindingData::path)
        .Doc("", "the control's binding path")
        .Field("composite", &InputBindingData::composite)
        .Doc("", "a composite's kind (2DVector)")
        .Field("up", &InputBindingData::up)
        .Doc("", "the composite's up control")
        .Field("down", &InputBindingData::down)
        .Doc("", "the composite's down control")
        .Field("left", &InputBindingData::left)
        .Doc("", "the composite's left control")
        .Field("right", &InputBindingData::right)
        .Doc("", "the composite's right control");
}

VEXA_RECORD(InputActionData) {
    type.Field("name", &InputActionData::name)
        .Doc("", "the action's name within its map")
        .Field("type", &InputActionData::type)
        .Doc("", "value, button or pass-through")
        .Field("bindings", &InputActionData::bindings)
        .Doc("", "the controls the action reads");
}

VEXA_RECORD(InputActionMapData) {
    type.Field("name", &InputActionMapData::name)
        .Doc("", "the map's name")
        .Field("actions", &InputActionMapData::actions)
        .Doc("", "the map's actions");
}

// Builds into a local and assigns it at the end, so a failed read leaves out as it was.
void FieldTraits<InputBinding>::Read(InputBinding& out, const nlohmann::json& value,
                                     LoadContext& context) {
    InputBinding binding;
    if (value.is_string()) {
        binding.path = value.get<std::string>();
        binding.control = ReadControl(binding.path, context);
        out = std::move(binding);
        return;
    }
    if (!value.is_object()) detail::FailKind(context, value, "a binding path or object");
    InputBindingData data;
    FieldTraits<InputBindingData>::Read(data, value, context);
    std::optional<std::string>* parts[] = {&data.up, &data.down, &data.left, &data.right};
    // Catches stray parts beside a path even when "composite" itself is missing.
    const bool hasPart = std::any_of(std::begin(parts), std::end(parts),
                                     [](const auto* part) { return part->has_value(); });
    if (data.path) {
        if (data.composite || hasPart)
            context.Fail("a binding has a \"path\" or is a \"composite\", not both");
        // Adds the key to the location that errors report while this scope lives. The plain string
        // form needs none, because the value is the field itself.
        LoadContext::Scope scope(context, "path");
        binding.path = *data.path;
        binding.control = ReadControl(binding.path, context);
        out = std::move(binding);
        return;
    }
    if (!data.composite) context.Fail("needs a \"path\" or \"composite\": \"2DVector\"");
    if (*data.composite != "2DVector")
        context.FailAt("composite", "unknown composite \"" + *data.composite + "\" (2DVector)");
    static const char* const keys[] = {"up", "down", "left", "right"};
    binding.composite = true;
    binding.path = "2DVector(";
    for (std::size_t i = 0; i < 4; ++i) {
        if (i > 0) binding.path += ",";
        // Skips only parts that are missing. An empty string counts as given and goes to the
        // parser, unlike in AddCompositeBinding. The comma is already written, so only up set to
        // <Keyboard>/w gives "2DVector(<Keyboard>/w,,,)".
        if (!*parts[i]) continue;
        LoadContext::Scope scope(context, keys[i]);
        binding.parts[i] = ReadControl(**parts[i], context);
        binding.path += **parts[i];
    }
    binding.path += ")";
    out = std::move(binding);
}

// {"type": "InputActionAsset", "maps": [{"name": "Player", "actions": [{"name": "Look",
//  "type": "Value", "bindings": ["<Mouse>/delta"]}]}]}
VEXA_ASSET_DATA(InputActionAsset, InputActionAssetData, "input") {
    type.Field("maps", &InputActionAssetData::maps)
        .Finish([](InputActionAsset& asset, InputActionAssetData& data, LoadContext& context) {
            if (!data.maps) context.Fail("needs \"maps\", a list of action maps");
            for (std::size_t m = 0; m < data.maps->size(); ++m) {
                InputActionMapData& mapData = (*data.maps)[m];
                const std::string where = "maps[" + std::to_string(m) + "]";
                if (mapData.name.empty()) context.FailAt(where + ".name", "a map needs a name");
                // Checked before adding, against the maps built so far, so the later duplicate is
                // the one reported. Lookup returns the first match, which would leave a second map
                // of that name unreachable.
                if (asset.FindActionMap(mapData.name))
                    context.FailAt(where + ".name",
                                   "the asset has two maps \"" + mapData.name + "\"");
                InputActionMap& map = asset.AddActionMap(mapData.name);
                for (std::size_t a = 0; a < mapData.actions.size(); ++a) {
                    InputActionData& actionData = mapData.actions[a];
                    // Built by hand because this runs after the fields were read; the second
                    // action of the first map gives "maps[0].actions[1].name".
                    const std::string field = where + ".actions[" + std::to_string(a) + "].name";
                    if (actionData.name.empty()) context.FailAt(field, "an action needs a name");
                    if (map.FindAction(actionData.name))
                        context.FailAt(field,
                                       "the map has two actions \"" + actionData.name + "\"");
                    InputAction& action = map.AddAction(actionData.name, actionData.type);
                    // Moves in bindings whose controls were resolved during reading, so this picks
                    // the overload that does not parse again.
                    for (InputBinding& binding : actionData.bindings)
                        action.AddBinding(std::move(binding));
                }
            }
        });
}

std::unique_ptr<InputActionAsset> InputActionAsset::FromJson(std::string name,
                                                             const nlohmann::json& data,
                                                             const std::string& file) {
    return ReadAsset<InputActionAsset>(std::move(name), data, file);
}

std::unique_ptr<InputActionAsset> InputActionAsset::FromFile(const std::filesystem::path& file) {
    // The file name without its last extension becomes the asset name passed on: "Emulator.json"
    // gives "Emulator".
    return FromJson(file.stem().string(), ReadJsonFile(file), file.string());
}

}  // namespace engine
