#pragma once

// Asset kinds are registered records: a kind names its Asset class, the folder under
// content/assets/ its files live in, and the fields data sets; Content reads every asset entry
// through the same loading context as scenes (same checks, same messages, unknown keys refused).
//
//   VEXA_ASSET(PhysicMaterial, "physics") {
//       type.Field("dynamicFriction", &PhysicMaterial::dynamicFriction)
//           .Field("frictionCombine", &PhysicMaterial::frictionCombine)
//           .Check([](PhysicMaterial& m, LoadContext& data) { ... data.FailAt("x", "..."); });
//   }
//
// A kind whose asset keeps its state private reads a plain data record and builds from it:
//
//   VEXA_ASSET_DATA(Mesh, MeshData, "meshes") {
//       type.Field("vertices", &MeshData::vertices)
//           .Finish([](Mesh& mesh, MeshData& data, LoadContext& context) { ... });
//   }

#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/asset.h"
#include "engine/scene/type_registry.h"

namespace engine {

// One registered asset kind.
struct AssetKindInfo {
    std::string name;    // the "type" an entry writes: "PhysicMaterial"
    std::string folder;  // under content/assets/; entries of files there may leave out "type"
    std::type_index type = typeid(void);
    TypeInfo fields;  // the record data sets (never in the component registry)
    std::function<std::unique_ptr<Asset>()> create;
    // Reads an entry's fields into an asset that `create` made (its name already set).
    std::function<void(Asset& asset, const nlohmann::json& entry, LoadContext& context)> read;
};

class AssetKinds {
public:
    static AssetKinds& Get();
    // A kind's name or folder registered twice is a start-up error.
    AssetKindInfo& Add(std::string name, std::string folder, std::type_index type);
    const AssetKindInfo* Find(std::string_view name) const;
    const AssetKindInfo* FindByFolder(std::string_view folder) const;
    const AssetKindInfo* Find(std::type_index type) const;
    const std::vector<std::unique_ptr<AssetKindInfo>>& All() const { return kinds_; }
    // The registered names, for messages: "AudioClip, Material, ...".
    std::string Names() const;

private:
    std::vector<std::unique_ptr<AssetKindInfo>> kinds_;
};

// Declares a kind's fields; `type` in a VEXA_ASSET body. T is the asset, Data the record read
// (T itself unless the kind reads a separate record and builds T from it).
template <class T, class Data = T>
class AssetKindBuilder {
public:
    explicit AssetKindBuilder(AssetKindInfo& info) : info_(info), fields_(info.fields) {}

    // Fields, records, lists, enumerations, references: anything FieldTraits reads.
    template <class M, class C>
    AssetKindBuilder& Field(std::string name, M C::*member) {
        fields_.Field(std::move(name), member);
        return *this;
    }
    // A field set through accessors of Data.
    template <class Getter, class Setter>
    AssetKindBuilder& Property(std::string name, Getter getter, Setter setter) {
        fields_.Property(std::move(name), getter, setter);
        return *this;
    }
    // Documents and limits the field just declared, as TypeBuilder's calls of the same names.
    AssetKindBuilder& Doc(std::string unit, std::string meaning) {
        fields_.Doc(std::move(unit), std::move(meaning));
        return *this;
    }
    AssetKindBuilder& Range(double min, double max) {
        fields_.Range(min, max);
        return *this;
    }
    AssetKindBuilder& AtLeast(double min) {
        fields_.AtLeast(min);
        return *this;
    }
    AssetKindBuilder& Above(double min, double max = std::numeric_limits<double>::infinity()) {
        fields_.Above(min, max);
        return *this;
    }
    // Runs once every field of the entry is read: checks across fields, or builds the asset from
    // its data record. Fail through the context (FailAt names a field).
    AssetKindBuilder& Finish(std::function<void(T& asset, Data& data, LoadContext& context)> f) {
        finish_ = std::move(f);
        return *this;
    }
    // Finish for a kind that reads into the asset itself.
    AssetKindBuilder& Check(std::function<void(T& asset, LoadContext& context)> check) requires
        std::is_same_v<T, Data> {
        finish_ = [check = std::move(check)](T& asset, Data&, LoadContext& context) {
            check(asset, context);
        };
        return *this;
    }

