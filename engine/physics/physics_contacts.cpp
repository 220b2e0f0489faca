/*
 * Turns Bullet's contact manifolds into enter, stay and exit callbacks. A step runs in a fixed
 * order: Gather stamps a new step number and records the touching pairs, CollectControllerTriggers
 * adds the controllers' triggers under the same stamp, and Deliver ends the pairs without that
 * stamp and calls the behaviours. Between steps, disabling or destroying a collider moves its
 * pairs into a waiting list of exits. All of this shares one ContactBook, whose handles, key index
 * and erasure count let a delivery survive callbacks that remove colliders or pairs halfway
 * through.
 */
#include "engine/physics/physics_contacts.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_internal.h"

namespace engine::detail {

namespace {

// Keeps colliders, bodies and joints out of the receiver lists, so that an object carrying only
// physics parts does not count as listening to its own contacts.
bool IsPhysicsComponent(const Component* c) {
    return dynamic_cast<const Collider*>(c) || dynamic_cast<const Rigidbody*>(c) ||
           dynamic_cast<const Joint*>(c);
}

const PhysicMaterial& MaterialOf(const Collider& c) {
    // Static because the function hands out a reference, which has to outlive the call when the
    // collider has no material.
    static const PhysicMaterial fallback;
    const PhysicMaterial* m = c.Material().Get();
    return m ? *m : fallback;
}

// Static friction while the surfaces rest on each other, dynamic once they slide.
float FrictionAt(const btManifoldPoint& p, const btCollisionObject* o0, const btCollisionObject* o1,
                 float resting, float sliding) {
    // With equal values the speed cannot change the answer, so the velocity work below is skipped.
    if (resting == sliding) return sliding;
    btVector3 v(0, 0, 0);
    // Objects that are not rigid bodies fail the upcast and add nothing, so they count as standing
    // still. The offset from the centre of mass brings in the spin as well as the linear velocity.
    if (const btRigidBody* rb = btRigidBody::upcast(o0))
        v += rb->getVelocityInLocalPoint(p.getPositionWorldOnA() - rb->getCenterOfMassPosition());
    if (const btRigidBody* rb = btRigidBody::upcast(o1))
        v -= rb->getVelocityInLocalPoint(p.getPositionWorldOnB() - rb->getCenterOfMassPosition());
    // Removing the part along the normal leaves only slip. With v = (3, -2, 0) and normal (0, 1,
    // 0), the dot product is -2 and the tangent is (3, 0, 0), so a body landing straight down
    // still counts as resting.
    const btVector3 tangent = v - p.m_normalWorldOnB * v.dot(p.m_normalWorldOnB);
    // Squared lengths are compared, which saves a square root per point.
    return tangent.length2() > kSlidingSpeed * kSlidingSpeed ? sliding : resting;
}

// Points took the materials when they were made; only materials can change that, or resting
// turning into sliding between different static and dynamic friction.
void CombineMaterials(btPersistentManifold& m, const Collider& c0, const Collider& c1) {
    const PhysicMaterial& m0 = MaterialOf(c0);
    const PhysicMaterial& m1 = MaterialOf(c1);
    const float sliding = PhysicMaterial::Combine(m0.dynamicFriction, m1.dynamicFriction,
                                                  m0.frictionCombine, m1.frictionCombine);
    const float resting = PhysicMaterial::Combine(m0.staticFriction, m1.staticFriction,
                                                  m0.frictionCombine, m1.frictionCombine);
    const float bounce =
        PhysicMaterial::Combine(m0.bounciness, m1.bounciness, m0.bounceCombine, m1.bounceCombine);
    // The combined values are the same for the whole manifold, but the choice between resting and
    // sliding is made per point, since a spinning body can slip at one point and hold at another.
    for (int j = 0; j < m.getNumContacts(); ++j) {
        btManifoldPoint& p = m.getContactPoint(j);
        p.m_combinedRestitution = bounce;
        p.m_combinedFriction = FrictionAt(p, m.getBody0(), m.getBody1(), resting, sliding);
    }
}

// What a collision callback says of the other side.
void Aim(Collision& collision, Collider& other, Rigidbody* otherBody) {
    collision.collider = Ref<Collider>(&other);
    collision.rigidbody = Ref<Rigidbody>(otherBody);
    collision.gameObject = Ref<GameObject>(&other.gameObject());
    // The transform is the body's when there is one, while gameObject above is the collider's own
    // object, so the two can belong to different objects.
    collision.transform = Ref<Transform>(otherBody ? &otherBody->transform() : &other.transform());
}

}  // namespace

// --- the book -----------------------------------------------------------------------------------

ColliderHandle ContactBook::TakeSlot(Collider& c) {
    std::uint32_t slot;
    if (freeColliderSlots.empty()) {
        slot = static_cast<std::uint32_t>(colliderSlots.size());
        colliderSlots.emplace_back();
    } else {
        // A reused slot keeps the generation ReleaseSlot gave it, so the handle returned below
        // differs from those given out for the slot's earlier colliders.
        slot = freeColliderSlots.back();
        freeColliderSlots.pop_back();
    }
    colliderSlots[slot].collider = &c;
    // The slot's receiver list gets its room now, while the collider arrives, rather than in the
    // middle of a fight's frame the first time something touches it.
    if (slot >= receivers.size()) receivers.resize(slot + 1);
    // The body's object is counted only when it is a different one, as its behaviours hear this
    // collider's contacts too.
    const Rigidbody* body = c.AttachedRigidbody();
    std::size_t components = c.gameObject().Components().size();
    if (body && &body->gameObject() != &c.gameObject())
        components += body->gameObject().Components().size();
    // Objects are often still being put together when their collider arrives: leave room for
    // the behaviours that usually follow.
    constexpr std::size_t kUsualBehaviours = 8;
    receivers[slot].behaviours.reserve(std::max(components, kUsualBehaviours));
    ReserveFor(colliderSlots.size());
    return {slot, colliderSlots[slot].generation};
}

void ContactBook::ReserveFor(std::size_t colliders) {
    // Two pairs a collider is more than a crowd on a floor makes; taken in doublings, so adding
    // colliders one by one reserves now and then.
    const std::size_t usual = 2 * colliders;
    // Capacity is the only record of what was reserved before. With 100 colliders 200 pairs are
    // wanted and room for 400 is taken, so nothing is reserved again until there are 201.
    if (pairs.capacity() >= usual) return;
    const std::size_t room = 2 * usual;
    pairs.reserve(room);
    mergeScratch.reserve(room);
    met.reserve(room / 4);
    contacts.reserve(room * 4);
    // A delivery and the exits it causes each lease one, swapping it with the waiting exits.
    pendingExits.reserve(room);
    exitScratch.Reserve(2, room);
    touchScratch.Reserve(1, room);
}

void ContactBook::ReleaseSlot(ColliderHandle h) {
    ColliderSlot& slot = colliderSlots[h.slot];
    slot.collider = nullptr;
    // Pairs hold handles, not pointers. Once the generation moves on, Resolve returns null for the
    // old handles, even after another collider has taken the slot.
    ++slot.generation;
    freeColliderSlots.push_back(h.slot);
    if (h.slot < receivers.size()) {
        // Forgotten, but the list keeps its room for the slot's next collider.
        Receivers& kept = receivers[h.slot];
        kept.behaviours.clear();
        kept.body = nullptr;
        kept.bodyObject = nullptr;
        kept.anywhere = ~0ull;
        kept.objectChanges = kept.bodyChanges = 0;
    }
}

std::uint32_t ContactBook::PairIndex::Get(const PairKey& key) const {
    // The mask means nothing before the first Clear, so an empty table has to answer here.
    if (slots_.empty()) return kNone;
    // Linear probing that wraps with the mask. It ends because Put keeps at least half the slots
    // empty, so a free one turns up even when the key is missing.
    for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
        const Slot& slot = slots_[i];
        if (slot.at == kNone) return kNone;
        if (slot.key == key) return slot.at;
    }
}

