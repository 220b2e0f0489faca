/*
 * Enters the enumerations declared with VEXA_ENUM_CLASS in the shared EnumRegistry and looks up
 * their names there.
 */
#include "engine/scene/enum_class.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/type_registry.h"

namespace engine::detail {

bool RegisterEnumClass(std::type_index type, std::initializer_list<EnumEntry> entries) {
    EnumRegistry& registry = EnumRegistry::Get();
    // Checked before the names are added, so a second registration throws and leaves the first
    // unchanged.
    if (registry.Find(type))
        throw std::logic_error("enumeration \"" + std::string(type.name()) +
                               "\" is registered twice");
    std::vector<std::pair<std::string, int>> names;
    names.reserve(entries.size());
    for (const EnumEntry& e : entries) names.emplace_back(std::string(e.name), e.value);
    registry.Add(type, std::move(names));
    // Always true: the macro needs a value to initialize its constant, which is what makes the
    // registration run.
    return true;
}

std::string_view EnumClassName(std::type_index type, int value) {
    return EnumRegistry::Get().NameOf(type, value);
}

}  // namespace engine::detail
