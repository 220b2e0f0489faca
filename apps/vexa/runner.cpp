/*
 * Carries out the vexa command line: it runs a scene headless frame by frame, or lists the scenes
 * or the registered types. Main parses the arguments and passes number options on as text to
 * RunCommand, which converts them and calls Run. Run checks the options again, since callers can
 * reach it directly, and leaves the work to RunChecked. Exceptions end in Reporting, which prints
 * them with the string called reading; RunChecked keeps changing that string to name what it is
 * busy with.
 */
#include "apps/vexa/runner.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <iostream>
#include <map>

#include "engine/core/debug.h"
#include "engine/core/world.h"
#include "engine/input/input_script.h"
#include "engine/scene/content.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/type_registry.h"
#include "engine/storage/settings_store.h"
#include "engine/testing/state_hash.h"

namespace vexa_app {

namespace {

const std::map<std::string, std::string>& AnsiColours() {
    static const std::map<std::string, std::string> colours = {
        {"black", "30"}, {"red", "31"},     {"green", "32"}, {"yellow", "33"}, {"orange", "33"},
        {"blue", "34"},  {"magenta", "35"}, {"cyan", "36"},  {"white", "37"},  {"grey", "90"},
        {"gray", "90"},  {"lime", "92"},    {"gold", "33"},  {"purple", "35"}, {"brown", "33"},
    };
    return colours;
}

// Gives the part of an escape sequence between the bracket and the final m. Names match exactly,
// lower case only. An unknown colour gives 0, the terminal's plain style, so a bad tag never
// breaks the line.
std::string AnsiFor(const std::string& colour) {
    if (auto it = AnsiColours().find(colour); it != AnsiColours().end()) return it->second;
    // All six digits are checked first, so std::stoi below can't throw. Characters after the sixth
    // digit are ignored.
    const bool hex = colour.size() >= 7 && colour[0] == '#' &&
                     std::all_of(colour.begin() + 1, colour.begin() + 7, [](char c) {
                         return std::isxdigit(static_cast<unsigned char>(c));
                     });
    if (hex) {
        const int r = std::stoi(colour.substr(1, 2), nullptr, 16);
        const int g = std::stoi(colour.substr(3, 2), nullptr, 16);
        const int b = std::stoi(colour.substr(5, 2), nullptr, 16);
        // The 24-bit foreground form: #ff8000 becomes 38;2;255;128;0.
        return "38;2;" + std::to_string(r) + ";" + std::to_string(g) + ";" + std::to_string(b);
    }
    return "0";
}

}  // namespace

std::string RenderRichText(const std::string& message, bool colour) {
    if (!colour) return engine::Debug::StripRichText(message);
    std::string text;
    // Text pieces are copied as they are and color tags become escapes. Other tags are dropped, so
    // their markup doesn't show.
    engine::Debug::ParseRichText(message, [&text](const engine::Debug::RichTextPiece& p) {
        if (!p.isTag) {
            text += p.text;
        } else if (p.text == "color") {
            text +=
                p.closing ? std::string("\x1b[0m") : "\x1b[" + AnsiFor(std::string(p.value)) + "m";
        }
    });
    return text;
}

std::string ContentFolderProblem() {
    const std::filesystem::path folder = engine::Content::DefaultFolder();
    const char* env = std::getenv("VEXA_CONTENT");
    const std::string from = env && *env ? " (set by VEXA_CONTENT)"
                                         : " (the built-in one; set VEXA_CONTENT to use another)";
    // The error_code overloads answer false instead of throwing when the path can't be examined,
    // so that case gets a message here too.
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        return "no content folder at '" + folder.string() + "'" + from;
    if (!std::filesystem::is_directory(folder / "scenes", ec))
        return "the content folder '" + folder.string() + "'" + from + " has no scenes/ folder";
    return {};
}

std::vector<std::string> SceneNames() {
    // A throwaway world, made because content is reached through one. The names are returned by
    // value and outlive it.
    engine::World world;
    return engine::Content::Of(world).SceneNames();
}

namespace {

// Runs `body`, turning whatever it throws into a message on `err` and exit code 1. `reading`
// names what was being read when it threw, for errors that don't name their file themselves;
// data errors always do.
template <class F>
int Reporting(std::ostream& err, const std::string& reading, F&& body) {
    // Evaluated only once something has been caught, and through a reference, so it shows what
    // reading held at the moment of the throw and not at the start of the call.
    const auto where = [&reading] { return reading.empty() ? std::string() : reading + ": "; };
    try {
        return body();
    } catch (const engine::DataError& e) {
        // Must come before the std::exception handler and leaves out the prefix, as a data error
        // already names its file.
        err << "vexa: " << e.what() << '\n';
    } catch (const std::exception& e) {
        err << "vexa: " << where() << e.what() << '\n';
    } catch (...) {
        err << "vexa: " << where() << "an unknown error\n";
    }
    return 1;
}

std::string Number(double value) {
    return engine::Format("{0}", value);
}

// "a number from 1 to 1000", "a whole number above 0 and at most 5"...
std::string Describe(const NumberRange& range) {
    return std::string(range.whole ? "a whole number " : "a number ") +
           (range.aboveMin ? "above " + Number(range.min) + " and at most "
                           : "from " + Number(range.min) + " to ") +
           Number(range.max);
}

// Whether a value lies in the range; the maximum is always allowed, the minimum only without
// aboveMin. So a rate of 1 passes and 0 seconds doesn't. NaN and the infinities are turned away
// first.
bool InRange(const NumberRange& range, double value) {
    if (!std::isfinite(value)) return false;
    if (range.aboveMin ? !(value > range.min) : !(value >= range.min)) return false;
    return value <= range.max;
}

std::string Refusal(const NumberRange& range, const std::string& given) {
    return std::string(range.option) + " must be " + Describe(range) + " (got '" + given + "')";
}

// Why the options can't run, or "".
std::string CheckOptions(const RunOptions& o) {
    if (!InRange(kRateRange, o.rate)) return Refusal(kRateRange, Number(o.rate));
    if (o.seconds && !InRange(kSecondsRange, *o.seconds)) {
        return Refusal(kSecondsRange, Number(*o.seconds));
    }
    // The world steps whole frames: less than one would silently run a whole frame anyway.
    if (o.seconds && *o.seconds * o.rate < 1.0f - 1e-4f) {
        return "--seconds must be at least one frame (" + Number(1.0 / o.rate) + " s at " +
               Number(o.rate) + " Hz; got '" + Number(*o.seconds) + "')";
    }
    // Zero frames are allowed: the scene is loaded and the world quits without a step. The upper
    // limit is small enough for the conversion to double to be exact.
    if (o.frames && !InRange(kFramesRange, static_cast<double>(*o.frames))) {
        return Refusal(kFramesRange, std::to_string(*o.frames));
    }
    if (o.noSave && !o.settingsFile.empty()) return "--no-save and --settings exclude each other";
    return {};
}

// Does the run itself, for options that CheckOptions has passed. Refusals return early with exit
// code 2, while exceptions pass through to Reporting, so the cleanup that must happen either way
// sits in the two guards below. The caller owns reading, which has to outlive this call to be of
// use in the error message.
RunResult RunChecked(const RunOptions& options, std::ostream& out, std::ostream& err,
                     std::string& reading) {
    RunResult result;
    if (const std::string why = ContentFolderProblem(); !why.empty()) {
        err << "vexa: " << why << '\n';
        result.exitCode = 2;
        return result;
    }
    // With --no-save there is no file: the run starts from nothing stored and leaves nothing.
    const std::filesystem::path settingsFile = options.noSave ? std::filesystem::path()
                                               : options.settingsFile.empty()
                                                   ? engine::SettingsStore::DefaultFile()
                                                   : std::filesystem::path(options.settingsFile);
    // Found now rather than after the whole scene ran for nothing.
    if (const std::string why =
            options.noSave ? std::string() : engine::SettingsStore::CheckWritable(settingsFile);
        !why.empty()) {
        err << "vexa: the stored-settings file can't be written (" << why
            << "); choose another with --settings\n";
        result.exitCode = 2;
        return result;
    }
    // Starting empty would end the run by saving over every setting the file holds.
    if (const std::string why = engine::SettingsStore::CheckReadable(settingsFile); !why.empty()) {
        err << "vexa: the stored-settings file can't be read (" << why
            << "); it is left as it is: make it readable or choose another with --settings\n";
        result.exitCode = 2;
        return result;
    }

    engine::World world(options.seed);
    world.MakeCurrent();
    reading = (engine::Content::DefaultFolder() / "project.json").string();
    engine::Content::Of(world);  // reads the project's layer names before anything loads
    reading.clear();
    // Every line of the log starts here: the progress line is taken off the terminal first, so
    // the two never share a line, and --timestamps puts the frame and the time in front.
    const auto startLine = [&]() -> std::ostream& {
        // Returns to the first column and erases the line. The progress line goes to err and the
        // log to out, so the flush is needed to make the erasing reach the terminal before the log
        // text does.
        if (options.progress) err << "\r\x1b[2K" << std::flush;
        if (options.timestamps) {
            const engine::TimeState& clock = world.Clock();
            out << engine::Format("[frame {0} {1:F3} s] ", clock.frameCount,
                                  static_cast<double>(clock.unscaledTime));
        }
        return out;
    };
    const auto endLine = [&] {
        out << '\n';
        // Pushes the finished line out before the next progress line is drawn on the other stream;
        // without a progress line the stream may buffer as it likes.
        if (options.progress) out << std::flush;
    };
    // The sink captures the world, the options and the two lambdas above by reference, so it must
    // be removed before they go out of scope.
    const engine::SubscriptionId sink = engine::Debug::AddSink([&](const engine::LogEntry& e) {
        if (options.quiet && e.type != engine::LogType::Error &&
            e.type != engine::LogType::Exception)
            return;
        const char* prefix = "";
        if (e.type == engine::LogType::Warning) prefix = "Warning: ";
        if (e.type == engine::LogType::Error || e.type == engine::LogType::Exception ||
            e.type == engine::LogType::Assert)
            prefix = "Error: ";
        startLine() << prefix << RenderRichText(e.message, options.colour);
        endLine();
    });
    // Declared after everything the sink refers to, and therefore destroyed first. This holds for
    // early returns and exceptions too, so nothing logged while the world is torn down reaches
    // dead locals.
    struct SinkGuard {
        engine::SubscriptionId id;
        ~SinkGuard() { engine::Debug::RemoveSink(id); }
    } guard{sink};

    // An exception thrown while the store is set up is then reported against the settings file.
    reading = settingsFile.string();
    auto store = options.noSave ? std::make_shared<engine::SettingsStore>()
                                : std::make_shared<engine::SettingsStore>(settingsFile);
    engine::SettingsStore::SetCurrent(store);
    // Puts an empty store in place of this run's on the way out, so code that runs later in the
    // same process doesn't go on using these settings.
    struct StoreGuard {
        ~StoreGuard() {
            engine::SettingsStore::SetCurrent(std::make_shared<engine::SettingsStore>());
        }
    } storeGuard;

    // The runner follows scene loads; it says so, the game itself logs none.
    engine::SceneManager::Of(world).SceneLoaded().Subscribe(
        [&](const engine::Scene& loaded, engine::LoadSceneMode mode) {
            if (options.quiet) return;
            startLine() << "== scene " << loaded.name
                        << (mode == engine::LoadSceneMode::Additive ? " (additive)" : "") << " ==";
            endLine();
        });

    std::string sceneName = options.scene;
    reading = (engine::Content::DefaultFolder() / "project.json").string();
    if (sceneName.empty()) sceneName = engine::Content::Of(world).DefaultScene();
    // The player's headset and controllers are on before the scene starts, as they would be
    // on a headset, unless the input script sets up hardware of its own or says "none".
    reading = options.inputFile;
    // Stays default-made without an input file. Its scene name is then empty, and wrongScene below
    // accepts any scene.
    engine::InputScriptInfo script;
    if (options.inputFile.empty())
        engine::ConnectStandardHardware(world);
    else
        script = engine::PlayInputScript(world, options.inputFile, true);
    // Returns true, with the message printed and exit code 2 set, when the script names a scene
    // other than the given one. A script that names none fits every scene.
    const auto wrongScene = [&](const std::string& name) {
        if (script.scene.empty() || script.scene == name) return false;
        err << "vexa: " << options.inputFile << " is an input script for scene '" << script.scene
            << "', not '" << name << "'\n";
        result.exitCode = 2;
        return true;
    };
    // A content scene is known by the name asked for, so nothing of it runs; a scene file's name
    // is known once it is read.
    if (engine::Content::Of(world).FindScene(sceneName) && wrongScene(sceneName)) return result;
    reading = "scene '" + sceneName + "'";
    const engine::Scene scene = engine::SceneManager::Of(world).LoadNow(sceneName);
    if (!scene.IsValid()) {
        err << "vexa: unknown scene '" << sceneName
            << "' (neither a content scene nor a scene file; `vexa scenes` lists the scenes)\n";
        result.exitCode = 2;
        return result;
    }
    // The second check is for scene files, whose own name can differ from the path that was asked
    // for.
    if (wrongScene(scene.name)) return result;

    if (options.loop) {
        // The fight's end loads its victory or game-over scene; the end of that scene's first
        // frame loads the run's own scene again, so one run plays the scene over and over.
        // Loaded the way the run began, so a scene file loops as well as a content scene.
        engine::SceneManager::Of(world).SceneLoaded().Subscribe(
            [&world, &sceneName, started = scene.name](const engine::Scene& loaded,
                                                       engine::LoadSceneMode mode) {
                // Additive loads don't count as leaving the scene. The test on the name stops the
                // reload from answering itself: without it, each load of the run's scene would
                // queue another one. The name is copied into the lambda, while sceneName is held
                // by reference and must live as long as the stepping below.
                if (mode != engine::LoadSceneMode::Single || loaded.name == started) return;
                // Put off to the end of the frame, so no scene is loaded from inside the
                // notification about another load.
                world.AtEndOfFrame(
                    [&world, &sceneName] { engine::SceneManager::Of(world).LoadNow(sceneName); });
            });
    }

    reading = "the run of scene '" + sceneName + "'";
    const float dt = 1.0f / options.rate;
    // A frame count wins over a duration, and with neither the run lasts 10 s. Part frames round
    // up: 10 s at 72 Hz is 720 frames, 1.01 s is 72.72 and so 73. Taking 1e-4 off first keeps a
    // product that rounding left just above a whole number from adding a frame. CheckOptions uses
    // the same tolerance, so an accepted duration gives at least one frame.
    const long long frames =
        options.frames ? *options.frames
                       : static_cast<long long>(
                             std::ceil(options.seconds.value_or(10.0f) * options.rate - 1e-4f));
    // The request to quit is looked at between steps, so the frame in which it is made is finished
    // and counted.
    for (long long i = 0; i < frames && !world.QuitRequested(); ++i) {
        world.Step(dt);
        ++result.frames;
        // Draws on every eighth frame, which keeps terminal output cheap, and on the last planned
        // one.
        if (options.progress && (i % 8 == 0 || i + 1 == frames)) {
            err << "\r\x1b[2K" << engine::SceneManager::GetActiveScene().name << "  frame "
                << result.frames << "/" << frames << "  " << std::fixed
                << engine::Format("{0:F2}", static_cast<double>(world.Clock().unscaledTime)) << " s"
                << std::flush;
        }
    }
    if (options.progress) err << "\r\x1b[2K" << std::flush;
    // Comes before the save, so that settings stored while quitting are written as well.
    world.Quit();
    // Stored settings are kept when the application quits. A failure is the run's, so it goes
    // where failures go, whatever --quiet says.
    reading = settingsFile.string();
    // A failed save doesn't end the function: the exit code becomes 1, and the final state and
    // hash are still printed when asked for.
    if (!options.noSave && !store->Save()) {
        err << "vexa: could not save the stored settings: " << store->SaveError() << '\n';
        result.exitCode = 1;
    }
    // Read after the run, as the scene may have loaded another one since it began.
    result.finalScene = engine::SceneManager::GetActiveScene().name;
    // Both asked for by name, so printed whatever --quiet says.
    if (options.state) out << engine::StateText(world);
    if (options.stateHash) {
        result.stateHash = engine::StateHash(world);
        out << "state hash " << engine::Format("{0:x16}", result.stateHash) << '\n';
    }
    return result;
}

}  // namespace

RunResult Run(const RunOptions& options, std::ostream& out, std::ostream& err) {
    if (const std::string problem = CheckOptions(options); !problem.empty()) {
        err << "vexa: " << problem << '\n';
        RunResult refused;
        refused.exitCode = 2;
        return refused;
    }
    RunResult result;
    // Shared by reference: RunChecked writes it and Reporting reads it after a throw. It lives out
    // here because the locals of RunChecked are gone by then.
    std::string reading;
    const int code = Reporting(err, reading, [&] {
        result = RunChecked(options, out, err, reading);
        return result.exitCode;
    });
    // After an exception the assignment to result never happened, so it still holds exit code 0
    // and no frames. The code from Reporting replaces that 0 with 1.
    result.exitCode = code;
    return result;
}

namespace {

// A number option's text, checked against its range; nullopt after telling `err` why not.
std::optional<double> ParseNumber(const NumberRange& range, const std::string& text,
                                  std::ostream& err) {
    double value = 0.0;
    bool ok = false;
    const char* end = text.data() + text.size();
    // Whole numbers are parsed as unsigned, so a minus sign is refused, and a value too large for
    // the type is reported as an error instead of wrapping.
    if (range.whole) {
        unsigned long long whole = 0;
        const auto [ptr, ec] = std::from_chars(text.data(), end, whole);
        // The parse has to use up the whole text: 10s stops at the s and 1.5 frames at the point,
        // and both are refused.
        ok = ec == std::errc() && ptr == end && !text.empty();
        value = static_cast<double>(whole);
    } else {
        const auto [ptr, ec] = std::from_chars(text.data(), end, value);
        ok = ec == std::errc() && ptr == end && !text.empty();
    }
    // The range check is still needed after a good parse, because from_chars accepts inf and nan
    // as floating-point text.
    if (ok && InRange(range, value)) return value;
    err << "vexa: " << Refusal(range, text) << '\n';
    return std::nullopt;
}

// An empty text means that the option wasn't given, and the default in options stays. The first
// bad value ends the command with exit code 2 before a world is made. The options are taken by
// value, so the caller's copy isn't changed.
int RunCommand(RunOptions options, const std::string& rate, const std::string& seconds,
               const std::string& frames, const std::string& seed, std::ostream& out,
               std::ostream& err) {
    if (!rate.empty()) {
        const auto value = ParseNumber(kRateRange, rate, err);
        if (!value) return 2;
        options.rate = static_cast<float>(*value);
    }
    if (!seconds.empty()) {
        const auto value = ParseNumber(kSecondsRange, seconds, err);
        if (!value) return 2;
        options.seconds = static_cast<float>(*value);
    }
    if (!frames.empty()) {
        const auto value = ParseNumber(kFramesRange, frames, err);
        if (!value) return 2;
        options.frames = static_cast<long long>(*value);
    }
    if (!seed.empty()) {
        const char* end = seed.data() + seed.size();
        // Parsed straight into the 64-bit seed and not through ParseNumber, whose double can't
        // hold every whole number above 2^53 exactly.
        const auto [ptr, ec] = std::from_chars(seed.data(), end, options.seed);
        if (ec != std::errc() || ptr != end) {
            err << "vexa: --seed must be a whole number from 0 to 18446744073709551615 (got '"
                << seed << "')\n";
            return 2;
        }
    }
    // Escapes are written only to a terminal, so redirected output stays plain text. The two
    // streams are tested separately: with stdout sent to a file, the log loses its colours while
    // the progress line on stderr remains.
    options.colour = isatty(STDOUT_FILENO) != 0;
    options.progress = !options.quiet && isatty(STDERR_FILENO) != 0;
    return Run(options, out, err).exitCode;
}

// Exit code 2 stands for a missing or empty content folder. A project file that can't be used
// throws inside the body and gives 1 through Reporting.
int ListScenes(std::ostream& out, std::ostream& err) {
    if (const std::string why = ContentFolderProblem(); !why.empty()) {
        err << "vexa: " << why << '\n';
        return 2;
    }
    const std::string reading = (engine::Content::DefaultFolder() / "project.json").string();
    return Reporting(err, reading, [&] {
        const auto names = SceneNames();
        if (names.empty()) {
            err << "vexa: the content folder '" << engine::Content::DefaultFolder().string()
                << "' has no scenes in its scenes/ folder\n";
            return 2;
        }
        for (const auto& name : names) out << name << '\n';
        return 0;
    });
}

// "enum Vexa::HoldType {HoldDown 0, Toggle 1, Inherit 2}": an enumeration's values with the
// numbers data may write instead.
std::string EnumLine(const engine::EnumRegistry::Listed& listed) {
    std::string line = "enum " + listed.name + " {";
    for (std::size_t i = 0; i < listed.values->size(); ++i) {
        const auto& [value, number] = (*listed.values)[i];
        // The comma goes before each value but the first, so an enumeration without values ends as
        // an empty pair of braces.
        line += (i ? ", " : "") + value + " " + std::to_string(number);
    }
    return line + "}\n";
}

// Every type and enumeration, or one with what it inherits; an unknown or ambiguous name is a
// bad argument.
int ListTypes(const std::string& name, std::ostream& out, std::ostream& err) {
    // The lookup goes from types to enumerations, and a type found by the registry ends it. Names
    // that match more than once are gathered in candidates, so the error can offer the qualified
    // ones to choose from.
    const engine::TypeRegistry& registry = engine::TypeRegistry::Get();
    const std::vector<engine::EnumRegistry::Listed> enums = engine::EnumRegistry::Get().All();
    if (name.empty()) {
        out << registry.Listing();
        for (const auto& listed : enums) out << EnumLine(listed);
        return 0;
    }
    if (const engine::TypeInfo* info = registry.Find(name)) {
        return (out << registry.Describe(*info), 0);
    }
    std::string candidates;
    const engine::EnumRegistry::Listed* onlyEnum = nullptr;
    for (const auto& listed : enums) {
        // Accepts the full name or the part after the qualifiers, so HoldType finds
        // Vexa::HoldType.
        if (listed.name != name && engine::detail::UnqualifiedName(listed.name) != name) continue;
        candidates += (candidates.empty() ? "" : " or ") + listed.name;
        onlyEnum = &listed;
    }
    // Equal only when a single enumeration matched: a second match would have added " or " and
    // another name to candidates. The pointer stays valid because enums isn't changed after the
    // loop.
    if (onlyEnum && candidates == onlyEnum->name) return (out << EnumLine(*onlyEnum), 0);
    // Reached when the registry gave no type for the name. Types that share it as their short name
    // are added under their qualified names.
    for (const auto& info : registry.All()) {
        if (info->name == name)
            candidates += (candidates.empty() ? "" : " or ") + info->qualifiedName;
    }
    if (!candidates.empty()) {
        err << "vexa: the type name \"" << name << "\" is ambiguous: write " << candidates << '\n';
    } else {
        err << "vexa: unknown type \"" << name << "\"; `vexa types` lists them all\n";
    }
    return 2;
}

}  // namespace

// The parser writes into the local variables below through references, so they have to stay alive
// until the parse and the chosen command are done. The outer Reporting also covers whatever the
// commands themselves let through.
int Main(int argc, char** argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"vexa: runs Vexa scenes on the headless engine"};
    app.require_subcommand(1);

