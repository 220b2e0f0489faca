/*
 * Small scene components that place, turn, scale or switch one object from the state of another.
 * The engine's callbacks drive them: sibling components are looked up in Awake or Start, and the
 * work is done per frame or per physics step. Work that should see the frame's movement goes in
 * LateUpdate, while the rigid body is moved in FixedUpdate. A missing reference makes a step do
 * nothing or fall back. The blocks at the top bind members to the names scene data uses, so a
 * string changed there changes what a scene has to spell.
 */
#include "core/rig/rig_utilities.h"

#include "core/input/input_bridge.h"
#include "core/rig/vexa_player_controller.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/scene/assets.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

using engine::Mathf;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

VEXA_COMPONENT(PlayerScaler, engine::Behaviour) {
    type.Field("ScaleObjects", &PlayerScaler::ScaleObjects)
        .Doc("", "transforms given the scale every frame")
        .Field("Scale", &PlayerScaler::Scale)
        .Doc("factor", "uniform local scale, kept within 0.1..2")
        .Field("scaleSpeed", &PlayerScaler::scaleSpeed)
        .Doc("1/s", "kept for scene data; the stick changes the scale by one per second");
}

VEXA_COMPONENT(CharacterYOffset, engine::Behaviour) {}

// No settings: Awake finds both references by itself.
VEXA_COMPONENT(CharacterConstraint, engine::Behaviour) {}

VEXA_COMPONENT(FollowTransform, engine::Behaviour) {
    type.Field("UseUpdate", &FollowTransform::UseUpdate)
        .Doc("", "follow every frame")
        .Field("UseLateUpdate", &FollowTransform::UseLateUpdate)
        .Doc("", "follow late every frame")
        .Field("FollowTarget", &FollowTransform::FollowTarget)
        .Doc("", "the transform followed; none leaves the object where it is")
        .Field("MatchRotation", &FollowTransform::MatchRotation)
        .Doc("", "take the target's rotation too")
        .Field("UnparentOnStart", &FollowTransform::UnparentOnStart)
        .Doc("", "move the object to the world's root at the first frame")
        .Field("YOffset", &FollowTransform::YOffset)
        .Doc("m", "height above the target");
}

VEXA_COMPONENT(FollowRigidbody, engine::Behaviour) {
    type.Field("FollowTransform", &FollowRigidbody::FollowTransform)
        .Doc("", "where the rigid body is moved every physics step");
}

VEXA_COMPONENT(RotateWithHMD, engine::Behaviour) {
    type.Field("FollowTransform", &RotateWithHMD::FollowTransform)
        .Doc("", "what the object is carried with; none: Character")
        .Field("Character", &RotateWithHMD::Character)
        .Doc("", "the body carried with when FollowTransform is empty")
        .Field("Offset", &RotateWithHMD::Offset)
        .Doc("m", "x and z: offset in the followed transform's axes; y: below the headset")
        .Field("RotateSpeed", &RotateWithHMD::RotateSpeed)
        .Doc("1/s", "easing rate toward the headset's heading")
        .Field("MovementSmoothing", &RotateWithHMD::MovementSmoothing)
        .Doc("s", "smoothing time of the position; 0 follows at once")
        .Field("ParentToCharacter", &RotateWithHMD::ParentToCharacter)
        .Doc("", "parent the object to Character at the first frame");
}

VEXA_COMPONENT(RotateTowards, engine::Behaviour) {
    type.Field("TargetTransform", &RotateTowards::TargetTransform)
        .Doc("", "what the object turns to face");
}

