#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"

namespace engine {

class World;
struct TypeInfo;

// How the world learns a component's registered type, ids and execution order. The type registry
// installs the default resolver, which every new world takes; a world may be given another.
// Without one every type has order 0 and no registered type.
struct ComponentTypeResolution {
    const TypeInfo* type = nullptr;
    const TypeIdSet* ids = nullptr;
    int executionOrder = 0;
};
using ComponentTypeResolver = ComponentTypeResolution (*)(const Component& component,
                                                          std::type_index type);
void SetComponentTypeResolver(ComponentTypeResolver resolver);

// An engine service that plugs into the frame (physics, navigation, animation, XR, input, audio).
// Each hook runs at its place in World::Step; systems with a lower Order() run first.
class WorldSystem {
public:
    explicit WorldSystem(World& world) : world_(world) {}
    virtual ~WorldSystem() = default;
    WorldSystem(const WorldSystem&) = delete;
    WorldSystem& operator=(const WorldSystem&) = delete;

    virtual int Order() const { return 0; }
    virtual void OnFrameStart() {}               // 1: take this frame's input
    virtual void OnPhysicsStep(float /*dt*/) {}  // 3: after FixedUpdate: step, then contacts
    virtual void OnAfterUpdate() {}              // 4: after Update and routines (navigation)
    virtual void OnAnimate() {}                  // 5
    virtual void OnBeforeRender() {}             // 6: after LateUpdate
    virtual void OnEndOfFrame() {}               // 7: after end-of-frame routines, before the sweep
    virtual void OnSceneUnloaded(int /*sceneHandle*/) {}

    World& world() const { return world_; }

private:
    World& world_;
};

// The world's clock. Times are kept in double and read as float.
struct TimeState {
    // Timed waits count as over this close to their moment: frame times are sums of float steps,
    // and a wait of 0.1 s at 50 frames a second must end on the fifth frame.
    static constexpr double kEpsilon = 1e-5;

    double time = 0.0;
    double unscaledTime = 0.0;
    double fixedTime = 0.0;
    double realtimeSinceStartup = 0.0;
    double levelLoadTime = 0.0;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1.0f;
    float maximumDeltaTime = 1.0f / 3.0f;
    double accumulator = 0.0;
    std::int64_t frameCount = 0;
    std::int64_t fixedStepCount = 0;
    bool inFixedStep = false;
};

// A loaded scene: its roots in order.
struct SceneInfo {
    int handle = 0;
    std::string name;
    std::string path;
    std::vector<GameObject*> roots;
};

// Owns every object and runs the frame. One world is current at a time; the static facades (Time,
// Random, Application, GameObject::Find) read it.
class World {
public:
    explicit World(std::uint64_t seed = 0);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The current world (the last made current, or the last created). Never null inside a frame.
    static World* Current();
    void MakeCurrent();

    ComponentTypeResolver TypeResolver() const { return typeResolver_; }
    // Counts the components added to and removed from this world's objects: whoever caches
    // something about objects' components compares it first, then each object's own count.
    std::uint64_t ComponentChanges() const { return componentChanges_; }
    void SetTypeResolver(ComponentTypeResolver resolver) { typeResolver_ = resolver; }

    // Runs one frame of `dt` seconds of real time (see the frame's order in the docs).
    void Step(float dt);

    // --- time ---
    TimeState& Clock() { return time_; }
    const TimeState& Clock() const { return time_; }

