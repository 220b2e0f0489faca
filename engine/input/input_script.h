#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"

namespace engine {

// Plays an input script (a JSON timeline of device, keyboard, mouse and focus changes, described
// in docs/input-script.md) against the world's simulated XR runtime, keyboard and mouse. Entries
// due at frame 0 or time 0 apply at once; the others apply at the start of their frame, before
// the runtime and the keyboard take the frame's state. The whole file is checked first: a bad one
// throws DataError naming the file and the entry, and nothing of it plays.
//
// A script may name the scene it is for ("scene") and say what hardware it starts from
// ("hardware"): "standard" connects the standard headset and two controllers first (handles
// "head", "left" and "right", docs/input-script.md), "none" leaves all of it to the script. A
// script that says neither gets the standard hardware when `standardByDefault` is set and none of
// its entries connects a device or sets up the runtime or an input subsystem.
struct InputScriptInfo {
    std::string scene;              // the scene the script is for, "" when it names none
    bool standardHardware = false;  // whether the standard hardware was connected for it
};
InputScriptInfo PlayInputScript(World& world, const std::filesystem::path& file,
                                bool standardByDefault = false);
InputScriptInfo PlayInputScriptText(World& world, std::string_view json, std::string_view name,
                                    bool standardByDefault = false);
// The standard headset and controllers, as a script with "hardware": "standard" and no entries.
void ConnectStandardHardware(World& world);

namespace detail {
struct ScriptContext {
    World& world;
    std::map<std::string, std::uint64_t>& devices;  // the script's handles -> runtime ids
    std::int64_t startFrame;
};
struct ScriptEntry {
    bool byTime = false;
    std::int64_t frame = 0;  // frames after the start
    double seconds = 0.0;    // unscaled seconds after the start
    std::function<void(ScriptContext&)> apply;
};
}  // namespace detail

// Runs the scripts of one world. Scripts play side by side; each keeps its own device handles.
class InputScriptPlayer final : public WorldSystem {
public:
    static constexpr int kOrder = -200;  // before the XR runtime samples the frame

    explicit InputScriptPlayer(World& world) : WorldSystem(world) {}
    static InputScriptPlayer& Of(World& world) { return world.System<InputScriptPlayer>(); }
    int Order() const override { return kOrder; }
    void OnFrameStart() override;

    void Play(std::vector<detail::ScriptEntry> entries);
    // Whether every entry of every script has been applied.
    bool Finished() const { return scripts_.empty(); }

private:
    struct Running {
        std::vector<detail::ScriptEntry> entries;
        std::vector<bool> applied;
        std::map<std::string, std::uint64_t> devices;
        std::int64_t startFrame = 0;
        double startTime = 0.0;
        std::size_t remaining = 0;
    };
    void Advance(Running& script, bool atStart);
    std::vector<std::unique_ptr<Running>> scripts_;
};

}  // namespace engine