void ContactBook::PairIndex::Put(const PairKey& key, std::uint32_t at) {
    // At most half full, so a probe ends soon; growing lays the places out again.
    if ((used_ + 1) * 2 > slots_.size()) {
        std::vector<Slot> old;
        old.swap(slots_);
        // Doubles the table, since Clear lays out at least two slots per place asked for: a full
        // half of 16 slots asks for 16 places and gets 32. The old slots were swapped out first
        // because Clear wipes what it finds, and the mask change moves the keys' homes.
        Clear(std::max<std::size_t>(used_ + 1, old.size()));
        for (const Slot& slot : old) {
            if (slot.at != kNone) Put(slot.key, slot.at);
        }
    }
    std::size_t i = Home(key);
    while (slots_[i].at != kNone && !(slots_[i].key == key)) i = (i + 1) & mask_;
    // Putting a key that is already there only changes its place, so the count of used slots stays
    // as it was.
    if (slots_[i].at == kNone) ++used_;
    slots_[i] = {key, at};
}

void ContactBook::PairIndex::Clear(std::size_t count) {
    // The size has to stay a power of two, because Home and the probes wrap with size - 1 as a
    // mask. Room for 20 places gives 64 slots: 16 and 32 are below 40.
    std::size_t size = 16;
    while (size < count * 2) size *= 2;
    // Kept at its size while it fits, so a steady step lays it out without allocating.
    if (slots_.size() < size) slots_.resize(size);
    std::fill(slots_.begin(), slots_.end(), Slot());
    mask_ = slots_.size() - 1;
    used_ = 0;
}

