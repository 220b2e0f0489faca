#pragma once

#include <vector>

#include "core/input/input_types.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class Collider;
class Transform;
}  // namespace engine

namespace Vexa {

class CharacterIK;
class UIPointer;

// Shows one pair of hand models at a time out of the pairs stacked under the two holders (one
// child per pair, in the same order on both sides), cycles to the next pair on a controller
// input, and points each hand's HandController at the animator of the model it now shows. The
// models' names carry their kind: "physical" (any case) hands need no animator, "IK" switches the
// body IK on, and controller models move the UI pointer to the controller's tip.
class HandModelSelector : public engine::Behaviour {
public:
    // The pair shown at start when nothing is stored.
    int DefaultHandsModel = 1;
    // Read the choice from "HandSelection" at start and store every toggled choice there.
    bool LoadHandSelectionFromPrefs = false;
    ControllerBinding ToggleHandsInput = ControllerBinding::RightThumbstickDown;
    engine::Ref<engine::Transform> LeftHandGFXHolder;
    engine::Ref<engine::Transform> RightHandGFXHolder;
    engine::Ref<CharacterIK> IKBody;

    void Start() override;
    void Update() override;

    void ChangeHandsModel(int index, bool save);
    void CacheHandModels();

    int SelectedIndex() const { return selectedIndex; }
    engine::Transform* ActiveLeftModel() const { return activeLeftModel.Get(); }
    engine::Transform* ActiveRightModel() const { return activeRightModel.Get(); }

private:
    int selectedIndex = 0;
    std::vector<engine::Ref<engine::Transform>> leftModels;
    std::vector<engine::Ref<engine::Transform>> rightModels;
    engine::Ref<engine::Transform> activeLeftModel;
    engine::Ref<engine::Transform> activeRightModel;
    engine::Ref<UIPointer> uiPointer;
};

// A volume in the world that selects a given pair of hand models when a hand touches it.
class HandModelSwitcher : public engine::Behaviour {
public:
    int HandModelId = 1;
    // The first selector in the scene when unset.
    engine::Ref<HandModelSelector> hms;

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace Vexa