    // --- objects ---
    GameObject* CreateGameObject(std::string name, int sceneHandle = -2);
    // An object held as a template: never awake, never found, in no scene.
    GameObject* CreatePrototype(std::string name);
    // Passes over `count` instance ids, as if that many objects had been made: a template that
    // holds another by reference passes over the ids a copy of it would have taken, so the ids
    // (and the names made from them) of everything made later don't depend on how templates hold
    // one another.
    void SkipObjectIds(std::uint64_t count) { nextObjectId_ += count; }
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects_; }
    void Destroy(Object* object, float delaySeconds = 0.0f);
    // Builds many objects as one: components added inside get Awake/OnEnable together when the
    // outermost batch ends, after their fields were set.
    void BeginBatch();
    void EndBatch();
    bool InBatch() const { return batchDepth_ > 0; }

    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& go : objects_) {
            if (!Findable(*go, includeInactive)) continue;
            if (T* t = go->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& go : objects_) {
            if (Findable(*go, includeInactive)) go->GetComponents(out);
        }
        return out;
    }

    // --- scenes ---
    int CreateScene(std::string name, std::string path = {});
    SceneInfo* SceneData(int handle);
    SceneInfo* SceneByName(std::string_view name);
    const std::vector<SceneInfo>& Scenes() const { return scenes_; }
    int ActiveScene() const { return activeScene_; }
    void SetActiveScene(int handle) { activeScene_ = handle; }
    // Destroys the scene's objects now (memory in the sweep) and forgets the scene.
    void UnloadScene(int handle);
    void MoveToScene(GameObject& root, int sceneHandle);
    static constexpr int kDontDestroyOnLoadScene = -1;
    void ResetLevelTime() { time_.levelLoadTime = time_.time; }

    // --- systems ---
    template <class T>
    T& System() {
        auto it = systems_.find(typeid(T));
        if (it != systems_.end()) return static_cast<T&>(*it->second);
        auto system = std::make_unique<T>(*this);
        T& ref = *system;
        AddSystem(typeid(T), std::move(system));
        return ref;
    }
    template <class T>
    T* FindSystem() const {
        auto it = systems_.find(typeid(T));
        return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // State the world keeps for code that reads like process-wide statics (singletons' Instance,
    // static notices, layer names): one T per key, made on first use, gone with the world. A key
    // always names the same T; engine/core/world_local.h wraps the common shapes.
    template <class T>
    T& Local(const void* key) {
        std::shared_ptr<void>& slot = locals_[key];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

    // Runs the destruction sweep now (scene loads do, so the old scene is gone before the new
    // one wakes up). Safe to call from anywhere but inside the sweep itself.
    void Sweep();

    // Runs `action` at the end of this frame, after the destruction sweep (scene loads).
    void AtEndOfFrame(std::function<void()> action) { endOfFrame_.push_back(std::move(action)); }

    // --- application ---
    RandomGenerator& Rng() { return random_; }
    void RequestQuit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }
    // Tells every behaviour the application quits, then raises Quitting. Once.
    void Quit();
    Event<>& Quitting() { return quitting_; }
    bool Focused() const { return focused_; }
    void SetFocused(bool focused);
    bool IsEditor() const { return isEditor_; }
    void SetIsEditor(bool isEditor) { isEditor_ = isEditor; }

    // Runs a callback, turning an escaping exception into a logged error.
    template <class F>
    static void Guarded(const Object* context, F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            LogCallbackError(e, context);
        }
    }

    // --- used by GameObject, Behaviour and the routine scheduler ---
    void OnActivated(Behaviour& b);
    void OnDeactivated(Behaviour& b);
    void RegisterComponent(Component& c, std::type_index type);
    void Adopt(std::unique_ptr<GameObject> object, int sceneHandle);
    void SetRoot(GameObject& go, bool isRoot);
    class RoutineScheduler& Routines() {
        return *routines_;
    }
    void AddInvoke(Behaviour& owner, Behaviour::InvokeKey key, std::function<void()> call,
                   float seconds, float repeat);
    void CancelInvokes(const Behaviour& owner, const Behaviour::InvokeKey* key);
    bool HasInvoke(const Behaviour& owner, const Behaviour::InvokeKey* key) const;
    void Awaken(Component& c);
    void QueueAwake(Component& c) { batchQueue_.push_back(c.Handle()); }

