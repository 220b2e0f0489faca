#include "engine/scene/content.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

#include "engine/core/debug.h"
#include "engine/core/layers.h"
#include "engine/scene/assets.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/type_registry.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::map<std::string, Content::AssetFactory>& Kinds() {
    static std::map<std::string, Content::AssetFactory> kinds;
    return kinds;
}

}  // namespace

nlohmann::json ReadJsonFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw DataError(file.string() + ": can't be read");
    try {
        return nlohmann::json::parse(in);
    } catch (const nlohmann::json::parse_error& e) {
        throw DataError(file.string() + ": not valid JSON (" + e.what() + ")");
    }
}

void Content::RegisterAssetKind(std::string kind, AssetFactory factory) {
    Kinds()[std::move(kind)] = std::move(factory);
}

fs::path Content::DefaultFolder() {
    if (const char* env = std::getenv("VEXA_CONTENT"); env && *env) return fs::path(env);
#ifdef VEXA_CONTENT_DIR
    return fs::path(VEXA_CONTENT_DIR);
#else
    return fs::path("content");
#endif
}

Content::Content(World& world) : WorldSystem(world) {
    SetFolders({DefaultFolder()});
}

Content::~Content() = default;

void Content::SetFolders(std::vector<fs::path> folders) {
    folders_ = std::move(folders);
    indexed_ = false;
    tags_.clear();
    // Layer names are the project's: they come from the main folder's project.json.
    if (folders_.empty()) return;
    const fs::path project = folders_.front() / "project.json";
    std::error_code ec;
    if (!fs::exists(project, ec)) return;
    const nlohmann::json data = ReadJsonFile(project);
    if (auto it = data.find("layers"); it != data.end() && it->is_object()) {
        for (const auto& [key, name] : it->items()) {
            int layer = -1;
            try {
                layer = std::stoi(key);
            } catch (...) {
            }
            if (layer < 0 || layer > 31 || !name.is_string())
                throw DataError(project.string() + ": \"layers\": \"" + key +
                                "\" must be a layer number 0-31 naming a string");
            LayerMask::SetLayerName(layer, name.get<std::string>());
        }
    }
    if (auto it = data.find("tags"); it != data.end()) {
        if (!it->is_array())
            throw DataError(project.string() + ": \"tags\" must be a list of names");
        for (const auto& tag : *it) {
            if (!tag.is_string() || tag.get<std::string>().empty())
                throw DataError(project.string() + ": \"tags\": " + tag.dump() +
                                " is not a tag name");
            tags_.push_back(tag.get<std::string>());
        }
    }
}

bool Content::KnowsTag(std::string_view tag) const {
    static constexpr std::string_view kBuiltIn[] = {
        "Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player", "GameController"};
    if (tags_.empty()) return true;
    for (std::string_view known : kBuiltIn) {
        if (known == tag) return true;
    }
    return std::find(tags_.begin(), tags_.end(), tag) != tags_.end();
}

void Content::AddFolder(fs::path folder) {
    if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end())
        folders_.push_back(std::move(folder));
    indexed_ = false;
}

std::optional<fs::path> Content::FindScene(std::string_view name) const {
    if (name.empty() || name.find("..") != std::string_view::npos) return std::nullopt;
    std::error_code ec;
    for (const auto& folder : folders_) {
        fs::path file = folder / "scenes" / (std::string(name) + ".json");
        if (fs::is_regular_file(file, ec)) return file;
    }
    return std::nullopt;
}

std::vector<std::string> Content::SceneNames() const {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& folder : folders_) {
        for (const auto& entry : fs::directory_iterator(folder / "scenes", ec)) {
            if (entry.path().extension() == ".json") names.insert(entry.path().stem().string());
        }
    }
    return {names.begin(), names.end()};
}

