/*
 * Holds the settings of the character controller and the wheel, and turns their state into shapes
 * and poses. A controller's motion is handed to the physics world, whose outcome is read back
 * through the collision flags. Setters clamp first and compare afterwards, so a value that clamps
 * to the current one rebuilds nothing.
 */
#include "engine/physics/character_controller.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/physics/physics_internal.h"

namespace engine {

using namespace detail;

CollisionFlags CharacterController::Move(const Vector3& motion) {
    if (!state_.world) return CollisionFlags::None;
    return state_.world->MoveController(*this, motion);
}

bool CharacterController::SimpleMove(const Vector3& speed) {
    if (!state_.world || !IsActiveAndEnabled()) return false;
    const float dt = Time::DeltaTime();
    // Gravity is added before the move, so a standing controller is still pressed down each frame:
    // at -10 m/s² and 0.02 s the speed is -0.2 and the move -0.004 m.
    fallSpeed_ += state_.world->Gravity().y * dt;
    Move({speed.x * dt, fallSpeed_ * dt, speed.z * dt});
    // The flags read here are those of the move just made, so this must follow it. Without the
    // reset, speed gathered while standing would be released at the next ledge.
    if (IsGrounded()) fallSpeed_ = 0.0f;
    return IsGrounded();
}

// Rigs set their size every frame whether or not it changed; only a change rebuilds the shape.
void CharacterController::SetCenter(const Vector3& center) {
    // Exactly the same, not the vectors' approximate equality: a small change is still one.
    if (center.x == center_.x && center.y == center_.y && center.z == center_.z) return;
    center_ = center;
    ShapeChanged();
}

void CharacterController::SetRadius(float radius) {
    radius = std::max(0.0f, radius);
    if (radius == radius_) return;
    radius_ = radius;
    ShapeChanged();
}

void CharacterController::SetHeight(float height) {
    height = std::max(0.0f, height);
    if (height == height_) return;
    height_ = height;
    ShapeChanged();
}

void CharacterController::SetSkinWidth(float skinWidth) {
    skinWidth = std::max(0.0001f, skinWidth);
    if (skinWidth == skinWidth_) return;
    skinWidth_ = skinWidth;
    ShapeChanged();
}

// Geometry uses neither this nor the slope limit nor the minimum distance, so their setters
// rebuild no shape.
void CharacterController::SetStepOffset(float stepOffset) {
    stepOffset_ = std::max(0.0f, stepOffset);
}

void CharacterController::SetSlopeLimit(float degrees) {
    slopeLimit_ = std::clamp(degrees, 0.0f, 180.0f);
}

void CharacterController::SetMinMoveDistance(float distance) {
    minMoveDistance_ = std::max(0.0f, distance);
}

void CharacterController::SetIsTrigger(bool) {}

ColliderGeometry CharacterController::Geometry() const {
    const Vector3 scale = transform().LossyScale();
    ColliderGeometry g;
    g.kind = ColliderGeometry::Kind::Capsule;
    g.direction = 1;
    g.upright = true;
    g.center = Vector3::Scale(center_, scale);
    // The shape others meet includes the skin, so two controllers keep their skins apart
    // instead of each pressing into the other's.
    const float radius = radius_ * std::max(Mathf::Abs(scale.x), Mathf::Abs(scale.z));
    // Half the straight part, taken before the skin is added. The defaults at scale 1 give 0.5
    // here and a radius of 0.58, so 2.16 from end to end.
    g.halfHeight = std::max(0.0f, height_ * Mathf::Abs(scale.y) * 0.5f - radius);
    g.radius = radius + skinWidth_;
    return g;
}

// --- wheels -----------------------------------------------------------------------------------

float WheelCollider::Rpm() const {
    return angularVelocity_ * 60.0f / (2.0f * Mathf::PI);
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    if (!grounded_) return false;
    hit = hit_;
    return true;
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
    const Transform& t = transform();
    const float extension = grounded_ ? extension_ : std::max(suspensionDistance_, 0.0f);
    position = t.TransformPoint(center_) - t.Up() * extension;
    // The rightmost turn acts first: spin about the axle, then steering, then the body's rotation.
    rotation = t.Rotation() * Quaternion::AngleAxis(steerAngle_, Vector3::up) *
               Quaternion::AngleAxis(spin_, Vector3::right);
}

void WheelCollider::SetIsTrigger(bool) {}

ColliderGeometry WheelCollider::Geometry() const {
    return {};
}

}  // namespace engine
