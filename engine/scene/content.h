#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/scene/asset.h"

namespace engine {

// Where the world's designer data lives and what of it is loaded: scenes by name, templates (held
// as prototype objects, never awake) and assets, each loaded on first use.
//
// Layout of a content folder: scenes/NAME.json, templates/NAME.json, assets/**/*.json (one asset,
// or {"assets": [...]}), project.json (layer names, the default scene).
class Content final : public WorldSystem {
public:
    explicit Content(World& world);
    ~Content() override;
    static Content& Of(World& world) { return world.System<Content>(); }

    // Folders searched in order; the first is the main content folder. Defaults to $VEXA_CONTENT,
    // else the source tree's content/.
    void SetFolders(std::vector<std::filesystem::path> folders);
    void AddFolder(std::filesystem::path folder);
    const std::vector<std::filesystem::path>& Folders() const { return folders_; }
    static std::filesystem::path DefaultFolder();

    std::optional<std::filesystem::path> FindScene(std::string_view name) const;
    // Every content scene's name, sorted.
    std::vector<std::string> SceneNames() const;
    // The project's default scene ("defaultScene" in project.json), else the first scene.
    std::string DefaultScene() const;
    // Whether scene data may give an object this tag: a built-in tag ("Untagged", "MainCamera",
    // "Player", ...) or one of project.json's "tags". A project that lists no tags allows any.
    bool KnowsTag(std::string_view tag) const;

    // The template's prototype, loading it on first use; nullptr when there is no such template.
    // Throws DataError for a bad template file, for templates that include themselves (directly
    // or through others: the message names the chain), and for templates that load others more
    // than kMaxTemplateNesting deep.
    GameObject* FindTemplate(std::string_view name);
    // Where FindTemplate looks for `name`, for messages: "looked for NAME.json in A/templates,
    // B/templates".
    std::string TemplateSearch(std::string_view name) const;
    static constexpr std::size_t kMaxTemplateNesting = 100;
    // The objects the loaded templates' prototypes hold together. A template placed inside
    // another is held there by reference (one object for the copy's root), so this grows with
    // the templates' own objects, not with their copies. Held to the world's object ceiling as
    // they load.
    std::size_t TemplateObjects() const { return templateObjects_; }
    // An asset of the wanted type (or any asset when wanted is Asset) by name; nullptr when none.
    Asset* FindAsset(std::string_view name, std::type_index wanted);
    template <class T>
    T* Find(std::string_view name) {
        return dynamic_cast<T*>(FindAsset(name, typeid(T)));
    }
    // Adds an asset made in code (tests, generated data).
    Asset* AddAsset(std::unique_ptr<Asset> asset);

private:
    void IndexAssets();
    std::vector<std::filesystem::path> folders_;
    std::vector<std::string> tags_;     // empty: the project lists none
    std::string defaultScene_;          // the project's, "" when it names none
    std::optional<float> projectStep_;  // the physics step a project set, if any
    struct LoadedTemplate {
        GameObject* prototype;
        std::size_t objects;
    };
    struct Loading {
        std::string name, file;
    };
    std::unordered_map<std::string, LoadedTemplate> templates_;
    std::vector<Loading> loading_;  // the templates being built, outermost first
    std::size_t templateObjects_ = 0;
    std::vector<std::unique_ptr<Asset>> assets_;
    std::unordered_multimap<std::string, Asset*> assetsByName_;
    bool indexed_ = false;
};

// Resources by name, from the current world's content.
struct Resources {
    template <class T>
    static T* Load(std::string_view name);
};

template <class T>
T* Resources::Load(std::string_view name) {
    Content& content = Content::Of(*World::Current());
    if constexpr (std::is_same_v<T, GameObject>) {
        return content.FindTemplate(name);
    } else {
        return content.template Find<T>(name);
    }
}

}  // namespace engine
