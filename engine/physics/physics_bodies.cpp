/*
 * Keeps Bullet's objects in step with the engine's colliders and rigid bodies. Queued colliders
 * are placed first: a solid one on a body becomes part of that body's shape, while static
 * colliders, triggers and controllers get a Bullet object of their own. Bodies marked dirty are
 * then built anew. SyncTransforms carries outside transform writes into Bullet, PrepareStep
 * readies each body for a step, and WriteBack copies the results out, relying on what PrepareStep
 * recorded. Version numbers and the last written pose tell outside writes from the class's own.
 */
#include "engine/physics/physics_bodies.h"

#include <algorithm>
#include <cmath>

#include "engine/core/debug.h"
#include "engine/physics/physics_internal.h"

namespace engine::detail {

PhysicsBodies::PhysicsBodies(btDiscreteDynamicsWorld& dynamics, btDbvtBroadphase& broadphase,
                             BodyEvents& events)
    : dynamics_(dynamics), broadphase_(broadphase), events_(events) {}

// --- registration -----------------------------------------------------------------------------

std::uint32_t PhysicsBodies::CarrierOf(Transform& t) {
    // Colliders and bodies on one transform share an entry of carried_, so a single change notice
    // for that transform leads to all of them.
    if (moved_.Watches(t)) return moved_.KeyOf(t);
    // Entries of transforms destroyed since are free again.
    moved_.TakeReleased(releasedBuffer_);
    for (std::uint32_t key : releasedBuffer_) {
        // Emptied before the key is handed out again, or the next transform to get it would
        // inherit pointers that belonged to the old one.
        carried_[key].bodies.clear();
        carried_[key].colliders.clear();
        freeCarried_.push_back(key);
    }
    std::uint32_t key;
    // Freed keys are used up before the table grows, so creating and destroying objects over and
    // over doesn't enlarge it.
    if (freeCarried_.empty()) {
        key = static_cast<std::uint32_t>(carried_.size());
        carried_.emplace_back();
    } else {
        key = freeCarried_.back();
        freeCarried_.pop_back();
    }
    moved_.Watch(t, key);
    return key;
}

void PhysicsBodies::Add(Collider& c) {
    // The collider remembers its own slot, which lets Forget remove it without a search and gives
    // SyncTransforms its order.
    c.state_.index = static_cast<std::uint32_t>(colliders_.size());
    colliders_.push_back(&c);
    c.state_.carrier = CarrierOf(c.transform());
    carried_[c.state_.carrier].colliders.push_back(&c);
}

// Takes the collider out of the lists only; its Bullet object is not touched here.
void PhysicsBodies::Forget(Collider& c) {
    ColliderState& s = c.state_;
    std::erase(carried_[s.carrier].colliders, &c);
    // A pointer left in the queue would be followed by the next PlaceQueued.
    if (s.queued) std::erase(dirtyColliders_, &c);
    s.queued = false;
    const std::uint32_t index = s.index;
    // The last entry fills the gap, so removal doesn't shift the rest: forgetting B in A, B, C, D
    // leaves A, D, C, with D's index now 1. When the collider is itself the last, it is assigned
    // to itself and popped.
    colliders_[index] = colliders_.back();
    colliders_[index]->state_.index = index;
    colliders_.pop_back();
}

void PhysicsBodies::Add(Rigidbody& rb) {
    rb.state_.index = static_cast<std::uint32_t>(bodies_.size());
    bodies_.push_back(&rb);
    rb.state_.carrier = CarrierOf(rb.transform());
    carried_[rb.state_.carrier].bodies.push_back(&rb);
}

// Works as the collider version does, swapping in the last body and correcting its index.
void PhysicsBodies::Forget(Rigidbody& rb) {
    std::erase(carried_[rb.state_.carrier].bodies, &rb);
    const std::uint32_t index = rb.state_.index;
    bodies_[index] = bodies_.back();
    bodies_[index]->state_.index = index;
    bodies_.pop_back();
}

void PhysicsBodies::Queue(Collider& c) {
    ColliderState& s = c.state_;
    // The flag keeps a collider in the queue once, however many of its settings change before the
    // next placement.
    if (s.queued || !s.attached) return;
    s.queued = true;
    dirtyColliders_.push_back(&c);
}

// Takes everything apart in an order Bullet can stand: objects leave the world before they are
// freed, and bodies go before the colliders' shapes, since a body's compound points into those
// shapes. Afterwards colliders and bodies are detached and hold no world.
void PhysicsBodies::ReleaseAll() {
    for (Collider* c : colliders_) {
        ColliderState& s = c->state_;
        if (s.object && s.inBulletWorld) {
            if (auto* rb = btRigidBody::upcast(s.object.get())) {
                dynamics_.removeRigidBody(rb);
            } else {
                dynamics_.removeCollisionObject(s.object.get());
            }
        }
        s.inBulletWorld = false;
    }
    for (Rigidbody* rb : bodies_) {
        BodyState& s = rb->state_;
        if (s.inBulletWorld) dynamics_.removeRigidBody(s.body.get());
        s.inBulletWorld = false;
        s.body.reset();
        s.ownShape.reset();
        s.solids.clear();
        s.triggers.clear();
        s.joints.clear();
        s.world = nullptr;
        s.attached = false;
    }
    for (Collider* c : colliders_) {
        ColliderState& s = c->state_;
        s.object.reset();
        s.shape.reset();
        s.meshData.reset();
        s.world = nullptr;
        s.attached = false;
        s.owner = nullptr;
        s.inSimulation = false;
    }
}

// --- structure ---------------------------------------------------------------------------------

Rigidbody* PhysicsBodies::FindOwner(const Collider& c) const {
    // Starts at the collider's own object and climbs, so the nearest body wins. A disabled body is
    // passed over, which hands its colliders to the next active one above, or to none.
    for (const Transform* t = &c.transform(); t; t = t->Parent()) {
        for (const auto& component : t->gameObject().Components()) {
            auto* rb = component->As<Rigidbody>();
            if (rb && rb->Alive() && rb->IsActiveAndEnabled()) return rb;
        }
    }
    return nullptr;
}

void PhysicsBodies::PlaceQueued() {
    // The two lists trade places, so both keep their room from step to step.
    std::vector<Collider*>& candidates = placing_;
    candidates.clear();
    if (allDirty_) {
        // A copy, because placing works through a list of its own while colliders_ stays the
        // register.
        candidates.assign(colliders_.begin(), colliders_.end());
        allDirty_ = false;
    } else {
        candidates.swap(dirtyColliders_);
    }
    for (Collider* c : dirtyColliders_) c->state_.queued = false;
    dirtyColliders_.clear();
    for (Collider* c : candidates) PlaceCollider(*c);
    // Placing only marks bodies as dirty, so a body is rebuilt once here even if ten of its
    // colliders changed.
    RebuildBodies();
}

void PhysicsBodies::RebalanceIfDue() {
    // Inserting many leaves one by one leaves Bullet's bounding-volume trees lopsided, which
    // every ray and sweep pays for; a scene load rebalances them once.
    if (addedSinceOptimize_ > 64) {
        // The counter goes up with each object that AddOwnObject or AddBody puts into the world;
        // removals don't lower it, and Readd doesn't count.
        broadphase_.optimize();
        addedSinceOptimize_ = 0;
    }
}

// Undoes the last placement, going by what was built then (builtTrigger, owner) and not by the
// collider's present settings. A solid on a body can't be pulled out alone, so its body is marked
// for a rebuild; an object of its own leaves the world at once.
void PhysicsBodies::DetachPlacement(Collider& c) {
    ColliderState& s = c.state_;
    if (!s.inSimulation) return;
    if (s.owner && !s.builtTrigger && !s.isController) {
        s.owner->state_.dirty = true;
        s.childIndex = -1;
    } else if (s.object && s.inBulletWorld) {
        RemoveOwnObject(c);
    }
}

void PhysicsBodies::PlaceOwnObject(Collider& c) {
    ColliderState& s = c.state_;
    // Taken out first and added again at the end, so Bullet makes its broadphase entry from the
    // new shape, flags and pose.
    if (s.object && s.inBulletWorld) RemoveOwnObject(c);
    const bool carried = s.owner != nullptr;
    if (!s.object) {
        if (s.isController) {
            // A controller is a rigid body of mass 0 without a motion state; the other kinds need
            // only a plain collision object.
            btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, s.shape.get());
            s.object = std::make_unique<btRigidBody>(info);
        } else {
            s.object = std::make_unique<btCollisionObject>();
        }
    }
    btCollisionObject& o = *s.object;
    o.setCollisionShape(s.shape.get());
    o.setUserPointer(&c);
    o.setUserIndex(kColliderTag);
    o.setContactProcessingThreshold(kSolverContactThreshold);
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (s.isController) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        o.forceActivationState(DISABLE_DEACTIVATION);
    } else if (s.builtTrigger) {
        // Contacts are still found, but they push nothing.
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (carried) {
            // A trigger on a body moves with it, so it is kinematic and kept awake; one without a
            // body stays static and asleep.
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            o.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            flags |= btCollisionObject::CF_STATIC_OBJECT;
            o.forceActivationState(ISLAND_SLEEPING);
        }
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        o.forceActivationState(ISLAND_SLEEPING);
    }
    o.setCollisionFlags(flags);
    const Transform& t = c.transform();
    const Pose frame = ShapeFrame(t, s.geometry);
    // The trigger's offset from its body's object, which FollowBody uses to carry it along.
    if (carried) s.localToBody = Compose(Inverse(PoseOf(s.owner->transform())), frame);
    const btTransform bt = ToBtTransform(frame);
    o.setWorldTransform(bt);
    o.setInterpolationWorldTransform(bt);
    if (auto* rb = btRigidBody::upcast(&o)) {
        // A placement is a jump, so no speed from an earlier use of the object may remain.
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        rb->setInterpolationLinearVelocity(btVector3(0, 0, 0));
        rb->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    }
    // Records the pose as taken over, so that SyncCollider doesn't handle the same change again.
    s.syncedVersion = t.Version();
    AddOwnObject(c);
}

