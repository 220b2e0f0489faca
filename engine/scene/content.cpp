/*
 * Finds and loads a world's content from an ordered list of folders. Scene files are looked up on
 * disk at each call, templates are built on first request and cached, and assets are indexed
 * together by the first lookup. SetFolders also applies the main folder's project.json to the
 * world and keeps its tags and default scene for later queries. Loading is re-entrant: building a
 * template or reading an asset can ask for further templates and assets, so the list of templates
 * under construction and the indexed flag are both updated before the work they cover begins.
 */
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
#include "vexa_content_dir.h"

namespace engine {

namespace fs = std::filesystem;

fs::path Content::DefaultFolder() {
    // A variable that is set but empty counts as unset, so it can't turn into an empty path.
    if (const char* env = std::getenv("VEXA_CONTENT"); env && *env) return fs::path(env);
#ifdef VEXA_CONTENT_DIR
    return fs::path(VEXA_CONTENT_DIR);
#else
    return fs::path("content");
#endif
}

Content::Content(World& world) : WorldSystem(world) {
    // Reads project.json at once, so a file that fails its checks throws out of the constructor.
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
    // A layer's number with a mask in which bit j stands for layer j.
    std::vector<std::pair<int, std::uint32_t>> layersMet;  // the matrix by number, once checked
    std::vector<std::string> tags;        // the tags objects may carry besides the built-in ones
    std::optional<float> fixedDeltaTime;  // seconds per physics step; the engine's own when absent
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
        // Checked before std::stoi, which would throw its own exception for "x" and read "8a" as
        // 8. "32" passes the digit test and fails the range.
        const bool number =
            !key.empty() && key.size() <= 2 && std::all_of(key.begin(), key.end(), [](char c) {
                // std::isdigit is undefined for negative values, which a plain char can hold for
                // bytes beyond ASCII.
                return std::isdigit(static_cast<unsigned char>(c));
            });
        if (!number || std::stoi(key) > 31)
            reader.FailAt("layers." + key, "expected a layer number from 0 to 31");
    }
    // Written as a negated range so that a NaN, which fails both comparisons, is refused too. The
    // limits themselves are allowed.
    if (project.fixedDeltaTime && !(*project.fixedDeltaTime >= Time::kMinFixedDeltaTime &&
                                    *project.fixedDeltaTime <= TimeState{}.maximumDeltaTime))
        reader.FailAt("fixedDeltaTime",
                      "expected the seconds of one physics step, from 0.0001 to 1/3 (a frame's "
                      "longest step)");
    // The layers by number as this project names them, for the matrix's names.
    std::array<std::string, 32> names;
    // A project's name overwrites the default one, so the matrix can refer to a renamed layer by
    // its new name alone.
    for (int i = 0; i < 32; ++i) names[static_cast<std::size_t>(i)] = LayerMask::DefaultName(i);
    for (const auto& [key, name] : project.layers)
        names[static_cast<std::size_t>(std::stoi(key))] = name;
    // Gives -1 for an unknown name. An empty name is refused outright, since a slot may itself
    // hold empty text, and of two layers with the same name the lower number is found.
    auto layerOf = [&names](const std::string& name) {
        const auto it = std::find(names.begin(), names.end(), name);
        return name.empty() || it == names.end() ? -1 : static_cast<int>(it - names.begin());
    };
    for (const auto& [name, met] : project.collisionMatrix) {
        const int layer = layerOf(name);
        if (layer < 0) reader.FailAt("collisionMatrix." + name, "unknown layer \"" + name + "\"");
        // Naming layers 0 and 8 gives (1u << 0) | (1u << 8) = 0x101. An empty list leaves 0, a
        // layer that meets nothing.
        std::uint32_t meets = 0;
        for (std::size_t i = 0; i < met.size(); ++i) {
            const int other = layerOf(met[i]);
            if (other < 0)
                reader.FailAt("collisionMatrix." + name + "[" + std::to_string(i) + "]",
                              "unknown layer \"" + met[i] + "\"");
            // The unsigned 1 keeps the shift defined for layer 31. A layer listed twice just sets
            // its bit again.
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

// ReadRecord finds the fields through this registration and refuses other keys, so a new project
// setting needs both a member above and an entry here.
VEXA_RECORD(ProjectFile) {
    type.Field("defaultScene", &ProjectFile::defaultScene)
        .Doc("", "the scene played when none is named")
        .Field("layers", &ProjectFile::layers)
        .Doc("", "layer names by number")
        .Field("collisionMatrix", &ProjectFile::collisionMatrix)
        .Doc("", "by layer name, the only layers it meets")
        .Field("tags", &ProjectFile::tags)
        .Doc("", "the tags objects may have")
        .Field("fixedDeltaTime", &ProjectFile::fixedDeltaTime)
        .Doc("s", "the physics step; the engine's own when left out");
}

// The tags and default scene are cleared before project.json is read, so a main folder without one
// leaves none behind from the project before.
void Content::SetFolders(std::vector<fs::path> folders) {
    folders_ = std::move(folders);
    indexed_ = false;
    tags_.clear();
    defaultScene_.clear();
    // Layer names and the collision matrix are the project's: they come from the main folder's
    // project.json.
    LayerMatrix::Reset(world());
    // ReadProject checks the whole file before anything of it is applied: a bad one throws with no
    // layer renamed, though the folders are already replaced and the matrix reset.
    if (auto project = ReadProject(folders_)) {
        // ReadProject let through only one or two digits up to 31, so std::stoi can't fail. "08"
        // and "8" are separate keys for layer 8; "08" sorts first, so the name under "8" wins.
        for (const auto& [key, name] : project->layers)
            LayerMask::SetLayerName(world(), std::stoi(key), name);
        // A pair left out by either side's entry stays out: a pair meets only where both let it.
        for (const auto& [layer, meets] : project->layersMet) {
            // Pairs are only ever switched off here, so the order of entries doesn't matter. If
            // layer 8 lists 0 but layer 0 has an entry without 8, the pass for 0 parts them and
            // the pass for 8 doesn't join them again.
            for (int j = 0; j < 32; ++j) {
                if (!((meets >> j) & 1u)) LayerMatrix::SetLayersMeet(world(), layer, j, false);
            }
        }
        tags_ = std::move(project->tags);
        // The project's step stands in for the engine's default (or for the step an earlier
        // project set); a step set by hand (a test, a program of its own) is kept.
        TimeState& clock = world().Clock();
        // Suppose one project set 0.01 and the next asks for 0.005: the clock still equals
        // projectStep_, so it changes. Had code set 0.004 in between, neither test would hold and
        // 0.004 would stay. A step set by hand to exactly the default can't be told from an
        // untouched one.
        const bool unset = clock.fixedDeltaTime == TimeState{}.fixedDeltaTime ||
                           (projectStep_ && clock.fixedDeltaTime == *projectStep_);
        if (project->fixedDeltaTime && unset) {
            clock.fixedDeltaTime = *project->fixedDeltaTime;
            projectStep_ = project->fixedDeltaTime;
        }
        defaultScene_ = std::move(project->defaultScene);
    }
}

// Matching is exact, including case. ReadProject refuses empty tags, so once a project lists any,
// an empty tag is unknown.
bool Content::KnowsTag(std::string_view tag) const {
    static constexpr std::string_view kBuiltIn[] = {
        "Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player", "GameController"};
    if (tags_.empty()) return true;
    for (std::string_view known : kBuiltIn) {
        if (known == tag) return true;
    }
    return std::find(tags_.begin(), tags_.end(), tag) != tags_.end();
}

// The new folder is searched last, and its project.json isn't read. Paths are compared as written,
// so "content" and "./content" count as two folders.
void Content::AddFolder(fs::path folder) {
    if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end())
        folders_.push_back(std::move(folder));
    indexed_ = false;
}

namespace {

// A folder that is there but can't be searched or listed hides what it holds: that is an error
// naming it, where a folder that isn't there at all is simply empty.
bool NotThere(const std::error_code& ec) {
    // Also true when there was no error, so callers can ask right after a call that may have
    // succeeded.
    return !ec || ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
}

[[noreturn]] void Unreadable(const fs::path& folder, const std::error_code& ec) {
    throw DataError(folder.string() + ": the folder can't be read (" + ec.message() + ")");
}

}  // namespace

// The first folder that has the file wins. A slash is allowed, so "levels/one" finds
// scenes/levels/one.json, although SceneNames lists only files directly in scenes/. Any ".." in
// the name, even within a word, gives no scene.
std::optional<fs::path> Content::FindScene(std::string_view name) const {
    if (name.empty() || name.find("..") != std::string_view::npos) return std::nullopt;
    std::error_code ec;
    for (const auto& folder : folders_) {
        fs::path file = folder / "scenes" / (std::string(name) + ".json");
        if (fs::is_regular_file(file, ec)) return file;
        // Stops the search here; going on could return a later folder's scene of the same name in
        // place of the one that can't be reached.
        if (!NotThere(ec)) Unreadable(folder / "scenes", ec);
    }
    return std::nullopt;
}

std::vector<std::string> Content::SceneNames() const {
    // The set both sorts the names and merges a scene that several folders have.
    std::set<std::string> names;
    for (const auto& folder : folders_) {
        const fs::path scenes = folder / "scenes";
        std::error_code ec;
        for (fs::directory_iterator it(scenes, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->path().extension() == ".json") names.insert(it->path().stem().string());
        }
        // An error ends the loop just as the last entry does, so it has to be looked for
        // afterwards; otherwise a half-listed folder would pass for a complete one.
        if (!NotThere(ec)) Unreadable(scenes, ec);
    }
    return {names.begin(), names.end()};
}

// The project's name is returned without checking that such a scene exists. The result is empty
// when the project names none and no folder has a scene.
std::string Content::DefaultScene() const {
    if (!defaultScene_.empty()) return defaultScene_;
    const auto names = SceneNames();
    return names.empty() ? std::string() : names.front();
}

namespace {

// "A -> B -> A"; a long chain keeps its two ends.
template <class It>
std::string Chain(It begin, It end, const std::string& last) {
    std::vector<std::string> names;
    for (It it = begin; it != end; ++it) names.push_back(it->name);
    names.push_back(last);
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Above eight names the first three and last four stay. With ten, names 0 to 2 are
        // written, then "(3 more)"; i becomes 5 and the loop's increment moves it to 6, so 6 to 9
        // follow.
        if (names.size() > 8 && i == 3) {
            text += " -> (" + std::to_string(names.size() - 7) + " more)";
            i = names.size() - 5;
            continue;
        }
        text += (i ? " -> " : "") + names[i];
    }
    return text;
}

}  // namespace

GameObject* Content::FindTemplate(std::string_view name) {
    const std::string key(name);
    if (auto it = templates_.find(key); it != templates_.end()) {
        if (it->second.prototype->Alive()) return it->second.prototype;
        // The prototype was destroyed after loading: its share leaves the total along with the
        // cache entry, and the template is built again below.
        templateObjects_ -= it->second.objects;
        templates_.erase(it);
    }
    if (name.empty() || name.find("..") != std::string_view::npos ||
        name.find('/') != std::string_view::npos)
        return nullptr;
    // A template met again while it is being built would be built for ever. The file that names
    // it is the one being read.
    const auto again = std::find_if(loading_.begin(), loading_.end(),
                                    [&key](const Loading& l) { return l.name == key; });
    if (again != loading_.end()) {
        const std::string& file = loading_.back().file;
        if (again + 1 == loading_.end())
            throw DataError(file + ": template '" + key + "' includes itself");
        // The chain starts at the repeated template, not at the outermost one: while X, A and B
        // are being built, asking for A reports "A -> B -> A" without X.
        throw DataError(file + ": templates include each other in a loop: " +
                        Chain(again, loading_.end(), key));
    }
    std::error_code ec;
    for (const auto& folder : folders_) {
        const fs::path file = folder / "templates" / (key + ".json");
        if (!fs::is_regular_file(file, ec)) continue;
        // Each template loading another is a few frames of stack deeper.
        if (loading_.size() >= kMaxTemplateNesting) {
            throw DataError(loading_.back().file + ": templates load other templates more than " +
                            std::to_string(kMaxTemplateNesting) +
                            " deep: " + Chain(loading_.begin(), loading_.end(), key));
        }
        loading_.push_back({key, file.string()});
        // Takes the entry off the list on a throw as well. A name left behind would make the next
        // request for that template look like a loop. It refers to the vector, not to the element,
        // because nested loads may reallocate it.
        struct Done {
            std::vector<Loading>& loading;
            ~Done() { loading.pop_back(); }
        } done{loading_};
        // May call FindTemplate for other templates, which adds to templates_. The entry for this
        // one is therefore made only after the build succeeds.
        GameObject* prototype = BuildTemplate(world(), ReadJsonFile(file), file.string(), key);
        const std::size_t objects = detail::MeasureBranch(*prototype).objects;
        // The count is kept with the prototype so that exactly the same amount can be taken off if
        // the template is dropped.
        templates_[key] = {prototype, objects};
        templateObjects_ += objects;
        return prototype;
    }
    return nullptr;
}

std::string Content::TemplateSearch(std::string_view name) const {
    std::string places;
    for (const auto& folder : folders_)
        places += (places.empty() ? "" : ", ") + (folder / "templates").string();
    return "looked for " + std::string(name) + ".json in " +
           (places.empty() ? "no folder" : places);
}

void Content::IndexAssets() {
    if (indexed_) return;
    // Set before the work, because reading an asset can resolve a reference through FindAsset,
    // which calls this method again; that inner call has to return at once and use the entries
    // made so far.
    indexed_ = true;
    // Every entry is made first and read second, so an asset may refer to any other by name
    // whatever the order of files. A bad file takes back everything this pass added.
    struct Pending {
        Asset* asset;
        const AssetKindInfo* kind;
        // Points into documents, which has to stay in place until the second pass is over.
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
            if (!fs::is_directory(root, ec)) {
                if (!NotThere(ec)) Unreadable(root, ec);
                continue;
            }
            std::vector<fs::path> found;
            fs::path at = root;  // the entry the walk stands on: a folder it fails to enter
            for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end;
                 it.increment(ec)) {
                at = it->path();
                std::error_code kind;
                const bool file = it->is_regular_file(kind);
                // An entry that has vanished, or a link to nothing, is passed over; any other
                // error ends the pass.
                if (!NotThere(kind))
                    throw DataError(at.string() + ": can't be read (" + kind.message() + ")");
                if (file && at.extension() == ".json") found.push_back(at);
            }
            if (ec) {
                std::error_code kind;
                // The walk failed either on entering the folder it stands on or on reading further
                // after a file. In the second case the folder to name is the file's parent.
                Unreadable(at == root || fs::is_directory(at, kind) ? at : at.parent_path(), ec);
            }
            // Directory listings come in no specified order. Sorting makes the first bad file
            // reported the same one each time, while the folders keep their own order.
            std::sort(found.begin(), found.end());
            for (auto& file : found) {
                const fs::path relative = file.lexically_relative(root);
                // sounds/ui/click.json has three parts and gives "sounds"; physics.json, directly
                // under assets/, has one and gives an empty kind folder.
                std::string kindFolder = std::distance(relative.begin(), relative.end()) > 1
                                             ? relative.begin()->string()
                                             : std::string();
                files.emplace_back(std::move(file), std::move(kindFolder));
            }
        }
        // Reserved in full because pending entries keep pointers into these documents, and a lone
        // asset's entry is the vector's element itself. Growing the vector would move it and leave
        // the pointer dangling.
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
                // The document is itself the asset. One that isn't an object is refused in the
                // loop below.
                entries.push_back(&data);
            }
            for (std::size_t i = 0; i < entries.size(); ++i) {
                const nlohmann::json& a = *entries[i];
                // Until the name is known, messages count the asset by its place in the file, from
                // 1.
                reader.SetEntry("asset " + std::to_string(i + 1));
                if (!a.is_object()) detail::FailKind(reader, a, "an asset object");
                std::string name = file.stem().string();
                if (auto it = a.find("name"); it != a.end()) {
                    name = reader.Read<std::string>(*it, "name");
                } else if (entries.size() > 1) {
                    // A list of one may go without and take the file's name; with more, unnamed
                    // assets would all share it.
                    reader.Fail("every asset of a list needs a \"name\"");
                }
                reader.SetEntry("asset '" + name + "'");
                const AssetKindInfo* kind = AssetKinds::Get().FindByFolder(kindFolder);
                // A "type" decides over the folder, so a file may hold a kind other than its
                // folder's. The folder's kind serves only when "type" is absent.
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
                // Named first, since AddAsset files the asset under the name it has at that
                // moment.
                asset->SetName(name);
                pending.push_back({AddAsset(std::move(asset)), kind, &a, file.string()});
            }
        }
        for (const Pending& p : pending) {
            // This reader gets the Content, so references by name can be resolved; the first
            // pass's readers had none and took only names and types.
            DataReader reader(p.file, this);
            reader.SetEntry("asset '" + p.asset->Name() + "'");
            p.kind->read(*p.asset, *p.entry, reader);
        }
    } catch (...) {
        // The name index holds plain pointers, so its entries go before the assets they point to.
        // Matching by pointer spares an older asset that shares the name.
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
        // The next lookup tries again and reports the error anew, instead of searching an index
        // that lacks the files' assets.
        indexed_ = false;
        throw;
    }
}

// The asset must not be null. Names may repeat, and the returned pointer stays valid as the list
// grows, since the list moves only the owning pointers.
Asset* Content::AddAsset(std::unique_ptr<Asset> asset) {
    Asset* raw = asset.get();
    assetsByName_.emplace(raw->Name(), raw);
    assets_.push_back(std::move(asset));
    return raw;
}

// May throw for a bad asset file that has nothing to do with this name, as the first lookup reads
// them all. The type must match exactly: asking for a base class doesn't find a derived asset,
// except that Asset itself accepts any.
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
