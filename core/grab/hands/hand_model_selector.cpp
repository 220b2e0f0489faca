/*
 * Switches which of several paired hand models is shown, and adjusts the objects that depend on
 * the choice. Start, the toggle input and the trigger volume all end in ChangeHandsModel, which
 * hides the old pair, turns the requested index into a usable one, shows the new pair and then
 * updates the animators, the body IK object and the UI pointer from the left model's name. It
 * works on the lists filled by CacheHandModels, so those have to be gathered first. The volume
 * reaches it through a selector that is assigned or found in the scene.
 */
#include "core/grab/hands/hand_model_selector.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "core/grab/grabber.h"
#include "core/grab/hands/hand_controller.h"
#include "core/input/input_bridge.h"
#include "core/rig/character_ik.h"
#include "core/ui/ui_pointer.h"
#include "engine/animation/animator.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/scene/type_registry.h"
#include "engine/storage/settings_store.h"

namespace Vexa {

using engine::Vector3;

namespace {

// Start reads this key and ChangeHandsModel writes it; both have to use the same text, or a stored
// choice is not found again.
constexpr const char* kSelectionKey = "HandSelection";

std::string Lower(std::string s) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold for non-ASCII bytes.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Clearing first lets a repeated call replace the list instead of appending to it. Without a
// holder the list stays empty, which ChangeHandsModel sees as zero pairs.
void GatherChildren(const engine::Transform* holder,
                    std::vector<engine::Ref<engine::Transform>>& out) {
    out.clear();
    if (!holder) return;
    for (engine::Transform* child : holder->Children()) out.emplace_back(child);
}

// Looks at the holder's direct parent and no higher, so the HandController must sit exactly one
// level above the holder. A missing holder or parent gives null, which the caller checks for.
HandController* ControllerAbove(const engine::Transform* holder) {
    const engine::Transform* parent = holder ? holder->Parent() : nullptr;
    return parent ? parent->gameObject().GetComponent<HandController>() : nullptr;
}

}  // namespace

void HandModelSelector::Start() {
    // The pointer and the model lists must be in place before ChangeHandsModel runs below: with
    // empty lists it would select nothing, and without the pointer it would skip the placement.
    uiPointer = GetComponentInChildren<UIPointer>();
    CacheHandModels();
    int index = DefaultHandsModel;
    if (LoadHandSelectionFromPrefs)
        index = engine::StoredSettings::GetInt(kSelectionKey, DefaultHandsModel);
    // Passing false keeps startup from writing to the store, even when the stored index was out of
    // range and another pair is shown.
    ChangeHandsModel(index, false);
}

// The lists are snapshots of the holders' children. Models added or removed later are not seen
// until this is called again, and the shown pair does not change until the next ChangeHandsModel.
void HandModelSelector::CacheHandModels() {
    GatherChildren(LeftHandGFXHolder.Get(), leftModels);
    GatherChildren(RightHandGFXHolder.Get(), rightModels);
}

void HandModelSelector::Update() {
    if (InputBridge::Instance()->GetControllerBindingValue(ToggleHandsInput))
        ChangeHandsModel(selectedIndex + 1, LoadHandSelectionFromPrefs);
}

// Hides the remembered pair before showing the new one, so choosing the current index again ends
// with that pair visible. Models other than the remembered pair are not touched, so they have to
// be inactive already.
void HandModelSelector::ChangeHandsModel(int index, bool save) {
    if (engine::Transform* left = activeLeftModel.Get()) left->gameObject().SetActive(false);
    if (engine::Transform* right = activeRightModel.Get()) right->gameObject().SetActive(false);
    activeLeftModel = nullptr;
    activeRightModel = nullptr;

    // A pair exists only where both sides have a model; anything else is read as the first pair,
    // as cycling past the last one is.
    const int pairs = static_cast<int>(std::min(leftModels.size(), rightModels.size()));
    // With 3 left and 2 right models, pairs is 2: index 1 is kept, while 2 and -1 both become 0.
    // With no pairs the index is also 0, and the null checks below keep the empty lists from being
    // read.
    selectedIndex = (index < 0 || index >= pairs) ? 0 : index;

    engine::Transform* left = pairs > 0 ? leftModels[selectedIndex].Get() : nullptr;
    engine::Transform* right = pairs > 0 ? rightModels[selectedIndex].Get() : nullptr;
    activeLeftModel = left;
    activeRightModel = right;
    if (left) left->gameObject().SetActive(true);
    if (right) right->gameObject().SetActive(true);

    if (left && right) {
        const std::string& name = left->gameObject().Name();
        HandController* leftController = ControllerAbove(LeftHandGFXHolder.Get());
        HandController* rightController = ControllerAbove(RightHandGFXHolder.Get());
        // The left model's name decides for both hands. The match ignores case here, whereas the
        // "IK" test below is case-sensitive.
        if (Lower(name).find("physical") != std::string::npos) {
            if (leftController) leftController->HandAnimator = nullptr;
            if (rightController) rightController->HandAnimator = nullptr;
        } else if (leftController && rightController) {
            // Each hand gets the animator from its own side's model. This branch needs both
            // controllers, while the physical one clears whichever exists.
            leftController->HandAnimator =
                left->gameObject().GetComponentInChildren<engine::Animator>(true);
            rightController->HandAnimator =
                right->gameObject().GetComponentInChildren<engine::Animator>(true);
        }

        if (CharacterIK* body = IKBody.Get())
            body->gameObject().SetActive(name.find("IK") != std::string::npos);

        if (UIPointer* pointer = uiPointer.Get()) {
            engine::Transform& t = pointer->transform();
            if (name.starts_with("OculusTouchForQuestAndRift") ||
                name.starts_with("ControllerReferences")) {
                t.SetLocalPosition({0.0f, 0.0f, 0.0462f});
                t.SetLocalEulerAngles(Vector3::zero);
            } else if (selectedIndex != 0) {
                t.SetLocalPosition({0.0392f, 0.0033f, 0.0988f});
                t.SetLocalEulerAngles(Vector3::zero);
            }
        }
    }

    // Stores the corrected index, not the requested one: asking for 3 with three pairs stores 0.
    if (save) engine::StoredSettings::SetInt(kSelectionKey, selectedIndex);
}

void HandModelSwitcher::Start() {
    // An assigned selector is kept; the scene is searched only when none is set. If the search
    // fails too, hms stays empty and OnTriggerEnter does nothing.
    if (!hms) hms = engine::FindObjectOfType<HandModelSelector>();
    if (!hms)
        engine::Debug::Log(
            "No Hand Model Selector Found in Scene. Will not be able to switch hand models", this);
}

// The Grabber must be on the same object as the touching collider. The pair chosen here is not
// stored, so the next start does not remember it.
void HandModelSwitcher::OnTriggerEnter(engine::Collider& other) {
    HandModelSelector* selector = hms.Get();
    if (selector && other.gameObject().GetComponent<Grabber>())
        selector->ChangeHandsModel(HandModelId, false);
}

VEXA_COMPONENT(HandModelSelector, engine::Behaviour) {
    type.Field("DefaultHandsModel", &HandModelSelector::DefaultHandsModel)
        .Doc("", "pair shown at start when nothing is stored")
        .Field("LoadHandSelectionFromPrefs", &HandModelSelector::LoadHandSelectionFromPrefs)
        .Doc("", "read the stored choice at start and store every toggled choice")
        .Field("ToggleHandsInput", &HandModelSelector::ToggleHandsInput)
        .Doc("", "input that cycles to the next pair")
        .Field("LeftHandGFXHolder", &HandModelSelector::LeftHandGFXHolder)
        .Doc("", "parent of the left hand models, one child per pair")
        .Field("RightHandGFXHolder", &HandModelSelector::RightHandGFXHolder)
        .Doc("", "parent of the right hand models, same order")
        .Field("IKBody", &HandModelSelector::IKBody)
        .Doc("", "body IK object shown only with \"IK\" models");
}

VEXA_COMPONENT(HandModelSwitcher, engine::Behaviour) {
    type.Field("HandModelId", &HandModelSwitcher::HandModelId)
        .Doc("", "the pair of hand models to switch to")
        .Field("hms", &HandModelSwitcher::hms)
        .Doc("", "the selector that switches the hand models");
}

}  // namespace Vexa