void PhysicsBodies::AddOwnObject(Collider& c) {
    ColliderState& s = c.state_;
    if (!s.object || s.inBulletWorld) return;
    if (auto* rb = btRigidBody::upcast(s.object.get())) {
        dynamics_.addRigidBody(rb);
    } else {
        dynamics_.addCollisionObject(s.object.get());
    }
    s.inBulletWorld = true;
    ++addedSinceOptimize_;
    // A new free-standing object may touch sleeping bodies, which have to notice it. Triggers
    // carried by a body and controllers don't wake anything when added.
    if (!s.owner && !s.isController) WakeAround(*s.object);
}

void PhysicsBodies::RemoveOwnObject(Collider& c) {
    ColliderState& s = c.state_;
    if (!s.object || !s.inBulletWorld) return;
    // Must come before the removal: the bounds are read from the broadphase entry, which is gone
    // afterwards.
    WakeAround(*s.object);
    if (auto* rb = btRigidBody::upcast(s.object.get())) {
        dynamics_.removeRigidBody(rb);
    } else {
        dynamics_.removeCollisionObject(s.object.get());
    }
    s.inBulletWorld = false;
}

namespace {

// The kinds that are symmetric about their own frame, so their centre of mass lies at its origin.
// BuildBodyShape relies on this when it uses such a shape directly for a body.
bool IsPrimitive(const ColliderGeometry& g) {
    return g.kind == ColliderGeometry::Kind::Box || g.kind == ColliderGeometry::Kind::Sphere ||
           g.kind == ColliderGeometry::Kind::Capsule;
}

}  // namespace