// Places are plain positions in the two lists, so any removal, sort or merge makes them wrong and
// this must run before the next lookup.
void ContactBook::Reindex() {
    index.Clear(pairs.size() + met.size());
    for (std::size_t i = 0; i < pairs.size(); ++i)
        index.Put(pairs[i].key, static_cast<std::uint32_t>(i));
    // The top bit tells the two lists apart: met[2] is stored as 0x80000002, and Find strips the
    // bit to get 2 back.
    for (std::size_t i = 0; i < met.size(); ++i)
        index.Put(met[i].key, static_cast<std::uint32_t>(i) | PairIndex::kMet);
}

ContactBook::Pair* ContactBook::Find(const PairKey& key) {
    const std::uint32_t at = index.Get(key);
    // This test has to come first, as kNone has all bits set and would otherwise pass for a place
    // in `met`.
    if (at == PairIndex::kNone) return nullptr;
    return at & PairIndex::kMet ? &met[at & ~PairIndex::kMet] : &pairs[at];
}

ContactBook::Pair& ContactBook::FindOrAdd(const PairKey& key, bool& added) {
    if (Pair* found = Find(key)) {
        added = false;
        return *found;
    }
    added = true;
    // Indexed before the append, while met.size() is still the position the new pair will take.
    // The reference returned holds only until the next pair is added, which may move the list.
    index.Put(key, static_cast<std::uint32_t>(met.size()) | PairIndex::kMet);
    return met.emplace_back(Pair{key, PairState()});
}

// --- the part -----------------------------------------------------------------------------------

PhysicsContacts::PhysicsContacts(btCollisionDispatcher& dispatcher, const PhysicsFilter& filter)
    : dispatcher_(dispatcher), filter_(filter) {}

bool PhysicsContacts::ContactAddedHook(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                                       int, const btCollisionObjectWrapper* w1, int, int) {
    Collider* c0 = PhysicsQueries::ColliderOf(w0);
    Collider* c1 = PhysicsQueries::ColliderOf(w1);
    // A point with a side that maps to no collider keeps the friction and restitution Bullet gave
    // it.
    if (!c0 || !c1) return true;
    if (!c0->Material() && !c1->Material()) {
        static const PhysicMaterial fallback;
        cp.m_combinedFriction = fallback.staticFriction;  // equal to the dynamic one
        cp.m_combinedRestitution = fallback.bounciness;
        return true;
    }
    const PhysicMaterial& m0 = MaterialOf(*c0);
    const PhysicMaterial& m1 = MaterialOf(*c1);
    // A point made while sliding (they are replaced as the surfaces move) slides from the start.
    cp.m_combinedFriction =
        FrictionAt(cp, w0->getCollisionObject(), w1->getCollisionObject(),
                   PhysicMaterial::Combine(m0.staticFriction, m1.staticFriction, m0.frictionCombine,
                                           m1.frictionCombine),
                   PhysicMaterial::Combine(m0.dynamicFriction, m1.dynamicFriction,
                                           m0.frictionCombine, m1.frictionCombine));
    cp.m_combinedRestitution =
        PhysicMaterial::Combine(m0.bounciness, m1.bounciness, m0.bounceCombine, m1.bounceCombine);
    return true;
}

void PhysicsContacts::FrameEnding() {
    // Set before any callback runs, so a collider destroyed by one of the exits below already
    // counts as late for DeliverIfLate.
    book_.lateInFrame = true;
    // A destroyed collider is freed at the end of the frame; its exits can't wait for a step.
    std::vector<Exit> due;
    // Only exits with a destroyed side leave the list; the others wait for the next delivery. They
    // go to a separate list because callbacks may queue more exits while this one is walked.
    std::erase_if(book_.pendingExits, [&](const Exit& e) {
        if (e.a->Alive() && e.b->Alive()) return false;
        due.push_back(e);
        return true;
    });
    DeliverExits(due);
}

