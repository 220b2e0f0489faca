#pragma once

#include <deque>
#include <functional>
#include <iosfwd>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/event_list.h"
#include "engine/core/game_object.h"
#include "engine/core/value.h"
#include "engine/scene/field_range.h"

namespace engine {

class LoadContext;
class CloneMap;
class TypeRegistry;

// A bad data file: the message names the file, the object and the field.
class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One designer field of a registered type.
struct FieldInfo {
    std::string name;
    std::string (*typeName)() = nullptr;  // what `vexa types` shows: "float", "list of int"...
    std::function<void(void* object, const nlohmann::json& value, LoadContext& context)> read;
    std::function<void(const void* source, void* target, const CloneMap& map)> copy;
    // The value in `object` (the registered type's part of it) as data writes it.
    std::function<std::string(const void* object)> show;
    std::string unit;     // "m", "s", "deg/s"...; empty for counts, flags and non-numbers
    std::string meaning;  // one line for `vexa types`
    const FieldRange* range = nullptr;  // data outside it is refused when read; in TypeInfo::ranges
    bool numeric = false;               // holds numbers, so it can have a range
};

// A public operation that designer-bound event lists may call.
struct OperationInfo {
    std::string name;
    std::vector<ValueKind> parameters;
    std::function<void(Object& target, std::span<const Value> args)> call;
};

// A registered component (or record) type: its names, base, factory, order, fields and
// operations.
struct TypeInfo {
    std::string name;           // the short name: "Button"
    std::string qualifiedName;  // with its namespaces: "engine::Button"
    int id = -1;                // small and dense, for TypeIdSet
    std::type_index type = typeid(void);
    std::type_index baseType = typeid(void);
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract types and records
    std::function<std::shared_ptr<void>()> makeRecord;   // a default record; records only
    std::string file;                                    // the source file that registered it
    TypeRegistry* registry = nullptr;  // the one that holds it: where its defects are reported
    // The address of this type's part of a component (fields are read through it).
    std::function<void*(Component*)> cast;
    bool isRecord = false;
    std::uint32_t callbacks = 0;
    int executionOrder = 0;
    bool hasExecutionOrder = false;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    std::deque<FieldRange> ranges;  // one per field, in order: what the fields' readers check

    const TypeInfo* Base() const;
    // Searches this type, then its bases.
    const FieldInfo* FindField(std::string_view field) const;
    const OperationInfo* FindOperation(std::string_view operation) const;
    bool IsA(std::type_index other) const;
    int Order() const;  // own order, else the base's
};

// Every registered type. Types of different namespaces may share a short name; data then names
// them by their qualified name. A qualified name (or a C++ type) registered twice is a defect of
// the program: the registry keeps the first, and its first use reports the clash and aborts.
class TypeRegistry {
public:
    static TypeRegistry& Get();
    // `qualifiedName` empty: the type has no namespace and is known by `name` alone.
    TypeInfo& Add(std::string name, std::string qualifiedName, std::type_index type,
                  std::type_index base);
    // A qualified name, or a short name only one type has; nullptr otherwise.
    const TypeInfo* Find(std::string_view name) const;
    // The same for data: an ambiguous short name fails through `context`, naming the candidates.
    const TypeInfo* Find(std::string_view name, const LoadContext& context) const;
    const TypeInfo* Find(std::type_index type) const;
    // The name data writes for `info`: short when unique, else qualified.
    std::string DataName(const TypeInfo& info) const;
    const std::vector<std::unique_ptr<TypeInfo>>& All() const;
    // Clashes found while registering; empty in a sound program.
    const std::vector<std::string>& Problems() const { return problems_; }
    // Every type with its fields and operations, for `vexa types`.
    std::string Listing() const;
    // One type with its fields (the inherited ones too: defaults, units, ranges, meanings) and
    // operations, for `vexa types NAME`.
    std::string Describe(const TypeInfo& info) const;
    // A defect found while registering (a range on a field without numbers...): reported with
    // the clashes at the first lookup.
    void AddProblem(std::string problem);
    // The registered types `component` is, as ids (made once per C++ type, by probing it).
    const TypeIdSet& IdsOf(const Component& component) const;

private:
    void Describe(std::ostream& out, const TypeInfo& info, bool inherited, World& scratch) const;
    // Called by every lookup: reports the clashes on stderr and aborts, once, when there are any.
    void Verify() const {
        if (!verified_) VerifyNow();
    }
    void VerifyNow() const;

    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::vector<std::unique_ptr<TypeInfo>> rejected_;  // clashing registrations, never found
    std::unordered_map<std::string, TypeInfo*> byQualifiedName_;
    std::unordered_map<std::string, std::vector<TypeInfo*>> byShortName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    mutable std::unordered_map<std::type_index, std::unique_ptr<TypeIdSet>> idSets_;
    std::vector<std::string> problems_;
    mutable bool verified_ = false;
};

// Names of an enumeration's values, so data can say "Grip" instead of 1.
class EnumRegistry {
public:
    static EnumRegistry& Get();
    void Add(std::type_index type, std::vector<std::pair<std::string, int>> names);
    const std::vector<std::pair<std::string, int>>* Find(std::type_index type) const;
    // The registered name of a value, "?" when the type or the value has none.
    std::string_view NameOf(std::type_index type, int value) const;

