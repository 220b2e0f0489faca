/*
 * Moves ammunition from loose grabbable objects into a weapon, by the magazine or by the round. A
 * magazine entering the well's trigger goes through AttachGrabbableMagazine, is slid into place by
 * PositionHeldMagazine, and is locked by SnapIn, which tells the weapon. Grips and ejects both
 * leave through DetachMagazine, which undoes the attaching and stamps lastEjectTime, so that the
 * well does not take the magazine straight back. While HeldMagazine is set, the trigger ignores
 * other magazines. BulletInsert offers a single round to the weapon first, then to a magazine, and
 * destroys it once accepted.
 */
#include "core/weapons/magazine.h"

#include <algorithm>

#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/grab/grabber_area.h"
#include "core/input/input_bridge.h"
#include "core/ui/vr_utils.h"
#include "core/weapons/raycast_weapon.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

VEXA_COMPONENT(Magazine, engine::Behaviour) {
    type.Field("CurrentBulletCount", &Magazine::CurrentBulletCount)
        .Doc("", "bullets left")
        .Field("MaxBulletCount", &Magazine::MaxBulletCount)
        .Doc("", "bullets it holds when full")
        .Field("BulletGraphicsParent", &Magazine::BulletGraphicsParent)
        .Doc("", "its children are the bullet graphics, child i for bullet i")
        .Operation("RemoveBullet", &Magazine::RemoveBullet)
        .Operation("AddBullet", &Magazine::AddBullet);
}

VEXA_COMPONENT(Bullet, engine::Behaviour) {}

// The numbers must match the values of the enum in the header.
VEXA_ENUM(MagazineSlide::EjectDirectionType, {"Down", 0}, {"Back", 1});

// EjectMagazine is overloaded, so the cast at the end picks the overload without a force, which
// uses EjectForce.
VEXA_COMPONENT(MagazineSlide, engine::Behaviour) {
    type.Field("AcceptableMagazineName", &MagazineSlide::AcceptableMagazineName)
        .Doc("", "an entering grabbable is taken only when its object's name contains it")
        .Field("AttachedWeapon", &MagazineSlide::AttachedWeapon)
        .Doc("", "the gun; while it lies unheld the magazine cannot be pulled out by hand")
        .Field("InsertSpeed", &MagazineSlide::InsertSpeed)
        .Doc("m/s", "speed at which a taken magazine slides up into the well")
        .Field("ClipSnapDistance", &MagazineSlide::ClipSnapDistance)
        .Doc("m", "distance at or below which the magazine snaps in")
        .Field("ClipUnsnapDistance", &MagazineSlide::ClipUnsnapDistance)
        .Doc("m", "distance at or above which a loose magazine is let go")
        .Field("EjectForce", &MagazineSlide::EjectForce)
        .Doc("m/s", "velocity change given to an ejected magazine")
        .Field("EjectDirection", &MagazineSlide::EjectDirection)
        .Doc("", "Down: along the magazine's -up axis; Back: along its -forward axis")
        .Field("OffsetMagOnEject", &MagazineSlide::OffsetMagOnEject)
        .Doc("", "place a leaving magazine at MagEjectOffset first")
        .Field("MagEjectOffset", &MagazineSlide::MagEjectOffset)
        .Doc("m", "local position in the well's axes where a leaving magazine is placed")
        .Field("ReattachInterval", &MagazineSlide::ReattachInterval)
        .Doc("s", "least time after an eject before a magazine is taken again")
        .Field("HeldMagazine", &MagazineSlide::HeldMagazine)
        .Doc("", "the magazine in the well; set in the scene, it is attached at creation")
        .Field("MagazineDistance", &MagazineSlide::MagazineDistance)
        .Doc("m", "last measured distance between the well and the magazine")
        .Field("CanGrabMagazine", &MagazineSlide::CanGrabMagazine)
        .Doc("", "the other hand may pull the magazine out with its grip")
        .Field("ClipAttachSound", &MagazineSlide::ClipAttachSound)
        .Doc("", "played when a magazine snaps in")
        .Field("ClipDetachSound", &MagazineSlide::ClipDetachSound)
        .Doc("", "played when a magazine is let go")
        .Operation("EjectMagazine",
                   static_cast<void (MagazineSlide::*)()>(&MagazineSlide::EjectMagazine));
}

