#pragma once

// The physics world's filtering: which pairs of colliders may meet at all, by what they are
// (static, kinematic, dynamic, controller; trigger or solid), by the layers' collision matrix and
// by the pairs ignored one by one. Bullet's broadphase and compound children ask it, and so do
// the contacts, the character controllers and the wheels.

#include <array>
#include <cstdint>
#include <functional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/physics/bullet.h"
#include "engine/physics/physics_state.h"

namespace engine::detail {

enum class Side : std::uint8_t { Static, Kinematic, Dynamic, Controller };
enum class PairClass : std::uint8_t { None, Trigger, Collision };

// Which callbacks a pair of sides and trigger flags earns (the table in docs/physics.md).
PairClass ClassifyPair(Side a, bool triggerA, Side b, bool triggerB);

class PhysicsFilter {
public:
    PhysicsFilter();
    PhysicsFilter(const PhysicsFilter&) = delete;
    PhysicsFilter& operator=(const PhysicsFilter&) = delete;

    static Side SideOf(const Collider& c);
    // Whether the two colliders may touch: the simulation's rule, pair ignores included.
    bool ShouldCollide(const Collider& a, const Collider& b) const;
    bool LayersIgnored(int a, int b) const {
        return (layerIgnore_[static_cast<std::size_t>(a)] >> b) & 1u;
    }
    // The layers something on `layer` meets, as a query's layer mask.
    int LayersMet(int layer) const {
        return static_cast<int>(~layerIgnore_[static_cast<std::size_t>(layer)]);
    }
    bool PairIgnored(const Collider& a, const Collider& b) const;

    // The settings; each tells whether it changed anything.
    bool IgnorePair(Collider& a, Collider& b, bool ignore);
    bool IgnoreLayers(int layer1, int layer2, bool ignore);
    // A destroyed collider's ignored pairs go, and the others among `colliders` stop counting
    // them.
    void ForgetPairsOf(const Collider& c, const std::vector<Collider*>& colliders);

    // What Bullet's broadphase asks of each new pair of objects.
    btOverlapFilterCallback& BroadphaseFilter() { return broadphaseFilter_; }
    // What Bullet asks of each pair of compound children (a process-wide hook).
    static bool ChildPairHook(const btCollisionShape* s0, const btCollisionShape* s1);

private:
    struct Broadphase final : btOverlapFilterCallback {
        explicit Broadphase(const PhysicsFilter& filter) : filter(filter) {}
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            return filter.NeedBroadphase(*p0, *p1);
        }
        const PhysicsFilter& filter;
    };
    struct PairHash {
        std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& p) const {
            return std::hash<std::uint64_t>()(p.first * 0x9E3779B97F4A7C15ull ^ p.second);
        }
    };

    bool NeedBroadphase(const btBroadphaseProxy& p0, const btBroadphaseProxy& p1) const;

    std::array<std::uint32_t, 32> layerIgnore_{};  // bit j of [i]: layers i and j ignore each other
    std::unordered_set<std::pair<std::uint64_t, std::uint64_t>, PairHash> ignoredPairs_;
    Broadphase broadphaseFilter_;
};

}  // namespace engine::detail
