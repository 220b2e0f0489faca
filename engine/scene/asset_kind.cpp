/*
 * Keeps one process-wide list of asset kinds and reads single JSON entries with them. Start-up
 * registrations fill the list through Add, and lookups scan it by name, folder or C++ type.
 * ReadAsset makes an asset with the kind's create, then calls its read, which comes back to
 * ReadAssetFields for the field table.
 */
#include "engine/scene/asset_kind.h"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/scene/data_reader.h"

namespace engine {

AssetKinds& AssetKinds::Get() {
    // Built on the first call, so registrations run by static initialisers find it ready whatever
    // order they run in.
    static AssetKinds kinds;
    return kinds;
}

AssetKindInfo& AssetKinds::Add(std::string name, std::string folder, std::type_index type) {
    if (Find(name)) throw std::logic_error("asset kind \"" + name + "\" is registered twice");
    // Several kinds may have an empty folder; only non-empty folders must be unique.
    if (!folder.empty() && FindByFolder(folder))
        throw std::logic_error("two asset kinds share the folder \"" + folder + "\"");
    // RegisterAssetKind's read closure keeps a pointer to this record, so it gets its own heap
    // block, which stays put when the vector grows.
    auto info = std::make_unique<AssetKindInfo>();
    info->name = std::move(name);
    info->folder = std::move(folder);
    info->type = type;
    kinds_.push_back(std::move(info));
    return *kinds_.back();
}

const AssetKindInfo* AssetKinds::Find(std::string_view name) const {
    for (const auto& k : kinds_) {
        if (k->name == name) return k.get();
    }
    return nullptr;
}

const AssetKindInfo* AssetKinds::FindByFolder(std::string_view folder) const {
    for (const auto& k : kinds_) {
        if (k->folder == folder) return k.get();
    }
    return nullptr;
}

const AssetKindInfo* AssetKinds::Find(std::type_index type) const {
    for (const auto& k : kinds_) {
        if (k->type == type) return k.get();
    }
    return nullptr;
}

std::unique_ptr<Asset> ReadAsset(const AssetKindInfo& kind, std::string name,
                                 const nlohmann::json& entry, const std::string& file) {
    DataReader reader(file);
    reader.SetEntry("asset '" + name + "'");
    if (!entry.is_object()) detail::FailKind(reader, entry, "an asset object");
    // A missing "type" passes, since the caller has already chosen the kind.
    if (auto it = entry.find("type"); it != entry.end()) {
        if (reader.Read<std::string>(*it, "type") != kind.name)
            reader.FailAt("type", "expected \"" + kind.name + "\"");
    }
    std::unique_ptr<Asset> asset = kind.create();
    asset->SetName(std::move(name));
    kind.read(*asset, entry, reader);
    return asset;
}

std::string AssetKinds::Names() const {
    std::vector<std::string> names;
    for (const auto& k : kinds_) names.push_back(k->name);
    std::sort(names.begin(), names.end());
    std::string list;
    for (const auto& n : names) list += (list.empty() ? "" : ", ") + n;
    return list;
}

namespace detail {

void ReadAssetFields(const AssetKindInfo& kind, void* data, const nlohmann::json& entry,
                     LoadContext& context) {
    ReadFields(kind.fields, data, entry, context, {"type", "name"});
}

}  // namespace detail
}  // namespace engine