// A collider finds its place: its shape (built again when it changed), its owner, and whether
// it takes part at all.
void PhysicsBodies::PlaceCollider(Collider& collider) {
    Collider* c = &collider;
    ColliderState& s = c->state_;
    s.queued = false;
    const bool want = c->IsActiveAndEnabled();
    // A wheel gets no shape and no Bullet object from here; it only needs to know which body it
    // belongs to.
    if (s.isWheel) {
        s.owner = want ? FindOwner(*c) : nullptr;
        return;
    }
    // A controller never belongs to a body, even when it sits below one, and it is never treated
    // as a trigger either.
    Rigidbody* newOwner = want && !s.isController ? FindOwner(*c) : nullptr;
    const bool trigger = c->IsTrigger() && !s.isController;
    bool rebuilt = false;
    if (want) {
        ColliderGeometry g = c->Geometry();
        const std::uint64_t meshVersion = g.mesh ? g.mesh->Version() : 0;
        // The mesh version is compared too, so a new version leads to a new shape even where the
        // geometry compares equal.
        if (s.shapeDirty || !(g == s.geometry) || meshVersion != s.meshVersion) {
            // Bullet must let go of the old shape before it is freed.
            if (s.inSimulation && s.owner && !s.builtTrigger) RemoveBody(*s.owner);
            DetachPlacement(*c);
            s.geometry = std::move(g);
            s.meshVersion = meshVersion;
            BuildShape(*c);
            s.shapeDirty = false;
            rebuilt = true;
        }
    }
    // A collider for which no shape exists stays out of the simulation, even when it is enabled.
    const bool sim = want && s.shape != nullptr;
    // Nothing about the placement changed, so the Bullet object keeps its contacts and its
    // neighbours keep sleeping.
    if (!rebuilt && sim == s.inSimulation && newOwner == s.owner && trigger == s.builtTrigger) {
        return;
    }
    if (!rebuilt) DetachPlacement(*c);
    // The former owner has to drop the collider as well: from its trigger list alone, or from its
    // shape by a full rebuild.
    if (s.owner && s.owner != newOwner) {
        BodyState& old = s.owner->state_;
        if (s.builtTrigger) {
            old.triggersDirty = true;
        } else {
            old.dirty = true;
        }
    }
    // Announced while owner, builtTrigger and inSimulation still hold the old values, which are
    // overwritten just below.
    if (s.inSimulation != sim || s.builtTrigger != trigger) events_.ColliderLeaving(*c);
    s.owner = newOwner;
    s.builtTrigger = trigger;
    s.inSimulation = sim;
    s.layer = c->gameObject().Layer();
    if (!sim) return;
    if (newOwner) {
        if (trigger) {
            newOwner->state_.triggersDirty = true;
        } else {
            newOwner->state_.dirty = true;
        }
    }
    // A solid on a body gets no object here; RebuildBody takes its shape in.
    if (!newOwner || trigger) PlaceOwnObject(*c);
}

// Bodies whose colliders_ changed gather them again and are built anew.
void PhysicsBodies::RebuildBodies() {
    std::vector<Collider*> found;
    for (Rigidbody* rb : bodies_) {
        BodyState& s = rb->state_;
        // Covers a body that was just enabled and one that PlaceCollider took out of Bullet to
        // free an old shape.
        if (!s.inBulletWorld && rb->IsActiveAndEnabled()) s.dirty = true;
        if (!s.dirty && !s.triggersDirty) continue;
        // The body's colliders_ are on its object and below it.
        found.clear();
        rb->gameObject().GetComponentsInChildren(found);
        // When only triggers changed, the solids and the body's shape stay as they are, and the
        // body never leaves the world.
        if (s.dirty) s.solids.clear();
        s.triggers.clear();
        for (Collider* c : found) {
            const ColliderState& cs = c->state_;
            // The search also finds colliders below a nested rigid body; those have that body as
            // their owner and are skipped.
            if (!cs.inSimulation || cs.owner != rb) continue;
            if (cs.builtTrigger) {
                s.triggers.push_back(c);
            } else if (s.dirty) {
                s.solids.push_back(c);
            }
        }
        if (s.dirty) {
            RebuildBody(*rb);
        } else {
            for (Collider* c : s.triggers) PlaceOwnObject(*c);
            s.triggersDirty = false;
        }
    }
}