std::string Content::DefaultScene() const {
    std::error_code ec;
    if (!folders_.empty()) {
        const fs::path project = folders_.front() / "project.json";
        if (fs::exists(project, ec)) {
            const nlohmann::json data = ReadJsonFile(project);
            if (auto it = data.find("defaultScene"); it != data.end() && it->is_string())
                return it->get<std::string>();
        }
    }
    const auto names = SceneNames();
    return names.empty() ? std::string() : names.front();
}

GameObject* Content::FindTemplate(std::string_view name) {
    const std::string key(name);
    if (auto it = templates_.find(key); it != templates_.end()) {
        if (!it->second) throw DataError("template '" + key + "' includes itself");
        if (it->second->Alive()) return it->second;
        templates_.erase(it);
    }
    if (name.empty() || name.find("..") != std::string_view::npos ||
        name.find('/') != std::string_view::npos)
        return nullptr;
    std::error_code ec;
    for (const auto& folder : folders_) {
        const fs::path file = folder / "templates" / (key + ".json");
        if (!fs::is_regular_file(file, ec)) continue;
        // Mark it first, so a template that names itself fails instead of recursing forever.
        templates_[key] = nullptr;
        try {
            GameObject* prototype = BuildTemplate(world(), ReadJsonFile(file), file.string(), key);
            templates_[key] = prototype;
            return prototype;
        } catch (...) {
            templates_.erase(key);
            throw;
        }
    }
    return nullptr;
}

void Content::IndexAssets() {
    if (indexed_) return;
    indexed_ = true;
    std::error_code ec;
    for (const auto& folder : folders_) {
        const fs::path root = folder / "assets";
        if (!fs::is_directory(root, ec)) continue;
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(root, ec)) {
            if (entry.is_regular_file() && entry.path().extension() == ".json")
                files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            const nlohmann::json data = ReadJsonFile(file);
            std::vector<const nlohmann::json*> entries;
            if (data.is_object() && data.contains("assets")) {
                if (!data["assets"].is_array())
                    throw DataError(file.string() + ": \"assets\" must be a list");
                for (const auto& a : data["assets"]) entries.push_back(&a);
            } else {
                entries.push_back(&data);
            }
            for (const nlohmann::json* a : entries) {
                if (!a->is_object())
                    throw DataError(file.string() + ": an asset must be an object");
                std::string name = file.stem().string();
                if (auto it = a->find("name"); it != a->end()) {
                    if (!it->is_string())
                        throw DataError(file.string() + ": \"name\" must be a string");
                    name = it->get<std::string>();
                } else if (entries.size() > 1) {
                    throw DataError(file.string() + ": every asset of a list needs a \"name\"");
                }
                auto typeIt = a->find("type");
                if (typeIt == a->end() || !typeIt->is_string())
                    throw DataError(file.string() + ": asset '" + name + "': missing \"type\"");
                const std::string kind = typeIt->get<std::string>();
                std::unique_ptr<Asset> asset;
                if (auto k = Kinds().find(kind); k != Kinds().end()) {
                    asset = k->second(name, *a, file.string());
                } else {
                    asset = std::make_unique<JsonAsset>(name, kind, *a);
                }
                AddAsset(std::move(asset));
            }
        }
    }
}

Asset* Content::AddAsset(std::unique_ptr<Asset> asset) {
    Asset* raw = asset.get();
    assetsByName_.emplace(raw->Name(), raw);
    assets_.push_back(std::move(asset));
    return raw;
}

Asset* Content::FindAsset(std::string_view name, std::type_index wanted) {
    IndexAssets();
    auto [begin, end] = assetsByName_.equal_range(std::string(name));
    for (auto it = begin; it != end; ++it) {
        Asset* a = it->second;
        if (wanted == typeid(Asset) || std::type_index(typeid(*a)) == wanted) return a;
    }
    // A kind asked for by a base type (Asset subclasses of later modules).
    for (auto it = begin; it != end; ++it) {
        if (wanted == typeid(JsonAsset) && dynamic_cast<JsonAsset*>(it->second)) return it->second;
    }
    return nullptr;
}

}  // namespace engine