void PhysicsContacts::DeliverIfLate() {
    if (!book_.lateInFrame) return;
    // Taken out before delivery, so exits queued by the callbacks go to the shared list, and a
    // nested call does not find these again.
    auto due = std::move(book_.pendingExits);
    book_.pendingExits.clear();
    DeliverExits(due);
}

// --- gathering ----------------------------------------------------------------------------------

void PhysicsContacts::Gather() {
    // The first step becomes 1, so a new pair, whose lastStep is 0, reads as not yet touched in
    // this step. The points are dropped with the old step because pairs refer to them by position.
    ++book_.stepIndex;
    book_.contacts.clear();
    const int count = dispatcher_.getNumManifolds();
    for (int i = 0; i < count; ++i) GatherManifold(*dispatcher_.getManifoldByIndexInternal(i));
}

void PhysicsContacts::GatherManifold(btPersistentManifold& m) {
    if (m.getNumContacts() == 0) return;
    // The first point's ids stand for the whole manifold. There is at least one point here, which
    // Touches relies on too.
    const btManifoldPoint& first = m.getContactPoint(0);
    Collider* c0 = ResolveSide(m.getBody0(), first.m_partId0, first.m_index0);
    Collider* c1 = ResolveSide(m.getBody1(), first.m_partId1, first.m_index1);
    if (!c0 || !c1) return;
    const bool trigger = c0->state_.builtTrigger || c1->state_.builtTrigger;
    // Done before the check for receivers, since friction and bounce matter to the simulation even
    // when no behaviour listens.
    if (!trigger && (c0->Material() || c1->Material())) CombineMaterials(m, *c0, *c1);
    // Pairs nobody can hear are not recorded. A recorded pair that loses its last listener gets no
    // stamp for this step and so ends at the next Deliver.
    if (!MayReceive(*c0) && !MayReceive(*c1)) return;
    if (!Touches(m, trigger)) return;
    if (ClassifyPair(PhysicsFilter::SideOf(*c0), c0->state_.builtTrigger,
                     PhysicsFilter::SideOf(*c1), c1->state_.builtTrigger) == PairClass::None)
        return;
    bool firstThisStep = false;
    PairState& st = Touch(c0, c1, trigger, firstThisStep);
    // Touch orders the sides by instance id, so Bullet's body 0 may be the pair's b; the normals
    // then need turning.
    const bool swap = st.a != c0->state_.handle;
    // A pair owns one unbroken range of points. With first 10 and count 4, a second manifold can
    // extend it only while the list holds exactly 14 points; if another pair has added 3 since,
    // the range can no longer grow.
    if (firstThisStep) {
        st.firstContact = static_cast<std::uint32_t>(book_.contacts.size());
    } else if (st.firstContact + st.contactCount != book_.contacts.size()) {
        return;  // a second manifold of the pair, not adjacent: its points are left out
    }
    if (!trigger) RecordPoints(m, st, swap);
}

bool PhysicsContacts::Touches(const btPersistentManifold& m, bool trigger) {
    // One point close enough makes the pair touch: distances of 0.03 and -0.01 give -0.01, an
    // overlap. Bullet keeps points some way beyond contact, so having points is not enough.
    float closest = m.getContactPoint(0).getDistance();
    for (int j = 1; j < m.getNumContacts(); ++j)
        closest = std::min(closest, m.getContactPoint(j).getDistance());
    // A trigger's manifold holds only what the trigger pass found on the step's final poses.
    return closest < (trigger ? 0.0f : kContactOffset);
}

void PhysicsContacts::RecordPoints(const btPersistentManifold& m, PairState& st, bool swap) {
    for (int j = 0; j < m.getNumContacts(); ++j) {
        const btManifoldPoint& p = m.getContactPoint(j);
        // Bullet's normal points out of body 1 into body 0.
        const Vector3 normal = FromBt(p.m_normalWorldOnB);
        // The position is halfway between the two surfaces' points. The normal is stored as
        // pointing towards the pair's a, so it is turned when a was Bullet's body 1.
        book_.contacts.push_back(
            {FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f),
             swap ? -normal : normal, p.getDistance(), p.getAppliedImpulse()});
        ++st.contactCount;
    }
}