VEXA_COMPONENT(CameraDisabler, engine::Behaviour) {
    type.Field("TargetCamera", &CameraDisabler::TargetCamera)
        .Doc("", "the camera switched on and off")
        .Field("MeshRenderCheck", &CameraDisabler::MeshRenderCheck)
        .Doc("", "switch off while RenderCheck is out of sight")
        .Field("RenderCheck", &CameraDisabler::RenderCheck)
        .Doc("", "the renderer showing what the camera sees")
        .Field("DistanceCheck", &CameraDisabler::DistanceCheck)
        .Doc("", "switch off while the main camera is far away")
        .Field("MaxDistance", &CameraDisabler::MaxDistance)
        .Doc("m", "greatest distance of the main camera");
}

VEXA_COMPONENT(ScaleBetweenPoints, engine::Behaviour) {
    type.Field("Begin", &ScaleBetweenPoints::Begin)
        .Doc("", "one end")
        .Field("End", &ScaleBetweenPoints::End)
        .Doc("", "the other end")
        .Field("DoUpdate", &ScaleBetweenPoints::DoUpdate)
        .Doc("", "stretch every frame")
        .Field("DoLateUpdate", &ScaleBetweenPoints::DoLateUpdate)
        .Doc("", "stretch late every frame")
        .Field("LookAtTarget", &ScaleBetweenPoints::LookAtTarget)
        .Doc("", "turn the object's forward from Begin to End");
}

VEXA_COMPONENT(InputBindingHelper, engine::Behaviour) {}

VEXA_COMPONENT(ScaleMaterialHelper, engine::Behaviour) {
    type.Field("Tiling", &ScaleMaterialHelper::Tiling)
        .Doc("repeats", "main texture scale of the object's material")
        .Field("Offset", &ScaleMaterialHelper::Offset)
        .Doc("texture units", "main texture offset of the object's material");
}

// The stick counts only beyond half its travel, and how far beyond makes no difference: 0.6 and
// 1.0 both add one unit per second, so a quarter of a second takes 1 to 1.25. The keys work
// without a bridge, and opposite inputs in one frame cancel out.
void PlayerScaler::Update() {
    const float dt = engine::Time::DeltaTime();
    const InputBridge* bridge = InputBridge::Instance();
    const float stickY = bridge ? bridge->RightThumbstickAxis.y : 0.0f;
    if (stickY < -0.5f || engine::Input::GetKey(engine::KeyCode::H)) Scale -= dt;
    if (stickY > 0.5f || engine::Input::GetKey(engine::KeyCode::J)) Scale += dt;
    // Clamped every frame, not just after input, so a value set from outside is corrected too: 5
    // becomes 2 before it reaches an object.
    Scale = Mathf::Clamp(Scale, 0.1f, 2.0f);
    for (const auto& object : ScaleObjects) {
        if (object) object->SetLocalScale(Vector3(Scale, Scale, Scale));
    }
}

// Cancels the parent's local height: a parent at 1.6 gives -1 - 1.6 = -2.6, which leaves the
// object at -1 in the space the parent sits in, as long as the parent is neither tilted nor
// scaled. Running late takes in height changes made during Update.
void CharacterYOffset::LateUpdate() {
    Transform& own = transform();
    const float parentHeight = own.Parent() ? own.Parent()->LocalPosition().y : 0.0f;
    const Vector3 local = own.LocalPosition();
    own.SetLocalPosition(Vector3(local.x, -1.0f - parentHeight, local.z));
}

// The character controller must sit on this object, the player controller here or further up.
// Without either, the check does nothing.
void CharacterConstraint::Awake() {
    character_ = GetComponent<engine::CharacterController>();
    rigController_ = GetComponentInParent<VexaPlayerController>();
}

void CharacterConstraint::Update() {
    CheckCharacterCollisionMove();
}

