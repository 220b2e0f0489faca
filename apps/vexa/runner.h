#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace vexa_app {

// The numbers `vexa run` accepts; anything else, a non-finite number included, is refused with
// exit code 2 before the world is made. The README's runner section lists them.
struct NumberRange {
    const char* option;
    double min, max;
    bool aboveMin;  // the minimum itself is refused
    bool whole;
};
inline constexpr NumberRange kRateRange{"--rate", 1.0, 1000.0, false, false};
inline constexpr NumberRange kSecondsRange{"--seconds", 0.0, 86400.0, true, false};
inline constexpr NumberRange kFramesRange{"--frames", 0.0, 100'000'000.0, false, true};

// What `vexa run` was asked to do.
struct RunOptions {
    std::string scene;                // a content scene's name or a scene file's path
    std::optional<float> seconds;     // run this long (default 10 s when frames isn't given)
    std::optional<long long> frames;  // or this many frames
    float rate = 72.0f;               // frames per second
    std::string settingsFile;         // "" for the per-user default
    std::uint64_t seed = 0;
    std::string inputFile;    // an input script to play, "" for none
    bool quiet = false;       // only errors reach the console
    bool colour = false;      // terminal colours for <color=..> tags
    bool progress = false;    // a progress line on stderr
    bool loop = false;        // load the scene again whenever the run lands in another one
    bool stateHash = false;   // print the world's state hash last (engine/testing/state_hash.h)
    bool state = false;       // print the state text the hash is made from, before the hash
    bool timestamps = false;  // prefix log lines with the frame and the time
    bool noSave = false;      // start from no stored settings and save none
};

struct RunResult {
    int exitCode = 0;
    long long frames = 0;
    std::string finalScene;
    std::uint64_t stateHash = 0;  // when asked for
};

// Runs a scene headless; log lines go to `out`, problems to `err`. The same options give the
// same output, byte for byte. Never throws: whatever goes wrong ends the run with a message on
// `err` and a non-zero exit code (2 for options, an unknown scene, a missing content folder, an
// input script for another scene or a settings file that can't be read or written; 1 for bad
// data, a missing input script included, a failed settings save or anything else).
RunResult Run(const RunOptions& options, std::ostream& out, std::ostream& err);

// Why the content folder (VEXA_CONTENT, else the built-in one) can't be used, or "".
std::string ContentFolderProblem();

// The content scenes' names. Throws DataError for a bad project file.
std::vector<std::string> SceneNames();

// Turns <color=name> and <color=#rrggbb> tags into terminal colours (or strips them).
std::string RenderRichText(const std::string& message, bool colour);

// Plays an input script into the world; set by the input layer when it is linked in.
using InputScriptPlayer = std::function<void(void* world, const std::string& file)>;

// The whole command: exit code 0, 1 (bad data, a failed run) or 2 (bad arguments); whatever
// is thrown becomes a message on `err`, never a signal.
int Main(int argc, char** argv, std::ostream& out, std::ostream& err);
int Main(int argc, char** argv);

}  // namespace vexa_app
