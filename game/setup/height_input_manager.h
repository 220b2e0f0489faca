#pragma once

#include <string>

#include "engine/core/behaviour.h"

namespace engine {
class Text;
}

namespace Vexa {

// The height scene with a three-digit keypad: the entry starts from the stored height (or the
// preset), keys add digits, delete drops the last, confirm stores the height and moves on. Only
// whole numbers from 1 to 300 are stored, as on the text-field variant of the scene.
class HeightInputManager : public engine::Behaviour {
public:
    engine::Ref<engine::Text> displayLabel;
    std::string nextSceneName = "GameScene";
    std::string prefsKey = "PlayerHeight";
    // The entry when nothing is stored, and what an empty entry confirms.
    std::string defaultHeight = "165";
    int maxDigits = 3;

    void Start() override;

    // Bound to the keys: a digit "0" to "9"; anything else is refused with a warning.
    void AddNumber(std::string text);
    void DeleteLast();
    void SaveAndContinue();

    const std::string& CurrentEntry() const { return currentEntry; }

private:
    void LoadSavedEntry();
    void RefreshDisplay();

    std::string currentEntry;
};

}  // namespace Vexa
