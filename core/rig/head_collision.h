#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {
class Collider;
class GameObject;
}  // namespace engine

namespace Vexa {

class ScreenFader;

// On the head collider (a body the physics holds back at walls while the real headset goes on):
// pushes the camera rig back so that the headset stays where the head collider is stopped.
class HeadCollisionMove : public engine::Behaviour {
public:
    bool CollisionEnabled = true;
    bool OnlyCollideAgainstWorld = true;
    std::string worldTag = "World";
    engine::Ref<engine::GameObject> cameraRig;
    engine::Ref<engine::Transform> centerEyeAnchor;

    void OnCollisionStay(const engine::Collision& collision) override;

private:
    void PushBack();
};

// On the head collider: darkens the view the further the headset goes past the stopped head
// collider, so that nobody looks through walls.
class HeadCollisionFade : public engine::Behaviour {
public:
    float FadeDistance = 0.1f;
    float FadeOutDistance = 0.045f;
    float MinFade = 0.5f;
    float MaxFade = 0.95f;
    float FadeSpeed = 1.0f;
    bool CheckOnlyIfHMDActive = false;
    bool IgnoreHeldGrabbables = true;
    engine::Ref<engine::Transform> DistanceTransform;
    int cols = 0;
    std::vector<engine::Ref<engine::Collider>> collisions;

    void Start() override;
    void LateUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;

    float FadeLevel() const { return level_; }

private:
    engine::Ref<ScreenFader> fader_;
    float level_ = 0.0f;
    float sentLevel_ = 0.0f;
};

}  // namespace Vexa
