#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/debug.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"

namespace engine {

class SettingsStore;

// A world for tests: fixed frames (1/72 s unless told otherwise), a fixed seed, an in-memory
// settings store of its own, and the log captured.
class TestWorld : public World {
public:
    explicit TestWorld(float frameRate = 72.0f, std::uint64_t seed = 1);
    ~TestWorld();

    float FrameTime() const { return frameTime_; }
    void StepFrames(int frames = 1);
    // Steps whole frames until at least `seconds` of real time have passed.
    void StepSeconds(float seconds);

    // Builds a scene (or a single object) from JSON text and makes it the active scene.
    Scene Load(std::string_view json, LoadSceneMode mode = LoadSceneMode::Single);

    GameObject* FindObject(std::string_view path) const;
    // The component T on the object at `path`, or nullptr.
    template <class T>
    T* Find(std::string_view path) const {
        GameObject* go = FindObject(path);
        return go ? go->GetComponent<T>() : nullptr;
    }
    // A new root object with components T...
    GameObject* Spawn(std::string name = "Object");

    const std::vector<LogEntry>& Logs() const { return logs_; }
    // Messages joined by newlines, rich text stripped.
    std::string LogText() const;
    bool Logged(std::string_view fragment) const;
    int CountLogs(std::string_view fragment) const;
    void ClearLogs() { logs_.clear(); }

    SettingsStore& Settings() const { return *settings_; }

private:
    float frameTime_;
    std::vector<LogEntry> logs_;
    SubscriptionId sink_ = 0;
    std::shared_ptr<SettingsStore> settings_;
};

}  // namespace engine
