#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace vexa_app {

// What `vexa run` was asked to do.
struct RunOptions {
    std::string scene;                // a content scene's name or a scene file's path
    std::optional<float> seconds;     // run this long (default 10 s when frames isn't given)
    std::optional<long long> frames;  // or this many frames
    float rate = 72.0f;               // frames per second
    std::string settingsFile;         // "" for the per-user default
    std::uint64_t seed = 0;
    std::string inputFile;  // an input script to play, "" for none
    bool quiet = false;     // only errors reach the console
    bool colour = false;    // terminal colours for <color=..> tags
    bool progress = false;  // a progress line on stderr
};

struct RunResult {
    int exitCode = 0;
    long long frames = 0;
    std::string finalScene;
};

// Runs a scene headless; log lines go to `out`, problems to `err`. The same options give the
// same output, byte for byte.
RunResult Run(const RunOptions& options, std::ostream& out, std::ostream& err);

// The content scenes' names.
std::vector<std::string> SceneNames();

// Turns <color=name> and <color=#rrggbb> tags into terminal colours (or strips them).
std::string RenderRichText(const std::string& message, bool colour);

// Plays an input script into the world; set by the input layer when it is linked in.
using InputScriptPlayer = std::function<void(void* world, const std::string& file)>;

int Main(int argc, char** argv);

}  // namespace vexa_app
