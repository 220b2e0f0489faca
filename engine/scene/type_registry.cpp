/*
 * Collects the type descriptions that static initializers hand in, answers lookups by name, C++
 * type or component, and prints the types as text. Add puts each description in one owning list
 * and indexes it three ways; a clash or a badly declared field is only stored, and the next lookup
 * by name or type prints all such problems and aborts. A description knows its base only by C++
 * type, so walks up the bases go back through the registry. Enumeration names live in a second
 * registry, which has no such check.
 */
#include "engine/scene/type_registry.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "engine/core/world.h"

namespace engine {

const TypeInfo* TypeInfo::Base() const {
    // typeid(void) marks a type without a base. The base is looked up on each call, so a derived
    // type may register before its base, whatever order the static initializers run in. A base
    // that never registered gives nullptr and ends the walk.
    return baseType == typeid(void) ? nullptr : TypeRegistry::Get().Find(baseType);
}

// The nearest declaration wins: a field of a derived type hides one of the same name in its base.
// The pointer leads into the type's field vector, so it holds only until another field is added
// there.
const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    for (const TypeInfo* t = this; t; t = t->Base()) {
        for (const auto& f : t->fields) {
            if (f.name == field) return &f;
        }
    }
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view operation) const {
    for (const TypeInfo* t = this; t; t = t->Base()) {
        for (const auto& o : t->operations) {
            if (o.name == operation) return &o;
        }
    }
    return nullptr;
}

bool TypeInfo::IsA(std::type_index other) const {
    for (const TypeInfo* t = this; t; t = t->Base()) {
        if (t->type == other) return true;
    }
    return false;
}

int TypeInfo::Order() const {
    for (const TypeInfo* t = this; t; t = t->Base()) {
        // The flag tells a declared order of 0 from none: a type that declares 0 over a base with
        // 100 gets 0, while one that declares nothing gets 100.
        if (t->hasExecutionOrder) return t->executionOrder;
    }
    return 0;
}

namespace {

// An unregistered type still gets its id set, with a null info and order 0. The set's address
// stays good because IdsOf keeps each set in its own allocation.
ComponentTypeResolution Resolve(const Component& component, std::type_index type) {
    const TypeRegistry& registry = TypeRegistry::Get();
    const TypeInfo* info = registry.Find(type);
    return {info, &registry.IdsOf(component), info ? info->Order() : 0};
}

const char* ValueKindName(ValueKind kind) {
    switch (kind) {
        case ValueKind::None:
            return "none";
        case ValueKind::Bool:
            return "bool";
        case ValueKind::Int:
            return "int";
        case ValueKind::Float:
            return "float";
        case ValueKind::String:
            return "string";
        case ValueKind::Object:
            return "object";
        case ValueKind::Vector2:
            return "Vector2";
        case ValueKind::Vector3:
            return "Vector3";
        case ValueKind::Color:
            return "Color";
    }
    return "?";
}

int RegisteredId(std::type_index type) {
    const TypeInfo* info = TypeRegistry::Get().Find(type);
    // Real ids start at 0, so -1 can't be mistaken for one.
    return info ? info->id : -1;
}

}  // namespace

TypeRegistry& TypeRegistry::Get() {
    // A local static is built on the first call, so registrations in other source files can use
    // the registry before this file's own statics are initialized.
    static TypeRegistry registry;
    // Installs both hooks exactly once, on the first call; the comma expression only turns the two
    // calls into an initializer.
    static const bool installed = (SetComponentTypeResolver(&Resolve),
                                   detail::SetRegisteredTypeIdLookup(&RegisteredId), true);
    (void)installed;
    return registry;
}

