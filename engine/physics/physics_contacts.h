#pragma once

// The physics world's contacts: the pairs touching from one step to the next, gathered from
// Bullet's manifolds (and the triggers character controllers moved through), and delivered as
// enter, stay and exit callbacks to the behaviours that may hear them. A pair that ends between
// steps (a side disabled, destroyed or turned trigger) queues its exit for the next delivery.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/scratch_pool.h"
#include "engine/physics/bullet.h"
#include "engine/physics/physics_filter.h"
#include "engine/physics/physics_state.h"
#include "engine/physics/physics_types.h"

namespace engine {
class CharacterController;
}

namespace engine::detail {

// The world's record of touching pairs, from one step to the next, and the exits waiting to be
// delivered.
struct ContactBook {
    struct RawContact {
        Vector3 point;
        Vector3 normalOnA;  // out of B towards A
        float separation;
        float impulse;
    };
    struct PairState {
        ColliderHandle a;  // lower instance id
        ColliderHandle b;
        Ref<Rigidbody> bodyA;  // bodies when last seen, for exits after a side is gone
        Ref<Rigidbody> bodyB;
        std::uint64_t lastStep = 0;
        bool trigger = false;
        bool fresh = true;  // not yet delivered
        std::uint32_t firstContact = 0;
        std::uint32_t contactCount = 0;
    };
    using PairKey = std::pair<std::uint64_t, std::uint64_t>;
    struct Pair {
        PairKey key;
        PairState state;
    };
    struct Exit {
        Collider* a;
        Collider* b;
        Ref<Rigidbody> bodyA;
        Ref<Rigidbody> bodyB;
        bool trigger;
    };

    // Pairs outlive steps, so they name their colliders by handle: a slot of `colliderSlots`
    // and the generation it had, which a destroyed collider's slot leaves behind.
    ColliderHandle TakeSlot(Collider& c);
    // Room in the per-step lists for the pairs `colliders` colliders usually make, so a crowd
    // closing in does not grow them mid-fight.
    void ReserveFor(std::size_t colliders);
    void ReleaseSlot(ColliderHandle h);
    Collider* Resolve(ColliderHandle h) const {
        if (h.slot >= colliderSlots.size()) return nullptr;
        const ColliderSlot& slot = colliderSlots[h.slot];
        return slot.generation == h.generation ? slot.collider : nullptr;
    }

    // The pair's record, or nullptr; `met` pairs are found too.
    Pair* Find(const PairKey& key);
    // The pair's record, made (fresh) if it is new.
    Pair& FindOrAdd(const PairKey& key, bool& added);
    // Takes the pairs met for the first time this step into `pairs`, in key order, dropping
    // each pair `stale` says has ended (after it has seen it).
    template <class Stale>
    void Merge(Stale&& stale);
    // Drops every pair `drop` says has ended (after it has seen it).
    template <class Drop>
    void Erase(Drop&& drop);

    // Sorted by key, which is the order contacts are delivered in.
    std::vector<Pair> pairs;
    // Pairs first met during this step's gathering, in the order met, until delivery merges them.
    std::vector<Pair> met;

    // Where each pair of `pairs` and `met` is, by key: every touching pair is looked up at every
    // step, so this is a hash table (open addressing), laid out again whenever the lists change.
    class PairIndex {
    public:
        static constexpr std::uint32_t kNone = ~0u;
        static constexpr std::uint32_t kMet = 1u << 31;  // the place is in `met`
        std::uint32_t Get(const PairKey& key) const;
        void Put(const PairKey& key, std::uint32_t at);
        // Empty, with room for `count` places.
        void Clear(std::size_t count);

    private:
        struct Slot {
            PairKey key;
            std::uint32_t at = kNone;
        };
        std::size_t Home(const PairKey& key) const {
            const std::uint64_t h =
                (key.first * 0x9E3779B97F4A7C15ull) ^ (key.second + 0x632BE59BD9B4E019ull);
            return static_cast<std::size_t>((h ^ (h >> 29)) * 0xBF58476D1CE4E5B9ull >> 32) & mask_;
        }
        std::vector<Slot> slots_;
        std::size_t mask_ = 0;
        std::size_t used_ = 0;
    };
    PairIndex index;
    void Reindex();
    // Counts removals from `pairs`, so a delivery knows its positions in it still hold.
    std::uint64_t erasures = 0;
    std::vector<RawContact> contacts;  // this step's points, ranges owned by the pairs
    std::vector<Exit> pendingExits;
    // Colliders switched off during the delivery running, whose pairs end when it is over.
    std::vector<ColliderHandle> leaving;
    bool delivering = false;
    std::uint64_t stepIndex = 0;
    bool lateInFrame = false;  // the end-of-frame delivery has happened this frame

    // Which behaviours of a collider's object (and its body's) may hear its contacts, kept per
    // slot while neither object's components change.
    struct Receivers {
        const Rigidbody* body = nullptr;
        const GameObject* bodyObject = nullptr;
        std::uint64_t anywhere = ~0ull;
        std::uint64_t objectChanges = 0;
        std::uint64_t bodyChanges = 0;
        std::vector<Ref<Behaviour>> behaviours;
    };
    std::vector<Receivers> receivers;  // by collider slot

    // A touching pair as this step's delivery walks it.
    struct Touching {
        PairKey key;
        std::size_t index;  // in `pairs` while `erasures` is unchanged
        Collider* a;
        Collider* b;
        bool trigger;
        std::uint32_t first;
        std::uint32_t count;
    };

