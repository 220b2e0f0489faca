#pragma once

#include "core/grab/grab_types.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/scene/asset.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace Vexa {

// A marked place on a grabbable where a hand may hold it, with the hand pose to show there. The
// grabbable picks the nearest point valid for the grabbing hand whose angle to the hand is within
// MaxDegreeDifferenceAllowed. A point valid for both hands with InvertLeftHand on is split, the
// first time a left hand asks, into a right-hand point and a mirrored left-hand copy.
class GrabPoint : public engine::Behaviour {
public:
    HandPoseType handPoseType = HandPoseType::HandPose;
    engine::Ref<engine::Asset> SelectedHandPose;
    HandPoseId HandPose = HandPoseId::Default;
    bool LeftHandIsValid = true;
    bool RightHandIsValid = true;
    bool InvertLeftHand = false;
    // Which local position components and Euler angles the mirrored copy negates.
    bool InvertLeftPositionX = true;
    bool InvertLeftPositionY = false;
    bool InvertLeftPositionZ = false;
    bool InvertLeftEulerX = false;
    bool InvertLeftEulerY = true;
    bool InvertLeftEulerZ = true;
    // Authoring reference; not read while the game runs.
    engine::Ref<engine::Transform> HandPosition;
    // 360 allows any angle between the hand and the point.
    float MaxDegreeDifferenceAllowed = 360.0f;
    float IndexBlendMin = 0.0f;
    float IndexBlendMax = 0.0f;
    float ThumbBlendMin = 0.0f;
    float ThumbBlendMax = 0.0f;
    bool ShowAngleGizmo = true;
    engine::Ref<engine::GameObject> LeftHandPreviewPrefab;
    engine::Ref<engine::GameObject> RightHandPreviewPrefab;

    // Makes this point right-handed and returns a mirrored left-hand copy beside it; nullptr
    // unless InvertLeftHand, LeftHandIsValid and RightHandIsValid are all on.
    GrabPoint* SetupMirroredGrabPoint();
};

}  // namespace Vexa
