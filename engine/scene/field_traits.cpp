/*
 * Turns JSON into typed field values, testing kind and range before converting, and reports a
 * mismatch through LoadContext::Fail, which throws. Scope objects keep the context's field path
 * and nesting depth in step with the recursion, so a failure names the exact part being read.
 * Records go through the type registry: ReadRecord finds the TypeInfo, ReadFields hands each key's
 * value to that field's read function, and CopyRecord runs the copy functions the same way.
 * Nothing is rolled back on failure, so a target that is written piece by piece can be left partly
 * filled.
 */
#include "engine/scene/field_traits.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "engine/scene/type_registry.h"

namespace engine {

// --- where a reader is --------------------------------------------------------------------------

void LoadContext::FailAt(std::string_view field, std::string_view what) {
    // The path has to be extended before Fail reports it: inside states[2], the field speed is
    // named states[2].speed.
    Scope scope(*this, field);
    Fail(what);
    std::abort();  // Fail never returns; this keeps the compiler sure of it.
}

// length_ takes the path's size before anything is appended, which is what the destructor cuts
// back to. The dot is left out at the start of a path, so the first key stands alone.
LoadContext::Scope::Scope(LoadContext& context, std::string_view key)
    : context_(context), length_(context.field_.size()) {
    if (!context_.field_.empty()) context_.field_ += '.';
    context_.field_ += key;
    Enter();
}

LoadContext::Scope::Scope(LoadContext& context, std::size_t index)
    : context_(context), length_(context.field_.size()) {
    context_.field_ += '[';
    context_.field_ += std::to_string(index);
    context_.field_ += ']';
    Enter();
}

// The 32nd nested scope is accepted and the 33rd fails, which bounds the recursion of records and
// lists inside one field.
void LoadContext::Scope::Enter() {
    if (++context_.depth_ > kMaxFieldDepth) {
        context_.Fail("nested deeper than " + std::to_string(kMaxFieldDepth) + " levels");
    }
}

// Cutting to the saved length is right only if scopes end in reverse order of creation. Local
// variables do, also while an exception unwinds.
LoadContext::Scope::~Scope() {
    --context_.depth_;
    context_.field_.resize(length_);
}

namespace detail {

namespace {

constexpr std::size_t kExcerptLength = 40;

// Writes at most `room` characters of the value, going no more than a few levels down.
void AppendExcerpt(const nlohmann::json& value, std::string& out, int levels) {
    // out is shared by the whole recursion, so its size is the budget already spent. It may
    // overshoot here; Excerpt trims the result.
    if (out.size() > kExcerptLength) return;
    if (value.is_array() || value.is_object()) {
        const bool array = value.is_array();
        out += array ? '[' : '{';
        // With the two levels Excerpt grants, [[[1]]] becomes [[[...]]]. An empty container hides
        // nothing and is written as it is.
        if (levels == 0 && !value.empty()) {
            out += "...";
        } else {
            bool first = true;
            // Stopping at the limit keeps the cost small for a huge list, as the remaining items
            // are never visited.
            for (auto it = value.begin(); it != value.end() && out.size() <= kExcerptLength; ++it) {
                if (!first) out += ", ";
                first = false;
                // Only object iterators have a key; asking for one on an array throws. Dumping it
                // as JSON adds the quotes and escapes.
                if (!array) out += nlohmann::json(it.key()).dump() + ": ";
                AppendExcerpt(*it, out, levels - 1);
            }
        }
        out += array ? ']' : '}';
        return;
    }
    out += value.dump();
}

}  // namespace

std::string Excerpt(const nlohmann::json& value) {
    std::string text;
    AppendExcerpt(value, text, 2);
    // Keeps 37 characters and adds three dots, so the excerpt is never longer than 40.
    if (text.size() > kExcerptLength) text = text.substr(0, kExcerptLength - 3) + "...";
    return text;
}

void FailKind(LoadContext& context, const nlohmann::json& value, const char* expected) {
    context.Fail(std::string("expected ") + expected + ", found " + Excerpt(value));
    std::abort();
}

long long ReadWhole(const nlohmann::json& value, LoadContext& context, long long min,
                    long long max) {
    const std::string range = " from " + std::to_string(min) + " to " + std::to_string(max);
    // Has to come before the is_number_integer test, which is also true for unsigned values: 2^63
    // read as long long would turn negative.
    if (value.is_number_unsigned()) {
        const auto v = value.get<unsigned long long>();
        // A negative max is tested by itself because the cast would make it a huge unsigned number
        // that lets everything through.
        if (max < 0 || v > static_cast<unsigned long long>(max))
            context.Fail("expected a whole number" + range + ", found " + Excerpt(value));
        return static_cast<long long>(v);
    }
    if (value.is_number_integer()) {
        const auto v = value.get<long long>();
        if (v < min || v > max)
            context.Fail("expected a whole number" + range + ", found " + Excerpt(value));
        return v;
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (!std::isfinite(d) || d != std::floor(d)) FailKind(context, value, "a whole number");
        // Compared in double: every whole long long range bound rounds outwards or exactly.
        if (d < static_cast<double>(min) || d > static_cast<double>(max) ||
            (max == std::numeric_limits<long long>::max() && d >= 0x1p63))
            context.Fail("expected a whole number" + range + ", found " + Excerpt(value));
        // The cast is defined only for values that fit. The largest long long rounds up to 2^63 as
        // a double, so d > max misses exactly 2^63 and the separate test above catches it.
        return static_cast<long long>(d);
    }
    FailKind(context, value, "a whole number");
}

unsigned long long ReadWholeUnsigned(const nlohmann::json& value, LoadContext& context,
                                     unsigned long long max) {
    const std::string range = " from 0 to " + std::to_string(max);
    if (value.is_number_unsigned()) {
        const auto v = value.get<unsigned long long>();
        if (v > max) context.Fail("expected a whole number" + range + ", found " + Excerpt(value));
        return v;
    }
    // The parser stores non-negative integers as unsigned, so an integer from parsed text that
    // gets this far is negative.
    if (value.is_number_integer()) {
        context.Fail("expected a whole number" + range + ", found " + Excerpt(value));
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (!std::isfinite(d) || d != std::floor(d)) FailKind(context, value, "a whole number");
        // As a double, the largest 64-bit max rounds up to 2^64, so that value needs the last
        // test. For a max of 255, 255.0 passes and 256.0 fails.
        if (d < 0.0 || d > static_cast<double>(max) || d >= 0x1p64)
            context.Fail("expected a whole number" + range + ", found " + Excerpt(value));
        return static_cast<unsigned long long>(d);
    }
    FailKind(context, value, "a whole number");
}

double ReadDouble(const nlohmann::json& value, LoadContext& context) {
    if (!value.is_number()) FailKind(context, value, "a number");
    const double d = value.get<double>();
    if (!std::isfinite(d)) context.Fail("expected a finite number, found " + Excerpt(value));
    return d;
}

float ReadFloat(const nlohmann::json& value, LoadContext& context) {
    const double d = ReadDouble(value, context);
    // Tested before the cast, since converting a double beyond float's range is undefined. Values
    // too small for a float pass and round to zero, such as 1e-50.
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        context.Fail("expected a number within float range, found " + Excerpt(value));
    return static_cast<float>(d);
}

// Accepts a list of required to count numbers, or an object keyed by names, which must hold count
// entries. Parts that are left out keep what the caller stored in out, so optional ones need a
// default beforehand.
void ReadFloats(const nlohmann::json& value, LoadContext& context, float* out, int count,
                int required, const char* const* names) {
    if (value.is_array()) {
        if (static_cast<int>(value.size()) < required || static_cast<int>(value.size()) > count) {
            context.Fail("expected " + std::to_string(required) + " numbers, found " +
                         Excerpt(value));
        }
        for (std::size_t i = 0; i < value.size(); ++i) out[i] = ReadFloat(value[i], context);
        return;
    }
    if (value.is_object()) {
        // Unknown keys are looked for first, so a misspelt "X" is reported as such and not as a
        // missing "x".
        for (const auto& [key, item] : value.items()) {
            if (std::find_if(names, names + count, [&key](const char* n) { return key == n; }) ==
                names + count)
                context.Fail("unknown key \"" + key + "\" in " + Excerpt(value));
        }
        // The first required names are mandatory and the ones after them optional, so the order of
        // names matters.
        for (int i = 0; i < count; ++i) {
            auto it = value.find(names[i]);
            if (it != value.end()) {
                out[i] = ReadFloat(*it, context);
            } else if (i < required) {
                context.Fail(std::string("missing \"") + names[i] + "\" in " + Excerpt(value));
            }
        }
        return;
    }
    FailKind(context, value, "a list of numbers");
}

Quaternion ReadQuaternion(const nlohmann::json& value, LoadContext& context) {
    static const char* const names[] = {"x", "y", "z", "w"};
    if (!value.is_object()) FailKind(context, value, "a rotation {\"x\", \"y\", \"z\", \"w\"}");
    double q[4];
    for (int i = 0; i < 4; ++i) {
        auto it = value.find(names[i]);
        if (it == value.end())
            context.Fail(std::string("missing \"") + names[i] + "\" in " + Excerpt(value));
        q[i] = ReadFloat(*it, context);
    }
    for (const auto& [key, item] : value.items()) {
        if (key != "x" && key != "y" && key != "z" && key != "w")
            context.Fail("unknown key \"" + key + "\" in " + Excerpt(value));
    }
    // Scaled by the largest component first: the squares of float-range values stay finite.
    const double largest =
        std::max({std::fabs(q[0]), std::fabs(q[1]), std::fabs(q[2]), std::fabs(q[3])});
    // Must come before the division, which would turn every component into NaN.
    if (largest == 0.0) context.Fail("is not a rotation (all zero)");
    double sum = 0.0;
    // For x = 3 and w = 4, scaling by 4 gives 0.75 and 1, the sum is 1.5625 and the length 1.25,
    // so the result is 0.6 and 0.8.
    for (double& c : q) {
        c /= largest;
        sum += c * c;
    }
    const double length = std::sqrt(sum);
    return Quaternion{static_cast<float>(q[0] / length), static_cast<float>(q[1] / length),
                      static_cast<float>(q[2] / length), static_cast<float>(q[3] / length)};
}

// Returns a number only if it is registered for the type, so the caller can cast it to the enum
// without a further check.
int ReadEnum(std::type_index type, const nlohmann::json& value, LoadContext& context) {
    const auto* names = EnumRegistry::Get().Find(type);
    if (!names) context.Fail("this enumeration has no registered values");
    // Called only when composing an error, so a successful read doesn't build the list.
    auto known = [names] {
        std::string list;
        for (const auto& [name, number] : *names) list += (list.empty() ? "" : ", ") + name;
        return list;
    };
    if (value.is_number()) {
        if (value.is_number_integer() || value.is_number_float()) {
            // Comparing as double lets 3.0 match 3, and every int is exact in a double.
            const double d = value.get<double>();
            for (const auto& [name, number] : *names) {
                if (static_cast<double>(number) == d) return number;
            }
        }
        context.Fail("no value " + Excerpt(value) + " (one of: " + known() + ")");
    }
    if (value.is_string()) {
        const auto text = value.get<std::string>();
        for (const auto& [name, number] : *names) {
            if (name == text) return number;
        }
        context.Fail("unknown value \"" + text + "\" (one of: " + known() + ")");
    }
    FailKind(context, value, "a value name or number");
}

// Driven by the keys in the data, so a field that isn't mentioned keeps its present value. object
// must point to an instance of what type describes, as the read functions get it untyped.
void ReadFields(const TypeInfo& type, void* object, const nlohmann::json& value,
                LoadContext& context, std::initializer_list<std::string_view> skip) {
    if (!value.is_object()) FailKind(context, value, ("a " + type.name + " record").c_str());
    for (const auto& [key, item] : value.items()) {
        // Skipped keys are not checked at all; they are the caller's to handle.
        if (std::find(skip.begin(), skip.end(), key) != skip.end()) continue;
        const FieldInfo* field = type.FindField(key);
        if (!field) context.Fail("\"" + type.name + "\" has no field \"" + key + "\"");
        // Lives until the field has been read, so that a failure anywhere inside it carries this
        // key.
        LoadContext::Scope scope(context, key);
        field->read(object, item, context);
    }
}

void ReadRecord(std::type_index type, void* object, const nlohmann::json& value,
                LoadContext& context) {
    const TypeInfo* info = TypeRegistry::Get().Find(type);
    if (!info) context.Fail("this kind of value can't be set from data");
    ReadFields(*info, object, value, context);
}

// Returns false with target untouched when the type isn't registered, and FieldTraits::Copy then
// assigns the whole value. Otherwise only registered fields are copied, those of the base types
// included, with map passed along to redirect references.
bool CopyRecord(std::type_index type, const void* source, void* target, const CloneMap& map) {
    const TypeInfo* info = TypeRegistry::Get().Find(type);
    if (!info) return false;
    for (const TypeInfo* t = info; t; t = t->Base()) {
        for (const auto& f : t->fields) f.copy(source, target, map);
    }
    return true;
}

}  // namespace detail

void FieldTraits<Color>::Read(Color& out, const nlohmann::json& value, LoadContext& context) {
    if (value.is_string()) {
        std::string hex = value.get<std::string>();
        if (!hex.empty() && hex[0] == '#') hex.erase(0, 1);
        // Checked in full before parsing, because stoi throws its own exception on a bad digit,
        // without the field's name. The cast to unsigned char is needed since isxdigit is
        // undefined for negative values.
        const bool ok =
            (hex.size() == 6 || hex.size() == 8) && std::all_of(hex.begin(), hex.end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c));
            });
        if (!ok)
            context.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found " +
                         detail::Excerpt(value));
        // Channel i is the pair of digits at 2 * i: in "#FF8000", channel 1 is "80", which is 128
        // / 255, about 0.502.
        auto channel = [&](int i) {
            return static_cast<float>(
                       std::stoi(hex.substr(static_cast<std::size_t>(i) * 2, 2), nullptr, 16)) /
                   255.0f;
        };
        out = Color{channel(0), channel(1), channel(2), hex.size() == 8 ? channel(3) : 1.0f};
        return;
    }
    static const char* const names[] = {"r", "g", "b", "a"};
    // Alpha is preset to 1 because ReadFloats requires only three parts and leaves the fourth
    // alone when it is absent.
    float c[4] = {0, 0, 0, 1};
    detail::ReadFloats(value, context, c, 4, 3, names);
    out = Color{c[0], c[1], c[2], c[3]};
}

