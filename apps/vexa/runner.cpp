#include "apps/vexa/runner.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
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

std::string AnsiFor(const std::string& colour) {
    if (auto it = AnsiColours().find(colour); it != AnsiColours().end()) return it->second;
    const bool hex = colour.size() >= 7 && colour[0] == '#' &&
                     std::all_of(colour.begin() + 1, colour.begin() + 7, [](char c) {
                         return std::isxdigit(static_cast<unsigned char>(c));
                     });
    if (hex) {
        const int r = std::stoi(colour.substr(1, 2), nullptr, 16);
        const int g = std::stoi(colour.substr(3, 2), nullptr, 16);
        const int b = std::stoi(colour.substr(5, 2), nullptr, 16);
        return "38;2;" + std::to_string(r) + ";" + std::to_string(g) + ";" + std::to_string(b);
    }
    return "0";
}

}  // namespace

std::string RenderRichText(const std::string& message, bool colour) {
    if (!colour) return engine::Debug::StripRichText(message);
    std::string text;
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

std::vector<std::string> SceneNames() {
    engine::World world;
    return engine::Content::Of(world).SceneNames();
}

RunResult Run(const RunOptions& options, std::ostream& out, std::ostream& err) {
    RunResult result;
    if (!(options.rate > 0.0f)) {
        err << "vexa: --rate must be above 0\n";
        result.exitCode = 2;
        return result;
    }
    const std::filesystem::path settingsFile = options.settingsFile.empty()
                                                   ? engine::SettingsStore::DefaultFile()
                                                   : std::filesystem::path(options.settingsFile);

    engine::World world(options.seed);
    world.MakeCurrent();
    engine::Content::Of(world);  // reads the project's layer names before anything loads
    const engine::SubscriptionId sink = engine::Debug::AddSink([&](const engine::LogEntry& e) {
        if (options.quiet && e.type != engine::LogType::Error &&
            e.type != engine::LogType::Exception)
            return;
        const char* prefix = "";
        if (e.type == engine::LogType::Warning) prefix = "Warning: ";
        if (e.type == engine::LogType::Error || e.type == engine::LogType::Exception ||
            e.type == engine::LogType::Assert)
            prefix = "Error: ";
        out << prefix << RenderRichText(e.message, options.colour) << '\n';
    });
    struct SinkGuard {
        engine::SubscriptionId id;
        ~SinkGuard() { engine::Debug::RemoveSink(id); }
    } guard{sink};

    auto store = std::make_shared<engine::SettingsStore>(settingsFile);
    engine::SettingsStore::SetCurrent(store);
    struct StoreGuard {
        ~StoreGuard() {
            engine::SettingsStore::SetCurrent(std::make_shared<engine::SettingsStore>());
        }
    } storeGuard;

    // The runner follows scene loads; it says so, the game itself logs none.
    engine::SceneManager::Of(world).SceneLoaded().Subscribe(
        [&](const engine::Scene& loaded, engine::LoadSceneMode mode) {
            if (options.quiet) return;
            out << "== scene " << loaded.name
                << (mode == engine::LoadSceneMode::Additive ? " (additive)" : "") << " ==\n";
        });

    std::string sceneName = options.scene;
    engine::Scene scene;
    try {
        if (sceneName.empty()) sceneName = engine::Content::Of(world).DefaultScene();
        if (!options.inputFile.empty()) engine::PlayInputScript(world, options.inputFile);
        scene = engine::SceneManager::Of(world).LoadNow(sceneName);
    } catch (const engine::DataError& e) {
        err << "vexa: " << e.what() << '\n';
        result.exitCode = 1;
        return result;
    }
    if (!scene.IsValid()) {
        err << "vexa: unknown scene '" << sceneName
            << "' (neither a content scene nor a scene file; `vexa scenes` lists the scenes)\n";
        result.exitCode = 2;
        return result;
    }

    const float dt = 1.0f / options.rate;
    const long long frames =
        options.frames ? *options.frames
                       : static_cast<long long>(
                             std::ceil(options.seconds.value_or(10.0f) * options.rate - 1e-4f));
    for (long long i = 0; i < frames && !world.QuitRequested(); ++i) {
        world.Step(dt);
        ++result.frames;
        if (options.progress && (i % 8 == 0 || i + 1 == frames)) {
            err << "\r\x1b[2K" << engine::SceneManager::GetActiveScene().name << "  frame "
                << result.frames << "/" << frames << "  " << std::fixed
                << engine::Format("{0:F2}", static_cast<double>(world.Clock().unscaledTime)) << " s"
                << std::flush;
        }
    }
    if (options.progress) err << "\r\x1b[2K" << std::flush;
    world.Quit();
    // Stored settings are kept when the application quits.
    if (!store->Save()) result.exitCode = 1;
    result.finalScene = engine::SceneManager::GetActiveScene().name;
    return result;
}

int Main(int argc, char** argv) {
    CLI::App app{"vexa: runs Vexa scenes on the headless engine"};
    app.require_subcommand(1);

    RunOptions options;
    auto* run = app.add_subcommand("run", "Run a scene headless and print its log");
    run->add_option("SCENE", options.scene,
                    "A content scene's name or a scene file's path (default: the project's "
                    "default scene)");
    auto* seconds = run->add_option("--seconds", options.seconds,
                                    "Seconds of simulated time to run (default 10)");
    auto* frames = run->add_option("--frames", options.frames, "Frames to run");
    seconds->excludes(frames);
    frames->excludes(seconds);
    run->add_option("--rate", options.rate, "Frames per second (default 72)")
        ->check(CLI::PositiveNumber);
    run->add_option("--settings", options.settingsFile,
                    "The stored-settings file (default: the per-user one)");
    run->add_option("--seed", options.seed, "Seed of the world's random numbers (default 0)");
    run->add_option("--input", options.inputFile, "An input script to play")
        ->check(CLI::ExistingFile);
    run->add_flag("--quiet", options.quiet, "Print errors only");

    app.add_subcommand("scenes", "List the content scenes");
    app.add_subcommand("types", "List the registered types with their fields and operations");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }

    if (app.got_subcommand("scenes")) {
        for (const auto& name : SceneNames()) std::cout << name << '\n';
        return 0;
    }
    if (app.got_subcommand("types")) return (std::cout << engine::TypeRegistry::Get().Listing(), 0);
    if (options.seconds && !(*options.seconds > 0.0f)) {
        std::cerr << "vexa: --seconds must be above 0\n";
        return 2;
    }
    if (options.frames && *options.frames < 0) {
        std::cerr << "vexa: --frames must not be negative\n";
        return 2;
    }
    options.colour = isatty(STDOUT_FILENO) != 0;
    options.progress = !options.quiet && isatty(STDERR_FILENO) != 0;
    return Run(options, std::cout, std::cerr).exitCode;
}

}  // namespace vexa_app
