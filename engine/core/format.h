#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/math/math.h"

// Composite formatting for log lines and UI texts: "{index[,alignment][:format]}" with the
// standard numeric formats (D, E, F, G, N, P, R, X) and custom numeric pictures ("0.00", "#,##0",
// "0.0E+00", "pos;neg;zero"), always with invariant-culture symbols so a text never depends on
// the machine's locale.

namespace engine {

class FormatArg;

namespace format_detail {

// Lookup of a free ToString or EnumName must see only what ADL brings in: these deleted
// declarations hide engine::ToString(double) and friends, which would otherwise swallow any type
// that converts to a number.
void ToString() = delete;
void EnumName() = delete;

template <class T>
concept HasMemberToString = requires(const T& value) {
    { value.ToString() } -> std::convertible_to<std::string>;
};

template <class T>
concept HasFreeToString = requires(const T& value) {
    { ToString(value) } -> std::convertible_to<std::string>;
};

template <class E>
concept HasEnumName = requires(E value) {
    { EnumName(value) } -> std::convertible_to<std::string_view>;
};

template <class T>
std::string CallToString(const void* object) {
    const T& value = *static_cast<const T*>(object);
    if constexpr (HasMemberToString<T>) {
        return value.ToString();
    } else {
        return ToString(value);
    }
}

template <class T>
concept Stringable =
    std::is_class_v<T> && !std::same_as<T, std::string> && !std::same_as<T, std::string_view> &&
    !std::same_as<T, FormatArg> && (HasMemberToString<T> || HasFreeToString<T>);

template <class T>
concept PlainInteger = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char>;

}  // namespace format_detail

// One argument of a Format call. It views its source rather than copying it (strings and objects
// are referenced, numbers held by value), so it must not outlive the full expression that made
// it; that keeps formatting a log line free of allocations for the arguments themselves.
class FormatArg {
public:
    FormatArg(bool value) : kind_(Kind::Bool) { bool_ = value; }
    FormatArg(char value) : kind_(Kind::Char) { char_ = value; }
    template <format_detail::PlainInteger I>
    FormatArg(I value) : bytes_(sizeof(I)) {
        if constexpr (std::is_signed_v<I>) {
            kind_ = Kind::Signed;
            signed_ = value;
        } else {
            kind_ = Kind::Unsigned;
            unsigned_ = value;
        }
    }
    FormatArg(float value) : kind_(Kind::Float) { float_ = value; }
    FormatArg(double value) : kind_(Kind::Double) { double_ = value; }
    FormatArg(long double value) : kind_(Kind::Double) { double_ = static_cast<double>(value); }
    FormatArg(const char* value) : kind_(Kind::Text), text_(value ? value : "") {}
    FormatArg(char* value) : FormatArg(static_cast<const char*>(value)) {}
    // Any other pointer would silently print as a bool.
    template <class T>
    FormatArg(T*) = delete;
    FormatArg(const std::string& value) : kind_(Kind::Text), text_(value) {}
    FormatArg(std::string_view value) : kind_(Kind::Text), text_(value) {}

    // An enum prints its name when a free `std::string_view EnumName(E)` is found beside it,
    // else its number (also for an enum based on char, which is a number there, not a letter).
    template <class E>
    requires std::is_enum_v<E> FormatArg(E value) : FormatArg(EnumValue(value)) {
        if constexpr (format_detail::HasEnumName<E>) {
            using format_detail::EnumName;
            text_ = EnumName(value);
            named_ = true;
        }
    }

    template <format_detail::Stringable T>
    FormatArg(const T& value)
        : kind_(Kind::Object), object_(&value), toString_(&format_detail::CallToString<T>) {}

    // Appends the argument formatted with `format` (the part after ':' in a composite item).
    // Throws std::invalid_argument when the format does not apply to the value.
    void AppendTo(std::string& out, std::string_view format) const;

private:
    template <class E>
    static auto EnumValue(E value) {
        using U = std::underlying_type_t<E>;
        using Number = std::conditional_t<format_detail::PlainInteger<U>, U, int>;
        return static_cast<Number>(value);
    }

    enum class Kind : std::uint8_t { Bool, Char, Signed, Unsigned, Float, Double, Text, Object };

    Kind kind_;
    std::uint8_t bytes_ = 8;  // width of the source integer: hex of a negative int is 8 digits
    bool named_ = false;      // an enum whose name is in text_
    union {
        bool bool_;
        char char_;
        std::int64_t signed_;
        std::uint64_t unsigned_;
        float float_;
        double double_;
    };
    std::string_view text_;
    const void* object_ = nullptr;
    std::string (*toString_)(const void*) = nullptr;
};

// Formats `composite` with the arguments. Throws std::invalid_argument, quoting the composite,
// for an unclosed or stray brace, a missing or out-of-range index, or a format that does not fit
// its argument.
std::string Format(std::string_view composite, std::span<const FormatArg> args);

template <class... A>
requires(std::is_constructible_v<FormatArg, const A&>&&...) std::string
    Format(std::string_view composite, const A&... args) {
    const std::array<FormatArg, sizeof...(A)> list{FormatArg(args)...};
    return Format(composite, std::span<const FormatArg>(list.data(), list.size()));
}

// Shortest text that reads back to the same value ("0.1" for 0.1f, "1E+10" for 1e10f).
std::string ToString(float value);
std::string ToString(double value);
std::string ToString(bool value);  // "True" / "False"

// A single value with a format string, as "{0:format}" would print it.
std::string ToString(long long value, std::string_view format);
std::string ToString(double value, std::string_view format);
std::string ToString(float value, std::string_view format);

// Every other integer goes through these, so ToString(5, "D3") is not ambiguous between the
// overloads above and hex keeps the width of the source type.
template <format_detail::PlainInteger I>
std::string ToString(I value, std::string_view format) {
    std::string out;
    FormatArg(value).AppendTo(out, format);
    return out;
}
template <format_detail::PlainInteger I>
std::string ToString(I value) {
    return ToString(value, std::string_view());
}

// How the maths types print in "{0}": vectors as "(1.00, 2.00, 3.00)", rotations with five
// decimals, colours as "RGBA(1.000, 0.000, 0.000, 1.000)". Found by argument-dependent lookup.
std::string ToString(const Vector2& v);
std::string ToString(const Vector3& v);
std::string ToString(const Vector4& v);
std::string ToString(const Quaternion& q);
std::string ToString(const Color& c);

}  // namespace engine
