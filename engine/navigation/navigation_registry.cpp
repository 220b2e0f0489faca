// The navigation components' designer fields, so scene data can build and configure them.

#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_bake_settings.h"
#include "engine/scene/type_registry.h"

namespace engine {

VEXA_ENUM(NavMeshPathStatus, {"PathComplete", 0}, {"PathPartial", 1}, {"PathInvalid", 2});

VEXA_COMPONENT(NavMeshAgent, Behaviour) {
    type.Property("speed", &NavMeshAgent::Speed, &NavMeshAgent::SetSpeed)
        .Doc("s", "--- designer settings (metres, seconds, degrees) ---")
        .Property("acceleration", &NavMeshAgent::Acceleration, &NavMeshAgent::SetAcceleration)
        .Property("angularSpeed", &NavMeshAgent::AngularSpeed, &NavMeshAgent::SetAngularSpeed)
        .Property("stoppingDistance", &NavMeshAgent::StoppingDistance,
                  &NavMeshAgent::SetStoppingDistance)
        .Doc("m", "")
        .Property("radius", &NavMeshAgent::Radius, &NavMeshAgent::SetRadius)
        .Doc("m", "")
        .Property("height", &NavMeshAgent::Height, &NavMeshAgent::SetHeight)
        .Property("autoBraking", &NavMeshAgent::AutoBraking, &NavMeshAgent::SetAutoBraking)
        .Doc("",
             "Slow down ahead of the destination so as to stop at the stopping distance; without "
             "it the agent keeps its speed until it is there and then brakes")
        .Property("updatePosition", &NavMeshAgent::UpdatePosition, &NavMeshAgent::SetUpdatePosition)
        .Doc("", "Whether the agent writes its position and its heading to the transform")
        .Property("updateRotation", &NavMeshAgent::UpdateRotation, &NavMeshAgent::SetUpdateRotation)
        .Property("isStopped", &NavMeshAgent::IsStopped, &NavMeshAgent::SetIsStopped)
        .Doc("", "A stopped agent brakes to a halt and keeps its path; clearing the flag walks on")
        .Operation("ResetPath", &NavMeshAgent::ResetPath);
}

VEXA_COMPONENT(NavMeshBakeSettings, Component) {
    type.Field("agentRadius", &NavMeshBakeSettings::agentRadius)
        .Doc("m", "metres kept clear of walls and edges (> 0)")
        .Field("agentHeight", &NavMeshBakeSettings::agentHeight)
        .Doc("m", "metres of headroom a place needs to be walkable (> 0)")
        .Field("maxClimb", &NavMeshBakeSettings::maxClimb)
        .Doc("m", "tallest step an agent walks up, metres (>= 0)")
        .Field("maxSlope", &NavMeshBakeSettings::maxSlope)
        .Doc("deg", "steepest walkable ground, degrees (0..89)")
        .Field("cellSize", &NavMeshBakeSettings::cellSize)
        .Doc("m", "horizontal voxel size, metres (0.01..2)")
        .Field("cellHeight", &NavMeshBakeSettings::cellHeight)
        .Doc("m", "vertical voxel size, metres (0.01..2)");
}

}  // namespace engine