// Moves the body by the horizontal gap between it and the main camera. The move goes through the
// character controller, so a wall can stop the body short of the headset; the gap is then measured
// afresh next frame.
void CharacterConstraint::CheckCharacterCollisionMove() {
    const engine::Camera* head = engine::Camera::Main();
    if (!character_ || !rigController_ || !rigController_->CameraRig || !head) return;
    Transform& cameraRig = *rigController_->CameraRig;
    // Read before the move: a camera rig below the body in the hierarchy is carried along by it.
    // Without putting this position back, the headset would run ahead by the same offset and the
    // body would chase it frame after frame.
    const Vector3 cameraRigPosition = cameraRig.Position();
    const Vector3 headPosition = head->transform().Position();
    const Vector3 own = transform().Position();
    const Vector3 offset(headPosition.x - own.x, 0.0f, headPosition.z - own.z);
    if (offset.Magnitude() > 0.0f) {
        character_->Move(offset);
        cameraRig.SetPosition(cameraRigPosition);
    }
}

void FollowTransform::Start() {
    if (UnparentOnStart) transform().SetParent(nullptr);
}

void FollowTransform::Update() {
    if (UseUpdate) MoveObject();
}

void FollowTransform::LateUpdate() {
    if (UseLateUpdate) MoveObject();
}

// The offset is added along the world's y, not the target's up, so a tilted target does not push
// the object sideways. With both update flags set this runs twice a frame and the late pass
// decides.
void FollowTransform::MoveObject() {
    if (!FollowTarget) return;
    Vector3 position = FollowTarget->Position();
    if (YOffset != 0.0f) position.y += YOffset;
    transform().SetPosition(position);
    if (MatchRotation) transform().SetRotation(FollowTarget->Rotation());
}

void FollowRigidbody::Start() {
    rigid_ = GetComponent<engine::Rigidbody>();
}

// Here FollowTransform is the member, not the component class of that name. Only the position is
// driven; the body's rotation is left alone.
void FollowRigidbody::FixedUpdate() {
    if (rigid_ && FollowTransform) rigid_->MovePosition(FollowTransform->Position());
}

// Creates a helper object whose rotation is the goal LateUpdate eases toward. It hangs below the
// first one present of FollowTransform, Character and the original parent, and so turns with it.
void RotateWithHMD::Start() {
    // Kept before the object may move under Character, since the helper's last fallback needs the
    // original parent.
    homeParent_ = transform().Parent();
    engine::GameObject* reference = engine::GameObject::Create("RotateReferenceObject");
    reference_ = &reference->transform();
    reference_->SetPositionAndRotation(transform().Position(), transform().Rotation());
    if (ParentToCharacter && Character) transform().SetParent(&Character->transform());
    if (FollowTransform) {
        reference_->SetParent(FollowTransform.Get());
    } else if (Character) {
        reference_->SetParent(&Character->transform());
    } else {
        reference_->SetParent(homeParent_.Get());
    }
}

void RotateWithHMD::LateUpdate() {
    // The camera is searched by tag every frame until one appears, so a headset spawned later
    // still works. The helper is aligned once, at that moment: zero local angles make it face the
    // way its parent does, and from then on it follows the parent's turns.
    if (!camera_) {
        if (engine::GameObject* head = engine::GameObject::FindWithTag("MainCamera")) {
            camera_ = &head->transform();
            if (reference_) {
                reference_->SetPosition(camera_->Position());
                reference_->SetLocalEulerAngles(Vector3::zero);
            }
        }
    }
    if (!camera_) return;

    const Transform* followed =
        FollowTransform ? FollowTransform.Get() : (Character ? &Character->transform() : nullptr);
    Vector3 target;
    if (followed) {
        // The offset is subtracted in the followed transform's axes, so a positive z lies behind
        // it: an unrotated body at z = 2 with an offset of 0.2 gives 1.8. The height is dropped
        // here and taken from the headset below.
        const Vector3 shifted = followed->Position() - followed->TransformVector(Offset);
        target = Vector3(shifted.x, 0.0f, shifted.z);
    }
    target.y = camera_->Position().y - Offset.y;

    const float dt = engine::Time::DeltaTime();
    // velocity_ carries the smoothing from one frame to the next, so it has to be a member; a
    // local would restart the motion each frame.
    transform().SetPosition(Vector3::SmoothDamp(transform().Position(), target, velocity_,
                                                MovementSmoothing, Mathf::Infinity, dt));
    if (reference_) {
        // Covers a share of the remaining angle each frame: at 72 frames per second and a speed of
        // 5 that is about 0.07, so a 90 degree gap closes by roughly 6 degrees at first and ever
        // more slowly.
        transform().SetRotation(
            Quaternion::Lerp(transform().Rotation(), reference_->Rotation(), dt * RotateSpeed));
    }
}

