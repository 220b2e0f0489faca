#pragma once

#include <cstdint>
#include <vector>

#include "core/input/input_types.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/math.h"

namespace engine {
class GameObject;
}

namespace Vexa {

// How fast the object it sits on moves and turns, with a short history of both: their averages
// are what a held item is thrown with. For a hand it prefers the controller velocity the runtime
// reports and falls back to the velocity measured from the object's own motion.
class VelocityTracker : public engine::Behaviour {
public:
    enum class TrackingType : std::int32_t {
        Device = 0,    // prefer the controller's reported velocity
        PerFrame = 1,  // always measure from the object's motion
    };

    TrackingType trackingType = TrackingType::Device;
    // The controller whose velocity Device mode asks for.
    ControllerHandSide controllerHand = ControllerHandSide::None;
    // Samples kept in each history.
    float AverageVelocityCount = 3.0f;

    void Start() override;
    void FixedUpdate() override;

    // --- overridable steps, in slot order ---
    virtual void UpdateVelocities();
    virtual void UpdateAngularVelocity();
    virtual engine::Vector3 GetAveragedVector(const std::vector<engine::Vector3>& vectors);
    // The measured per-step angular velocity, radians per second.
    virtual engine::Vector3 GetAngularVelocity();
    // This step's velocity sample: the device's when it reports one, else the measured one.
    virtual engine::Vector3 GetVelocity();
    virtual engine::Vector3 GetAveragedVelocity();
    virtual engine::Vector3 GetAveragedAngularVelocity();
    virtual void UpdateVelocity();

private:
    // Drops the oldest sample once the history is longer than AverageVelocityCount.
    void Trim(std::vector<engine::Vector3>& history) const;

    engine::Vector3 velocity_;
    engine::Vector3 angularVelocity_;
    engine::Vector3 previousPosition_;
    engine::Quaternion previousRotation_;
    bool hasPrevious_ = false;
    std::vector<engine::Vector3> velocityHistory_;
    std::vector<engine::Vector3> angularVelocityHistory_;
    float angle_ = 0.0f;
    engine::Vector3 axis_;
    engine::Ref<engine::GameObject> trackingSpace_;
};

}  // namespace Vexa
