#pragma once

#include "engine/physics/joint.h"

namespace engine {

// Pulls the two anchors towards each other once they are further apart than maxDistance (plus
// tolerance), and pushes them apart when closer than minDistance:
// force = spring * excess - damper * (rate the distance grows), along the line between them.
class SpringJoint final : public Joint {
public:
    float Spring() const { return spring_; }
    void SetSpring(float spring) { spring_ = spring; }
    float Damper() const { return damper_; }
    void SetDamper(float damper) { damper_ = damper; }
    float MinDistance() const { return minDistance_; }
    void SetMinDistance(float distance) { minDistance_ = distance; }
    float MaxDistance() const { return maxDistance_; }
    void SetMaxDistance(float distance) { maxDistance_ = distance; }
    float Tolerance() const { return tolerance_; }
    void SetTolerance(float tolerance) { tolerance_ = tolerance; }

private:
    friend class PhysicsWorld;
    float spring_ = 10.0f;
    float damper_ = 0.2f;
    float minDistance_ = 0.0f;
    float maxDistance_ = 0.0f;
    float tolerance_ = 0.025f;
};

}  // namespace engine
