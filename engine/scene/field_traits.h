#pragma once

// How each kind of designer field is read from scene data and copied by Instantiate.

#include <initializer_list>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/event_list.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/scene/asset.h"

namespace engine {

class GameObject;
struct TypeInfo;

// What a field reader needs from the loader: where it is (for messages) and how to resolve names.
class LoadContext {
public:
    // How deep records and lists may nest inside one field, and how deep any data file may nest
    // (JSON levels); past either the file is refused, so no data can exhaust the stack.
    static constexpr int kMaxFieldDepth = 32;
    static constexpr int kMaxDocumentDepth = 256;

    virtual ~LoadContext() = default;
    // Throws a DataError naming the file, the entry (object, asset, script entry) and the field.
    [[noreturn]] virtual void Fail(std::string_view what) const = 0;
    // Fails naming `field` below the field being read.
    [[noreturn]] void FailAt(std::string_view field, std::string_view what);
    // An object at a path, or a template or asset by name, that is a `wanted` (GameObject,
    // a component type or an asset type). Null json gives nullptr; a name that matches nothing
    // fails.
    enum class RefKind { GameObject, Component, Asset, Any };
    virtual Object* Resolve(const nlohmann::json& reference, RefKind kind, std::type_index wanted,
                            bool (*accepts)(Object*)) = 0;
    // Binds a data listener's operation, failing when the target has no such operation or the
    // argument does not fit it.
    virtual void Bind(PersistentCall& call, const nlohmann::json& entry) = 0;

    // The field being read, with the records and list items inside it: "states[2].speed".
    const std::string& FieldPath() const { return field_; }

