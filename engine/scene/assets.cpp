#include "engine/scene/assets.h"

#include <optional>

#include "engine/scene/asset_kind.h"

namespace engine {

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

Color Material::GetColor(std::string_view property) const {
    auto it = colors_.find(property);
    return it == colors_.end() ? Color::white : it->second;
}
void Material::SetColor(std::string_view property, const Color& color) {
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
bool Material::HasProperty(std::string_view property) const {
    return colors_.count(property) || floats_.count(property) || vectors_.count(property) ||
           textures_.count(property);
}
Vector2 Material::GetTextureScale(std::string_view property) const {
    auto it = tiling_.find(property);
    return it == tiling_.end() ? Vector2{1.0f, 1.0f} : it->second.scale;
}
void Material::SetTextureScale(std::string_view property, const Vector2& scale) {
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
    return it != keywords_.end() && it->second;
}

// {"type": "AudioClip", "name": "Punch", "length": 0.4}
VEXA_ASSET(AudioClip, "audio") {
    type.Property("length", &AudioClip::Length, &AudioClip::SetLength)
        .Check([](AudioClip& clip, LoadContext& context) {
            if (clip.Length() < 0.0f) context.FailAt("length", "must not be negative");
        });
}

namespace {

struct MaterialData {
    std::optional<std::string> shader;
    std::optional<Color> color;
    std::map<std::string, Color, std::less<>> colors;
    std::map<std::string, float, std::less<>> floats;
    std::map<std::string, Vector4, std::less<>> vectors;
    std::map<std::string, std::string, std::less<>> textures;
};

}  // namespace

// {"type": "Material", "shader": "Standard", "color": [1, 0, 0, 1], "floats": {"_Glossiness": 0.5},
//  "colors": {"_EmissionColor": [1, 0.2, 0]}, "vectors": {"_Tiling": [1, 1, 0, 0]},
//  "textures": {"_MainTex": "Bricks"}}
VEXA_ASSET_DATA(Material, MaterialData, "materials") {
    type.Field("shader", &MaterialData::shader)
        .Field("color", &MaterialData::color)
        .Field("colors", &MaterialData::colors)
        .Field("floats", &MaterialData::floats)
        .Field("vectors", &MaterialData::vectors)
        .Field("textures", &MaterialData::textures)
        .Finish([](Material& m, MaterialData& data, LoadContext&) {
            if (data.shader) m.SetShaderName(std::move(*data.shader));
            if (data.color) m.SetColor("_Color", *data.color);
            for (const auto& [k, v] : data.colors) m.SetColor(k, v);
            for (const auto& [k, v] : data.floats) m.SetFloat(k, v);
            for (const auto& [k, v] : data.vectors) m.SetVector(k, v);
            for (auto& [k, v] : data.textures) m.SetTexture(k, std::move(v));
        });
}

}  // namespace engine