PhysicsContacts::PairState& PhysicsContacts::Touch(Collider* c0, Collider* c1, bool trigger,
                                                   bool& firstThisStep) {
    // Pairs are keyed and stored in instance-id order, whichever side Bullet reported first.
    const bool swap = c0->InstanceId() > c1->InstanceId();
    Collider* a = swap ? c1 : c0;
    Collider* b = swap ? c0 : c1;
    bool inserted = false;
    PairState& st =
        book_.FindOrAdd(ContactBook::PairKey{a->InstanceId(), b->InstanceId()}, inserted).state;
    if (inserted) {
        st.a = a->state_.handle;
        st.b = b->state_.handle;
        st.trigger = trigger;
        // Stays set until the enter is delivered; a pair that ends before then gets no exit,
        // because QueueExit skips fresh ones.
        st.fresh = true;
    }
    // Refreshed at each touch so that a later exit can name the last known bodies. The comparison
    // first avoids making a new Ref when nothing changed.
    if (st.bodyA.Get() != a->state_.owner) st.bodyA = Ref<Rigidbody>(a->state_.owner);
    if (st.bodyB.Get() != b->state_.owner) st.bodyB = Ref<Rigidbody>(b->state_.owner);
    firstThisStep = st.lastStep != book_.stepIndex;
    if (firstThisStep) {
        st.lastStep = book_.stepIndex;
        // Reset here rather than in the callers, so a trigger pair, which records no points, ends
        // up with an empty range whatever firstContact says.
        st.contactCount = 0;
    }
    return st;
}

void PhysicsContacts::CollectControllerTriggers(
    const std::vector<CharacterController*>& controllers) {
    for (CharacterController* cc : controllers) {
        if (cc->movedThrough_.empty()) continue;
        // Swapped rather than moved, so both lists keep their room for the next steps.
        std::vector<Collider*>& met = book_.metTriggers;
        met.clear();
        met.swap(cc->movedThrough_);
        // Checked after the swap, so a controller that has left the simulation still loses its old
        // list instead of reporting it on return.
        if (!cc->state_.inSimulation) continue;
        for (Collider* t : met) {
            // Tested again because a trigger may have been switched off or filtered out since the
            // controller moved through it.
            if (!t->state_.inSimulation || !filter_.ShouldCollide(*cc, *t)) continue;
            if (!MayReceive(*cc) && !MayReceive(*t)) continue;
            bool firstThisStep = false;
            Touch(cc, t, true, firstThisStep);
        }
    }
    book_.metTriggers.clear();
}

Collider* PhysicsContacts::ResolveSide(const btCollisionObject* o, int partId, int index) {
    if (Collider* c = SingleCollider(o)) return c;
    // Only objects with this tag carry a Rigidbody as user pointer, so the cast below depends on
    // the test.
    if (o->getUserIndex() != kBodyTag) return nullptr;
    const BodyState& s = static_cast<const Rigidbody*>(o->getUserPointer())->state_;
    if (!s.compound) return s.solids.empty() ? nullptr : s.solids[0];
    if (partId < 0 && index >= 0) {
        // Through the compound itself: a collider disabled during this step has left `solids`
        // already but not yet the compound, so indices into `solids` may have shifted.
        const auto* compound = static_cast<const btCompoundShape*>(o->getCollisionShape());
        // A manifold's point can hold an index from before the compound lost children.
        if (index >= compound->getNumChildShapes()) return nullptr;
        auto* c = static_cast<Collider*>(compound->getChildShape(index)->getUserPointer());
        return c && c->state_.inSimulation ? c : nullptr;
    }
    // Other ids do not name a child of the compound, so the body's recorded concave child answers
    // for them; the caller drops the manifold if this is null.
    return s.concaveChild;
}

// --- contacts ---------------------------------------------------------------------------------

// --- receivers ----------------------------------------------------------------------------------

// Asked for both sides of every touching pair each step, so the answer is kept: most steps no
// component comes or goes anywhere, and then it is one comparison.
bool PhysicsContacts::MayReceive(Collider& c) {
    ColliderState& s = c.state_;
    const std::uint64_t anywhere = c.gameObject().world().ComponentChanges();
    // The world's count covers component changes on any object. If it moved from 40 to 41 because
    // of an unrelated object, the two per-object counts below still match, and the kept answer is
    // returned without a scan.
    if (anywhere == s.receiverCheckedAnywhere && s.owner == s.receiverOwner) return s.mayReceive;
    const GameObject& go = c.gameObject();
    // Null when the body sits on the collider's own object, so that object is not scanned twice.
    const GameObject* bodyObject =
        s.owner && &s.owner->gameObject() != &go ? &s.owner->gameObject() : nullptr;
    const std::uint64_t changes = go.ComponentChanges();
    const std::uint64_t bodyChanges = bodyObject ? bodyObject->ComponentChanges() : 0;
    const bool same = s.owner == s.receiverOwner && changes == s.receiverObjectChanges &&
                      bodyChanges == s.receiverBodyChanges;
    // The stamps are renewed even when the answer holds, which brings the next call back to the
    // single comparison above.
    s.receiverCheckedAnywhere = anywhere;
    s.receiverOwner = s.owner;
    s.receiverObjectChanges = changes;
    s.receiverBodyChanges = bodyChanges;
    if (same) return s.mayReceive;
    auto any = [](const GameObject& object) {
        for (const auto& component : object.Components()) {
            if (dynamic_cast<const Behaviour*>(component.get()) &&
                !IsPhysicsComponent(component.get()))
                return true;
        }
        return false;
    };
    // Disabled behaviours count here, as the answer says who could hear; whether they are enabled
    // is checked at delivery.
    s.mayReceive = any(go) || (bodyObject && any(*bodyObject));
    return s.mayReceive;
}

