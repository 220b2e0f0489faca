#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/physics_internal.h"

namespace engine {

using namespace detail;

namespace {

// Air the controller keeps between its skin and whatever it stops against.
constexpr float kGap = 0.001f;
constexpr int kSlideIterations = 4;

btTransform At(const Vector3& p) {
    btTransform t;
    t.setIdentity();
    t.setOrigin(ToBt(p));
    return t;
}

}  // namespace

bool PhysicsWorld::Impl::BlocksController(const CharacterController& cc,
                                          const Collider& other) const {
    const ColliderState& s = other.state_;
    if (&other == &cc || !s.inSimulation || s.builtTrigger || s.isWheel) return false;
    const GameObject& go = cc.gameObject();
    if (&other.gameObject() == &go) return false;
    if (s.owner && (&s.owner->gameObject() == &go || !s.owner->detectCollisions_)) return false;
    if (s.isController && !static_cast<const CharacterController&>(other).detectCollisions_)
        return false;
    if (filter.LayersIgnored(go.Layer(), other.gameObject().Layer())) return false;
    return !filter.PairIgnored(cc, other);
}

// One call of Move: the controller, its skinned capsule and what it met on the way.
struct PhysicsWorld::Impl::ControllerMove {
    using Touch = ControllerTouch;
    struct Result {
        Vector3 position;
        CollisionFlags flags = CollisionFlags::None;
        bool steepLanding = false;
    };

    ControllerMove(Impl& world, CharacterController& cc, const Vector3& motion)
        : world(world),
          cc(cc),
          motion(motion),
          g(cc.state_.geometry),
          shape(static_cast<const btConvexShape&>(*cc.state_.shape)),
          accept([this](Collider& o) { return this->world.BlocksController(this->cc, o); }),
          walkableCos(std::cos(std::clamp(cc.slopeLimit_, 0.0f, 90.0f) * Mathf::Deg2Rad)),
          touches(world.controllerMovesUnderWay == 0 ? world.controllerTouches : ownTouches),
          sweeps(world.controllerMovesUnderWay == 0 ? world.controllerSweeps : ownSweeps),
          triggers(world.controllerMovesUnderWay == 0 ? world.controllerTriggers : ownTriggers),
          pushes(world.controllerMovesUnderWay == 0 ? world.controllerPushes : ownPushes) {
        ++world.controllerMovesUnderWay;
        // Room for a crowded move before the first one, so a steady frame never grows them.
        constexpr std::size_t kRoom = 64;
        if (touches.capacity() < kRoom) touches.reserve(kRoom);
        if (sweeps.capacity() < kRoom) sweeps.reserve(kRoom);
        if (triggers.capacity() < kRoom) triggers.reserve(kRoom);
        if (pushes.capacity() < kRoom) pushes.reserve(kRoom);
        touches.clear();
        ground.layerMask = world.filter.LayersMet(cc.gameObject().Layer());
        ground.triggers = QueryTriggerInteraction::Ignore;
        ground.ignoreCollider = &cc;
    }
    ~ControllerMove() { --world.controllerMovesUnderWay; }
    ControllerMove(const ControllerMove&) = delete;
    ControllerMove& operator=(const ControllerMove&) = delete;

    bool Walkable(const Vector3& n) const { return n.y >= walkableCos - 1e-4f; }

    // Moves `pos` by `delta` up to the first blocking touch (kept), short by the gap.
    bool Sweep(Vector3& pos, const Vector3& delta, SweepResult& hit) {
        const float length = delta.Magnitude();
        if (length < 1e-7f) return false;
        const Vector3 dir = delta / length;
        std::vector<SweepResult>& results = sweeps;
        results.clear();
        world.queries.Sweep(shape, At(pos), dir, length + kGap, accept, results, true, true);
        if (results.empty()) {
            pos += delta;
            return false;
        }
        pos += dir * std::clamp(results[0].distance - kGap, 0.0f, length);
        hit = results[0];
        touches.push_back({hit.collider, hit.point, hit.normal, dir, length});
        return true;
    }

    // Whether a touch below the controller is ground it can stand on. A sweep's normal at an
    // edge leans towards the controller, so the face just beyond the touch decides: a probe ray
    // a hair away from the capsule's axis, down onto the surface that was met.
    bool Standable(const Vector3& pos, const SweepResult& hit) {
        Vector3 away{hit.point.x - pos.x, 0.0f, hit.point.z - pos.z};
        away = away.SqrMagnitude() > 1e-10f ? away.Normalized() : Vector3::zero;
        RaycastHit face;
        if (world.queries.RayQuery(hit.point + away * 0.005f + Vector3::up * 0.02f, Vector3::down,
                                   0.04f, ground, &face) &&
            face.collider.Get() == hit.collider) {
            return Walkable(face.normal);
        }
        return Walkable(hit.normal);
    }

