/*
 * Runs a bow: nocking an arrow, drawing the string with the second hand, shooting, and bending the
 * limbs. ArrowGrabArea reports the hand near the string and nocks an arrow it brings; otherwise
 * Bow::Update makes one on a trigger pull. Update then measures the draw, moves the nock to the
 * hand, the arrow to the nock and the bow graphic to the arrow, in that order, since each step
 * reads the one before. ReleaseArrow passes the launch velocity to Arrow::ShootArrow and clears
 * the nocked state. BowArm just reads DrawPercent.
 */
#include "core/weapons/bow.h"

#include <algorithm>
#include <cmath>

#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/input/input_bridge.h"
#include "core/weapons/arrow.h"
#include "core/weapons/sound_slice.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/content.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/graphic.h"

namespace Vexa {

using engine::Quaternion;
using engine::Vector3;

VEXA_RECORD(BowDrawStep) {
    type.Field("DrawPercentage", &BowDrawStep::DrawPercentage)
        .Doc("%", "draw at which the step pulses")
        .Field("HapticAmplitude", &BowDrawStep::HapticAmplitude)
        .Doc("", "pulse strength, 0 to 1")
        .Field("HapticFrequency", &BowDrawStep::HapticFrequency)
        .Doc("", "pulse frequency, 0 to 1");
}

// MaxStringDistance is bounded above 0 because Update divides by it. The haptic steps are not a
// field here; Start fills them in.
VEXA_COMPONENT(Bow, GrabbableEvents) {
    type.Field("BowForce", &Bow::BowForce)
        .Doc("1/s", "launch speed per metre of draw distance")
        .Field("AlignBowToArrow", &Bow::AlignBowToArrow)
        .Doc("", "turn BowModel with the nocked arrow")
        .Field("BowModel", &Bow::BowModel)
        .Doc("", "the bow graphic")
        .Field("ArrowRest", &Bow::ArrowRest)
        .Doc("", "where the arrow points, for a bow held in the left hand")
        .Field("CanGrabArrowFromKnock", &Bow::CanGrabArrowFromKnock)
        .Doc("", "the trigger near the string makes a new arrow")
        .Field("ArrowPrefabName", &Bow::ArrowPrefabName)
        .Doc("", "template of the arrows made at the string")
        .Field("ArrowRestLeftHanded", &Bow::ArrowRestLeftHanded)
        .Doc("", "arrow rest used while the bow is held in the right hand")
        .Field("ArrowKnock", &Bow::ArrowKnock)
        .Doc("", "the nock point the drawing hand moves (required)")
        .Field("IgnoreXPosition", &Bow::IgnoreXPosition)
        .Doc("", "keep the nock's local x at the arrow rest's")
        .Field("IgnoreYPosition", &Bow::IgnoreYPosition)
        .Doc("", "keep the nock's local y at 0")
        .Field("AllowNegativeZ", &Bow::AllowNegativeZ)
        .Doc("", "when off, the nock's local z never passes its rest z")
        .Field("CanGrabArrow", &Bow::CanGrabArrow)
        .Doc("", "an empty hand is in the grab area")
        .Field("ClosestGrabber", &Bow::ClosestGrabber)
        .Doc("", "the hand in the grab area")
        .Field("GrabbedArrow", &Bow::GrabbedArrow)
        .Doc("", "the nocked arrow")
        .Field("arrowGrabber", &Bow::arrowGrabber)
        .Doc("", "the hand drawing the nocked arrow")
        .Field("MaxStringDistance", &Bow::MaxStringDistance)
        .Doc("m", "full draw distance")
        .Above(0.0f)
        .Field("StringDistance", &Bow::StringDistance)
        .Doc("m", "distance from the bow to the drawing hand this frame")
        .Field("PercentageUI", &Bow::PercentageUI)
        .Doc("", "label showing the draw percentage")
        .Field("AlignBowSpeed", &Bow::AlignBowSpeed)
        .Doc("1/s", "rate at which BowModel turns back to rest")
        .Operation("ReleaseArrow", &Bow::ReleaseArrow)
        .Operation("ResetBowAlignment", &Bow::ResetBowAlignment);
}

// Has no fields to set: the bow is looked up on the parent at start.
VEXA_COMPONENT(ArrowGrabArea, engine::Behaviour) {}

VEXA_COMPONENT(BowArm, engine::Behaviour) {
    type.Field("BowItem", &BowArm::BowItem)
        .Doc("", "the bow whose draw bends the limb")
        .Field("BowPercentStart", &BowArm::BowPercentStart)
        .Doc("%", "draw from which the limb bends")
        .Field("RotateDegrees", &BowArm::RotateDegrees)
        .Doc("deg", "bend of the limb")
        .Field("Speed", &BowArm::Speed)
        .Doc("deg/s", "turn rate of the limb")
        .Field("RotateX", &BowArm::RotateX)
        .Doc("", "bend about the local x axis")
        .Field("RotateZ", &BowArm::RotateZ)
        .Doc("", "bend about the local z axis (wins over RotateX)");
}

namespace {

constexpr float kHapticInterval = 0.11f;  // s between two pulses of the draw
constexpr float kNewArrowTrigger = 0.75f;
constexpr float kReleaseHoldValue = 0.2f;

// None stays None, for which HandValue gives 0, so no arrow is made while the bow's hand is
// unknown.
ControllerHandSide OtherHand(ControllerHandSide hand) {
    if (hand == ControllerHandSide::Left) return ControllerHandSide::Right;
    if (hand == ControllerHandSide::Right) return ControllerHandSide::Left;
    return ControllerHandSide::None;
}

}  // namespace

// --- Bow ---

void Bow::Start() {
    // The nock's local position at start is the zero of the draw and the place the string returns
    // to.
    if (const engine::Transform* knock = ArrowKnock.Get())
        knockRestPosition = knock->LocalPosition();
    bowGrabbable = GetComponent<Grabbable>();
    audioSource = GetComponent<engine::AudioSource>();
    // Keep the steps in ascending order: CheckDrawHaptics relies on it to find the lowest step not
    // yet pulsed and the highest one still under the draw. The values are draw, amplitude and
    // frequency, so the last two steps differ in frequency, not strength.
    drawSteps = {{30, 0.1f, 0.1f}, {40, 0.1f, 0.1f}, {50, 0.1f, 0.1f}, {60, 0.1f, 0.1f},
                 {70, 0.1f, 0.1f}, {80, 0.1f, 0.1f}, {90, 0.1f, 0.9f}, {100, 0.1f, 1.0f}};
}

// Falls back to ArrowRest when no left-handed rest is set. The result may be null, and callers
// check for it.
engine::Transform* Bow::CurrentArrowRest() {
    Grabbable* bow = bowGrabbable.Get();
    const ControllerHandSide hand =
        bow ? bow->GetControllerHand(bow->GetPrimaryGrabber()) : ControllerHandSide::None;
    if (hand == ControllerHandSide::Right && ArrowRestLeftHanded) return ArrowRestLeftHanded.Get();
    return ArrowRest.Get();
}

float Bow::HandValue(ControllerHandSide hand, bool trigger) const {
    const InputBridge* in = input.Get();
    if (!in) return 0.0f;
    if (hand == ControllerHandSide::Left) return trigger ? in->LeftTrigger : in->LeftGrip;
    if (hand == ControllerHandSide::Right) return trigger ? in->RightTrigger : in->RightGrip;
    return 0.0f;
}

// Returns 0 when the hand or the arrow is missing, or when the grab button is neither trigger nor
// grip. Update takes 0 as letting go, so an arrow that loses its hand is released rather than left
// on the string.
float Bow::ArrowHoldValue() {
    Grabber* hand = arrowGrabber.Get();
    Grabbable* arrow = arrowGrabbable.Get();
    if (!hand || !arrow) return 0.0f;
    switch (hand->GetGrabButton(arrow)) {
        case GrabButtonType::Trigger:
            return HandValue(hand->HandSide, true);
        case GrabButtonType::Grip:
            return HandValue(hand->HandSide, false);
        default:
            return 0.0f;
    }
}

void Bow::PlayBowSound(float start, float end, float volume) {
    PlaySoundSlice(audioSource.Get(), start, end, volume);
}

void Bow::Update() {
    engine::Transform* knock = ArrowKnock.Get();
    previousDrawPercent = DrawPercent;
    // Uses the nock where the last frame left it, since PositionKnock runs further down. A nock
    // 0.15 from rest with a MaxStringDistance of 0.3 gives 50.
    DrawPercent = knock ? Vector3::Distance(knock->LocalPosition(), knockRestPosition) /
                              MaxStringDistance * 100.0f
                        : 0.0f;
    if (engine::Text* label = PercentageUI.Get()) {
        const int shown = engine::Mathf::TruncateToInt(DrawPercent);
        // 49.9 shows as 49%. shownPercent starts at -1, so the first frame writes the label even
        // at 0%.
        if (shown != shownPercent) {
            label->SetText(std::to_string(shown) + "%");
            shownPercent = shown;
        }
    }
    // Runs with or without an arrow, so the string going home after a shot makes the steps ready
    // for the next draw.
    CheckDrawHaptics();

    Grabbable* bow = bowGrabbable.Get();
    if (!bow || !bow->BeingHeld) {
        // Letting go of the bow with an arrow nocked shoots it, using the StringDistance of the
        // last frame the bow was held.
        if (holdingArrow) ReleaseArrow();
        ReturnKnockToRest();
        return;
    }
    holdingArrow = static_cast<bool>(GrabbedArrow);

    const ControllerHandSide drawHand = OtherHand(bow->GetControllerHand(bow->GetPrimaryGrabber()));
    // CreateArrow nocks what it makes, and the GrabbedArrow test then keeps a trigger held down
    // from making more.
    if (CanGrabArrowFromKnock && CanGrabArrow && HandValue(drawHand, true) > kNewArrowTrigger &&
        !GrabbedArrow)
        CreateArrow();

    if (!GrabbedArrow) ReturnKnockToRest();

    const Grabber* hand = arrowGrabber.Get();
    // Measured from the bow's origin to the hand, unlike DrawPercent, which follows the nock. It
    // sets the launch speed in ReleaseArrow.
    StringDistance =
        hand ? Vector3::Distance(transform().Position(), hand->transform().Position()) : 0.0f;

    if (GrabbedArrow) {
        PositionKnock();
        PositionArrow();
        // Plays once per nocked arrow; ReleaseArrow makes it ready again.
        if (!drawSoundPlayed && DrawPercent > 30.0f) {
            PlayBowSound(0.0f, 1.66f, 0.4f);
            drawSoundPlayed = true;
        }
        CheckDrawHaptics();
        // Tested after the nock and arrow have moved, so the shot leaves along this frame's
        // direction.
        if (ArrowHoldValue() <= kReleaseHoldValue) ReleaseArrow();
    }
    AlignBow();
}

void Bow::CreateArrow() {
    const engine::GameObject* original =
        engine::Resources::Load<engine::GameObject>(ArrowPrefabName);
    engine::Transform* knock = ArrowKnock.Get();
    // A missing template or nock means no arrow, and the rest of the frame goes on without one.
    if (!original || !knock) return;
    engine::GameObject* made =
        engine::Instantiate(*original, knock->Position(), Quaternion::identity);
    if (!made) return;
    made->transform().SetPosition(knock->Position());
    if (const engine::Transform* rest = CurrentArrowRest()) made->transform().LookAt(*rest);
    if (auto* grab = made->GetComponent<Grabbable>()) {
        // The trigger that made the arrow must also hold it. This is set before GrabArrow, as
        // ArrowHoldValue reads the button the hand reports for the arrow and would otherwise look
        // at a grip that may not be pressed.
        grab->GrabButton = GrabButtonType::Trigger;
        grab->AddControllerVelocityOnDrop = false;
    }
    if (Arrow* arrow = made->GetComponent<Arrow>()) GrabArrow(arrow);
}

void Bow::ReturnKnockToRest() {
    engine::Transform* knock = ArrowKnock.Get();
    if (!knock) return;
    // At 90 frames per second, 0.011 * 100 is clamped to 1 and the nock is home in one frame. At
    // 200, the factor is 0.5 and each frame halves the distance left.
    const float t = std::clamp(engine::Time::DeltaTime() * 100.0f, 0.0f, 1.0f);
    knock->SetLocalPosition(Vector3::Lerp(knock->LocalPosition(), knockRestPosition, t));
}

void Bow::PositionKnock() {
    engine::Transform* knock = ArrowKnock.Get();
    const Grabber* hand = arrowGrabber.Get();
    if (!knock || !hand) return;
    if (StringDistance <= MaxStringDistance) {
        knock->SetPosition(hand->transform().Position());
    } else {
        // Past full draw the nock stays on the line toward the hand, at the full-draw mark.
        knock->SetLocalPosition(knockRestPosition);
        // The nock is put back at rest first, so the direction to the hand is taken from there and
        // not from where the last frame left it.
        knock->LookAt(hand->transform().Position(), knock->Forward());
        knock->SetPosition(knock->Position() + knock->Forward() * (0.65f * MaxStringDistance));
    }
    // The axis limits are applied last and in local space, so they hold for both cases above.
    Vector3 local = knock->LocalPosition();
    if (IgnoreXPosition) {
        if (const engine::Transform* rest = CurrentArrowRest()) local.x = rest->LocalPosition().x;
    }
    if (IgnoreYPosition) local.y = 0.0f;
    // With a rest z of 0, a hand that would put the nock at 0.05 leaves it at 0.
    if (!AllowNegativeZ && local.z > knockRestPosition.z) local.z = knockRestPosition.z;
    knock->SetLocalPosition(local);
}

// Runs each frame while an arrow is nocked, which overrides parent or body changes made in
// between. Arrow::ShootArrow undoes the parenting and the kinematic state.
void Bow::PositionArrow() {
    Arrow* arrow = GrabbedArrow.Get();
    const engine::Transform* knock = ArrowKnock.Get();
    if (!arrow || !knock) return;
    engine::Transform& t = arrow->transform();
    t.SetParent(&transform(), true);
    if (auto* body = arrow->GetComponent<engine::Rigidbody>()) {
        body->SetCollisionDetectionMode(engine::CollisionDetectionMode::Discrete);
        body->SetIsKinematic(true);
    }
    t.SetPosition(knock->Position());
    // Aimed after the move, because the direction to the rest depends on where the arrow's origin
    // now is.
    if (const engine::Transform* rest = CurrentArrowRest()) t.LookAt(*rest);
}

void Bow::CheckDrawHaptics() {
    if (DrawPercent < previousDrawPercent) {
        // The string eases forward: the steps it falls back under count again on the next draw.
        float below = 0.0f;
        for (const BowDrawStep& step : drawSteps) {
            if (step.DrawPercentage <= DrawPercent) below = step.DrawPercentage;
        }
        // If 60 was the last pulse and the draw falls from 65 to 45, below is 40, so 50 and 60
        // will pulse again. The minimum keeps a small slip from marking steps as done that never
        // pulsed.
        lastHapticDrawPercent = std::min(lastHapticDrawPercent, below);
        return;
    }
    const float now = engine::Time::CurrentTime();
    if (now - lastHapticTime < kHapticInterval) return;
    // One pulse per step crossed: a string held still between two steps stays quiet.
    for (const BowDrawStep& step : drawSteps) {
        // Takes the lowest step still due. A jump from 35 to 65 after the pulse at 30 gives 40
        // now, then 50 and 60 on later calls, at least 0.11 s apart.
        if (step.DrawPercentage > DrawPercent || step.DrawPercentage <= lastHapticDrawPercent)
            continue;
        const Grabber* hand = arrowGrabber.Get();
        InputBridge* in = input.Get();
        // Without a hand or input the step is not marked, so it stays due.
        if (!hand || !in) return;
        in->VibrateController(step.HapticFrequency, step.HapticAmplitude, 0.1f, hand->HandSide);
        lastHapticDrawPercent = step.DrawPercentage;
        lastHapticTime = now;
        return;
    }
}

// Takes ClosestGrabber as the drawing hand, so that must be set before the call;
// ArrowGrabArea::OnTriggerEnter does so for both ways of nocking.
void Bow::GrabArrow(Arrow* arrow) {
    if (!arrow) return;
    arrowGrabber = ClosestGrabber;
    GrabbedArrow = arrow;
    engine::Collider* shaft = arrow->Shaft();
    // Kept off while the arrow sits on the string, so the shaft does not push against the bow or
    // the hand. ShootArrow brings it back.
    if (shaft) shaft->SetEnabled(false);
    arrowGrabbable = arrow->GetComponent<Grabbable>();
    if (Grabbable* grab = arrowGrabbable.Get()) {
        if (Grabber* hand = arrowGrabber.Get()) {
            grab->GrabItem(hand);
            hand->HeldGrabbable = grab;
        }
        // Keeps the hand's own motion out of the shot; ReleaseArrow turns it back on once the drop
        // is done.
        grab->AddControllerVelocityOnDrop = false;
    }
    if (shaft) {
        if (const engine::GameObject* player = engine::GameObject::FindWithTag("Player")) {
            // Covers the first collider found under the player; Arrow::OnCollisionEnter lets
            // others through by name early in flight.
            if (auto* body = player->GetComponentInChildren<engine::Collider>())
                engine::Physics::IgnoreCollision(body, shaft);
        }
    }
    holdingArrow = true;
}

// Can also be called as an operation with nothing nocked; it then plays the sound and clears the
// state.
void Bow::ReleaseArrow() {
    PlayBowSound(1.67f, 2.2f, 0.3f);
    Arrow* arrow = GrabbedArrow.Get();
    if (Grabbable* grab = arrowGrabbable.Get()) {
        grab->GrabButton = GrabButtonType::Grip;
        // Dropped before the shot, so that ShootArrow has the last word on the arrow's parent,
        // velocity and kinematic state.
        grab->DropItem(false, true);
        grab->AddControllerVelocityOnDrop = true;
    }
    // With the default BowForce of 50, a hand 0.25 m from the bow launches the arrow at 12.5 m/s.
    if (arrow) arrow->ShootArrow(arrow->transform().Forward() * (BowForce * StringDistance));
    if (Grabber* hand = arrowGrabber.Get()) hand->ResetHandGraphics();
    // Clearing these lets the nock go home on the next frame and a new arrow be nocked.
    GrabbedArrow = nullptr;
    arrowGrabbable = nullptr;
    arrowGrabber = nullptr;
    holdingArrow = false;
    drawSoundPlayed = false;
}

void Bow::AlignBow() {
    engine::Transform* model = BowModel.Get();
    const Grabbable* bow = bowGrabbable.Get();
    if (!AlignBowToArrow || !model || !bow || !bow->BeingHeld) return;
    if (const Arrow* arrow = GrabbedArrow.Get()) {
        model->SetRotation(arrow->transform().Rotation());
    } else {
        // At 90 frames per second the default speed of 20 covers about 0.22 of the remaining turn
        // each frame, so the model slows as it nears rest.
        const float t = engine::Time::DeltaTime() * AlignBowSpeed;
        model->SetLocalRotation(Quaternion::Slerp(model->LocalRotation(), Quaternion::identity, t));
    }
    if (!holdingArrow) return;
    Vector3 euler = model->LocalEulerAngles();
    // Removes roll, so the model follows the arrow's aim without tilting about its own z axis.
    euler.z = 0.0f;
    model->SetLocalEulerAngles(euler);
}

void Bow::ResetBowAlignment() {
    if (engine::Transform* model = BowModel.Get()) model->SetLocalEulerAngles(Vector3::zero);
}

// Resets the graphic here because AlignBow does nothing once the bow is not held. The nock gets
// one step home, and Update carries on from there.
void Bow::OnRelease() {
    ResetBowAlignment();
    ReturnKnockToRest();
}

// --- ArrowGrabArea ---

void ArrowGrabArea::Start() {
    // Only the direct parent is searched; without a Bow there, both trigger handlers do nothing.
    if (const engine::Transform* parent = transform().Parent()) bow = parent->GetComponent<Bow>();
}

void ArrowGrabArea::OnTriggerEnter(engine::Collider& other) {
    Grabber* hand = other.GetComponent<Grabber>();
    Bow* target = bow.Get();
    if (!hand || !target) return;
    target->ClosestGrabber = hand;
    // An empty hand merely permits a new arrow, which still needs the trigger pull in Bow::Update.
    // A hand holding an arrow nocks it at once, unless the string already has one.
    if (!hand->HoldingItem()) {
        target->CanGrabArrow = true;
    } else if (!target->GrabbedArrow) {
        if (Arrow* arrow = hand->HeldGrabbable->GetComponent<Arrow>()) target->GrabArrow(arrow);
    }
}

void ArrowGrabArea::OnTriggerExit(engine::Collider& other) {
    Grabber* hand = other.GetComponent<Grabber>();
    Bow* target = bow.Get();
    // Only the recorded hand clears the state, so the other hand leaving changes nothing. A nocked
    // arrow is unaffected, as the bow keeps its hand in arrowGrabber; that lets the drawing hand
    // pull back out of this area.
    if (!hand || !target || target->ClosestGrabber.Get() != hand) return;
    target->ClosestGrabber = nullptr;
    target->CanGrabArrow = false;
}

// --- BowArm ---

void BowArm::Start() {
    // Both end poses are fixed at start, so later changes to RotateDegrees or the axis flags have
    // no effect. With neither flag set, the bent pose equals the rest pose and the limb stays
    // still.
    restRotation = transform().LocalRotation();
    const Vector3 rest = transform().LocalEulerAngles();
    bentRotation = restRotation;
    if (RotateX) bentRotation = Quaternion::Euler(rest.x + RotateDegrees, rest.y, rest.z);
    if (RotateZ) bentRotation = Quaternion::Euler(rest.x, rest.y, rest.z + RotateDegrees);
}

void BowArm::Update() {
    const Bow* bow = BowItem.Get();
    if (!bow) return;
    const float p = bow->DrawPercent;
    // The largest turn for this frame, in degrees: at 50 deg/s and 0.02 s it is 1 degree, so a 10
    // degree bend takes about 0.2 s.
    const float step = Speed * engine::Time::DeltaTime();
    // With the default start of 50, a draw of 60 bends the limb, 30 eases it back at the same
    // rate, and 5 or less snaps it to rest, as when the string goes home after a shot.
    if (p >= BowPercentStart) {
        transform().SetLocalRotation(
            Quaternion::RotateTowards(transform().LocalRotation(), bentRotation, step));
    } else if (p > 5.0f) {
        transform().SetLocalRotation(
            Quaternion::RotateTowards(transform().LocalRotation(), restRotation, step));
    } else {
        transform().SetLocalRotation(restRotation);
    }
}

}  // namespace Vexa
