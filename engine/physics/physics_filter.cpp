/*
 * Answers whether two colliders may meet, from one central rule that tests ownership, sides,
 * layers and ignored pairs in turn. Bullet reaches that rule by two routes: the broadphase
 * callback applies it at once when both objects come down to a single collider, and otherwise
 * makes a coarser test that leaves the children to the compound hook. Ignored pairs are kept
 * twice, as keys in a hash table and as a count on both colliders, so the settings must change the
 * two together. The table underneath relies on a power-of-two size and on free slots to end its
 * probes.
 */
#include "engine/physics/physics_filter.h"

#include <algorithm>

#include "engine/physics/physics_internal.h"

namespace engine::detail {

// The order of the tests matters: two statics give None even when one is a trigger, while a static
// trigger and a kinematic give Trigger. Without triggers one side must be Dynamic, so a controller
// against a static or another controller is None here.
PairClass ClassifyPair(Side a, bool triggerA, Side b, bool triggerB) {
    if (a == Side::Static && b == Side::Static) return PairClass::None;
    if (triggerA || triggerB) return PairClass::Trigger;
    if (a == Side::Dynamic || b == Side::Dynamic) return PairClass::Collision;
    return PairClass::None;
}

PhysicsFilter::PhysicsFilter() : broadphaseFilter_(*this) {}

Side PhysicsFilter::SideOf(const Collider& c) {
    const ColliderState& s = c.state_;
    // Tested before the owner, which would otherwise make a controller without a body Static.
    if (s.isController) return Side::Controller;
    if (!s.owner) return Side::Static;
    return s.owner->isKinematic_ ? Side::Kinematic : Side::Dynamic;
}

bool PhysicsFilter::PairIgnored(const Collider& a, const Collider& b) const {
    // An ignored pair raises the count of both its colliders, so a zero on either side settles the
    // answer without hashing.
    if (a.state_.ignoreCount == 0 || b.state_.ignoreCount == 0) return false;
    const std::uint64_t x = a.InstanceId(), y = b.InstanceId();
    return ignoredPairs_.Contains({std::min(x, y), std::max(x, y)});
}

bool PhysicsFilter::ShouldCollide(const Collider& a, const Collider& b) const {
    if (&a == &b) return false;
    const ColliderState& sa = a.state_;
    const ColliderState& sb = b.state_;
    // The null test matters: two colliders without a body both have a null owner and would
    // otherwise pass for parts of one body.
    if (sa.owner && sa.owner == sb.owner) return false;
    if (sa.owner && !sa.owner->detectCollisions_) return false;
    if (sb.owner && !sb.owner->detectCollisions_) return false;
    // True when the other collider, or the body that owns it, sits on the controller's own object,
    // so a controller doesn't meet its own parts.
    auto ownObject = [](const Collider& controller, const Collider& other) {
        const GameObject& go = controller.gameObject();
        return &other.gameObject() == &go ||
               (other.state_.owner && &other.state_.owner->gameObject() == &go);
    };
    if (sa.isController) {
        if (!static_cast<const CharacterController&>(a).detectCollisions_ || ownObject(a, b))
            return false;
    }
    if (sb.isController) {
        if (!static_cast<const CharacterController&>(b).detectCollisions_ || ownObject(b, a))
            return false;
    }
    if (ClassifyPair(SideOf(a), sa.builtTrigger, SideOf(b), sb.builtTrigger) == PairClass::None)
        return false;
    // Reads one row only, which is enough because IgnoreLayers writes both.
    if (LayersIgnored(sa.layer, sb.layer)) return false;
    return !PairIgnored(a, b);
}

// --- settings -----------------------------------------------------------------------------------

bool PhysicsFilter::IgnorePair(Collider& a, Collider& b, bool ignore) {
    const std::uint64_t x = a.InstanceId(), y = b.InstanceId();
    const std::pair key{std::min(x, y), std::max(x, y)};
    if (ignore) {
        // The counts move only when the table really changed, so ignoring a pair twice still
        // counts once and one undo clears it.
        if (!ignoredPairs_.Insert(key)) return false;
        ++a.state_.ignoreCount;
        ++b.state_.ignoreCount;
    } else {
        if (!ignoredPairs_.Erase(key)) return false;
        --a.state_.ignoreCount;
        --b.state_.ignoreCount;
    }
    return true;
}

// Layers must lie in 0 to 31, as they index the rows and shift a 32-bit word. Ignoring 3 and 5
// sets bit 5 of row 3 and bit 3 of row 5.
bool PhysicsFilter::IgnoreLayers(int layer1, int layer2, bool ignore) {
    auto set = [&](int i, int j) {
        std::uint32_t& row = layerIgnore_[static_cast<std::size_t>(i)];
        row = ignore ? row | (1u << j) : row & ~(1u << j);
    };
    const bool before = LayersIgnored(layer1, layer2);
    set(layer1, layer2);
    set(layer2, layer1);
    return before != ignore;
}

void PhysicsFilter::ForgetPairsOf(const Collider& c, const std::vector<Collider*>& colliders) {
    if (c.state_.ignoreCount == 0) return;
    const std::uint64_t id = c.InstanceId();
    ignoredPairs_.EraseIf([id](const PairSet::Key& p) { return p.first == id || p.second == id; },
                          [&](const PairSet::Key& p) {
                              const std::uint64_t other = p.first == id ? p.second : p.first;
                              for (Collider* o : colliders) {
                                  if (o->InstanceId() == other) --o->state_.ignoreCount;
                              }
                          });
}

// --- the ignored pairs --------------------------------------------------------------------------

bool PhysicsFilter::PairSet::Contains(const Key& key) const {
    if (size_ == 0) return false;
    // Ends because the table is at most half full, so a free slot turns up. The size test above
    // also covers a table with no slots yet.
    for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
        if (slots_[i] == key) return true;
        if (slots_[i].first == 0) return false;
    }
}

