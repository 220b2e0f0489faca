#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/math/math.h"
#include "engine/scene/asset.h"

namespace engine {

// A sound's data as the game sees it: a name and a length in seconds.
class AudioClip final : public Asset {
public:
    AudioClip() = default;
    AudioClip(std::string name, float length) : length_(length) { SetName(std::move(name)); }
    const char* KindName() const override { return "AudioClip"; }
    float Length() const { return length_; }
    void SetLength(float seconds) { length_ = seconds; }

private:
    float length_ = 0.0f;
};

// Named shader properties: colours, floats, vectors and textures (texture names).
class Material final : public Asset {
public:
    Material() = default;
    explicit Material(std::string name) { SetName(std::move(name)); }
    // A copy (renderers that change their own material get one, as instances).
    Material(const Material& other);
    const char* KindName() const override { return "Material"; }

    Color GetColor(std::string_view property = "_Color") const;
    void SetColor(std::string_view property, const Color& color);
    Color MainColor() const { return GetColor("_Color"); }
    void SetMainColor(const Color& color) { SetColor("_Color", color); }
    float GetFloat(std::string_view property) const;
    void SetFloat(std::string_view property, float value);
    Vector4 GetVector(std::string_view property) const;
    void SetVector(std::string_view property, const Vector4& value);
    std::string GetTexture(std::string_view property = "_MainTex") const;
    void SetTexture(std::string_view property, std::string texture);
    bool HasProperty(std::string_view property) const;
    void EnableKeyword(std::string_view keyword) { keywords_[std::string(keyword)] = true; }
    void DisableKeyword(std::string_view keyword) { keywords_[std::string(keyword)] = false; }
    bool IsKeywordEnabled(std::string_view keyword) const;

    // The shader that draws it, by name ("Standard" unless data or code says otherwise).
    const std::string& ShaderName() const { return shader_; }
    void SetShaderName(std::string shader) { shader_ = std::move(shader); }
    // Tiling and offset of a texture property: (1, 1) and (0, 0) until set.
    Vector2 GetTextureScale(std::string_view property) const;
    void SetTextureScale(std::string_view property, const Vector2& scale);
    Vector2 GetTextureOffset(std::string_view property) const;
    void SetTextureOffset(std::string_view property, const Vector2& offset);
    Vector2 MainTextureScale() const { return GetTextureScale("_MainTex"); }
    void SetMainTextureScale(const Vector2& scale) { SetTextureScale("_MainTex", scale); }
    Vector2 MainTextureOffset() const { return GetTextureOffset("_MainTex"); }
    void SetMainTextureOffset(const Vector2& offset) { SetTextureOffset("_MainTex", offset); }

private:
    struct Tiling {
        Vector2 scale{1.0f, 1.0f};
        Vector2 offset;
    };
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Vector4, std::less<>> vectors_;
    std::map<std::string, std::string, std::less<>> textures_;
    std::map<std::string, bool, std::less<>> keywords_;
    std::map<std::string, Tiling, std::less<>> tiling_;
    std::string shader_ = "Standard";
};

// Any other designer data (hand poses, animator controllers): the JSON as written, under a kind.
class JsonAsset final : public Asset {
public:
    JsonAsset(std::string name, std::string kind, nlohmann::json data)
        : kind_(std::move(kind)), data_(std::move(data)) {
        SetName(std::move(name));
    }
    const char* KindName() const override { return kind_.c_str(); }
    const std::string& Kind() const { return kind_; }
    const nlohmann::json& Data() const { return data_; }

private:
    std::string kind_;
    nlohmann::json data_;
};

}  // namespace engine
