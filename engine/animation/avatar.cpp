/*
 * Translates humanoid bone roles to and from their registered names and tests paths for avatars
 * and masks. Both name lookups read the enum table that the list at the end registers, so that
 * list has to agree with the enum's values.
 */
#include "engine/animation/avatar.h"

#include "engine/scene/type_registry.h"

namespace engine {

std::string_view HumanBoneName(HumanBodyBones bone) {
    if (bone == HumanBodyBones::LastBone) return "";
    const std::string_view name = EnumValueName(bone);
    return name == "?" ? std::string_view() : name;
}

HumanBodyBones HumanBoneFromName(std::string_view name) {
    if (const auto* names = EnumRegistry::Get().Find(typeid(HumanBodyBones))) {
        for (const auto& [n, v] : *names) {
            // The bound skips the registered "LastBone" entry, whose value 25 equals the count and
            // is no index into an avatar's bones.
            if (n == name && v < kHumanBoneCount) return static_cast<HumanBodyBones>(v);
        }
    }
    return HumanBodyBones::LastBone;
}

bool Avatar::IsHuman() const {
    return !BonePath(HumanBodyBones::Hips).empty();
}

bool AvatarMask::Includes(std::string_view path) const {
    for (const std::string& p : paths) {
        if (p.empty()) return true;
        if (path.size() < p.size() || path.compare(0, p.size(), p) != 0) continue;
        // A match must end on a path boundary: "Hips/Spine" takes in "Hips/Spine/Head" but not
        // "Hips/Spine2".
        if (path.size() == p.size() || path[p.size()] == '/') return true;
    }
    return false;
}

VEXA_ENUM(HumanBodyBones, {"Hips", 0}, {"Spine", 1}, {"Chest", 2}, {"UpperChest", 3}, {"Neck", 4},
          {"Head", 5}, {"LeftEye", 6}, {"RightEye", 7}, {"Jaw", 8}, {"LeftUpperLeg", 9},
          {"LeftLowerLeg", 10}, {"LeftFoot", 11}, {"LeftToes", 12}, {"RightUpperLeg", 13},
          {"RightLowerLeg", 14}, {"RightFoot", 15}, {"RightToes", 16}, {"LeftShoulder", 17},
          {"LeftUpperArm", 18}, {"LeftLowerArm", 19}, {"LeftHand", 20}, {"RightShoulder", 21},
          {"RightUpperArm", 22}, {"RightLowerArm", 23}, {"RightHand", 24}, {"LastBone", 25});
VEXA_ENUM(AvatarIKGoal, {"LeftFoot", 0}, {"RightFoot", 1}, {"LeftHand", 2}, {"RightHand", 3});

}  // namespace engine
