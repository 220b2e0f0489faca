/*
 * Copies object branches within a world, as live objects or as prototypes that keep placed
 * templates by reference. Copying takes two passes: Expansion first creates the objects and
 * components and records which original each came from, then Finish copies the fields while Map
 * redirects references into the copies. Placements remembers which prototype stands for which
 * template: PlaceTemplate records it, a live copy reads it to build the template's content, and
 * HoldPlacedObjects turns that content into real children. The Instantiate overloads meet in
 * InstantiateImpl, which checks the object ceiling before creating anything and sets the pose
 * last.
 */
#include "engine/scene/instantiate.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/debug.h"
#include "engine/core/world.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/type_registry.h"

namespace engine {

namespace {

// The components a copy takes from an object: every live one of a registered type.
bool Copied(const Component& c, const GameObject& owner) {
    // The transform is left out because a new object already has one; Copy carries its local pose
    // over by hand.
    return c.Alive() && &c != &owner.transform() && c.Type() && c.Type()->create;
}

// Uses the same test as Copy, so the counts in Measure agree with what a copy adds.
std::size_t CopiedComponents(const GameObject& go) {
    std::size_t count = 0;
    for (const auto& c : go.Components()) count += Copied(*c, go) ? 1 : 0;
    return count;
}

// A stand-in for a placed template: what it stands for and what the copy holds below its root.
struct Placement {
    Ref<GameObject> placed;  // the placed template's root, itself perhaps a stand-in
    std::string name;        // its name, for the message when it was destroyed
    // Each of the stand-in's components copied from the placed root, with the one it copies.
    std::vector<std::pair<const Component*, const Component*>> components;
    detail::BranchMeasure below;
};

// The stand-ins of a world's prototypes, by instance id (ids are never reused).
class Placements final : public WorldSystem {
public:
    using WorldSystem::WorldSystem;
    static Placements& Of(World& world) { return world.System<Placements>(); }
    const Placement* Find(const GameObject& go) const {
        // Only prototypes are recorded, so live objects skip the lookup.
        if (byObject_.empty() || !go.IsPrototype()) return nullptr;
        const auto it = byObject_.find(go.InstanceId());
        return it == byObject_.end() ? nullptr : &it->second;
    }
    void Set(const GameObject& go, Placement placement) {
        byObject_[go.InstanceId()] = std::move(placement);
    }
    void Erase(const GameObject& go) { byObject_.erase(go.InstanceId()); }

private:
    std::unordered_map<std::uint64_t, Placement> byObject_;
};

// Copies branches. Each copied template (the branch copied, and every template placed inside it
// by reference) has a scope: the originals it holds and their copies. A component's references
// are looked up in the scope of the object it was copied from, then, for a stand-in's
// components (copied from a placed root), in the scopes of the templates it stands for, leaving
// out their roots there: a reference to a placed root that was the placed template's own points
// at the stand-in already, so one that remains names the template itself.
class Expansion final : public CloneMap {
public:
    // A prototype copy keeps templates placed by reference as stand-ins; a live one copies them.
    Expansion(World& world, int scene, bool prototype)
        : world_(world), placements_(Placements::Of(world)), scene_(scene), prototype_(prototype) {}

    // Scopes are named by index, not by pointer, because scopes_ grows while branches are being
    // copied.
    int NewScope(const GameObject* root) {
        scopes_.push_back({root, {}});
        return static_cast<int>(scopes_.size() - 1);
    }
    void Add(int scope, const Object* original, Object* copy) {
        scopes_[static_cast<std::size_t>(scope)].copies[original] = copy;
    }

