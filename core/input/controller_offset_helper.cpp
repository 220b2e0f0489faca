/*
 * Applies a per-controller pose offset to a hand anchor, and separately switches child models to
 * suit the controller's name. The offset side runs a routine from Start that polls the input
 * bridge once a frame until a name is known, then rebuilds the table, looks the name up and adds
 * the offset to the anchor's local pose. The model side reacts to the bridge's controller notice,
 * to which it is subscribed only while enabled. Both read the name through
 * InputBridge::Instance(), except that a preset name spares the offset side the query.
 */
#include "core/input/controller_offset_helper.h"

#include <algorithm>
#include <cctype>

#include "core/input/input_bridge.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

using engine::Vector3;

VEXA_RECORD(ControllerOffset) {
    type.Field("ControllerName", &ControllerOffset::ControllerName)
        .Doc("", "a controller name prefix")
        .Field("LeftControllerPositionOffset", &ControllerOffset::LeftControllerPositionOffset)
        .Doc("m", "left anchor's shift, in its local space")
        .Field("RightControllerPositionOffset", &ControllerOffset::RightControllerPositionOffset)
        .Doc("m", "right anchor's shift, in its local space")
        .Field("LeftControllerRotationOffset", &ControllerOffset::LeftControllerRotationOffset)
        .Doc("deg", "left anchor's tilt, Euler angles")
        .Field("RightControllerRotationOffset", &ControllerOffset::RightControllerRotationOffset)
        .Doc("deg", "right anchor's tilt, Euler angles");
}

VEXA_COMPONENT(ControllerOffsetHelper, engine::Behaviour) {
    type.Field("ControllerHand", &ControllerOffsetHelper::ControllerHand)
        .Doc("", "which pair of the record's offsets applies")
        .Field("thisControllerModel", &ControllerOffsetHelper::thisControllerModel)
        .Doc("", "the controller name; found at run time when empty")
        .Field("OffsetPosition", &ControllerOffsetHelper::OffsetPosition)
        .Doc("m", "the position offset applied (public, read by the hand controller)")
        .Field("OffsetRotation", &ControllerOffsetHelper::OffsetRotation)
        .Doc("deg", "the rotation offset applied, Euler degrees (public)");
}

VEXA_COMPONENT(ControllerModelSelector, engine::Behaviour) {}

namespace {

// One rotation serves both hands, while the positions are given separately because the table
// mirrors them in x, for example 0.002 left and -0.002 right.
ControllerOffset Row(std::string name, Vector3 leftPosition, Vector3 rightPosition,
                     Vector3 rotation) {
    return {std::move(name), leftPosition, rightPosition, rotation, rotation};
}

}  // namespace

void ControllerOffsetHelper::Start() {
    StartRoutine(WaitForController());
}

// The name is tested before the bridge is asked, so a preset name is applied on the first pass. A
// name found in one pass is applied only after the end-of-frame wait, on the next. While the name
// stays empty the routine keeps polling, with no time limit.
engine::Routine ControllerOffsetHelper::WaitForController() {
    while (true) {
        if (!thisControllerModel.empty()) {
            OnControllerFound();
            co_return;
        }
        thisControllerModel = InputBridge::Instance()->GetControllerName();
        co_await engine::WaitForEndOfFrame();
    }
}

ControllerOffset ControllerOffsetHelper::GetOpenXROffset() {
    return Row("Controller OpenXR", {0.002f, -0.02f, 0.04f}, {-0.002f, -0.02f, 0.04f}, {60, 0, 0});
}

std::optional<ControllerOffset> ControllerOffsetHelper::GetControllerOffset(
    std::string_view modelName) {
    // The first hit wins, so a longer name must stand before its own prefix: "Oculus Touch
    // Controller OpenXR" also starts with "Oculus Touch Controller", whose row has no offset.
    for (const ControllerOffset& row : ControllerOffsets) {
        if (modelName.starts_with(row.ControllerName)) return row;
    }
    // Tested only after the table, so a listed OpenXR controller gets its own row rather than the
    // generic one.
    if (modelName.ends_with("OpenXR")) return GetOpenXROffset();
    return std::nullopt;
}