    // Out of anything the controller was left overlapping (a body that moved into it).
    Vector3 Recover(Vector3 origin) {
        if (!cc.overlapRecovery_) return origin;
        std::vector<Collider*>& over = triggers;
        for (int i = 0; i < kSlideIterations; ++i) {
            over.clear();
            pushes.clear();
            world.queries.Overlaps(*cc.state_.shape, At(origin), accept, -1e-4f, over, false,
                                   &pushes);
            if (pushes.empty()) break;
            const auto deepest =
                std::max_element(pushes.begin(), pushes.end(), [](const auto& a, const auto& b) {
                    return a.second.SqrMagnitude() < b.second.SqrMagnitude();
                });
            origin += deepest->second + deepest->second.Normalized() * kGap;
        }
        return origin;
    }

    // Up by the rise and the step; returns the height gained by the step alone.
    float Rise(Result& r, float stepUp) {
        const float rise = std::max(motion.y, 0.0f);
        if (rise + stepUp <= 0.0f) return 0.0f;
        SweepResult hit;
        const float before = r.position.y;
        if (Sweep(r.position, Vector3::up * (rise + stepUp), hit) && r.position.y - before < rise)
            r.flags = r.flags | CollisionFlags::Above;
        return std::max(0.0f, r.position.y - before - rise);
    }

    // The horizontal motion, sliding along what it meets.
    void Across(Result& r, float stepUp) {
        Vector3& pos = r.position;
        SweepResult hit;
        const Vector3 horizontal{motion.x, 0.0f, motion.z};
        Vector3 remaining = horizontal;
        for (int i = 0; i < kSlideIterations && remaining.SqrMagnitude() > 1e-12f; ++i) {
            const Vector3 before = pos;
            if (!Sweep(pos, remaining, hit)) break;
            r.flags = r.flags | CollisionFlags::Sides;
            Vector3 left = remaining - (pos - before);
            const Vector3 n = hit.normal;
            const Vector3 across{n.x, 0.0f, n.z};
            if (stepUp <= 0.0f && Walkable(n)) {
                left = Vector3::ProjectOnPlane(left, n);  // up the slope
            } else if (across.SqrMagnitude() > 1e-8f) {
                // Stepping handles what can be climbed; anything met on the way across is a wall.
                const Vector3 wall = across.Normalized();
                left -= wall * Vector3::Dot(left, wall);
                left.y = 0.0f;
            } else {
                left = Vector3::zero;
            }
            if (Vector3::Dot(left, horizontal) <= 0.0f) break;
            remaining = left;
        }
    }

    // Back down by the step and the fall, landing or sliding down what is too steep.
    void Down(Result& r, float stepUp, float stepRise, float feet) {
        Vector3& pos = r.position;
        SweepResult hit;
        Vector3 down = Vector3::down * (stepRise + std::max(-motion.y, 0.0f));
        for (int i = 0; i < kSlideIterations && down.SqrMagnitude() > 1e-12f; ++i) {
            const Vector3 before = pos;
            if (!Sweep(pos, down, hit)) break;
            r.flags = r.flags | CollisionFlags::Below;
            // A rounded bottom can perch on an edge higher than the step offset; what counts is
            // the height of the touch itself.
            if (stepUp > 0.0f && hit.point.y - feet > stepUp + 1e-3f) r.steepLanding = true;
            if (Standable(pos, hit)) break;  // standing
            if (stepUp > 0.0f) r.steepLanding = true;
            // Too steep to stand on: slide down along it.
            Vector3 left = Vector3::ProjectOnPlane(down - (pos - before), hit.normal);
            if (left.y > 0.0f) left.y = 0.0f;
            if (left.SqrMagnitude() < 1e-12f) break;
            down = left;
        }
    }

    Result Attempt(const Vector3& origin, float stepUp) {
        Result r;
        r.position = origin;
        const float stepRise = Rise(r, stepUp);
        Across(r, stepUp);
        Down(r, stepUp, stepRise, origin.y - g.halfHeight - g.radius);
        return r;
    }