void PhysicsBodies::RebuildBody(Rigidbody& rb) {
    BodyState& s = rb.state_;
    // The body leaves the world under its old shape, so Bullet never sees the shape change on an
    // object it is simulating.
    RemoveBody(rb);
    s.dirty = false;
    s.triggersDirty = false;
    if (!rb.IsActiveAndEnabled() || !s.body) {
        // A disabled body may wait for long while its colliders' shapes are freed, so it must not
        // go on pointing at them.
        DropShapes(rb);
        return;
    }
    const Pose object = PoseOf(rb.transform());
    GatherSolids(rb, object);
    Vector3 inertia = Vector3::one;
    btCollisionShape* shape = BuildBodyShape(rb, inertia);
    rb.autoCenterOfMass_ = s.comFrame.position;
    rb.autoInertiaRotation_ = s.comFrame.rotation;
    rb.autoInertia_ = inertia;

    btRigidBody& body = *s.body;
    body.setCollisionShape(shape);
    rb.ApplyDynamics();
    Place(rb, ToBtTransform(Compose(object, s.comFrame)));
    // The pose just read counts as written and synced, so the next SyncBody doesn't take it for an
    // outside move.
    s.lastWritten = object;
    s.syncedVersion = rb.transform().Version();
    AddBody(rb);
    for (Collider* c : s.triggers) PlaceOwnObject(*c);
    events_.BodyRebuilt(rb);
}

// Puts a body where its transform was written. Bullet gives a kinematic body the velocity that
// takes it from its last pose to this one over the next step; a written pose is a jump, so it
// starts from there.
void PhysicsBodies::Place(Rigidbody& rb, const btTransform& pose) {
    btRigidBody& body = *rb.state_.body;
    body.setCenterOfMassTransform(pose);
    if (rb.isKinematic_) body.setInterpolationWorldTransform(pose);
}

// The body's solid colliders_ at their offsets from its object; a dynamic body leaves a
// triangle mesh out.
void PhysicsBodies::GatherSolids(Rigidbody& rb, const Pose& object) {
    BodyState& s = rb.state_;
    std::vector<Collider*> children;
    children.reserve(s.solids.size());
    s.concaveChild = nullptr;
    for (Collider* c : s.solids) {
        ColliderState& cs = c->state_;
        // Stays -1 for a collider that is left out of the shape; SyncCarried reads it that way.
        // The others get their index when the shape is built.
        cs.childIndex = -1;
        cs.localToBody = Compose(Inverse(object), ShapeFrame(c->transform(), cs.geometry));
        cs.syncedVersion = c->transform().Version();
        if (cs.geometry.kind == ColliderGeometry::Kind::TriangleMesh) {
            if (!rb.isKinematic_) {
                // Still the body's, so it comes back when the body turns kinematic.
                Debug::LogWarning(
                    Format(
                        "'{0}': a non-convex mesh collider can't move with a dynamic rigid body; "
                        "it is left out (make the mesh convex or the body kinematic).",
                        c->Name()),
                    c);
                continue;
            }
            // One triangle mesh is enough to keep BuildCompound from computing principal axes.
            if (!s.concaveChild) s.concaveChild = c;
        }
        children.push_back(c);
    }
    // Now holds just the colliders that go into the shape, in the order that gives them their
    // child indices.
    s.solids = std::move(children);
}

// The Bullet shape of the body and its centre-of-mass frame and inertia: the lone collider's
// own shape when it can be, an empty shape without any, else a compound of them all.
btCollisionShape* PhysicsBodies::BuildBodyShape(Rigidbody& rb, Vector3& inertia) {
    BodyState& s = rb.state_;
    const std::vector<Collider*>& children = s.solids;
    // The floor keeps the mass above zero, so the shares and inertias derived from it don't
    // vanish.
    const float mass = std::max(rb.mass_, 1e-7f);
    // A custom centre or inertia frame may lie away from the collider's own, and only a compound
    // can hold a shape off its centre.
    const bool direct = children.size() == 1 && !rb.hasCustomCenterOfMass_ &&
                        !rb.hasCustomInertia_ && !rb.hasCustomInertiaRotation_ &&
                        IsPrimitive(children[0]->state_.geometry);
    if (direct) {
        Collider& c = *children[0];
        s.compound = false;
        s.ownShape.reset();
        c.state_.childIndex = 0;
        // The body's frame is laid onto the collider, so the shape needs no offset: a box 1 m
        // above the object's origin puts the centre of mass 1 m above it.
        s.comFrame = c.state_.localToBody;
        btVector3 local;
        c.state_.shape->calculateLocalInertia(mass, local);
        inertia = FromBt(local);
        return c.state_.shape.get();
    }
    if (children.empty()) {
        s.compound = false;
        s.ownShape = std::make_unique<btEmptyShape>();
        s.comFrame = {
            rb.hasCustomCenterOfMass_ ? rb.customCenterOfMass_ : Vector3::zero,
            rb.hasCustomInertiaRotation_ ? rb.customInertiaRotation_ : Quaternion::identity};
        // Nothing to measure, so the inertia is simply the mass on each axis, as if it were spread
        // about the object's origin.
        inertia = Vector3::one * mass;
        return s.ownShape.get();
    }
    return BuildCompound(rb, mass, inertia);
}