bool PhysicsFilter::PairSet::Insert(const Key& key) {
    if (Contains(key)) return false;
    // Past half full the probes grow long: twice the room (the one allocation a game that
    // ignores more pairs than it has colliders pays).
    if ((size_ + 1) * 2 > slots_.size()) Rehash(std::max<std::size_t>(16, slots_.size() * 2));
    std::size_t i = Home(key);
    while (slots_[i].first != 0) i = (i + 1) & mask_;
    slots_[i] = key;
    ++size_;
    return true;
}

bool PhysicsFilter::PairSet::Erase(const Key& key) {
    if (size_ == 0) return false;
    for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
        if (slots_[i].first == 0) return false;
        if (slots_[i] == key) {
            EraseAt(i);
            return true;
        }
    }
}

void PhysicsFilter::PairSet::EraseAt(std::size_t hole) {
    --size_;
    // The entries after the hole, up to the next free slot, move back into it when the hole lies
    // on their way from their home slot; the slot they leave is the next hole.
    for (std::size_t i = (hole + 1) & mask_; slots_[i].first != 0; i = (i + 1) & mask_) {
        const std::size_t home = Home(slots_[i]);
        // Compares distances travelled, masked so that they hold across the wrap. With the hole at
        // 5, an entry at 7 whose home is 4 moves back (3 >= 2); one whose home is 6 stays (1 < 2),
        // since before its home no probe would find it.
        if (((i - home) & mask_) >= ((i - hole) & mask_)) {
            slots_[hole] = slots_[i];
            hole = i;
        }
    }
    slots_[hole] = Key{};
}

template <class Drop, class Dropped>
void PhysicsFilter::PairSet::EraseIf(Drop drop, Dropped dropped) {
    // An erase moves entries only into the hole it leaves or into slots after it, or within the
    // run that wraps to the start of the table (already seen, and kept): so looking at the same
    // slot again after an erase sees every entry at least once.
    for (std::size_t i = 0; i < slots_.size() && size_ > 0; ++i) {
        while (slots_[i].first != 0 && drop(slots_[i])) {
            // Copied first, because EraseAt overwrites the slot and the callback still needs the
            // key.
            const Key key = slots_[i];
            EraseAt(i);
            dropped(key);
        }
    }
}