TypeInfo& TypeRegistry::Add(std::string name, std::string qualifiedName, std::type_index type,
                            std::type_index base) {
    auto info = std::make_unique<TypeInfo>();
    // Has to come before the next line, which moves `name` away.
    info->qualifiedName = qualifiedName.empty() ? name : std::move(qualifiedName);
    info->name = std::move(name);
    info->type = type;
    info->baseType = base;
    info->registry = this;
    TypeInfo* raw = info.get();
    std::string clash;
    // The name is checked before the type, so a registration that clashes on both adds one
    // problem, not two.
    if (auto it = byQualifiedName_.find(raw->qualifiedName); it != byQualifiedName_.end()) {
        clash = "the type name \"" + raw->qualifiedName + "\" is registered twice (by " +
                detail::QualifiedName(it->second->type) + " and by " + detail::QualifiedName(type) +
                ")";
    } else if (auto found = byType_.find(type); found != byType_.end()) {
        clash = "the type " + detail::QualifiedName(type) + " is registered twice (as \"" +
                found->second->qualifiedName + "\" and as \"" + raw->qualifiedName + "\")";
    }
    if (!clash.empty()) {
        // The first registration stays; this one is still filled in, and then never found.
        problems_.push_back(std::move(clash));
        // Makes the next lookup check again, even if an earlier one had already passed.
        verified_ = false;
        // Kept alive because the caller goes on to fill in the returned reference, and field
        // readers point into its ranges.
        rejected_.push_back(std::move(info));
        return *raw;
    }
    // The id is the index the type is about to take in types_, so ids stay dense; rejected types
    // use none up.
    raw->id = static_cast<int>(types_.size());
    types_.push_back(std::move(info));
    byQualifiedName_[raw->qualifiedName] = raw;
    // All types with this short name are collected; a list longer than one is what makes the name
    // ambiguous.
    byShortName_[raw->name].push_back(raw);
    byType_[type] = raw;
    return *raw;
}

void TypeRegistry::VerifyNow() const {
    verified_ = true;
    if (problems_.empty()) return;
    // All problems are printed before the abort, so one run shows the whole list.
    for (const auto& problem : problems_) std::cerr << "vexa: " << problem << '\n';
    std::cerr << "vexa: each type needs a name of its own; stopping\n";
    std::abort();
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    Verify();
    // A name with "::" is looked up only as a qualified name and never falls back to its last
    // part.
    if (name.find("::") != std::string_view::npos) {
        auto it = byQualifiedName_.find(std::string(name));
        return it == byQualifiedName_.end() ? nullptr : it->second;
    }
    auto it = byShortName_.find(std::string(name));
    // An ambiguous short name gives nullptr just as an unknown one does; the overload with a
    // LoadContext tells them apart.
    return it == byShortName_.end() || it->second.size() != 1 ? nullptr : it->second.front();
}

const TypeInfo* TypeRegistry::Find(std::string_view name, const LoadContext& context) const {
    if (const TypeInfo* info = Find(name)) return info;
    auto it = byShortName_.find(std::string(name));
    if (it == byShortName_.end() || it->second.size() < 2) return nullptr;
    std::vector<std::string> names;
    for (const TypeInfo* info : it->second) names.push_back("\"" + info->qualifiedName + "\"");
    // Sorted so that the message doesn't depend on registration order.
    std::sort(names.begin(), names.end());
    std::string choices;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Three candidates read "a::X", "b::X" or "c::X": nothing before the first, a comma before
        // the second and " or " before the last.
        choices += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    }
    context.Fail("the type name \"" + std::string(name) + "\" is ambiguous: write " + choices);
    std::abort();  // Fail never returns
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    Verify();
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const std::vector<std::unique_ptr<TypeInfo>>& TypeRegistry::All() const {
    Verify();
    return types_;
}

// The answer can change while types are still registering: "Button" becomes "engine::Button" once
// a second namespace adds a Button.
std::string TypeRegistry::DataName(const TypeInfo& info) const {
    auto it = byShortName_.find(info.name);
    return it != byShortName_.end() && it->second.size() == 1 ? info.name : info.qualifiedName;
}

const TypeIdSet& TypeRegistry::IdsOf(const Component& component) const {
    // typeid of the reference gives the object's most derived class, so all components of one
    // class share a slot. A set is never rebuilt: types registered after it was made are missing
    // from it.
    auto& slot = idSets_[typeid(component)];
    if (!slot) {
        // Asking every registered type once gives the exact set, whatever bases the
        // registrations named and whether the component's own type registered at all.
        slot = std::make_unique<TypeIdSet>();
        // The cast functions take a non-const pointer, but here only whether the result is null
        // matters. Records have no cast and are skipped.
        auto* probe = const_cast<Component*>(&component);
        for (const auto& info : types_) {
            if (info->cast && info->cast(probe)) slot->Insert(info->id);
        }
    }
    return *slot;
}

