#include "core/weapons/magazine.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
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

void Magazine::Awake() {
    UpdateAllBulletGraphics();
}

void Magazine::ShowBullet(int index, bool shown) {
    engine::Transform* parent = BulletGraphicsParent.Get();
    if (!parent || index < 0 || index >= parent->ChildCount()) return;
    parent->GetChild(index)->gameObject().SetActive(shown);
}

void Magazine::UpdateAllBulletGraphics() {
    for (int i = 0; i < MaxBulletCount; ++i) ShowBullet(i, i < CurrentBulletCount);
}

void Magazine::RemoveBullet() {
    // An empty magazine stays empty: there is no bullet graphic -1 to hide.
    if (CurrentBulletCount <= 0) {
        CurrentBulletCount = 0;
        return;
    }
    --CurrentBulletCount;
    ShowBullet(CurrentBulletCount, false);
}

void Magazine::AddBullet() {
    const int n = CurrentBulletCount;
    CurrentBulletCount = n + 1;
    ShowBullet(n, true);
    CurrentBulletCount = std::clamp(CurrentBulletCount, 0, MaxBulletCount);
}

void MagazineSlide::EjectMagazine() {
    EjectMagazine(EjectForce);
}

void MagazineSlide::EjectMagazine(float) {}

}  // namespace Vexa
