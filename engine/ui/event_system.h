#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/scratch_pool.h"
#include "engine/core/world_local.h"
#include "engine/math/math.h"

namespace engine {

class BaseRaycaster;
class Camera;

// One thing a pointer ray met: the object, the raycaster that found it and where.
//
// Results are ordered nearest first; at equal distance the higher sorting order, then the one
// drawn later (higher depth) comes first. Graphic raycasters give every hit on a canvas the
// distance of the canvas's plane, so within a canvas the one drawn on top wins however the
// floats of coplanar graphics round.
struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<BaseRaycaster> module;
    float distance = 0.0f;
    int index = 0;         // order in which the raycasters reported it
    int depth = 0;         // draw order within its canvas, later is on top
    int sortingOrder = 0;  // the canvas's sorting order (0 for physics hits)
    Vector3 worldPosition;
    Vector3 worldNormal;
    Vector2 screenPosition;

    GameObject* Object() const { return gameObject.Get(); }
    bool IsValid() const { return gameObject && module; }
    void Clear() { *this = RaycastResult{}; }
};

// The state of one pointer, passed to every handler: where it points, what it hit, what it
// pressed and drags. An Object so that designer event lists can pass it on.
class PointerEventData final : public Object {
public:
    Vector2 position;
    Vector2 scrollDelta;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Ref<GameObject> pointerEnter;          // the object hovered
    Ref<GameObject> pointerPress;          // the click handler of the current press
    Ref<GameObject> pointerDrag;           // the drag handler of the current press
    std::vector<Ref<GameObject>> hovered;  // the hovered object and its ancestors that got enter

    // The cameras of the raycasters behind the current and the press raycast (null without).
    Camera* EnterEventCamera() const;
    Camera* PressEventCamera() const;
};

// --- handler interfaces: a component implementing one receives that event -----------------

struct IEventSystemHandler {
    virtual ~IEventSystemHandler() = default;
};
struct IPointerEnterHandler : IEventSystemHandler {
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};
struct IPointerExitHandler : IEventSystemHandler {
    virtual void OnPointerExit(PointerEventData& data) = 0;
};
struct IPointerDownHandler : IEventSystemHandler {
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
struct IPointerUpHandler : IEventSystemHandler {
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
struct IPointerClickHandler : IEventSystemHandler {
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
struct IBeginDragHandler : IEventSystemHandler {
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
struct IDragHandler : IEventSystemHandler {
    virtual void OnDrag(PointerEventData& data) = 0;
};
struct IEndDragHandler : IEventSystemHandler {
    virtual void OnEndDrag(PointerEventData& data) = 0;
};
struct IScrollHandler : IEventSystemHandler {
    virtual void OnScroll(PointerEventData& data) = 0;
};

// Sending events to objects. A component takes part while it is alive and, for a behaviour,
// active and enabled; handlers may destroy things while an event is delivered.
namespace ExecuteEvents {

namespace detail {
bool Takes(const Component& component);
// A list reused by the searches, which call no handler and so never nest.
std::vector<Component*>& SearchScratch();
// The components an Execute calls: a handler may execute events of its own, so each nesting
// borrows its own list.
struct ExecuteList : ScratchPool<Component*>::Lease {
    ExecuteList() : Lease(ThreadScratch<Component*>()) {}
};
}  // namespace detail

// Whether the object has a component that handles H.
template <class H>
bool CanHandle(const GameObject& go) {
    if (!go.Alive() || !go.ActiveInHierarchy()) return false;
    std::vector<Component*>& components = detail::SearchScratch();
    components.clear();
    go.GetComponents(components);
    for (Component* c : components) {
        if (dynamic_cast<H*>(c) && detail::Takes(*c)) return true;
    }
    return false;
}

// The object itself or its nearest ancestor that handles H, else null.
template <class H>
GameObject* GetEventHandler(GameObject* go) {
    for (Transform* t = go ? &go->transform() : nullptr; t; t = t->Parent()) {
        if (CanHandle<H>(t->gameObject())) return &t->gameObject();
    }
    return nullptr;
}

// Calls `handler` on every component of the object that handles H; whether any did.
template <class H>
bool Execute(GameObject* go, PointerEventData& data, void (H::*handler)(PointerEventData&)) {
    if (!go || !go->Alive() || !go->ActiveInHierarchy()) return false;
    bool any = false;
    detail::ExecuteList handlers;
    go->GetComponents(*handlers);
    for (Component* c : *handlers) {
        H* h = dynamic_cast<H*>(c);
        if (!h || !detail::Takes(*c)) continue;
        any = true;
        World::Guarded(c, [&] { (h->*handler)(data); });
    }
    return any;
}

// Execute on the nearest object up the hierarchy that handles H; that object, or null.
template <class H>
GameObject* ExecuteHierarchy(GameObject* go, PointerEventData& data,
                             void (H::*handler)(PointerEventData&)) {
    GameObject* target = GetEventHandler<H>(go);
    if (target) Execute(target, data, handler);
    return target;
}

}  // namespace ExecuteEvents

// --- raycasters and input modules ----------------------------------------------------------

// Something that turns a pointer position into hits. Enabled raycasters of a world are asked in
// the order they were enabled.
class BaseRaycaster : public Behaviour {
public:
    // Appends what the pointer meets; `data.position` is in the event camera's pixels.
    virtual void Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) = 0;
    // The camera whose view the pointer position is in; null when there is none.
    virtual Camera* EventCamera() const = 0;

    void OnEnable() override;
    void OnDisable() override;

    // The current world's enabled raycasters.
    static const std::vector<Ref<BaseRaycaster>>& All();

protected:
    BaseRaycaster() = default;
};

class EventSystem;

// Turns a device into UI events. The event system runs one module at a time: the current one
// while it stays active and enabled, else the first active and enabled module on its object.
class BaseInputModule : public Behaviour {
public:
    // One frame of input for the event system.
    virtual void Process() {}
    virtual void ActivateModule() {}
    virtual void DeactivateModule() {}

    // The event system on this object, else the current one.
    EventSystem* eventSystem() const;

    // The first valid result (results are sorted), else an empty one.
    static RaycastResult FindFirstRaycast(const std::vector<RaycastResult>& results);

    // Sends exit to what the pointer left and enter to what it reached: to the objects from the
    // old (new) target up to, not including, the ancestor both share.
    static void HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnterTarget);

protected:
    BaseInputModule() = default;
    std::vector<RaycastResult> m_RaycastResultCache;
};

// The hub of the UI: it holds the raycasters' answers together and runs the current input
// module once a frame. It runs early (execution order -80), after the input bridge has read the
// controllers and before the components that read what the pointer hit.
class EventSystem final : public Behaviour {
public:
    // The current world's event system (the first one enabled), or null.
    static EventSystem* Current();

    BaseInputModule* CurrentInputModule() const { return currentModule_.Get(); }
    // Chooses the module to run (see BaseInputModule).
    void UpdateModules();

    // Asks every enabled raycaster and sorts the hits (see RaycastResult).
    void RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) const;
    static bool RaycastComparer(const RaycastResult& a, const RaycastResult& b);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    static WorldInstance<EventSystem> current_;
    Ref<BaseInputModule> currentModule_;
    std::vector<BaseInputModule*> modules_;
    mutable std::vector<Ref<BaseRaycaster>> raycasters_;  // reused every frame
};

}  // namespace engine