VEXA_COMPONENT(MagazineEjector, engine::Behaviour) {
    type.Field("magazineSlide", &MagazineEjector::magazineSlide)
        .Doc("", "the well whose magazine it ejects");
}

VEXA_COMPONENT(BulletInsert, engine::Behaviour) {
    type.Field("Weapon", &BulletInsert::Weapon)
        .Doc("", "weapon loaded with the rounds")
        .Field("magazine", &BulletInsert::magazine)
        .Doc("", "magazine loaded with the rounds the weapon does not take")
        .Field("AcceptBulletName", &BulletInsert::AcceptBulletName)
        .Doc("", "an entering grabbable is taken only when its object's name contains it")
        .Field("InsertSound", &BulletInsert::InsertSound)
        .Doc("", "played at each round taken");
}

// Brings the graphics in line with a count set in the scene, which need not be a full magazine.
void Magazine::Awake() {
    UpdateAllBulletGraphics();
}

// An index without a graphic is ignored, so a magazine with no graphics parent, or with fewer
// graphics than bullets, still counts correctly.
void Magazine::ShowBullet(int index, bool shown) {
    engine::Transform* parent = BulletGraphicsParent.Get();
    if (!parent || index < 0 || index >= parent->ChildCount()) return;
    parent->GetChild(index)->gameObject().SetActive(shown);
}

void Magazine::UpdateAllBulletGraphics() {
    // With a maximum of 4 and 2 bullets left, children 0 and 1 are shown and 2 and 3 hidden.
    // Children past MaxBulletCount are not touched.
    for (int i = 0; i < MaxBulletCount; ++i) ShowBullet(i, i < CurrentBulletCount);
}

void Magazine::RemoveBullet() {
    // An empty magazine stays empty: there is no bullet graphic -1 to hide.
    if (CurrentBulletCount <= 0) {
        CurrentBulletCount = 0;
        return;
    }
    // The count drops first because it then equals the index of the last bullet shown: from 5 to
    // 4, child 4 is hidden.
    --CurrentBulletCount;
    ShowBullet(CurrentBulletCount, false);
}

void Magazine::AddBullet() {
    // The old count is the index of the new bullet's graphic: with 3 bullets loaded, the fourth is
    // child 3.
    const int n = CurrentBulletCount;
    CurrentBulletCount = n + 1;
    ShowBullet(n, true);
    // At 4 of 4 the sum of 5 is cut back to 4. std::clamp needs its lower bound not above its
    // upper one, so MaxBulletCount must not be negative.
    CurrentBulletCount = std::clamp(CurrentBulletCount, 0, MaxBulletCount);
}

// --- MagazineSlide ---

void MagazineSlide::Awake() {
    grabberArea = GetComponentInChildren<GrabberArea>(true);
    // The search starts at the parent, so a weapon on the well's own object is not found. A well
    // without a parent keeps a null weapon, and SnapIn then does nothing.
    if (engine::Transform* parent = transform().Parent())
        weapon = parent->gameObject().GetComponentInParent<RaycastWeapon>(true);
    // A magazine set in the scene takes the same path as one that enters the trigger; Update then
    // seats it.
    if (Grabbable* held = HeldMagazine.Get())
        AttachGrabbableMagazine(held, held->GetComponent<engine::Collider>());
}

void MagazineSlide::OnTriggerEnter(engine::Collider& other) {
    Grabbable* entering = other.gameObject().GetComponent<Grabbable>();
    if (HeldMagazine || !entering) return;
    // The match is a case-sensitive substring: "Clip" accepts "PistolClip" and refuses "Mag".
    if (entering->gameObject().Name().find(AcceptableMagazineName) == std::string::npos) return;
    // An ejected magazine starts out at the well and could be taken again at once. With an
    // interval of 0.2 s and an eject at 5.0 s, an entry at 5.1 s is refused and one at 5.3 s
    // taken. The large negative start value of lastEjectTime lets the first magazine in.
    if (engine::Time::CurrentTime() - lastEjectTime <= ReattachInterval) return;
    AttachGrabbableMagazine(entering, &other);
}

