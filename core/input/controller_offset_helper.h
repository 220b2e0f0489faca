#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/input/input_types.h"
#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/math/math.h"

namespace Vexa {

// Where one controller family reports its pose, relative to where the hand should sit.
struct ControllerOffset {
    // Matched as a prefix of the controller's name.
    std::string ControllerName;
    engine::Vector3 LeftControllerPositionOffset;
    engine::Vector3 RightControllerPositionOffset;
    // Euler degrees.
    engine::Vector3 LeftControllerRotationOffset;
    engine::Vector3 RightControllerRotationOffset;
};

// Shifts and tilts the hand anchor it sits on by its controller family's offset, once, after the
// first frame in which a controller name is known, and publishes the offset for the hand
// controller.
class ControllerOffsetHelper : public engine::Behaviour {
public:
    ControllerHandSide ControllerHand = ControllerHandSide::Right;
    // Found at run time when empty; a designer may preset it.
    std::string thisControllerModel;
    std::optional<ControllerOffset> thisOffset;
    engine::Vector3 OffsetPosition;
    // Euler degrees.
    engine::Vector3 OffsetRotation;
    // Rebuilt before each use.
    std::vector<ControllerOffset> ControllerOffsets;

    void Start() override;

    virtual ControllerOffset GetOpenXROffset();
    // The first row whose name is a prefix of `modelName`; the generic row for an unlisted name
    // ending in "OpenXR"; otherwise nothing.
    virtual std::optional<ControllerOffset> GetControllerOffset(std::string_view modelName);
    virtual void OnControllerFound();
    virtual void DefineControllerOffsets();

private:
    engine::Routine WaitForController();
};

// Shows the visual model of the connected controller family among its children: child 0 for a
// Quest 2, child 1 for other Quest controllers, child 2 for Rift controllers. It changes the model
// only when the input bridge reports a controller.
class ControllerModelSelector : public engine::Behaviour {
public:
    void OnEnable() override;
    void OnDisable() override;

    void UpdateControllerModel();
    // Hides the child shown last and shows the child at `index`. A family whose model is not among
    // the children keeps the model shown.
    void EnableChildController(int index);

private:
    int lastIndex_ = 0;
    engine::SubscriptionId controllerSub_ = 0;
};

}  // namespace Vexa