    // Names a part of the field for as long as it is read: a record's field or a list's item.
    class Scope {
    public:
        Scope(LoadContext& context, std::string_view key);
        Scope(LoadContext& context, std::size_t index);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        void Enter();
        LoadContext& context_;
        std::size_t length_;
    };

protected:
    std::string field_;
    int depth_ = 0;
};

// Maps originals to their copies while an object is being cloned.
class CloneMap {
public:
    virtual ~CloneMap() = default;
    // The copy of `original` when it lies inside the cloned branch, else the original itself.
    virtual Object* Map(Object* original) const = 0;
};

namespace detail {
// A short excerpt of a value for messages: never the whole of a large or deep value.
std::string Excerpt(const nlohmann::json& value);
[[noreturn]] void FailKind(LoadContext& context, const nlohmann::json& value, const char* expected);
// A whole number in [min, max]; fractions, overflow and out-of-range values fail.
long long ReadWhole(const nlohmann::json& value, LoadContext& context, long long min,
                    long long max);
unsigned long long ReadWholeUnsigned(const nlohmann::json& value, LoadContext& context,
                                     unsigned long long max);
// A layer by number 0-31 or by name.
int ReadLayer(const nlohmann::json& value, LoadContext& context);
// Reads the fields of a registered record, refusing keys it has no field of (but `skip`).
void ReadFields(const TypeInfo& type, void* object, const nlohmann::json& value,
                LoadContext& context, std::initializer_list<std::string_view> skip = {});
int ReadEnum(std::type_index type, const nlohmann::json& value, LoadContext& context);
void ReadRecord(std::type_index type, void* object, const nlohmann::json& value,
                LoadContext& context);
bool CopyRecord(std::type_index type, const void* source, void* target, const CloneMap& map);
float ReadFloat(const nlohmann::json& value, LoadContext& context);
double ReadDouble(const nlohmann::json& value, LoadContext& context);
// {"x","y","z","w"}, normalised in double so that huge components still give a unit rotation;
// an all-zero quaternion is refused.
Quaternion ReadQuaternion(const nlohmann::json& value, LoadContext& context);
void ReadFloats(const nlohmann::json& value, LoadContext& context, float* out, int count,
                int required, const char* const* names);
}  // namespace detail

template <class T, class Enable = void>
struct FieldTraits {
    // A nested value record registered with VEXA_RECORD.
    static void Read(T& out, const nlohmann::json& value, LoadContext& context) {
        detail::ReadRecord(typeid(T), &out, value, context);
    }
    static void Copy(const T& source, T& target, const CloneMap& map) {
        if (!detail::CopyRecord(typeid(T), &source, &target, map)) target = source;
    }
};

template <>
struct FieldTraits<bool> {
    static void Read(bool& out, const nlohmann::json& value, LoadContext& context) {
        if (value.is_boolean()) {
            out = value.get<bool>();
        } else if (value.is_number_integer()) {
            out = value.get<long long>() != 0;
        } else {
            detail::FailKind(context, value, "true or false");
        }
    }
    static void Copy(bool source, bool& target, const CloneMap&) { target = source; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Read(T& out, const nlohmann::json& value, LoadContext& context) {
        if constexpr (std::is_unsigned_v<T>) {
            out = static_cast<T>(
                detail::ReadWholeUnsigned(value, context, std::numeric_limits<T>::max()));
        } else {
            out = static_cast<T>(detail::ReadWhole(value, context, std::numeric_limits<T>::min(),
                                                   std::numeric_limits<T>::max()));
        }
    }
    static void Copy(T source, T& target, const CloneMap&) { target = source; }
};

// Floats and doubles: finite and inside the field's range (a float field refuses 1e39).
template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Read(T& out, const nlohmann::json& value, LoadContext& context) {
        if constexpr (std::is_same_v<T, float>) {
            out = detail::ReadFloat(value, context);
        } else {
            out = static_cast<T>(detail::ReadDouble(value, context));
        }
    }
    static void Copy(T source, T& target, const CloneMap&) { target = source; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
    static void Read(T& out, const nlohmann::json& value, LoadContext& context) {
        out = static_cast<T>(detail::ReadEnum(typeid(T), value, context));
    }
    static void Copy(T source, T& target, const CloneMap&) { target = source; }
};

template <>
struct FieldTraits<std::string> {
    static void Read(std::string& out, const nlohmann::json& value, LoadContext& context) {
        if (!value.is_string()) detail::FailKind(context, value, "a string");
        out = value.get<std::string>();
    }
    static void Copy(const std::string& source, std::string& target, const CloneMap&) {
        target = source;
    }
};

template <>
struct FieldTraits<Vector2> {
    static void Read(Vector2& out, const nlohmann::json& value, LoadContext& context) {
        static const char* const names[] = {"x", "y"};
        detail::ReadFloats(value, context, &out.x, 2, 2, names);
    }
    static void Copy(const Vector2& s, Vector2& t, const CloneMap&) { t = s; }
};

template <>
struct FieldTraits<Vector3> {
    static void Read(Vector3& out, const nlohmann::json& value, LoadContext& context) {
        static const char* const names[] = {"x", "y", "z"};
        detail::ReadFloats(value, context, &out.x, 3, 3, names);
    }
    static void Copy(const Vector3& s, Vector3& t, const CloneMap&) { t = s; }
};

template <>
struct FieldTraits<Vector4> {
    static void Read(Vector4& out, const nlohmann::json& value, LoadContext& context) {
        static const char* const names[] = {"x", "y", "z", "w"};
        detail::ReadFloats(value, context, &out.x, 4, 4, names);
    }
    static void Copy(const Vector4& s, Vector4& t, const CloneMap&) { t = s; }
};

// Rotations are written as Euler angles [x, y, z] in degrees (or as {"x","y","z","w"}).
template <>
struct FieldTraits<Quaternion> {
    static void Read(Quaternion& out, const nlohmann::json& value, LoadContext& context) {
        if (value.is_object() && value.contains("w")) {
            out = detail::ReadQuaternion(value, context);
            return;
        }
        Vector3 euler;
        FieldTraits<Vector3>::Read(euler, value, context);
        out = Quaternion::Euler(euler);
    }
    static void Copy(const Quaternion& s, Quaternion& t, const CloneMap&) { t = s; }
};

// Colours are [r, g, b(, a)] in 0..1 or "#RRGGBB(AA)".
template <>
struct FieldTraits<Color> {
    static void Read(Color& out, const nlohmann::json& value, LoadContext& context);
    static void Copy(const Color& s, Color& t, const CloneMap&) { t = s; }
};

// A layer mask is a number or a list of layer names.
template <>
struct FieldTraits<LayerMask> {
    static void Read(LayerMask& out, const nlohmann::json& value, LoadContext& context);
    static void Copy(const LayerMask& s, LayerMask& t, const CloneMap&) { t = s; }
};

// References: a path ("Arena/Spawner"), a template or asset name, {"path": ..., "component": ...,
// "index": n}, or null.
template <class T>
struct FieldTraits<Ref<T>> {
    static void Read(Ref<T>& out, const nlohmann::json& value, LoadContext& context) {
        using Kind = LoadContext::RefKind;
        constexpr Kind kind = std::is_same_v<T, GameObject>     ? Kind::GameObject
                              : std::is_base_of_v<Component, T> ? Kind::Component
                              : std::is_base_of_v<Asset, T>     ? Kind::Asset
                                                                : Kind::Any;
        Object* object = context.Resolve(value, kind, typeid(T),
                                         [](Object* o) { return dynamic_cast<T*>(o) != nullptr; });
        out = Ref<T>(dynamic_cast<T*>(object));
    }
    static void Copy(const Ref<T>& source, Ref<T>& target, const CloneMap& map) {
        target = Ref<T>(dynamic_cast<T*>(map.Map(source.Get())));
    }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static void Read(std::vector<T>& out, const nlohmann::json& value, LoadContext& context) {
        if (!value.is_array()) detail::FailKind(context, value, "a list");
        std::vector<T> items(value.size());
        for (std::size_t i = 0; i < value.size(); ++i) {
            LoadContext::Scope item(context, i);
            FieldTraits<T>::Read(items[i], value[i], context);
        }
        out = std::move(items);
    }
    static void Copy(const std::vector<T>& source, std::vector<T>& target, const CloneMap& map) {
        std::vector<T> items(source.size());
        for (std::size_t i = 0; i < source.size(); ++i) {
            FieldTraits<T>::Copy(source[i], items[i], map);
        }
        target = std::move(items);
    }
};

// A value that may be left out: written as the value itself; null or absent leaves it empty.
template <class T>
struct FieldTraits<std::optional<T>> {
    static void Read(std::optional<T>& out, const nlohmann::json& value, LoadContext& context) {
        if (value.is_null()) {
            out.reset();
            return;
        }
        T item{};
        FieldTraits<T>::Read(item, value, context);
        out = std::move(item);
    }
    static void Copy(const std::optional<T>& source, std::optional<T>& target,
                     const CloneMap& map) {
        if (!source) {
            target.reset();
            return;
        }
        T item{};
        FieldTraits<T>::Copy(*source, item, map);
        target = std::move(item);
    }
};

// Named values: an object whose keys are free names ({"_Glossiness": 0.5}).
template <class T>
struct FieldTraits<std::map<std::string, T, std::less<>>> {
    using Map = std::map<std::string, T, std::less<>>;
    static void Read(Map& out, const nlohmann::json& value, LoadContext& context) {
        if (!value.is_object()) detail::FailKind(context, value, "an object of named values");
        Map items;
        for (const auto& [key, item] : value.items()) {
            LoadContext::Scope named(context, key);
            FieldTraits<T>::Read(items[key], item, context);
        }
        out = std::move(items);
    }
    static void Copy(const Map& source, Map& target, const CloneMap& map) {
        Map items;
        for (const auto& [key, item] : source) FieldTraits<T>::Copy(item, items[key], map);
        target = std::move(items);
    }
};

// Data listeners: [{"target": "Door", "component": "Door", "operation": "Open", "argument": 1}]
template <class... A>
struct FieldTraits<EventList<A...>> {
    static void Read(EventList<A...>& out, const nlohmann::json& value, LoadContext& context) {
        if (!value.is_array()) detail::FailKind(context, value, "a list of listeners");
        auto& calls = out.PersistentCalls();
        calls.clear();
        for (const auto& entry : value) {
            PersistentCall call;
            context.Bind(call, entry);
            calls.push_back(std::move(call));
        }
    }
    static void Copy(const EventList<A...>& source, EventList<A...>& target, const CloneMap& map) {
        auto calls = source.PersistentCalls();
        for (auto& call : calls) call.target = Ref<Object>(map.Map(call.target.Get()));
        target.PersistentCalls() = std::move(calls);
    }
};

}  // namespace engine
