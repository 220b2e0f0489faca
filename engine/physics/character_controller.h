#pragma once

#include <vector>

#include "engine/physics/collider.h"

namespace engine {

// An upright capsule moved only by Move: it slides along what it meets, never ends up inside
// it, climbs steps up to stepOffset and refuses slopes steeper than slopeLimit. Its skin (skinWidth
// around the capsule) is what touches: the capsule itself keeps that much air between it and
// everything. Other bodies meet the skinned capsule as a kinematic body; rays hit it and triggers
// hear it. While disabled it neither moves nor collides and its transform may be set freely;
// while enabled a transform write teleports it.
class CharacterController final : public Collider {
public:
    // Moves by `motion` (metres, world space) and reports where it touched.
    engine::CollisionFlags Move(const Vector3& motion);
    // Walks at `speed` (metres per second; the vertical part is ignored) for this frame's
    // deltaTime while gravity pulls; true when it ends on the ground.
    bool SimpleMove(const Vector3& speed);

    bool IsGrounded() const { return HasAny(flags_, engine::CollisionFlags::Below); }
    engine::CollisionFlags CollisionFlags() const { return flags_; }
    // The velocity of the last move: how far it really went over the frame's deltaTime.
    const Vector3& Velocity() const { return velocity_; }

    const Vector3& Center() const { return center_; }
    void SetCenter(const Vector3& center);
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    float Height() const { return height_; }
    void SetHeight(float height);
    float SkinWidth() const { return skinWidth_; }
    void SetSkinWidth(float skinWidth);
    float StepOffset() const { return stepOffset_; }
    void SetStepOffset(float stepOffset);
    // Degrees from horizontal.
    float SlopeLimit() const { return slopeLimit_; }
    void SetSlopeLimit(float degrees);
    // Moves shorter than this are not made at all.
    float MinMoveDistance() const { return minMoveDistance_; }
    void SetMinMoveDistance(float distance);
    // Whether other bodies and the controller's own moves see each other.
    bool DetectCollisions() const { return detectCollisions_; }
    void SetDetectCollisions(bool detect) { detectCollisions_ = detect; }
    bool EnableOverlapRecovery() const { return overlapRecovery_; }
    void SetEnableOverlapRecovery(bool recover) { overlapRecovery_ = recover; }

    // A controller is never a trigger; the call is ignored.
    void SetIsTrigger(bool isTrigger) override;
    detail::ColliderGeometry Geometry() const override;

private:
    friend class PhysicsWorld;
    friend class detail::PhysicsContacts;
    friend class detail::PhysicsFilter;
    Vector3 center_ = Vector3::zero;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    float skinWidth_ = 0.08f;
    float stepOffset_ = 0.3f;
    float slopeLimit_ = 45.0f;
    float minMoveDistance_ = 0.001f;
    bool detectCollisions_ = true;
    bool overlapRecovery_ = true;
    engine::CollisionFlags flags_ = engine::CollisionFlags::None;
    Vector3 velocity_ = Vector3::zero;
    float fallSpeed_ = 0.0f;               // SimpleMove's accumulated gravity
    std::vector<Collider*> movedThrough_;  // triggers met by moves since the last step
};

}  // namespace engine