    std::function<void(T&, Data&, LoadContext&)>& Finisher() { return finish_; }

private:
    AssetKindInfo& info_;
    TypeBuilder<Data> fields_;
    std::function<void(T&, Data&, LoadContext&)> finish_;
};

// Reads one entry of a registered kind outside a content folder (tests, tools): the same checks
// and messages as Content's; references to other assets by name fail. A "type" naming another
// kind is refused.
std::unique_ptr<Asset> ReadAsset(const AssetKindInfo& kind, std::string name,
                                 const nlohmann::json& entry, const std::string& file);
template <class T>
std::unique_ptr<T> ReadAsset(std::string name, const nlohmann::json& entry,
                             const std::string& file) {
    const AssetKindInfo* kind = AssetKinds::Get().Find(std::type_index(typeid(T)));
    if (!kind) throw std::logic_error("not a registered asset kind");
    return std::unique_ptr<T>(
        static_cast<T*>(ReadAsset(*kind, std::move(name), entry, file).release()));
}

namespace detail {

// Reads an asset entry's fields (all keys but "type" and "name") into `data`.
void ReadAssetFields(const AssetKindInfo& kind, void* data, const nlohmann::json& entry,
                     LoadContext& context);

template <class T, class Data>
bool RegisterAssetKind(std::string_view name, std::string folder,
                       void (*declare)(AssetKindBuilder<T, Data>&)) {
    static_assert(std::is_base_of_v<Asset, T>, "an asset kind's class derives from Asset");
    AssetKindInfo& info =
        AssetKinds::Get().Add(UnqualifiedName(name), std::move(folder), typeid(T));
    info.fields.name = info.name;
    info.fields.type = typeid(Data);
    info.fields.isRecord = true;
    info.create = [] { return std::unique_ptr<Asset>(new T()); };
    AssetKindBuilder<T, Data> builder(info);
    declare(builder);
    const AssetKindInfo* kind = &info;
    info.read = [kind, finish = std::move(builder.Finisher())](
                    Asset& asset, const nlohmann::json& entry, LoadContext& context) {
        T& self = static_cast<T&>(asset);
        if constexpr (std::is_same_v<T, Data>) {
            ReadAssetFields(*kind, &self, entry, context);
            if (finish) finish(self, self, context);
        } else {
            Data data{};
            ReadAssetFields(*kind, &data, entry, context);
            if (finish) finish(self, data, context);
        }
    };
    return true;
}

}  // namespace detail
}  // namespace engine

// Registers an asset kind read straight into the asset: VEXA_ASSET(AudioClip, "audio") { ... }
#define VEXA_ASSET(Type, Folder)                                                                   \
    static void VEXA_CONCAT(vexaDeclareAsset_, __LINE__)(::engine::AssetKindBuilder<Type> & type); \
    [[maybe_unused]] static const bool VEXA_CONCAT(vexaAssetRegistered_, __LINE__) =               \
        ::engine::detail::RegisterAssetKind<Type, Type>(                                           \
            #Type, Folder, &VEXA_CONCAT(vexaDeclareAsset_, __LINE__));                             \
    static void VEXA_CONCAT(vexaDeclareAsset_,                                                     \
                            __LINE__)([[maybe_unused]] ::engine::AssetKindBuilder<Type> & type)

// Registers an asset kind that reads the record Data and builds Type from it in Finish.
#define VEXA_ASSET_DATA(Type, Data, Folder)                                           \
    static void VEXA_CONCAT(vexaDeclareAsset_,                                        \
                            __LINE__)(::engine::AssetKindBuilder<Type, Data> & type); \
    [[maybe_unused]] static const bool VEXA_CONCAT(vexaAssetRegistered_, __LINE__) =  \
        ::engine::detail::RegisterAssetKind<Type, Data>(                              \
            #Type, Folder, &VEXA_CONCAT(vexaDeclareAsset_, __LINE__));                \
    static void VEXA_CONCAT(vexaDeclareAsset_, __LINE__)(                             \
        [[maybe_unused]] ::engine::AssetKindBuilder<Type, Data> & type)