// Takes the magazine over from hand and physics: its grabbable and collider are switched off and
// its gravity too. DetachMagazine switches the first two back on, so a change here usually needs
// its counterpart there.
void MagazineSlide::AttachGrabbableMagazine(Grabbable* magazine, engine::Collider* collider) {
    if (!magazine) return;
    // The hand has to let go before the magazine is parented to the well.
    if (magazine->BeingHeld) magazine->DropItem(true, false);
    HeldMagazine = magazine;
    // While this is set, distance alone does not release the magazine, which may have entered from
    // beyond ClipUnsnapDistance.
    justAttached = true;
    magazine->SetEnabled(false);
    magazineRigid = magazine->GetComponent<engine::Rigidbody>();
    if (engine::Rigidbody* body = magazineRigid.Get()) body->SetUseGravity(false);
    // The world pose is kept, so the slide begins where the magazine entered.
    magazine->transform().SetParent(&transform(), true);
    magazineCollider = collider;
    if (collider) collider->SetEnabled(false);
}

// Grip input comes first: a magazine pulled out in this frame has already cleared HeldMagazine and
// is not moved back to the well.
void MagazineSlide::Update() {
    CheckGrabClipInput();
    PositionHeldMagazine();
}

void MagazineSlide::CheckGrabClipInput() {
    if (!CanGrabMagazine || !HeldMagazine) return;
    GrabberArea* area = grabberArea.Get();
    if (!area) return;
    // A gun that is set but lies unheld keeps its magazine; with no gun set, this check is passed
    // over.
    if (const Grabbable* gun = AttachedWeapon.Get(); gun && !gun->BeingHeld) return;
    Grabber* hand = area->GetOpenGrabber();
    const InputBridge* in = InputBridge::Instance();
    if (!hand || !in) return;
    const bool gripDown = hand->HandSide == ControllerHandSide::Left    ? in->LeftGripDown
                          : hand->HandSide == ControllerHandSide::Right ? in->RightGripDown
                                                                        : false;
    if (gripDown) OnGrabClipArea(hand);
}

void MagazineSlide::OnGrabClipArea(Grabber* grabber) {
    if (!HeldMagazine) return;
    // This must happen before the detach: the magazine is still a child of the well, so the offset
    // is in the well's axes. Afterwards the same numbers would be a world position.
    if (OffsetMagOnEject) HeldMagazine->transform().SetLocalPosition(MagEjectOffset);
    Grabbable* released = DetachMagazine();
    if (!released) return;
    released->SetEnabled(true);
    // Without a grabber the magazine is simply left loose.
    if (grabber) grabber->GrabGrabbable(released);
}

// Runs each frame while a magazine is in the well. Before the snap it allows movement along the
// well's y axis only; after it, the magazine copies the well's pose.
void MagazineSlide::PositionHeldMagazine() {
    Grabbable* magazine = HeldMagazine.Get();
    if (!magazine) return;
    // The snap destroys the magazine's body; only a body it still has is stilled.
    if (engine::Rigidbody* body = magazineRigid.Get(); body && body->Alive())
        body->SetVelocity(engine::Vector3::zero);
    engine::Transform& t = magazine->transform();
    if (magazineLocked) {
        t.SetPositionAndRotation(transform().Position(), transform().Rotation());
        return;
    }
    t.SetLocalRotation(engine::Quaternion::identity);
    float y = t.LocalPosition().y;
    // The magazine rises from below and stops at 0. With InsertSpeed 10 and a frame of 0.01 s it
    // moves 0.1 m, so y -0.15 becomes -0.05 and then 0. One that starts above the well is set to 0
    // at once.
    if (y < 0.0f) y += engine::Time::DeltaTime() * InsertSpeed;
    t.SetLocalPosition({0.0f, std::min(y, 0.0f), 0.0f});

    // Measured after the move, so the thresholds below judge the new position, in world units.
    MagazineDistance = engine::Vector3::Distance(transform().Position(), t.Position());
    const float now = engine::Time::CurrentTime();
    if (MagazineDistance <= ClipSnapDistance) {
        // A magazine grabbed less than a second ago waits seated but unlocked: grabbed 0.4 s ago,
        // it locks about 0.6 s from now.
        if (!magazineLocked && now - magazine->LastGrabTime >= 1.0f && now - lastEjectTime >= 0.1f)
            SnapIn();
        // SnapIn calls into the weapon, so HeldMagazine is read again before the magazine is
        // moved.
        if (HeldMagazine && !magazine->BeingHeld) t.SetLocalPosition(engine::Vector3::zero);
    } else if (MagazineDistance >= ClipUnsnapDistance && now - lastEjectTime >= 0.1f &&
               !justAttached) {
        DetachMagazine();
    }
}

