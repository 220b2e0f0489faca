#pragma once

// Enumerations declared once: the enumerators, their numbers and their names come from one list,
// so data, messages and logs can never disagree with the code about a name.
//
//   VEXA_ENUM_CLASS(InputActionType, int, (Value, 0), (Button, 1), (PassThrough, 2));
//
// declares `enum class InputActionType : int { Value = 0, Button = 1, PassThrough = 2 }`, enters
// its names in the EnumRegistry (data reads "Button" or 1; anything else is refused listing the
// names) and declares `EnumName(InputActionType)`, which Format and log lines use. Use it at
// namespace scope in a header; the registration runs once however many files include it.

#include <initializer_list>
#include <string_view>
#include <typeindex>
#include <typeinfo>

namespace engine::detail {

struct EnumEntry {
    std::string_view name;
    int value;
};
// A type registered twice is a start-up error.
bool RegisterEnumClass(std::type_index type, std::initializer_list<EnumEntry> entries);
// The registered name of a value; "?" for a number the enumeration has no name for.
std::string_view EnumClassName(std::type_index type, int value);

}  // namespace engine::detail

// Applies macro(data, item) to each item of a list (up to 256 of them).
#define VEXA_PP_PARENS ()
#define VEXA_PP_EXPAND(...) VEXA_PP_EXPAND3(VEXA_PP_EXPAND3(VEXA_PP_EXPAND3(__VA_ARGS__)))
#define VEXA_PP_EXPAND3(...) VEXA_PP_EXPAND2(VEXA_PP_EXPAND2(VEXA_PP_EXPAND2(__VA_ARGS__)))
#define VEXA_PP_EXPAND2(...) VEXA_PP_EXPAND1(VEXA_PP_EXPAND1(VEXA_PP_EXPAND1(__VA_ARGS__)))
#define VEXA_PP_EXPAND1(...) VEXA_PP_EXPAND0(VEXA_PP_EXPAND0(VEXA_PP_EXPAND0(__VA_ARGS__)))
#define VEXA_PP_EXPAND0(...) __VA_ARGS__
#define VEXA_PP_FOR_EACH(macro, data, ...) \
    __VA_OPT__(VEXA_PP_EXPAND(VEXA_PP_FOR_EACH_STEP(macro, data, __VA_ARGS__)))
#define VEXA_PP_FOR_EACH_STEP(macro, data, item, ...) \
    macro(data, item) __VA_OPT__(VEXA_PP_FOR_EACH_AGAIN VEXA_PP_PARENS(macro, data, __VA_ARGS__))
#define VEXA_PP_FOR_EACH_AGAIN() VEXA_PP_FOR_EACH_STEP
#define VEXA_PP_UNPAREN(...) __VA_ARGS__
#define VEXA_PP_CALL(macro, ...) macro(__VA_ARGS__)

#define VEXA_ENUM_ENUMERATOR_(Type, Name, Value) Name = Value,
#define VEXA_ENUM_ENUMERATOR(Type, item) \
    VEXA_PP_CALL(VEXA_ENUM_ENUMERATOR_, Type, VEXA_PP_UNPAREN item)
#define VEXA_ENUM_ENTRY_(Type, Name, Value) {#Name, static_cast<int>(Type::Name)},
#define VEXA_ENUM_ENTRY(Type, item) VEXA_PP_CALL(VEXA_ENUM_ENTRY_, Type, VEXA_PP_UNPAREN item)

// VEXA_ENUM_CLASS(Type, Underlying, (Name, number), ...): see the top of this file.
#define VEXA_ENUM_CLASS(Type, Underlying, ...)                                                  \
    enum class Type : Underlying { VEXA_PP_FOR_EACH(VEXA_ENUM_ENUMERATOR, Type, __VA_ARGS__) }; \
    [[maybe_unused]] inline const bool vexaEnumClassRegistered_##Type =                         \
        ::engine::detail::RegisterEnumClass(                                                    \
            typeid(Type), {VEXA_PP_FOR_EACH(VEXA_ENUM_ENTRY, Type, __VA_ARGS__)});              \
    inline std::string_view EnumName(Type value) {                                              \
        return ::engine::detail::EnumClassName(typeid(Type), static_cast<int>(value));          \
    }                                                                                           \
    static_assert(true, "a VEXA_ENUM_CLASS ends with a semicolon")
