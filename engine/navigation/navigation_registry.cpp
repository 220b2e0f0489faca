// The navigation components' designer fields, so scene data can build and configure them.

#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_bake_settings.h"
#include "engine/scene/type_registry.h"

namespace engine {

// The numbers are what scene data sees for each status. An agent without a path reads PathComplete
// too, so that value alone does not prove an arrival.
VEXA_ENUM(NavMeshPathStatus, {"PathComplete", 0}, {"PathPartial", 1}, {"PathInvalid", 2});

// The properties go through the agent's getters and setters, not its fields, so a value loaded
// from a scene takes the same route as one set by a program.
VEXA_COMPONENT(NavMeshAgent, Behaviour) {
    // A Doc and a limit apply to the property named just before them, so a new property goes in
    // whole, ahead of the next one. AtLeast(0) admits zero and Above(0) does not.
    type.Property("speed", &NavMeshAgent::Speed, &NavMeshAgent::SetSpeed)
        .Doc("m/s", "top speed along the path")
        .AtLeast(0)
        .Property("acceleration", &NavMeshAgent::Acceleration, &NavMeshAgent::SetAcceleration)
        .Doc("m/s^2", "how fast the agent gains and loses speed")
        .AtLeast(0)
        .Property("angularSpeed", &NavMeshAgent::AngularSpeed, &NavMeshAgent::SetAngularSpeed)
        .Doc("deg/s", "how fast the agent turns towards its heading")
        .AtLeast(0)
        .Property("stoppingDistance", &NavMeshAgent::StoppingDistance,
                  &NavMeshAgent::SetStoppingDistance)
        .Doc("m", "how far short of the destination the agent stops")
        .AtLeast(0)
        .Property("radius", &NavMeshAgent::Radius, &NavMeshAgent::SetRadius)
        .Doc("m", "the room the agent takes in the crowd")
        .Above(0)
        .Property("height", &NavMeshAgent::Height, &NavMeshAgent::SetHeight)
        .Doc("m", "the agent's height")
        .Above(0)
        .Property("autoBraking", &NavMeshAgent::AutoBraking, &NavMeshAgent::SetAutoBraking)
        .Doc("",
             "slow down ahead of the destination so as to stop at the stopping distance; without "
             "it the agent keeps its speed until it is there and then brakes")
        .Property("updatePosition", &NavMeshAgent::UpdatePosition, &NavMeshAgent::SetUpdatePosition)
        .Doc("", "whether the agent writes its position and its heading to the transform")
        .Property("updateRotation", &NavMeshAgent::UpdateRotation, &NavMeshAgent::SetUpdateRotation)
        .Doc("", "whether the agent turns its transform to face where it walks")
        .Property("isStopped", &NavMeshAgent::IsStopped, &NavMeshAgent::SetIsStopped)
        .Doc("", "a stopped agent brakes to a halt and keeps its path; clearing the flag walks on")
        .Operation("ResetPath", &NavMeshAgent::ResetPath);
}

// These are plain fields without setters: changing one does nothing by itself.
// NavigationSystem::Rebake reads them through ReadBakeConfig, so a new value shows in the mesh
// after the next bake.
VEXA_COMPONENT(NavMeshBakeSettings, Component) {
    // The limits match the ranges noted beside the fields in the header, plus an upper bound of
    // 100 m on the lengths; change both places together. A climb of 0 is valid, a radius or height
    // of 0 is not.
    type.Field("agentRadius", &NavMeshBakeSettings::agentRadius)
        .Doc("m", "kept clear of walls and edges")
        .Above(0, 100)
        .Field("agentHeight", &NavMeshBakeSettings::agentHeight)
        .Doc("m", "headroom a place needs to be walkable")
        .Above(0, 100)
        .Field("maxClimb", &NavMeshBakeSettings::maxClimb)
        .Doc("m", "tallest step an agent walks up")
        .Range(0, 100)
        .Field("maxSlope", &NavMeshBakeSettings::maxSlope)
        .Doc("deg", "steepest walkable ground")
        .Range(0, 89)
        .Field("cellSize", &NavMeshBakeSettings::cellSize)
        .Doc("m", "horizontal voxel size")
        .Range(0.01, 2)
        .Field("cellHeight", &NavMeshBakeSettings::cellHeight)
        .Doc("m", "vertical voxel size")
        .Range(0.01, 2);
}

}  // namespace engine
