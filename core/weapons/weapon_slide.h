#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"
#include "engine/scene/assets.h"

namespace engine {
class AudioSource;
class Rigidbody;
}  // namespace engine

namespace Vexa {

class Grabbable;
class RaycastWeapon;

// The moving slide or bolt of a firearm, on a child of the gun, moving along its local z between
// a rear and a front limit. A full pull to the rear charges the weapon; only a return to the
// front arms the next pull. After an automatic shot it blows back and springs forward by itself,
// it locks back after the last shot, and it keeps its place through a teleport.
class WeaponSlide : public engine::Behaviour {
public:
    float MinLocalZ = -0.03f;
    float MaxLocalZ = 0.0f;
    bool LockSlide = true;
    float AnimateSlideReturn = 10.0f;
    bool LockedBack = false;
    engine::Ref<engine::AudioClip> SlideReleaseSound;
    engine::Ref<engine::AudioClip> LockedBackSound;
    bool ZeroMassWhenNotHeld = true;
    float fireSlideBackDuration = 0.1f;
    float BlowbackSpeed = 10.0f;
    float slideSpeedForward = 5.0f;
    bool doingBlowBack = false;

    virtual void UnlockBack();
    virtual void LockBack();
    void OnDisable() override;
    virtual void UpdateSlideAnimation();
    virtual void UnlockSlidePosition();
    virtual void UpdateHeldSlide();
    void OnEnable() override;
    virtual void LockSlidePosition();

    void BlowbackSlide(float unused = 0.0f);
    bool SlideReady() const { return slideReady; }

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    engine::Routine UnlockSlideRoutine();
    bool SlideOrGunHeld() const;
    void PlaySoundSlice(float start, float end, float volume);
    void OnPulledBack();
    void OnReturnedForward();
    void MoveLocalToward(const engine::Vector3& target, float maxStep);
    void Unsubscribe();

    bool slideReady = true;
    engine::Ref<RaycastWeapon> parentWeapon;
    engine::Ref<Grabbable> parentGrabbable;
    engine::Ref<Grabbable> slideGrabbable;
    engine::Vector3 initialLocalPosition;
    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<engine::Rigidbody> slideRigid;
    float initialMass = 1.0f;
    bool noRigidbody = false;
    engine::Vector3 lockedLocalPosition;
    bool positionLocked = false;
    float blowbackStartTime = 0.0f;
    bool returningFromBlowback = false;
};

}  // namespace Vexa