    // One registered enumeration as `vexa types` shows it: its name as field types write it
    // (namespaces kept, the engine's dropped) and its values with their numbers.
    struct Listed {
        std::string name;
        const std::vector<std::pair<std::string, int>>* values;
    };
    // Every registered enumeration, by name.
    std::vector<Listed> All() const;

private:
    std::unordered_map<std::type_index, std::vector<std::pair<std::string, int>>> names_;
};

// The name VEXA_ENUM gave this value ("?" when none): log lines and test messages.
template <class E>
std::string_view EnumValueName(E value) {
    return EnumRegistry::Get().NameOf(typeid(E), static_cast<int>(value));
}

}  // namespace engine

#include "engine/scene/field_text.h"
#include "engine/scene/field_traits.h"

namespace engine {

namespace detail {

// The C++ name of a type with its namespaces ("Vexa::Button"); anonymous namespaces left out.
std::string QualifiedName(std::type_index type);
// A registered type's data name, an enumeration's with its value names, else its C++ name.
std::string DisplayName(std::type_index type);

template <class M>
struct DataTypeName {
    static std::string Get() {
        if constexpr (std::is_same_v<M, bool>) {
            return "bool";
        } else if constexpr (std::is_integral_v<M>) {
            return "int";
        } else if constexpr (std::is_floating_point_v<M>) {
            return "float";
        } else if constexpr (std::is_same_v<M, std::string>) {
            return "string";
        } else {
            return DisplayName(typeid(M));
        }
    }
};
template <class T>
struct DataTypeName<Ref<T>> {
    static std::string Get() { return "reference to " + DisplayName(typeid(T)); }
};
template <class T>
struct DataTypeName<std::vector<T>> {
    static std::string Get() { return "list of " + DataTypeName<T>::Get(); }
};
template <class T>
struct DataTypeName<std::optional<T>> {
    static std::string Get() { return DataTypeName<T>::Get() + " or null"; }
};
template <class T>
struct DataTypeName<std::map<std::string, T, std::less<>>> {
    static std::string Get() { return "named values of " + DataTypeName<T>::Get(); }
};
template <class... A>
struct DataTypeName<EventList<A...>> {
    static std::string Get() {
        std::string args;
        ((args += (args.empty() ? "" : ", ") + DataTypeName<A>::Get()), ...);
        return "event list(" + args + ")";
    }
};

}  // namespace detail

// Declares the fields, operations and order of T; used through VEXA_COMPONENT / VEXA_RECORD.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class M, class C>
    TypeBuilder& Field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        const FieldRange* range = NextRange();
        info_.fields.push_back(FieldInfo{
            std::move(name), &detail::DataTypeName<M>::Get,
            [member, range](void* object, const nlohmann::json& value, LoadContext& context) {
                M& field = static_cast<T*>(object)->*member;
                if constexpr (detail::RangeCheck<M>::kNumeric) {
                    if (range->Limited()) {
                        M v = field;
                        FieldTraits<M>::Read(v, value, context);
                        detail::RangeCheck<M>::Check(v, *range, context);
                        field = std::move(v);
                        return;
                    }
                }
                FieldTraits<M>::Read(field, value, context);
            },
            [member](const void* source, void* target, const CloneMap& map) {
                FieldTraits<M>::Copy(static_cast<const T*>(source)->*member,
                                     static_cast<T*>(target)->*member, map);
            },
            [member](const void* object) {
                return detail::FieldText<M>::Show(static_cast<const T*>(object)->*member);
            }});
        info_.fields.back().range = range;
        info_.fields.back().numeric = detail::RangeCheck<M>::kNumeric;
        return *this;
    }

    // A field read and written through accessors (engine properties such as a clip's volume).
    template <class Getter, class Setter>
    TypeBuilder& Property(std::string name, Getter getter, Setter setter) {
        using V = std::remove_cvref_t<std::invoke_result_t<Getter, const T&>>;
        const FieldRange* range = NextRange();
        info_.fields.push_back(FieldInfo{
            std::move(name), &detail::DataTypeName<V>::Get,
            [setter, range](void* object, const nlohmann::json& value, LoadContext& context) {
                V v{};
                FieldTraits<V>::Read(v, value, context);
                detail::RangeCheck<V>::Check(v, *range, context);
                (static_cast<T*>(object)->*setter)(v);
            },
            [getter, setter](const void* source, void* target, const CloneMap& map) {
                V v{};
                FieldTraits<V>::Copy((static_cast<const T*>(source)->*getter)(), v, map);
                (static_cast<T*>(target)->*setter)(v);
            },
            [getter](const void* object) {
                return detail::FieldText<V>::Show((static_cast<const T*>(object)->*getter)());
            }});
        info_.fields.back().range = range;
        info_.fields.back().numeric = detail::RangeCheck<V>::kNumeric;
        return *this;
    }

    // Documents the field just declared: its unit ("m", "s", "deg"; "" for none) and a one-line
    // meaning, both shown by `vexa types`.
    TypeBuilder& Doc(std::string unit, std::string meaning) {
        if (FieldInfo* field = Last("Doc")) {
            field->unit = std::move(unit);
            field->meaning = std::move(meaning);
        }
        return *this;
    }

    // The range data may give the field just declared (each number of a vector or a list):
    // anything outside is refused when the data is read, naming the file, entry and field.
    TypeBuilder& Range(double min, double max) { return Limit(FieldRange{min, max, false}); }
    TypeBuilder& AtLeast(double min) {
        return Limit(FieldRange{min, std::numeric_limits<double>::infinity(), false});
    }
    TypeBuilder& Above(double min, double max = std::numeric_limits<double>::infinity()) {
        return Limit(FieldRange{min, max, true});
    }

    // An operation of two parameters takes the two values a notice passes (a joystick's x and
    // y); it has no constant argument.
    template <class C, class R, class... P>
    TypeBuilder& Operation(std::string name, R (C::*method)(P...)) {
        static_assert(sizeof...(P) <= 2, "event lists pass at most two arguments");
        static_assert(std::is_base_of_v<C, T>);
        info_.operations.push_back(
            OperationInfo{std::move(name),
                          {ValueKindOf<P>()...},
                          [method](Object& target, std::span<const Value> args) {
                              auto* self = dynamic_cast<T*>(&target);
                              if (!self) return;
                              static const Value none;
                              const auto arg = [&](std::size_t i) -> const Value& {
                                  return i < args.size() ? args[i] : none;
                              };
                              [&]<std::size_t... I>(std::index_sequence<I...>) {
                                  (self->*method)(FromValue<std::remove_cvref_t<P>>(arg(I))...);
                              }
                              (std::index_sequence_for<P...>{});
                          }});
        return *this;
    }

    TypeBuilder& ExecutionOrder(int order) {
        info_.executionOrder = order;
        info_.hasExecutionOrder = true;
        return *this;
    }

    TypeInfo& Info() { return info_; }

