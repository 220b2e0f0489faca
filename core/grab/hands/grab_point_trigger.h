#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"
#include "engine/scene/enum_class.h"

namespace engine {
class Collider;
class Rigidbody;
class Transform;
}  // namespace engine

namespace Vexa {

class GrabPoint;
class Grabbable;
class Grabber;

// How the hand model moves onto a grab point and back off it.
VEXA_ENUM_CLASS(MoveStyle, int, (Instant, 0), (Lerp, 1), (None, 2));

// A volume that holds a hand on the nearest of its grab points without picking anything up (a
// hand resting on a rail), and hands over to a real grabbable when the grab input goes down.
class GrabPointTrigger : public engine::Behaviour {
public:
    MoveStyle MoveInStyle = MoveStyle::Instant;
    MoveStyle MoveOutStyle = MoveStyle::Instant;
    float HandSpeed = 20.0f;
    bool LiveUpdateNearestGrabPoint = true;
    // Taken by the hand when its grab input goes down; optional.
    engine::Ref<Grabbable> GrabObject;
    // The volume acts only while this one is held; optional.
    engine::Ref<Grabbable> OtherGrabbableMustBeHeld;
    std::vector<engine::Ref<GrabPoint>> GrabPoints;

    Grabber* HeldGrabber() const { return heldGrabber_.Get(); }
    Grabbable* DummyGrabbable() const { return dummyGrabbable_.Get(); }
    GrabPoint* CurrentGrabPoint() const { return currentGrabPoint_.Get(); }

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // --- overridable steps, in slot order ---
    virtual void UpdateGrabPoint(GrabPoint* point);
    virtual void ReleaseGrabber();

    void HoldGrabber(Grabber* grabber);

private:
    GrabPoint* ClosestPointFor(Grabber* grabber) const;
    // What a hand needs of the volume to be held on it, coming in or taken again.
    bool MayHold() const;

    engine::Ref<Grabbable> dummyGrabbable_;
    engine::Ref<Grabber> heldGrabber_;
    engine::Ref<Grabber> grabberInTrigger_;
    engine::Ref<GrabPoint> currentGrabPoint_;
};

// Moves every grab point below it once, at the first frame, to fit a new hand-model offset.
class TolvarGrabpointUpdater : public engine::Behaviour {
public:
    engine::Vector3 PriorModelOffsetRightPosition{-0.024f, 0.051f, 0.001f};
    engine::Vector3 NewModelOffsetRightPosition{-0.006f, 0.0f, -0.04f};
    engine::Vector3 PriorModelOffsetRightRotation{-12.041f, 13.0f, -90.0f};
    engine::Vector3 NewModelOffsetRightRotation{-6.0f, 0.43f, -90.0f};
    engine::Vector3 PriorModelOffsetLeftPosition{0.024f, 0.051f, 0.001f};
    engine::Vector3 NewModelOffsetLeftPosition{0.006f, 0.0f, -0.04f};
    engine::Vector3 PriorModelOffsetLeftRotation{-12.041f, -13.0f, 90.0f};
    engine::Vector3 NewModelOffsetLeftRotation{-6.0f, -0.43f, 90.0f};

    void Start() override;
};

// On a grab handle that is part of a larger body: drops the handle when the hand strays too far,
// and when it is let go puts it back and spins the body with the handle's last turn.
class HandleHelper : public engine::Behaviour {
public:
    engine::Ref<engine::Rigidbody> ParentRigid;
    engine::Ref<engine::Transform> HandleTransform;

    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    engine::Routine EnableColliderLater();

    engine::Ref<Grabbable> grabbable_;
    engine::Ref<engine::Rigidbody> rigid_;
    engine::Ref<engine::Collider> collider_;
    bool releaseHandled_ = false;
    engine::Vector3 lastAngularVelocity_;
};

}  // namespace Vexa
