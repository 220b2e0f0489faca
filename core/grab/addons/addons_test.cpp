/*
 * Runs the grab add-ons in a small simulated world: a tagged head camera, a player with two hands,
 * and a box to grab. The fixture builds the scene in its constructor, and each test attaches the
 * add-ons it needs, advances time with Frame and checks what they left on canvas, line, renderer
 * or controller. Some tests call an add-on's candidate events directly, while grabs go through the
 * hand, so Grabber and Grabbable take part in them. The fixture's pointers refer to the box and
 * ring made last, so a test that makes a new one reads the new one from then on.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/grab/addons/grab_feedback.h"
#include "core/grab/addons/ring_helper.h"
#include "core/grab/grab_test_support.h"
#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_types.h"
#include "engine/render/line_renderer.h"
#include "engine/render/renderer.h"
#include "engine/scene/content.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace Vexa {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector3;

// A head camera at 1.6 m, the player with both hands, and a grip box 1 m in front of the head.
class AddOnWorld : public ::testing::Test, public testing::GrabWorld {
protected:
    // Runs before each test body, as GoogleTest builds a new fixture per test. The plain MakeBox
    // call has an empty add-on list, for which the comma fold expands to nothing, so this box
    // carries a Grabbable alone.
    AddOnWorld() {
        GameObject* head = world.Spawn("Head");
        head->SetTag("MainCamera");
        head->transform().SetPosition({0.0f, 1.6f, 0.0f});
        GameObject* player = world.Spawn("Player");
        player->SetTag("Player");
        leftHand = MakeHand(ControllerHandSide::Left, {-0.2f, 1.2f, 0.5f});
        rightHand = MakeHand(ControllerHandSide::Right, {0.2f, 1.2f, 0.5f});
        leftHand->transform().SetParent(&player->transform(), true);
        rightHand->transform().SetParent(&player->transform(), true);
        MakeBox();
    }
    // The box, with the add-ons `T...` beside its Grabbable from its creation on.
    template <class... T>
    void MakeBox() {
        // The batch stays open until the Grabbable is configured and the add-ons are attached. A
        // second call does not remove the earlier box: both stay at the same place, and box points
        // to the newer.
        world.BeginBatch();
        GameObject* go = world.Spawn("Box");
        go->transform().SetPosition({0.0f, 1.2f, 1.0f});
        box = go->AddComponent<Grabbable>();
        // A trigger box keeps the fresh-grip condition out of the ring tests; the one case that
        // needs it switches the button to Grip itself.
        box->GrabButton = GrabButtonType::Trigger;
        box->GrabPhysics = GrabPhysicsType::None;
        box->Grabtype = HoldType::Toggle;
        (go->AddComponent<T>(), ...);
        world.EndBatch();
    }
    template <class T>
    T* AddOn() const {
        // Looks on the box made last, so a test calls it after its own MakeBox and names a type it
        // passed there.
        return box->GetComponent<T>();
    }
    // A text ring on the box, as the ring template builds it.
    RingHelper* Ring() {
        // Each call spawns another ring under the current box and redirects canvas, scaler and
        // label to it. These three are null until the first call.
        world.BeginBatch();
        GameObject* go = world.Spawn("Ring");
        go->transform().SetParent(&box->transform(), false);
        canvas = go->AddComponent<engine::Canvas>();
        scaler = go->AddComponent<engine::CanvasScaler>();
        label = go->AddComponent<engine::Text>();
        auto* ring = go->AddComponent<RingHelper>();
        // Blue and red share no channel, so a colour check tells the right hand (selected) from
        // the left (secondary) without doubt.
        ring->RingSelectedColor = {0.0f, 0.0f, 1.0f, 1.0f};
        ring->RingSecondarySelectedColor = {1.0f, 0.0f, 0.0f, 1.0f};
        world.EndBatch();
        return ring;
    }
    // Leaves alpha out, because opacity changes with fading while these checks are about hue.
    Vector3 Rgb() const { return {label->Color().r, label->Color().g, label->Color().b}; }

    Grabber* leftHand = nullptr;
    Grabber* rightHand = nullptr;
    Grabbable* box = nullptr;
    engine::Canvas* canvas = nullptr;
    engine::CanvasScaler* scaler = nullptr;
    engine::Text* label = nullptr;
};

// For a ring at the box's position the way to the head is (0, 0.4, -1), about (0, 0.371, -0.928)
// once normalized. A dot product above 0.9999 allows the ring's forward axis less than one degree
// of error.
TEST_F(AddOnWorld, TheRingFacesTheHeadInTheColourOfTheHandThatWouldTakeIt) {
    RingHelper* ring = Ring();
    Frame(10);
    EXPECT_TRUE(canvas->Enabled());
    EXPECT_EQ(label->GetText(), "o");
    EXPECT_EQ(scaler->DynamicPixelsPerUnit(), 1500.0f) << "in range only";
    const Vector3 toHead = (Vector3(0.0f, 1.6f, 0.0f) - ring->transform().Position()).Normalized();
    EXPECT_GT(Vector3::Dot(ring->transform().Forward(), toHead), 0.9999f);

    // The hand is listed as a candidate by hand, without moving it, so one frame is enough for the
    // ring to change size and colour.
    box->AddValidGrabber(leftHand);
    Frame();
    EXPECT_EQ(scaler->DynamicPixelsPerUnit(), 1100.0f);
    EXPECT_EQ(Rgb(), Vector3(1.0f, 0.0f, 0.0f)) << "the left hand's colour";
    // The left hand leaves before the right one enters. With both listed, the result would depend
    // on which hand the ring prefers.
    box->RemoveValidGrabber(leftHand);
    box->AddValidGrabber(rightHand);
    Frame();
    EXPECT_EQ(Rgb(), Vector3(0.0f, 0.0f, 1.0f));
}

// Each case breaks one condition for showing the ring and leaves the others met, so the way it
// disappears can be put down to that condition.
TEST_F(AddOnWorld, TheRingHidesAtOnceOrFadesOutAsThePartsSay) {
    struct Case {
        const char* name;
        bool gripBox;  // a grip box, neither hand with a fresh grip
        bool justDropped;
        float distance;  // from the head
        bool fades;      // fades instead of hiding at once
    };
    const Case cases[] = {
        {"no fresh grip for a grip box", true, false, 1.0f, true},
        {"just dropped", false, true, 1.0f, false},
        {"beyond remote reach", false, false, 3.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what the previous case left behind: the first leaves the button at Grip, and
        // every case moves the box. At the head's own height of 1.6 m, the z coordinate equals the
        // distance from the head.
        box->GrabButton = GrabButtonType::Trigger;
        box->transform().SetPosition({0.0f, 1.6f, 1.0f});
        RingHelper* ring = Ring();
        // Long enough for the ring to reach full opacity, from which the fade timed below starts.
        Frame(20);
        ASSERT_TRUE(canvas->Enabled());
        if (c.gripBox) {
            // Both grips held past the fresh-grip time.
            Grip(left, 1.0f);
            Grip(right, 1.0f);
            Frame(40);
            ASSERT_FALSE(leftHand->FreshGrip || rightHand->FreshGrip);
            // Switched after the wait, so that the ring is still showing when the measured frame
            // begins.
            box->GrabButton = GrabButtonType::Grip;
        }
        if (c.justDropped) box->LastDropTime = engine::Time::CurrentTime();
        box->transform().SetPosition({0.0f, 1.6f, c.distance});
        Frame();
        // One frame separates the two ways out. A fading ring is still enabled with alpha already
        // below 1; a ring hidden at once has its canvas off and its label's alpha still at 1.
        EXPECT_EQ(canvas->Enabled(), c.fades);
        EXPECT_EQ(label->Color().a < 1.0f, c.fades);
        if (c.fades) {
            Frame(15);  // 0.2 s: the fade from full opacity is over
            EXPECT_FALSE(canvas->Enabled());
            EXPECT_EQ(ring->CurrentAlpha(), 0.0f);
        }
        // Releases the grips and destroys the ring, then gives both a frame, so the next case
        // starts with open hands and a single ring.
        Grip(left, 0.0f);
        Grip(right, 0.0f);
        engine::Object::Destroy(canvas->gameObject());
        Frame();
    }
}

// The scale is set before the first frame, in which the ring is made. Counting all children of the
// box afterwards catches a second ring under whatever name.
TEST_F(AddOnWorld, ARingAddOnMakesOneRingFromTheTemplateOnlyWhereThereIsNone) {
    auto* addOn = box->gameObject().AddComponent<GrabbableRingHelper>();
    addOn->RingHelperScale = 0.5f;
    Frame();
    engine::Transform* made = box->transform().Find("Ring Helper");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->LocalScale(), Vector3::one * 0.5f);
    EXPECT_NE(made->GetComponent<RingHelper>(), nullptr);
    // A second add-on finds that ring and makes none.
    box->gameObject().AddComponent<GrabbableRingHelper>();
    Frame();
    EXPECT_EQ(box->transform().Children().size(), 1u);
}

// Three frames are run so that a warning repeated every frame would show up as a count of 3.
TEST_F(AddOnWorld, ARingWithoutALabelWarnsOnceAndStaysInert) {
    GameObject* go = world.Spawn("Bare");
    go->transform().SetParent(&box->transform(), false);
    go->AddComponent<RingHelper>();
    Frame(3);
    EXPECT_EQ(world.CountLogs("No Text Component Found on RingHelper"), 1);
}

// The impulse list only grows, so each size is a running total: one for the candidate, two with
// the grab, three with the knock. Amplitude 0.4 differs from the fixed 0.1 of a knock, which shows
// where a pulse came from.
TEST_F(AddOnWorld, HapticsPulseOnCandidatesGrabsAndKnocks) {
    MakeBox<GrabbableHaptics>();
    auto* haptics = AddOn<GrabbableHaptics>();
    haptics->VibrateAmplitude = 0.4f;
    haptics->VibrateDuration = 0.3f;
    haptics->HapticsOnValidRemotePickup = false;
    Frame();
    haptics->OnBecomesClosestRemoteGrabbable(ControllerHandSide::Right);
    EXPECT_TRUE(runtime.Impulses().empty()) << "remote pulses are off";
    haptics->OnBecomesClosestGrabbable(ControllerHandSide::Left);
    ASSERT_EQ(runtime.Impulses().size(), 1u);
    EXPECT_EQ(runtime.Impulses().back().device, left);
    EXPECT_FLOAT_EQ(runtime.Impulses().back().amplitude, 0.4f);

    rightHand->GrabGrabbable(box);
    ASSERT_EQ(runtime.Impulses().size(), 2u);
    EXPECT_EQ(runtime.Impulses().back().device, right);
    // A knock while held pulses the holding hand at 0.1, whatever the settings.
    haptics->OnCollisionEnter(engine::Collision{});
    ASSERT_EQ(runtime.Impulses().size(), 3u);
    EXPECT_EQ(runtime.Impulses().back().device, right);
    EXPECT_FLOAT_EQ(runtime.Impulses().back().amplitude, 0.1f);
    EXPECT_FLOAT_EQ(runtime.Impulses().back().duration, 0.1f);
    box->DropItem(rightHand);
    haptics->OnCollisionEnter(engine::Collision{});
    EXPECT_EQ(runtime.Impulses().size(), 3u) << "no holder, no pulse";
}

// The third material is not on the renderer at first. Seeing it after the highlight proves that an
// authored standard list is applied, not whatever the renderer showed before.
TEST_F(AddOnWorld, AHighlightSwapsMaterialsAndKeepsAuthoredOnes) {
    auto* standard = static_cast<engine::Material*>(
        engine::Content::Of(world).AddAsset(std::make_unique<engine::Material>()));
    auto* bright = static_cast<engine::Material*>(
        engine::Content::Of(world).AddAsset(std::make_unique<engine::Material>()));
    auto* other = static_cast<engine::Material*>(
        engine::Content::Of(world).AddAsset(std::make_unique<engine::Material>()));
    for (bool authored : {false, true}) {
        SCOPED_TRACE(authored ? "authored" : "taken from the renderer");
        world.BeginBatch();
        GameObject* go = world.Spawn("Lit");
        go->AddComponent<Grabbable>();
        auto* renderer = go->AddComponent<engine::MeshRenderer>();
        renderer->SetSharedMaterials({standard});
        auto* highlight = go->AddComponent<GrabbableHighlightMaterial>();
        highlight->HighlightMaterials = {bright};
        if (authored) highlight->StandardMaterials = {other};
        world.EndBatch();
        // Lets Start find the renderer and fill an empty standard list. Before that the highlight
        // has no renderer and would change nothing.
        Frame();
        highlight->OnBecomesClosestGrabbable(ControllerHandSide::Right);
        EXPECT_EQ(renderer->sharedMaterial(), bright);
        highlight->OnNoLongerClosestGrabbable(ControllerHandSide::Right);
        EXPECT_EQ(renderer->sharedMaterial(), authored ? other : standard);
    }
}

// The box is at (0, 1.2, 1) and the hand at (0.2, 1.2, 0.5), so the control point is (0.1, 1.6,
// 0.75). Four points take t = 0, 0.25, 0.5 and 0.75: the third is (0.1, 1.4, 0.75), and the last,
// (0.15, 1.35, 0.625), stops short of the hand.
TEST_F(AddOnWorld, TheCurveRunsFromTheObjectTowardTheHandOneStepShort) {
    MakeBox<engine::LineRenderer, GrabbableBezierLine>();
    auto* line = AddOn<engine::LineRenderer>();
    auto* curve = AddOn<GrabbableBezierLine>();
    curve->SegmentCount = 4;
    curve->LerpAmount = 0.5f;
    curve->HeightAdjustment = 0.4f;
    Frame();
    EXPECT_FALSE(line->Enabled());
    curve->OnBecomesClosestGrabbable(rightHand);
    Frame();
    ASSERT_TRUE(line->Enabled());
    ASSERT_EQ(line->PositionCount(), 4);
    const Vector3 s = box->transform().Position();
    const Vector3 e = rightHand->transform().Position();
    const Vector3 c = s + (e - s) * 0.5f + Vector3(0.0f, 0.4f, 0.0f);
    for (int i = 0; i < 4; ++i) {
        const float t = static_cast<float>(i) / 4.0f;
        const Vector3 expected = s * ((1 - t) * (1 - t)) + c * (2 * t * (1 - t)) + e * (t * t);
        EXPECT_LT(Vector3::Distance(line->GetPosition(i), expected), 1e-5f) << i;
    }
    rightHand->GrabGrabbable(box);
    Frame();
    EXPECT_FALSE(line->Enabled()) << "gone once grabbed";
}

TEST_F(AddOnWorld, AGrabActionRaisesItsEventAtMostOnceInAFifthOfASecond) {
    MakeBox<GrabAction>();
    auto* action = AddOn<GrabAction>();
    std::vector<Grabber*> raised;
    action->OnGrabEvent.AddListener([&](Grabber* g) { raised.push_back(g); });
    // The action's last event time starts at 0, so a grab while the clock is still under 0.2 s
    // would raise nothing. Twenty frames get past that.
    Frame(20);
    rightHand->GrabGrabbable(box);
    EXPECT_FALSE(rightHand->HoldingItem()) << "never held";
    EXPECT_FALSE(box->BeingHeld);
    Frame(7);  // 0.1 s later
    rightHand->GrabGrabbable(box);
    EXPECT_EQ(raised, std::vector<Grabber*>{rightHand});
    Frame(8);
    // Fifteen frames after the first event but eight after the refused grab. The event is raised
    // because a refused grab does not restart the interval.
    leftHand->GrabGrabbable(box);
    EXPECT_EQ(raised, (std::vector<Grabber*>{rightHand, leftHand}));
}

}  // namespace
}  // namespace Vexa