void ControllerOffsetHelper::OnControllerFound() {
    DefineControllerOffsets();
    thisOffset = GetControllerOffset(thisControllerModel);
    // An unknown controller leaves the anchor and both published offsets as they were.
    if (!thisOffset) return;
    switch (ControllerHand) {
        case ControllerHandSide::Right:
            OffsetPosition = thisOffset->RightControllerPositionOffset;
            OffsetRotation = thisOffset->RightControllerRotationOffset;
            break;
        case ControllerHandSide::Left:
            OffsetPosition = thisOffset->LeftControllerPositionOffset;
            OffsetRotation = thisOffset->LeftControllerRotationOffset;
            break;
        // The row stays in thisOffset, but nothing is published and the anchor does not move.
        case ControllerHandSide::None:
            return;
    }
    // The offset is added to the current pose, so a second call would shift the anchor again; the
    // routine returns after its one call. Angles are summed per component: (0, 10, 0) plus (60, 0,
    // 0) gives (60, 10, 0).
    engine::Transform& anchor = transform();
    anchor.SetLocalPosition(anchor.LocalPosition() + OffsetPosition);
    anchor.SetLocalEulerAngles(anchor.LocalEulerAngles() + OffsetRotation);
}

void ControllerOffsetHelper::DefineControllerOffsets() {
    const Vector3 zero;
    // Assigning the whole list keeps repeated calls from piling up duplicates. The all-zero row
    // still counts as a match, which differs from finding no row.
    ControllerOffsets = {
        Row("Oculus Touch Controller OpenXR", {0.002f, -0.02f, 0.04f}, {-0.002f, -0.02f, 0.04f},
            {60, 0, 0}),
        Row("Index Controller OpenXR", {0.002f, -0.02f, 0.04f}, {-0.002f, -0.02f, 0.04f},
            {60, 0, 0}),
        Row("Oculus Touch Controller", zero, zero, zero),
        Row("OpenVR Controller(Oculus Quest", {0.0075f, -0.005f, -0.0525f},
            {-0.0075f, -0.005f, -0.0525f}, {40, 0, 0}),
        Row("OpenVR Controller", {0.0075f, -0.005f, -0.0525f}, {-0.0075f, -0.005f, -0.0525f},
            {40, 0, 0}),
    };
}

// --- model selector -----------------------------------------------------------------------------

void ControllerModelSelector::OnEnable() {
    controllerSub_ = InputBridge::OnControllerFound.Subscribe(
        this, &ControllerModelSelector::UpdateControllerModel);
}

void ControllerModelSelector::OnDisable() {
    // Also while the application quits: the notice belongs to this world and must not keep a
    // handler of a component that is going away.
    InputBridge::OnControllerFound.Unsubscribe(controllerSub_);
    controllerSub_ = 0;
}

void ControllerModelSelector::UpdateControllerModel() {
    std::string name = InputBridge::Instance()->GetControllerName();
    // The cast to unsigned char matters because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The narrower test comes first, since a name containing "quest 2" also contains "quest". A
    // name that fits no branch changes nothing.
    if (name.find("quest 2") != std::string::npos) {
        EnableChildController(0);
    } else if (name.find("quest") != std::string::npos) {
        EnableChildController(1);
    } else if (name.find("rift") != std::string::npos) {
        EnableChildController(2);
    }
}

void ControllerModelSelector::EnableChildController(int index) {
    engine::Transform& t = transform();
    // Leaving before anything is hidden is what keeps the current model visible for a missing
    // child.
    if (index < 0 || index >= t.ChildCount()) return;
    // Hide first, then show: when index equals lastIndex_, the reverse order would leave the model
    // hidden. The range check covers children removed since the last switch.
    if (lastIndex_ < t.ChildCount()) t.GetChild(lastIndex_)->gameObject().SetActive(false);
    t.GetChild(index)->gameObject().SetActive(true);
    lastIndex_ = index;
}

}  // namespace Vexa
