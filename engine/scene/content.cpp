#include "engine/scene/content.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

#include "engine/core/debug.h"
#include "engine/core/layers.h"
#include "engine/scene/asset_kind.h"
#include "engine/scene/assets.h"
#include "engine/scene/data_reader.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/type_registry.h"

namespace engine {

namespace fs = std::filesystem;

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

namespace {

// project.json: {"defaultScene": "SceneDemo", "layers": {"8": "Grabbable"},
//                "collisionMatrix": {"Grabbable": ["Default", "Grabbable"]}}
struct ProjectFile {
    std::string defaultScene;
    std::map<std::string, std::string, std::less<>> layers;  // by layer number 0-31
    // By layer name: the only layers it meets. A layer without an entry meets every layer
    // whose own entry does not leave it out.
    std::map<std::string, std::vector<std::string>, std::less<>> collisionMatrix;
    std::vector<std::pair<int, std::uint32_t>> layersMet;  // the matrix by number, once checked
    std::vector<std::string> tags;  // the tags objects may carry besides the built-in ones
};

// The main folder's project.json, checked whole; absent when there is none.
std::optional<ProjectFile> ReadProject(const std::vector<fs::path>& folders) {
    if (folders.empty()) return std::nullopt;
    const fs::path file = folders.front() / "project.json";
    std::error_code ec;
    if (!fs::exists(file, ec)) return std::nullopt;
    const nlohmann::json data = ReadJsonFile(file);
    DataReader reader(file.string());
    ProjectFile project;
    reader.ReadRecord(project, data);
    for (const auto& [key, name] : project.layers) {
        const bool number =
            !key.empty() && key.size() <= 2 && std::all_of(key.begin(), key.end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c));
            });
        if (!number || std::stoi(key) > 31)
            reader.FailAt("layers." + key, "expected a layer number from 0 to 31");
    }
    // The layers by number as this project names them, for the matrix's names.
    std::array<std::string, 32> names;
    for (int i = 0; i < 32; ++i) names[static_cast<std::size_t>(i)] = LayerMask::DefaultName(i);
    for (const auto& [key, name] : project.layers)
        names[static_cast<std::size_t>(std::stoi(key))] = name;
    auto layerOf = [&names](const std::string& name) {
        const auto it = std::find(names.begin(), names.end(), name);
        return name.empty() || it == names.end() ? -1 : static_cast<int>(it - names.begin());
    };
    for (const auto& [name, met] : project.collisionMatrix) {
        const int layer = layerOf(name);
        if (layer < 0) reader.FailAt("collisionMatrix." + name, "unknown layer \"" + name + "\"");
        std::uint32_t meets = 0;
        for (std::size_t i = 0; i < met.size(); ++i) {
            const int other = layerOf(met[i]);
            if (other < 0)
                reader.FailAt("collisionMatrix." + name + "[" + std::to_string(i) + "]",
                              "unknown layer \"" + met[i] + "\"");
            meets |= 1u << other;
        }
        project.layersMet.emplace_back(layer, meets);
    }
    for (std::size_t i = 0; i < project.tags.size(); ++i) {
        if (project.tags[i].empty())
            reader.FailAt("tags[" + std::to_string(i) + "]", "expected a tag name");
    }
    return project;
}

}  // namespace

VEXA_RECORD(ProjectFile) {
    type.Field("defaultScene", &ProjectFile::defaultScene)
        .Field("layers", &ProjectFile::layers)
        .Field("collisionMatrix", &ProjectFile::collisionMatrix)
        .Field("tags", &ProjectFile::tags);
}

