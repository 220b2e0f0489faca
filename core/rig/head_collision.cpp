/*
 * Two reactions to the head collider touching something while the tracked headset moves on.
 * HeadCollisionMove acts inside the collision callback and shifts the camera rig at once.
 * HeadCollisionFade splits the work: enter and exit callbacks maintain a list of touched
 * colliders, and LateUpdate turns that list and the head-to-eye distance into a fade level. The
 * level moves over time and is passed to the main camera's ScreenFader when it changes.
 */
#include "core/rig/head_collision.h"

#include <algorithm>

#include "core/grab/grabbable.h"
#include "core/input/input_bridge.h"
#include "core/rig/screen_fader.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

using engine::Vector3;

VEXA_COMPONENT(HeadCollisionMove, engine::Behaviour) {
    type.Field("CollisionEnabled", &HeadCollisionMove::CollisionEnabled)
        .Doc("", "the push is on")
        .Field("OnlyCollideAgainstWorld", &HeadCollisionMove::OnlyCollideAgainstWorld)
        .Doc("", "only colliders tagged worldTag push")
        .Field("worldTag", &HeadCollisionMove::worldTag)
        .Doc("", "tag of world geometry")
        .Field("cameraRig", &HeadCollisionMove::cameraRig)
        .Doc("", "the camera rig that is moved")
        .Field("centerEyeAnchor", &HeadCollisionMove::centerEyeAnchor)
        .Doc("", "the headset camera");
}

VEXA_COMPONENT(HeadCollisionFade, engine::Behaviour) {
    type.Field("FadeDistance", &HeadCollisionFade::FadeDistance)
        .Doc("m", "published: head collider to DistanceTransform, 0 without a contact")
        .Field("FadeOutDistance", &HeadCollisionFade::FadeOutDistance)
        .Doc("m", "distance above which the view darkens")
        .Field("MinFade", &HeadCollisionFade::MinFade)
        .Doc("level 0..1", "lowest level while a contact exists and the view darkens")
        .Field("MaxFade", &HeadCollisionFade::MaxFade)
        .Doc("level 0..1", "highest level")
        .Field("FadeSpeed", &HeadCollisionFade::FadeSpeed)
        .Doc("level/s", "rate of darkening and clearing")
        .Field("CheckOnlyIfHMDActive", &HeadCollisionFade::CheckOnlyIfHMDActive)
        .Doc("", "measure only while the headset is worn")
        .Field("IgnoreHeldGrabbables", &HeadCollisionFade::IgnoreHeldGrabbables)
        .Doc("", "held objects never count as contacts")
        .Field("DistanceTransform", &HeadCollisionFade::DistanceTransform)
        .Doc("", "the headset camera")
        .Field("cols", &HeadCollisionFade::cols)
        .Doc("", "published: number of tracked contacts")
        .Field("collisions", &HeadCollisionFade::collisions)
        .Doc("", "the tracked contacts");
}

// Runs for as long as the contact lasts, so the headset is brought back again after each further
// step into the wall. With OnlyCollideAgainstWorld set, a contact without a collider is dropped
// like one with the wrong tag.
void HeadCollisionMove::OnCollisionStay(const engine::Collision& collision) {
    if (!CollisionEnabled) return;
    if (OnlyCollideAgainstWorld &&
        !(collision.collider && collision.collider->CompareTag(worldTag))) {
        return;
    }
    PushBack();
}

// Works only if the eye anchor moves with the rig: shifting the rig by head minus eye then puts
// the eye over the head. With the head at x 0 and the eye at x 0.3, the rig moves by -0.3.
void HeadCollisionMove::PushBack() {
    if (!CollisionEnabled || !cameraRig || !centerEyeAnchor) return;
    const Vector3 head = transform().Position();
    const Vector3 eye = centerEyeAnchor->Position();
    engine::Transform& rig = cameraRig->transform();
    // The height difference is left out so that a contact cannot lift the rig or sink it into the
    // floor.
    rig.SetPosition(rig.Position() + Vector3(head.x - eye.x, 0.0f, head.z - eye.z));
}

// Without a main camera or a ScreenFader on it, fader_ stays empty; LateUpdate then still
// publishes FadeDistance but computes no level.
void HeadCollisionFade::Start() {
    if (engine::Camera* main = engine::Camera::Main()) fader_ = main->GetComponent<ScreenFader>();
}

// Sorts a new contact into one of two groups: tracked as a wall, or ignored by the physics from
// now on. Grabbable, Joint and CharacterController are looked up on the collider's own object.
void HeadCollisionFade::OnCollisionEnter(const engine::Collision& collision) {
    engine::Collider* other = collision.collider.Get();
    if (!other) return;
    const Grabbable* grabbable = other->GetComponent<Grabbable>();
    if (!IgnoreHeldGrabbables || !grabbable || !grabbable->BeingHeld) {
        if (!other->GetComponent<engine::Joint>() &&
            !other->GetComponent<engine::CharacterController>()) {
            // A collider reported twice is stored once; otherwise one exit would leave a stale
            // entry behind. cols is changed together with the list and equals its size.
            if (std::find(collisions.begin(), collisions.end(), engine::Ref(other)) ==
                collisions.end()) {
                collisions.emplace_back(other);
                ++cols;
            }
            return;
        }
    }
    // A held object, a jointed one or the player's own body: never a wall.
    engine::Physics::IgnoreCollision(other, GetComponent<engine::Collider>());
}

void HeadCollisionFade::OnCollisionExit(const engine::Collision& collision) {
    const auto found = std::find(collisions.begin(), collisions.end(), collision.collider);
    // Ignored objects were not added to the list, so their exit must not lower cols.
    if (found == collisions.end()) return;
    collisions.erase(found);
    --cols;
}

// Measures first, then moves level_ toward dark or clear by at most one time step, apart from the
// jump to MinFade.
void HeadCollisionFade::LateUpdate() {
    bool contact = false;
    const InputBridge* bridge = InputBridge::Instance();
    if (!CheckOnlyIfHMDActive || (bridge && bridge->HMDActive)) {
        // A listed collider that was destroyed or switched off may get no exit, so it stays in the
        // list but does not count as touching.
        const auto touching = std::find_if(collisions.begin(), collisions.end(),
                                           [](const auto& c) { return c && c->Enabled(); });
        contact = touching != collisions.end();
        FadeDistance =
            contact && DistanceTransform
                ? Vector3::Distance(transform().Position(), DistanceTransform->Position())
                : 0.0f;
    }
    if (!fader_) return;

    const float step = engine::Time::DeltaTime() * FadeSpeed;
    if (FadeDistance > FadeOutDistance) {
        level_ += step;
        // Darkening starts with a visible jump: from 0, one step at 72 frames per second gives
        // about 0.014, which is raised to 0.5. Clearing has no such floor and runs evenly down to
        // 0.
        if (contact && level_ < MinFade) level_ = MinFade;
        // Applied after the minimum, so MaxFade wins if the two are set the wrong way round.
        if (level_ > MaxFade) level_ = MaxFade;
    } else {
        level_ = std::max(0.0f, level_ - step);
    }
    // While the level is steady the fader is left alone, so a level set on it from elsewhere is
    // not overwritten each frame.
    if (level_ != sentLevel_) {
        fader_->SetFadeLevel(level_);
        sentLevel_ = level_;
    }
}

}  // namespace Vexa
