/*
 * Builds live objects from parsed JSON in two passes. The first walks the object tree, creating
 * objects and components and queueing the JSON of their fields; the second reads the queued
 * fields, by which time the whole tree exists and a reference may point forward. Scenes and
 * templates go through the same Builder, used for one document and then dropped, which is also the
 * context that field readers call back into for references, listeners and errors. It tracks the
 * current object path, component and field so that a failure can say where it happened. The queue
 * points into the JSON, so the document has to outlive the build.
 */
#include "engine/scene/scene_loader.h"

#include <algorithm>
#include <set>

#include "engine/core/layers.h"
#include "engine/scene/content.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/type_registry.h"

namespace engine {

namespace {

using json = nlohmann::json;

// Each level of children is a few frames of the builder's stack; data past this depth is refused
// rather than allowed to exhaust it (docs/scene-format.md).
constexpr int kMaxObjectDepth = 100;

// Keys outside this set are refused, so a misspelt "postion" fails instead of being silently
// dropped. A new key has to be added here as well as in BuildObject.
const std::set<std::string, std::less<>> kObjectKeys = {
    "name",     "tag",   "layer",    "active",     "static",   "position",
    "rotation", "scale", "template", "components", "children", "overrides"};

// One object file being built: the context every field reader sees.
class Builder final : public LoadContext {
public:
    // With `prototype` set, objects are made as prototypes, placed templates are held by reference
    // and sizes are counted; `scene` then plays no part.
    Builder(World& world, std::string file, int scene, bool prototype)
        : world_(world), file_(std::move(file)), scene_(scene), prototype_(prototype) {}

    // One batch spans creation, field reading and switching off, and EndBatch is reached on both
    // ways out. Reading fields before the last root is built would make forward references fail,
    // because FindPath searches just the roots finished so far.
    std::vector<GameObject*> Build(const std::vector<const json*>& objects) {
        world_.BeginBatch();
        try {
            for (const json* obj : objects) roots_.push_back(BuildObject(*obj, nullptr, ""));
            ReadAllFields();
            // "active": false is put off until here, so the objects are built and their fields
            // read before they are switched off.
            for (auto& [go, active] : inactive_) go->SetActive(active);
        } catch (...) {
            // A root enters roots_ after its whole subtree is built, so the one that threw is
            // missing there; created_ covers it and its half-built children. Objects below a
            // finished root are in created_ too, so Destroy must accept an object that was already
            // destroyed.
            for (GameObject* root : roots_) world_.Destroy(root);
            for (GameObject* go : created_) world_.Destroy(go);
            world_.EndBatch();
            throw;
        }
        world_.EndBatch();
        return roots_;
    }

    // Parts that are empty are left out, giving for example "a.json: object 'Rig/Hand', field
    // 'layer': " and then the reason. Callers therefore keep the three context strings current and
    // clear them when moving on, or the message blames the wrong place.
    [[noreturn]] void Fail(std::string_view what) const override {
        std::string message = file_;
        if (!objectPath_.empty()) message += ": object '" + objectPath_ + "'";
        if (!component_.empty()) message += ", component '" + component_ + "'";
        if (!field_.empty()) message += ", field '" + field_ + "'";
        message += ": ";
        message += what;
        throw DataError(message);
    }

