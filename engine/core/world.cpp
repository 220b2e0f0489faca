/*
 * Owns the game objects, scenes and systems of a world and drives them through a frame. Step
 * advances the clock, then runs Starts, fixed steps, Update, LateUpdate and GUI in order, with
 * system hooks between them. Destroying is split in two: Destroy only marks objects dead, and
 * Sweep later runs their last callbacks and frees them, so raw pointers held during a frame stay
 * good until then. The Time and Application functions at the end forward to whichever world is
 * current.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/debug.h"
#include "engine/core/routine_scheduler.h"

namespace engine {

namespace {

// The world the facades below talk to. Each World remembers the one it replaced and puts it back
// when destroyed.
World* currentWorld = nullptr;
ComponentTypeResolver defaultTypeResolver = nullptr;

// The values index phases_ and must stay in step with the masks array in RegisterComponent.
enum Phase { kFixedUpdate = 0, kUpdate = 1, kLateUpdate = 2, kOnGUI = 3 };

// Lower execution order first, then lower instance id. Ids come from a rising counter, so among
// equals the component registered first runs first: (0, id 12) precedes (0, id 15), and (-5, id
// 40) precedes both.
bool RunsBefore(const Behaviour* a, const Behaviour* b) {
    if (a->ExecutionOrder() != b->ExecutionOrder())
        return a->ExecutionOrder() < b->ExecutionOrder();
    return a->InstanceId() < b->InstanceId();
}

}  // namespace

// Read only when a World is constructed; worlds that already exist keep the resolver they started
// with.
void SetComponentTypeResolver(ComponentTypeResolver resolver) {
    defaultTypeResolver = resolver;
}

World::World(std::uint64_t seed)
    : random_(seed),
      typeResolver_(defaultTypeResolver),
      routines_(std::make_unique<RoutineScheduler>(*this)) {
    previous_ = currentWorld;
    currentWorld = this;
    activeScene_ = CreateScene("Untitled");
}

World::~World() {
    // If another world has become current meanwhile, it stays current; otherwise the one before
    // this comes back.
    World* restore = currentWorld == this ? previous_ : currentWorld;
    currentWorld = this;  // teardown may log or look up
    // Routines and systems go before the objects, so their destructors run while the objects still
    // exist.
    routines_.reset();
    systems_.clear();
    systemList_ = std::make_shared<std::vector<WorldSystem*>>();
    objects_.clear();
    locals_.clear();
    currentWorld = restore;
}

World* World::Current() {
    return currentWorld;
}
void World::MakeCurrent() {
    currentWorld = this;
}

void World::LogCallbackError(const std::exception& e, const Object* context) {
    Debug::LogException(e, context);
}

// --- objects --------------------------------------------------------------------------------

GameObject* World::CreateGameObject(std::string name, int sceneHandle) {
    auto go = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = go.get();
    // A handle of -2 selects the scene that is active now.
    Adopt(std::move(go), sceneHandle == -2 ? activeScene_ : sceneHandle);
    return raw;
}

GameObject* World::CreatePrototype(std::string name) {
    auto go = std::make_unique<GameObject>(*this, std::move(name));
    // Both flags must be set before Adopt, which returns early for a prototype and so puts it in
    // no scene. Being inactive also keeps Awaken and OnActivated from running its callbacks.
    go->prototype_ = true;
    go->activeInHierarchy_ = false;
    GameObject* raw = go.get();
    Adopt(std::move(go), 0);
    return raw;
}

void World::Adopt(std::unique_ptr<GameObject> object, int sceneHandle) {
    GameObject* raw = object.get();
    // The object and its transform take consecutive ids: with the counter at 10 they become 11 and
    // 12.
    raw->id_ = ++nextObjectId_;
    raw->transform().id_ = ++nextObjectId_;
    objects_.push_back(std::move(object));
    if (raw->prototype_) return;
    // This scene is made when first needed. The push may move scenes_ in memory, so SceneInfo
    // pointers are looked up again afterwards.
    if (sceneHandle == kDontDestroyOnLoadScene && !SceneData(sceneHandle)) {
        scenes_.push_back(SceneInfo{kDontDestroyOnLoadScene, "DontDestroyOnLoad", {}, {}});
    }
    // An unknown handle falls back to the active scene.
    if (!SceneData(sceneHandle)) sceneHandle = activeScene_;
    raw->scene_ = sceneHandle;
    // A new object is in no scene's list yet.
    if (SceneInfo* scene = SceneData(sceneHandle); scene && !raw->transform().Parent())
        scene->roots.push_back(raw);
}

// Takes the object out of its root list first and then, for a root, appends it, so calling this
// again moves it to the end instead of listing it twice.
void World::SetRoot(GameObject& go, bool isRoot) {
    if (go.prototype_) return;
    // Loaders and copies make each object a root and parent it straight away, so the one to take
    // out is nearly always the last root of its own scene: look there first, from the back.
    const auto takeOut = [&go](std::vector<GameObject*>& roots) {
        const auto it = std::find(roots.rbegin(), roots.rend(), &go);
        if (it == roots.rend()) return false;
        // base() of a reverse iterator points one past its element, hence the extra step: for C in
        // {A, B, C} this erases C, not what follows it.
        roots.erase(std::next(it).base());
        return true;
    };
    SceneInfo* own = SceneData(go.scene_);
    // The search of the other scenes serves MoveToScene, which changes scene_ before calling here
    // while the object is still in its old scene's list.
    if (!own || !takeOut(own->roots)) {
        for (auto& scene : scenes_) {
            if (takeOut(scene.roots)) break;
        }
    }
    if (!isRoot) return;
    if (SceneInfo* scene = SceneData(go.scene_)) scene->roots.push_back(&go);
}

void World::RegisterComponent(Component& c, std::type_index type) {
    // The id and the execution order must be set before the insertion below, because RunsBefore
    // sorts by both.
    c.id_ = ++nextObjectId_;
    if (typeResolver_) {
        const ComponentTypeResolution r = typeResolver_(c, type);
        c.type_ = r.type;
        c.typeIds_ = r.ids;
        c.executionOrder_ = r.executionOrder;
    }
    auto* b = dynamic_cast<Behaviour*>(&c);
    // Behaviours on prototypes never enter the phase lists, so frames pass them by.
    if (!b || c.gameObject().IsPrototype()) return;
    const std::uint32_t masks[] = {kCallsFixedUpdate, kCallsUpdate, kCallsLateUpdate, kCallsOnGUI};
    for (int phase = 0; phase < 4; ++phase) {
        if (!(b->callbacks_ & masks[phase])) continue;
        auto& list = phases_[phase];
        // Inserting in sorted position spares RunPhase a sort. RunPhase walks a copy, so
        // registering during a callback is fine.
        list.insert(std::upper_bound(list.begin(), list.end(), b, RunsBefore), b);
    }
}

void World::Awaken(Component& c) {
    auto* b = dynamic_cast<Behaviour*>(&c);
    if (!b || !b->Alive() || !c.gameObject().ActiveInHierarchy()) return;
    // Awake runs once, even for a disabled component, but waits until the object is active. The
    // flag is set first so that a call arriving from inside Awake does not run it again.
    if (!b->awoken_) {
        b->awoken_ = true;
        Guarded(b, [b] { b->Awake(); });
    }
    if (b->enabled_) OnActivated(*b);
}

void World::OnActivated(Behaviour& b) {
    if (b.onEnableCalled_ || !b.Alive() || !b.gameObject().ActiveInHierarchy()) return;
    if (InBatch() && !b.awoken_) return;  // the batch runs Awake, then this
    if (!b.awoken_) {
        b.awoken_ = true;
        Guarded(&b, [&b] { b.Awake(); });
        // Awake may have destroyed or disabled the component; then OnEnable must not follow.
        if (!b.Alive() || !b.enabled_) return;
    }
    b.onEnableCalled_ = true;
    Guarded(&b, [&b] { b.OnEnable(); });
    // startPending_ keeps a component that is switched off and on before its Start from being
    // queued twice.
    if (!b.started_ && !b.startPending_) {
        b.startPending_ = true;
        pendingStarts_.push_back(&b);
    }
}

void World::OnDeactivated(Behaviour& b) {
    // OnDisable runs only to match an earlier OnEnable. There is no test for being alive, because
    // Sweep calls this for components already marked destroyed.
    if (!b.onEnableCalled_) return;
    b.onEnableCalled_ = false;
    Guarded(&b, [&b] { b.OnDisable(); });
}

void World::BeginBatch() {
    ++batchDepth_;
}

void World::EndBatch() {
    // Batches nest, and only the outermost end wakes the queue: at depth 2 the first call returns
    // and the second drains. A call without a matching BeginBatch does nothing.
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    // Moved out first, since Awake may run code that opens a batch of its own and queues more.
    auto queue = std::move(batchQueue_);
    batchQueue_.clear();
    for (auto& handle : queue) {
        // The cast of a null target gives null, so a component that is gone is skipped.
        if (auto* c = dynamic_cast<Component*>(handle->target)) Awaken(*c);
    }
}

// Null and already destroyed objects are ignored. A delay counts in scaled game time: 2 seconds
// asked for at time 10 fall due at 12, and later if the time scale drops.
void World::Destroy(Object* object, float delaySeconds) {
    if (!object || !object->Alive()) return;
    if (delaySeconds > 0.0f) {
        delayedDestroys_.push_back({Ref<Object>(object), time_.time + delaySeconds});
        return;
    }
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        MarkDestroyed(*go);
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        MarkDestroyed(*c);
    }
}

void World::MarkDestroyed(Component& c) {
    if (!c.Alive()) return;
    // A transform may go only along with its GameObject, whose handle MarkBranch clears first.
    if (dynamic_cast<Transform*>(&c) && c.gameObject().Alive()) {
        Debug::LogError("Can't destroy a Transform on its own; destroy its GameObject instead.",
                        &c);
        return;
    }
    if (auto* b = dynamic_cast<Behaviour*>(&c)) routines_->StopAll(*b);
    c.ClearHandle();
    c.OnMarkedDestroyed();
    // A null second field tells Sweep that a single component is doomed. If the whole object is
    // dead, its own entry covers the component.
    if (c.gameObject().Alive()) destroyed_.push_back({&c, nullptr});
}

void World::MarkDestroyed(GameObject& go) {
    if (!go.Alive()) return;
    MarkBranch(go);
    // One entry stands for the whole branch; Sweep walks down to the children itself.
    destroyed_.push_back({&go, &go});
}

// Marks children before their parent. Routines are stopped while the components still count as
// alive, and the object dies before its components, which is what lets its Transform be marked
// too.
void World::MarkBranch(GameObject& go) {
    for (Transform* child : go.transform().Children()) {
        if (child->gameObject().Alive()) MarkBranch(child->gameObject());
    }
    for (auto& c : go.components_) {
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->Alive()) routines_->StopAll(*b);
    }
    go.ClearHandle();
    go.OnMarkedDestroyed();
    for (auto& c : go.components_) {
        if (!c->Alive()) continue;
        c->ClearHandle();
        c->OnMarkedDestroyed();
    }
}

void World::RunDelayedDestroys() {
    if (delayedDestroys_.empty()) return;
    // Entries still waiting stay in front in their order; those due, or whose target is gone, move
    // to the back.
    auto due = std::stable_partition(
        delayedDestroys_.begin(), delayedDestroys_.end(), [this](const DelayedDestroy& d) {
            return d.target && d.due > time_.time + TimeState::kEpsilon;
        });
    std::vector<DelayedDestroy> now(std::make_move_iterator(due),
                                    std::make_move_iterator(delayedDestroys_.end()));
    // The due entries leave the list before Destroy is called, so anything that schedules another
    // delayed destroy meanwhile cannot disturb the loop.
    delayedDestroys_.erase(due, delayedDestroys_.end());
    for (auto& d : now) {
        if (Object* target = d.target.Get()) Destroy(target);
    }
}

void World::Sweep() {
    // A Sweep asked for by a callback returns at once; the loop of the outer one picks up whatever
    // was newly doomed.
    if (sweeping_) return;
    sweeping_ = true;
    // Callbacks first, for everything doomed, including what those callbacks doom in turn.
    // Nothing is freed until all of them ran, so every pointer used here stays good.
    bool freeAny = false;
    std::vector<GameObject*> lostComponents;  // live objects that lost a component
    std::vector<Component*> doomed;
    std::vector<GameObject*> branch;
    while (!destroyed_.empty()) {
        freeAny = true;
        auto batch = std::move(destroyed_);
        destroyed_.clear();
        doomed.clear();
        for (const Doomed& d : batch) {
            if (!d.gameObject) {
                doomed.push_back(static_cast<Component*>(d.object));
                lostComponents.push_back(&static_cast<Component*>(d.object)->gameObject());
                continue;
            }
            branch.assign(1, d.gameObject);
            // An index loop, because the vector grows as it is walked: A with children B and C,
            // and D under B, gives A, B, C, D.
            for (std::size_t i = 0; i < branch.size(); ++i) {
                for (Transform* child : branch[i]->transform().Children())
                    branch.push_back(&child->gameObject());
            }
            for (GameObject* go : branch)
                for (auto& c : go->components_) doomed.push_back(c.get());
        }
        // OnDisable runs for the whole batch before the first OnDestroy, so no OnDestroy here
        // meets a doomed component that is still enabled.
        for (Component* c : doomed) {
            if (auto* b = dynamic_cast<Behaviour*>(c)) OnDeactivated(*b);
        }
        for (Component* c : doomed) {
            auto* b = dynamic_cast<Behaviour*>(c);
            // A component that never awoke gets no OnDestroy. A child destroyed before its parent
            // can be listed twice in one batch; destroyCalled_ keeps the second entry from calling
            // again.
            if (!b || !b->awoken_ || b->destroyCalled_) continue;
            b->destroyCalled_ = true;
            Guarded(b, [b] { b->OnDestroy(); });
        }
        // A doomed branch leaves its live parent; everything below goes with it.
        for (const Doomed& d : batch) {
            if (!d.gameObject) continue;
            Transform& t = d.gameObject->transform();
            if (Transform* parent = t.Parent(); parent && parent->gameObject().Alive()) {
                parent->RemoveChild(&t);
                t.parent_ = nullptr;
            }
        }
    }
    if (freeAny) {
        // These lists hold raw pointers and the tests read through them, so they must be cleaned
        // before objects_ frees the memory.
        for (auto& scene : scenes_)
            std::erase_if(scene.roots, [](GameObject* go) { return !go->Alive(); });
        for (auto& phase : phases_) std::erase_if(phase, [](Behaviour* b) { return !b->Alive(); });
        std::erase_if(pendingStarts_, [](Behaviour* b) { return !b->Alive(); });
        for (GameObject* go : lostComponents) {
            // An object that lost two components is listed twice; the second pass finds nothing
            // left to erase.
            if (!go->Alive()) continue;  // freed whole below
            std::erase_if(go->components_,
                          [](const std::unique_ptr<Component>& c) { return !c->Alive(); });
            go->NoteComponentsChanged();
        }
        std::erase_if(objects_, [](const std::unique_ptr<GameObject>& go) { return !go->Alive(); });
    }
    routines_->Collect();
    sweeping_ = false;
}

void World::ForEachBehaviour(const std::function<void(Behaviour&)>& f) {
    // Collected first, because `f` may create or destroy objects. Those destroyed on the way are
    // skipped by their Ref, and those created are not visited.
    std::vector<Ref<Behaviour>> all;
    for (const auto& go : objects_) {
        if (!go->ActiveInHierarchy() || go->IsPrototype()) continue;
        for (const auto& c : go->components_) {
            auto* b = dynamic_cast<Behaviour*>(c.get());
            if (b && b->IsActiveAndEnabled()) all.emplace_back(b);
        }
    }
    for (auto& ref : all) {
        if (Behaviour* b = ref.Get()) f(*b);
    }
}

// --- scenes ---------------------------------------------------------------------------------

int World::CreateScene(std::string name, std::string path) {
    const int handle = nextSceneHandle_++;
    scenes_.push_back(SceneInfo{handle, std::move(name), std::move(path), {}});
    return handle;
}

// The pointer leads into scenes_ and is good only until a scene is added or removed. Unknown
// handles give null.
SceneInfo* World::SceneData(int handle) {
    for (auto& s : scenes_) {
        if (s.handle == handle) return &s;
    }
    return nullptr;
}

SceneInfo* World::SceneByName(std::string_view name) {
    for (auto& s : scenes_) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

void World::UnloadScene(int handle) {
    SceneInfo* scene = SceneData(handle);
    if (!scene) return;
    const auto roots = scene->roots;
    // This only marks the objects; they are freed by the next Sweep, while the scene's entry
    // disappears right below. `scene` must not be used after that.
    for (GameObject* root : roots) Destroy(root);
    std::erase_if(scenes_, [handle](const SceneInfo& s) { return s.handle == handle; });
    // The first remaining scene takes over, or handle 0 if there is none.
    if (activeScene_ == handle) activeScene_ = scenes_.empty() ? 0 : scenes_.front().handle;
    ForEachSystem([handle](WorldSystem& s) { s.OnSceneUnloaded(handle); });
}

void World::MoveToScene(GameObject& root, int sceneHandle) {
    // Only a root can move; for a child, or an unknown scene, nothing happens.
    if (root.transform().Parent()) return;
    if (sceneHandle == kDontDestroyOnLoadScene && !SceneData(sceneHandle)) {
        scenes_.push_back(SceneInfo{kDontDestroyOnLoadScene, "DontDestroyOnLoad", {}, {}});
    }
    if (!SceneData(sceneHandle)) return;
    root.scene_ = sceneHandle;
    SetRoot(root, true);
}

// --- systems --------------------------------------------------------------------------------

void World::AddSystem(std::type_index type, std::unique_ptr<WorldSystem> system) {
    WorldSystem* raw = system.get();
    systems_.emplace(type, std::move(system));
    // A changed copy replaces the list, leaving walks in progress on the old one. upper_bound puts
    // a system after those of equal Order, so they run in the order they were added.
    auto list = std::make_shared<std::vector<WorldSystem*>>(*systemList_);
    list->insert(std::upper_bound(list->begin(), list->end(), raw,
                                  [](const WorldSystem* a, const WorldSystem* b) {
                                      return a->Order() < b->Order();
                                  }),
                 raw);
    systemList_ = std::move(list);
}

void World::ForEachSystem(const std::function<void(WorldSystem&)>& call) {
    // The list is replaced, never changed in place, when a system is added, so a hook that
    // creates a system can't disturb this walk; holding it costs no allocation.
    const std::shared_ptr<const std::vector<WorldSystem*>> systems = systemList_;
    for (WorldSystem* s : *systems) Guarded(nullptr, [&] { call(*s); });
}

// --- invokes --------------------------------------------------------------------------------

void World::AddInvoke(Behaviour& owner, Behaviour::InvokeKey key, std::function<void()> call,
                      float seconds, float repeat) {
    // A negative delay counts as 0. The frame number is stored so that even a zero delay waits for
    // a later frame.
    invokes_.push_back(InvokeEntry{Ref<Behaviour>(&owner), std::move(key), std::move(call),
                                   time_.time + std::max(0.0f, seconds), repeat, time_.frameCount});
}

void World::CancelInvokes(const Behaviour& owner, const Behaviour::InvokeKey* key) {
    for (auto& e : invokes_) {
        // Only marked, not erased: this may be called from inside RunInvokes, whose index loop
        // needs the entries to stay in place. A null key cancels everything the owner has queued.
        if (e.owner.Get() == &owner && (!key || e.key == *key)) e.cancelled = true;
    }
}

bool World::HasInvoke(const Behaviour& owner, const Behaviour::InvokeKey* key) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const InvokeEntry& e) {
        return !e.cancelled && e.owner.Get() == &owner && (!key || e.key == *key);
    });
}

void World::RunInvokes() {
    // Index loop: a call may add invokes, which wait for a later frame.
    const std::size_t count = invokes_.size();
    for (std::size_t i = 0; i < count; ++i) {
        InvokeEntry& e = invokes_[i];
        if (e.cancelled || !e.owner) {
            e.cancelled = true;
            continue;
        }
        // At most one call per entry per frame, even when several repeats are overdue; the rest
        // follow on later frames.
        if (e.queuedFrame >= time_.frameCount || time_.time + TimeState::kEpsilon < e.due) continue;
        auto call = e.call;  // the vector may grow during the call
        Behaviour* owner = e.owner.Get();
        if (e.repeat > 0.0f) {
            // Counted from the planned time, not the current one, so repeats do not drift: due at
            // 1.0 with repeat 0.5 and run at 1.2, the next is due at 1.5, not 1.7.
            e.due += e.repeat;
        } else {
            // Marked before the call, so a one-shot no longer shows in HasInvoke while it runs and
            // can queue itself again.
            e.cancelled = true;
        }
        Guarded(owner, call);
    }
    std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled || !e.owner; });
}

// --- the frame ------------------------------------------------------------------------------

void World::RunStarts() {
    // The two lists trade buffers, so a frame that starts a few components allocates nothing;
    // what the Starts queue lands in the emptied list for the next frame. Execution order and
    // then instance id make a total order, so the plain sort is as stable as a stable one.
    std::vector<Behaviour*>& pending = startsScratch_;
    pending.clear();
    pending.swap(pendingStarts_);
    std::sort(pending.begin(), pending.end(), RunsBefore);
    for (Behaviour* b : pending) {
        if (!b->Alive()) continue;
        // Cleared before the checks, so that a component disabled by now can be queued again by
        // OnActivated.
        b->startPending_ = false;
        if (b->started_ || !b->IsActiveAndEnabled()) continue;  // queued again when enabled
        b->started_ = true;
        Guarded(b, [b] { b->Start(); });
    }
}

void World::RunPhase(int phase) {
    // A copy, since callbacks may register components and shift the phase list. Destroyed ones
    // stay in memory until Sweep, so the pointers hold.
    scratch_ = phases_[phase];
    for (Behaviour* b : scratch_) {
        // Start always comes before the first phase call: a component enabled during Update waits
        // for the next frame's RunStarts.
        if (!b->started_ || !b->IsActiveAndEnabled()) continue;
        switch (phase) {
            case kFixedUpdate:
                Guarded(b, [b] { b->FixedUpdate(); });
                break;
            case kUpdate:
                Guarded(b, [b] { b->Update(); });
                break;
            case kLateUpdate:
                Guarded(b, [b] { b->LateUpdate(); });
                break;
            default:
                Guarded(b, [b] { b->OnGUI(); });
                break;
        }
    }
}

void World::Step(float dt) {
    MakeCurrent();
    TimeState& t = time_;
    // Also turns NaN into 0, because std::max returns its first argument when the comparison
    // fails.
    dt = std::max(0.0f, dt);
    ++t.frameCount;
    t.unscaledDeltaTime = dt;
    t.unscaledTime += dt;
    t.realtimeSinceStartup += dt;
    // The cap applies before the scale and only to game time: dt 0.5 with a maximum of 0.1 and
    // scale 2 gives a deltaTime of 0.2, while unscaled time advances by 0.5.
    t.deltaTime = std::min(dt, t.maximumDeltaTime) * t.timeScale;
    t.time += t.deltaTime;

    // 1. input
    ForEachSystem([](WorldSystem& s) { s.OnFrameStart(); });
    // 2. pending Starts
    RunStarts();
    // 3. fixed steps
    if (t.timeScale > 0.0f) {
        t.accumulator += t.deltaTime;
        // The small tolerance lets a step run when rounding left the accumulator just short. With
        // steps of 0.02 and a deltaTime of 0.05, two steps run and about 0.01 carries over. A step
        // length of 0 would loop forever, hence the second test.
        while (t.accumulator + 1e-7 >= t.fixedDeltaTime && t.fixedDeltaTime > 0.0f) {
            t.accumulator -= t.fixedDeltaTime;
            t.fixedTime += t.fixedDeltaTime;
            ++t.fixedStepCount;
            t.inFixedStep = true;
            RunPhase(kFixedUpdate);
            const float step = t.fixedDeltaTime;
            ForEachSystem([&](WorldSystem& s) { s.OnPhysicsStep(step); });
            // While the flag is set, Time reports fixed values. It is cleared before the routines
            // resume, so they read the frame's time.
            t.inFixedStep = false;
            routines_->ResumeFixedUpdate();
        }
        // The tolerance can leave a tiny negative remainder.
        if (t.accumulator < 0.0) t.accumulator = 0.0;
    }
    // 4. Update, routines, delayed calls, agents
    RunPhase(kUpdate);
    routines_->ResumeTimed();
    RunInvokes();
    ForEachSystem([](WorldSystem& s) { s.OnAfterUpdate(); });
    // 5. animation
    ForEachSystem([](WorldSystem& s) { s.OnAnimate(); });
    // 6. LateUpdate, before render, GUI
    RunPhase(kLateUpdate);
    ForEachSystem([](WorldSystem& s) { s.OnBeforeRender(); });
    RunPhase(kOnGUI);
    // 7. end of frame, destruction, scene loads
    routines_->ResumeEndOfFrame();
    ForEachSystem([](WorldSystem& s) { s.OnEndOfFrame(); });
    // Runs before Sweep so that what falls due now is also freed this frame.
    RunDelayedDestroys();
    Sweep();
    if (!endOfFrame_.empty()) {
        // Moved out so that actions queued by these actions wait for the next frame. The second
        // Sweep frees what they destroyed.
        auto actions = std::move(endOfFrame_);
        endOfFrame_.clear();
        for (auto& action : actions) Guarded(nullptr, action);
        Sweep();
    }
}

// --- application ----------------------------------------------------------------------------

void World::Quit() {
    if (quitDone_) return;
    quitDone_ = true;
    // Callbacks reach Time and Application through the current world, so it has to be this one.
    MakeCurrent();
    ForEachBehaviour([](Behaviour& b) { Guarded(&b, [&b] { b.OnApplicationQuit(); }); });
    Guarded(nullptr, [this] { quitting_.Invoke(); });
}

void World::SetFocused(bool focused) {
    if (focused_ == focused) return;
    // Set before the callbacks, so they already see the new state.
    focused_ = focused;
    ForEachBehaviour(
        [focused](Behaviour& b) { Guarded(&b, [&] { b.OnApplicationFocus(focused); }); });
}

// --- facades --------------------------------------------------------------------------------

namespace {
// Needs a current world; the pointer is used without a check.
TimeState& Clock() {
    return World::Current()->Clock();
}
}  // namespace

float Time::CurrentTime() {
    const TimeState& t = Clock();
    // Inside a fixed step this is the fixed clock, so FixedUpdate code can use the same call as
    // Update code.
    return static_cast<float>(t.inFixedStep ? t.fixedTime : t.time);
}
float Time::DeltaTime() {
    const TimeState& t = Clock();
    return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::UnscaledTime() {
    return static_cast<float>(Clock().unscaledTime);
}
float Time::UnscaledDeltaTime() {
    return Clock().unscaledDeltaTime;
}
float Time::FixedTime() {
    return static_cast<float>(Clock().fixedTime);
}
float Time::FixedDeltaTime() {
    return Clock().fixedDeltaTime;
}
void Time::SetFixedDeltaTime(float seconds) {
    // std::clamp would let NaN through, since its comparisons with NaN are false.
    if (std::isnan(seconds)) return;
    Clock().fixedDeltaTime = std::clamp(seconds, kMinFixedDeltaTime, kMaxFixedDeltaTime);
}
float Time::TimeScale() {
    return Clock().timeScale;
}
void Time::SetTimeScale(float scale) {
    // Negative values and NaN become 0, which stops fixed steps while Update keeps running with a
    // deltaTime of 0.
    Clock().timeScale = std::max(0.0f, scale);
}
float Time::MaximumDeltaTime() {
    return Clock().maximumDeltaTime;
}
void Time::SetMaximumDeltaTime(float seconds) {
    Clock().maximumDeltaTime = seconds;
}
int Time::FrameCount() {
    return static_cast<int>(Clock().frameCount);
}
float Time::TimeSinceLevelLoad() {
    const TimeState& t = Clock();
    return static_cast<float>(t.time - t.levelLoadTime);
}
float Time::RealtimeSinceStartup() {
    return static_cast<float>(Clock().realtimeSinceStartup);
}
bool Time::InFixedTimeStep() {
    return Clock().inFixedStep;
}

void Application::Quit() {
    World::Current()->RequestQuit();
}
bool Application::IsFocused() {
    return World::Current()->Focused();
}
bool Application::IsEditor() {
    return World::Current()->IsEditor();
}
Event<>& Application::Quitting() {
    return World::Current()->Quitting();
}

}  // namespace engine
