/*
 * Loads, unloads and describes the scenes of the current world. LoadScene checks the name at once
 * but leaves the work to the end of the frame, where LoadNow finds and parses the file;
 * LoadFromText does the same from a string. Both end in Load, which clears old scenes if asked,
 * builds the new one and then announces it. Callers get Scene values, which are snapshots and
 * don't follow later changes.
 */
#include "engine/scene/scene_manager.h"

#include <nlohmann/json.hpp>

#include "engine/core/debug.h"
#include "engine/scene/content.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/type_registry.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
// Dereferences the current world unchecked, so the static calls need one to have been made
// current.
SceneManager& Current() {
    return SceneManager::Of(*World::Current());
}
}  // namespace

// An unknown handle gives an empty Scene. buildIndex stays -1 unless the scene has a path and its
// name is among the content's scenes.
Scene SceneManager::Describe(int handle) const {
    SceneInfo* info = world().SceneData(handle);
    if (!info) return {};
    Scene scene{info->handle, info->name, info->path, -1};
    const auto names = Content::Of(world()).SceneNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == info->name && !info->path.empty()) scene.buildIndex = static_cast<int>(i);
    }
    return scene;
}

void SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    SceneManager& self = Current();
    World& world = self.world();
    const auto file = Content::Of(world).FindScene(name);
    if (!file) {
        Debug::LogError(Format(
            "Scene '{0}' couldn't be loaded: there is no content scene of that name.", name));
        return;
    }
    // Raised now and lowered first thing in the callback, so a load that throws is still counted
    // off. The name is copied into the callback because the view may not outlive this call.
    ++self.pending_;
    world.AtEndOfFrame([&self, n = std::string(name), mode] {
        --self.pending_;
        try {
            self.LoadNow(n, mode);
        } catch (const DataError& e) {
            Debug::LogError(Format("Scene '{0}' couldn't be loaded: {1}", n, e.what()));
        }
    });
}

void SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
    const auto names = Content::Of(Current().world()).SceneNames();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(names.size())) {
        Debug::LogError(
            Format("Scene with build index {0} couldn't be loaded: there are {1} scenes.",
                   buildIndex, names.size()));
        return;
    }
    LoadScene(names[static_cast<std::size_t>(buildIndex)], mode);
}

Scene SceneManager::GetActiveScene() {
    SceneManager& self = Current();
    return self.Describe(self.world().ActiveScene());
}

// Refuses a scene that is no longer loaded, and the one for objects kept across loads.
bool SceneManager::SetActiveScene(const Scene& scene) {
    World& world = Current().world();
    if (!world.SceneData(scene.handle) || scene.handle == World::kDontDestroyOnLoadScene)
        return false;
    world.SetActiveScene(scene.handle);
    return true;
}

int SceneManager::SceneCount() {
    int n = 0;
    for (const auto& s : Current().world().Scenes())
        n += s.handle != World::kDontDestroyOnLoadScene;
    return n;
}

// Counts the same scenes as SceneCount, so 0 to SceneCount() - 1 are valid; other values, negative
// ones included, give an empty Scene.
Scene SceneManager::GetSceneAt(int index) {
    SceneManager& self = Current();
    for (const auto& s : self.world().Scenes()) {
        if (s.handle == World::kDontDestroyOnLoadScene) continue;
        if (index-- == 0) return self.Describe(s.handle);
    }
    return {};
}

Scene SceneManager::GetSceneByName(std::string_view name) {
    SceneManager& self = Current();
    SceneInfo* info = self.world().SceneByName(name);
    return info ? self.Describe(info->handle) : Scene{};
}

void SceneManager::UnloadScene(std::string_view name) {
    SceneManager& self = Current();
    SceneInfo* info = self.world().SceneByName(name);
    if (!info) return;
    // Described before unloading, while its data is still there to pass to the listeners.
    const Scene scene = self.Describe(info->handle);
    self.world().UnloadScene(info->handle);
    self.unloaded_.Invoke(scene);
}

Event<const Scene&, LoadSceneMode>& SceneManager::OnSceneLoaded() {
    return Current().loaded_;
}
Event<const Scene&>& SceneManager::OnSceneUnloaded() {
    return Current().unloaded_;
}

// A content scene of that name comes first; otherwise the text is taken as a path to a .json file.
// If neither fits, an empty Scene is returned without an exception, while bad data throws.
Scene SceneManager::LoadNow(std::string_view nameOrPath, LoadSceneMode mode) {
    Content& content = Content::Of(world());
    fs::path file;
    std::string name;
    if (auto found = content.FindScene(nameOrPath)) {
        file = *found;
        name = std::string(nameOrPath);
    } else {
        std::error_code ec;
        const fs::path path(nameOrPath);
        if (path.extension() != ".json" || !fs::is_regular_file(path, ec)) return {};
        file = path;
        name = path.stem().string();
        // A scene from outside the content finds its templates and assets beside it too.
        content.AddFolder(fs::absolute(path).parent_path());
    }
    const nlohmann::json data = ReadJsonFile(file);
    if (data.is_object()) {
        if (auto it = data.find("name"); it != data.end() && it->is_string())
            name = it->get<std::string>();
    }
    return Load(name, file, data, mode);
}

// `file` is never opened; it serves as the scene's path and as the name in error messages.
Scene SceneManager::LoadFromText(std::string_view json, std::string_view file, LoadSceneMode mode) {
    const nlohmann::json data = ParseJson(json, std::string(file));
    std::string name = "TestScene";
    if (data.is_object()) {
        if (auto it = data.find("name"); it != data.end() && it->is_string())
            name = it->get<std::string>();
    }
    return Load(name, fs::path(file), data, mode);
}

Scene SceneManager::Load(const std::string& name, const fs::path& file, const nlohmann::json& data,
                         LoadSceneMode mode) {
    World& w = world();
    w.MakeCurrent();
    if (mode == LoadSceneMode::Single) {
        // Handles are collected first, so that scenes aren't unloaded from the list being walked.
        std::vector<int> old;
        for (const auto& s : w.Scenes()) {
            if (s.handle != World::kDontDestroyOnLoadScene) old.push_back(s.handle);
        }
        for (int handle : old) {
            const Scene scene = Describe(handle);
            w.UnloadScene(handle);
            unloaded_.Invoke(scene);
        }
        // The old scene says goodbye before the new one wakes up.
        w.Sweep();
    }
    const int handle = w.CreateScene(name, file.string());
    // A single load's scene is active while it wakes, so what its Awake and OnEnable create
    // belongs to it.
    const int previous = w.ActiveScene();
    if (mode == LoadSceneMode::Single) w.SetActiveScene(handle);
    // BuildObjects removes its own objects on failure, which leaves the new scene to unload. The
    // earlier scene becomes active again if it still exists; after a Single load it was already
    // unloaded and isn't brought back.
    try {
        BuildObjects(w, data, file.string(), handle);
    } catch (...) {
        w.UnloadScene(handle);
        if (w.SceneData(previous)) w.SetActiveScene(previous);
        throw;
    }
    if (mode == LoadSceneMode::Single) w.ResetLevelTime();
    const Scene scene = Describe(handle);
    // Comes last, so listeners find the scene fully built.
    loaded_.Invoke(scene, mode);
    return scene;
}

}  // namespace engine