void Content::SetFolders(std::vector<fs::path> folders) {
    folders_ = std::move(folders);
    indexed_ = false;
    tags_.clear();
    defaultScene_.clear();
    // Layer names and the collision matrix are the project's: they come from the main folder's
    // project.json.
    LayerMatrix::Reset(world());
    if (auto project = ReadProject(folders_)) {
        for (const auto& [key, name] : project->layers)
            LayerMask::SetLayerName(world(), std::stoi(key), name);
        // A pair left out by either side's entry stays out: a pair meets only where both let it.
        for (const auto& [layer, meets] : project->layersMet) {
            for (int j = 0; j < 32; ++j) {
                if (!((meets >> j) & 1u)) LayerMatrix::SetLayersMeet(world(), layer, j, false);
            }
        }
        tags_ = std::move(project->tags);
        defaultScene_ = std::move(project->defaultScene);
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
    if (!defaultScene_.empty()) return defaultScene_;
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
    // Every entry is made first and read second, so an asset may refer to any other by name
    // whatever the order of files. A bad file takes back everything this pass added.
    struct Pending {
        Asset* asset;
        const AssetKindInfo* kind;
        const nlohmann::json* entry;
        std::string file;
    };
    std::vector<nlohmann::json> documents;
    std::vector<Pending> pending;
    const std::size_t before = assets_.size();
    try {
        std::error_code ec;
        std::vector<std::pair<fs::path, std::string>> files;  // file, its kind folder
        for (const auto& folder : folders_) {
            const fs::path root = folder / "assets";
            if (!fs::is_directory(root, ec)) continue;
            std::vector<fs::path> found;
            for (const auto& entry : fs::recursive_directory_iterator(root, ec)) {
                if (entry.is_regular_file() && entry.path().extension() == ".json")
                    found.push_back(entry.path());
            }
            std::sort(found.begin(), found.end());
            for (auto& file : found) {
                const fs::path relative = file.lexically_relative(root);
                std::string kindFolder = std::distance(relative.begin(), relative.end()) > 1
                                             ? relative.begin()->string()
                                             : std::string();
                files.emplace_back(std::move(file), std::move(kindFolder));
            }
        }
        documents.reserve(files.size());
        for (const auto& [file, kindFolder] : files) {
            const nlohmann::json& data = documents.emplace_back(ReadJsonFile(file));
            DataReader reader(file.string());
            std::vector<const nlohmann::json*> entries;
            if (data.is_object() && data.contains("assets")) {
                if (data.size() != 1) reader.Fail("a list of assets holds only \"assets\"");
                if (!data["assets"].is_array()) reader.FailAt("assets", "expected a list");
                for (const auto& a : data["assets"]) entries.push_back(&a);
            } else {
                entries.push_back(&data);
            }
            for (std::size_t i = 0; i < entries.size(); ++i) {
                const nlohmann::json& a = *entries[i];
                reader.SetEntry("asset " + std::to_string(i + 1));
                if (!a.is_object()) detail::FailKind(reader, a, "an asset object");
                std::string name = file.stem().string();
                if (auto it = a.find("name"); it != a.end()) {
                    name = reader.Read<std::string>(*it, "name");
                } else if (entries.size() > 1) {
                    reader.Fail("every asset of a list needs a \"name\"");
                }
                reader.SetEntry("asset '" + name + "'");
                const AssetKindInfo* kind = AssetKinds::Get().FindByFolder(kindFolder);
                if (auto it = a.find("type"); it != a.end()) {
                    const std::string type = reader.Read<std::string>(*it, "type");
                    kind = AssetKinds::Get().Find(type);
                    if (!kind)
                        reader.FailAt("type", "unknown asset kind \"" + type +
                                                  "\" (one of: " + AssetKinds::Get().Names() + ")");
                } else if (!kind) {
                    reader.Fail("missing \"type\"");
                }
                std::unique_ptr<Asset> asset = kind->create();
                asset->SetName(name);
                pending.push_back({AddAsset(std::move(asset)), kind, &a, file.string()});
            }
        }
        for (const Pending& p : pending) {
            DataReader reader(p.file, this);
            reader.SetEntry("asset '" + p.asset->Name() + "'");
            p.kind->read(*p.asset, *p.entry, reader);
        }
    } catch (...) {
        for (std::size_t i = before; i < assets_.size(); ++i) {
            auto [begin, end] = assetsByName_.equal_range(assets_[i]->Name());
            for (auto it = begin; it != end; ++it) {
                if (it->second == assets_[i].get()) {
                    assetsByName_.erase(it);
                    break;
                }
            }
        }
        assets_.resize(before);
        indexed_ = false;
        throw;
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
    return nullptr;
}

}  // namespace engine