namespace detail {

int ReadLayer(const nlohmann::json& item, LoadContext& context) {
    // -1 stands for no match, so other JSON kinds and fractional numbers end in the same failure
    // as an unknown layer.
    int layer = -1;
    if (item.is_number_integer() && item.get<long long>() >= 0 && item.get<long long>() <= 31)
        layer = item.get<int>();
    if (item.is_string()) layer = LayerMask::NameToLayer(item.get<std::string>());
    // Also covers the name lookup's result, so the returned number is always a valid shift for a
    // 32-bit mask.
    if (layer < 0 || layer > 31) context.Fail("unknown layer " + detail::Excerpt(item));
    return layer;
}

}  // namespace detail

void FieldTraits<LayerMask>::Read(LayerMask& out, const nlohmann::json& value,
                                  LoadContext& context) {
    if (value.is_number()) {
        // Every bit pattern is a mask: data may write it signed or as the unsigned pattern.
        const long long bits =
            detail::ReadWhole(value, context, std::numeric_limits<std::int32_t>::min(),
                              std::numeric_limits<std::uint32_t>::max());
        // Going through uint32_t gives both spellings the same bits: -1 and 4294967295 each set
        // all 32 layers.
        out = LayerMask(static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)));
        return;
    }
    if (!value.is_array()) detail::FailKind(context, value, "a mask number or a list of layers");
    std::uint32_t mask = 0;
    // The shift is unsigned so that layer 31 can use the top bit. Layers 0 and 3 give 1 | 8 = 9,
    // duplicates change nothing and an empty list gives 0.
    for (const auto& item : value) mask |= 1u << detail::ReadLayer(item, context);
    out = LayerMask(static_cast<std::int32_t>(mask));
}

}  // namespace engine
