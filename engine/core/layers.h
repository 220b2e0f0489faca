#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class World;

// A set of the 32 layers, one bit each.
struct LayerMask {
    std::int32_t value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(std::int32_t v) : value(v) {}
    constexpr operator std::int32_t() const { return value; }
    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < 32 && (value & (1 << layer)) != 0;
    }

    static constexpr std::int32_t kEverything = -1;
    static constexpr std::int32_t kNothing = 0;

    // -1 for a name no layer has.
    static int NameToLayer(std::string_view name);
    // "" for an unnamed layer.
    static const std::string& LayerToName(int layer);
    // The mask of the named layers; unknown names add nothing.
    static std::int32_t GetMask(std::initializer_list<std::string_view> names);

    // The project's layer names (content/project.json): 0 "Default", 1 "TransparentFX",
    // 2 "Ignore Raycast", 4 "Water", 5 "UI" until the project names the rest. Each world keeps
    // its own; the names above read and write the current world's.
    static void SetLayerName(int layer, std::string name);
    static void SetLayerName(World& world, int layer, std::string name);
    static void ResetLayerNames();
    // The name a layer has until a project renames it.
    static const char* DefaultName(int layer);
};

// The project's collision matrix (content/project.json): which layers meet, every layer meeting
// every other until the project says otherwise. Each world keeps its own; its physics starts from
// it and takes a later change at its next sync (Physics::IgnoreLayerCollision changes the
// physics world's copy only).
struct LayerMatrix {
    // Bit j of the result: `layer` and layer j meet.
    static std::uint32_t LayersMet(World& world, int layer);
    // Both ways: `a` meets `b` exactly when `b` meets `a`.
    static void SetLayersMeet(World& world, int a, int b, bool meet);
    // Every layer meets every other again.
    static void Reset(World& world);
    // Counts the changes, so a reader knows when to look again.
    static std::uint64_t Version(World& world);
};

}  // namespace engine
