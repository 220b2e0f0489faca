/*
 * Carries designer-bound arguments in a variant and converts between it and C++ types. ValueKindOf
 * picks a kind at compile time, and ToValue and FromValue both branch on it, so the two directions
 * agree on how a type is passed. KindOf reports what a Value holds at run time.
 */
#pragma once

#include <string>
#include <type_traits>
#include <variant>

#include "engine/core/object.h"
#include "engine/math/math.h"

namespace engine {

// A constant or passed-through argument of a designer-bound call.
using Value = std::variant<std::monostate, bool, int, float, std::string, Ref<Object>, Vector2,
                           Vector3, Color>;

// The order must match the alternatives of Value, since KindOf casts the variant's index: a held
// float has index 3, which is Float.
enum class ValueKind { None = 0, Bool, Int, Float, String, Object, Vector2, Vector3, Color };

inline ValueKind KindOf(const Value& v) {
    return static_cast<ValueKind>(v.index());
}

// The kind a C++ parameter type is passed as, or None when it has no Value form.
template <class T>
constexpr ValueKind ValueKindOf() {
    using U = std::remove_cvref_t<T>;
    // bool is tested first because it is also an integral type and would otherwise be passed as
    // Int.
    if constexpr (std::is_same_v<U, bool>)
        return ValueKind::Bool;
    else if constexpr (std::is_enum_v<U> || std::is_integral_v<U>)
        return ValueKind::Int;
    else if constexpr (std::is_floating_point_v<U>)
        return ValueKind::Float;
    else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>)
        return ValueKind::String;
    else if constexpr (std::is_same_v<U, Vector2>)
        return ValueKind::Vector2;
    else if constexpr (std::is_same_v<U, Vector3>)
        return ValueKind::Vector3;
    else if constexpr (std::is_same_v<U, Color>)
        return ValueKind::Color;
    else if constexpr (std::is_pointer_v<U> &&
                       std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<U>>>)
        return ValueKind::Object;
    else
        return ValueKind::None;
}

// Wider integers are narrowed to int and doubles to float. A string_view is copied, so the Value
// owns its text.
template <class T>
Value ToValue(const T& v) {
    using U = std::remove_cvref_t<T>;
    constexpr ValueKind kind = ValueKindOf<U>();
    if constexpr (kind == ValueKind::Bool)
        return Value(v);
    else if constexpr (kind == ValueKind::Int)
        return Value(static_cast<int>(v));
    else if constexpr (kind == ValueKind::Float)
        return Value(static_cast<float>(v));
    else if constexpr (kind == ValueKind::String)
        return Value(std::string(v));
    else if constexpr (kind == ValueKind::Object)
        return Value(Ref<Object>(const_cast<Object*>(static_cast<const Object*>(v))));
    else if constexpr (kind == ValueKind::None)
        return Value();
    else
        return Value(v);
}

// Reads a Value as T; the default of T when the kinds differ.
template <class T>
T FromValue(const Value& v) {
    using U = std::remove_cvref_t<T>;
    constexpr ValueKind kind = ValueKindOf<U>();
    if constexpr (kind == ValueKind::Bool) {
        return std::holds_alternative<bool>(v) ? std::get<bool>(v) : false;
    } else if constexpr (kind == ValueKind::Int) {
        // Numbers convert both ways: a stored float 2.7 read as int gives 2. A stored bool does
        // not count as a number and gives 0.
        if (auto* i = std::get_if<int>(&v)) return static_cast<U>(*i);
        if (auto* f = std::get_if<float>(&v)) return static_cast<U>(*f);
        return U{};
    } else if constexpr (kind == ValueKind::Float) {
        if (auto* f = std::get_if<float>(&v)) return static_cast<U>(*f);
        if (auto* i = std::get_if<int>(&v)) return static_cast<U>(*i);
        return U{};
    } else if constexpr (kind == ValueKind::String) {
        // Static, so a string_view made from it outlives the call. A view of a stored string is
        // good only while `v` keeps that string.
        static const std::string empty;
        auto* s = std::get_if<std::string>(&v);
        return s ? U(*s) : U(empty);
    } else if constexpr (kind == ValueKind::Object) {
        auto* r = std::get_if<Ref<Object>>(&v);
        // An object of another type gives null, just as a different kind does.
        return r ? dynamic_cast<U>(r->Get()) : nullptr;
    } else if constexpr (kind == ValueKind::None) {
        return U{};
    } else {
        auto* x = std::get_if<U>(&v);
        return x ? *x : U{};
    }
}

}  // namespace engine
