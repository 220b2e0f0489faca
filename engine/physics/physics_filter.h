#pragma once

// The physics world's filtering: which pairs of colliders may meet at all, by what they are
// (static, kinematic, dynamic, controller; trigger or solid), by the layers' collision matrix and
// by the pairs ignored one by one. Bullet's broadphase and compound children ask it, and so do
// the contacts, the character controllers and the wheels.

#include <array>
#include <cstdint>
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
    // Room for as many ignored pairs as there are `colliders`, made as colliders arrive, so that
    // ignoring a pair mid-game (a held object and the body holding it) allocates nothing.
    void ReserveFor(std::size_t colliders) { ignoredPairs_.Reserve(colliders); }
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
    // The ignored pairs, smaller id first: an open-addressing table probed linearly, at most half
    // full, whose erase shifts the following entries back so that no tombstones build up.
    class PairSet {
    public:
        using Key = std::pair<std::uint64_t, std::uint64_t>;
        bool Contains(const Key& key) const;
        bool Insert(const Key& key);
        bool Erase(const Key& key);
        // Erases every pair `drop` accepts, telling `dropped` of each.
        template <class Drop, class Dropped>
        void EraseIf(Drop drop, Dropped dropped);
        void Reserve(std::size_t pairs);

    private:
        // Ids start at 1, so an id of 0 marks a free slot.
        std::size_t Home(const Key& key) const {
            return static_cast<std::size_t>((key.first * 0x9E3779B97F4A7C15ull ^ key.second) *
                                                0xBF58476D1CE4E5B9ull >>
                                            32) &
                   mask_;
        }
        void EraseAt(std::size_t slot);
        void Rehash(std::size_t slots);

        std::vector<Key> slots_;
        std::size_t mask_ = 0;
        std::size_t size_ = 0;
    };

    bool NeedBroadphase(const btBroadphaseProxy& p0, const btBroadphaseProxy& p1) const;

    std::array<std::uint32_t, 32> layerIgnore_{};  // bit j of [i]: layers i and j ignore each other
    PairSet ignoredPairs_;
    Broadphase broadphaseFilter_;
};

}  // namespace engine::detail