    // Turns a reference in data into an object, component or asset. Null gives null and a plain
    // string goes through the name search; an object is tested for "template", then "asset", then
    // "path", so the first of these present decides and the others are not looked at. `accepts` is
    // the caller's type test for a candidate.
    Object* Resolve(const json& reference, RefKind kind, std::type_index wanted,
                    bool (*accepts)(Object*)) override {
        if (reference.is_null()) return nullptr;
        if (reference.is_string()) {
            return ResolveName(reference.get<std::string>(), "", 0, kind, wanted, accepts);
        }
        if (!reference.is_object()) detail::FailKind(*this, reference, "a path, a name or null");
        if (auto it = reference.find("template"); it != reference.end()) {
            if (!it->is_string()) Fail("\"template\" must be a name");
            return FromTemplate(it->get<std::string>(), kind, accepts, true);
        }
        if (auto it = reference.find("asset"); it != reference.end()) {
            if (!it->is_string()) Fail("\"asset\" must be a name");
            return FromAsset(it->get<std::string>(), wanted, accepts, true);
        }
        auto path = reference.find("path");
        if (path == reference.end() || !path->is_string())
            Fail("a reference object needs \"path\", \"template\" or \"asset\"");
        std::string component;
        if (auto it = reference.find("component"); it != reference.end()) {
            if (!it->is_string()) Fail("\"component\" must be a type name");
            component = it->get<std::string>();
        }
        int index = 0;
        if (auto it = reference.find("index"); it != reference.end()) {
            Scope scope(*this, "index");
            index =
                static_cast<int>(detail::ReadWhole(*it, *this, 0, std::numeric_limits<int>::max()));
        }
        return ResolveName(path->get<std::string>(), component, index, kind, wanted, accepts);
    }

    // Fills a listener in steps that depend on each other: the target object, then optionally one
    // of its components, then the operation, looked up on the type that was settled on, and last
    // the argument, whose kind comes from the operation.
    void Bind(PersistentCall& call, const json& entry) override {
        if (!entry.is_object()) detail::FailKind(*this, entry, "a listener object");
        auto targetIt = entry.find("target");
        auto opIt = entry.find("operation");
        if (targetIt == entry.end()) Fail("a listener needs a \"target\"");
        if (opIt == entry.end() || !opIt->is_string())
            Fail("a listener needs an \"operation\" name");
        // "passArguments" and "component" are optional, so a misspelling of either would otherwise
        // go unnoticed and change what the listener does.
        for (const auto& [key, v] : entry.items()) {
            if (key != "target" && key != "operation" && key != "component" && key != "argument" &&
                key != "passArguments")
                Fail("a listener has no key \"" + key + "\"");
        }
        // The component is chosen by the listener's own "component" key. One named inside the
        // target reference fails, since `accepts` here takes nothing but a GameObject. A null
        // target resolves to null and is refused below.
        auto* go = dynamic_cast<GameObject*>(
            Resolve(*targetIt, RefKind::GameObject, typeid(GameObject),
                    [](Object* o) { return dynamic_cast<GameObject*>(o) != nullptr; }));
        if (!go) Fail("a listener's target must be an object");
        const std::string op = opIt->get<std::string>();
        Object* target = go;
        const TypeInfo* type = TypeRegistry::Get().Find(typeid(GameObject));
        if (auto it = entry.find("component"); it != entry.end()) {
            if (!it->is_string()) Fail("\"component\" must be a type name");
            const std::string typeName = it->get<std::string>();
            const TypeInfo* wantedType = TypeRegistry::Get().Find(typeName, *this);
            if (!wantedType) Fail("unknown component type \"" + typeName + "\"");
            // Cleared so that a failed search can't fall back to the object itself. The first live
            // match is taken; a listener has no index to choose a later one.
            target = nullptr;
            for (const auto& c : go->Components()) {
                if (c->Alive() && c->Type() && c->Type()->IsA(wantedType->type)) {
                    target = c.get();
                    // The component's actual type, not the one named, so data may name a base type
                    // and still use an operation of the derived one. targetType keeps the name as
                    // written.
                    type = c->Type();
                    break;
                }
            }
            if (!target) Fail("'" + go->transform().Path() + "' has no " + typeName);
            call.targetType = typeName;
        }
        const OperationInfo* operation = type ? type->FindOperation(op) : nullptr;
        if (!operation) {
            Fail("\"" + (call.targetType.empty() ? std::string("GameObject") : call.targetType) +
                 "\" has no operation \"" + op + "\"");
        }
        call.target = Ref<Object>(target);
        call.operation = op;
        call.call = operation->call;
        if (auto it = entry.find("passArguments"); it != entry.end()) {
            if (!it->is_boolean()) Fail("\"passArguments\" must be true or false");
            call.passArguments = it->get<bool>();
        }
        // Data can supply one fixed argument, so an operation with two or more parameters has to
        // receive the values passed at the call.
        if (operation->parameters.size() > 1 && !call.passArguments)
            Fail("\"" + op + "\" takes the notice's own values: it needs \"passArguments\": true");
        if (!operation->parameters.empty() && !call.passArguments) {
            // operator[] on a const json needs the key to exist, hence the test. A missing
            // argument becomes null, which ReadArgument turns into that kind's default: an
            // operation taking an Int gets 0.
            const json argument = entry.contains("argument") ? entry["argument"] : json();
            call.argument = ReadArgument(operation->parameters[0], argument);
        }
    }

private:
    // Work left for the second pass: one component and the JSON object holding its fields. `data`
    // points into the document, `skip` lists keys that steer the loader and are not fields, and
    // `holder` is the object that "." and "../" start from. The same component can be queued more
    // than once, by its own entry and by overrides.
    struct PendingFields {
        Component* component;
        const TypeInfo* type;
        const json* data;
        std::string objectPath;
        std::set<std::string, std::less<>> skip;
        GameObject* holder;
    };

