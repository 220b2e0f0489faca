/*
 * Drives the sample scene's props from event calls, with Start recording the state that later
 * calls rely on. Start saves the poses ResetGrabbables restores and finds the cubes Update spins.
 * Launched objects and ammo rounds are kept in lists, oldest first, so that old ones can be
 * destroyed as new ones come. The lists hold references that read as null once their object is
 * gone, so each use tests them or drops the dead ones first.
 */
#include "core/demo/demo_script.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/ui/vr_utils.h"
#include "core/weapons/ammo.h"
#include "core/weapons/projectile.h"
#include "engine/core/format.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/graphic.h"

namespace Vexa {

// The field names are the keys scene data sets them by, as in "JoystickText": "Stick", so changing
// a string here breaks scenes that use it.
VEXA_COMPONENT(DemoScript, engine::Behaviour) {
    type.Field("LabelToUpdate", &DemoScript::LabelToUpdate)
        .Doc("", "shows the launch power set by the slider")
        .Field("DemoLauncher", &DemoScript::DemoLauncher)
        .Doc("", "the launcher ShootLauncher fires and the slider sets the force of")
        .Field("MaxLaunchedObjects", &DemoScript::MaxLaunchedObjects)
        .Doc("", "launched objects kept before the oldest is removed")
        .AtLeast(0)
        .Field("JoystickText", &DemoScript::JoystickText)
        .Doc("", "shows the joystick's values as whole numbers")
        .Field("AmmoObject", &DemoScript::AmmoObject)
        .Doc("", "template of the round GrabAmmo puts in the hand")
        .Field("ItemsHolder", &DemoScript::ItemsHolder)
        .Doc("", "parent of the props ResetGrabbables puts back")
        .Operation("GrabAmmo", &DemoScript::GrabAmmo)
        .Operation("ResetGrabbables", &DemoScript::ResetGrabbables)
        .Operation("ShootLauncher", &DemoScript::ShootLauncher)
        .Operation("UpdateSliderText", &DemoScript::UpdateSliderText)
        .Operation("UpdateJoystickText", &DemoScript::UpdateJoystickText);
}

void DemoScript::Start() {
    launchedObjects.clear();
    VRUtils::Instance()->Log("Output text here by using VRUtils.Log(\"Message Here\");");
    VRUtils::Instance()->Log("Click the Menu button to toggle this menu.");
    if (engine::Transform* holder = ItemsHolder.Get()) {
        // Passing true also takes in inactive props, so one hidden at the start still gets a start
        // pose.
        for (Grabbable* item : holder->gameObject().GetComponentsInChildren<Grabbable>(true)) {
            const engine::Transform& t = item->transform();
            startPoses.push_back({item, {t.Position(), t.Rotation()}});
        }
    }
    FindGravityCubes();
}

// Names and spins are matched by index, so the two arrays must stay the same length and in the
// same order. The list is cleared first, which lets a repeated call rebuild it without duplicates.
void DemoScript::FindGravityCubes() {
    static constexpr const char* kNames[] = {"GravityCube 1", "GravityCube 2", "GravityCube 3",
                                             "GravityCube 4"};
    static const engine::Vector3 kSpins[] = {
        {0.2f, 0, 0}, {0, 0.2f, 0}, {0, 0, 0.2f}, {0.2f, 0.2f, 0.2f}};
    gravityCubes.clear();
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        engine::GameObject* cube = engine::GameObject::Find(kNames[i]);
        if (!cube) continue;
        if (auto* body = cube->GetComponent<engine::Rigidbody>())
            gravityCubes.push_back({body, kSpins[i]});
    }
}

void DemoScript::Update() {
    // The spin is set again each frame, so drag or a collision cannot wear it down for good.
    for (const GravityCube& cube : gravityCubes)
        if (engine::Rigidbody* body = cube.body.Get()) body->SetAngularVelocity(cube.spin);
}

