#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/event_list.h"
#include "engine/core/object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {
class Rigidbody;
class Transform;
}  // namespace engine

namespace Vexa {

class Grabbable;

using FloatFloatEvent = engine::EventList<float, float>;
using Vector2Event = engine::EventList<engine::Vector2>;

// What both joysticks report: x from the yaw, y from the pitch, as percentages of their ranges
// and as a stick vector from -1 to 1 with a dead zone.
struct JoystickReading {
    float percentX = 0.0f;
    float percentY = 0.0f;
    engine::Vector2 vector;
};
JoystickReading ReadJoystick(float pitch, float yaw, float minPitch, float maxPitch, float minYaw,
                             float maxYaw, float deadZone);

// A single stick with a rigid body that turns towards the hand, pitch about local x and yaw about
// local y, within one symmetric range.
class JoystickControl : public engine::Behaviour {
public:
    float DeadZone = 0.001f;
    float MinDegrees = -45.0f;
    float MaxDegrees = 45.0f;
    float LeverPercentageX = 0.0f;
    float LeverPercentageY = 0.0f;
    engine::Vector2 LeverVector;
    bool UseSmoothLook = true;
    float SmoothLookSpeed = 15.0f;
    bool KinematicWhileInactive = false;
    FloatFloatEvent onJoystickChange;
    Vector2Event onJoystickVectorChange;
    float angleX = 0.0f;  // signed pitch, degrees
    float angleY = 0.0f;  // signed yaw, degrees

    void Start() override;
    void FixedUpdate() override;
    void Update() override;

    virtual void OnJoystickChange(float x, float y);
    virtual void OnJoystickChange(engine::Vector2 vector);

private:
    void UpdateJoystickLook();

    engine::Ref<Grabbable> joystickGrabbable;
    engine::Ref<engine::Rigidbody> joystickBody;
    engine::Vector3 lastLocalEuler;
};

// Two hinge transforms, one per axis, each turned towards the hand within its own range; springs
// back to centre when let go. A vehicle is steered by binding its inputs to these events.
class JoystickVehicleControl : public engine::Behaviour {
public:
    engine::Ref<Grabbable> JoystickGrabbable;
    bool UseSmoothLook = true;
    float SmoothLookSpeed = 15.0f;
    engine::Ref<engine::Transform> HingeXTransform;
    float MinXAngle = -45.0f;
    float MaxXAngle = 45.0f;
    engine::Ref<engine::Transform> HingeYTransform;
    float MinYAngle = -45.0f;
    float MaxYAngle = 45.0f;
    float ReturnToCenterSpeed = 5.0f;  // 0 keeps the stick where it was let go
    float DeadZone = 0.001f;
    FloatFloatEvent onJoystickChange;
    Vector2Event onJoystickVectorChange;
    float LeverPercentageX = 0.0f;
    float LeverPercentageY = 0.0f;
    engine::Vector2 LeverVector;
    float angleX = 0.0f;
    float angleY = 0.0f;

    void Update() override;

    virtual void CallJoystickEvents();
    virtual void OnJoystickChange(engine::Vector2 vector);
    virtual void OnJoystickChange(float x, float y);

private:
    void TurnHinge(engine::Transform& hinge, const engine::Vector3& target, bool pitch);

    engine::Quaternion hingeRotationBeforeLook = engine::Quaternion::identity;
};

}  // namespace Vexa
