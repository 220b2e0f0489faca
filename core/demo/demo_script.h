#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/math/math.h"

namespace engine {
class Rigidbody;
class Text;
class Transform;
}  // namespace engine

namespace Vexa {

class Grabbable;
class Grabber;
class ProjectileLauncher;

struct SavedPose {
    engine::Vector3 Position;
    engine::Quaternion Rotation;
};

// The sample scene's helper, called from the props' event lists: it hands a fresh round
// straight to a hand, puts the table's props back where they started, fires the launcher while
// keeping only the newest launched objects, shows the slider as launch power and the joystick
// as numbers, and keeps the four gravity cubes spinning.
class DemoScript : public engine::Behaviour {
public:
    engine::Ref<engine::Text> LabelToUpdate;
    engine::Ref<ProjectileLauncher> DemoLauncher;
    int MaxLaunchedObjects = 5;
    engine::Ref<engine::Text> JoystickText;
    engine::Ref<engine::GameObject> AmmoObject;
    engine::Ref<engine::Transform> ItemsHolder;

    void Start() override;
    void Update() override;

    void GrabAmmo(Grabber* grabber);
    void ResetGrabbables();
    void ShootLauncher();
    void UpdateSliderText(float percent);
    void UpdateJoystickText(float x, float y);
    void FindGravityCubes();

    const std::vector<engine::Ref<engine::GameObject>>& LaunchedObjects() const {
        return launchedObjects;
    }
    const std::vector<engine::Ref<Grabbable>>& SpawnedAmmo() const { return spawnedAmmo; }

private:
    struct StartPose {
        engine::Ref<Grabbable> grabbable;
        SavedPose pose;
    };
    struct GravityCube {
        engine::Ref<engine::Rigidbody> body;
        engine::Vector3 spin;
    };

    std::vector<engine::Ref<engine::GameObject>> launchedObjects;
    std::vector<StartPose> startPoses;
    std::vector<engine::Ref<Grabbable>> spawnedAmmo;
    std::vector<GravityCube> gravityCubes;
    // The joystick reports every frame it is held; the label is rewritten only when a whole
    // number it shows changes.
    int shownJoystickX = 0;
    int shownJoystickY = 0;
    bool joystickShown = false;
};

}  // namespace Vexa