    // Copies `original` under `parent`; `shallow` leaves its children out.
    GameObject* Copy(const GameObject& original, Transform* parent, int scope, bool shallow) {
        // Creates the object and its components, then recurses into the children. Fields are not
        // copied here: a reference may name an object that has no copy yet, so they wait for
        // Finish.
        GameObject* go = prototype_ ? world_.CreatePrototype(original.Name())
                                    : world_.CreateGameObject(original.Name(), scene_);
        ++created_;
        if (parent) go->transform().SetParent(parent, false);
        const Transform& from = original.transform();
        go->transform().SetLocalPositionAndRotation(from.LocalPosition(), from.LocalRotation());
        go->transform().SetLocalScale(from.LocalScale());
        go->SetTag(original.Tag());
        go->SetLayer(original.Layer());
        go->SetStatic(original.IsStatic());
        Add(scope, &original, go);
        Add(scope, &from, &go->transform());
        // Until the first child is copied, the pairs from here to the end are this object's own.
        // The steps below that use this range must therefore run before the recursion.
        const std::size_t firstPair = pairs_.size();
        for (const auto& c : original.Components()) {
            if (!Copied(*c, original)) {
                if (c->Alive() && c.get() != &from)
                    Debug::LogWarning(
                        Format("'{0}': a component of an unregistered type was not copied",
                               from.Path()),
                        &original);
                continue;
            }
            const TypeInfo* type = c->Type();
            Component* copy = go->AddComponent(type->create(), type->callbacks, type->type);
            Add(scope, c.get(), copy);
            pairs_.push_back({c.get(), copy, scope, 0, 0});
        }
        const Placement* placement = placements_.Find(original);
        if (placement && prototype_) {
            // Still held by reference: the copy stands for the same template.
            Placement again = *placement;
            // The record copied from the original names the original's components, so its first
            // half is moved over to the new ones. Clearing `placement` afterwards keeps the
            // template's children from being expanded.
            for (auto& [mine, theirs] : again.components) mine = CopyOf(firstPair, mine);
            placements_.Set(*go, std::move(again));
            placement = nullptr;
        }
        if (shallow) {
            // Only inactive objects are recorded; Finish switches them off once the fields are
            // set.
            if (!original.ActiveSelf()) activity_.emplace_back(go, false);
            return go;
        }
        // The placed templates this object stands for, outermost first, each with its scope.
        std::vector<std::pair<const GameObject*, int>> placed;
        if (placement) {
            // Maps the components of the current link in the chain to their copies. Say S stands
            // for B, whose root stands for A: it starts with S's components, then holds B's, then
            // A's, and the copies it leads to stay the same ones throughout.
            std::unordered_map<const Component*, Component*> level;
            for (std::size_t i = firstPair; i < pairs_.size(); ++i)
                level[pairs_[i].original] = pairs_[i].copy;
            for (const Placement* p = placement; p;) {
                const GameObject* root = p->placed.Get();
                if (!root) {
                    Debug::LogError(Format("'{0}': the template '{1}' placed inside it was "
                                           "destroyed; the copy holds only what was added to it",
                                           from.Path(), p->name),
                                    &original);
                    // Templates already collected further out are still expanded; only this link
                    // and those behind it are lost.
                    break;
                }
                // The template gets its own scope with its root mapped to `go`, so its children,
                // copied later with this scope, see `go` wherever they refer to their root.
                const int inner = NewScope(root);
                Add(inner, root, go);
                Add(inner, &root->transform(), &go->transform());
                std::unordered_map<const Component*, Component*> next;
                for (const auto& [mine, theirs] : p->components) {
                    const auto it = level.find(mine);
                    // A component that was not copied, for instance because it was destroyed, has
                    // no entry and drops out of the deeper links too.
                    if (it == level.end()) continue;
                    next[theirs] = it->second;
                    Add(inner, theirs, it->second);
                }
                level = std::move(next);
                placed.emplace_back(root, inner);
                p = placements_.Find(*root);
            }
            // The scopes go into nested_ in one run before the recursion, so ranges added by
            // children cannot split it. With 4 entries there and two templates, this object's
            // pairs get the range 4 to 6, end excluded.
            const int begin = static_cast<int>(nested_.size());
            for (const auto& [root, inner] : placed) nested_.push_back(inner);
            for (std::size_t i = firstPair; i < pairs_.size(); ++i) {
                pairs_[i].nestedBegin = begin;
                pairs_[i].nestedEnd = static_cast<int>(nested_.size());
            }
        }
        // The innermost template's children come first, as its copy held them.
        for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
            // For S standing for B standing for A, `placed` is B, A; walking it backwards gives
            // A's children, then B's, and S's own follow in the loop below. Each child takes the
            // scope of the template it came from, not that of S.
            for (const Transform* child : it->first->transform().Children()) {
                if (child->gameObject().Alive())
                    Copy(child->gameObject(), &go->transform(), it->second, false);
            }
        }
        for (const Transform* child : from.Children()) {
            if (child->gameObject().Alive())
                Copy(child->gameObject(), &go->transform(), scope, false);
        }
        if (!original.ActiveSelf()) activity_.emplace_back(go, false);
        return go;
    }

