#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {
class AudioClip;
class AudioSource;
class Rigidbody;
class Text;
class Transform;
class WheelCollider;
}  // namespace engine

namespace Vexa {

class Grabbable;

// One wheel of a vehicle: the physical wheel, its optional visual, and whether it drives and
// steers.
struct WheelObject {
    engine::Ref<engine::WheelCollider> Wheel;
    engine::Ref<engine::Transform> WheelVisual;
    bool ApplyTorque = false;
    bool ApplySteering = false;
};

// Drives a rigid-body vehicle on wheel colliders from a steering value and a throttle (-1 to 1),
// set by a wheel, joystick or lever through the setters; while the steering grabbable is held the
// triggers are the throttle too. The first throttle cranks the engine: a crank sound, then an
// idle loop whose pitch follows the speed. The speed shows in km/h; a vehicle that falls far
// below the world is put back at its start.
class VehicleController : public engine::Behaviour {
public:
    float MotorTorque = 500.0f;      // N*m at full throttle
    float MaxSpeed = 30.0f;          // km/h at which the engine's pitch reaches 1.5
    float MaxSteeringAngle = 45.0f;  // degrees at full steering
    bool CheckTriggerInput = true;
    engine::Ref<Grabbable> SteeringGrabbable;
    bool EngineOn = false;
    float CrankTime = 0.1f;  // seconds
    engine::Ref<engine::Text> SpeedLabel;
    engine::Ref<engine::AudioSource> EngineAudio;
    engine::Ref<engine::AudioClip> IdleSound;
    engine::Ref<engine::AudioClip> CrankSound;
    engine::Ref<engine::AudioClip> CollisionSound;
    float SteeringAngle = 0.0f;  // -1 .. 1
    float MotorInput = 0.0f;     // -1 .. 1
    float CurrentSpeed = 0.0f;   // km/h
    std::vector<WheelObject> Wheels;
    engine::Ref<engine::Transform> DriverSeatTransform;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDisable() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    virtual void GetTorqueInputFromTriggers();
    virtual void SetSteeringAngleInverted(engine::Vector2 v) { SteeringAngle = -v.x; }
    virtual void CrankEngine();
    virtual void SetMotorTorqueInput(float v) { MotorInput = v; }
    virtual void UpdateWheelTorque();
    virtual void SetSteeringAngle(engine::Vector2 v) { SteeringAngle = v.x; }
    virtual void SetMotorTorqueInputInverted(engine::Vector2 v) { MotorInput = -v.y; }
    virtual void CheckOutOfBounds();
    virtual void UpdateEngineAudio();
    virtual void SetMotorTorqueInput(engine::Vector2 v) { MotorInput = v.y; }
    virtual void SetSteeringAngleInverted(float v) { SteeringAngle = -v; }
    virtual void SetSteeringAngle(float v) { SteeringAngle = v; }
    virtual void SetMotorTorqueInputInverted(float v) { MotorInput = -v; }
    virtual void UpdateWheelVisuals(const WheelObject& wheel);

    bool IsCranking() const { return isCranking; }

private:
    engine::Routine CrankRoutine();
    void PlayOnEngine(const engine::Ref<engine::AudioClip>& clip, bool loop);

    engine::Ref<engine::Rigidbody> vehicleBody;
    engine::Vector3 startPosition;
    bool steeringHeld = false;
    bool steeringHeldLastFrame = false;
    bool isCranking = false;
    float shownSpeed_ = -1.0f;  // the whole km/h SpeedLabel shows; -1 before the first
    engine::RoutineHandle crankRoutine_;
};

}  // namespace Vexa