    // Null means the default of the kind: false, 0, an empty string, a default-constructed vector
    // or color, or a null reference. Other values go through the same readers as component fields,
    // so they are checked the same way.
    Value ReadArgument(ValueKind kind, const json& v) {
        field_ = field_.empty() ? "argument" : field_;
        switch (kind) {
            case ValueKind::Bool: {
                bool b = false;
                if (!v.is_null()) FieldTraits<bool>::Read(b, v, *this);
                return b;
            }
            case ValueKind::Int: {
                int i = 0;
                if (!v.is_null()) FieldTraits<int>::Read(i, v, *this);
                return i;
            }
            case ValueKind::Float:
                return v.is_null() ? 0.0f : detail::ReadFloat(v, *this);
            case ValueKind::String: {
                std::string s;
                if (!v.is_null()) FieldTraits<std::string>::Read(s, v, *this);
                return s;
            }
            case ValueKind::Vector2: {
                Vector2 x;
                if (!v.is_null()) FieldTraits<Vector2>::Read(x, v, *this);
                return x;
            }
            case ValueKind::Vector3: {
                Vector3 x;
                if (!v.is_null()) FieldTraits<Vector3>::Read(x, v, *this);
                return x;
            }
            case ValueKind::Color: {
                Color x;
                if (!v.is_null()) FieldTraits<Color>::Read(x, v, *this);
                return x;
            }
            case ValueKind::Object:
                return Ref<Object>(
                    Resolve(v, RefKind::Any, typeid(Object), [](Object*) { return true; }));
            case ValueKind::None:
                break;
        }
        Fail("this operation's argument can't be given in data");
    }

    // What all templates hold stays within the world's object ceiling, and so does a copy of the
    // one being built: it holds the templates it places by reference, but its copies hold them
    // whole, so a template placing another twice, that one placing a third twice and so on
    // would otherwise double its copies' size at every step.
    void Hold(std::size_t objects, std::size_t copied) {
        if (!prototype_) return;
        held_ += objects;
        copied_ += copied;
        const std::size_t others = Content::Of(world_).TemplateObjects();
        if (others + held_ > kMaxObjectsPerWorld)
            Fail("templates would hold more than " + std::to_string(kMaxObjectsPerWorld) +
                 " objects together (" + std::to_string(others) +
                 " in those loaded before this one)");
        if (copied_ > kMaxObjectsPerWorld)
            Fail("a copy of this template would hold more than " +
                 std::to_string(kMaxObjectsPerWorld) +
                 " objects, counting those of every template placed inside it");
    }