    // Sets every copied component's fields, then the copies' own activity.
    void Finish() {
        // By now the whole branch exists, so references forward, backward or in a circle find
        // their copies. Map needs current_ to know whose scopes to search, hence it is set before
        // each CopyFields.
        for (const Pair& p : pairs_) {
            current_ = &p;
            CopyFields(*p.original, *p.copy);
        }
        current_ = nullptr;
        for (auto& [go, active] : activity_) go->SetActive(active);
    }

    // Points a stand-in's own references into `scope`'s originals at their copies.
    void Remap(Component& component, int scope) {
        // The component is copied onto itself, so what changes is what Map redirects. Scope -1
        // skips the own-scope lookup, and the range covers just the entry pushed next: with 3
        // entries in nested_ it is 3 to 4. It has to be computed before the push.
        const Pair pair{&component, &component, -1, static_cast<int>(nested_.size()),
                        static_cast<int>(nested_.size() + 1)};
        nested_.push_back(scope);
        current_ = &pair;
        CopyFields(component, component);
        current_ = nullptr;
        nested_.pop_back();
    }

    // Passed to the field copiers by CopyFields. Null, and a reference that leads out of the
    // copied branch, come back unchanged, so the copy shares outside objects with its original.
    Object* Map(Object* original) const override {
        if (!original || !current_) return original;
        if (current_->scope >= 0) {
            const auto& own = scopes_[static_cast<std::size_t>(current_->scope)].copies;
            if (auto it = own.find(original); it != own.end()) return it->second;
        }
        for (int i = current_->nestedBegin; i < current_->nestedEnd; ++i) {
            const Scope& scope =
                scopes_[static_cast<std::size_t>(nested_[static_cast<std::size_t>(i)])];
            auto it = scope.copies.find(original);
            if (it == scope.copies.end()) continue;
            const auto* component = dynamic_cast<const Component*>(original);
            // Components of the placed root, its transform included, are treated like the root
            // itself. The search goes on, since a template further in may still hold the original.
            if (original == scope.root || (component && &component->gameObject() == scope.root))
                continue;
            return it->second;
        }
        return original;
    }

    std::size_t Created() const { return created_; }

private:
    struct Scope {
        const GameObject* root;
        std::unordered_map<const Object*, Object*> copies;
    };
    struct Pair {
        const Component* original;
        Component* copy;
        int scope;
        int nestedBegin, nestedEnd;  // the stand-in's placed scopes in nested_
    };

    // Falls back to the original when no pair is found; such an entry in a copied Placement then
    // matches no component of the copy.
    const Component* CopyOf(std::size_t firstPair, const Component* original) const {
        for (std::size_t i = firstPair; i < pairs_.size(); ++i) {
            if (pairs_[i].original == original) return pairs_[i].copy;
        }
        return original;
    }

    void CopyFields(const Component& original, Component& copy) const {
        // Climbs from the concrete type through its bases so that inherited fields are copied too;
        // a type without fields is skipped but does not end the climb.
        for (const TypeInfo* t = copy.Type(); t; t = t->Base()) {
            if (!t->cast || t->fields.empty()) continue;
            // The cast is needed at each level because the fields belong to that base's part of
            // the object. The const_cast only suits the signature: the result is kept as a pointer
            // to const.
            const void* source = t->cast(const_cast<Component*>(&original));
            void* target = t->cast(&copy);
            if (!source || !target) continue;
            for (const auto& f : t->fields) f.copy(source, target, *this);
        }
    }

    World& world_;
    Placements& placements_;
    int scene_;
    bool prototype_;
    std::vector<Scope> scopes_;
    std::vector<Pair> pairs_;
    std::vector<int> nested_;
    std::vector<std::pair<GameObject*, bool>> activity_;
    // Null except while fields are being copied, when it points into pairs_ or at Remap's local
    // pair.
    const Pair* current_ = nullptr;
    std::size_t created_ = 0;
};

detail::BranchMeasure Measure(const GameObject& root, const Placements* placements) {
    detail::BranchMeasure measure;
    std::vector<std::pair<const GameObject*, int>> pending{{&root, 0}};
    while (!pending.empty()) {
        const auto [go, level] = pending.back();
        pending.pop_back();
        ++measure.objects;
        // A root with two copied components and one bare child gives ids (2 + 2) + (2 + 0) = 6,
        // with objects 2 and levels 1.
        measure.ids += 2 + CopiedComponents(*go);
        measure.levels = std::max(measure.levels, level);
        if (const Placement* p = placements ? placements->Find(*go) : nullptr) {
            measure.objects += p->below.objects;
            measure.ids += p->below.ids;
            measure.levels = std::max(measure.levels, level + p->below.levels);
        }
        for (const Transform* child : go->transform().Children()) {
            if (child->gameObject().Alive()) pending.emplace_back(&child->gameObject(), level + 1);
        }
    }
    return measure;
}

}  // namespace