void PhysicsContacts::Receivers(Collider& c, Rigidbody* body,
                                std::vector<Ref<Behaviour>>& out) const {
    out.clear();
    auto collect = [&out](const GameObject& object) {
        for (const auto& component : object.Components()) {
            auto* b = dynamic_cast<Behaviour*>(component.get());
            if (b && !IsPhysicsComponent(b) && b->IsActiveAndEnabled()) out.emplace_back(b);
        }
    };
    collect(c.gameObject());
    if (body && &body->gameObject() != &c.gameObject()) collect(body->gameObject());
}

// As Receivers, but the behaviours that could hear (enabled or not) are kept per collider slot
// and looked for again only when a component comes or goes on either object.
void PhysicsContacts::CachedReceivers(Collider& c, Rigidbody* body,
                                      std::vector<Ref<Behaviour>>& out) {
    const ColliderHandle h = c.state_.handle;
    // A collider that is detached or whose handle no longer resolves to it must not use the slot's
    // list, which may belong to another collider by now. Its receivers are looked up afresh
    // instead.
    if (!c.state_.attached || book_.Resolve(h) != &c) {
        Receivers(c, body, out);
        return;
    }
    if (h.slot >= book_.receivers.size()) book_.receivers.resize(h.slot + 1);
    ContactBook::Receivers& cache = book_.receivers[h.slot];
    const GameObject& go = c.gameObject();
    const GameObject* bodyObject =
        body && &body->gameObject() != &go ? &body->gameObject() : nullptr;
    const std::uint64_t anywhere = go.world().ComponentChanges();
    // The body is part of the match because callers differ: touches pass the current owner, while
    // exits pass the body remembered by the pair.
    const bool same = cache.body == body && cache.bodyObject == bodyObject &&
                      (cache.anywhere == anywhere ||
                       (cache.objectChanges == go.ComponentChanges() &&
                        cache.bodyChanges == (bodyObject ? bodyObject->ComponentChanges() : 0)));
    if (!same) {
        cache.behaviours.clear();
        auto collect = [&cache](const GameObject& object) {
            for (const auto& component : object.Components()) {
                auto* b = dynamic_cast<Behaviour*>(component.get());
                if (b && !IsPhysicsComponent(b)) cache.behaviours.emplace_back(b);
            }
        };
        collect(go);
        if (bodyObject) collect(*bodyObject);
        cache.body = body;
        cache.bodyObject = bodyObject;
        cache.objectChanges = go.ComponentChanges();
        cache.bodyChanges = bodyObject ? bodyObject->ComponentChanges() : 0;
    }
    cache.anywhere = anywhere;
    out.clear();
    // The caller gets copies of the references, so callbacks that add or remove components can
    // rebuild the kept list without disturbing the walk over `out`.
    for (const Ref<Behaviour>& r : cache.behaviours) {
        Behaviour* b = r.Get();
        if (b && b->IsActiveAndEnabled()) out.push_back(r);
    }
}

// --- delivery -----------------------------------------------------------------------------------

void PhysicsContacts::QueueExit(const PairState& st, std::vector<Exit>& out) const {
    // Exits are delivered within the frame, while both colliders can still be read.
    Collider* a = book_.Resolve(st.a);
    Collider* b = book_.Resolve(st.b);
    // A fresh pair had no enter, so it gets no exit. Both handles must still resolve, which is why
    // a collider's exits have to be queued before its slot is released.
    if (!st.fresh && a && b) out.push_back({a, b, st.bodyA, st.bodyB, st.trigger});
}

void PhysicsContacts::QueueExitsOf(Collider& c, bool destroyed) {
    const ColliderHandle h = c.state_.handle;
    // A destroyed collider goes past this even during a delivery, since its pairs hold pointers
    // that must not be used later. One that is only switched off is noted once, however often it
    // is toggled.
    if (book_.delivering && !destroyed) {
        if (std::find(book_.leaving.begin(), book_.leaving.end(), h) == book_.leaving.end())
            book_.leaving.push_back(h);
        return;
    }
    EndPairsOf(h);
}

