#pragma once

#include <cstdint>

#include "engine/core/behaviour.h"
#include "engine/math/math.h"

namespace engine {

class NavigationSystem;

// How far the agent's current path goes toward its destination.
enum class NavMeshPathStatus {
    PathComplete = 0,  // reaches the destination (also: no path asked for)
    PathPartial = 1,   // ends at the reachable point nearest to the destination
    PathInvalid = 2,   // no destination on the mesh near the point asked for
};

// A character that walks the navigation mesh toward a destination, keeping clear of other
// agents. Its transform's position is its feet. When it is enabled it is placed on the nearest
// point of the mesh within kPlacementDistance; when there is none it stays off the mesh, says so
// once in the log, and every call on it is a no-op until it is warped, re-enabled or the mesh is
// rebaked. Agents move in the frame's navigation step, after Update.
class NavMeshAgent final : public Behaviour {
public:
    static constexpr float kPlacementDistance = 2.0f;

    ~NavMeshAgent() override;

    // --- designer settings (metres, seconds, degrees) ---
    float Speed() const { return speed_; }
    void SetSpeed(float speed);
    float Acceleration() const { return acceleration_; }
    void SetAcceleration(float acceleration);
    float AngularSpeed() const { return angularSpeed_; }
    void SetAngularSpeed(float degreesPerSecond);
    float StoppingDistance() const { return stoppingDistance_; }
    void SetStoppingDistance(float distance);
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    float Height() const { return height_; }
    void SetHeight(float height);
    // Slow down ahead of the destination so as to stop at the stopping distance; without it the
    // agent keeps its speed until it is there and then brakes.
    bool AutoBraking() const { return autoBraking_; }
    void SetAutoBraking(bool autoBraking) { autoBraking_ = autoBraking; }
    // Whether the agent writes its position and its heading to the transform.
    bool UpdatePosition() const { return updatePosition_; }
    void SetUpdatePosition(bool update) { updatePosition_ = update; }
    bool UpdateRotation() const { return updateRotation_; }
    void SetUpdateRotation(bool update) { updateRotation_ = update; }

    // --- movement ---
    // Plans a path to the point of the mesh nearest to `target` now; false (and PathInvalid) when
    // the mesh has no point near it or the agent is off the mesh.
    bool SetDestination(const Vector3& target);
    // The destination asked for last, or the agent's position when there is none.
    Vector3 Destination() const;
    bool HasPath() const { return hasPath_; }
    // Drops the path; the agent brakes to a halt.
    void ResetPath();
    // A stopped agent brakes to a halt and keeps its path; clearing the flag walks on.
    bool IsStopped() const { return isStopped_; }
    void SetIsStopped(bool stopped);
    // Distance along the path to its end; 0 without a path.
    float RemainingDistance() const;
    NavMeshPathStatus PathStatus() const { return pathStatus_; }
    // The agent's velocity. A written velocity moves the agent this frame; after it the agent
    // goes back to its path, or brakes when it has none or is stopped.
    Vector3 Velocity() const { return velocity_; }
    void SetVelocity(const Vector3& velocity);
    // Moves the agent to the point of the mesh nearest to `position` (within
    // kPlacementDistance), keeping its destination. False, and nothing moves, when there is none.
    bool Warp(const Vector3& position);
    bool IsOnNavMesh() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnMarkedDestroyed() override;

private:
    friend class NavigationSystem;
    // Logs the off-mesh warning the first time only, so a script calling every frame does not
    // flood the log.
    void WarnOffMesh(const char* call);
    NavigationSystem* System() const;

    float speed_ = 3.5f;
    float acceleration_ = 8.0f;
    float angularSpeed_ = 120.0f;
    float stoppingDistance_ = 0.0f;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    bool autoBraking_ = true;
    bool updatePosition_ = true;
    bool updateRotation_ = true;
    bool isStopped_ = false;

    // Kept by the navigation system.
    NavigationSystem* system_ = nullptr;  // while registered
    int crowdIndex_ = -1;                 // slot in the crowd, -1 while off the mesh
    bool registered_ = false;
    bool placementPending_ = false;
    bool warned_ = false;
    bool hasPath_ = false;
    bool arrived_ = false;
    bool velocityWritten_ = false;
    bool replan_ = false;        // the crowd dropped the path for a written velocity: plan again
    bool pendingStop_ = false;   // brake after a written velocity, having no path
    bool cornersFresh_ = false;  // the crowd's corners belong to the current path and position
    NavMeshPathStatus pathStatus_ = NavMeshPathStatus::PathComplete;
    Vector3 destination_;
    Vector3 velocity_;
    Vector3 writtenVelocity_;
    Vector3 lastPosition_;  // the position last written to, or read from, the transform
};

}  // namespace engine
