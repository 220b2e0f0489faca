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

}  // namespace detail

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
