#pragma once

#include <string>
#include <vector>

#include "core/grab/grabbable_events.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/math.h"

namespace engine {
class AudioSource;
class Collider;
class Text;
class Transform;
}  // namespace engine

namespace Vexa {

class Arrow;
class Grabbable;
class Grabber;

// One rung of the draw's haptic ladder: crossing DrawPercentage pulses the drawing hand.
struct BowDrawStep {
    float DrawPercentage = 0.0f;
    float HapticAmplitude = 0.0f;
    float HapticFrequency = 0.0f;
};

// A grab add-on on a grabbable bow. With the bow in one hand, the other hand nocks an arrow (one
// it brings into the string's grab area, or a fresh one from ArrowPrefabName taken with the
// trigger near the string), draws it back up to MaxStringDistance and lets go of the arrow's grab
// input to shoot it at BowForce metres per second per metre of draw.
class Bow : public GrabbableEvents {
public:
    float BowForce = 50.0f;
    bool AlignBowToArrow = true;
    engine::Ref<engine::Transform> BowModel;
    engine::Ref<engine::Transform> ArrowRest;
    bool CanGrabArrowFromKnock = true;
    std::string ArrowPrefabName = "Arrow2";
    engine::Ref<engine::Transform> ArrowRestLeftHanded;
    engine::Ref<engine::Transform> ArrowKnock;
    bool IgnoreXPosition = false;
    bool IgnoreYPosition = false;
    bool AllowNegativeZ = true;
    bool CanGrabArrow = false;
    engine::Ref<Grabber> ClosestGrabber;
    engine::Ref<Arrow> GrabbedArrow;
    engine::Ref<Grabber> arrowGrabber;
    float MaxStringDistance = 0.3f;
    float StringDistance = 0.0f;
    engine::Ref<engine::Text> PercentageUI;
    float AlignBowSpeed = 20.0f;

    // The draw, in percent of MaxStringDistance.
    float DrawPercent = 0.0f;

    void GrabArrow(Arrow* arrow);
    void ReleaseArrow();
    virtual void ResetBowAlignment();
    void OnRelease() override;

    void Start() override;
    void Update() override;

protected:
    virtual void PositionArrow();
    virtual void AlignBow();

private:
    engine::Transform* CurrentArrowRest();
    // The hand's trigger or grip from the input bridge; 0 for any other hand.
    float HandValue(ControllerHandSide hand, bool trigger) const;
    float ArrowHoldValue();
    void CreateArrow();
    void ReturnKnockToRest();
    void PositionKnock();
    void CheckDrawHaptics();
    void PlayBowSound(float start, float end, float volume);

    float previousDrawPercent = 0.0f;
    int shownPercent = -1;  // the label's number, written only when it changes
    float lastHapticDrawPercent = 0.0f;
    float lastHapticTime = -1e9f;
    bool drawSoundPlayed = false;
    engine::Vector3 knockRestPosition;
    bool holdingArrow = false;
    engine::Ref<Grabbable> bowGrabbable;
    engine::Ref<Grabbable> arrowGrabbable;
    engine::Ref<engine::AudioSource> audioSource;
    std::vector<BowDrawStep> drawSteps;
};

// The trigger volume around a bow's string: tells the bow on its parent which hand is near, and
// nocks an arrow that a hand brings in.
class ArrowGrabArea : public engine::Behaviour {
public:
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    engine::Ref<Bow> bow;
};

// Bends a limb of the bow graphic once the draw passes BowPercentStart.
class BowArm : public engine::Behaviour {
public:
    engine::Ref<Bow> BowItem;
    float BowPercentStart = 50.0f;
    float RotateDegrees = 10.0f;
    float Speed = 50.0f;
    bool RotateX = true;
    bool RotateZ = false;

    void Start() override;
    void Update() override;

private:
    engine::Quaternion restRotation;
    engine::Quaternion bentRotation;
};

}  // namespace Vexa
