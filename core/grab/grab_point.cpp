/*
 * Publishes the settings of a grab point to the type registry and splits a point that serves both
 * hands into a right-hand point and a mirrored left-hand copy. The split first switches the
 * source's flags, then clones its object under the same parent, and last corrects the clone's
 * flags and local pose. The source keeps its own pose, and its invert settings decide which signs
 * change in the clone.
 */
#include "core/grab/grab_point.h"

#include "engine/core/game_object.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

// Each Doc text belongs to the Field before it, so the two have to move together. The numbers in
// the handPoseType text repeat HandPoseType and must change with it.
VEXA_COMPONENT(GrabPoint, engine::Behaviour) {
    type.Field("handPoseType", &GrabPoint::handPoseType)
        .Doc("",
             "how the hand is shaped here (AnimatorID 0, HandPose 1, AutoPoseOnce 2, "
             "AutoPoseContinuous 3, None 4)")
        .Field("SelectedHandPose", &GrabPoint::SelectedHandPose)
        .Doc("", "pose shown for the HandPose type")
        .Field("HandPose", &GrabPoint::HandPose)
        .Doc("", "identifier passed to the animator path")
        .Field("LeftHandIsValid", &GrabPoint::LeftHandIsValid)
        .Doc("", "the left hand may use this point")
        .Field("RightHandIsValid", &GrabPoint::RightHandIsValid)
        .Doc("", "the right hand may use this point")
        .Field("InvertLeftHand", &GrabPoint::InvertLeftHand)
        .Doc("", "make a mirrored copy for the left hand")
        .Field("InvertLeftPositionX", &GrabPoint::InvertLeftPositionX)
        .Doc("", "negate that local position component in the mirrored copy")
        .Field("InvertLeftPositionY", &GrabPoint::InvertLeftPositionY)
        .Doc("", "negate that local position component in the mirrored copy")
        .Field("InvertLeftPositionZ", &GrabPoint::InvertLeftPositionZ)
        .Doc("", "negate that local position component in the mirrored copy")
        .Field("InvertLeftEulerX", &GrabPoint::InvertLeftEulerX)
        .Doc("", "negate that local Euler angle in the mirrored copy")
        .Field("InvertLeftEulerY", &GrabPoint::InvertLeftEulerY)
        .Doc("", "negate that local Euler angle in the mirrored copy")
        .Field("InvertLeftEulerZ", &GrabPoint::InvertLeftEulerZ)
        .Doc("", "negate that local Euler angle in the mirrored copy")
        .Field("HandPosition", &GrabPoint::HandPosition)
        .Doc("", "reference transform for authoring; not read while the game runs")
        .Field("MaxDegreeDifferenceAllowed", &GrabPoint::MaxDegreeDifferenceAllowed)
        .Doc("", "largest angle between hand and point at which the point may be chosen")
        .Field("IndexBlendMin", &GrabPoint::IndexBlendMin)
        .Doc("", "range of the index-finger blend while held")
        .Field("IndexBlendMax", &GrabPoint::IndexBlendMax)
        .Doc("", "range of the index-finger blend while held")
        .Field("ThumbBlendMin", &GrabPoint::ThumbBlendMin)
        .Doc("", "range of the thumb blend while held")
        .Field("ThumbBlendMax", &GrabPoint::ThumbBlendMax)
        .Doc("", "range of the thumb blend while held")
        .Field("ShowAngleGizmo", &GrabPoint::ShowAngleGizmo)
        .Doc("", "editor drawing")
        .Field("LeftHandPreviewPrefab", &GrabPoint::LeftHandPreviewPrefab)
        .Doc("", "preview hands for authoring")
        .Field("RightHandPreviewPrefab", &GrabPoint::RightHandPreviewPrefab)
        .Doc("", "preview hands for authoring");
}

GrabPoint* GrabPoint::SetupMirroredGrabPoint() {
    // A point that has been split fails this test, because its flags are cleared below, so a
    // second call returns null and makes no further copy.
    if (!InvertLeftHand || !LeftHandIsValid || !RightHandIsValid) return nullptr;
    // Cleared before cloning, so that the clone also starts with InvertLeftHand off and cannot be
    // split again.
    LeftHandIsValid = false;
    InvertLeftHand = false;

    engine::Transform& self = transform();
    // Sharing the parent gives source and copy the same local space, so the pose can be mirrored
    // by changing signs alone.
    engine::GameObject* copy = engine::Instantiate(gameObject(), self.Parent(), false);
    GrabPoint* mirrored = copy ? copy->GetComponent<GrabPoint>() : nullptr;
    if (!mirrored) return nullptr;
    mirrored->LeftHandIsValid = true;
    mirrored->RightHandIsValid = false;

    // With the default flags, position (0.02, 0.1, -0.03) becomes (-0.02, 0.1, -0.03) and angles
    // (10, 30, 5) become (10, -30, -5), a mirroring across the parent's local YZ plane.
    const auto flip = [](float v, bool on) { return on ? -v : v; };
    const engine::Vector3 p = self.LocalPosition();
    const engine::Vector3 e = self.LocalEulerAngles();
    engine::Transform& t = copy->transform();
    t.SetLocalPosition({flip(p.x, InvertLeftPositionX), flip(p.y, InvertLeftPositionY),
                        flip(p.z, InvertLeftPositionZ)});
    t.SetLocalEulerAngles(
        {flip(e.x, InvertLeftEulerX), flip(e.y, InvertLeftEulerY), flip(e.z, InvertLeftEulerZ)});
    return mirrored;
}

}  // namespace Vexa
