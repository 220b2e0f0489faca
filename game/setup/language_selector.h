#pragma once

#include <string>

#include "engine/core/behaviour.h"

namespace Vexa {

// A language button of the language scene: pressing it stores the language and moves on to the
// height scene.
class LanguageSelector : public engine::Behaviour {
public:
    std::string languageIdString;  // stored under "SelectedLanguageStr"
    int languageIdInt = 0;         // stored under "SelectedLanguageInt"
    std::string sceneToLoad = "SceneSetHeight";

    // Bound to the button's click list.
    void SelectLanguageAndProceed();
};

}  // namespace Vexa