private:
    // Ranges live beside the type, where the readers of its fields find them for as long as the
    // program runs; a field's slot is made before the field and filled by a later Range call.
    FieldRange* NextRange() { return &info_.ranges.emplace_back(); }

    FieldInfo* Last(const char* call) {
        if (info_.fields.empty()) {
            Problem(std::string(call) + " comes before any field");
            return nullptr;
        }
        return &info_.fields.back();
    }

    void Problem(const std::string& what) {
        TypeRegistry& registry = info_.registry ? *info_.registry : TypeRegistry::Get();
        registry.AddProblem(info_.qualifiedName + ": " + what);
    }

    TypeBuilder& Limit(const FieldRange& range) {
        FieldInfo* field = Last("a range");
        if (!field) return *this;
        if (!field->numeric) {
            Problem("field \"" + field->name + "\" holds no numbers, so it can have no range");
            return *this;
        }
        info_.ranges.back() = range;
        return *this;
    }

    TypeInfo& info_;
};

namespace detail {

std::string UnqualifiedName(std::string_view name);

template <class T, class B>
bool RegisterComponent(std::string_view name, const char* file, void (*declare)(TypeBuilder<T>&)) {
    static_assert(std::is_base_of_v<B, T>, "a component registers with one of its bases");
    TypeInfo& info = TypeRegistry::Get().Add(UnqualifiedName(name), QualifiedName(typeid(T)),
                                             typeid(T), typeid(B));
    info.file = file;
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        info.create = [] { return std::unique_ptr<Component>(new T()); };
    }
    info.callbacks = CallbacksOf<T>();
    info.cast = [](Component* c) -> void* { return dynamic_cast<T*>(c); };
    TypeBuilder<T> builder(info);
    declare(builder);
    return true;
}