// The colliders_' shapes in one compound about the centre of mass, their masses shared by volume.
btCollisionShape* PhysicsBodies::BuildCompound(Rigidbody& rb, float mass, Vector3& inertia) {
    BodyState& s = rb.state_;
    const std::vector<Collider*>& children = s.solids;
    // With more than eight children the compound keeps a bounding-volume tree, so tests needn't
    // visit each child.
    auto compound = std::make_unique<btCompoundShape>(children.size() > 8);
    std::vector<btScalar> masses;
    float volume = 0.0f;
    for (Collider* c : children) volume += ShapeVolume(c->state_.geometry);
    for (std::size_t i = 0; i < children.size(); ++i) {
        ColliderState& cs = children[i]->state_;
        compound->addChildShape(ToBtTransform(cs.localToBody), cs.shape.get());
        cs.childIndex = static_cast<int>(i);
        const float v = ShapeVolume(cs.geometry);
        // Volumes 1 and 2 on a body of mass 6 get masses 2 and 4. If no child has any volume, they
        // share equally.
        masses.push_back(volume > 0.0f ? mass * v / volume
                                       : mass / static_cast<float>(children.size()));
    }
    btTransform principal;
    principal.setIdentity();
    btVector3 principalInertia(mass, mass, mass);
    // The calculation asks each child for its inertia, which Bullet doesn't provide for a triangle
    // mesh. The object's origin and the plain mass stand in.
    if (!s.concaveChild)
        compound->calculatePrincipalAxisTransform(masses.data(), principal, principalInertia);
    Pose com = FromBtTransform(principal);
    inertia = FromBt(principalInertia);
    if (rb.hasCustomCenterOfMass_) com.position = rb.customCenterOfMass_;
    if (rb.hasCustomInertiaRotation_) com.rotation = rb.customInertiaRotation_;
    s.comFrame = com;
    // The children were added relative to the object, but Bullet wants them relative to the centre
    // of mass. Two equal boxes at x = 0 and x = 2 put the centre at 1, so they end up at -1 and
    // +1.
    const Pose toChild = Inverse(com);
    for (std::size_t i = 0; i < children.size(); ++i) {
        // The last argument has the compound recompute its bounds only once, after the final
        // child.
        compound->updateChildTransform(
            static_cast<int>(i), ToBtTransform(Compose(toChild, children[i]->state_.localToBody)),
            i + 1 == children.size());
    }
    s.compound = true;
    btCollisionShape* shape = compound.get();
    s.ownShape = std::move(compound);
    return shape;
}

void PhysicsBodies::AddBody(Rigidbody& rb) {
    BodyState& s = rb.state_;
    // Adding twice does nothing.
    if (s.inBulletWorld || !s.body) return;
    dynamics_.addRigidBody(s.body.get());
    // addRigidBody hands every dynamic body the world's gravity; ours may not use it.
    rb.ApplyDynamics();
    s.inBulletWorld = true;
    ++addedSinceOptimize_;
    s.body->activate(true);
}

void PhysicsBodies::DropShapes(Rigidbody& rb) {
    // An idle body keeps no pointer into its colliders_' shapes, which may be freed while it
    // waits; setting its mass or modes then reads this placeholder instead.
    static btEmptyShape none;
    BodyState& s = rb.state_;
    // Bullet's body is kept and only its shape is swapped, before ownShape is freed on the next
    // line.
    if (s.body) s.body->setCollisionShape(&none);
    s.ownShape.reset();
    s.compound = false;
}

void PhysicsBodies::RemoveBody(Rigidbody& rb) {
    BodyState& s = rb.state_;
    if (!s.inBulletWorld) return;
    // The event comes first, while the body is still in the world, and the waking before the
    // removal, since it needs the body's bounds.
    events_.BodyLeaving(rb);
    WakeAround(*s.body);
    dynamics_.removeRigidBody(s.body.get());
    s.inBulletWorld = false;
}

// Takes the body out and puts it back, which makes Bullet forget its pairs and look for them again
// under the current filter. Its triggers go through the same.
void PhysicsBodies::Readd(Rigidbody& rb) {
    BodyState& s = rb.state_;
    s.filterDirty = false;
    // A body outside the world has no pairs to renew; it gets fresh ones when it is added.
    if (!s.inBulletWorld) return;
    dynamics_.removeRigidBody(s.body.get());
    dynamics_.addRigidBody(s.body.get());
    rb.ApplyDynamics();
    s.body->activate(true);
    for (Collider* c : s.triggers) Readd(*c);
}

