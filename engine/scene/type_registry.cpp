#include "engine/scene/type_registry.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/world.h"

namespace engine {

const TypeInfo* TypeInfo::Base() const {
    return baseType == typeid(void) ? nullptr : TypeRegistry::Get().Find(baseType);
}

const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    for (const TypeInfo* t = this; t; t = t->Base()) {
        for (const auto& f : t->fields) {
            if (f.name == field) return &f;
        }
    }
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view operation) const {
    for (const TypeInfo* t = this; t; t = t->Base()) {
        for (const auto& o : t->operations) {
            if (o.name == operation) return &o;
        }
    }
    return nullptr;
}

bool TypeInfo::IsA(std::type_index other) const {
    for (const TypeInfo* t = this; t; t = t->Base()) {
        if (t->type == other) return true;
    }
    return false;
}

int TypeInfo::Order() const {
    for (const TypeInfo* t = this; t; t = t->Base()) {
        if (t->hasExecutionOrder) return t->executionOrder;
    }
    return 0;
}

namespace {

ComponentTypeResolution Resolve(std::type_index type) {
    const TypeInfo* info = TypeRegistry::Get().Find(type);
    return {info, info ? info->Order() : 0};
}

}  // namespace

TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry registry;
    static const bool installed = (SetComponentTypeResolver(&Resolve), true);
    (void)installed;
    return registry;
}

