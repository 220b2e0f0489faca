#pragma once

// The range a numeric designer field keeps to. Data outside it is refused when it is read, so a
// component never has to mend its own settings at run time.

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/field_traits.h"

namespace engine {

struct FieldRange {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    bool aboveMin = false;  // the minimum itself is refused ("above 0")

    bool Limited() const { return aboveMin || std::isfinite(min) || std::isfinite(max); }
    bool Contains(double value) const {
        return (aboveMin ? value > min : value >= min) && value <= max;
    }
    // "from 0 to 89", "at least 0", "above 0", "at most 1"; empty when unlimited.
    std::string Describe() const;
};

namespace detail {

// Fails naming the range: "expected a number from 0 to 89, found 95".
[[noreturn]] void FailRange(LoadContext& context, double value, const FieldRange& range,
                            bool whole);

// Which field kinds hold numbers a range can apply to: numbers, vectors and lists or optionals of
// them. Check runs after the field's own reader accepted the value.
template <class M, class Enable = void>
struct RangeCheck {
    static constexpr bool kNumeric = false;
    static void Check(const M&, const FieldRange&, LoadContext&) {}
};

template <class M>
struct RangeCheck<M, std::enable_if_t<std::is_arithmetic_v<M> && !std::is_same_v<M, bool>>> {
    static constexpr bool kNumeric = true;
    static void Check(M value, const FieldRange& range, LoadContext& context) {
        const double v = static_cast<double>(value);
        if (!range.Contains(v)) FailRange(context, v, range, std::is_integral_v<M>);
    }
};

template <class M>
struct RangeCheck<M, std::enable_if_t<std::is_same_v<M, Vector2> || std::is_same_v<M, Vector3> ||
                                      std::is_same_v<M, Vector4>>> {
    static constexpr bool kNumeric = true;
    static void Check(const M& value, const FieldRange& range, LoadContext& context) {
        static const char* const names[] = {"x", "y", "z", "w"};
        const float* parts = &value.x;
        for (std::size_t i = 0; i < sizeof(M) / sizeof(float); ++i) {
            if (range.Contains(parts[i])) continue;
            LoadContext::Scope part(context, names[i]);
            FailRange(context, parts[i], range, false);
        }
    }
};

template <class T>
struct RangeCheck<std::vector<T>> {
    static constexpr bool kNumeric = RangeCheck<T>::kNumeric;
    static void Check(const std::vector<T>& value, const FieldRange& range, LoadContext& context) {
        for (std::size_t i = 0; i < value.size(); ++i) {
            LoadContext::Scope item(context, i);
            RangeCheck<T>::Check(value[i], range, context);
        }
    }
};

template <class T>
struct RangeCheck<std::optional<T>> {
    static constexpr bool kNumeric = RangeCheck<T>::kNumeric;
    static void Check(const std::optional<T>& value, const FieldRange& range,
                      LoadContext& context) {
        if (value) RangeCheck<T>::Check(*value, range, context);
    }
};

}  // namespace detail
}  // namespace engine