    // Numbers are taken as text and checked here: the parser's own conversions accept
    // infinities and overflow silently.
    RunOptions options;
    // Still empty after the parse when an option is absent, which is how RunCommand tells that the
    // default applies.
    std::string rate, seconds, frames, seed;
    auto* run = app.add_subcommand("run", "Run a scene headless and print its log");
    run->add_option("SCENE", options.scene,
                    "A content scene's name or a scene file's path (default: the project's "
                    "default scene)");
    // The help text takes its limits from the same range constants as the checks, so changing a
    // constant changes both.
    auto* secondsOption = run->add_option(
        "--seconds", seconds,
        "Seconds of simulated time to run, " + Describe(kSecondsRange) + " (default 10)");
    auto* framesOption =
        run->add_option("--frames", frames, "Frames to run, " + Describe(kFramesRange));
    // Needed because a frame count would otherwise silently win over the duration.
    secondsOption->excludes(framesOption);
    framesOption->excludes(secondsOption);
    run->add_option("--rate", rate, "Frames per second, " + Describe(kRateRange) + " (default 72)");
    auto* settingsOption = run->add_option(
        "--settings", options.settingsFile,
        "The stored-settings file (default: the per-user one); it must be writable");
    // The parser refuses the pair with --settings here; CheckOptions repeats the rule for callers
    // that fill in RunOptions themselves.
    run->add_flag("--no-save", options.noSave,
                  "Start from no stored settings and save none, so runs repeat whatever ran "
                  "before")
        ->excludes(settingsOption);
    run->add_option("--seed", seed, "Seed of the world's random numbers (default 0)");
    // A missing script is bad data like a broken one (exit 1), so the file isn't checked here.
    run->add_option("--input", options.inputFile, "An input script to play");
    run->add_flag("--quiet", options.quiet, "Print errors only");
    run->add_flag("--loop", options.loop,
                  "Load the scene again whenever the run lands in another one (the arena's "
                  "victory or game-over scene), until the run's time is up");
    run->add_flag("--state", options.state,
                  "Print the world's final state, the text the state hash is made from: every "
                  "object's path, active flag and local pose, every body's velocities, the "
                  "stored settings, the random numbers");
    run->add_flag("--timestamps", options.timestamps,
                  "Start each log line with the frame and the time it was written at");
    run->add_flag("--state-hash", options.stateHash,
                  "Print a hash of the world's final state (objects, bodies, stored settings, "
                  "random numbers) last");

