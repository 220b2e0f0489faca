#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace engine {

class Object;

// The error raised when code reaches through a reference whose target is gone. The world catches
// it around every callback and logs it, so one faulty component never takes the frame down.
class MissingReferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Shared between an object and every Ref to it: the object clears `target` the moment it is
// destroyed, so references turn absent at once while the memory lives on until the sweep.
struct ObjectHandle {
    Object* target = nullptr;
};

// Base of everything the world owns and references can point at.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& Name() const { return name_; }
    virtual void SetName(std::string name) { name_ = std::move(name); }
    // Unique within the world that owns the object, numbered from 1 in creation order, so a
    // run repeats its ids (and the names made from them) however many worlds came before.
    std::uint64_t InstanceId() const { return id_; }

    // True until Destroy is called (or the object's scene is unloaded).
    bool Alive() const { return handle_->target != nullptr; }

    const std::shared_ptr<ObjectHandle>& Handle() const { return handle_; }

    // Marks the object destroyed: absent at once for lookups, references and callbacks; its
    // OnDisable/OnDestroy and its memory follow in the end-of-frame sweep. With a delay, the same
    // happens that many seconds of game time later.
    static void Destroy(Object* object, float delaySeconds = 0.0f);
    static void Destroy(Object& object, float delaySeconds = 0.0f) {
        Destroy(&object, delaySeconds);
    }
    // Keeps a root object (and its hierarchy) across single scene loads.
    static void DontDestroyOnLoad(Object* object);

protected:
    // Called once when Destroy takes effect (the handle is already cleared).
    virtual void OnMarkedDestroyed() {}
    friend class World;
    void ClearHandle() { handle_->target = nullptr; }

private:
    std::string name_;
    std::uint64_t id_;
    std::shared_ptr<ObjectHandle> handle_;
};

// A weak, checked reference to an engine object. It reads as absent from the moment its target is
// destroyed; reaching through an absent reference throws MissingReferenceError, never undefined
// behaviour.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : ptr_(object) {
        if (object) handle_ = static_cast<const Object*>(object)->Handle();
    }
    Ref(T& object) : Ref(&object) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : handle_(other.handle_), ptr_(other.ptr_) {}

    // The target, or nullptr when absent.
    T* Get() const { return handle_ && handle_->target ? ptr_ : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }

    // Ref was set to something that has since been destroyed (as opposed to never set).
    bool WasDestroyed() const { return handle_ && !handle_->target; }
    void Reset() {
        handle_.reset();
        ptr_ = nullptr;
    }

    template <class U>
    bool operator==(const Ref<U>& other) const {
        return static_cast<const void*>(Get()) == static_cast<const void*>(other.Get());
    }
    bool operator==(const T* other) const { return Get() == other; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

    // Downcast; absent when the target is not a U.
    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(Get()));
    }

private:
    template <class U>
    friend class Ref;
    T& Checked() const {
        T* p = Get();
        if (!p) {
            throw MissingReferenceError(handle_ ? "the object of this reference has been destroyed"
                                                : "the reference is not set to an object");
        }
        return *p;
    }
    std::shared_ptr<ObjectHandle> handle_;
    T* ptr_ = nullptr;
};

template <class T>
Ref(T*) -> Ref<T>;

}  // namespace engine