namespace {

// A default instance of a type, to read its fields' defaults from: the type itself where it can
// be made, else the first registered type that can be made and derives from it. A component sits
// on a template object of a scratch world, so accessors find their object, and nothing awakes.
class Sample {
public:
    Sample(const TypeRegistry& registry, const TypeInfo& info, World& scratch) {
        if (info.isRecord) {
            if (info.makeRecord) record_ = info.makeRecord();
            return;
        }
        const TypeInfo* made = info.create ? &info : nullptr;
        // Takes the first match in registration order. The defaults shown for an abstract type are
        // then the ones this derived type's constructor leaves.
        for (std::size_t i = 0; !made && i < registry.All().size(); ++i) {
            const TypeInfo& other = *registry.All()[i];
            if (other.create && other.IsA(info.type)) made = &other;
        }
        if (!made) return;
        GameObject* holder = scratch.CreatePrototype("Sample");
        // The component is handed over to the holder and only borrowed here, so the scratch world
        // must outlive the sample.
        component_ = holder->AddComponent(made->create(), made->callbacks, made->type);
    }
    // The part of the sample that `type`'s fields read; nullptr when there is none.
    const void* PartOf(const TypeInfo& type) const {
        if (record_) return record_.get();
        // The cast may shift the address when a class has several bases. Field readers turn the
        // void pointer straight back into the registered type, so they need exactly that part.
        return component_ && type.cast ? type.cast(component_) : nullptr;
    }

private:
    Component* component_ = nullptr;
    std::shared_ptr<void> record_;
};

// Long defaults (a list of waypoints) are cut: the listing stays one line a field.
std::string Shortened(std::string text) {
    constexpr std::size_t kLongest = 48;
    // A text of 60 characters keeps its first 45 and gains three dots, 48 in all; one of exactly
    // 48 is left whole.
    if (text.size() > kLongest) text = text.substr(0, kLongest - 3) + "...";
    return text;
}

// Parts that are missing are left out with their separators. Without a sample or a limit,
// Behaviour's field reads "field enabled: bool -- whether its callbacks run".
void Fields(std::ostream& out, const TypeInfo& type, const void* sample, const char* indent) {
    for (const auto& field : type.fields) {
        out << indent << "field " << field.name << ": "
            << (field.typeName ? field.typeName() : "?");
        if (sample && field.show) out << " = " << Shortened(field.show(sample));
        if (!field.unit.empty()) out << ' ' << field.unit;
        if (field.range && field.range->Limited()) out << ", " << field.range->Describe();
        if (!field.meaning.empty()) out << " -- " << field.meaning;
        out << '\n';
    }
}

void Operations(std::ostream& out, const TypeInfo& type, const char* indent) {
    for (const auto& operation : type.operations) {
        out << indent << "operation " << operation.name << '(';
        for (std::size_t i = 0; i < operation.parameters.size(); ++i) {
            out << (i ? ", " : "") << ValueKindName(operation.parameters[i]);
        }
        out << ")\n";
    }
}

}  // namespace

void TypeRegistry::AddProblem(std::string problem) {
    problems_.push_back(std::move(problem));
    verified_ = false;
}

void TypeRegistry::Describe(std::ostream& out, const TypeInfo& info, bool inherited,
                            World& scratch) const {
    out << DataName(info);
    if (info.isRecord) {
        out << " (record)";
    } else if (const TypeInfo* base = info.Base()) {
        out << " : " << DataName(*base);
    }
    // Marks components that are abstract or have no default constructor, for which registration
    // sets no factory.
    if (!info.create && !info.isRecord) out << " (not addable)";
    out << '\n';
    // One sample serves the inherited fields below too, since PartOf picks out the part of each
    // base.
    const Sample sample(*this, info, scratch);
    Fields(out, info, sample.PartOf(info), "  ");
    Operations(out, info, "  ");
    if (!inherited) return;
    for (const TypeInfo* base = info.Base(); base; base = base->Base()) {
        // A base that declares nothing gets no heading, but the walk goes on to the bases above
        // it.
        if (base->fields.empty() && base->operations.empty()) continue;
        out << "  from " << DataName(*base) << ":\n";
        Fields(out, *base, sample.PartOf(*base), "    ");
        Operations(out, *base, "    ");
    }
}

std::string TypeRegistry::Describe(const TypeInfo& info) const {
    std::ostringstream out;
    World scratch;
    Describe(out, info, true, scratch);
    return out.str();
}