    // Triggers touched where the move ended; they are heard at the next step.
    void NoteTriggers(const Vector3& at) {
        triggers.clear();
        const std::function<bool(Collider&)> isTrigger = [this](Collider& o) {
            return o.state_.inSimulation && o.state_.builtTrigger &&
                   world.filter.ShouldCollide(cc, o);
        };
        world.queries.Overlaps(*cc.state_.shape, At(at), isTrigger, 0.0f, triggers, false);
        for (Collider* trigger : triggers) {
            if (std::find(cc.movedThrough_.begin(), cc.movedThrough_.end(), trigger) ==
                cc.movedThrough_.end())
                cc.movedThrough_.push_back(trigger);
        }
    }

    // Tells the controller's object what it ran into.
    void ReportTouches() const {
        if (touches.empty()) return;
        std::vector<Ref<Behaviour>> listeners;
        for (const auto& component : cc.gameObject().Components()) {
            auto* b = dynamic_cast<Behaviour*>(component.get());
            if (b && dynamic_cast<ControllerColliderHitListener*>(b) && b->IsActiveAndEnabled())
                listeners.emplace_back(b);
        }
        for (const Touch& touch : touches) {
            if (!touch.collider->Alive()) continue;
            ControllerColliderHit hit;
            hit.controller = Ref<CharacterController>(&cc);
            hit.collider = Ref<Collider>(touch.collider);
            Rigidbody* body = touch.collider->state_.owner;
            hit.rigidbody = Ref<Rigidbody>(body);
            hit.gameObject = Ref<GameObject>(&touch.collider->gameObject());
            hit.transform =
                Ref<Transform>(body ? &body->transform() : &touch.collider->transform());
            hit.point = touch.point;
            hit.normal = touch.normal;
            hit.moveDirection = touch.direction;
            hit.moveLength = touch.length;
            for (const Ref<Behaviour>& r : listeners) {
                Behaviour* b = r.Get();
                if (!b || !b->IsActiveAndEnabled()) continue;
                World::Guarded(b, [&] {
                    dynamic_cast<ControllerColliderHitListener*>(b)->OnControllerColliderHit(hit);
                });
            }
        }
    }

