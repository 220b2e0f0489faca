/*
 * Keeps the lists of enabled animators and rigs and runs the animation phase in three passes:
 * poses, rigs, then events. Events come last, so their receivers see the finished pose of all
 * objects.
 */
#include "engine/animation/animation_system.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/animation/rig.h"

namespace engine {

namespace {

template <class T>
void AddOnce(std::vector<Ref<T>>& list, T& item) {
    for (const auto& r : list) {
        if (r.Get() == &item) return;
    }
    list.emplace_back(&item);
}

// Also drops references whose object is gone, so the list doesn't collect dead entries.
template <class T>
void RemoveFrom(std::vector<Ref<T>>& list, const T& item) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const Ref<T>& r) { return !r || r.Get() == &item; }),
               list.end());
}

}  // namespace

void AnimationSystem::Add(Animator& animator) {
    AddOnce(animators_, animator);
}
void AnimationSystem::Remove(Animator& animator) {
    RemoveFrom(animators_, animator);
}
void AnimationSystem::Add(RigBuilder& rig) {
    AddOnce(rigs_, rig);
}
void AnimationSystem::Remove(RigBuilder& rig) {
    RemoveFrom(rigs_, rig);
}

void AnimationSystem::OnAnimate() {
    const float dt = world().Clock().deltaTime;
    animatorWalk_.assign(animators_.begin(), animators_.end());
    rigWalk_.assign(rigs_.begin(), rigs_.end());
    for (const auto& ref : animatorWalk_) {
        Animator* a = ref.Get();
        if (a && a->IsActiveAndEnabled()) World::Guarded(a, [&] { a->Animate(dt); });
    }
    for (const auto& ref : rigWalk_) {
        RigBuilder* r = ref.Get();
        if (r && r->Runs()) World::Guarded(r, [&] { r->Evaluate(); });
    }
    // Enabled state isn't checked here: an animator switched off during the earlier passes still
    // sends the events it has gathered.
    for (const auto& ref : animatorWalk_) {
        Animator* a = ref.Get();
        if (a) World::Guarded(a, [&] { a->FireEvents(); });
    }
    // Clearing drops the references but keeps the capacity for the next frame.
    animatorWalk_.clear();
    rigWalk_.clear();
}

}  // namespace engine
