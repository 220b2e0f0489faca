#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <typeindex>

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace engine {

class Collider;
class Collision;

// The frame callbacks a behaviour type actually overrides; the world only keeps a behaviour in
// the lists of the phases it takes part in.
enum BehaviourCallbacks : std::uint32_t {
    kCallsFixedUpdate = 1u << 0,
    kCallsUpdate = 1u << 1,
    kCallsLateUpdate = 1u << 2,
    kCallsOnGUI = 1u << 3,
};

// A component with an enabled flag and the engine's callbacks. Components that only hold data
// derive from Component; everything that reacts to the frame derives from here.
class Behaviour : public Component {
public:
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, alive and on an object that is active in the hierarchy.
    bool IsActiveAndEnabled() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionStay(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}
    virtual void OnAnimatorIK(int /*layerIndex*/) {}
    virtual void OnGUI() {}
    virtual void OnApplicationQuit() {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}

    // Runs the routine up to its first wait, then leaves it to the world. Refused (with a log
    // line) on an object that is not active.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& routine);
    void StopAllRoutines();

    // Calls `method` on this behaviour after `seconds` of game time; repeating every `repeat`
    // seconds after that when repeat > 0. Bound to this behaviour: cancelled when it is destroyed.
    template <class T>
    void Invoke(void (T::*method)(), float seconds) {
        InvokeImpl(
            MethodKey(method), [this, method] { (static_cast<T*>(this)->*method)(); }, seconds,
            -1.0f);
    }
    template <class T>
    void InvokeRepeating(void (T::*method)(), float seconds, float repeat) {
        InvokeImpl(
            MethodKey(method), [this, method] { (static_cast<T*>(this)->*method)(); }, seconds,
            repeat);
    }
    template <class T>
    void CancelInvoke(void (T::*method)()) {
        CancelInvokeImpl(MethodKey(method), false);
    }
    void CancelInvoke() { CancelInvokeImpl({}, true); }
    template <class T>
    bool IsInvoking(void (T::*method)()) const {
        return IsInvokingImpl(MethodKey(method), false);
    }
    bool IsInvoking() const { return IsInvokingImpl({}, true); }

    std::uint32_t Callbacks() const { return callbacks_; }

    // Identifies a member function for CancelInvoke.
    struct InvokeKey {
        std::type_index type = typeid(void);
        std::array<unsigned char, 2 * sizeof(void*)> bytes{};
        bool operator==(const InvokeKey&) const = default;
    };

protected:
    Behaviour() = default;

private:
    friend class World;
    friend class GameObject;
    template <class M>
    static InvokeKey MethodKey(M method) {
        static_assert(sizeof(M) <= 2 * sizeof(void*));
        InvokeKey key{typeid(M), {}};
        std::memcpy(key.bytes.data(), &method, sizeof(M));
        return key;
    }
    void InvokeImpl(InvokeKey key, std::function<void()> call, float seconds, float repeat);
    void CancelInvokeImpl(const InvokeKey& key, bool all);
    bool IsInvokingImpl(const InvokeKey& key, bool all) const;

    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool onEnableCalled_ = false;  // OnEnable ran and OnDisable has not since
    bool startPending_ = false;
    bool destroyCalled_ = false;
    std::uint32_t callbacks_ = 0;
};

// Which frame callbacks T overrides, decided from the declared types of its members.
template <class T>
constexpr std::uint32_t CallbacksOf() {
    std::uint32_t mask = 0;
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        if (!std::is_same_v<decltype(&T::FixedUpdate), void (Behaviour::*)()>)
            mask |= kCallsFixedUpdate;
        if (!std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>) mask |= kCallsUpdate;
        if (!std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>)
            mask |= kCallsLateUpdate;
        if (!std::is_same_v<decltype(&T::OnGUI), void (Behaviour::*)()>) mask |= kCallsOnGUI;
    }
    return mask;
}

}  // namespace engine
