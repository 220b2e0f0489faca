/*
 * Keeps each world's layer names and its matrix of which layers meet. Both live in the world's
 * local storage, reached through NamesIn and MatrixIn. The name functions without a World argument
 * go through Names, which picks the current world, while the matrix functions are always told
 * which world to use. Changes to the matrix raise a version number that readers can compare.
 */
#include "engine/core/layers.h"

#include "engine/core/world.h"

namespace engine {

namespace {

void SetDefaults(std::array<std::string, 32>& names) {
    for (int i = 0; i < 32; ++i) names[static_cast<std::size_t>(i)] = LayerMask::DefaultName(i);
}

struct LayerNames {
    std::array<std::string, 32> names;
    LayerNames() { SetDefaults(names); }
};

// The address is the key, not the value. This and kMatrixKey both hold 0 but are separate objects,
// so their addresses differ.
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

struct Matrix {
    // Bit j of row i says that layers i and j meet. The rows must stay symmetric, since
    // SetLayersMeet relies on it.
    std::array<std::uint32_t, 32> met;
    std::uint64_t version = 0;
    Matrix() { met.fill(~0u); }
};

const int kMatrixKey = 0;

Matrix& MatrixIn(World& world) {
    return world.Local<Matrix>(&kMatrixKey);
}

}  // namespace

const char* LayerMask::DefaultName(int layer) {
    switch (layer) {
        case 0:
            return "Default";
        case 1:
            return "TransparentFX";
        case 2:
            return "Ignore Raycast";
        case 4:
            return "Water";
        case 5:
            return "UI";
        default:
            return "";
    }
}

std::uint32_t LayerMatrix::LayersMet(World& world, int layer) {
    // A layer outside the range meets nothing.
    return layer >= 0 && layer < 32 ? MatrixIn(world).met[static_cast<std::size_t>(layer)] : 0u;
}

// Parting layers 1 and 4 clears bit 4 in row 1 and bit 1 in row 4. A bad number on either side
// leaves the matrix untouched.
void LayerMatrix::SetLayersMeet(World& world, int a, int b, bool meet) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    Matrix& m = MatrixIn(world);
    auto set = [meet](std::uint32_t& row, int bit) {
        const std::uint32_t mask = 1u << bit;
        row = meet ? row | mask : row & ~mask;
    };
    const std::uint32_t before = m.met[static_cast<std::size_t>(a)];
    set(m.met[static_cast<std::size_t>(a)], b);
    set(m.met[static_cast<std::size_t>(b)], a);
    // Comparing one row is enough, because symmetry means the other changes with it. Setting a
    // pair to what it already was leaves the version alone.
    if (m.met[static_cast<std::size_t>(a)] != before) ++m.version;
}

void LayerMatrix::Reset(World& world) {
    Matrix& m = MatrixIn(world);
    for (std::uint32_t& row : m.met) {
        // Counts once per changed row, so undoing one parted pair adds 2 and resetting a full
        // matrix adds nothing.
        if (row != ~0u) ++m.version;
        row = ~0u;
    }
}

std::uint64_t LayerMatrix::Version(World& world) {
    return MatrixIn(world).version;
}

int LayerMask::NameToLayer(std::string_view name) {
    if (name.empty()) return -1;
    const auto& names = Names();
    for (int i = 0; i < 32; ++i) {
        // When two layers share a name, the lowest number wins.
        if (names[i] == name) return i;
    }
    return -1;
}

const std::string& LayerMask::LayerToName(int layer) {
    // Gives the returned reference something lasting to point at when the layer is out of range.
    static const std::string none;
    return layer >= 0 && layer < 32 ? Names()[layer] : none;
}

std::int32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    std::int32_t mask = 0;
    for (std::string_view name : names) {
        const int layer = NameToLayer(name);
        // The shift is unsigned so that layer 31 can reach the sign bit. Layers 4 and 5 together
        // give 16 | 32 = 48.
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