void MagazineSlide::SnapIn() {
    // The weapon is told of every snap: a well with no weapon above it cannot take one in.
    RaycastWeapon* gun = weapon.Get();
    Grabbable* magazine = HeldMagazine.Get();
    if (!gun || !magazine) return;
    magazine->DropItem(false, false);
    // A magazine that snaps in during the first 0.1 s after the level loads does so silently.
    if (ClipAttachSound && engine::Time::TimeSinceLevelLoad() > 0.1f)
        VRUtils::Instance()->PlaySpatialClipAt(ClipAttachSound, transform().Position(), 0.5f, 1.0f);
    magazine->transform().SetLocalPosition(engine::Vector3::zero);
    // From here on the locked branch of PositionHeldMagazine sets the pose, so no body is needed;
    // DetachMagazine builds it again.
    magazine->DestroyRigidbody();
    magazineRigid = nullptr;
    if (gun->ReloadMethod == ReloadMethodType::Magazine) {
        // With this reload method the weapon receives the Magazine itself, whose count it can
        // read; a grabbable without one locks without this call.
        if (Magazine* m = magazine->GetComponent<Magazine>()) gun->OnAttachedAmmo(m);
    } else {
        gun->OnAttachedAmmo();
    }
    magazineLocked = true;
    justAttached = false;
}

// Returns the released magazine, or null when the well is empty. The weapon is told even if the
// magazine had not locked yet.
Grabbable* MagazineSlide::DetachMagazine() {
    Grabbable* magazine = HeldMagazine.Get();
    if (!magazine) return nullptr;
    if (ClipDetachSound)
        VRUtils::Instance()->PlaySpatialClipAt(ClipDetachSound, transform().Position(), 1.0f, 0.5f);
    // The body has to exist again before EjectRoutine looks for it to apply the push.
    magazine->RebuildRigidbody();
    magazine->transform().SetParent(nullptr, true);
    if (engine::Collider* c = magazineCollider.Get()) c->SetEnabled(true);
    magazineCollider = nullptr;
    magazineRigid = nullptr;
    if (RaycastWeapon* gun = weapon.Get()) gun->OnDetachedAmmo();
    magazine->SetEnabled(true);
    magazineLocked = false;
    justAttached = false;
    // Starts both the ReattachInterval wait and the 0.1 s during which nothing snaps in.
    lastEjectTime = engine::Time::CurrentTime();
    HeldMagazine = nullptr;
    return magazine;
}

void MagazineSlide::EjectMagazine() {
    EjectMagazine(EjectForce);
}

void MagazineSlide::EjectMagazine(float force) {
    engine::Ref<Grabbable> released = DetachMagazine();
    // DetachMagazine returns early on an empty well, so the time is also stamped here: ejecting
    // nothing still delays the next magazine.
    lastEjectTime = engine::Time::CurrentTime();
    ejectForce = force;
    StartRoutine(EjectRoutine(released));
}

