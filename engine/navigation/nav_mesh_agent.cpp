/*
 * Holds an agent's settings and turns calls on it into requests to the NavigationSystem it is
 * registered with, which finds paths and keeps most of the private state as a friend. Enabling
 * registers the agent; disabling, marking for destruction and destruction unregister it. Movement
 * calls first ask whether the agent is on the mesh, which also settles a placement still pending,
 * and otherwise warn and do nothing. Setters refuse bad numbers and keep the old value.
 */
#include "engine/navigation/nav_mesh_agent.h"

#include <cmath>
#include <limits>

#include "engine/core/debug.h"
#include "engine/core/format.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/navigation_system.h"

namespace engine {
namespace {

// Designer numbers are refused, keeping the old value, when they are not finite or too small.
bool Accept(const NavMeshAgent& agent, const char* field, float value, float min, bool exclusive) {
    // The finite test comes first, so infinity is refused although it passes the comparison. With
    // a minimum of 0, a speed of 0 is accepted but a radius of 0 is not, because radius and height
    // pass `exclusive`.
    if (std::isfinite(value) && (exclusive ? value > min : value >= min)) return true;
    Debug::LogError(
        Format("NavMeshAgent on \"{0}\": {1} {2} refused (must be {3} {4})",
               agent.gameObject().Name(), field, value, exclusive ? "above" : "at least", min),
        &agent);
    return false;
}

}  // namespace

NavMeshAgent::~NavMeshAgent() {
    // Covers an agent that is destroyed while still registered; after an earlier unregistration
    // this does nothing.
    if (registered_) {
        if (NavigationSystem* system = System()) system->Unregister(*this);
    }
}

NavigationSystem* NavMeshAgent::System() const {
    // Null stands for "not registered", so callers test this one result instead of reading system_
    // and registered_ separately.
    return registered_ ? system_ : nullptr;
}

void NavMeshAgent::OnEnable() {
    // A prototype is never registered, so its System() stays null and movement calls on it end in
    // the off-mesh path.
    if (gameObject().IsPrototype()) return;
    NavigationSystem::Of(world()).Register(*this);
}

void NavMeshAgent::OnDisable() {
    if (NavigationSystem* system = System()) system->Unregister(*this);
}

void NavMeshAgent::OnMarkedDestroyed() {
    // Out of the crowd at once: other agents stop making way for it this very frame.
    if (NavigationSystem* system = System()) system->Unregister(*this);
}

void NavMeshAgent::WarnOffMesh(const char* call) {
    // One flag serves both messages: once the placement warning is out, ignored calls are no
    // longer reported either.
    if (warned_) return;
    warned_ = true;
    // A null `call` means that placement itself failed, rather than that a script's call was
    // ignored.
    if (call) {
        Debug::LogWarning(Format("NavMeshAgent on \"{0}\" is not on a navigation mesh; {1} ignored",
                                 gameObject().Name(), call),
                          this);
    } else {
        Debug::LogWarning(Format("NavMeshAgent on \"{0}\" is not close enough to a navigation mesh "
                                 "(within {1} m) to be placed on it",
                                 gameObject().Name(), kPlacementDistance),
                          this);
    }
}

bool NavMeshAgent::IsOnNavMesh() const {
    NavigationSystem* system = System();
    if (!system) return false;
    // A placement still waiting is carried out before the answer is given, so this const query can
    // change the agent; hence the cast.
    system->PlacePending(const_cast<NavMeshAgent&>(*this));
    return crowdIndex_ >= 0;
}

// --- settings ---

void NavMeshAgent::SetSpeed(float speed) {
    if (Accept(*this, "speed", speed, 0.0f, false)) speed_ = speed;
}
void NavMeshAgent::SetAcceleration(float acceleration) {
    // A refused value returns before the system is told. Acceleration, radius and height are
    // announced when they change; speed, angular speed and stopping distance are only stored.
    if (!Accept(*this, "acceleration", acceleration, 0.0f, false)) return;
    acceleration_ = acceleration;
    if (NavigationSystem* system = System()) system->ParametersChanged(*this);
}
void NavMeshAgent::SetAngularSpeed(float degreesPerSecond) {
    if (Accept(*this, "angularSpeed", degreesPerSecond, 0.0f, false))
        angularSpeed_ = degreesPerSecond;
}
void NavMeshAgent::SetStoppingDistance(float distance) {
    if (Accept(*this, "stoppingDistance", distance, 0.0f, false)) stoppingDistance_ = distance;
}
void NavMeshAgent::SetRadius(float radius) {
    if (!Accept(*this, "radius", radius, 0.0f, true)) return;
    radius_ = radius;
    if (NavigationSystem* system = System()) system->ParametersChanged(*this);
}
void NavMeshAgent::SetHeight(float height) {
    if (!Accept(*this, "height", height, 0.0f, true)) return;
    height_ = height;
    if (NavigationSystem* system = System()) system->ParametersChanged(*this);
}

// --- movement ---

bool NavMeshAgent::SetDestination(const Vector3& target) {
    // This check has to stay first: true implies that the agent is registered, which is what lets
    // System() be dereferenced below without a null test.
    if (!IsOnNavMesh()) {
        WarnOffMesh("SetDestination");
        return false;
    }
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) {
        Debug::LogError(Format("NavMeshAgent on \"{0}\": SetDestination to a point that is not "
                               "finite refused",
                               gameObject().Name()),
                        this);
        return false;
    }
    return System()->SetDestination(*this, target);
}

Vector3 NavMeshAgent::Destination() const {
    // Depends on hasPath_, not on destination_, which may still hold an earlier target.
    return hasPath_ ? destination_ : transform().Position();
}

void NavMeshAgent::ResetPath() {
    if (!IsOnNavMesh()) {
        WarnOffMesh("ResetPath");
        return;
    }
    System()->ResetPath(*this);
}

void NavMeshAgent::SetIsStopped(bool stopped) {
    // Before the agent is enabled (scene data) the flag is only a setting.
    if (registered_ && !IsOnNavMesh()) {
        WarnOffMesh("isStopped");
        return;
    }
    isStopped_ = stopped;
}

float NavMeshAgent::RemainingDistance() const {
    if (!IsOnNavMesh()) {
        // The cast is needed because the warning sets warned_. The 0 returned here looks the same
        // as having no path left, so callers who care must ask IsOnNavMesh().
        const_cast<NavMeshAgent*>(this)->WarnOffMesh("remainingDistance");
        return 0.0f;
    }
    return System()->RemainingDistance(*this);
}

void NavMeshAgent::SetVelocity(const Vector3& velocity) {
    if (!IsOnNavMesh()) {
        WarnOffMesh("velocity");
        return;
    }
    if (!std::isfinite(velocity.x) || !std::isfinite(velocity.y) || !std::isfinite(velocity.z)) {
        Debug::LogError(Format("NavMeshAgent on \"{0}\": a velocity that is not finite refused",
                               gameObject().Name()),
                        this);
        return;
    }
    velocity_ = velocity;
    // Velocity() answers with the new value at once; the separate copy and its flag mark it as
    // written by a caller rather than produced by the agent's own movement.
    writtenVelocity_ = velocity;
    velocityWritten_ = true;
}

bool NavMeshAgent::Warp(const Vector3& position) {
    // Asks only for registration, not for a place on the mesh, since warping is one way for an
    // agent off the mesh to get onto it.
    NavigationSystem* system = System();
    if (!system) {
        WarnOffMesh("Warp");
        return false;
    }
    return system->Warp(*this, position);
}

}  // namespace engine