void PhysicsBodies::Readd(Collider& c) {
    ColliderState& s = c.state_;
    if (!s.object || !s.inBulletWorld) return;
    if (auto* rb = btRigidBody::upcast(s.object.get())) {
        dynamics_.removeRigidBody(rb);
        dynamics_.addRigidBody(rb);
    } else {
        dynamics_.removeCollisionObject(s.object.get());
        dynamics_.addCollisionObject(s.object.get());
    }
}

namespace {

// Wakes every body whose bounds meet a box: support taken away or moved under a sleeping body
// has to be noticed.
struct WakeCallback : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (auto* body = btRigidBody::upcast(object)) {
            // Only sleeping dynamic bodies are woken: static and kinematic ones don't react to
            // support, and a body that is awake is left alone.
            if (!body->isStaticOrKinematicObject() && !body->isActive()) body->activate(true);
        }
        // Returning true goes on to the next object in the box.
        return true;
    }
};

}  // namespace

void PhysicsBodies::WakeAround(const btVector3& min, const btVector3& max) {
    WakeCallback callback;
    // The margin of 0.05 on each side catches bodies that rest a hair apart from the object:
    // bounds ending at y = 1 reach a body whose own start at 1.04.
    broadphase_.aabbTest(min - btVector3(0.05f, 0.05f, 0.05f), max + btVector3(0.05f, 0.05f, 0.05f),
                         callback);
}

void PhysicsBodies::WakeAround(btCollisionObject& object) {
    // Without a broadphase entry there are no bounds to search around.
    if (!object.getBroadphaseHandle()) return;
    WakeAround(object.getBroadphaseHandle()->m_aabbMin, object.getBroadphaseHandle()->m_aabbMax);
}

// Bullet places a body by its centre of mass, so the centre's offset is undone to get the object's
// pose. With the centre 1 m up and the body unrotated at height 5, the object is at 4.
Pose PhysicsBodies::ObjectFrameOfBody(const Rigidbody& rb) const {
    const BodyState& s = rb.state_;
    return Compose(FromBtTransform(s.body->getWorldTransform()), Inverse(s.comFrame));
}

// Triggers aren't part of the body's shape, so Bullet doesn't move them with it; this has to run
// after each move of the body. The bounds are refreshed too, or overlaps would be looked for at
// the old place.
void PhysicsBodies::FollowBody(Rigidbody& rb) {
    BodyState& s = rb.state_;
    if (s.triggers.empty()) return;
    const Pose object = ObjectFrameOfBody(rb);
    for (Collider* c : s.triggers) {
        ColliderState& cs = c->state_;
        if (!cs.object) continue;
        cs.object->setWorldTransform(ToBtTransform(Compose(object, cs.localToBody)));
        if (cs.inBulletWorld) dynamics_.updateSingleAabb(cs.object.get());
    }
}

// --- keeping Bullet in step with the transforms -------------------------------------------------

void PhysicsBodies::SyncTransforms() {
    if (moved_.Empty()) return;
    moved_.TakeChanged(movedBuffer_);
    syncBodies_.clear();
    syncColliders_.clear();
    for (Transform* t : movedBuffer_) {
        const Carried& carried = carried_[moved_.KeyOf(*t)];
        // Indices are gathered instead of pointers because they give the sort below an order that
        // is the same in every run.
        for (const Rigidbody* rb : carried.bodies) syncBodies_.push_back(rb->state_.index);
        for (const Collider* c : carried.colliders) syncColliders_.push_back(c->state_.index);
    }
    // In list order, as a pass over every body and collider would go: Bullet's trees, and so
    // the simulation, depend on the order their leaves move in.
    std::sort(syncBodies_.begin(), syncBodies_.end());
    std::sort(syncColliders_.begin(), syncColliders_.end());
    // Bodies go first: a trigger that moved on its body is placed from the body's pose, which must
    // be up to date by then.
    for (std::uint32_t i : syncBodies_) SyncBody(*bodies_[i]);
    for (std::uint32_t i : syncColliders_) SyncCollider(*colliders_[i]);
}

void PhysicsBodies::SyncBody(Rigidbody& rb) {
    BodyState& s = rb.state_;
    if (!s.inBulletWorld) return;
    const Transform& t = rb.transform();
    // Equal versions mean the last write was already taken over, as after WriteBack.
    if (t.Version() == s.syncedVersion) return;
    const Pose object = PoseOf(t);
    s.syncedVersion = t.Version();
    // Colliders on the body's own transform are skipped by the collider pass below.
    for (const std::vector<Collider*>* list : {&s.solids, &s.triggers}) {
        for (Collider* c : *list) {
            // The pose is not the only thing a transform write can change: a different scale gives
            // a different geometry.
            if (&c->transform() == &t && !(c->Geometry() == c->state_.geometry)) {
                c->state_.shapeDirty = true;
                events_.ColliderChanged(*c);
            }
        }
    }
    // A write that leaves the pose as good as unchanged doesn't wake the body or overwrite its
    // simulated position.
    if (NearlyEqual(object, s.lastWritten)) return;
    s.lastWritten = object;
    Place(rb, ToBtTransform(Compose(object, s.comFrame)));
    dynamics_.updateSingleAabb(s.body.get());
    s.body->activate(true);
    FollowBody(rb);
}

