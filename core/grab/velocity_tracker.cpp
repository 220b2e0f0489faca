/*
 * Measures linear and angular velocity once per physics step by comparing the object's pose with
 * the one stored the step before. Each new sample passes through its getter into a short history,
 * so the linear history may hold the controller's value in place of the measured one. The averaged
 * getters read only these histories.
 */
#include "core/grab/velocity_tracker.h"

#include "core/input/input_bridge.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

// Looked up once by name. If there is no such object, GetVelocity returns the device velocity
// unrotated.
void VelocityTracker::Start() {
    trackingSpace_ = engine::GameObject::Find("TrackingSpace");
}

void VelocityTracker::FixedUpdate() {
    // Until the first step there is no earlier pose to compare with: measuring from the current
    // one makes the first samples zero instead of a jump from the origin.
    if (!hasPrevious_) {
        previousPosition_ = transform().Position();
        previousRotation_ = transform().Rotation();
        hasPrevious_ = true;
    }
    UpdateVelocities();
    // Stored only after both velocities are computed; any earlier and every difference would be
    // zero.
    previousPosition_ = transform().Position();
    previousRotation_ = transform().Rotation();
}

void VelocityTracker::UpdateVelocities() {
    UpdateVelocity();
    UpdateAngularVelocity();
}

void VelocityTracker::UpdateVelocity() {
    const float dt = engine::Time::DeltaTime();
    velocity_ =
        dt > 0.0f ? (transform().Position() - previousPosition_) / dt : engine::Vector3::zero;
    // GetVelocity falls back to velocity_, so that must be set before this sample is taken.
    velocityHistory_.push_back(GetVelocity());
    Trim(velocityHistory_);
}

void VelocityTracker::UpdateAngularVelocity() {
    // The turn that leads from the previous rotation to the current one, with its axis in world
    // space.
    const engine::Quaternion change =
        transform().Rotation() * engine::Quaternion::Inverse(previousRotation_);
    change.ToAngleAxis(angle_, axis_);
    // The change comes back as a turn of 0 to 360 degrees; past half a turn it is the shorter
    // turn the other way round, not a near-full spin.
    if (angle_ > 180.0f) angle_ -= 360.0f;
    const float dt = engine::Time::DeltaTime();
    // A reported turn of 350 degrees has become -10; over a step of 1/72 s that gives about -12.6
    // radians per second around the axis.
    angularVelocity_ =
        dt > 0.0f ? axis_ * (angle_ * engine::Mathf::Deg2Rad) / dt : engine::Vector3::zero;
    angularVelocityHistory_.push_back(GetAngularVelocity());
    Trim(angularVelocityHistory_);
}

// One removal is enough because each call follows one added sample: with a count of 3, the fourth
// sample pushes out the first. A count of 0 keeps the history empty, and the average is then zero.
void VelocityTracker::Trim(std::vector<engine::Vector3>& history) const {
    if (static_cast<float>(history.size()) > AverageVelocityCount) history.erase(history.begin());
}

engine::Vector3 VelocityTracker::GetAveragedVector(const std::vector<engine::Vector3>& vectors) {
    if (vectors.empty()) return engine::Vector3::zero;
    engine::Vector3 sum;
    for (const engine::Vector3& v : vectors) sum += v;
    return sum / static_cast<float>(vectors.size());
}

engine::Vector3 VelocityTracker::GetAngularVelocity() {
    return angularVelocity_;
}

engine::Vector3 VelocityTracker::GetVelocity() {
    if (trackingType == TrackingType::Device) {
        if (InputBridge* input = InputBridge::Instance()) {
            const engine::Vector3 device = input->GetControllerVelocity(controllerHand);
            // The limit is on the squared length, so a device speed below 0.00001 m/s counts as no
            // report and the measured velocity is used.
            if (device.SqrMagnitude() >= 1e-10f) {
                if (engine::GameObject* space = trackingSpace_.Get())
                    return space->transform().Rotation() * device;
                return device;
            }
        }
    }
    return velocity_;
}

engine::Vector3 VelocityTracker::GetAveragedVelocity() {
    return GetAveragedVector(velocityHistory_);
}

engine::Vector3 VelocityTracker::GetAveragedAngularVelocity() {
    return GetAveragedVector(angularVelocityHistory_);
}

VEXA_ENUM(VelocityTracker::TrackingType, {"Device", 0}, {"PerFrame", 1});

VEXA_COMPONENT(VelocityTracker, engine::Behaviour) {
    type.Field("trackingType", &VelocityTracker::trackingType)
        .Doc("", "source of the velocity samples")
        .Field("controllerHand", &VelocityTracker::controllerHand)
        .Doc("", "the controller whose velocity Device mode asks for")
        .Field("AverageVelocityCount", &VelocityTracker::AverageVelocityCount)
        .Doc("", "number of samples kept in each history");
}

}  // namespace Vexa