    Impl& world;
    CharacterController& cc;
    const Vector3 motion;
    const ColliderGeometry& g;  // the capsule with its skin
    const btConvexShape& shape;
    const std::function<bool(Collider&)> accept;
    const float walkableCos;
    QueryFilter ground;
    std::vector<Touch> ownTouches;
    std::vector<SweepResult> ownSweeps;
    std::vector<Collider*> ownTriggers;
    std::vector<std::pair<Collider*, Vector3>> ownPushes;
    std::vector<Touch>& touches;
    std::vector<SweepResult>& sweeps;
    std::vector<Collider*>& triggers;  // also what the overlap recovery finds
    std::vector<std::pair<Collider*, Vector3>>& pushes;
};

// Collide and slide in three passes, as walking works: up by the step offset, across, and back
// down onto the ground. A step that lands on ground too steep to stand on is taken back.
CollisionFlags PhysicsWorld::Impl::Move(CharacterController& cc, const Vector3& motion) {
    if (!cc.IsActiveAndEnabled()) return CollisionFlags::None;
    owner.Sync();
    ColliderState& s = cc.state_;
    Transform& t = cc.transform();
    const float dt = Time::DeltaTime();
    if (!std::isfinite(motion.x) || !std::isfinite(motion.y) || !std::isfinite(motion.z) ||
        motion.Magnitude() < cc.minMoveDistance_) {
        cc.velocity_ = Vector3::zero;
        cc.flags_ = CollisionFlags::None;
        return cc.flags_;
    }
    if (!s.inSimulation || !s.object) {
        // A controller scaled to nothing collides with nothing.
        t.SetPosition(t.Position() + motion);
        cc.velocity_ = dt > 0.0f ? motion / dt : Vector3::zero;
        cc.flags_ = CollisionFlags::None;
        return cc.flags_;
    }
    ControllerMove move(*this, cc, motion);
    const ColliderGeometry& g = s.geometry;
    const Vector3 start = ShapeFrame(t, g).position;
    const Vector3 origin = move.Recover(start);
    const bool sideways = motion.x * motion.x + motion.z * motion.z > 1e-12f;
    const float stepUp = HasAny(cc.flags_, CollisionFlags::Below) && sideways
                             ? std::max(cc.stepOffset_, 0.0f)
                             : 0.0f;
    ControllerMove::Result result = move.Attempt(origin, stepUp);
    if (stepUp > 0.0f && result.steepLanding) {
        move.touches.clear();
        result = move.Attempt(origin, 0.0f);
    }

    const Vector3 delta = result.position - start;
    t.SetPosition(t.Position() + delta);
    (void)t.Position();
    s.syncedVersion = t.Version();
    s.object->setWorldTransform(At(ShapeFrame(t, g).position));
    if (s.inBulletWorld) dynamics->updateSingleAabb(s.object.get());
    cc.velocity_ = dt > 0.0f ? delta / dt : Vector3::zero;
    cc.flags_ = result.flags;
    move.NoteTriggers(ShapeFrame(t, g).position);
    move.ReportTouches();
    return cc.flags_;
}

// --- wheels -----------------------------------------------------------------------------------

namespace {

// What one grounded wheel does in a step, worked out before any force is applied.
struct TyreForces {
    float load = 0.0f;  // suspension force along the wheel's up axis
    Vector3 forward, side;
    float fx = 0.0f, fy = 0.0f;  // along forward and side
    float slip = 0.0f, slipAngle = 0.0f;
    float omega = 0.0f;  // the wheel's spin after the step
};

// Brakes `omega` towards 0 by the wheel's brake torque over the step, never past it.
float Braked(const WheelCollider& wheel, float omega, float inertia, float dt) {
    const float step = std::max(wheel.BrakeTorque(), 0.0f) / inertia * dt;
    return Mathf::Abs(omega) <= step ? 0.0f : omega - Mathf::Sign(omega) * step;
}

// Forward slip and its force; the tyre's pull on the wheel must not carry it past rolling in
// one step.
void Traction(const WheelCollider& wheel, float radius, float inertia, float dt, float along,
              TyreForces& f) {
    f.slip = (f.omega * radius - along) / std::max(Mathf::Abs(along), 1.0f);
    f.fx = f.slip == 0.0f ? 0.0f
                          : Mathf::Sign(f.slip) * wheel.ForwardFriction().Evaluate(f.slip) * f.load;
    const float rolling = along / radius;
    float after = f.omega - f.fx * radius / inertia * dt;
    if ((f.omega - rolling) * (after - rolling) < 0.0f) {
        after = rolling;
        f.fx = (f.omega - rolling) * inertia / (radius * dt);
    }
    f.omega = Braked(wheel, after, inertia, dt);
}

// Sideways slip angle and its force, at most what stops the sideways motion at the contact in
// one step. `stopMass` is the body's mass as a push across the wheel at its contact feels it, its
// turning included: a wheel far from the centre of mass turns the body as much as it moves it, so
// a stop worked out from the body's mass alone overshoots, the contact swings from side to side
// each step and the body yaws more than its wheels steer it.
void Grip(const WheelCollider& wheel, float dt, float along, float across, float stopMass,
          TyreForces& f) {
    f.slipAngle = std::atan2(across, std::max(Mathf::Abs(along), 1.0f));
    f.fy = across == 0.0f
               ? 0.0f
               : -Mathf::Sign(across) * wheel.SidewaysFriction().Evaluate(f.slipAngle) * f.load;
    const float stop = stopMass * Mathf::Abs(across) / dt;
    f.fy = std::clamp(f.fy, -stop, stop);
}

// Both held inside the friction circle of the larger extremum value.
void FrictionCircle(const WheelCollider& wheel, TyreForces& f) {
    const WheelFrictionCurve& fc = wheel.ForwardFriction();
    const WheelFrictionCurve& sc = wheel.SidewaysFriction();
    const float grip =
        std::max(fc.extremumValue * fc.stiffness, sc.extremumValue * sc.stiffness) * f.load;
    const float total = std::sqrt(f.fx * f.fx + f.fy * f.fy);
    if (total > grip && total > 0.0f) {
        f.fx *= grip / total;
        f.fy *= grip / total;
    }
}

}  // namespace

void PhysicsWorld::Impl::StepWheels(float dt) {
    if (wheels.empty() || dt <= 0.0f) return;
    std::vector<std::pair<Rigidbody*, int>>& counts = wheelsPerBody;
    counts.clear();
    for (WheelCollider* w : wheels) {
        Rigidbody* rb = w->state_.owner;
        if (!rb || !w->IsActiveAndEnabled()) continue;
        auto it = std::find_if(counts.begin(), counts.end(),
                               [rb](const auto& p) { return p.first == rb; });
        if (it == counts.end()) {
            counts.emplace_back(rb, 1);
        } else {
            ++it->second;
        }
    }
    for (WheelCollider* w : wheels) {
        Rigidbody* rb = w->state_.owner;
        int count = 0;
        for (const auto& [body, n] : counts) {
            if (body == rb) count = n;
        }
        StepWheel(*w, count, dt);
    }
}

void PhysicsWorld::Impl::StepWheel(WheelCollider& wheel, int wheelsOnBody, float dt) {
    Rigidbody* rb = wheel.state_.owner;
    const float travel = std::max(wheel.suspensionDistance_, 0.0f);
    const float radius = std::max(wheel.radius_, 1e-3f);
    const float inertia = std::max(0.5f * wheel.mass_ * radius * radius, 1e-4f);
    wheel.grounded_ = false;
    wheel.hit_ = WheelHit();
    if (!rb || !wheel.IsActiveAndEnabled() || !rb->state_.inBulletWorld || rb->isKinematic_) {
        wheel.extension_ = travel;
        wheel.angularVelocity_ = Braked(wheel, wheel.angularVelocity_, inertia, dt);
        return;
    }
    wheel.sprungMass_ = rb->mass_ / static_cast<float>(wheelsOnBody);
    const Transform& t = wheel.transform();
    const Vector3 up = t.Up();
    QueryFilter below;
    below.layerMask = filter.LayersMet(wheel.gameObject().Layer());
    below.triggers = QueryTriggerInteraction::Ignore;
    below.ignoreBody = rb;
    RaycastHit ground;
    TyreForces f;
    // The wheel spins up under its motor and slows by its own damping.
    f.omega = wheel.angularVelocity_ + wheel.motorTorque_ / inertia * dt;
    f.omega /= 1.0f + std::max(wheel.dampingRate_, 0.0f) * dt / inertia;
    if (!queries.RayQuery(t.TransformPoint(wheel.center_), -up, travel + radius, below, &ground)) {
        wheel.extension_ = travel;
        wheel.angularVelocity_ = Braked(wheel, f.omega, inertia, dt);
        wheel.spin_ = std::fmod(wheel.spin_ + wheel.angularVelocity_ * dt * Mathf::Rad2Deg, 360.0f);
        return;
    }
    wheel.grounded_ = true;
    const float extension = std::clamp(ground.distance - radius, 0.0f, travel);
    const float compression = travel - extension;
    const float compressionSpeed = (wheel.extension_ - extension) / dt;
    wheel.extension_ = extension;
    // The spring carries the sprung mass at its target point and works from there.
    const JointSpring& spring = wheel.suspensionSpring_;
    const float carried = wheel.sprungMass_ * std::max(0.0f, -Vector3::Dot(gravity, up));
    f.load =
        std::max(0.0f, carried + spring.spring * (compression - spring.targetPosition * travel) +
                           spring.damper * compressionSpeed);
    const Vector3 n = ground.normal;
    f.forward = Quaternion::AngleAxis(wheel.steerAngle_, up) * t.Forward();
    f.forward = Vector3::Normalize(f.forward - n * Vector3::Dot(f.forward, n));
    f.side = Vector3::Cross(n, f.forward);
    Vector3 v = rb->GetPointVelocity(ground.point);
    Rigidbody* other = ground.rigidbody.Get();
    if (other) v -= other->GetPointVelocity(ground.point);
    const float along = Vector3::Dot(v, f.forward);
    Traction(wheel, radius, inertia, dt, along, f);
    btRigidBody& body = *rb->state_.body;
    // Each of the body's wheels takes its share of stopping the contact's sideways motion.
    const float denominator = body.computeImpulseDenominator(ToBt(ground.point), ToBt(f.side));
    const float stopMass = denominator > 0.0f
                               ? 1.0f / (denominator * static_cast<float>(wheelsOnBody))
                               : wheel.SprungMass();
    Grip(wheel, dt, along, Vector3::Dot(v, f.side), stopMass, f);
    FrictionCircle(wheel, f);

    const Vector3 force = up * f.load + f.forward * f.fx + f.side * f.fy;
    const Vector3 at = ground.point + up * wheel.forceAppPointDistance_;
    body.applyForce(ToBt(force), ToBt(at) - body.getCenterOfMassPosition());
    body.activate(true);
    if (other && !other->isKinematic_) other->AddForceAtPosition(-force, ground.point);
    wheel.angularVelocity_ = f.omega;
    wheel.spin_ = std::fmod(wheel.spin_ + f.omega * dt * Mathf::Rad2Deg, 360.0f);
    wheel.hit_.collider = ground.collider;
    wheel.hit_.point = ground.point;
    wheel.hit_.normal = n;
    wheel.hit_.forwardDir = f.forward;
    wheel.hit_.sidewaysDir = f.side;
    wheel.hit_.force = f.load;
    wheel.hit_.forwardSlip = f.slip;
    wheel.hit_.sidewaysSlip = f.slipAngle;
}

}  // namespace engine
