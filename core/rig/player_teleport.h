#pragma once

#include <cstdint>
#include <vector>

#include "core/input/input_types.h"
#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/event_list.h"
#include "engine/core/layers.h"
#include "engine/core/object.h"
#include "engine/core/world_local.h"
#include "engine/input/input_action.h"
#include "engine/math/color.h"
#include "engine/math/math.h"
#include "engine/physics/physics_types.h"

namespace engine {
class CharacterController;
class Collider;
class GameObject;
class LineRenderer;
class PhysicMaterial;
class Rigidbody;
class Transform;
}  // namespace engine

namespace Vexa {

class InputBridge;
class ScreenFader;
class VexaPlayerController;

// A designated landing spot: where the player lands, whether they land facing it, and what
// happens on arrival. Acceptable whatever the ground under it is like.
class TeleportDestination : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> DestinationTransform;
    bool ForcePlayerRotation = false;
    engine::EventList<> OnPlayerTeleported;
};

// Colliders on an object carrying this can never be landed on.
class InvalidTeleportArea : public engine::Behaviour {};

// Aims a ballistic arc from one controller, shows a marker where it lands (the arc green when the
// spot is acceptable, red when not) and on release moves the player there behind a short fade.
// OnBeforeTeleportFade, OnBeforeTeleport and OnAfterTeleport are raised around every teleport so
// that held objects are not left behind.
class PlayerTeleport : public engine::Behaviour {
public:
    enum class TeleportControls : std::int32_t {
        ThumbstickRotate = 0,
        ThumbstickDown = 1,
        BButton = 2,
        None = 3,
        ThumbstickUp = 4,
    };

    engine::Ref<engine::LineRenderer> TeleportLine;
    engine::Color ValidTeleport{0.0f, 1.0f, 0.0f, 1.0f};
    engine::Color InvalidTeleport{1.0f, 0.0f, 0.0f, 1.0f};
    ControllerHandSide HandSide = ControllerHandSide::Left;
    engine::Ref<engine::Transform> TeleportBeginTransform;
    engine::Ref<engine::Transform> TeleportBeginTransformAlt;
    // Carried with the marker; the space test and the move use its position.
    engine::Ref<engine::Transform> TeleportDestination;
    engine::Ref<Vexa::TeleportDestination> DestinationObject;
    engine::Ref<engine::GameObject> TeleportMarker;
    engine::Ref<engine::Transform> DirectionIndicator;
    float MaxRange = 20.0f;  // kept for the data: the arc's reach is SegmentCount x SegmentScale
    int SegmentCount = 1000;
    float SimulationVelocity = 500.0f;
    float SegmentScale = 0.01f;
    engine::LayerMask CollisionLayers;
    engine::LayerMask ValidLayers;
    TeleportControls ControlType = TeleportControls::ThumbstickRotate;
    engine::InputActionProperty InitiateTeleportAction;
    bool AllowTeleportRotation = true;
    bool ForceStraightArrow = false;
    float MaxSlope = 60.0f;
    float TeleportYOffset = 0.0f;
    bool FadeScreenOnTeleport = true;
    float TeleportFadeSpeed = 10.0f;
    float TeleportDelay = 0.2f;
    engine::Ref<engine::PhysicMaterial> FrictionMaterial;

    static engine::WorldEvent<> OnBeforeTeleportFade;
    static engine::WorldEvent<> OnBeforeTeleport;
    static engine::WorldEvent<> OnAfterTeleport;

    void Start() override;
    void OnEnable() override;
    void LateUpdate() override;

    virtual void TryTeleport();
    virtual bool IsTeleportDestinationValid();
    virtual bool KeyDownForTeleport();
    virtual bool KeyUpFromTeleport();
    virtual void CalculateParabola();
    virtual void AfterTeleport();
    virtual void ShowMarker();
    virtual void BeforeTeleportFade();
    virtual void RotateMarker();
    virtual void AfterTeleportFade();
    virtual void HideTeleport();
    virtual void BeforeTeleport();

    void DoCheckTeleport();
    void TryOrHideTeleport();
    void TeleportPlayer(engine::Vector3 position, engine::Quaternion rotation);
    void TeleportPlayerToTransform(engine::Transform* destination);
    void EnableTeleportation();
    void DisableTeleportation();
    bool AimingTeleport() const { return aiming_; }

    bool Valid() const { return validTeleport_; }
    int InvalidCount() const { return invalidCount_; }
    // The arc's last point count and points.
    int PointCount() const { return pointCount_; }
    const std::vector<engine::Vector3>& Points() const { return points_; }
    engine::Collider* HitCollider() const;

private:
    void Setup();
    engine::Transform* ArcOrigin() const;
    engine::Vector2 HandStick() const;
    engine::Routine TeleportRoutine(engine::Vector3 destination, engine::Quaternion rotation,
                                    bool rotate);

    engine::Ref<engine::CharacterController> characterController_;
    engine::Ref<VexaPlayerController> playerController_;
    engine::Ref<engine::Rigidbody> rigid_;
    engine::Ref<engine::Transform> cameraRig_;
    engine::Ref<ScreenFader> fader_;
    bool aiming_ = false;
    bool validTeleport_ = false;
    bool teleportationEnabled_ = true;
    int invalidCount_ = 0;
    float lineStartWidth_ = 0.0f;
    bool setupComplete_ = false;
    engine::Ref<engine::Collider> hitCollider_;
    engine::Vector3 hitPoint_;
    float hitAngle_ = 0.0f;
    engine::RaycastHit hit_;
    std::vector<engine::Vector3> points_;
    engine::Vector3 simulatedVelocity_;
    float stepTime_ = 0.0f;
    int pointCount_ = 0;
    bool landedOnDestination_ = false;
    engine::Vector2 initiateValue_;
    bool aimLatch_ = false;
};

// A trigger volume that teleports the player to a set transform when the body enters it.
class TeleportPlayerOnEnter : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> TeleportDestination;

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace Vexa
