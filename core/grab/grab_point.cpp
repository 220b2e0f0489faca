#include "core/grab/grab_point.h"

#include "engine/core/game_object.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

VEXA_COMPONENT(GrabPoint, engine::Behaviour) {
    type.Field("handPoseType", &GrabPoint::handPoseType)
        .Field("SelectedHandPose", &GrabPoint::SelectedHandPose)
        .Field("HandPose", &GrabPoint::HandPose)
        .Field("LeftHandIsValid", &GrabPoint::LeftHandIsValid)
        .Field("RightHandIsValid", &GrabPoint::RightHandIsValid)
        .Field("InvertLeftHand", &GrabPoint::InvertLeftHand)
        .Field("InvertLeftPositionX", &GrabPoint::InvertLeftPositionX)
        .Field("InvertLeftPositionY", &GrabPoint::InvertLeftPositionY)
        .Field("InvertLeftPositionZ", &GrabPoint::InvertLeftPositionZ)
        .Field("InvertLeftEulerX", &GrabPoint::InvertLeftEulerX)
        .Field("InvertLeftEulerY", &GrabPoint::InvertLeftEulerY)
        .Field("InvertLeftEulerZ", &GrabPoint::InvertLeftEulerZ)
        .Field("HandPosition", &GrabPoint::HandPosition)
        .Field("MaxDegreeDifferenceAllowed", &GrabPoint::MaxDegreeDifferenceAllowed)
        .Field("IndexBlendMin", &GrabPoint::IndexBlendMin)
        .Field("IndexBlendMax", &GrabPoint::IndexBlendMax)
        .Field("ThumbBlendMin", &GrabPoint::ThumbBlendMin)
        .Field("ThumbBlendMax", &GrabPoint::ThumbBlendMax)
        .Field("ShowAngleGizmo", &GrabPoint::ShowAngleGizmo)
        .Field("LeftHandPreviewPrefab", &GrabPoint::LeftHandPreviewPrefab)
        .Field("RightHandPreviewPrefab", &GrabPoint::RightHandPreviewPrefab);
}

GrabPoint* GrabPoint::SetupMirroredGrabPoint() {
    if (!InvertLeftHand || !LeftHandIsValid || !RightHandIsValid) return nullptr;
    LeftHandIsValid = false;
    InvertLeftHand = false;

    engine::Transform& self = transform();
    engine::GameObject* copy = engine::Instantiate(gameObject(), self.Parent(), false);
    GrabPoint* mirrored = copy ? copy->GetComponent<GrabPoint>() : nullptr;
    if (!mirrored) return nullptr;
    mirrored->LeftHandIsValid = true;
    mirrored->RightHandIsValid = false;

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
