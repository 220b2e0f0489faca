#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/value.h"

namespace engine {

// One listener bound in scene data: an operation of a target object, called with a constant
// argument or with the list's own arguments.
struct PersistentCall {
    Ref<Object> target;
    std::string targetType;  // the component type on the target object, "" for the object
    std::string operation;
    Value argument;
    bool passArguments = false;  // call with the list's arguments instead of `argument`
    std::function<void(Object& target, std::span<const Value> args)> call;  // bound by the loader
};

// A designer-bound list of listeners: those named in scene data, called first, in order, and
// those added in code. Copies (by Instantiate) keep the data-bound ones only.
template <class... Args>
class EventList {
public:
    EventList() = default;
    EventList(const EventList& other) : persistent_(other.persistent_) {}
    EventList& operator=(const EventList& other) {
        persistent_ = other.persistent_;
        return *this;
    }

    SubscriptionId AddListener(std::function<void(Args...)> listener) {
        return runtime_.Subscribe(std::move(listener));
    }
    SubscriptionId AddListener(const Object* owner, std::function<void(Args...)> listener) {
        return runtime_.Subscribe(owner, std::move(listener));
    }
    void RemoveListener(SubscriptionId id) { runtime_.Unsubscribe(id); }
    // Removes the listeners added in code; the data-bound ones stay.
    void RemoveAllListeners() { runtime_.Clear(); }

    void Invoke(Args... args) {
        if (!persistent_.empty()) {
            const Value values[] = {ToValue(args)..., Value()};
            const std::span<const Value> passed(values, sizeof...(Args));
            for (std::size_t i = 0; i < persistent_.size(); ++i) {
                PersistentCall& p = persistent_[i];
                Object* target = p.target.Get();
                if (!target || !p.call) continue;
                if (p.passArguments) {
                    p.call(*target, passed);
                } else {
                    p.call(*target, std::span<const Value>(&p.argument, 1));
                }
            }
        }
        runtime_.Invoke(args...);
    }

    int GetPersistentEventCount() const { return static_cast<int>(persistent_.size()); }
    std::vector<PersistentCall>& PersistentCalls() { return persistent_; }
    const std::vector<PersistentCall>& PersistentCalls() const { return persistent_; }
    int ListenerCount() const { return runtime_.Count(); }

private:
    std::vector<PersistentCall> persistent_;
    Event<Args...> runtime_;
};

}  // namespace engine
