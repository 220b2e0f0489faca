/*
 * Checks the pose offset and the model switch against simulated controllers, with a new bridge
 * world for each case or test. The offset tests compare the anchor's final local pose with its
 * starting pose plus the expected row, and also query the table directly. The selector tests build
 * a small parent with model children, report controller names through the runtime and read back
 * which children are active as a string of digits. Frames have to be stepped after a report,
 * because the components act during them.
 */
#include <string>

#include <gtest/gtest.h>

#include "core/input/bridge_test_support.h"
#include "core/input/controller_offset_helper.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace Vexa {
namespace {

using namespace Vexa::testing;
using engine::Quaternion;
using engine::Vector3;

struct OffsetCase {
    const char* controller;
    ControllerHandSide hand;
    // The name of the row expected to match, which tells a zero offset that was found from no
    // match at all.
    const char* row;  // nullptr: no offset found
    Vector3 position;
    Vector3 rotation;
};

TEST(ControllerOffsetHelper, ShiftsTheAnchorOnceByTheFirstMatchingRow) {
    // A nonzero starting pose shows that the offset is added to what the anchor had instead of
    // replacing it.
    const Vector3 startPosition{0.1f, 0.0f, 0.0f};
    const Vector3 startRotation{0, 10, 0};
    const OffsetCase cases[] = {
        {"Oculus Touch Controller OpenXR",
         ControllerHandSide::Right,
         "Oculus Touch Controller OpenXR",
         {-0.002f, -0.02f, 0.04f},
         {60, 0, 0}},
        {"Oculus Touch Controller", ControllerHandSide::Right, "Oculus Touch Controller", {}, {}},
        {"Vexa Controller OpenXR",
         ControllerHandSide::Left,
         "Controller OpenXR",
         {0.002f, -0.02f, 0.04f},
         {60, 0, 0}},
        {"Vexa Wand", ControllerHandSide::Right, nullptr, {}, {}},
        // Both OpenVR rows are prefixes; the first in table order wins.
        {"OpenVR Controller(Oculus Quest 2) - Right",
         ControllerHandSide::Right,
         "OpenVR Controller(Oculus Quest",
         {-0.0075f, -0.005f, -0.0525f},
         {40, 0, 0}},
        {"OpenVR Controller(Vive)",
         ControllerHandSide::Left,
         "OpenVR Controller",
         {0.0075f, -0.005f, -0.0525f},
         {40, 0, 0}},
        // The row is found, but no hand takes it.
        {"Oculus Touch Controller OpenXR",
         ControllerHandSide::None,
         "Oculus Touch Controller OpenXR",
         {},
         {}},
    };
    // Each case needs its own world, because a helper applies its offset once and a connected
    // controller would carry over.
    for (const OffsetCase& c : cases) {
        SCOPED_TRACE(std::string(c.controller) + " / " + std::string(EnumName(c.hand)));
        BridgeWorld w;
        w.MakeBridge();
        auto* anchor = w.world.Spawn("Anchor");
        anchor->transform().SetLocalPosition(startPosition);
        anchor->transform().SetLocalEulerAngles(startRotation);
        auto* helper = anchor->AddComponent<ControllerOffsetHelper>();
        helper->ControllerHand = c.hand;
        w.Frame(2);
        // No controller yet: nothing applied.
        EXPECT_EQ(anchor->transform().LocalPosition(), startPosition);

        // The right device is used even for left-hand cases: it only supplies the name, while the
        // helper's own ControllerHand picks the offsets.
        w.ConnectRight(c.controller);
        // More frames than the poll and the following apply need, so a shift repeated per frame
        // would show up in the pose below.
        w.Frame(4);
        EXPECT_EQ(helper->thisControllerModel, c.controller);
        ASSERT_EQ(helper->thisOffset.has_value(), c.row != nullptr);
        if (c.row) {
            EXPECT_EQ(helper->thisOffset->ControllerName, c.row);
        }
        EXPECT_NEAR((helper->OffsetPosition - c.position).Magnitude(), 0.0f, 1e-6f);
        // For "OpenVR Controller(Vive)" on the left, x goes from 0.1 to 0.1075, y to -0.005 and z
        // to -0.0525.
        EXPECT_NEAR(
            (anchor->transform().LocalPosition() - (startPosition + c.position)).Magnitude(), 0.0f,
            1e-6f);
        // Rotations are compared by the angle between them, since different Euler triples can
        // describe the same rotation.
        EXPECT_NEAR(Quaternion::Angle(anchor->transform().LocalRotation(),
                                      Quaternion::Euler(startRotation + c.rotation)),
                    0.0f, 0.01f);
    }
}

TEST(ControllerOffsetHelper, LooksUpTheNameItIsGiven) {
    BridgeWorld w;
    w.MakeBridge();
    auto* helper = w.world.Spawn("Anchor")->AddComponent<ControllerOffsetHelper>();
    // The stored name differs from the one asked for, so a lookup that used the field instead of
    // its argument would find nothing.
    helper->thisControllerModel = "Vexa Wand";
    // Filled by hand, as the lookup reads the table but does not build it.
    helper->DefineControllerOffsets();
    const auto found = helper->GetControllerOffset("Index Controller OpenXR");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->ControllerName, "Index Controller OpenXR");
    EXPECT_FALSE(helper->GetControllerOffset("Vexa Wand").has_value());
}

