#pragma once

#include <type_traits>
#include <utility>

#include "engine/core/event.h"
#include "engine/core/world.h"

namespace engine {

namespace detail {
// The world an object lives in, else the current one (an asset, or no object at all).
inline World* WorldOf(const Object* object) {
    if (const auto* c = dynamic_cast<const Component*>(object)) return &c->world();
    if (const auto* go = dynamic_cast<const GameObject*>(object)) return &go->world();
    return World::Current();
}
}  // namespace detail

// A static singleton reference (`static WorldInstance<X> Instance;`) that reads like a Ref<X> but
// keeps its target in the current world: two worlds, or a world and the next one, never see each
// other's instance. Assigning stores into the world of the object assigned.
template <class T>
class WorldInstance {
public:
    WorldInstance() = default;
    WorldInstance(const WorldInstance&) = delete;
    WorldInstance& operator=(const WorldInstance&) = delete;

    // This key's reference in `world`.
    Ref<T>& In(World& world) const { return world.template Local<Ref<T>>(this); }

    T* Get() const {
        World* world = World::Current();
        return world ? In(*world).Get() : nullptr;
    }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return Current().operator->(); }
    T& operator*() const { return *Current(); }
    bool operator==(const T* other) const { return Get() == other; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

    WorldInstance& operator=(T* value) {
        World* world = value ? detail::WorldOf(value) : World::Current();
        if (world) In(*world) = value;
        return *this;
    }
    void Reset() { *this = nullptr; }

private:
    const Ref<T>& Current() const {
        static const Ref<T> none;  // reaching through it says the reference is not set
        World* world = World::Current();
        return world ? In(*world) : none;
    }
};

// A static notice (`static WorldEvent<> OnSomething;`) with Event's interface whose subscribers
// belong to a world: a subscription on behalf of an object goes to that object's world, the rest
// to the current world. Without any world, one detached event stands in.
template <class... Args>
class WorldEvent {
public:
    using Handler = typename Event<Args...>::Handler;

    WorldEvent() = default;
    WorldEvent(const WorldEvent&) = delete;
    WorldEvent& operator=(const WorldEvent&) = delete;

    // This notice in `world`.
    Event<Args...>& In(World& world) const { return world.template Local<Event<Args...>>(this); }

    SubscriptionId Subscribe(Handler handler) { return Here().Subscribe(std::move(handler)); }
    SubscriptionId Subscribe(const Object* owner, Handler handler) {
        return Of(owner).Subscribe(owner, std::move(handler));
    }
    template <class T, class R, class... P>
    SubscriptionId Subscribe(T* owner, R (T::*method)(P...)) {
        return Of(owner).Subscribe(owner, method);
    }
    void Unsubscribe(SubscriptionId id) { Here().Unsubscribe(id); }
    void UnsubscribeAll(const Object* owner) { Of(owner).UnsubscribeAll(owner); }
    void Clear() { Here().Clear(); }
    int Count() const { return Here().Count(); }
    bool HasSubscribers() const { return Here().HasSubscribers(); }
    void Invoke(Args... args) { Here().Invoke(args...); }
    void operator()(Args... args) { Invoke(args...); }

private:
    Event<Args...>& Here() const {
        World* world = World::Current();
        return world ? In(*world) : detached_;
    }
    Event<Args...>& Of(const Object* owner) const {
        World* world = owner ? detail::WorldOf(owner) : World::Current();
        return world ? In(*world) : detached_;
    }

    mutable Event<Args...> detached_;
};

}  // namespace engine
