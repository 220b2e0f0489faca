#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/event.h"
#include "engine/core/world.h"

namespace engine {

enum class LoadSceneMode { Single = 0, Additive = 1 };

// A loaded scene as callers see it.
struct Scene {
    int handle = 0;
    std::string name;
    std::string path;
    int buildIndex = -1;  // position among the content scenes, -1 for a scene from a file
    bool IsValid() const { return handle != 0; }
    bool operator==(const Scene& other) const { return handle == other.handle; }
};

// Scene loading by name for the current world: loads happen at the end of the frame.
class SceneManager final : public WorldSystem {
public:
    explicit SceneManager(World& world) : WorldSystem(world) {}
    static SceneManager& Of(World& world) { return world.System<SceneManager>(); }

    // Queues a load for the end of this frame. An unknown name is logged and ignored.
    static void LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    static void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    static Scene GetActiveScene();
    static bool SetActiveScene(const Scene& scene);
    static int SceneCount();
    static Scene GetSceneAt(int index);
    static Scene GetSceneByName(std::string_view name);
    static void UnloadScene(std::string_view name);

    // (scene, mode), raised after a scene's objects are awake.
    Event<const Scene&, LoadSceneMode>& SceneLoaded() { return loaded_; }
    Event<const Scene&>& SceneUnloaded() { return unloaded_; }
    static Event<const Scene&, LoadSceneMode>& OnSceneLoaded();
    static Event<const Scene&>& OnSceneUnloaded();

    // Loads now: a content scene's name or a scene file's path. Throws DataError on a bad file;
    // returns an invalid Scene for an unknown name.
    Scene LoadNow(std::string_view nameOrPath, LoadSceneMode mode = LoadSceneMode::Single);
    // Builds a scene from JSON text (tests); `file` names it in messages.
    Scene LoadFromText(std::string_view json, std::string_view file = "<scene>",
                       LoadSceneMode mode = LoadSceneMode::Single);
    // Whether a load is waiting for the end of the frame.
    bool LoadPending() const { return pending_ > 0; }

    Scene Describe(int handle) const;

private:
    Scene Load(const std::string& name, const std::filesystem::path& file,
               const nlohmann::json& data, LoadSceneMode mode);
    Event<const Scene&, LoadSceneMode> loaded_;
    Event<const Scene&> unloaded_;
    int pending_ = 0;
};

}  // namespace engine