// Three model children, the first one shown as authored.
struct SelectorWorld : BridgeWorld {
    // Members are initialised in this order after the base, so the world exists before the bridge
    // and the bridge before the selector that listens to it.
    InputBridge* bridge = MakeBridge();
    engine::GameObject* root = world.Spawn("Models");
    ControllerModelSelector* selector = nullptr;
    std::uint64_t right = 0;

    explicit SelectorWorld(int children = 3) {
        for (int i = 0; i < children; ++i) {
            auto* child = world.Spawn("Model" + std::to_string(i));
            child->transform().SetParent(&root->transform(), false);
            // Child 0 starts active to agree with the selector's initial lastIndex_ of 0; the
            // first switch hides that child.
            child->SetActive(i == 0);
        }
        selector = root->AddComponent<ControllerModelSelector>();
        Frame();
    }
    // A controller of this name is reported: the notice goes out.
    void Report(const char* name) {
        // The first report connects a device and later ones rename it, so there is one right
        // controller throughout and its latest name is the one reported.
        if (right == 0) {
            right = ConnectRight(name);
        } else {
            runtime.ReconfigureDevice(right,
                                      engine::XRDeviceDescription::Controller(C::Right, name));
            runtime.ApplyPendingChanges();
        }
        Frame();
    }
    // One digit per child in child order: "010" means only child 1 is active. It reads the child's
    // own flag, so a switched-off parent would not alter it.
    std::string Shown() const {
        std::string shown;
        for (int i = 0; i < root->transform().ChildCount(); ++i)
            shown += root->transform().GetChild(i)->gameObject().ActiveSelf() ? '1' : '0';
        return shown;
    }
};

TEST(ControllerModelSelector, ShowsTheModelOfTheReportedFamily) {
    SelectorWorld w;
    // The steps share one world and depend on their order: "Vexa Wand" expects "001" only because
    // the Rift step before it showed child 2.
    const std::pair<const char*, const char*> steps[] = {
        {"Oculus Quest2 Touch", "010"},                           // "quest" without a blank and 2
        {"OCULUS QUEST 2 Touch", "100"},                          // any letter case
        {"Rift S Controller", "001"},      {"Vexa Wand", "001"},  // unknown family: unchanged
        {"Oculus Quest Touch Pro", "010"},
    };
    for (const auto& [name, shown] : steps) {
        SCOPED_TRACE(name);
        w.Report(name);
        EXPECT_EQ(w.Shown(), shown);
    }
}

TEST(ControllerModelSelector, FewerChildrenThanFamiliesKeepTheShownModel) {
    // With one child, the Rift's index 2 is out of range and is ignored, while the Quest 2's index
    // 0 hides and shows the same child again.
    SelectorWorld w(1);
    w.Report("Rift S Controller");
    EXPECT_EQ(w.Shown(), "1");
    w.Report("Oculus Quest 2");
    EXPECT_EQ(w.Shown(), "1");
}

TEST(ControllerModelSelector, LeavesNoSubscriberBehindWhenTheApplicationQuits) {
    SelectorWorld w;
    // Taken as a baseline instead of assuming a number, so the check holds whatever else is
    // subscribed.
    const int withSelector = InputBridge::OnControllerFound.Count();
    w.world.Quit();
    // Disabling after the quit runs OnDisable in that state, and the subscription has to be
    // dropped there too.
    w.selector->SetEnabled(false);
    EXPECT_EQ(InputBridge::OnControllerFound.Count(), withSelector - 1);
    // With its handler gone, the selector must not switch to child 2, so the authored "100"
    // remains.
    w.Report("Rift S Controller");
    EXPECT_EQ(w.Shown(), "100");
}

}  // namespace
}  // namespace Vexa
