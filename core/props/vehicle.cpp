/*
 * Turns a steering value and a throttle into wheel angles and torques, and runs the engine's
 * start, sound and speed readout. The setters and the triggers just store the inputs; Update
 * starts the crank when there is throttle, and FixedUpdate passes the inputs on to the wheels. The
 * crank routine and Update share isCranking and EngineOn, and the driven wheels get zero torque
 * while EngineOn is false. CurrentSpeed is measured in FixedUpdate and read in Update for the
 * pitch and the label.
 */
#include "core/props/vehicle.h"

#include <algorithm>
#include <cmath>

#include "core/grab/grabbable.h"
#include "core/input/input_bridge.h"
#include "core/ui/vr_utils.h"
#include "engine/audio/audio_source.h"
#include "engine/core/format.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/scene/assets.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/graphic.h"

namespace Vexa {

VEXA_RECORD(WheelObject) {
    type.Field("Wheel", &WheelObject::Wheel)
        .Doc("", "the physical wheel")
        .Field("WheelVisual", &WheelObject::WheelVisual)
        .Doc("", "the visible wheel, set to the wheel's pose")
        .Field("ApplyTorque", &WheelObject::ApplyTorque)
        .Doc("", "this wheel is driven")
        .Field("ApplySteering", &WheelObject::ApplySteering)
        .Doc("", "this wheel steers");
}

VEXA_COMPONENT(VehicleController, engine::Behaviour) {
    using V = VehicleController;
    // The setters are overloaded for float and Vector2, so each static_cast picks one overload,
    // and the Vector2 ones are registered under a name of their own ending in Vector. Steering
    // takes the vector's x and throttle its y.
    type.Field("MotorTorque", &V::MotorTorque)
        .Doc("", "torque at full throttle")
        .Field("MaxSpeed", &V::MaxSpeed)
        .Doc("km/h", "speed at which the engine pitch reaches 1.5")
        .Field("MaxSteeringAngle", &V::MaxSteeringAngle)
        .Doc("degrees", "wheel angle at full steering")
        .Field("CheckTriggerInput", &V::CheckTriggerInput)
        .Doc("", "use the controller triggers as throttle while the steering grabbable is held")
        .Field("SteeringGrabbable", &V::SteeringGrabbable)
        .Doc("", "the grabbable whose holding enables trigger throttle")
        .Field("EngineOn", &V::EngineOn)
        .Doc("", "engine running; torque is applied only then")
        .Field("CrankTime", &V::CrankTime)
        .Doc("s", "length of the crank before the idle loop")
        .Field("SpeedLabel", &V::SpeedLabel)
        .Doc("", "speed readout")
        .Field("EngineAudio", &V::EngineAudio)
        .Doc("", "plays the crank and idle sounds")
        .Field("IdleSound", &V::IdleSound)
        .Doc("", "looped once the engine runs")
        .Field("CrankSound", &V::CrankSound)
        .Doc("", "played while the engine cranks")
        .Field("CollisionSound", &V::CollisionSound)
        .Doc("", "played at a contact faster than 0.1 m/s")
        .Field("SteeringAngle", &V::SteeringAngle)
        .Doc("", "steering input")
        .Field("MotorInput", &V::MotorInput)
        .Doc("", "throttle input")
        .Field("Wheels", &V::Wheels)
        .Doc("", "the vehicle's wheels: what each drives and steers")
        .Field("DriverSeatTransform", &V::DriverSeatTransform)
        .Doc("", "place of the driver (scene data)")
        .Operation("CrankEngine", &V::CrankEngine)
        .Operation("SetSteeringAngle", static_cast<void (V::*)(float)>(&V::SetSteeringAngle))
        .Operation("SetSteeringAngleInverted",
                   static_cast<void (V::*)(float)>(&V::SetSteeringAngleInverted))
        .Operation("SetMotorTorqueInput", static_cast<void (V::*)(float)>(&V::SetMotorTorqueInput))
        .Operation("SetMotorTorqueInputInverted",
                   static_cast<void (V::*)(float)>(&V::SetMotorTorqueInputInverted))
        .Operation("SetSteeringAngleVector",
                   static_cast<void (V::*)(engine::Vector2)>(&V::SetSteeringAngle))
        .Operation("SetSteeringAngleInvertedVector",
                   static_cast<void (V::*)(engine::Vector2)>(&V::SetSteeringAngleInverted))
        .Operation("SetMotorTorqueInputVector",
                   static_cast<void (V::*)(engine::Vector2)>(&V::SetMotorTorqueInput))
        .Operation("SetMotorTorqueInputInvertedVector",
                   static_cast<void (V::*)(engine::Vector2)>(&V::SetMotorTorqueInputInverted));
}

void VehicleController::Start() {
    vehicleBody = GetComponent<engine::Rigidbody>();
    // Kept as the place CheckOutOfBounds returns the vehicle to.
    startPosition = transform().Position();
}

void VehicleController::Update() {
    // Sampled before the triggers are read, because GetTorqueInputFromTriggers compares it with
    // the previous frame's value.
    steeringHeld = SteeringGrabbable && SteeringGrabbable->BeingHeld;
    if (CheckTriggerInput) GetTorqueInputFromTriggers();
    // Reverse throttle cranks the engine too, since the size of the input counts and not its sign.
    // An input of 0.01 or less does not.
    if (std::fabs(MotorInput) > 0.01f && !EngineOn) CrankEngine();
    // Until the crank ends, the pitch, the label and the bounds check wait, and
    // steeringHeldLastFrame keeps its value from before the crank.
    if (isCranking) return;
    UpdateEngineAudio();
    // The label shows whole km/h: written when that changes, not every frame.
    const float shown = engine::Mathf::Round(CurrentSpeed);
    // The rounded speed is never negative, so the starting -1 makes the first pass write the
    // label. After that 12.6 and 13.2 both show 13 and cause one write.
    if (SpeedLabel && shown != shownSpeed_) {
        shownSpeed_ = shown;
        SpeedLabel->SetText(engine::Format("{0:N0}", shown));
    }
    CheckOutOfBounds();
    steeringHeldLastFrame = steeringHeld;
}

void VehicleController::FixedUpdate() {
    // Metres per second times 3.6 gives km/h: 10 m/s reads 36. Without a rigidbody the speed keeps
    // its last value, but the wheels are still driven.
    if (vehicleBody)
        CurrentSpeed = InputBridge::RoundToThousandths(vehicleBody->Velocity().Magnitude() * 3.6f);
    UpdateWheelTorque();
}

void VehicleController::GetTorqueInputFromTriggers() {
    if (steeringHeld) {
        // The right trigger drives forward and the left one backward: 0.8 right and 0.3 left give
        // 0.5. Without a bridge the last throttle stays.
        if (InputBridge* input = InputBridge::Instance())
            SetMotorTorqueInput(input->RightTrigger - input->LeftTrigger);
    } else if (steeringHeldLastFrame) {
        // Zeroes the throttle on release. Later frames without a hold leave MotorInput alone, so a
        // lever or joystick can set it through the setters.
        SetMotorTorqueInput(0.0f);
    }
}

void VehicleController::UpdateEngineAudio() {
    // The pitch is 0.5 at standstill and 1.5 at MaxSpeed; with MaxSpeed 30 it reaches its ceiling
    // of 3 at 75 km/h. MaxSpeed scales the pitch here and does not limit the vehicle. The zero
    // test avoids a division by zero.
    if (EngineAudio && EngineOn && MaxSpeed != 0.0f)
        EngineAudio->SetPitch(std::clamp(CurrentSpeed / MaxSpeed + 0.5f, -0.1f, 3.0f));
}

void VehicleController::CheckOutOfBounds() {
    if (transform().Position().y < -500.0f) transform().SetPosition(startPosition);
}

void VehicleController::UpdateWheelTorque() {
    // With the engine off, zero is written to the driven wheels rather than nothing, so it
    // replaces the torque set while the engine ran. Steering works either way.
    const float throttle = EngineOn ? MotorInput : 0.0f;
    for (const WheelObject& wheel : Wheels) {
        if (!wheel.Wheel) continue;
        // The input is not clamped here or in the setters: 0.5 with a 45 degree maximum gives 22.5
        // degrees, and 2 would give 90.
        if (wheel.ApplySteering) wheel.Wheel->SetSteerAngle(SteeringAngle * MaxSteeringAngle);
        if (wheel.ApplyTorque) wheel.Wheel->SetMotorTorque(throttle * MotorTorque);
        UpdateWheelVisuals(wheel);
    }
}

void VehicleController::UpdateWheelVisuals(const WheelObject& wheel) {
    if (!wheel.Wheel || !wheel.WheelVisual) return;
    engine::Vector3 position;
    engine::Quaternion rotation;
    wheel.Wheel->GetWorldPose(position, rotation);
    wheel.WheelVisual->SetPositionAndRotation(position, rotation);
}

// Switching the vehicle off stops its crank routine; a crank left marked as running would stop
// the vehicle's every frame from then on.
void VehicleController::OnDisable() {
    // EngineOn is left as it was, so a crank cut short starts from its beginning at the next
    // throttle.
    isCranking = false;
}

void VehicleController::CrankEngine() {
    // Update calls this every frame while there is throttle and the engine is off, so without the
    // isCranking test each of those frames would start another crank.
    if (isCranking || EngineOn) return;
    crankRoutine_ = StartRoutine(CrankRoutine());
}

void VehicleController::PlayOnEngine(const engine::Ref<engine::AudioClip>& clip, bool loop) {
    // The engine's audio source is optional: without one the engine starts silently.
    if (!clip || !EngineAudio) return;
    // One source plays both the crank and the idle sound, so clip and loop flag are set anew
    // before each Play; otherwise the idle could inherit the crank's single playthrough.
    EngineAudio->SetClip(clip);
    EngineAudio->SetLoop(loop);
    EngineAudio->Play();
}

engine::Routine VehicleController::CrankRoutine() {
    isCranking = true;
    PlayOnEngine(CrankSound, false);
    co_await engine::WaitForSeconds(CrankTime);
    PlayOnEngine(IdleSound, true);
    co_await engine::WaitForEndOfFrame();
    // Both flags change with no wait between them. If a frame could see the crank ended but the
    // engine still off, Update would crank again.
    isCranking = false;
    EngineOn = true;
}

void VehicleController::OnCollisionEnter(const engine::Collision& collision) {
    // The contact list is tested before front() is used below, which needs at least one entry. The
    // sound plays at the first contact.
    if (collision.relativeVelocity.Magnitude() <= 0.1f || !CollisionSound ||
        collision.contacts.empty())
        return;
    if (VRUtils* utils = VRUtils::Instance())
        utils->PlaySpatialClipAt(CollisionSound, collision.contacts.front().point, 1.0f, 1.0f);
}

}  // namespace Vexa
