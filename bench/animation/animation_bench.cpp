// The animation phase's cost: N copies of the content's humanoid (22 bones, a 1D blend tree on
// "ForwardVelocity" over idle, walk and run, an additive second layer, the IK pass with both hand
// goals and the look-at set by a behaviour) evaluated in one frame. Items are animators, so the
// reported rate gives the cost per animator; compare it across N to see whether it grows
// linearly.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/animation/animation_system.h"
#include "engine/animation/animator.h"
#include "engine/core/world.h"
#include "engine/scene/content.h"
#include "engine/scene/instantiate.h"

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 72.0f;

// Holds both hands on points in front of the chest and looks ahead.
class ReachForward final : public Behaviour {
public:
    void OnAnimatorIK(int) override {
        Animator* a = GetComponent<Animator>();
        const Vector3 base = transform().Position();
        a->SetIKPositionWeight(AvatarIKGoal::LeftHand, 1.0f);
        a->SetIKPosition(AvatarIKGoal::LeftHand, base + Vector3{-0.2f, 1.25f, 0.35f});
        a->SetIKPositionWeight(AvatarIKGoal::RightHand, 1.0f);
        a->SetIKPosition(AvatarIKGoal::RightHand, base + Vector3{0.2f, 1.25f, 0.35f});
        a->SetLookAtWeight(1.0f, 0.3f, 1.0f, 0.0f, 0.5f);
        a->SetLookAtPosition(base + Vector3{1.0f, 1.6f, 3.0f});
    }
};

struct Crowd {
    std::unique_ptr<World> world = std::make_unique<World>(1);
    explicit Crowd(int count) {
        world->MakeCurrent();
        GameObject* prototype = Content::Of(*world).FindTemplate("HumanoidSkeleton");
        for (int i = 0; i < count; ++i) {
            GameObject* go = Instantiate(
                *prototype,
                {static_cast<float>(i % 16) * 1.5f, 0, static_cast<float>(i / 16) * 1.5f},
                Quaternion::identity, nullptr);
            go->AddComponent<ReachForward>();
            // Spread the crowd over the blend so every child clip is sampled somewhere.
            go->GetComponent<Animator>()->SetFloat("ForwardVelocity",
                                                   static_cast<float>(i % 5) * 0.25f);
        }
        world->Step(kFrame);  // binds every animator; not what is measured
    }
};

void BM_AnimateHumanoids(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Crowd crowd(count);
    AnimationSystem& animation = AnimationSystem::Of(*crowd.world);
    for (auto _ : state) animation.OnAnimate();
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["animators"] = static_cast<double>(animation.AnimatorCount());
}
BENCHMARK(BM_AnimateHumanoids)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);

}  // namespace
