/*
 * Loads a scene by name, either at once or from a routine that starts the fade, waits and then
 * loads. Both ways share the pending name and loadPending_: whichever loads first clears the flag,
 * and a routine that wakes up later ends without loading.
 */
#include "core/rig/scene_loader.h"

#include "core/rig/screen_fader.h"
#include "engine/core/world.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

using engine::LoadSceneMode;

VEXA_ENUM(LoadSceneMode, {"Single", 0}, {"Additive", 1});

VEXA_COMPONENT(SceneLoader, engine::Behaviour) {
    type.Field("loadSceneMode", &SceneLoader::loadSceneMode)
        .Doc("", "how the scene is loaded")
        .Field("UseSceenFader", &SceneLoader::UseSceenFader)
        .Doc("", "fade the view before loading")
        .Field("ScreenFadeTime", &SceneLoader::ScreenFadeTime)
        .Doc("s", "wait between the start of the fade and the load")
        .Operation("LoadScene", &SceneLoader::LoadScene);
}

void SceneLoader::LoadScene(std::string sceneName) {
    pendingSceneName_ = std::move(sceneName);
    if (!UseSceenFader) {
        loadPending_ = false;
        engine::SceneManager::LoadScene(pendingSceneName_, loadSceneMode);
        return;
    }
    // A fade cut short (its object deactivated) loads nothing: the next call starts afresh.
    if (loadPending_ && fadeRoutine_.Running()) return;
    loadPending_ = true;
    fadeRoutine_ = StartRoutine(FadeThenLoadScene());
}

engine::Routine SceneLoader::FadeThenLoadScene() {
    if (UseSceenFader && !screenFader_) {
        screenFader_ = engine::FindObjectOfType<ScreenFader>();
        if (screenFader_) screenFader_->DoFadeIn();
    }
    // The wait does not watch the fader. From a clear view the cover is complete at the load only
    // if FadeInSpeed times ScreenFadeTime reaches 1, such as a speed of 2 over 0.5 s. A time of
    // zero skips the wait.
    if (ScreenFadeTime > 0.0f) co_await engine::WaitForSeconds(ScreenFadeTime);
    // A call without the fader in the meantime has loaded already.
    if (!loadPending_) co_return;
    loadPending_ = false;
    engine::SceneManager::LoadScene(pendingSceneName_, loadSceneMode);
}

}  // namespace Vexa
