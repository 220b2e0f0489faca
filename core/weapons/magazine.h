#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class Transform;
}

namespace Vexa {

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

// The magazine well under a gun.
class MagazineSlide : public engine::Behaviour {
public:
    float EjectForce = 1.0f;

    void EjectMagazine();
    virtual void EjectMagazine(float force);
};

}  // namespace Vexa