// The reference is taken by value because the routine outlives its caller across the wait; it
// reads as null if the magazine is destroyed meanwhile.
engine::Routine MagazineSlide::EjectRoutine(engine::Ref<Grabbable> released) {
    Grabbable* magazine = released.Get();
    engine::Rigidbody* body = magazine ? magazine->GetComponent<engine::Rigidbody>() : nullptr;
    if (!body) co_return;
    engine::Transform& t = magazine->transform();
    if (OffsetMagOnEject) {
        // Parented to the well for a moment, so that the local position can be read and set in the
        // well's axes.
        t.SetParent(&transform(), true);
        // With a snap distance of 0.075, a magazine at y 0 is moved to the offset, 0.1 m below by
        // default, while one already at -0.12 stays where it is.
        if (t.LocalPosition().y > -ClipSnapDistance) t.SetLocalPosition(MagEjectOffset);
    }
    t.SetParent(nullptr, true);
    // Starting from rest makes the push the whole eject speed.
    body->SetVelocity(engine::Vector3::zero);
    if (ejectForce != 0.0f) {
        const engine::Vector3 away =
            EjectDirection == EjectDirectionType::Back ? -t.Forward() : -t.Up();
        // VelocityChange ignores mass, so a force of 1 gives 1 m/s to light and heavy magazines
        // alike.
        body->AddForce(away * ejectForce, engine::ForceMode::VelocityChange);
    }
    co_await engine::WaitForFixedUpdate();
    if (Grabbable* still = released.Get(); still && still->transform().Parent())
        still->transform().SetParent(nullptr, true);
}

// --- MagazineEjector ---

void MagazineEjector::OnTriggerEnter(engine::Collider& other) {
    MagazineSlide* well = magazineSlide.Get();
    if (!well || !well->HeldMagazine) return;
    const Grabbable* entering = other.gameObject().GetComponent<Grabbable>();
    // The seated magazine may touch this trigger itself, and so may grabbables that are no
    // magazines; neither causes an eject. Force 0 skips the push.
    if (entering && entering != well->HeldMagazine.Get() && entering->GetComponent<Magazine>())
        well->EjectMagazine(0.0f);
}

// --- BulletInsert ---

void BulletInsert::OnTriggerEnter(engine::Collider& other) {
    Grabbable* bullet = other.gameObject().GetComponent<Grabbable>();
    if (!bullet || bullet->gameObject().Name().find(AcceptBulletName) == std::string::npos) return;
    // One round goes into one place: the magazine only takes what the weapon declined.
    if (Weapon && DoInternalWeaponInsert(bullet)) return;
    if (magazine) DoMagazineInsert(bullet);
}

// Call this only once the round is accepted, since it cannot be given back. It is taken out of the
// hand and off its parent before it is destroyed.
void BulletInsert::Consume(Grabbable& bullet) {
    bullet.DropItem(false, true);
    bullet.transform().SetParent(nullptr, true);
    engine::Object::Destroy(&bullet.gameObject());
    if (InsertSound)
        VRUtils::Instance()->PlaySpatialClipAt(InsertSound, transform().Position(), 1.0f, 0.5f);
}

bool BulletInsert::DoInternalWeaponInsert(Grabbable* bullet) {
    RaycastWeapon* gun = Weapon.Get();
    if (!gun || !bullet) return false;
    // The limit is checked before Consume, so a refused round survives and can still go to the
    // magazine. With a maximum of 10, a count of 4 accepts and a count of 10 refuses. Other reload
    // methods have no limit here, and one that matches neither branch below uses up the round
    // without adding any.
    if (gun->ReloadMethod == ReloadMethodType::InternalAmmo &&
        static_cast<float>(gun->GetBulletCount()) >= gun->MaxInternalAmmo) {
        engine::Debug::Log("Weapon ammo is full", this);
        return false;
    }
    Consume(*bullet);
    if (gun->ReloadMethod == ReloadMethodType::InternalAmmo) {
        gun->InternalAmmo += 1.0f;
    } else if (gun->ReloadMethod == ReloadMethodType::ManualClip) {
        // The grabbed round is being destroyed, so a new object carries the marker that the weapon
        // counts among its children.
        engine::GameObject* round = engine::GameObject::Create("Bullet");
        round->AddComponent<Bullet>();
        round->transform().SetParent(&gun->transform(), false);
    }
    return true;
}

bool BulletInsert::DoMagazineInsert(Grabbable* bullet) {
    Magazine* m = magazine.Get();
    if (!m || !bullet) return false;
    // AddBullet would clamp a full count without complaint and the round would be lost, so
    // fullness is checked first.
    if (m->CurrentBulletCount >= m->MaxBulletCount) {
        engine::Debug::Log("Weapon ammo is full", this);
        return false;
    }
    Consume(*bullet);
    m->AddBullet();
    return true;
}

}  // namespace Vexa