    auto* scenes = app.add_subcommand("scenes", "List the content scenes");
    auto* types = app.add_subcommand(
        "types",
        "List the registered types with their fields (default, unit, range, meaning) and "
        "operations");
    std::string typeName;
    types->add_option("NAME", typeName,
                      "One type, with the fields it inherits (a short or qualified name)");

    app.footer(
        "Exit codes: 0 done, 1 bad data or a failed run (a settings save included), 2 bad "
        "arguments, an unknown scene, a missing content folder ($VEXA_CONTENT), an input script "
        "for another scene or a settings file that can't be read or written.");

    // Left empty, so errors caught at this level carry no prefix. Run and ListScenes have their
    // own Reporting call with a more exact text.
    const std::string reading;
    return Reporting(err, reading, [&] {
        // Parse errors are standard exceptions too. Without this inner handler they would reach
        // Reporting, which would turn even a request for help into exit code 1.
        try {
            app.parse(argc, argv);
        } catch (const CLI::ParseError& e) {
            // --help is a success; every other parse error is a bad argument.
            return app.exit(e, out, err) == 0 ? 0 : 2;
        }
        if (scenes->parsed()) return ListScenes(out, err);
        if (types->parsed()) return ListTypes(typeName, out, err);
        if (run->parsed()) return RunCommand(options, rate, seconds, frames, seed, out, err);
        return 2;
    });
}

int Main(int argc, char** argv) {
    return Main(argc, argv, std::cout, std::cerr);
}

}  // namespace vexa_app
