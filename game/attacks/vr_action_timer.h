#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"

namespace Vexa {

// Times how long one hand holds its grip and trigger together (or a desktop key: T for the left
// hand, Y for the right) and, on release, reports whether the hold lasted long enough: a log line
// and a success or failure object at the timer's position. It reads the hand's device straight
// from the XR runtime, not through the input bridge.
class VRActionTimer : public engine::Behaviour {
public:
    enum class ActionTimerHand { Left = 0, Right = 1 };

    ActionTimerHand handSelection = ActionTimerHand::Right;
    engine::Ref<engine::GameObject> failPrefab;
    engine::Ref<engine::GameObject> successPrefab;
    float requiredHoldTime = 5.0f;

    float HeldTime() const { return heldTime; }
    bool IsCharging() const { return isCharging; }

    void Update() override;

private:
    bool IsHoldActive() const;
    bool HoldLongEnough() const;
    void FinishCharge();

    float heldTime = 0.0f;
    bool isCharging = false;
};

}  // namespace Vexa
