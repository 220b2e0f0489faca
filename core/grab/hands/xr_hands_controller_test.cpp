/*
 * Drives a simulated trigger through an almost complete, a complete and again an almost complete
 * pinch, and checks at each step the published strengths, the grabber's ForceGrab and whether the
 * item is held. Only the right hand is given a grabber, so the left one shows that a strength is
 * published without one.
 */
#include "core/grab/hands/xr_hands_controller.h"

#include <gtest/gtest.h>

#include "core/grab/grab_test_support.h"

namespace Vexa {
namespace {

using testing::RecordingGrabbable;

class XRHandsControllerTest : public ::testing::Test, public testing::GrabWorld {};

TEST_F(XRHandsControllerTest, OnlyACompletePinchHoldsTheGrab) {
    Grabber* rightHand = MakeHand(ControllerHandSide::Right);
    RecordingGrabbable* item = MakeItem("Cube");
    Reach(rightHand, item);
    world.BeginBatch();
    auto* hands = world.Spawn("Hands")->AddComponent<XRHandsController>();
    hands->RightPinchGrabber = rightHand;
    // The left hand has no grabber: its pinch is still read.
    hands->OnLeftPinchAction.bindings = {"<XRController>{LeftHand}/{trigger}"};
    hands->OnRightPinchAction.bindings = {"<XRController>{RightHand}/{trigger}"};
    world.EndBatch();

    struct Step {
        float pinch;
        bool forced;
        bool holding;
    };
    // The 0.99 on both sides of 1.0 pins the exact comparison: just short of complete neither
    // starts a grab nor keeps one.
    for (const Step s :
         {Step{0.99f, false, false}, Step{1.0f, true, true}, Step{0.99f, false, false}}) {
        SCOPED_TRACE(s.pinch);
        Trigger(right, s.pinch);
        Trigger(left, s.pinch);
        Frame(2);
        EXPECT_FLOAT_EQ(hands->RightPinchAmount, s.pinch);
        EXPECT_FLOAT_EQ(hands->LeftPinchAmount, s.pinch);
        EXPECT_EQ(rightHand->ForceGrab, s.forced);
        EXPECT_EQ(rightHand->HoldingItem(), s.holding);
    }
    EXPECT_EQ(item->calls.front(), "grab RightHand");
    EXPECT_EQ(item->calls.back(), "drop RightHand");
}

}  // namespace
}  // namespace Vexa
