// The navigation components' designer fields, so scene data can build and configure them.

#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_bake_settings.h"
#include "engine/scene/type_registry.h"

namespace engine {

VEXA_ENUM(NavMeshPathStatus, {"PathComplete", 0}, {"PathPartial", 1}, {"PathInvalid", 2});

VEXA_COMPONENT(NavMeshAgent, Behaviour) {
    type.Property("speed", &NavMeshAgent::Speed, &NavMeshAgent::SetSpeed)
        .Property("acceleration", &NavMeshAgent::Acceleration, &NavMeshAgent::SetAcceleration)
        .Property("angularSpeed", &NavMeshAgent::AngularSpeed, &NavMeshAgent::SetAngularSpeed)
        .Property("stoppingDistance", &NavMeshAgent::StoppingDistance,
                  &NavMeshAgent::SetStoppingDistance)
        .Property("radius", &NavMeshAgent::Radius, &NavMeshAgent::SetRadius)
        .Property("height", &NavMeshAgent::Height, &NavMeshAgent::SetHeight)
        .Property("autoBraking", &NavMeshAgent::AutoBraking, &NavMeshAgent::SetAutoBraking)
        .Property("updatePosition", &NavMeshAgent::UpdatePosition, &NavMeshAgent::SetUpdatePosition)
        .Property("updateRotation", &NavMeshAgent::UpdateRotation, &NavMeshAgent::SetUpdateRotation)
        .Property("isStopped", &NavMeshAgent::IsStopped, &NavMeshAgent::SetIsStopped)
        .Operation("ResetPath", &NavMeshAgent::ResetPath);
}

VEXA_COMPONENT(NavMeshBakeSettings, Component) {
    type.Field("agentRadius", &NavMeshBakeSettings::agentRadius)
        .Field("agentHeight", &NavMeshBakeSettings::agentHeight)
        .Field("maxClimb", &NavMeshBakeSettings::maxClimb)
        .Field("maxSlope", &NavMeshBakeSettings::maxSlope)
        .Field("cellSize", &NavMeshBakeSettings::cellSize)
        .Field("cellHeight", &NavMeshBakeSettings::cellHeight);
}

}  // namespace engine