    ScratchPool<Exit> exitScratch;
    ScratchPool<Touching> touchScratch;
    ScratchPool<Ref<Behaviour>> receiverScratch;
    ScratchPool<ContactPoint> pointScratch;
    std::vector<Pair> mergeScratch;
    std::vector<Collider*> metTriggers;  // a controller's triggers, taken while it is heard

private:
    struct ColliderSlot {
        Collider* collider = nullptr;
        std::uint32_t generation = 0;
    };
    std::vector<ColliderSlot> colliderSlots;
    std::vector<std::uint32_t> freeColliderSlots;
};

template <class Stale>
void ContactBook::Merge(Stale&& stale) {
    // Pairs are few that are new in a step; sorted, they merge in one walk.
    std::sort(met.begin(), met.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });
    mergeScratch.clear();
    // Grown by halves again, as push_back would: the two buffers take turns, and an exact reserve
    // would reallocate at every step while a crowd forms.
    const std::size_t need = pairs.size() + met.size();
    const bool changes = !met.empty();
    const std::size_t before = pairs.size();
    if (mergeScratch.capacity() < need)
        mergeScratch.reserve(std::max(need, mergeScratch.capacity() + mergeScratch.capacity() / 2));
    auto old = pairs.begin();
    auto fresh = met.begin();
    while (old != pairs.end() || fresh != met.end()) {
        const bool takeOld = fresh == met.end() || (old != pairs.end() && old->key < fresh->key);
        Pair& p = takeOld ? *old++ : *fresh++;
        if (!stale(p)) mergeScratch.push_back(std::move(p));
    }
    const bool changed = changes || mergeScratch.size() != before;
    if (mergeScratch.size() < pairs.size() + met.size()) ++erasures;
    met.clear();
    pairs.swap(mergeScratch);
    mergeScratch.clear();
    if (changed) Reindex();
}

template <class Drop>
void ContactBook::Erase(Drop&& drop) {
    auto gone = [&drop](Pair& p) { return drop(p); };
    const std::size_t before = pairs.size() + met.size();
    std::erase_if(pairs, gone);
    std::erase_if(met, gone);
    if (pairs.size() + met.size() != before) {
        ++erasures;
        Reindex();
    }
}

class PhysicsContacts {
public:
    PhysicsContacts(btCollisionDispatcher& dispatcher, const PhysicsFilter& filter);

    // --- registration ---
    ColliderHandle TakeSlot(Collider& collider) { return book_.TakeSlot(collider); }
    void ReleaseSlot(ColliderHandle handle) { book_.ReleaseSlot(handle); }
    // The collider's pairs end now; their exits wait for the next delivery. A collider switched
    // off while a delivery runs keeps its pairs until that delivery is over, so every receiver on
    // both sides hears the step's contacts; a destroyed one is gone at once.
    void QueueExitsOf(Collider& collider, bool destroyed = false);

    // --- each step ---
    // A new step: the pairs touching in the dispatcher's manifolds, their points and materials.
    void Gather();
    // The triggers the controllers moved through since the last step touch them in this one.
    void CollectControllerTriggers(const std::vector<CharacterController*>& controllers);
    // Exits waiting, exits of pairs that no longer touch, then enter or stay of every touching
    // pair, in key order (the colliders' creation order).
    void Deliver();

    // --- the frame ---
    void FrameStarted() { book_.lateInFrame = false; }
    // A destroyed collider is freed at the end of the frame: its exits are delivered now.
    void FrameEnding();
    // A collider destroyed after the end-of-frame delivery: waiting exits are delivered at once.
    void DeliverIfLate();

    // Bullet's hook for each new contact point: the colliders' combined materials.
    static bool ContactAddedHook(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper* w1, int, int);

private:
    using Exit = ContactBook::Exit;
    using PairState = ContactBook::PairState;
    using Touching = ContactBook::Touching;

    // --- gathering ---
    void GatherManifold(btPersistentManifold& m);
    // Whether the manifold's objects touch now, not just within the manifold's reach.
    static bool Touches(const btPersistentManifold& m, bool trigger);
    void RecordPoints(const btPersistentManifold& m, PairState& st, bool swap);
    // The pair's record for this step; firstThisStep tells whether it is the pair's first touch.
    PairState& Touch(Collider* c0, Collider* c1, bool trigger, bool& firstThisStep);
    static Collider* ResolveSide(const btCollisionObject* object, int partId, int index);

    // --- receivers ---
    bool MayReceive(Collider& c);
    void Receivers(Collider& c, Rigidbody* body, std::vector<Ref<Behaviour>>& out) const;
    void CachedReceivers(Collider& c, Rigidbody* body, std::vector<Ref<Behaviour>>& out);

    // --- delivery ---
    void QueueExit(const PairState& st, std::vector<Exit>& out) const;
    void EndPairsOf(ColliderHandle handle);
    // Drops the pairs that didn't touch this step, queuing their exits into `exits`.
    void EndUntouched(std::vector<Exit>& exits);
    void ListTouching(std::vector<Touching>& out) const;
    // The pair a touch stands for, or nullptr once a callback ended it.
    ContactBook::Pair* PairOf(const Touching& t, std::uint64_t erasures);
    void DeliverTouching(const std::vector<Touching>& touches, std::uint64_t erasures);
    void DescribeCollision(const Touching& t, int side, Collider& self, Collider& other,
                           Collision& collision) const;
    static Vector3 SideVelocity(const Collider& c, const Rigidbody* body);
    void CallTouching(const std::vector<Ref<Behaviour>>& receivers, const Touching& t, bool enter,
                      Collider& other, const Collision& collision, std::uint64_t erasures);
    void DeliverExits(std::vector<Exit>& exits);

    btCollisionDispatcher& dispatcher_;
    const PhysicsFilter& filter_;
    ContactBook book_;
};

}  // namespace engine::detail