TypeInfo& TypeRegistry::Add(std::string name, std::type_index type, std::type_index base) {
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->type = type;
    info->baseType = base;
    TypeInfo* raw = info.get();
    types_.push_back(std::move(info));
    byName_[raw->name] = raw;
    byType_[type] = raw;
    return *raw;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

EnumRegistry& EnumRegistry::Get() {
    static EnumRegistry registry;
    return registry;
}

void EnumRegistry::Add(std::type_index type, std::vector<std::pair<std::string, int>> names) {
    names_[type] = std::move(names);
}

const std::vector<std::pair<std::string, int>>* EnumRegistry::Find(std::type_index type) const {
    auto it = names_.find(type);
    return it == names_.end() ? nullptr : &it->second;
}

std::string_view EnumRegistry::NameOf(std::type_index type, int value) const {
    if (const auto* names = Find(type)) {
        for (const auto& [name, number] : *names) {
            if (number == value) return name;
        }
    }
    return "?";
}

namespace detail {

std::string UnqualifiedName(std::string_view name) {
    const auto colon = name.rfind("::");
    if (colon != std::string_view::npos) name.remove_prefix(colon + 2);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    return std::string(name);
}

// --- field readers ---------------------------------------------------------------------------

namespace {

std::string Describe(const nlohmann::json& value) {
    std::string text = value.dump();
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

}  // namespace

void FailKind(LoadContext& context, const nlohmann::json& value, const char* expected) {
    context.Fail(std::string("expected ") + expected + ", found " + Describe(value));
    // Fail never returns; this keeps the compiler sure of it.
    std::abort();
}

float ReadFloat(const nlohmann::json& value, LoadContext& context) {
    if (!value.is_number()) FailKind(context, value, "a number");
    return value.get<float>();
}

void ReadFloats(const nlohmann::json& value, LoadContext& context, float* out, int count,
                int required, const char* const* names) {
    if (value.is_array()) {
        if (static_cast<int>(value.size()) < required || static_cast<int>(value.size()) > count) {
            context.Fail("expected " + std::to_string(required) + " numbers, found " +
                         Describe(value));
        }
        for (std::size_t i = 0; i < value.size(); ++i) out[i] = ReadFloat(value[i], context);
        return;
    }
    if (value.is_object()) {
        for (int i = 0; i < count; ++i) {
            auto it = value.find(names[i]);
            if (it != value.end()) {
                out[i] = ReadFloat(*it, context);
            } else if (i < required) {
                context.Fail(std::string("missing \"") + names[i] + "\" in " + Describe(value));
            }
        }
        return;
    }
    FailKind(context, value, "a list of numbers");
}

int ReadEnum(std::type_index type, const nlohmann::json& value, LoadContext& context) {
    if (value.is_number_integer()) return value.get<int>();
    const auto* names = EnumRegistry::Get().Find(type);
    if (value.is_string() && names) {
        const auto text = value.get<std::string>();
        for (const auto& [name, number] : *names) {
            if (name == text) return number;
        }
        std::string known;
        for (const auto& [name, number] : *names) known += (known.empty() ? "" : ", ") + name;
        context.Fail("unknown value \"" + text + "\" (one of: " + known + ")");
    }
    FailKind(context, value, names ? "a value name or number" : "a number");
}

void ReadRecord(std::type_index type, void* object, const nlohmann::json& value,
                LoadContext& context) {
    const TypeInfo* info = TypeRegistry::Get().Find(type);
    if (!info) context.Fail("this kind of value can't be set from data");
    if (!value.is_object()) FailKind(context, value, ("a " + info->name + " record").c_str());
    for (const auto& [key, item] : value.items()) {
        const FieldInfo* field = info->FindField(key);
        if (!field) context.Fail("\"" + info->name + "\" has no field \"" + key + "\"");
        field->read(object, item, context);
    }
}

bool CopyRecord(std::type_index type, const void* source, void* target, const CloneMap& map) {
    const TypeInfo* info = TypeRegistry::Get().Find(type);
    if (!info) return false;
    for (const TypeInfo* t = info; t; t = t->Base()) {
        for (const auto& f : t->fields) f.copy(source, target, map);
    }
    return true;
}

}  // namespace detail

void FieldTraits<Color>::Read(Color& out, const nlohmann::json& value, LoadContext& context) {
    if (value.is_string()) {
        std::string hex = value.get<std::string>();
        if (!hex.empty() && hex[0] == '#') hex.erase(0, 1);
        const bool ok =
            (hex.size() == 6 || hex.size() == 8) &&
            std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(c); });
        if (!ok)
            context.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found " + value.dump());
        auto channel = [&](int i) {
            return static_cast<float>(
                       std::stoi(hex.substr(static_cast<std::size_t>(i) * 2, 2), nullptr, 16)) /
                   255.0f;
        };
        out = Color{channel(0), channel(1), channel(2), hex.size() == 8 ? channel(3) : 1.0f};
        return;
    }
    static const char* const names[] = {"r", "g", "b", "a"};
    float c[4] = {0, 0, 0, 1};
    detail::ReadFloats(value, context, c, 4, 3, names);
    out = Color{c[0], c[1], c[2], c[3]};
}

void FieldTraits<LayerMask>::Read(LayerMask& out, const nlohmann::json& value,
                                  LoadContext& context) {
    if (value.is_number_integer()) {
        out = LayerMask(value.get<std::int32_t>());
        return;
    }
    if (!value.is_array()) detail::FailKind(context, value, "a mask number or a list of layers");
    std::int32_t mask = 0;
    for (const auto& item : value) {
        int layer = -1;
        if (item.is_number_integer()) layer = item.get<int>();
        if (item.is_string()) layer = LayerMask::NameToLayer(item.get<std::string>());
        if (layer < 0 || layer > 31) context.Fail("unknown layer " + item.dump());
        mask |= static_cast<std::int32_t>(1u << layer);
    }
    out = LayerMask(mask);
}

// The engine's own types: what scene data can set on objects and call through event lists.
VEXA_RECORD(GameObject) {
    type.Operation("SetActive", &GameObject::SetActive);
}
VEXA_COMPONENT(Component, Object) {}
VEXA_COMPONENT(Transform, Component) {}
VEXA_COMPONENT(Behaviour, Component) {
    type.Property("enabled", &Behaviour::Enabled, &Behaviour::SetEnabled)
        .Operation("SetEnabled", &Behaviour::SetEnabled);
}

}  // namespace engine