private:
    friend class GameObject;  // counts its component changes
    static void LogCallbackError(const std::exception& e, const Object* context);
    static bool Findable(const GameObject& go, bool includeInactive) {
        return go.Alive() && !go.IsPrototype() && (includeInactive || go.ActiveInHierarchy());
    }
    void AddSystem(std::type_index type, std::unique_ptr<WorldSystem> system);
    void ForEachSystem(const std::function<void(WorldSystem&)>& call);
    void RunStarts();
    void RunPhase(int phase);
    void RunInvokes();
    void RunDelayedDestroys();
    void MarkDestroyed(Component& c);
    void MarkDestroyed(GameObject& go);
    void MarkBranch(GameObject& go);
    void ForEachBehaviour(const std::function<void(Behaviour&)>& f);

    TimeState time_;
    RandomGenerator random_;
    ComponentTypeResolver typeResolver_;
    std::uint64_t componentChanges_ = 0;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Behaviour*> pendingStarts_;
    std::vector<Behaviour*> startsScratch_;          // the list RunStarts walks
    std::array<std::vector<Behaviour*>, 4> phases_;  // FixedUpdate, Update, LateUpdate, OnGUI
    std::vector<Behaviour*> scratch_;
    struct Doomed {
        Object* object;
        GameObject* gameObject;  // set when the whole object goes
    };
    std::vector<Doomed> destroyed_;  // marked this frame, swept at its end
    World* previous_ = nullptr;
    struct DelayedDestroy {
        Ref<Object> target;
        double due;
    };
    std::vector<DelayedDestroy> delayedDestroys_;
    struct InvokeEntry {
        Ref<Behaviour> owner;
        Behaviour::InvokeKey key;
        std::function<void()> call;
        double due;
        float repeat;
        std::int64_t queuedFrame;
        bool cancelled = false;
    };
    std::vector<InvokeEntry> invokes_;
    std::vector<std::shared_ptr<ObjectHandle>> batchQueue_;
    int batchDepth_ = 0;
    std::uint64_t nextObjectId_ = 0;  // the instance ids of what this world owns
    std::vector<SceneInfo> scenes_;
    int activeScene_ = 0;
    int nextSceneHandle_ = 1;
    std::unordered_map<std::type_index, std::unique_ptr<WorldSystem>> systems_;
    std::shared_ptr<const std::vector<WorldSystem*>> systemList_ =
        std::make_shared<std::vector<WorldSystem*>>();
    std::vector<std::function<void()>> endOfFrame_;
    std::unordered_map<const void*, std::shared_ptr<void>> locals_;
    std::unique_ptr<class RoutineScheduler> routines_;
    Event<> quitting_;
    bool quitRequested_ = false;
    bool quitDone_ = false;
    bool focused_ = true;
    bool isEditor_ = false;
    bool sweeping_ = false;
};

// Searches of the current world; inactive objects only with includeInactive.
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    return World::Current()->FindObjectOfType<T>(includeInactive);
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return World::Current()->FindObjectsOfType<T>(includeInactive);
}

// The current world's clock. Inside FixedUpdate and contact callbacks Time() and DeltaTime() are
// the physics clock and step.
struct Time {
    static float CurrentTime();
    static float DeltaTime();
    static float UnscaledTime();
    static float UnscaledDeltaTime();
    static float FixedTime();
    static float FixedDeltaTime();
    // The real time one physics step stands for: fixedDeltaTime over the time scale (in slow
    // motion a step covers more real time); fixedDeltaTime while the time scale is 0.
    static float FixedUnscaledDeltaTime();
    // Clamped to [kMinFixedDeltaTime, kMaxFixedDeltaTime]; NaN leaves the step as it was. Below
    // the floor a frame would run thousands of physics steps, above the ceiling (or at infinity)
    // physics would all but never step.
    static void SetFixedDeltaTime(float seconds);
    static constexpr float kMinFixedDeltaTime = 1e-4f;
    static constexpr float kMaxFixedDeltaTime = 1.0f;
    static float TimeScale();
    static void SetTimeScale(float scale);
    static float MaximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
    static int FrameCount();
    static float TimeSinceLevelLoad();
    static float RealtimeSinceStartup();
    static bool InFixedTimeStep();
};

// The application around the current world.
struct Application {
    static void Quit();
    static bool IsFocused();
    static bool IsEditor();
    static bool IsPlaying() { return true; }
    static Event<>& Quitting();
};

}  // namespace engine
