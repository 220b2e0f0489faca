/*
 * Tests the choice of hand models through the selector's public methods, with small scenes built
 * in a test world. The Hands fixture spawns two hands with named models and wires a selector to
 * them; a test then steps a frame so that Start runs, changes the pair and checks the index, the
 * visible models, the animators or the stored value. The switcher test needs no hands, as it
 * covers the case where no selector exists.
 */
#include "core/grab/hands/hand_model_selector.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/grab/hands/hand_controller.h"
#include "core/input/input_bridge.h"
#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/storage/settings_store.h"
#include "engine/testing/test_world.h"

namespace Vexa {
namespace {

using engine::GameObject;

// Two hands, each a HandController above a holder of models named by `left` and `right`, each
// model with an animator, and a selector over the holders.
struct Hands {
    engine::TestWorld world;
    // These raw pointers refer to objects spawned in the world above, so they are usable only as
    // long as the fixture lives.
    HandModelSelector* selector = nullptr;
    HandController* leftController = nullptr;
    HandController* rightController = nullptr;
    engine::Transform* leftHolder = nullptr;

    Hands(const std::vector<std::string>& left, const std::vector<std::string>& right,
          bool fromPrefs = false, int defaultPair = 1) {
        world.MakeCurrent();
        InputBridge::Instance()->SetEnabled(false);
        world.BeginBatch();
        leftHolder = Holder("Left", left, leftController);
        engine::Transform* rightHolder = Holder("Right", right, rightController);
        selector = world.Spawn("Selector")->AddComponent<HandModelSelector>();
        // Start reads the holders, the prefs flag and the default pair, so all four are set before
        // a test steps its first frame.
        selector->LeftHandGFXHolder = leftHolder;
        selector->RightHandGFXHolder = rightHolder;
        selector->LoadHandSelectionFromPrefs = fromPrefs;
        selector->DefaultHandsModel = defaultPair;
        world.EndBatch();
    }
    // Builds one side and hands back two things: the holder's transform as the result, and the
    // hand's controller through the reference parameter.
    engine::Transform* Holder(const char* side, const std::vector<std::string>& names,
                              HandController*& controller) {
        GameObject* hand = world.Spawn(std::string(side) + "Hand");
        controller = hand->AddComponent<HandController>();
        GameObject* holder = world.Spawn("Models");
        // The holder goes directly under the hand because the selector looks for the
        // HandController on the holder's parent only.
        holder->transform().SetParent(&hand->transform(), false);
        for (const std::string& name : names) {
            GameObject* model = world.Spawn(name);
            model->transform().SetParent(&holder->transform(), false);
            model->AddComponent<engine::Animator>();
            // Models start hidden because the selector hides only the pair it showed last; a model
            // left active here would upset the count of visible ones.
            model->SetActive(false);
        }
        return &holder->transform();
    }
    // Turning null into "none" lets the case without models be compared as text like the others.
    std::string Shown(const engine::Transform* model) const {
        return model ? model->gameObject().Name() : "none";
    }
};

TEST(HandModelSelector, AnyIndexOutsideThePairsSelectsTheFirst) {
    struct Case {
        const char* name;
        int left, right;
        int index;
        int selected;
        const char* shown;
    };
    // With 3 left and 2 right models only indices 0 and 1 form pairs, so index 2 falls back to the
    // first although a third left model exists.
    const Case cases[] = {
        {"in range", 3, 3, 2, 2, "L2"},    {"past the end", 3, 3, 7, 0, "L0"},
        {"negative", 3, 3, -1, 0, "L0"},   {"past the right list", 3, 2, 2, 0, "L0"},
        {"no models", 0, 0, 1, 0, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> left, right;
        for (int i = 0; i < c.left; ++i) left.push_back("L" + std::to_string(i));
        for (int i = 0; i < c.right; ++i) right.push_back("R" + std::to_string(i));
        Hands h(left, right);
        // This frame runs Start, which shows the default pair 1 where there are models. The change
        // below therefore also has to hide a pair that is already visible.
        h.world.StepFrames(1);
        h.selector->ChangeHandsModel(c.index, false);
        EXPECT_EQ(h.selector->SelectedIndex(), c.selected);
        EXPECT_EQ(h.Shown(h.selector->ActiveLeftModel()), c.shown);
        // Exactly the chosen pair is showing.
        int active = 0;
        for (engine::Transform* m : h.leftHolder->Children())
            active += m->gameObject().ActiveSelf();
        EXPECT_EQ(active, c.left > 0 ? 1 : 0);
    }
}

TEST(HandModelSelector, PhysicalHandsTakeTheAnimatorsAwayAndOthersGiveTheirOwn) {
    // The right-hand names "PhysR" and "PhysR2" do not contain "physical", so clearing the right
    // animator shows that the left name decides for both hands. The left names cover upper and
    // lower case.
    Hands h({"AnimatedL", "PHYSICAL L", "physicalL"}, {"AnimatedR", "PhysR", "PhysR2"}, false, 0);
    h.world.StepFrames(1);
    // The fixture puts the animator on the model itself, so the one found there must be the one
    // the controller received.
    engine::Animator* own = h.selector->ActiveLeftModel()->GetComponent<engine::Animator>();
    EXPECT_EQ(h.leftController->HandAnimator.Get(), own);
    for (int index : {1, 2}) {
        h.selector->ChangeHandsModel(index, false);
        EXPECT_FALSE(h.leftController->HandAnimator) << index;
        EXPECT_FALSE(h.rightController->HandAnimator) << index;
    }
}

TEST(HandModelSelector, TheChoiceIsStoredOnlyWithPrefsOn) {
    for (bool prefs : {false, true}) {
        SCOPED_TRACE(prefs);
        Hands h({"A", "B", "C"}, {"A", "B", "C"}, prefs, 1);
        // Written after the fixture is built but before the first frame, so Start finds it: with
        // prefs on it selects 2, otherwise it uses the default 1.
        engine::StoredSettings::SetInt("HandSelection", 2);
        h.world.StepFrames(1);
        EXPECT_EQ(h.selector->SelectedIndex(), prefs ? 2 : 1) << "the stored pair, with prefs";
        // What the toggle does: the next pair, stored when prefs are on; 2 wraps to 0.
        h.selector->ChangeHandsModel(h.selector->SelectedIndex() + 1,
                                     h.selector->LoadHandSelectionFromPrefs);
        EXPECT_EQ(engine::StoredSettings::GetInt("HandSelection"), prefs ? 0 : 2);
    }
}

TEST(HandModelSwitcher, WithoutASelectorItSaysSoOnce) {
    engine::TestWorld world;
    world.MakeCurrent();
    world.Spawn("Switch")->AddComponent<HandModelSwitcher>();
    // Stepping three frames and expecting one message shows that the search and its log happen at
    // start and are not repeated each frame.
    world.StepFrames(3);
    EXPECT_EQ(world.CountLogs("No Hand Model Selector Found in Scene"), 1);
}

}  // namespace
}  // namespace Vexa