void PhysicsBodies::SyncCollider(Collider& c) {
    ColliderState& s = c.state_;
    if (!s.inSimulation) return;
    const Transform& t = c.transform();
    if (t.Version() == s.syncedVersion) return;
    s.syncedVersion = t.Version();
    // SyncBody has already dealt with this collider, whose transform is the body's.
    if (s.owner && &t == &s.owner->transform()) return;
    // Moving an object to another parent can give its collider a different body. It is then
    // reported for a new placement, as its old offsets mean nothing there.
    if (!s.isController && FindOwner(c) != s.owner) {
        events_.ColliderChanged(c);
        return;
    }
    const ColliderGeometry g = c.Geometry();
    if (!(g == s.geometry)) {
        s.shapeDirty = true;
        events_.ColliderChanged(c);
        return;
    }
    const Pose frame = ShapeFrame(t, g);
    if (s.owner) {
        SyncCarried(c, frame);
        return;
    }
    if (!s.object) return;
    btCollisionObject& o = *s.object;
    const btTransform bt = ToBtTransform(frame);
    if (s.inBulletWorld && o.getBroadphaseHandle()) {
        // Woken around the old bounds, for bodies that lose their support, and again below around
        // the new ones, for bodies it has been moved into.
        WakeAround(o);
        o.setWorldTransform(bt);
        o.setInterpolationWorldTransform(bt);
        dynamics_.updateSingleAabb(&o);
        WakeAround(o);
    } else {
        o.setWorldTransform(bt);
        o.setInterpolationWorldTransform(bt);
    }
}

// A collider moved on its body: its place in the body's shape, or the body's centre of mass.
void PhysicsBodies::SyncCarried(Collider& c, const Pose& frame) {
    ColliderState& s = c.state_;
    Rigidbody& rb = *s.owner;
    BodyState& b = rb.state_;
    const Pose rel = Compose(Inverse(PoseOf(rb.transform())), frame);
    // When the whole body moves, its child colliders are reported as moved as well, but their
    // offset stays the same and nothing needs doing.
    if (NearlyEqual(rel, s.localToBody)) return;
    s.localToBody = rel;
    if (!s.builtTrigger && s.childIndex < 0) return;  // left out of the body's shape
    if (s.builtTrigger) {
        // Only this trigger moved on its body; the body's others are where they were.
        if (s.object) {
            s.object->setWorldTransform(
                ToBtTransform(Compose(ObjectFrameOfBody(rb), s.localToBody)));
            if (s.inBulletWorld) dynamics_.updateSingleAabb(s.object.get());
        }
    } else if (b.compound && s.childIndex >= 0) {
        auto* compound = static_cast<btCompoundShape*>(b.ownShape.get());
        // Moves the one child in place. The body's centre of mass and inertia stay as the last
        // rebuild left them.
        compound->updateChildTransform(s.childIndex,
                                       ToBtTransform(Compose(Inverse(b.comFrame), rel)));
        if (b.inBulletWorld) dynamics_.updateSingleAabb(b.body.get());
        b.body->activate(true);
    } else if (!b.compound) {
        // A lone collider carries the centre of mass with it.
        const Pose object = ObjectFrameOfBody(rb);
        // `object` was read with the old offset. Setting the new one and placing the body from it
        // leaves the object where it is and shifts only the centre of mass.
        b.comFrame = rel;
        rb.autoCenterOfMass_ = rel.position;
        rb.autoInertiaRotation_ = rel.rotation;
        b.body->setCenterOfMassTransform(ToBtTransform(Compose(object, rel)));
        if (b.inBulletWorld) dynamics_.updateSingleAabb(b.body.get());
        b.body->activate(true);
        events_.BodyRecentred(rb);
    }
}

// Takes up layer changes and ignore settings. Here too a solid only marks its body, which the
// second loop adds again once however many of its colliders are affected; free objects and
// triggers are added again right away.
void PhysicsBodies::SyncLayers() {
    for (Collider* c : colliders_) {
        ColliderState& s = c->state_;
        if (!s.inSimulation) continue;
        const int layer = c->gameObject().Layer();
        if (layer == s.layer && !s.filterDirty) continue;
        s.layer = layer;
        s.filterDirty = false;
        if (s.owner && !s.builtTrigger) {
            s.owner->state_.filterDirty = true;
        } else {
            Readd(*c);
        }
    }
    for (Rigidbody* rb : bodies_) {
        if (rb->state_.filterDirty) Readd(*rb);
    }
}

// --- the step ---------------------------------------------------------------------------------

