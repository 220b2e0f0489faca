/*
 * Turns key and mouse button names from text into enum values, ignoring case. Single digits are
 * handled by arithmetic, other names are looked up among those registered for the enum, and keys
 * then fall back to a table of aliases. A name that matches nothing gives nullopt.
 */
#include "engine/input/key_code.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/text.h"
#include "engine/scene/type_registry.h"

namespace engine {

namespace {

// Modifiers named without a side mean the left key. The array size is written out, so it must
// change along with the rows.
constexpr std::array<std::pair<std::string_view, KeyCode>, 13> kKeyAliases{{
    {"Esc", KeyCode::Escape},
    {"Enter", KeyCode::Return},
    {"Up", KeyCode::UpArrow},
    {"Down", KeyCode::DownArrow},
    {"Left", KeyCode::LeftArrow},
    {"Right", KeyCode::RightArrow},
    {"Shift", KeyCode::LeftShift},
    {"Ctrl", KeyCode::LeftControl},
    {"Control", KeyCode::LeftControl},
    {"Alt", KeyCode::LeftAlt},
    {"LeftCtrl", KeyCode::LeftControl},
    {"RightCtrl", KeyCode::RightControl},
    {"Spacebar", KeyCode::Space},
}};

// The names the enumeration registered, in value order.
template <class E>
const std::vector<std::pair<std::string, int>>& Names() {
    // Dereferenced unchecked, so E must be registered before the first lookup.
    return *EnumRegistry::Get().Find(typeid(E));
}

}  // namespace

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    // Relies on Alpha0 to Alpha9 being consecutive: "7" gives 27 + 7 = 34, Alpha7. The cast is
    // needed because isdigit is undefined for negative char values.
    if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0])))
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (name[0] - '0'));
    for (const auto& [n, value] : Names<KeyCode>()) {
        // Value 0 is KeyCode::None, so the text "None" is not accepted as a key.
        if (value != 0 && EqualsIgnoringCase(n, name)) return static_cast<KeyCode>(value);
    }
    for (const auto& [alias, key] : kKeyAliases) {
        if (EqualsIgnoringCase(alias, name)) return key;
    }
    return std::nullopt;
}

std::optional<MouseButton> MouseButtonFromName(std::string_view name) {
    if (name.size() == 1 && name[0] >= '0' && name[0] < '0' + kMouseButtonCount)
        return static_cast<MouseButton>(name[0] - '0');
    // The 6 is the length of "Button": "leftButton" has 10 characters, 4 for "Left" plus 6, and
    // both parts are compared separately.
    for (const auto& [registered, value] : Names<MouseButton>()) {
        const std::string_view n = registered;
        if (EqualsIgnoringCase(n, name) ||
            (name.size() == n.size() + 6 && EqualsIgnoringCase(n, name.substr(0, n.size())) &&
             EqualsIgnoringCase(name.substr(n.size()), "Button")))
            return static_cast<MouseButton>(value);
    }
    return std::nullopt;
}

}  // namespace engine