    // The object at `path` below `base`. In a template, a placed template's objects are taken in
    // from it where the path passes through them.
    Transform* FindBelow(Transform& base, std::string_view path) {
        // Outside a template the placed objects are really there, so a plain search will do.
        if (!prototype_) return base.Find(path);
        Transform* at = &base;
        while (at && !path.empty()) {
            if (detail::StandsIn(at->gameObject()))
                Hold(detail::HoldPlacedObjects(world_, at->gameObject()), 0);
            // Takes one name per round: "Rig/Hand" looks up "Rig", then "Hand" under it. Without a
            // slash, substr(0, npos) takes the whole rest and the path becomes empty, which ends
            // the loop.
            const auto slash = path.find('/');
            at = at->Find(path.substr(0, slash));
            path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        }
        return at;
    }

    // Hold comes first, so a template over the ceiling throws before the object is made. The
    // object is recorded at once, so that Build can remove it if a later step throws.
    GameObject* NewObject(const std::string& name) {
        Hold(1, 1);
        GameObject* go =
            prototype_ ? world_.CreatePrototype(name) : world_.CreateGameObject(name, scene_);
        created_.push_back(go);
        return go;
    }

    // Creates one object and, recursively, its children. Its own transform, tag and layer are
    // applied right away, as they refer to nothing else in the file; component fields are just
    // queued.
    GameObject* BuildObject(const json& obj, Transform* parent, const std::string& parentPath) {
        // Stands in until the name is known: a bad "name" under Rig is reported as object 'Rig/?'.
        objectPath_ = parentPath.empty() ? "?" : parentPath + "/?";
        component_.clear();
        field_.clear();
        if (!obj.is_object()) detail::FailKind(*this, obj, "an object");
        std::string name = "GameObject";
        if (auto it = obj.find("name"); it != obj.end()) {
            if (!it->is_string()) Fail("\"name\" must be a string");
            name = it->get<std::string>();
        }
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        objectPath_ = path;
        for (const auto& [key, v] : obj.items()) {
            if (!kObjectKeys.count(key)) Fail("an object has no key \"" + key + "\"");
        }

        GameObject* go = nullptr;
        if (auto it = obj.find("template"); it != obj.end()) {
            if (!it->is_string()) Fail("\"template\" must be a template name");
            const std::string& templateName = it->get_ref<const std::string&>();
            GameObject* proto = Content::Of(world_).FindTemplate(templateName);
            if (!proto)
                Fail("unknown template \"" + templateName + "\" (" +
                     Content::Of(world_).TemplateSearch(templateName) + ")");
            objectPath_ = path;
            // The copy's own children count towards the depth and, in a template, its size.
            const detail::BranchMeasure copy = detail::MeasureCopy(*proto);
            // Adds the levels above the instance to those inside the copy: at depth 98, a template
            // with 2 levels of children just fits, and one with 3 makes 101 and is refused.
            if (objectDepth_ + copy.levels > kMaxObjectDepth)
                Fail("children nested deeper than " + std::to_string(kMaxObjectDepth) +
                     " levels, counting those of template '" + templateName + "'");
            // The key itself is tested because `name` already holds the default "GameObject" when
            // the data gives none; an unnamed instance takes the template's name instead.
            const std::string& rootName = obj.contains("name") ? name : proto->Name();
            if (prototype_) {
                Hold(1, copy.objects);
                go = detail::PlaceTemplate(world_, *proto, rootName);
            } else {
                go = detail::CloneBranch(world_, *proto, scene_, false, rootName);
            }
            // Just the copy's root is recorded, so cleaning up after a failure relies on Destroy
            // taking the objects below it along.
            created_.push_back(go);
        } else {
            go = NewObject(name);
        }
        if (parent) go->transform().SetParent(parent, false);

        Transform& t = go->transform();
        if (auto it = obj.find("tag"); it != obj.end()) {
            if (!it->is_string()) Fail("\"tag\" must be a string");
            if (!Content::Of(world_).KnowsTag(it->get<std::string>()))
                Fail("unknown tag \"" + it->get<std::string>() +
                     "\" (not among the project's tags in project.json)");
            go->SetTag(it->get<std::string>());
        }
        if (auto it = obj.find("layer"); it != obj.end()) {
            // Set before the reader runs, because the reader reports through Fail, which includes
            // this name.
            field_ = "layer";
            go->SetLayer(detail::ReadLayer(*it, *this));
            field_.clear();
        }
        if (auto it = obj.find("static"); it != obj.end()) {
            bool s = false;
            field_ = "static";
            FieldTraits<bool>::Read(s, *it, *this);
            go->SetStatic(s);
        }
        if (auto it = obj.find("position"); it != obj.end()) {
            field_ = "position";
            Vector3 p;
            FieldTraits<Vector3>::Read(p, *it, *this);
            t.SetLocalPosition(p);
        }
        if (auto it = obj.find("rotation"); it != obj.end()) {
            field_ = "rotation";
            Quaternion r;
            FieldTraits<Quaternion>::Read(r, *it, *this);
            t.SetLocalRotation(r);
        }
        if (auto it = obj.find("scale"); it != obj.end()) {
            field_ = "scale";
            Vector3 s;
            // A single number scales evenly: 2 becomes {2, 2, 2}. Anything else is read as a
            // vector.
            if (it->is_number()) {
                const float k = detail::ReadFloat(*it, *this);
                s = {k, k, k};
            } else {
                FieldTraits<Vector3>::Read(s, *it, *this);
            }
            t.SetLocalScale(s);
        }
        // The readers above leave their key in field_; without this, a bad component would be
        // reported as an error in "scale", say.
        field_.clear();

        // Components are added before the overrides are handled, so an override can also match one
        // listed on this same object.
        if (auto it = obj.find("components"); it != obj.end()) {
            if (!it->is_array()) Fail("\"components\" must be a list");
            for (const auto& c : *it) AddComponentFrom(*go, c, path);
        }
        if (auto it = obj.find("overrides"); it != obj.end()) {
            if (!obj.contains("template")) Fail("\"overrides\" belong to template instances");
            if (!it->is_array()) Fail("\"overrides\" must be a list");
            for (const auto& o : *it) AddOverride(*go, o, path);
        }
        if (auto it = obj.find("children"); it != obj.end()) {
            if (!it->is_array()) Fail("\"children\" must be a list");
            // Children of a root are at level 1, so level 100 passes and level 101 throws. A throw
            // leaves the counter raised, which does no harm because the whole build is given up.
            if (++objectDepth_ > kMaxObjectDepth)
                Fail("children nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
            for (const auto& child : *it) BuildObject(child, &t, path);
            --objectDepth_;
            // The children left their own paths here; an error in "active" below has to name this
            // object again.
            objectPath_ = path;
        }
        if (auto it = obj.find("active"); it != obj.end()) {
            bool active = true;
            field_ = "active";
            FieldTraits<bool>::Read(active, *it, *this);
            field_.clear();
            if (!active) inactive_.emplace_back(go, false);
        }
        return go;
    }

    // Creates the component now, so that references can find it, and queues its JSON for
    // ReadAllFields. Records and types without a create function are refused.
    void AddComponentFrom(GameObject& go, const json& c, const std::string& path) {
        objectPath_ = path;
        component_.clear();
        if (!c.is_object()) Fail("a component must be a JSON object");
        auto typeIt = c.find("type");
        if (typeIt == c.end() || !typeIt->is_string()) Fail("a component needs a \"type\"");
        const std::string typeName = typeIt->get<std::string>();
        component_ = typeName;
        const TypeInfo* type = TypeRegistry::Get().Find(typeName, *this);
        if (!type || type->isRecord) Fail("unknown component type");
        if (!type->create) Fail("this type can't be added to an object");
        Component* component = go.AddComponent(type->create(), type->callbacks, type->type);
        // "type" picks the class and is no field, so the second pass must skip it.
        pending_.push_back({component, type, &c, path, {"type"}, &go});
        component_.clear();
    }

    // Handles one entry of "overrides", which can hang new children on an object of the instance,
    // change the fields of one of its components, or do both. "path" is relative to the instance's
    // root; without it the root itself is meant.
    void AddOverride(GameObject& root, const json& o, const std::string& path) {
        objectPath_ = path;
        if (!o.is_object()) Fail("an override must be a JSON object");
        GameObject* holder = &root;
        std::string holderPath = path;
        if (auto it = o.find("path"); it != o.end()) {
            if (!it->is_string()) Fail("an override's \"path\" must be a string");
            Transform* t = FindBelow(root.transform(), it->get<std::string>());
            if (!t) Fail("no object '" + it->get<std::string>() + "' in this template instance");
            holder = &t->gameObject();
            holderPath = path + "/" + it->get<std::string>();
        }
        // Children go anywhere inside the copy, so scene data can hang its own objects (hands
        // under a rig's tracking space) on a template's inner objects.
        const auto children = o.find("children");
        if (children != o.end()) {
            if (!children->is_array()) Fail("an override's \"children\" must be a list");
            if (++objectDepth_ > kMaxObjectDepth)
                Fail("children nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
            for (const auto& child : *children)
                BuildObject(child, &holder->transform(), holderPath);
            --objectDepth_;
            objectPath_ = path;
            component_.clear();
            field_.clear();
        }
        auto typeIt = o.find("type");
        // With children but no type there is no component to receive fields, so keys other than
        // "path" and "children" are errors, not values to be ignored.
        if (typeIt == o.end() && children != o.end()) {
            for (const auto& [key, value] : o.items()) {
                if (key != "path" && key != "children")
                    Fail("an override without a \"type\" has no key \"" + key + "\"");
            }
            return;
        }
        if (typeIt == o.end() || !typeIt->is_string())
            Fail("an override needs the component \"type\" or \"children\"");
        const std::string typeName = typeIt->get<std::string>();
        const TypeInfo* type = TypeRegistry::Get().Find(typeName, *this);
        component_ = typeName;
        if (!type) Fail("unknown component type");
        int index = 0;
        if (auto it = o.find("index"); it != o.end()) {
            field_ = "index";
            index =
                static_cast<int>(detail::ReadWhole(*it, *this, 0, std::numeric_limits<int>::max()));
            field_.clear();
        }
        // The index is lowered by matching live components alone, because && stops at the first
        // false test. With components A, B, A and index 1, the first A compares 1 and lowers it to
        // 0, B is passed over, and the second A is taken.
        for (const auto& c : holder->Components()) {
            if (c->Alive() && c->Type() && c->Type()->IsA(type->type) && index-- == 0) {
                // Queued with the component's actual type, so an override that names a base type
                // may also set fields of the derived one. Fields called "path", "index" or
                // "children" can't be set this way, since those keys steer the override.
                pending_.push_back({c.get(),
                                    c->Type(),
                                    &o,
                                    holderPath,
                                    {"type", "path", "index", "children"},
                                    holder});
                component_.clear();
                return;
            }
        }
        objectPath_ = holderPath;
        Fail("no such component to override");
    }

    // Works in queue order, so where an object's own component entry and an override set the same
    // field, the override is read later and wins. Nothing called from here may add to pending_:
    // growing the vector would invalidate `p` and the loop.
    void ReadAllFields() {
        for (const PendingFields& p : pending_) {
            objectPath_ = p.objectPath;
            component_ = p.type->name;
            holder_ = p.holder;
            for (const auto& [key, value] : p.data->items()) {
                if (p.skip.count(key)) continue;
                field_ = key;
                const FieldInfo* field = nullptr;
                const TypeInfo* owner = nullptr;
                // Starts at the component's own type and goes up through its bases, so a derived
                // field hides a base field of the same name.
                for (const TypeInfo* t = p.type; t && !field; t = t->Base()) {
                    for (const auto& f : t->fields) {
                        if (f.name == key) {
                            field = &f;
                            owner = t;
                            break;
                        }
                    }
                }
                if (!field) Fail("no such field");
                // The reader takes a bare void*, so the pointer must first be adjusted to the
                // class that declares the field; with several base classes that part may lie at
                // another address than the component.
                void* self = owner->cast ? owner->cast(p.component) : p.component;
                if (!self) Fail("no such field");
                field->read(self, value, *this);
            }
            field_.clear();
        }
        component_.clear();
        holder_ = nullptr;
    }

    // Finds an object by path, giving null when there is none so that the caller can try other
    // meanings. "." and paths beginning "./" or "../" start at the object whose fields are being
    // read; others start with the name of a root in this document. From Room/Lamp,
    // "../Door/Handle" climbs to Room and finds Room/Door/Handle.
    GameObject* FindPath(std::string_view path) {
        if (path == "." && holder_) return holder_;
        Transform* base = nullptr;
        if ((path.starts_with("./") || path.starts_with("../")) && holder_) {
            base = &holder_->transform();
            while (path.starts_with("../") || path.starts_with("./")) {
                if (path.starts_with("../")) {
                    // Climbing past the topmost object leaves null, which stays null while the
                    // remaining prefixes are stripped, and the path then counts as not found.
                    base = base ? base->Parent() : nullptr;
                    path.remove_prefix(3);
                } else {
                    path.remove_prefix(2);
                }
            }
            if (!base) return nullptr;
            // Nothing is left after the prefixes, as in "../", which means the parent itself.
            if (path.empty()) return &base->gameObject();
            Transform* t = FindBelow(*base, path);
            return t ? &t->gameObject() : nullptr;
        }
        const auto slash = path.find('/');
        const std::string_view rootName = path.substr(0, slash);
        // Roots may share a name, so a root that lacks the rest of the path doesn't end the
        // search; the next one of that name is tried.
        for (GameObject* root : roots_) {
            if (!root->Alive() || root->Name() != rootName) continue;
            if (slash == std::string_view::npos) return root;
            if (Transform* t = FindBelow(root->transform(), path.substr(slash + 1)))
                return &t->gameObject();
        }
        return nullptr;
    }

    // Gives the prototype itself or one of its components, not a copy. `required` decides whether
    // an unknown name throws or returns null for the next lookup to try. Once a template is found,
    // a missing component throws either way, through Pick.
    Object* FromTemplate(const std::string& name, RefKind kind, bool (*accepts)(Object*),
                         bool required) {
        if (kind != RefKind::GameObject && kind != RefKind::Component && kind != RefKind::Any)
            return nullptr;
        GameObject* proto = Content::Of(world_).FindTemplate(name);
        if (!proto) {
            if (required)
                Fail("unknown template \"" + name + "\" (" +
                     Content::Of(world_).TemplateSearch(name) + ")");
            return nullptr;
        }
        return Pick(*proto, "", 0, kind, accepts);
    }

    Object* FromAsset(const std::string& name, std::type_index wanted, bool (*accepts)(Object*),
                      bool required) {
        // Looks under the wanted type first, then among assets of whatever type, so an exact match
        // wins over another asset of the same name. `accepts` has the last word on both.
        Asset* asset = Content::Of(world_).FindAsset(name, wanted);
        if (!asset) asset = Content::Of(world_).FindAsset(name, typeid(Asset));
        if (asset && accepts(asset)) return asset;
        if (required) Fail("no asset \"" + name + "\" of the wanted kind");
        return nullptr;
    }

    // Chooses what a reference to `go` means: the object itself when a GameObject is wanted and no
    // component is named, otherwise the index-th live component that passes both `accepts` and the
    // named type. Components that fail either test don't use up the index.
    Object* Pick(GameObject& go, const std::string& component, int index, RefKind kind,
                 bool (*accepts)(Object*)) {
        if (kind == RefKind::GameObject && component.empty()) return &go;
        const TypeInfo* type =
            component.empty() ? nullptr : TypeRegistry::Get().Find(component, *this);
        if (!component.empty() && !type) Fail("unknown component type \"" + component + "\"");
        for (const auto& c : go.Components()) {
            if (!c->Alive() || !accepts(c.get())) continue;
            if (type && !(c->Type() && c->Type()->IsA(type->type))) continue;
            if (index-- == 0) return c.get();
        }
        // For Any, components are tried first and the object itself is the fallback.
        if (kind == RefKind::Any && component.empty()) return &go;
        Fail("'" + go.transform().Path() + "' has no " +
             (component.empty() ? std::string("component of the wanted type") : component));
    }

    // Tries the meanings of a bare name in a fixed order: an object in this document, then a
    // template, then, for Any, an asset. A scene object thus hides a template of the same name;
    // {"template": "..."} reaches the template regardless.
    Object* ResolveName(const std::string& name, const std::string& component, int index,
                        RefKind kind, std::type_index wanted, bool (*accepts)(Object*)) {
        if (name.empty()) return nullptr;
        if (kind == RefKind::Asset) return FromAsset(name, wanted, accepts, true);
        if (GameObject* go = FindPath(name)) return Pick(*go, component, index, kind, accepts);
        // A slash marks a path through objects, so such names are not tried as templates or assets
        // here.
        if (name.find('/') == std::string::npos) {
            if (Object* t = FromTemplate(name, kind, accepts, false)) return t;
            if (kind == RefKind::Any) {
                if (Object* a = FromAsset(name, typeid(Asset), accepts, false)) return a;
            }
        }
        Fail("nothing named '" + name + "' (no object at that path, no template of that name)");
    }

    World& world_;
    std::string file_;
    int scene_;
    bool prototype_;
    // Finished roots in document order: Build's result, and where FindPath starts.
    std::vector<GameObject*> roots_;
    // What this builder made itself, kept for cleanup; for a copied template that is just the
    // copy's root.
    std::vector<GameObject*> created_;
    std::vector<PendingFields> pending_;
    std::vector<std::pair<GameObject*, bool>> inactive_;
    // Set while ReadAllFields works on a component and null otherwise, so relative paths have a
    // starting point during the second pass alone.
    GameObject* holder_ = nullptr;
    std::string objectPath_, component_;
    int objectDepth_ = 0;
    std::size_t held_ = 0;    // objects this template holds so far
    std::size_t copied_ = 0;  // objects a copy of it holds so far
};

// The root objects of a document, without copying it (a document can be large).
std::vector<const json*> ObjectList(const json& document, const std::string& file) {
    DataReader reader(file);
    std::vector<const json*> objects;
    const json* list = &document;
    if (document.is_object()) {
        auto it = document.find("objects");
        // An object without "objects" is itself the one object to build, so even {} gives a single
        // object with the default name.
        if (it == document.end()) return {&document};
        for (const auto& [key, v] : document.items()) {
            // "name" is let through because the scene's name may stand beside its objects; it
            // isn't used here.
            if (key != "objects" && key != "name")
                reader.Fail("a scene has no key \"" + key + "\"");
        }
        list = &*it;
        if (!list->is_array()) reader.FailAt("objects", "expected a list");
    } else if (!document.is_array()) {
        detail::FailKind(reader, document, "a scene object or a list of objects");
    }
    // These point into `document`, which the caller must keep alive and unchanged until the build
    // is done.
    for (const auto& obj : *list) objects.push_back(&obj);
    return objects;
}

}  // namespace

std::vector<GameObject*> BuildObjects(World& world, const json& document, const std::string& file,
                                      int sceneHandle) {
    // The document's shape is checked before the Builder opens a batch, so a failure here has
    // nothing to undo. An empty list is valid and builds nothing.
    const auto objects = ObjectList(document, file);
    Builder builder(world, file, sceneHandle, false);
    return builder.Build(objects);
}

GameObject* BuildTemplate(World& world, const json& document, const std::string& file,
                          const std::string& name) {
    const auto objects = ObjectList(document, file);
    // Checked before front() is used, which needs a list that isn't empty.
    if (objects.size() != 1) throw DataError(file + ": a template holds exactly one root object");
    Builder builder(world, file, 0, true);
    GameObject* root = builder.Build(objects).front();
    // Without a name of its own the root takes the template's, replacing the default or, if it
    // places another template, that one's name.
    if (!objects.front()->contains("name")) root->SetName(name);
    // The ids copies of the placed templates would have taken stay taken.
    world.SkipObjectIds(detail::MeasureCopy(*root).ids - detail::MeasureBranch(*root).ids);
    return root;
}

}  // namespace engine
