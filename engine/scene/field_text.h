/*
 * Turns a field's value into text by choosing a FieldText specialization from its static type at
 * compile time. Simple types end in the plain functions declared first, while lists, optionals and
 * maps call FieldText again for what they hold, so the output nests as the type does. A type that
 * no specialization matches is treated as a record and looked up in the registry at run time.
 */
#pragma once

// A designer field's value written the way scene data writes it ("3.5", "[0, 1, 0]", "\"Grip\"",
// null): what `vexa types` shows as a field's default.

#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/event_list.h"
#include "engine/core/layers.h"
#include "engine/core/object.h"
#include "engine/math/math.h"

namespace engine::detail {

std::string NumberText(double value);
// A separate overload, so that a float isn't widened before its digits are chosen.
std::string NumberText(float value);
std::string QuotedText(const std::string& text);
std::string EnumText(std::type_index type, int value);
// A registered record's fields, {"name": value, ...}; "?" for a type that isn't registered.
std::string RecordText(std::type_index type, const void* record);
std::string ObjectText(const Object* object);

// The fallback passes the value's address untyped, so typeid(T) is what tells RecordText how to
// read it.
template <class T, class Enable = void>
struct FieldText {
    static std::string Show(const T& value) { return RecordText(typeid(T), &value); }
};

template <>
struct FieldText<bool> {
    static std::string Show(bool value) { return value ? "true" : "false"; }
};

// bool is an integral type too and is left out here; to_string would show it as 1 or 0.
template <class T>
struct FieldText<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    // Small integers are promoted to int, so an 8-bit 65 shows as 65 and not as a letter.
    static std::string Show(T value) { return std::to_string(value); }
};

template <class T>
struct FieldText<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static std::string Show(T value) {
        if constexpr (std::is_same_v<T, float>) {
            return NumberText(value);
        } else {
            // Reached by double and long double; the cast picks one overload for both.
            return NumberText(static_cast<double>(value));
        }
    }
};

template <class T>
struct FieldText<T, std::enable_if_t<std::is_enum_v<T>>> {
    // Goes through int because the registry keeps the enumerators' numbers as int.
    static std::string Show(T value) { return EnumText(typeid(T), static_cast<int>(value)); }
};

template <>
struct FieldText<std::string> {
    static std::string Show(const std::string& value) { return QuotedText(value); }
};

// Reads count floats in a row from values, so callers pass the address of a first member whose
// siblings follow it without gaps.
inline std::string FloatsText(const float* values, int count) {
    std::string text = "[";
    for (int i = 0; i < count; ++i) text += (i ? ", " : "") + NumberText(values[i]);
    return text + "]";
}

template <>
struct FieldText<Vector2> {
    static std::string Show(const Vector2& v) { return FloatsText(&v.x, 2); }
};
template <>
struct FieldText<Vector3> {
    static std::string Show(const Vector3& v) { return FloatsText(&v.x, 3); }
};
template <>
struct FieldText<Vector4> {
    static std::string Show(const Vector4& v) { return FloatsText(&v.x, 4); }
};
// As Euler angles, the way data usually writes a rotation.
template <>
struct FieldText<Quaternion> {
    static std::string Show(const Quaternion& q) {
        const Vector3 euler = q.EulerAngles();
        return FloatsText(&euler.x, 3);
    }
};
template <>
struct FieldText<Color> {
    static std::string Show(const Color& c) { return FloatsText(&c.r, 4); }
};
template <>
struct FieldText<LayerMask> {
    static std::string Show(const LayerMask& mask) { return std::to_string(mask.value); }
};

template <class T>
struct FieldText<Ref<T>> {
    // The pointer converts to Object, so one plain function serves a Ref to whatever type.
    static std::string Show(const Ref<T>& ref) { return ObjectText(ref.Get()); }
};

template <class T>
struct FieldText<std::vector<T>> {
    static std::string Show(const std::vector<T>& items) {
        std::string text = "[";
        for (std::size_t i = 0; i < items.size(); ++i) {
            // The separator goes before each item but the first, so an empty list gives [] and a
            // one-item list has no comma.
            text += (i ? ", " : "") + FieldText<T>::Show(items[i]);
        }
        return text + "]";
    }
};

template <class T>
struct FieldText<std::optional<T>> {
    static std::string Show(const std::optional<T>& value) {
        // An empty optional shows as null, the same spelling that reads back as empty.
        return value ? FieldText<T>::Show(*value) : "null";
    }
};

template <class T>
struct FieldText<std::map<std::string, T, std::less<>>> {
    static std::string Show(const std::map<std::string, T, std::less<>>& items) {
        std::string text = "{";
        for (const auto& [key, item] : items) {
            text +=
                (text.size() > 1 ? ", " : "") + QuotedText(key) + ": " + FieldText<T>::Show(item);
        }
        return text + "}";
    }
};

// Listeners bound in data; a default holds none.
template <class... A>
struct FieldText<EventList<A...>> {
    // Shows how many calls are bound, not the calls themselves: three give [3 listeners].
    static std::string Show(const EventList<A...>& list) {
        const std::size_t count = list.PersistentCalls().size();
        if (count == 0) return "[]";
        // Appended piece by piece: GCC 12 at -O3 misreads "[" + string as overlapping copies.
        std::string text = "[";
        text += std::to_string(count);
        text += " listeners]";
        return text;
    }
};

}  // namespace engine::detail