void PhysicsContacts::EndPairsOf(ColliderHandle h) {
    book_.Erase([&](const ContactBook::Pair& p) {
        if (p.state.a != h && p.state.b != h) return false;
        QueueExit(p.state, book_.pendingExits);
        return true;
    });
}

void PhysicsContacts::Deliver() {
    ScratchPool<Exit>::Lease exits(book_.exitScratch);
    // The waiting exits come first and EndUntouched appends to them, so exits are heard in the
    // order the pairs ended.
    exits->swap(book_.pendingExits);
    EndUntouched(*exits);
    ScratchPool<Touching>::Lease touches(book_.touchScratch);
    // Has to follow EndUntouched, which merges the newly met pairs into `pairs`, the only list
    // read here.
    ListTouching(*touches);
    // Read after the merge, which may itself raise the count; from here on a different value means
    // a callback removed pairs and the listed positions no longer hold.
    const std::uint64_t erasures = book_.erasures;
    book_.delivering = true;
    DeliverExits(*exits);
    DeliverTouching(*touches, erasures);
    // Cleared before the postponed pairs are ended, so colliders switched off by the exit
    // callbacks below end their pairs at once.
    book_.delivering = false;
    for (const ColliderHandle h : book_.leaving) EndPairsOf(h);
    book_.leaving.clear();
    if (!book_.pendingExits.empty()) {
        // Exits the callbacks above caused belong to this delivery.
        ScratchPool<Exit>::Lease again(book_.exitScratch);
        // One round only: exits that these callbacks cause stay in pendingExits for a later
        // delivery, so callbacks that keep toggling colliders cannot hold the step here.
        again->swap(book_.pendingExits);
        DeliverExits(*again);
    }
}

void PhysicsContacts::EndUntouched(std::vector<Exit>& exits) {
    // Pairs that ended are left out here, their exits queued after those already waiting; the
    // merge walks in key order, which is creation order, so no hash order leaks into delivery.
    book_.Merge([&](const ContactBook::Pair& p) {
        if (p.state.lastStep == book_.stepIndex) return false;
        QueueExit(p.state, exits);
        return true;
    });
}

void PhysicsContacts::ListTouching(std::vector<Touching>& out) const {
    // A copy is listed rather than walking `pairs` in place, since callbacks may erase from it
    // during delivery.
    for (std::size_t i = 0; i < book_.pairs.size(); ++i) {
        const PairState& st = book_.pairs[i].state;
        Collider* a = book_.Resolve(st.a);
        Collider* b = book_.Resolve(st.b);
        if (a && b)
            out.push_back(
                {book_.pairs[i].key, i, a, b, st.trigger, st.firstContact, st.contactCount});
    }
}

// Anything the callbacks so far disabled or destroyed has already had its exit.
ContactBook::Pair* PhysicsContacts::PairOf(const Touching& t, std::uint64_t erasures) {
    // With the count unchanged the position is still right and no lookup is needed. After a
    // removal later pairs have shifted, so the key finds the pair or shows that it is gone.
    if (book_.erasures == erasures) return &book_.pairs[t.index];
    return book_.Find(t.key);
}

void PhysicsContacts::DeliverTouching(const std::vector<Touching>& touches,
                                      std::uint64_t erasures) {
    ScratchPool<Ref<Behaviour>>::Lease receivers(book_.receiverScratch);
    ScratchPool<ContactPoint>::Lease points(book_.pointScratch);
    Collision collision;
    // Borrows the pooled list's room for the contact points; it is swapped back at the end,
    // emptied of its references.
    collision.contacts.swap(*points);
    for (const Touching& t : touches) {
        ContactBook::Pair* found = PairOf(t, erasures);
        if (!found) continue;
        const bool enter = found->state.fresh;
        // Cleared before any callback, because `found` may dangle after one. It also lets a pair
        // ended inside its own enter callback queue an exit, which a fresh pair would not get.
        found->state.fresh = false;
        // The pair is looked up again for the second side, as the first side's callbacks may have
        // ended it.
        for (int side = 0; side < 2 && PairOf(t, erasures); ++side) {
            Collider& self = side == 0 ? *t.a : *t.b;
            Collider& other = side == 0 ? *t.b : *t.a;
            CachedReceivers(self, self.state_.owner, *receivers);
            if (receivers->empty()) continue;
            if (!t.trigger) DescribeCollision(t, side, self, other, collision);
            CallTouching(*receivers, t, enter, other, collision, erasures);
        }
    }
    collision.contacts.clear();
    collision.contacts.swap(*points);
}

