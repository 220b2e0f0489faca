#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/layers.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"

namespace Vexa {

// On an avatar's foot IK target: keeps the foot planted where it landed and, once the ground
// under the body beside it has moved a step away, swings it in an arc to a spot a little ahead.
// The two feet wait for each other, so only one is ever in the air.
class IKFootSolver : public engine::Behaviour {
public:
    bool isMovingForward = false;
    engine::LayerMask terrainLayer;
    engine::Ref<engine::Transform> body;
    engine::Ref<IKFootSolver> otherFoot;
    float speed = 4.0f;
    float stepDistance = 0.2f;
    float stepLength = 0.2f;
    float sideStepLength = 0.1f;
    float stepHeight = 0.3f;
    engine::Vector3 footOffset;
    engine::Vector3 footRotOffset;
    float footYPosOffset = 0.1f;
    float rayStartYOffset = 0.0f;
    float rayLength = 1.5f;

    void Start() override;
    void Update() override;

    bool IsMoving() const { return lerp_ < 1.0f; }

private:
    float footSpacing_ = 0.0f;
    engine::Vector3 oldPosition_, currentPosition_, newPosition_;
    engine::Vector3 oldNormal_, currentNormal_, newNormal_;
    float lerp_ = 1.0f;
};

}  // namespace Vexa
