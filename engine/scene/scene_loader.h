#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/scene/data_reader.h"

namespace engine {

// Builds the objects of a scene document ({"objects": [...]}, a list of objects, or one object)
// into a scene: all objects and components first, then every field (so references may point
// anywhere in the file), then Awake/OnEnable for all. Throws DataError naming the file, the object
// and the field; nothing of a failed build stays in the world.
std::vector<GameObject*> BuildObjects(World& world, const nlohmann::json& document,
                                      const std::string& file, int sceneHandle);

// Builds a template document (one root object) as a prototype: never awake, never found.
GameObject* BuildTemplate(World& world, const nlohmann::json& document, const std::string& file,
                          const std::string& name);

namespace detail {
// Copies `original`'s branch (inside a batch the caller opened), naming the copy's root
// `rootName`. Templates placed inside a prototype by reference are copied whole. Used by
// Instantiate and by template instances in scene files.
GameObject* CloneBranch(World& world, const GameObject& original, int sceneHandle, bool prototype,
                        const std::string& rootName);

// The live objects of a branch, how many levels of children lie below its root (0 for an object
// with none), and the instance ids a copy of it takes (two an object, one a component). Walked
// without recursion.
struct BranchMeasure {
    std::size_t objects = 0;
    int levels = 0;
    std::size_t ids = 0;
};
// What the branch itself holds.
BranchMeasure MeasureBranch(const GameObject& root);
// What a copy of the branch holds: templates a prototype places by reference count whole.
BranchMeasure MeasureCopy(const GameObject& root);

// A template placed inside another template's prototype is held there by reference: one
// prototype object stands for the copy's root (its own state and components, copied from the
// placed template's root, take the placing data's changes), and what lies below the placed root
// is left in the placed template until a copy is made. Objects the placing data adds go under
// the stand-in as usual; a copy puts them after the placed template's own children. Makes the
// stand-in (inside a batch the caller opened), naming it `rootName`.
GameObject* PlaceTemplate(World& world, const GameObject& placed, const std::string& rootName);
// Whether `go` stands for a placed template whose objects below its root it doesn't hold.
bool StandsIn(const GameObject& go);
// Makes a stand-in hold the placed objects below its root, ahead of those it already has, so
// data can reach inside them by path; templates placed inside those stay held by reference.
// Returns the objects added.
std::size_t HoldPlacedObjects(World& world, GameObject& standIn);
}  // namespace detail

}  // namespace engine
