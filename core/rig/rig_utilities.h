#pragma once

#include <vector>

#include "core/input/input_types.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"

namespace engine {
class Camera;
class CharacterController;
class GameObject;
class Renderer;
class Rigidbody;
}  // namespace engine

namespace Vexa {

class VexaPlayerController;

// Grows or shrinks the listed objects with the right stick's y (or H and J on a keyboard).
class PlayerScaler : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::Transform>> ScaleObjects;
    float Scale = 1.0f;
    float scaleSpeed = 0.1f;  // kept for scene data; the rate is one unit per second

    void Update() override;
};

// Holds the object at 1 m below the parent's floor, whatever height the parent is raised to.
class CharacterYOffset : public engine::Behaviour {
public:
    void LateUpdate() override;
};

// Keeps the character controller under the headset without letting the camera rig move with it.
class CharacterConstraint : public engine::Behaviour {
public:
    void Awake() override;
    void Update() override;
    virtual void CheckCharacterCollisionMove();

private:
    engine::Ref<engine::CharacterController> character_;
    engine::Ref<VexaPlayerController> rigController_;
};

class FollowTransform : public engine::Behaviour {
public:
    bool UseUpdate = true;
    bool UseLateUpdate = false;
    engine::Ref<engine::Transform> FollowTarget;
    bool MatchRotation = true;
    bool UnparentOnStart = false;
    float YOffset = 0.0f;

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    virtual void MoveObject();
};

// Drags a rigid body after a transform through physics moves, so it still pushes what it meets.
class FollowRigidbody : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> FollowTransform;

    void Start() override;
    void FixedUpdate() override;

private:
    engine::Ref<engine::Rigidbody> rigid_;
};

// Carries an object (a belt, a holster) along under the headset and turns it, eased, with the
// headset's heading.
class RotateWithHMD : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> FollowTransform;
    engine::Ref<engine::CharacterController> Character;
    engine::Vector3 Offset{0.0f, -0.25f, 0.0f};
    float RotateSpeed = 5.0f;
    float MovementSmoothing = 0.0f;
    bool ParentToCharacter = false;

    void Start() override;
    void LateUpdate() override;

    engine::Transform* ReferenceObject() const { return reference_.Get(); }

private:
    engine::Ref<engine::Transform> homeParent_;
    engine::Ref<engine::Transform> reference_;
    engine::Ref<engine::Transform> camera_;
    engine::Vector3 velocity_;
};

// Turns the object's forward toward a target at up to one radian per second.
class RotateTowards : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> TargetTransform;

    void Update() override;
};

// Switches a secondary camera off while what it shows is out of sight or far from the player.
class CameraDisabler : public engine::Behaviour {
public:
    engine::Ref<engine::Camera> TargetCamera;
    bool MeshRenderCheck = false;
    engine::Ref<engine::Renderer> RenderCheck;
    bool DistanceCheck = true;
    float MaxDistance = 20.0f;

    void Awake() override;
    void Update() override;

private:
    engine::Ref<engine::Transform> mainCamera_;
};

// Stretches the object along its z between two points (a cable, a beam).
class ScaleBetweenPoints : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> Begin;
    engine::Ref<engine::Transform> End;
    bool DoUpdate = true;
    bool DoLateUpdate = false;
    bool LookAtTarget = false;

    void Update() override;
    void LateUpdate() override;
    void Stretch();
};

class ScaleMaterialHelper : public engine::Behaviour {
public:
    engine::Vector2 Tiling{1.0f, 1.0f};
    engine::Vector2 Offset;

    void Start() override;
};

// Reads one of the input bridge's controller bindings, for code that holds no bridge of its own;
// a utility without settings, placed and listed like the others.
class InputBindingHelper : public engine::Behaviour {
public:
    static bool GetBindingValue(ControllerBinding binding);
};

}  // namespace Vexa