std::string TypeRegistry::Listing() const {
    std::vector<const TypeInfo*> sorted;
    for (const auto& info : All()) sorted.push_back(info.get());
    // Sorts a list of pointers, because the order of types_ itself must keep matching the ids.
    std::sort(sorted.begin(), sorted.end(),
              [this](const TypeInfo* a, const TypeInfo* b) { return DataName(*a) < DataName(*b); });
    std::ostringstream out;
    World scratch;
    // Inherited members are left out here, as each registered base has an entry of its own.
    for (const TypeInfo* info : sorted) Describe(out, *info, false, scratch);
    return out.str();
}

EnumRegistry& EnumRegistry::Get() {
    static EnumRegistry registry;
    return registry;
}

void EnumRegistry::Add(std::type_index type, std::vector<std::pair<std::string, int>> names) {
    // A second registration of the same enumeration replaces the first, where TypeRegistry would
    // record a clash.
    names_[type] = std::move(names);
}

const std::vector<std::pair<std::string, int>>* EnumRegistry::Find(std::type_index type) const {
    auto it = names_.find(type);
    return it == names_.end() ? nullptr : &it->second;
}

std::string_view EnumRegistry::NameOf(std::type_index type, int value) const {
    if (const auto* names = Find(type)) {
        // When two names share a number, the one listed first is returned. The view points into
        // the registry's own string.
        for (const auto& [name, number] : *names) {
            if (number == value) return name;
        }
    }
    return "?";
}

std::vector<EnumRegistry::Listed> EnumRegistry::All() const {
    std::vector<Listed> listed;
    for (const auto& [type, values] : names_) {
        std::string name = detail::QualifiedName(type);
        // 8 is the length of "engine::", so "engine::Hand" becomes "Hand" while other namespaces
        // stay.
        if (name.starts_with("engine::")) name.erase(0, 8);
        listed.push_back({std::move(name), &values});
    }
    // The map has no order of its own, so sorting keeps the listing steady.
    std::sort(listed.begin(), listed.end(),
              [](const Listed& a, const Listed& b) { return a.name < b.name; });
    return listed;
}

namespace detail {

std::string QualifiedName(std::type_index type) {
    int status = 0;
    // The result is allocated with malloc and must be freed here. On failure it is null, which
    // free accepts, and the mangled name is used instead.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    static constexpr std::string_view kAnonymous = "(anonymous namespace)::";
    // "engine::(anonymous namespace)::Probe" becomes "engine::Probe"; the loop also removes nested
    // ones. Types of the same name in two files' anonymous namespaces therefore get one qualified
    // name and clash in Add.
    for (auto at = name.find(kAnonymous); at != std::string::npos; at = name.find(kAnonymous)) {
        name.erase(at, kAnonymous.size());
    }
    return name;
}

std::string DisplayName(std::type_index type) {
    const TypeRegistry& registry = TypeRegistry::Get();
    if (const TypeInfo* info = registry.Find(type)) return registry.DataName(*info);
    std::string name = QualifiedName(type);
    // The engine's own value kinds (Vector3, AudioClip...) are the vocabulary of every file.
    if (name.starts_with("engine::")) name.erase(0, 8);
    if (const auto* values = EnumRegistry::Get().Find(type)) {
        std::string list;
        // Values keep their registered order: an enumeration Hand with Left and Right gives "Hand
        // {Left, Right}".
        for (const auto& [value, number] : *values) list += (list.empty() ? "" : ", ") + value;
        name += " {" + list + "}";
    }
    return name;
}

std::string UnqualifiedName(std::string_view name) {
    // Cuts after the last "::", so "engine::Behaviour" gives "Behaviour"; a name without one is
    // kept whole.
    const auto colon = name.rfind("::");
    if (colon != std::string_view::npos) name.remove_prefix(colon + 2);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    return std::string(name);
}

}  // namespace detail

// The engine's own types: what scene data can set on objects and call through event lists.
VEXA_RECORD(GameObject) {
    type.Operation("SetActive", &GameObject::SetActive);
}
// An empty body still registers a name, an id and a link to the base. Without this entry, a walk
// up from Transform would end at Transform.
VEXA_COMPONENT(Component, Object) {}
VEXA_COMPONENT(Transform, Component) {}
VEXA_COMPONENT(Behaviour, Component) {
    // Loading and cloning go through SetEnabled rather than writing a member. Doc applies to the
    // field declared last, so it has to follow its Property.
    type.Property("enabled", &Behaviour::Enabled, &Behaviour::SetEnabled)
        .Doc("", "whether its callbacks run")
        .Operation("SetEnabled", &Behaviour::SetEnabled);
}

}  // namespace engine
