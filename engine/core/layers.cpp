#include "engine/core/layers.h"

#include "engine/core/world.h"

namespace engine {

namespace {

void SetDefaults(std::array<std::string, 32>& names) {
    names = {};
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
}

struct LayerNames {
    std::array<std::string, 32> names;
    LayerNames() { SetDefaults(names); }
};

const int kLayerNamesKey = 0;

LayerNames& NamesIn(World& world) {
    return world.Local<LayerNames>(&kLayerNamesKey);
}

// The current world's names; one detached set while there is no world.
std::array<std::string, 32>& Names() {
    if (World* world = World::Current()) return NamesIn(*world).names;
    static LayerNames detached;
    return detached.names;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    if (name.empty()) return -1;
    const auto& names = Names();
    for (int i = 0; i < 32; ++i) {
        if (names[i] == name) return i;
    }
    return -1;
}

const std::string& LayerMask::LayerToName(int layer) {
    static const std::string none;
    return layer >= 0 && layer < 32 ? Names()[layer] : none;
}

std::int32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    std::int32_t mask = 0;
    for (std::string_view name : names) {
        const int layer = NameToLayer(name);
        if (layer >= 0) mask |= static_cast<std::int32_t>(1u << layer);
    }
    return mask;
}

void LayerMask::SetLayerName(int layer, std::string name) {
    if (layer >= 0 && layer < 32) Names()[layer] = std::move(name);
}

void LayerMask::SetLayerName(World& world, int layer, std::string name) {
    if (layer >= 0 && layer < 32) NamesIn(world).names[layer] = std::move(name);
}

void LayerMask::ResetLayerNames() {
    SetDefaults(Names());
}

}  // namespace engine