template <class T>
bool RegisterRecord(std::string_view name, const char* file, void (*declare)(TypeBuilder<T>&)) {
    TypeInfo& info = TypeRegistry::Get().Add(UnqualifiedName(name), QualifiedName(typeid(T)),
                                             typeid(T), typeid(void));
    info.isRecord = true;
    info.file = file;
    if constexpr (std::is_default_constructible_v<T>) {
        info.makeRecord = [] { return std::shared_ptr<void>(std::make_shared<T>()); };
    }
    TypeBuilder<T> builder(info);
    declare(builder);
    return true;
}

template <class E>
bool RegisterEnum(std::vector<std::pair<std::string, int>> names) {
    EnumRegistry::Get().Add(typeid(E), std::move(names));
    return true;
}

}  // namespace detail
}  // namespace engine

#define VEXA_CONCAT_INNER(a, b) a##b
#define VEXA_CONCAT(a, b) VEXA_CONCAT_INNER(a, b)

// Registers a component type: VEXA_COMPONENT(Blinker, engine::Behaviour) { type.Field(...); }
#define VEXA_COMPONENT(Type, Base)                                                             \
    static void VEXA_CONCAT(vexaDeclare_, __LINE__)(::engine::TypeBuilder<Type> & type);       \
    [[maybe_unused]] static const bool VEXA_CONCAT(vexaRegistered_, __LINE__) =                \
        ::engine::detail::RegisterComponent<Type, Base>(#Type, __FILE__,                       \
                                                        &VEXA_CONCAT(vexaDeclare_, __LINE__)); \
    static void VEXA_CONCAT(vexaDeclare_,                                                      \
                            __LINE__)([[maybe_unused]] ::engine::TypeBuilder<Type> & type)

// Registers a nested value record (a plain struct held by value in components' fields).
#define VEXA_RECORD(Type)                                                                \
    static void VEXA_CONCAT(vexaDeclare_, __LINE__)(::engine::TypeBuilder<Type> & type); \
    [[maybe_unused]] static const bool VEXA_CONCAT(vexaRegistered_, __LINE__) =          \
        ::engine::detail::RegisterRecord<Type>(#Type, __FILE__,                          \
                                               &VEXA_CONCAT(vexaDeclare_, __LINE__));    \
    static void VEXA_CONCAT(vexaDeclare_,                                                \
                            __LINE__)([[maybe_unused]] ::engine::TypeBuilder<Type> & type)

// Names an enumeration's values: VEXA_ENUM(Hand, {"Left", 0}, {"Right", 1})
#define VEXA_ENUM(Type, ...)                                              \
    [[maybe_unused]] static const bool VEXA_CONCAT(vexaEnum_, __LINE__) = \
        ::engine::detail::RegisterEnum<Type>({__VA_ARGS__})
