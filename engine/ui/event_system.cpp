/*
 * Keeps, for each world, the list of enabled raycasters and the current event system, and turns
 * both into sorted pointer hits and enter or exit events. Raycasters join the list when enabled
 * and leave it when disabled; RaycastAll asks them and sorts what they append. Each frame only the
 * current event system picks an input module and lets it process. HandlePointerExitAndEnter keeps
 * its state in the event data, so the same data must be passed from call to call.
 */
#include "engine/ui/event_system.h"

#include <algorithm>
#include <memory>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/scene/type_registry.h"

namespace engine {

namespace {

// The enabled raycasters of a world, in the order they were enabled.
std::vector<Ref<BaseRaycaster>>& Raycasters(World& world) {
    // The address of this static is the key, so its value plays no part.
    static const int key = 0;
    return world.Local<std::vector<Ref<BaseRaycaster>>>(&key);
}

Camera* CameraOf(const RaycastResult& result) {
    BaseRaycaster* module = result.module.Get();
    return module ? module->EventCamera() : nullptr;
}

// Whether `ancestor` is `go` or above it.
bool IsAtOrAbove(const GameObject& ancestor, const GameObject& go) {
    for (const Transform* t = &go.transform(); t; t = t->Parent()) {
        if (&t->gameObject() == &ancestor) return true;
    }
    return false;
}

}  // namespace

bool ExecuteEvents::detail::Takes(const Component& component) {
    // Execute gathers its list before it calls a handler, so a component may have been destroyed
    // by one called earlier.
    if (!component.Alive()) return false;
    const auto* behaviour = dynamic_cast<const Behaviour*>(&component);
    // A component that is no behaviour has no enabled state to ask and takes part while alive.
    return !behaviour || behaviour->IsActiveAndEnabled();
}

std::vector<Component*>& ExecuteEvents::detail::SearchScratch() {
    static std::vector<Component*> scratch;
    return scratch;
}

Camera* PointerEventData::EnterEventCamera() const {
    return CameraOf(pointerCurrentRaycast);
}

Camera* PointerEventData::PressEventCamera() const {
    return CameraOf(pointerPressRaycast);
}

// --- BaseRaycaster ---------------------------------------------------------------------------

void BaseRaycaster::OnEnable() {
    auto& list = Raycasters(world());
    // Entries whose raycaster is gone are dropped here too, so the list doesn't gather empty
    // references.
    std::erase_if(list, [](const Ref<BaseRaycaster>& r) { return !r; });
    list.emplace_back(this);
}

void BaseRaycaster::OnDisable() {
    std::erase_if(Raycasters(world()),
                  [this](const Ref<BaseRaycaster>& r) { return !r || r.Get() == this; });
}

const std::vector<Ref<BaseRaycaster>>& BaseRaycaster::All() {
    // Gives the returned reference something lasting to point at when there is no world.
    static const std::vector<Ref<BaseRaycaster>> none;
    World* world = World::Current();
    return world ? Raycasters(*world) : none;
}

// --- BaseInputModule -------------------------------------------------------------------------

EventSystem* BaseInputModule::eventSystem() const {
    if (auto* own = GetComponent<EventSystem>()) return own;
    return EventSystem::Current();
}

RaycastResult BaseInputModule::FindFirstRaycast(const std::vector<RaycastResult>& results) {
    for (const RaycastResult& r : results) {
        // Looks at the object only, not at the module as IsValid does.
        if (r.gameObject) return r;
    }
    return {};
}

void BaseInputModule::HandlePointerExitAndEnter(PointerEventData& data,
                                                GameObject* newEnterTarget) {
    // Nothing hit now, or nothing was hovered: everything hovered is left.
    if (!newEnterTarget || !data.pointerEnter) {
        // Taken out of the data before handlers run, so one that touches data.hovered can't upset
        // this loop.
        const std::vector<Ref<GameObject>> left = std::move(data.hovered);
        data.hovered.clear();
        for (const Ref<GameObject>& go : left) {
            ExecuteEvents::Execute(go.Get(), data, &IPointerExitHandler::OnPointerExit);
        }
        if (!newEnterTarget) {
            data.pointerEnter = nullptr;
            return;
        }
    }
    if (data.pointerEnter.Get() == newEnterTarget) return;

    // The nearest ancestor the old and the new target share: it and those above it stay.
    GameObject* common = nullptr;
    if (GameObject* old = data.pointerEnter.Get()) {
        // Climbing from the new target, the first object at or above the old one is the nearest
        // shared. From P/Background/A to P/Background/B that is Background: A gets exit, B gets
        // enter. When the new target is itself an ancestor of the old, it is the shared one and
        // gets no second enter.
        for (Transform* t = &newEnterTarget->transform(); t && !common; t = t->Parent()) {
            if (IsAtOrAbove(t->gameObject(), *old)) common = &t->gameObject();
        }
        for (Transform* t = &old->transform(); t; t = t->Parent()) {
            GameObject* go = &t->gameObject();
            if (go == common) break;
            ExecuteEvents::Execute(go, data, &IPointerExitHandler::OnPointerExit);
            std::erase_if(data.hovered,
                          [go](const Ref<GameObject>& h) { return !h || h.Get() == go; });
        }
    }
    // Set between the two walks: exit handlers still see the old target in the data, enter
    // handlers the new one.
    data.pointerEnter = newEnterTarget;
    for (Transform* t = &newEnterTarget->transform(); t; t = t->Parent()) {
        GameObject* go = &t->gameObject();
        if (go == common) break;
        ExecuteEvents::Execute(go, data, &IPointerEnterHandler::OnPointerEnter);
        // Added whether or not a handler took the event. Kept ancestors stay in front: [A,
        // Background, P] becomes [Background, P, B] after a move from A to B.
        data.hovered.emplace_back(go);
    }
}

// --- EventSystem -----------------------------------------------------------------------------

WorldInstance<EventSystem> EventSystem::current_;

EventSystem* EventSystem::Current() {
    if (EventSystem* es = current_.Get(); es && es->IsActiveAndEnabled()) return es;
    return nullptr;
}

void EventSystem::OnEnable() {
    // A current system that is still active keeps its place; one that went inactive is replaced.
    if (!Current()) current_ = this;
}

void EventSystem::OnDisable() {
    // Compares the stored reference, since Current() also tests the enabled state.
    if (current_.Get() != this) return;
    current_.Reset();
    for (EventSystem* other : world().FindObjectsOfType<EventSystem>()) {
        if (other != this && other->IsActiveAndEnabled()) {
            current_ = other;
            break;
        }
    }
}

void EventSystem::UpdateModules() {
    modules_.clear();
    gameObject().GetComponents(modules_);
    BaseInputModule* chosen = currentModule_.Get();
    // The running module is kept even if one before it on the object becomes enabled; it must
    // still be among this object's components.
    if (!chosen || !chosen->IsActiveAndEnabled() ||
        std::find(modules_.begin(), modules_.end(), chosen) == modules_.end()) {
        chosen = nullptr;
        for (BaseInputModule* m : modules_) {
            if (m->IsActiveAndEnabled()) {
                chosen = m;
                break;
            }
        }
    }
    if (chosen == currentModule_.Get()) return;
    // The old module is deactivated while it still reads as current, and the new one is activated
    // once it does.
    if (BaseInputModule* old = currentModule_.Get()) old->DeactivateModule();
    currentModule_ = chosen;
    if (chosen) chosen->ActivateModule();
}

void EventSystem::Update() {
    if (Current() != this) return;
    UpdateModules();
    if (BaseInputModule* module = currentModule_.Get()) module->Process();
}

bool EventSystem::RaycastComparer(const RaycastResult& a, const RaycastResult& b) {
    // Distances are compared exactly, as a tolerance would break the strict ordering std::sort
    // needs. A hit at 1.9 comes before one at 2.0 whatever their sorting orders.
    if (a.distance != b.distance) return a.distance < b.distance;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.index < b.index;
}

void EventSystem::RaycastAll(const PointerEventData& data,
                             std::vector<RaycastResult>& results) const {
    results.clear();
    // A raycaster may enable or disable others while it runs; walk a copy of the list.
    raycasters_ = Raycasters(world());
    for (const Ref<BaseRaycaster>& r : raycasters_) {
        BaseRaycaster* raycaster = r.Get();
        // The copied list may name a raycaster that an earlier one has just disabled. One enabled
        // meanwhile has to wait for the next call.
        if (!raycaster || !raycaster->IsActiveAndEnabled()) continue;
        raycaster->Raycast(data, results);
    }
    // Numbered across all raycasters before sorting: std::sort isn't stable, so this index settles
    // full ties.
    for (std::size_t i = 0; i < results.size(); ++i) results[i].index = static_cast<int>(i);
    std::sort(results.begin(), results.end(), &EventSystem::RaycastComparer);
}

VEXA_COMPONENT(EventSystem, Behaviour) {
    type.ExecutionOrder(-80);
}

VEXA_COMPONENT(BaseInputModule, Behaviour) {}

VEXA_COMPONENT(BaseRaycaster, Behaviour) {}

}  // namespace engine