void PhysicsContacts::DescribeCollision(const Touching& t, int side, Collider& self,
                                        Collider& other, Collision& collision) const {
    Rigidbody* otherBody = other.state_.owner;
    Aim(collision, other, otherBody);
    // Other minus self: a body falling at (0, -5, 0) onto a still floor sees (0, 5, 0), and the
    // floor sees (0, -5, 0).
    collision.relativeVelocity =
        SideVelocity(other, otherBody) - SideVelocity(self, self.state_.owner);
    collision.contacts.clear();
    collision.impulse = Vector3::zero;
    // Stored normals point towards a, so the second side gets them reversed. With normal (0, 1, 0)
    // and impulses 2 and 3, side 0 totals (0, 5, 0) and side 1 totals (0, -5, 0).
    const float sign = side == 0 ? 1.0f : -1.0f;
    for (std::uint32_t i = 0; i < t.count; ++i) {
        const ContactBook::RawContact& raw = book_.contacts[t.first + i];
        ContactPoint point;
        point.point = raw.point;
        point.normal = raw.normalOnA * sign;
        point.separation = raw.separation;
        point.impulse = point.normal * raw.impulse;
        point.thisCollider = Ref<Collider>(&self);
        point.otherCollider = Ref<Collider>(&other);
        collision.impulse += point.impulse;
        collision.contacts.push_back(std::move(point));
    }
    collision.contactCount = static_cast<int>(collision.contacts.size());
}

Vector3 PhysicsContacts::SideVelocity(const Collider& c, const Rigidbody* body) {
    // The body's velocity comes before the controller's; a collider with neither counts as still.
    if (body) return body->state_.stepVelocity;
    if (c.state_.isController) return static_cast<const CharacterController&>(c).Velocity();
    return Vector3::zero;
}

void PhysicsContacts::CallTouching(const std::vector<Ref<Behaviour>>& receivers, const Touching& t,
                                   bool enter, Collider& other, const Collision& collision,
                                   std::uint64_t erasures) {
    for (const Ref<Behaviour>& r : receivers) {
        Behaviour* b = r.Get();
        // Tested before each call because an earlier receiver may have destroyed or disabled this
        // behaviour, or ended the pair.
        if (!b || !b->IsActiveAndEnabled() || !PairOf(t, erasures)) continue;
        if (t.trigger) {
            if (enter) {
                World::Guarded(b, [&] { b->OnTriggerEnter(other); });
            } else {
                World::Guarded(b, [&] { b->OnTriggerStay(other); });
            }
        } else if (enter) {
            World::Guarded(b, [&] { b->OnCollisionEnter(collision); });
        } else {
            World::Guarded(b, [&] { b->OnCollisionStay(collision); });
        }
    }
}

void PhysicsContacts::DeliverExits(std::vector<Exit>& exits) {
    ScratchPool<Ref<Behaviour>>::Lease receivers(book_.receiverScratch);
    Collision collision;
    // The list passed in must be detached from pendingExits, as callbacks can append there during
    // this walk. The pairs are already gone from the book, so there is no PairOf check as in
    // CallTouching.
    for (const Exit& e : exits) {
        for (int side = 0; side < 2; ++side) {
            Collider& self = side == 0 ? *e.a : *e.b;
            Collider& other = side == 0 ? *e.b : *e.a;
            // The bodies come from the exit, not the colliders' current owners, which may have
            // changed since the pair last touched.
            Rigidbody* body = (side == 0 ? e.bodyA : e.bodyB).Get();
            Rigidbody* otherBody = (side == 0 ? e.bodyB : e.bodyA).Get();
            CachedReceivers(self, body, *receivers);
            if (receivers->empty()) continue;
            if (!e.trigger) {
                // Starts from an empty Collision: an exit has no contact points, impulse or
                // relative velocity to report, only the other side.
                collision = Collision();
                Aim(collision, other, otherBody);
            }
            for (const Ref<Behaviour>& r : *receivers) {
                Behaviour* b = r.Get();
                if (!b || !b->IsActiveAndEnabled()) continue;
                if (e.trigger) {
                    World::Guarded(b, [&] { b->OnTriggerExit(other); });
                } else {
                    World::Guarded(b, [&] { b->OnCollisionExit(collision); });
                }
            }
        }
    }
}

}  // namespace engine::detail