namespace detail {

BranchMeasure MeasureBranch(const GameObject& root) {
    return Measure(root, nullptr);
}

// Counts what a live copy would hold, with the content of placed templates added in.
BranchMeasure MeasureCopy(const GameObject& root) {
    return Measure(root, &Placements::Of(root.world()));
}

GameObject* CloneBranch(World& world, const GameObject& original, int sceneHandle, bool prototype,
                        const std::string& rootName) {
    Expansion expansion(world, sceneHandle, prototype);
    GameObject* root = expansion.Copy(original, nullptr, expansion.NewScope(&original), false);
    // Copy named the root after the original; this replaces that name.
    root->SetName(rootName);
    expansion.Finish();
    return root;
}

// Builds a prototype with the placed root's own state and components but none of its children,
// which are reached through the Placement instead.
GameObject* PlaceTemplate(World& world, const GameObject& placed, const std::string& rootName) {
    Expansion expansion(world, 0, true);
    GameObject* standIn = expansion.Copy(placed, nullptr, expansion.NewScope(&placed), true);
    standIn->SetName(rootName);
    expansion.Finish();
    Placement placement{Ref<GameObject>(const_cast<GameObject*>(&placed)), placed.Name(), {}, {}};
    const auto& mine = standIn->Components();
    std::size_t at = 0;
    for (const auto& c : placed.Components()) {
        if (!Copied(*c, placed)) continue;
        while (at < mine.size() && !Copied(*mine[at], *standIn)) ++at;
        if (at == mine.size()) break;
        placement.components.emplace_back(mine[at++].get(), c.get());
    }
    const BranchMeasure whole = MeasureCopy(placed);
    // Takes the root's share off again. A root with 3 components and a child with 1 measures 2
    // objects and 5 + 3 = 8 ids, leaving 1 object and 3 ids below. Levels stay, as the root is
    // level 0.
    placement.below = {whole.objects - 1, whole.levels, whole.ids - 2 - CopiedComponents(placed)};
    Placements::Of(world).Set(*standIn, std::move(placement));
    return standIn;
}

bool StandsIn(const GameObject& go) {
    return Placements::Of(go.world()).Find(go) != nullptr;
}

std::size_t HoldPlacedObjects(World& world, GameObject& standIn) {
    Placements& placements = Placements::Of(world);
    std::size_t added = 0;
    while (const Placement* found = placements.Find(standIn)) {
        // Taken by value because the end of the round erases or overwrites the entry `found`
        // points at.
        const Placement placement = *found;
        const GameObject* placed = placement.placed.Get();
        if (!placed) {
            placements.Erase(standIn);
            break;
        }
        Expansion expansion(world, 0, true);
        const int scope = expansion.NewScope(placed);
        expansion.Add(scope, placed, &standIn);
        expansion.Add(scope, &placed->transform(), &standIn.transform());
        for (const auto& [mine, theirs] : placement.components)
            expansion.Add(scope, theirs, const_cast<Component*>(mine));
        // Copied children move to the front in template order, ahead of those already there. With
        // own child X, B's child b and A's child a, the first round gives b, X and the second a,
        // b, X, the order a live copy has.
        int index = 0;
        for (const Transform* child : placed->transform().Children()) {
            if (!child->gameObject().Alive()) continue;
            expansion.Copy(child->gameObject(), &standIn.transform(), scope, false)
                ->transform()
                .SetSiblingIndex(index++);
        }
        expansion.Finish();
        for (const auto& c : standIn.Components()) {
            if (Copied(*c, standIn)) expansion.Remap(*c, scope);
        }
        added += expansion.Created();
        // What the placed root stood for, the stand-in now stands for.
        if (const Placement* deeper = placements.Find(*placed)) {
            Placement next{deeper->placed, deeper->name, {}, deeper->below};
            for (const auto& [mine, theirs] : placement.components) {
                for (const auto& [middle, inner] : deeper->components) {
                    // Joins the two mappings: if mine pairs with t and the deeper record pairs t
                    // with u, mine now pairs with u. A component the deeper template lacks gets no
                    // entry.
                    if (middle == theirs) next.components.emplace_back(mine, inner);
                }
            }
            placements.Set(standIn, std::move(next));
        } else {
            placements.Erase(standIn);
        }
    }
    return added;
}

// Finds the component by position, so the two branches must agree in child order. Returns nullptr
// when the path or a matching component is missing.
Component* Counterpart(const GameObject& original, const GameObject& clone,
                       const Component& component) {
    // Walk the same child indices and component position down the copy.
    std::vector<int> route;
    for (const Transform* t = &component.transform(); t && t != &original.transform();
         t = t->Parent())
        route.push_back(t->GetSiblingIndex());
    const Transform* t = &clone.transform();
    // The route was collected from the bottom up, so it is read in reverse: for child 2 of child 0
    // it holds 2, 0 and is walked as 0, then 2.
    for (auto it = route.rbegin(); it != route.rend() && t; ++it) t = t->GetChild(*it);
    if (!t) return nullptr;
    const auto& from = component.gameObject().Components();
    int index = 0;
    for (const auto& c : from) {
        if (c.get() == &component) break;
        // Counts live components of the same type ahead of this one, so the second of two gets
        // index 1. The loop below lowers the index only on a type match and returns the one that
        // finds it at 0.
        if (c->Alive() && c->Type() == component.Type()) ++index;
    }
    for (const auto& c : t->gameObject().Components()) {
        if (c->Alive() && c->Type() == component.Type() && index-- == 0) return c.get();
    }
    return nullptr;
}

}  // namespace detail