void RotateTowards::Update() {
    if (!TargetTransform) return;
    // The forward vector is what is turned: turning the right vector and using it as forward
    // would swing the object a quarter turn every frame.
    const Vector3 toTarget = TargetTransform->Position() - transform().Position();
    // The frame time serves as the largest angle in radians, which makes the rate one radian per
    // second: about 0.8 degrees in a frame of 1/72 s.
    const Vector3 forward =
        Vector3::RotateTowards(transform().Forward(), toTarget, engine::Time::DeltaTime(), 0.0f);
    transform().SetRotation(Quaternion::LookRotation(forward));
}

void CameraDisabler::Awake() {
    if (engine::Camera* main = engine::Camera::Main()) mainCamera_ = &main->transform();
}

// Starts from visible, and each enabled check can only turn that off, so one failing check is
// enough. The result is written every frame, even with both checks disabled, and overrides
// whatever else switched the camera.
void CameraDisabler::Update() {
    bool visible = true;
    if (MeshRenderCheck && RenderCheck) visible = RenderCheck->IsVisible();
    if (DistanceCheck) {
        if (!mainCamera_) {
            if (engine::Camera* main = engine::Camera::Main()) mainCamera_ = &main->transform();
        }
        // Exactly MaxDistance still counts as near. While no main camera is found, the distance
        // check passes.
        if (mainCamera_ &&
            Vector3::Distance(transform().Position(), mainCamera_->Position()) > MaxDistance) {
            visible = false;
        }
    }
    if (TargetCamera) TargetCamera->SetEnabled(visible);
}

void ScaleBetweenPoints::Update() {
    if (DoUpdate) Stretch();
}

void ScaleBetweenPoints::LateUpdate() {
    if (DoLateUpdate) Stretch();
}

void ScaleBetweenPoints::Stretch() {
    if (!Begin || !End) return;
    Transform& own = transform();
    const Vector3 begin = Begin->Position();
    const Vector3 end = End->Position();
    // Moved to Begin before turning, so that the look direction is the line between the points;
    // from any other place the forward would be skewed. The current up is passed on to keep the
    // object's roll.
    if (LookAtTarget) {
        own.SetPosition(begin);
        own.LookAt(end, own.Up());
    }
    const Vector3 scale = own.LocalScale();
    // The z scale becomes the distance itself, which fits a mesh one unit long under an unscaled
    // parent. Points at (0, 1, 0) and (3, 1, 0) give a z of 3 and a centre at (1.5, 1, 0); x and y
    // keep the object's thickness.
    own.SetLocalScale(Vector3(scale.x, scale.y, Vector3::Distance(begin, end)));
    own.SetPosition((begin + end) * 0.5f);
}

// Applied once at the start; changing Tiling or Offset afterwards does not reach the material.
void ScaleMaterialHelper::Start() {
    engine::Renderer* renderer = GetComponent<engine::Renderer>();
    if (!renderer) return;
    engine::Material* material = renderer->material();
    if (!material) return;
    material->SetMainTextureScale(Tiling);
    material->SetMainTextureOffset(Offset);
}

// Without a bridge every binding reads as not pressed.
bool InputBindingHelper::GetBindingValue(ControllerBinding binding) {
    const InputBridge* bridge = InputBridge::Instance();
    return bridge && bridge->GetControllerBindingValue(binding);
}

}  // namespace Vexa