void PhysicsBodies::ApplyDampingFor(Rigidbody& rb, float dt) {
    BodyState& s = rb.state_;
    if (!s.body) return;
    // v' = v / (1 + drag * dt) each step, written as Bullet's v' = v * (1 - d)^dt.
    auto convert = [dt](float drag) {
        // No damping without drag; a step of zero length would also divide by zero below.
        if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
        return 1.0f - static_cast<float>(std::pow(1.0 + static_cast<double>(drag) * dt, -1.0 / dt));
    };
    // With drag 1 and a step of 0.02 s, d is 1 - 1.02^-50 = 0.63, and Bullet's (1 - d)^0.02 comes
    // to 1 / 1.02 = 0.98 per step.
    s.body->setDamping(convert(rb.drag_), convert(rb.angularDrag_));
    s.dampingStep = dt;
}

void PhysicsBodies::PrepareStep(float dt) {
    // The converted damping holds for one step length only, so it is worked out again when the
    // length changes or when a body was last converted for another.
    const bool newStep = dt != lastStep_;
    lastStep_ = dt;
    for (Rigidbody* rb : bodies_) {
        BodyState& s = rb->state_;
        if (!s.inBulletWorld) continue;
        btRigidBody& body = *s.body;
        if (newStep || s.dampingStep != dt) ApplyDampingFor(*rb, dt);
        s.stepVelocity = FromBt(body.getLinearVelocity());
        // WriteBack needs this to tell a body that slept through the step from one that fell
        // asleep in it.
        s.activeAtStep = body.isActive();
        if (s.hasMovePosition || s.hasMoveRotation) ApplyMove(*rb);
        if (!rb->isKinematic_) {
            const btVector3 w = body.getAngularVelocity();
            const float max = rb->maxAngularVelocity_;
            // Keeps the axis and shortens the rate: a limit of 7 turns (0, 14, 0) into (0, 7, 0).
            // A body that isn't spinning never gets here, so the division is by a length above
            // zero.
            if (w.length2() > max * max) body.setAngularVelocity(w * (max / w.length()));
        }
    }
}

// A pending MovePosition/MoveRotation.
void PhysicsBodies::ApplyMove(Rigidbody& rb) {
    BodyState& s = rb.state_;
    btRigidBody& body = *s.body;
    const Pose current = ObjectFrameOfBody(rb);
    // The half that wasn't asked for stays as it is: MovePosition alone keeps the current
    // rotation.
    const Pose target{s.hasMovePosition ? s.movePosition : current.position,
                      s.hasMoveRotation ? s.moveRotation : current.rotation};
    const btTransform bt = ToBtTransform(Compose(target, s.comFrame));
    if (rb.isKinematic_) {
        // Bullet derives the kinematic velocity from the last pose to this one.
        const btTransform from = body.getWorldTransform();
        body.setWorldTransform(bt);
        body.activate(true);
        // Joints are told both poses, but only if the body has some.
        if (!s.joints.empty()) events_.KinematicMoved(rb, from, bt);
    } else {
        // A dynamic body is set down at the target at once, and its velocity is not changed here.
        body.setCenterOfMassTransform(bt);
        body.activate(true);
    }
    // Each request holds for one step only.
    s.hasMovePosition = s.hasMoveRotation = false;
    FollowBody(rb);
}

void PhysicsBodies::WriteBack() {
    for (Rigidbody* rb : bodies_) {
        BodyState& s = rb->state_;
        if (!s.inBulletWorld) continue;
        btRigidBody& body = *s.body;
        // A body that fell asleep during this step still moved in it.
        if (!s.activeAtStep && !body.isActive()) continue;
        if (!rb->isKinematic_) {
            // Limited again because the step itself can have sped the spin up past the maximum.
            const btVector3 w = body.getAngularVelocity();
            const float max = rb->maxAngularVelocity_;
            if (w.length2() > max * max) body.setAngularVelocity(w * (max / w.length()));
        }
        const Pose object = ObjectFrameOfBody(*rb);
        // Compared exactly, not within a tolerance, so that even a slow creep reaches the
        // transform. A body that didn't move at all causes no write and so no new version.
        if (object.position.x == s.lastWritten.position.x &&
            object.position.y == s.lastWritten.position.y &&
            object.position.z == s.lastWritten.position.z &&
            object.rotation.x == s.lastWritten.rotation.x &&
            object.rotation.y == s.lastWritten.rotation.y &&
            object.rotation.z == s.lastWritten.rotation.z &&
            object.rotation.w == s.lastWritten.rotation.w) {
            continue;
        }
        Transform& t = rb->transform();
        t.SetPositionAndRotation(object.position, object.rotation);
        (void)t.Position();  // clean, so the next outside write shows as a new version
        // Marks the write as the simulation's own, so that SyncBody doesn't send it back to
        // Bullet.
        s.syncedVersion = t.Version();
        s.lastWritten = object;
        // Moving the parent moves the children's transforms too. Their new versions are recorded
        // as known, or the next sync would check each of these colliders for an outside write.
        if (t.ChildCount() > 0) {
            for (Collider* c : s.solids) {
                if (&c->transform() == &t) continue;
                (void)c->transform().Position();
                c->state_.syncedVersion = c->transform().Version();
            }
            for (Collider* c : s.triggers) {
                if (&c->transform() == &t) continue;
                (void)c->transform().Position();
                c->state_.syncedVersion = c->transform().Version();
            }
        }
        // Last, so that the triggers end the step where the body does.
        FollowBody(*rb);
    }
}

}  // namespace engine::detail
