#pragma once

#include <cstdint>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"
#include "engine/scene/assets.h"

namespace engine {
class Collider;
class Rigidbody;
class Transform;
}  // namespace engine

namespace Vexa {

class Grabbable;
class Grabber;
class GrabberArea;
class RaycastWeapon;

// Counts the bullets of one magazine and shows one bullet graphic per bullet left: child i of
// the graphics parent stands for bullet i.
class Magazine : public engine::Behaviour {
public:
    int CurrentBulletCount = 10;
    int MaxBulletCount = 10;
    engine::Ref<engine::Transform> BulletGraphicsParent;

    virtual void RemoveBullet();
    virtual void UpdateAllBulletGraphics();
    virtual void AddBullet();

    void Awake() override;

private:
    void ShowBullet(int index, bool shown);
};

// Marks one loaded round: a weapon loaded by hand counts its active markers as its bullets.
class Bullet : public engine::Behaviour {};

// The magazine well under a gun: a trigger volume that takes a grabbable magazine by name,
// slides it up, snaps it in, tells the weapon, and lets it go on an eject request, when the other
// hand grips it, or when it is pulled away before it snapped.
class MagazineSlide : public engine::Behaviour {
public:
    enum class EjectDirectionType : std::int32_t { Down = 0, Back = 1 };

    std::string AcceptableMagazineName = "Clip";
    engine::Ref<Grabbable> AttachedWeapon;
    float InsertSpeed = 10.0f;
    float ClipSnapDistance = 0.075f;
    float ClipUnsnapDistance = 0.15f;
    float EjectForce = 1.0f;
    EjectDirectionType EjectDirection = EjectDirectionType::Down;
    bool OffsetMagOnEject = true;
    engine::Vector3 MagEjectOffset{0.0f, -0.1f, 0.0f};
    float ReattachInterval = 0.2f;
    engine::Ref<Grabbable> HeldMagazine;
    float MagazineDistance = 0.0f;
    bool CanGrabMagazine = true;
    engine::Ref<engine::AudioClip> ClipAttachSound;
    engine::Ref<engine::AudioClip> ClipDetachSound;

    void EjectMagazine();
    void EjectMagazine(float force);
    void OnGrabClipArea(Grabber* grabber);
    void CheckGrabClipInput();
    virtual void PositionHeldMagazine();
    virtual void AttachGrabbableMagazine(Grabbable* magazine, engine::Collider* collider);
    bool MagazineLocked() const { return magazineLocked; }

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

protected:
    virtual Grabbable* DetachMagazine();

private:
    void SnapIn();
    engine::Routine EjectRoutine(engine::Ref<Grabbable> released);

    engine::Ref<RaycastWeapon> weapon;
    engine::Ref<GrabberArea> grabberArea;
    engine::Ref<engine::Rigidbody> magazineRigid;
    engine::Ref<engine::Collider> magazineCollider;
    bool magazineLocked = false;
    bool justAttached = false;
    float lastEjectTime = -1e9f;
    float ejectForce = 0.0f;
};

// Ejects the well's magazine, without a push, when another magazine touches it.
class MagazineEjector : public engine::Behaviour {
public:
    engine::Ref<MagazineSlide> magazineSlide;

    void OnTriggerEnter(engine::Collider& other) override;
};

// A trigger volume that loads loose grabbable rounds into a weapon or a magazine.
class BulletInsert : public engine::Behaviour {
public:
    engine::Ref<RaycastWeapon> Weapon;
    engine::Ref<Magazine> magazine;
    std::string AcceptBulletName = "Bullet";
    engine::Ref<engine::AudioClip> InsertSound;

    // Each returns whether it took the round.
    bool DoInternalWeaponInsert(Grabbable* bullet);
    bool DoMagazineInsert(Grabbable* bullet);

    void OnTriggerEnter(engine::Collider& other) override;

private:
    void Consume(Grabbable& bullet);
};

}  // namespace Vexa
