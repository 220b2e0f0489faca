#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class World;

// A world's state as canonical text, one line per fact, for comparing runs: the active scene;
// every live object in hierarchy order (scenes in load order, roots in order, children depth
// first) with its path, active flag and local transform; every rigid body's velocities; the
// stored settings in key order; and the random generator's state. Numbers are rounded (positions
// and scales to 1e-4, velocities to 1e-3, angles to 1e-3 degrees) so that a run repeats on the
// same build and kind of machine even where the last bits of a float differ.
std::string StateText(World& world);

// FNV-1a (64-bit) of StateText(world): equal states give equal hashes.
std::uint64_t StateHash(World& world);

// The 64-bit FNV-1a hash of `bytes`.
std::uint64_t Fnv1a64(std::string_view bytes);

}  // namespace engine