void DemoScript::GrabAmmo(Grabber* grabber) {
    // Every entry is looked at, not just the oldest: an oldest round that stays in a hand or a
    // magazine would otherwise keep every later one from ever being cleared away.
    std::erase_if(spawnedAmmo, [](const engine::Ref<Grabbable>& round) { return !round; });
    if (!AmmoObject || !grabber) return;
    // The check runs before the new round is added: with five on the list, one loose round goes
    // and the new one makes five again. If all five are held or parented, none is removed and the
    // list grows to six.
    if (spawnedAmmo.size() > 4) {
        // A loose round has no parent and is in no hand. The lambda follows each reference without
        // a null test, which relies on the dead entries having been erased above.
        const auto loose = std::find_if(spawnedAmmo.begin(), spawnedAmmo.end(), [](const auto& r) {
            return !r->transform().Parent() && !r->BeingHeld;
        });
        if (loose != spawnedAmmo.end()) {
            engine::Object::Destroy(&(*loose)->gameObject());
            spawnedAmmo.erase(loose);
        }
    }
    Grabbable* item = MakeInHand(*AmmoObject, *grabber);
    if (!item) return;
    spawnedAmmo.push_back(item);
    grabber->GrabGrabbable(item);
}

void DemoScript::ResetGrabbables() {
    const engine::Transform* holder = ItemsHolder.Get();
    for (const StartPose& entry : startPoses) {
        Grabbable* item = entry.grabbable.Get();
        // A prop goes back only if it is not held and its direct parent is still the holder. One
        // that was moved under another object stays there.
        if (!item || item->BeingHeld || !holder || item->transform().Parent() != holder) continue;
        item->transform().SetPositionAndRotation(entry.pose.Position, entry.pose.Rotation);
        // A prop may have lost its body since the scene started, or never had one.
        if (auto* body = item->GetComponent<engine::Rigidbody>()) {
            // Without this the prop would keep the motion it had and drift off from its restored
            // pose.
            body->SetVelocity(engine::Vector3::zero);
            body->SetAngularVelocity(engine::Vector3::zero);
        }
    }
}

void DemoScript::ShootLauncher() {
    // The limit is tested before the shot, so the list can reach MaxLaunchedObjects plus one: with
    // 5, the seventh shot finds six entries and removes the first. As the limit is at least 0, the
    // list is not empty when front() is read.
    if (static_cast<int>(launchedObjects.size()) > MaxLaunchedObjects) {
        if (engine::GameObject* oldest = launchedObjects.front().Get())
            engine::Object::Destroy(oldest);
        launchedObjects.erase(launchedObjects.begin());
    }
    ProjectileLauncher* launcher = DemoLauncher.Get();
    if (!launcher) return;
    // A launcher without a muzzle or a template launches nothing; nothing is kept for it.
    if (engine::GameObject* launched = launcher->ShootProjectile(launcher->ProjectileForce))
        launchedObjects.push_back(launched);
}

// The label drops the fraction but the force keeps it: 37.9 shows 37% and sets 0.379 of the
// initial force. Scaling the initial force, not the current one, keeps repeated slider moves from
// compounding.
void DemoScript::UpdateSliderText(float percent) {
    if (engine::Text* label = LabelToUpdate.Get())
        label->SetText(engine::Format("Power : {0}%", engine::Mathf::TruncateToInt(percent)));
    if (ProjectileLauncher* launcher = DemoLauncher.Get())
        launcher->ProjectileForce = percent / 100.0f * launcher->GetInitialProjectileForce();
}

void DemoScript::UpdateJoystickText(float x, float y) {
    engine::Text* label = JoystickText.Get();
    if (!label) return;
    const int wholeX = engine::Mathf::TruncateToInt(x);
    const int wholeY = engine::Mathf::TruncateToInt(y);
    // joystickShown lets the first report through even when it is 0, 0, which equals the starting
    // values of the two stored numbers.
    if (joystickShown && wholeX == shownJoystickX && wholeY == shownJoystickY) return;
    joystickShown = true;
    shownJoystickX = wholeX;
    shownJoystickY = wholeY;
    label->SetText(engine::Format("X : {0}\nY: {1}", wholeX, wholeY));
}

}  // namespace Vexa
