/*
 * Creates game objects, finds them by name, path or tag, and carries activation changes down the
 * hierarchy. SetActive changes an object's own flag, and RefreshActive then recomputes the
 * effective state of the whole branch, telling the world which components go live or quiet. Attach
 * is the common way in for added components, and it shares with RefreshActive the rule that
 * awakening waits in a queue while the world is in a batch. Lookups walk the current world's
 * objects and skip inactive ones and prototypes.
 */
#include "engine/core/game_object.h"

#include <memory>
#include <vector>

#include "engine/core/scratch_pool.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace engine {

// Puts the Transform in directly, without Attach, so it is always the first component. The raw
// pointer stays valid because the vector owns the Transform through a unique_ptr, and growing the
// vector moves that pointer but not the Transform.
GameObject::GameObject(World& world, std::string name) : world_(&world) {
    Object::SetName(std::move(name));
    auto t = std::unique_ptr<Transform>(new Transform());
    transform_ = t.get();
    transform_->gameObject_ = this;
    components_.push_back(std::move(t));
}

void GameObject::NoteComponentsChanged() {
    ++componentChanges_;
    ++world_->componentChanges_;
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name) {
    return World::Current()->CreateGameObject(std::move(name));
}

namespace {

// ActiveInHierarchy also checks Alive, so objects already destroyed but not yet swept are left out
// as well.
bool Searchable(const GameObject& go) {
    return go.ActiveInHierarchy() && !go.IsPrototype();
}

// The children an activation change walks: callbacks may reparent, so each level of the walk
// goes over a copy.
struct ChildrenCopy : ScratchPool<Transform*>::Lease {
    explicit ChildrenCopy(const std::vector<Transform*>& children)
        : Lease(ThreadScratch<Transform*>()) {
        (*this)->assign(children.begin(), children.end());
    }
};

}  // namespace

GameObject* GameObject::Find(std::string_view nameOrPath) {
    World* world = World::Current();
    if (nameOrPath.find('/') != std::string_view::npos) {
        const bool fromRoot = nameOrPath.front() == '/';
        if (fromRoot) nameOrPath.remove_prefix(1);
        const auto slash = nameOrPath.find('/');
        const std::string_view rootName = nameOrPath.substr(0, slash);
        const std::string_view rest = nameOrPath.substr(slash + 1);
        for (const auto& go : world->Objects()) {
            if (!Searchable(*go)) continue;
            // Without a leading slash the first name may match an object at any depth. With one,
            // the object must also have no parent.
            if (!fromRoot && go->Name() != rootName) continue;
            if (fromRoot && (go->transform().Parent() || go->Name() != rootName)) continue;
            // For "Ship/Deck/Gun" the part searched below Ship is "Deck/Gun". If it is absent or
            // inactive under this object, the loop moves on to the next object called Ship.
            if (Transform* t = go->transform().Find(rest); t && Searchable(t->gameObject())) {
                return &t->gameObject();
            }
        }
        return nullptr;
    }
    for (const auto& go : world->Objects()) {
        if (Searchable(*go) && go->Name() == nameOrPath) return go.get();
    }
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    for (const auto& go : World::Current()->Objects()) {
        if (Searchable(*go) && go->CompareTag(tag)) return go.get();
    }
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (const auto& go : World::Current()->Objects()) {
        if (Searchable(*go) && go->CompareTag(tag)) out.push_back(go.get());
    }
    return out;
}

void GameObject::SetLayer(int layer) {
    // Layers index the bits of a 32-bit mask, so a number outside 0 to 31 is ignored and the old
    // layer stays.
    if (layer >= 0 && layer < 32) layer_ = layer;
}

int GameObject::SceneHandle() const {
    // Only the root's scene_ counts, so a whole branch changes scene when its root does.
    const GameObject* root = &transform_->Root().gameObject();
    return root->scene_;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || !Alive()) return;
    activeSelf_ = active;
    const Transform* parent = transform_->Parent();
    // An object without a parent counts as having an active one. Under an inactive parent the new
    // flag is stored, but the effective state stays false and no callbacks run until the parent is
    // activated.
    RefreshActive(parent ? parent->gameObject().ActiveInHierarchy() : true);
}

void GameObject::RefreshActive(bool parentActive) {
    const bool now = parentActive && activeSelf_ && !prototype_;
    const bool changed = now != activeInHierarchy_;
    // Stored before any callback runs, so callbacks that ask already see the new state.
    activeInHierarchy_ = now;
    if (changed && !now) {
        // Children first go quiet, then this object, as when taking a branch down. The walk is
        // over a copy: callbacks may reparent.
        ChildrenCopy children(transform_->Children());
        for (Transform* child : *children) {
            // An earlier callback may have moved this child elsewhere, in which case it no longer
            // takes its state from here.
            if (child->Parent() == transform_) child->gameObject().RefreshActive(false);
        }
        for (auto& c : components_) {
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->Alive()) {
                world_->OnDeactivated(*b);
                b->StopAllRoutines();
            }
        }
        return;
    }
    if (changed && now) {
        // Components added while this runs are awoken by AddComponent itself; walk by index.
        for (std::size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            if (!c->Alive()) continue;
            if (world_->InBatch()) {
                world_->QueueAwake(*c);  // after the batch's fields are all set
            } else {
                // On the way up, this object's components wake before its children do, the reverse
                // of the way down.
                world_->Awaken(*c);
            }
        }
    }
    ChildrenCopy children(transform_->Children());
    for (Transform* child : *children) {
        if (child->Parent() == transform_) child->gameObject().RefreshActive(now);
    }
}

void GameObject::Attach(std::unique_ptr<Component> component, std::uint32_t callbacks,
                        std::type_index type) {
    // Taken before the pointer is moved into the vector, since component is empty afterwards.
    Component& c = *component;
    c.gameObject_ = this;
    components_.push_back(std::move(component));
    NoteComponentsChanged();
    if (auto* b = dynamic_cast<Behaviour*>(&c)) b->callbacks_ = callbacks;
    world_->RegisterComponent(c, type);
    // Runs for prototypes and inactive objects too, once the component knows its object and is
    // registered.
    World::Guarded(&c, [&c] { c.OnAttached(); });
    if (prototype_) return;
    if (world_->InBatch()) {
        // Queued without asking whether the object is active. Outside a batch, a component on an
        // inactive object is left for RefreshActive to awaken later.
        world_->QueueAwake(c);
    } else if (ActiveInHierarchy()) {
        world_->Awaken(c);
    }
}

}  // namespace engine
