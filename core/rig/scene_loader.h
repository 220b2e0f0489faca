#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/scene/scene_manager.h"

namespace Vexa {

class ScreenFader;

// Changes scenes with a fade: darkens the view through the scene's screen fader, waits the fade
// time and loads the scene by name. Without the fade it loads at once.
class SceneLoader : public engine::Behaviour {
public:
    engine::LoadSceneMode loadSceneMode = engine::LoadSceneMode::Single;
    bool UseSceenFader = true;
    float ScreenFadeTime = 0.5f;

    void LoadScene(std::string sceneName);

    const std::string& PendingSceneName() const { return pendingSceneName_; }

private:
    // Loads the name pending when its wait ends: a call made during the fade replaces the name
    // and rides on the fade under way, so the scene loads once.
    engine::Routine FadeThenLoadScene();

    engine::Ref<ScreenFader> screenFader_;
    std::string pendingSceneName_;
    engine::RoutineHandle fadeRoutine_;
    bool loadPending_ = false;
};

}  // namespace Vexa
