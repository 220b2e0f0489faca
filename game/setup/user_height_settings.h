#pragma once

#include "engine/core/behaviour.h"

namespace engine {
class InputField;
}

namespace Vexa {

// A settings form's height field: its text is stored as "userheight" and the next scene loads.
class SaveSettings : public engine::Behaviour {
public:
    engine::Ref<engine::InputField> inputField;

    // Bound to a button.
    void SaveAndGo();
};

// Show the stored "userheight" text in a field at creation (empty when none is stored).
class UseSettings : public engine::Behaviour {
public:
    engine::Ref<engine::InputField> inputField;
    void Awake() override;
};

class ReadSettings : public engine::Behaviour {
public:
    engine::Ref<engine::InputField> inputField;
    void Awake() override;
};

}  // namespace Vexa
