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
// `rootName`. Used by Instantiate and by template instances in scene files.
GameObject* CloneBranch(World& world, const GameObject& original, int sceneHandle, bool prototype,
                        const std::string& rootName);

// The live objects of a branch, and how many levels of children lie below its root (0 for an
// object with none). Walked without recursion.
struct BranchMeasure {
    std::size_t objects = 0;
    int levels = 0;
};
BranchMeasure MeasureBranch(const GameObject& root);
}  // namespace detail

}  // namespace engine