void PhysicsFilter::PairSet::Reserve(std::size_t pairs) {
    std::size_t slots = 16;
    while (slots < pairs * 2) slots *= 2;
    if (slots > slots_.size()) Rehash(slots);
}

void PhysicsFilter::PairSet::Rehash(std::size_t slots) {
    std::vector<Key> old(slots, Key{});
    old.swap(slots_);
    // Must be set before the loop below, since Home masks with it. The number of entries doesn't
    // change, so size_ stays.
    mask_ = slots - 1;
    for (const Key& key : old) {
        if (key.first == 0) continue;
        std::size_t i = Home(key);
        while (slots_[i].first != 0) i = (i + 1) & mask_;
        slots_[i] = key;
    }
}

// --- Bullet's questions
// ---------------------------------------------------------------------------

bool PhysicsFilter::ChildPairHook(const btCollisionShape* s0, const btCollisionShape* s1) {
    auto* c0 = static_cast<Collider*>(s0->getUserPointer());
    auto* c1 = static_cast<Collider*>(s1->getUserPointer());
    // The hook gets no world, so it finds the filter through the first collider; shapes that lead
    // to none are let through.
    if (!c0 || !c1 || !c0->state_.world) return true;
    return c0->state_.world->impl().filter.ShouldCollide(*c0, *c1);
}

bool PhysicsFilter::NeedBroadphase(const btBroadphaseProxy& p0, const btBroadphaseProxy& p1) const {
    const auto* o0 = static_cast<const btCollisionObject*>(p0.m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(p1.m_clientObject);
    const int t0 = o0->getUserIndex(), t1 = o1->getUserIndex();
    // Comes before any user pointer is read, as the tag tells what the pointer is. Objects with
    // other tags get the plain group and mask test, which must pass both ways.
    if ((t0 != kBodyTag && t0 != kColliderTag) || (t1 != kBodyTag && t1 != kColliderTag)) {
        return (p0.m_collisionFilterGroup & p1.m_collisionFilterMask) != 0 &&
               (p1.m_collisionFilterGroup & p0.m_collisionFilterMask) != 0;
    }
    auto single = [](const btCollisionObject* o) -> Collider* {
        if (Collider* c = SingleCollider(o)) return c;
        auto* rb = static_cast<Rigidbody*>(o->getUserPointer());
        const BodyState& s = rb->state_;
        return !s.compound && s.solids.size() == 1 ? s.solids[0] : nullptr;
    };
    Collider* c0 = single(o0);
    Collider* c1 = single(o1);
    // Layers and ignored pairs are tested only on this path: the children of a compound may differ
    // in both, so the tests below can't rule on them for the whole body.
    if (c0 && c1) return ShouldCollide(*c0, *c1);
    // A compound body: the children are filtered one by one as Bullet reaches them.
    auto sideOfObject = [&](const btCollisionObject* o, Collider* c, bool& trigger,
                            const Rigidbody*& body) {
        if (c) {
            trigger = c->state_.builtTrigger;
            body = c->state_.owner;
            return SideOf(*c);
        }
        const auto* rb = static_cast<const Rigidbody*>(o->getUserPointer());
        trigger = false;
        body = rb;
        return rb->IsKinematic() ? Side::Kinematic : Side::Dynamic;
    };
    bool trigger0 = false, trigger1 = false;
    const Rigidbody* body0 = nullptr;
    const Rigidbody* body1 = nullptr;
    const Side s0 = sideOfObject(o0, c0, trigger0, body0);
    const Side s1 = sideOfObject(o1, c1, trigger1, body1);
    if (body0 && body0 == body1) return false;
    if ((body0 && !body0->DetectCollisions()) || (body1 && !body1->DetectCollisions()))
        return false;
    // A body without solids has nothing to meet, so the pair is refused.
    if (!c0 && static_cast<const Rigidbody*>(o0->getUserPointer())->state_.solids.empty())
        return false;
    if (!c1 && static_cast<const Rigidbody*>(o1->getUserPointer())->state_.solids.empty())
        return false;
    return ClassifyPair(s0, trigger0, s1, trigger1) != PairClass::None;
}

}  // namespace engine::detail
