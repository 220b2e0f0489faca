#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/asset.h"

namespace engine {

// The bones of a humanoid, by role. A skeleton maps each role it has to one of its objects.
enum class HumanBodyBones {
    Hips = 0,
    Spine,
    Chest,
    UpperChest,
    Neck,
    Head,
    LeftEye,
    RightEye,
    Jaw,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    LeftToes,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
    RightToes,
    LeftShoulder,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightShoulder,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LastBone,
};
constexpr int kHumanBoneCount = static_cast<int>(HumanBodyBones::LastBone);

// The registered name of a bone role ("LeftFoot"), "" for LastBone.
std::string_view HumanBoneName(HumanBodyBones bone);
// The role of a name, or LastBone when the name is none.
HumanBodyBones HumanBoneFromName(std::string_view name);

// The four limb ends the IK pass can pull.
enum class AvatarIKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };

// Which skeleton object plays each humanoid role: paths relative to the animator's object.
class Avatar final : public Asset {
public:
    Avatar() = default;
    explicit Avatar(std::string name) { SetName(std::move(name)); }
    const char* KindName() const override { return "Avatar"; }

    std::array<std::string, kHumanBoneCount> bones;  // "" where the skeleton has no such bone

    const std::string& BonePath(HumanBodyBones bone) const {
        return bones[static_cast<std::size_t>(bone)];
    }
    void SetBonePath(HumanBodyBones bone, std::string path) {
        bones[static_cast<std::size_t>(bone)] = std::move(path);
    }
    bool IsHuman() const;  // has at least hips
};

// The part of a skeleton a layer animates: objects by path relative to the animator's object;
// a path takes in everything below it too.
class AvatarMask final : public Asset {
public:
    AvatarMask() = default;
    explicit AvatarMask(std::string name) { SetName(std::move(name)); }
    const char* KindName() const override { return "AvatarMask"; }

    std::vector<std::string> paths;
    // "" (the animated object itself) is included only when listed or when "" is listed.
    bool Includes(std::string_view path) const;
};

}  // namespace engine
