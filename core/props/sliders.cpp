/*
 * Turns the position of a sliding part into values, limits and sounds. Slider reads local x and
 * raises its event when the rounded percentage changes; DrawerSound takes such a percentage and
 * decides when a threshold has been crossed. SliderLinear is independent of both: it moves its own
 * transform along local z, following the hand or returning to its start, and then applies its
 * limits. The start position and range are captured in Start, so later changes to them elsewhere
 * are not seen.
 */
#include "core/props/sliders.h"

#include <cmath>

#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/ui/vr_utils.h"
#include "engine/core/world.h"
#include "engine/physics/configurable_joint.h"
#include "engine/scene/assets.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

VEXA_COMPONENT(Slider, engine::Behaviour) {
    type.Field("onSliderChange", &Slider::onSliderChange)
        .Doc("", "raised with the new percentage")
        .Field("sliderMin", &Slider::sliderMin)
        .Doc("local units",
             "travel limits; replaced at the first frame by −limit and +limit of the configurable "
             "joint's linear limit when there is one")
        .Field("sliderMax", &Slider::sliderMax)
        .Doc("local units", "upper travel limit; the joint's limit replaces it");
}

VEXA_COMPONENT(SliderLinear, engine::Behaviour) {
    type.Field("MinLocalZ", &SliderLinear::MinLocalZ)
        .Doc("local units", "lower limit of local z")
        .Field("MaxLocalZ", &SliderLinear::MaxLocalZ)
        .Doc("local units", "upper limit of local z")
        .Field("AnimateSlideReturn", &SliderLinear::AnimateSlideReturn)
        .Doc("units/s", "return speed when not held (0: stays where it was let go)");
}

VEXA_COMPONENT(DrawerSound, engine::Behaviour) {
    type.Field("DrawerOpenSound", &DrawerSound::DrawerOpenSound)
        .Doc("", "played when the value falls below DrawerOpenValue")
        .Field("DrawerOpenValue", &DrawerSound::DrawerOpenValue)
        .Doc("", "threshold of the opening sound")
        .Field("DrawerCloseSound", &DrawerSound::DrawerCloseSound)
        .Doc("", "played when the value rises above DrawerCloseValue")
        .Field("DrawerCloseValue", &DrawerSound::DrawerCloseValue)
        .Doc("", "threshold of the closing sound")
        .Operation("OnDrawerUpdate", &DrawerSound::OnDrawerUpdate);
}

void Slider::Start() {
    if (auto* joint = GetComponent<engine::ConfigurableJoint>()) {
        const float limit = joint->LinearLimit().limit;
        sliderMin = -limit;
        sliderMax = limit;
    }
    // Computed after the joint has had its chance to replace the limits. A joint limit of 0.15
    // gives −0.15 to 0.15 and a range of 0.3; changing the limits after this point leaves the
    // range stale.
    sliderRange = sliderMax - sliderMin;
}

void Slider::Update() {
    // Measured from the lower limit over the range, so limits that are not symmetric about the
    // centre read right too; a range of no width reads 0.
    const float x = transform().LocalPosition().x;
    // Rounds up after taking off 0.001 units, so a handle resting a hair above its lower limit
    // still reads 0 instead of flickering to 1. With limits of ±0.15, x = 0 gives 0.149 / 0.3 =
    // 49.67, read as 50, and x = 0.15 gives 99.67, read as 100. The result is not clamped, so a
    // handle beyond its limits reads outside 0 to 100.
    const float percentage =
        sliderRange > 0.0f ? std::ceil((x - sliderMin - 0.001f) / sliderRange * 100.0f) : 0.0f;
    SlidePercentage = percentage;
    // SlidePercentage is already updated here, so listeners can read it. The last value starts at
    // 0, so a slider that begins at 0 raises nothing until it moves, while one that begins
    // elsewhere reports on its first update.
    if (percentage != lastSlidePercentage) OnSliderChange(percentage);
    lastSlidePercentage = percentage;
}

void Slider::OnSliderChange(float percentage) {
    onSliderChange.Invoke(percentage);
}

void SliderLinear::Start() {
    slideGrabbable = GetComponent<Grabbable>();
    // Serves both as the place to return to and as the fixed x and y that the slide is held to.
    slideStartPosition = transform().LocalPosition();
}

void SliderLinear::Update() {
    // The code moves the part itself only when the grabbable uses no grab physics. In other cases,
    // including no grabbable at all, something else may move it and this just enforces the limits.
    if (slideGrabbable && slideGrabbable->GrabPhysics == GrabPhysicsType::None) {
        UpdateHeldSlide();
    } else {
        Clamp();
    }
}

void SliderLinear::UpdateHeldSlide() {
    const float dt = engine::Time::DeltaTime();
    Grabber* hand =
        slideGrabbable && slideGrabbable->BeingHeld ? slideGrabbable->GetPrimaryGrabber() : nullptr;
    if (hand) {
        const engine::Vector3 target = slideGrabbable->GetGrabberVector3(hand, false);
        // Follows the hand's point at no more than 5 units per second, 0.1 units in a 0.02 s
        // frame. The step is taken in world space, so x and y are put back afterwards to leave
        // just the movement along local z.
        transform().SetPosition(
            engine::Vector3::MoveTowards(transform().Position(), target, 5.0f * dt));
        const float z = transform().LocalPosition().z;
        transform().SetLocalPosition({slideStartPosition.x, slideStartPosition.y, z});
    } else {
        // A return speed of 0 makes the step 0, which leaves the part where it was released.
        transform().SetLocalPosition(engine::Vector3::MoveTowards(
            transform().LocalPosition(), slideStartPosition, AnimateSlideReturn * dt));
    }
    Clamp();
}

// Between the limits the position is left untouched. At or past one, z is set to that limit and x
// and y go back to their starting values: with a minimum of −0.03, z = −0.05 becomes −0.03.
void SliderLinear::Clamp() {
    const float z = transform().LocalPosition().z;
    if (z <= MinLocalZ) {
        transform().SetLocalPosition({slideStartPosition.x, slideStartPosition.y, MinLocalZ});
    } else if (z >= MaxLocalZ) {
        transform().SetLocalPosition({slideStartPosition.x, slideStartPosition.y, MaxLocalZ});
    }
}

void DrawerSound::OnDrawerUpdate(float value) {
    // The first value says where the drawer starts: a drawer that starts closed has not just
    // been closed, and one that starts open has not just been opened.
    if (!primed_) {
        primed_ = true;
        openSoundPlayed = value < DrawerOpenValue;
        closeSoundPlayed = value > DrawerCloseValue;
        return;
    }
    const auto play = [this](const engine::Ref<engine::AudioClip>& clip) {
        if (VRUtils* utils = VRUtils::Instance())
            utils->PlaySpatialClipAt(clip, transform().Position(), 1.0f, 1.0f);
    };
    // The flag blocks repeats until the value has gone back over the same threshold. With 80 and
    // 20, going from 100 to 75 plays the opening sound, and wavering between 70 and 75 plays
    // nothing more; rising above 80 arms it again. The closing sound mirrors this: it is armed
    // below 20 and plays on the way up past 20.
    if (value < DrawerOpenValue && !openSoundPlayed && DrawerOpenSound) {
        play(DrawerOpenSound);
        openSoundPlayed = true;
    }
    if (value > DrawerOpenValue) openSoundPlayed = false;
    if (value > DrawerCloseValue && !closeSoundPlayed && DrawerCloseSound) {
        play(DrawerCloseSound);
        closeSoundPlayed = true;
    }
    if (value < DrawerCloseValue) closeSoundPlayed = false;
}

}  // namespace Vexa
