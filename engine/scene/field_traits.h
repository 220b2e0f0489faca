#pragma once

// How each kind of designer field is read from scene data and copied by Instantiate.

#include <nlohmann/json.hpp>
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
    virtual ~LoadContext() = default;
    // Throws a DataError naming the file, the object and the field.
    [[noreturn]] virtual void Fail(std::string_view what) const = 0;
    // An object at a path, or a template or asset by name, that is a `wanted` (GameObject,
    // a component type or an asset type). Null json gives nullptr; a name that matches nothing
    // fails.
    enum class RefKind { GameObject, Component, Asset, Any };
    virtual Object* Resolve(const nlohmann::json& reference, RefKind kind, std::type_index wanted,
                            bool (*accepts)(Object*)) = 0;
    // Binds a data listener's operation, failing when the target has no such operation or the
    // argument does not fit it.
    virtual void Bind(PersistentCall& call, const nlohmann::json& entry) = 0;
};

// Maps originals to their copies while an object is being cloned.
class CloneMap {
public:
    virtual ~CloneMap() = default;
    // The copy of `original` when it lies inside the cloned branch, else the original itself.
    virtual Object* Map(Object* original) const = 0;
};

namespace detail {
[[noreturn]] void FailKind(LoadContext& context, const nlohmann::json& value, const char* expected);
int ReadEnum(std::type_index type, const nlohmann::json& value, LoadContext& context);
void ReadRecord(std::type_index type, void* object, const nlohmann::json& value,
                LoadContext& context);
bool CopyRecord(std::type_index type, const void* source, void* target, const CloneMap& map);
float ReadFloat(const nlohmann::json& value, LoadContext& context);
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
        if (value.is_number_integer()) {
            out = static_cast<T>(value.get<long long>());
        } else if (value.is_number_float() &&
                   value.get<double>() ==
                       static_cast<double>(static_cast<long long>(value.get<double>()))) {
            out = static_cast<T>(value.get<double>());
        } else {
            detail::FailKind(context, value, "a whole number");
        }
    }
    static void Copy(T source, T& target, const CloneMap&) { target = source; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Read(T& out, const nlohmann::json& value, LoadContext& context) {
        out = static_cast<T>(detail::ReadFloat(value, context));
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
            static const char* const names[] = {"x", "y", "z", "w"};
            float q[4];
            detail::ReadFloats(value, context, q, 4, 4, names);
            out = Quaternion::Normalize(Quaternion{q[0], q[1], q[2], q[3]});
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
