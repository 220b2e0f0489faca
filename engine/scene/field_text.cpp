/*
 * Builds the text behind the FieldText templates and the wording of range errors. Names of
 * enumerators and fields of records are looked up in the registries by type at run time, and
 * record text is assembled from what each field's show function returns.
 */
#include "engine/scene/field_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/scene/field_range.h"
#include "engine/scene/type_registry.h"

namespace engine {

std::string FieldRange::Describe() const {
    // aboveMin counts as a lower bound even when min is infinite, in line with Limited().
    const bool low = aboveMin || std::isfinite(min);
    const bool high = std::isfinite(max);
    if (low && high) {
        return aboveMin
                   ? "above " + detail::NumberText(min) + ", at most " + detail::NumberText(max)
                   : "from " + detail::NumberText(min) + " to " + detail::NumberText(max);
    }
    // At most one of the next two conditions holds, since a range with both bounds has already
    // returned.
    std::string text;
    if (low) text = (aboveMin ? "above " : "at least ") + detail::NumberText(min);
    if (high) text = "at most " + detail::NumberText(max);
    return text;
}

namespace detail {

void FailRange(LoadContext& context, double value, const FieldRange& range, bool whole) {
    context.Fail(std::string("expected a ") + (whole ? "whole number " : "number ") +
                 range.Describe() + ", found " + NumberText(value));
    std::abort();  // Fail never returns
}

namespace {
// Kept generic so that to_chars sees the original type: it writes the fewest digits that read back
// to the same F, and a float 0.1 widened to double would show as 0.10000000149011612.
template <class F>
std::string Shortest(F value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // The shortest form of a double needs at most 24 characters, so the conversion can't run out
    // of room.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}
}  // namespace

std::string NumberText(double value) {
    return Shortest(value);
}

std::string NumberText(float value) {
    return Shortest(value);
}

std::string QuotedText(const std::string& text) {
    return nlohmann::json(text).dump();
}

// An unnamed number stays a bare number: with Guard = 3 registered, 3 gives "Guard" in quotes and
// 7 gives 7.
std::string EnumText(std::type_index type, int value) {
    const std::string_view name = EnumRegistry::Get().NameOf(type, value);
    return name == "?" ? std::to_string(value) : QuotedText(std::string(name));
}

std::string RecordText(std::type_index type, const void* record) {
    const TypeInfo* info = TypeRegistry::Get().Find(type);
    if (!info || !info->isRecord) return "?";
    std::string text = "{";
    for (const FieldInfo& field : info->fields) {
        // A size above 1 means a field already follows the opening brace, so a comma is due.
        text += (text.size() > 1 ? ", " : "") + QuotedText(field.name) + ": " +
                (field.show ? field.show(record) : "?");
    }
    return text + "}";
}

std::string ObjectText(const Object* object) {
    return object ? QuotedText(object->Name()) : "null";
}

}  // namespace detail
}  // namespace engine
