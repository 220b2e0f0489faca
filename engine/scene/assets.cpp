/*
 * Stores a material's shader properties in maps keyed by name, and builds audio clips and
 * materials from JSON. Getters never insert: an unset property reads as a fixed default, while
 * setters add or overwrite. A static initialiser at the end hands Content one reader for each of
 * the two kinds. The readers check values as they go and report a bad one through Bad, which
 * throws a DataError naming the file and the asset.
 */
#include "engine/scene/assets.h"

#include "engine/scene/content.h"
#include "engine/scene/type_registry.h"

namespace engine {

// The base is built afresh instead of copied, so the copy is an object of its own that takes over
// only the name. A new data member must be added to this list by hand, or copies will silently get
// its default.
Material::Material(const Material& other)
    : Asset(),
      colors_(other.colors_),
      floats_(other.floats_),
      vectors_(other.vectors_),
      textures_(other.textures_),
      keywords_(other.keywords_),
      tiling_(other.tiling_),
      shader_(other.shader_) {
    SetName(other.Name());
}

// White also stands for "not set"; HasProperty tells the two apart.
Color Material::GetColor(std::string_view property) const {
    auto it = colors_.find(property);
    return it == colors_.end() ? Color::white : it->second;
}
void Material::SetColor(std::string_view property, const Color& color) {
    // The maps compare with std::less<>, so find accepts a string_view directly, but operator[]
    // needs a real std::string key.
    colors_[std::string(property)] = color;
}
float Material::GetFloat(std::string_view property) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? 0.0f : it->second;
}
void Material::SetFloat(std::string_view property, float value) {
    floats_[std::string(property)] = value;
}
Vector4 Material::GetVector(std::string_view property) const {
    auto it = vectors_.find(property);
    return it == vectors_.end() ? Vector4{} : it->second;
}
void Material::SetVector(std::string_view property, const Vector4& value) {
    vectors_[std::string(property)] = value;
}
std::string Material::GetTexture(std::string_view property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? std::string() : it->second;
}
void Material::SetTexture(std::string_view property, std::string texture) {
    textures_[std::string(property)] = std::move(texture);
}
// Keywords and tiling do not count: a texture scale set for a name with no texture still gives
// false.
bool Material::HasProperty(std::string_view property) const {
    return colors_.count(property) || floats_.count(property) || vectors_.count(property) ||
           textures_.count(property);
}
Vector2 Material::GetTextureScale(std::string_view property) const {
    auto it = tiling_.find(property);
    return it == tiling_.end() ? Vector2{1.0f, 1.0f} : it->second.scale;
}
void Material::SetTextureScale(std::string_view property, const Vector2& scale) {
    // For a new name, operator[] first creates a default Tiling, so setting only the scale leaves
    // the offset at (0, 0), and setting only the offset leaves the scale at (1, 1).
    tiling_[std::string(property)].scale = scale;
}
Vector2 Material::GetTextureOffset(std::string_view property) const {
    auto it = tiling_.find(property);
    return it == tiling_.end() ? Vector2{} : it->second.offset;
}
void Material::SetTextureOffset(std::string_view property, const Vector2& offset) {
    tiling_[std::string(property)].offset = offset;
}
bool Material::IsKeywordEnabled(std::string_view keyword) const {
    auto it = keywords_.find(keyword);
    // DisableKeyword stores false rather than erasing the entry, so being in the map is not
    // enough.
    return it != keywords_.end() && it->second;
}

namespace {

[[noreturn]] void Bad(const std::string& file, const std::string& name, const std::string& what) {
    throw DataError(file + ": asset '" + name + "': " + what);
}

// Only a missing key gives the fallback; a key that is present with null or a string is an error.
float Number(const nlohmann::json& data, const char* key, float fallback, const std::string& file,
             const std::string& name) {
    auto it = data.find(key);
    if (it == data.end()) return fallback;
    if (!it->is_number()) Bad(file, name, std::string("field \"") + key + "\": expected a number");
    return it->get<float>();
}

// Both bounds are inclusive. Callers index the result without checking, so min must cover the
// elements they always use.
std::vector<float> Numbers(const nlohmann::json& value, std::size_t min, std::size_t max,
                           const std::string& file, const std::string& name,
                           const std::string& what) {
    if (!value.is_array() || value.size() < min || value.size() > max)
        Bad(file, name,
            what + ": expected a list of " + std::to_string(min) + " to " + std::to_string(max) +
                " numbers");
    std::vector<float> out;
    for (const auto& v : value) {
        if (!v.is_number()) Bad(file, name, what + ": expected numbers");
        out.push_back(v.get<float>());
    }
    return out;
}

// Needs at least three values, which the callers ensure with a minimum of 3. Alpha defaults to 1,
// so [1, 0, 0] becomes opaque red.
Color ToColor(const std::vector<float>& c) {
    return {c[0], c[1], c[2], c.size() > 3 ? c[3] : 1.0f};
}

// The lambda runs when this constant is initialised at start-up, so the readers are in place
// without a set-up call.
const bool registered = [] {
    Content::RegisterAssetKind("AudioClip", [](const std::string& name, const nlohmann::json& data,
                                               const std::string& file) {
        const float length = Number(data, "length", 0.0f, file, name);
        // Zero is allowed, and it is also what a missing "length" gives.
        if (length < 0.0f) Bad(file, name, "field \"length\": must not be negative");
        return std::unique_ptr<Asset>(new AudioClip(name, length));
    });
    Content::RegisterAssetKind("Material", [](const std::string& name, const nlohmann::json& data,
                                              const std::string& file) {
        auto m = std::make_unique<Material>(name);
        if (auto it = data.find("shader"); it != data.end()) {
            if (!it->is_string()) Bad(file, name, "field \"shader\": expected a name");
            m->SetShaderName(it->get<std::string>());
        }
        if (auto it = data.find("color"); it != data.end())
            m->SetColor("_Color", ToColor(Numbers(*it, 3, 4, file, name, "field \"color\"")));
        // Read after "color", so a "_Color" in this group wins: with "color" [1, 0, 0] and
        // "_Color" [0, 0, 1] here, the material ends up blue.
        if (auto it = data.find("colors"); it != data.end() && it->is_object())
            for (const auto& [k, v] : it->items())
                m->SetColor(k, ToColor(Numbers(v, 3, 4, file, name, "colour \"" + k + "\"")));
        if (auto it = data.find("floats"); it != data.end() && it->is_object())
            for (const auto& [k, v] : it->items()) {
                if (!v.is_number()) Bad(file, name, "float \"" + k + "\": expected a number");
                m->SetFloat(k, v.get<float>());
            }
        if (auto it = data.find("vectors"); it != data.end() && it->is_object())
            for (const auto& [k, v] : it->items()) {
                // Equal bounds demand exactly four numbers, so n[0] to n[3] exist.
                auto n = Numbers(v, 4, 4, file, name, "vector \"" + k + "\"");
                m->SetVector(k, Vector4{n[0], n[1], n[2], n[3]});
            }
        if (auto it = data.find("textures"); it != data.end() && it->is_object())
            for (const auto& [k, v] : it->items()) {
                // The texture is kept as a name and is not looked up here.
                if (!v.is_string()) Bad(file, name, "texture \"" + k + "\": expected a name");
                m->SetTexture(k, v.get<std::string>());
            }
        return std::unique_ptr<Asset>(std::move(m));
    });
    return true;
}();

}  // namespace

}  // namespace engine
