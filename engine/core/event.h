#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/object.h"

namespace engine {

// Identifies one subscription, for Unsubscribe. Zero is never issued.
using SubscriptionId = std::uint64_t;

// A multicast notice. Subscriptions made on behalf of an object end by themselves when that object
// is destroyed. Subscribing or unsubscribing from inside a dispatch is safe: new subscribers are
// called from the next dispatch on, removed ones are not called again.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    SubscriptionId Subscribe(Handler handler) { return Add(std::move(handler), nullptr); }

    // Ends when `owner` is destroyed.
    SubscriptionId Subscribe(const Object* owner, Handler handler) {
        return Add(std::move(handler), owner ? owner->Handle() : nullptr);
    }

    // Calls a member function of an engine object; ends with that object.
    template <class T, class R, class... P>
    SubscriptionId Subscribe(T* owner, R (T::*method)(P...)) {
        return Add([owner, method](Args... args) { (owner->*method)(args...); },
                   static_cast<const Object*>(owner)->Handle());
    }

    void Unsubscribe(SubscriptionId id) {
        for (auto& entry : entries_) {
            if (entry->id == id) entry->removed = true;
        }
        Compact();
    }

    // Removes every subscription made on behalf of `owner`.
    void UnsubscribeAll(const Object* owner) {
        for (auto& entry : entries_) {
            if (entry->owner && entry->owner == owner->Handle()) entry->removed = true;
        }
        Compact();
    }

    void Clear() {
        for (auto& entry : entries_) entry->removed = true;
        Compact();
    }

    // Live subscriptions (those whose owner is gone no longer count).
    int Count() const {
        int n = 0;
        for (const auto& entry : entries_) n += entry->Live() ? 1 : 0;
        return n;
    }
    bool HasSubscribers() const { return Count() > 0; }

    void Invoke(Args... args) {
        ++depth_;
        struct DepthGuard {
            Event* event;
            ~DepthGuard() {
                --event->depth_;
                event->Compact();
            }
        } guard{this};
        const std::size_t count = entries_.size();  // those added during dispatch wait a turn
        for (std::size_t i = 0; i < count; ++i) {
            Entry* entry = entries_[i].get();
            if (!entry->Live()) continue;
            entry->handler(args...);
        }
    }
    void operator()(Args... args) { Invoke(args...); }

private:
    struct Entry {
        SubscriptionId id;
        Handler handler;
        std::shared_ptr<ObjectHandle> owner;
        bool removed = false;
        bool Live() const { return !removed && (!owner || owner->target); }
    };

    SubscriptionId Add(Handler handler, std::shared_ptr<ObjectHandle> owner) {
        auto entry = std::make_unique<Entry>();
        entry->id = ++nextId_;
        entry->handler = std::move(handler);
        entry->owner = std::move(owner);
        entries_.push_back(std::move(entry));
        return nextId_;
    }

    void Compact() {
        if (depth_ > 0) return;
        std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return !e->Live(); });
    }

    std::vector<std::unique_ptr<Entry>> entries_;
    SubscriptionId nextId_ = 0;
    int depth_ = 0;
};

}  // namespace engine
