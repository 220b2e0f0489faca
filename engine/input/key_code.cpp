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

// The names VEXA_ENUM registered, in value order.
template <class E>
const std::vector<std::pair<std::string, int>>& Names() {
    return *EnumRegistry::Get().Find(typeid(E));
}

}  // namespace

VEXA_ENUM(KeyCode, {"None", 0}, {"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}, {"E", 5}, {"F", 6},
          {"G", 7}, {"H", 8}, {"I", 9}, {"J", 10}, {"K", 11}, {"L", 12}, {"M", 13}, {"N", 14},
          {"O", 15}, {"P", 16}, {"Q", 17}, {"R", 18}, {"S", 19}, {"T", 20}, {"U", 21}, {"V", 22},
          {"W", 23}, {"X", 24}, {"Y", 25}, {"Z", 26}, {"Alpha0", 27}, {"Alpha1", 28},
          {"Alpha2", 29}, {"Alpha3", 30}, {"Alpha4", 31}, {"Alpha5", 32}, {"Alpha6", 33},
          {"Alpha7", 34}, {"Alpha8", 35}, {"Alpha9", 36}, {"Escape", 37}, {"Space", 38},
          {"Return", 39}, {"Backspace", 40}, {"Tab", 41}, {"UpArrow", 42}, {"DownArrow", 43},
          {"LeftArrow", 44}, {"RightArrow", 45}, {"LeftShift", 46}, {"RightShift", 47},
          {"LeftControl", 48}, {"RightControl", 49}, {"LeftAlt", 50}, {"RightAlt", 51}, {"F1", 52},
          {"F2", 53}, {"F3", 54}, {"F4", 55}, {"F5", 56}, {"F6", 57}, {"F7", 58}, {"F8", 59},
          {"F9", 60}, {"F10", 61}, {"F11", 62}, {"F12", 63});
VEXA_ENUM(MouseButton, {"Left", 0}, {"Right", 1}, {"Middle", 2}, {"Back", 3}, {"Forward", 4});

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0])))
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (name[0] - '0'));
    for (const auto& [n, value] : Names<KeyCode>()) {
        if (value != 0 && EqualsIgnoringCase(n, name)) return static_cast<KeyCode>(value);
    }
    for (const auto& [alias, key] : kKeyAliases) {
        if (EqualsIgnoringCase(alias, name)) return key;
    }
    return std::nullopt;
}

std::string_view EnumName(KeyCode key) {
    const std::string_view n = EnumValueName(key);
    return n == "?" ? std::string_view("None") : n;
}

std::optional<MouseButton> MouseButtonFromName(std::string_view name) {
    if (name.size() == 1 && name[0] >= '0' && name[0] < '0' + kMouseButtonCount)
        return static_cast<MouseButton>(name[0] - '0');
    for (const auto& [registered, value] : Names<MouseButton>()) {
        const std::string_view n = registered;
        if (EqualsIgnoringCase(n, name) ||
            (name.size() == n.size() + 6 && EqualsIgnoringCase(n, name.substr(0, n.size())) &&
             EqualsIgnoringCase(name.substr(n.size()), "Button")))
            return static_cast<MouseButton>(value);
    }
    return std::nullopt;
}

std::string_view EnumName(MouseButton button) {
    const std::string_view n = EnumValueName(button);
    return n == "?" ? std::string_view("Left") : n;
}

}  // namespace engine