namespace {

// Remembers that the world's ceiling was reported, so a runaway spawner logs once, not once a
// call.
class InstantiateCeiling final : public WorldSystem {
public:
    using WorldSystem::WorldSystem;
    bool reported = false;
};

bool WithinCeiling(World& world, const GameObject& original) {
    InstantiateCeiling& ceiling = world.System<InstantiateCeiling>();
    const std::size_t held = world.Objects().size();
    const std::size_t adding = detail::MeasureCopy(original).objects;
    // The first test keeps the unsigned subtraction from wrapping when the world is already over
    // the limit. With 99,998 held, adding 2 passes; with 99,999 held it is refused.
    if (held <= kMaxObjectsPerWorld && adding <= kMaxObjectsPerWorld - held) {
        ceiling.reported = false;
        return true;
    }
    if (!ceiling.reported) {
        ceiling.reported = true;
        Debug::LogError(Format("Instantiate: '{0}' was not copied: the world holds {1} objects "
                               "and may hold at most {2}; is something copying itself?",
                               original.Name(), held, kMaxObjectsPerWorld),
                        &original);
    }
    return false;
}

GameObject* InstantiateImpl(const GameObject& original, Transform* parent, const Vector3* position,
                            const Quaternion* rotation, bool keepWorldPose) {
    if (!original.Alive()) return nullptr;
    World& world = original.world();
    if (!WithinCeiling(world, original)) return nullptr;
    // Opened only after both refusals above, so those returns have no batch to close. From here
    // on, the normal and the throwing path must each call EndBatch once.
    world.BeginBatch();
    GameObject* clone = nullptr;
    try {
        clone = detail::CloneBranch(world, original, world.ActiveScene(), false,
                                    original.Name() + "(Clone)");
        Transform& t = clone->transform();
        if (parent) t.SetParent(parent, false);
        // The pose is set after parenting because it is meant in world space. Without a given pose
        // or keepWorldPose, nothing is set here and the copy relies on its copied local pose.
        if (position && rotation) {
            t.SetPositionAndRotation(*position, *rotation);
        } else if (keepWorldPose) {
            t.SetPositionAndRotation(original.transform().Position(),
                                     original.transform().Rotation());
        }
    } catch (...) {
        world.EndBatch();
        throw;
    }
    world.EndBatch();
    return clone;
}

}  // namespace

GameObject* Instantiate(const GameObject& original) {
    // The copy has no parent, so the world pose must be restored: an original at local (1, 0, 0)
    // under an unrotated, unscaled parent at (5, 0, 0) yields a copy at (6, 0, 0), not (1, 0, 0).
    return InstantiateImpl(original, nullptr, nullptr, nullptr, true);
}

GameObject* Instantiate(const GameObject& original, Transform* parent,
                        bool instantiateInWorldSpace) {
    // A null parent counts as world space, which makes this the same as the overload without a
    // parent.
    return InstantiateImpl(original, parent, nullptr, nullptr, instantiateInWorldSpace || !parent);
}

GameObject* Instantiate(const GameObject& original, const Vector3& position,
                        const Quaternion& rotation, Transform* parent) {
    return InstantiateImpl(original, parent, &position, &rotation, false);
}

}  // namespace engine
