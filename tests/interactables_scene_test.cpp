#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/props/steering_wheel.h"
#include "core/props/vehicle.h"
#include "engine/input/input_script.h"
#include "engine/math/mathf.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/scene/content.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/test_world.h"
#include "tests/scripted_run.h"

namespace {

using engine::Vector3;

// The interactables scene in a test world at the headset's rate, optionally played from a script.
struct InteractablesScene {
    engine::TestWorld world{72.0f};

    explicit InteractablesScene(const std::string& script = "") {
        world.MakeCurrent();
        engine::SceneManager::Of(world).LoadNow("SceneInteractables");
        if (!script.empty())
            engine::PlayInputScript(
                world, (engine::Content::DefaultFolder() / "input" / (script + ".json")).string());
    }
    engine::GameObject* Object(const char* path) const { return world.FindObject(path); }
};

// The centre's distance from three points on a circle: its radius.
float Circumradius(const Vector3& a, const Vector3& b, const Vector3& c) {
    const float ab = std::hypot(a.x - b.x, a.z - b.z), bc = std::hypot(b.x - c.x, b.z - c.z),
                ca = std::hypot(c.x - a.x, c.z - a.z);
    const float area2 = std::fabs((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z));
    return ab * bc * ca / (2.0f * area2);
}

TEST(InteractablesScene, TheCarTurnsOnTheArcItsWheelbaseAndSteerAngleGive) {
    InteractablesScene s;
    auto* car = s.Object("Car")->GetComponent<Vexa::VehicleController>();
    // Steered here by its input, not by the wheel (which reports its centre every frame).
    s.Object("Car/SteeringWheel")->GetComponent<Vexa::SteeringWheel>()->SetEnabled(false);
    s.world.StepSeconds(1.0f);
    car->EngineOn = true;
    car->SetSteeringAngle(1.0f);
    car->SetMotorTorqueInput(0.08f);
    std::vector<Vector3> axle;
    for (int i = 0; i < 12; ++i) {
        s.world.StepSeconds(1.0f);
        const engine::Transform& t = car->transform();
        axle.push_back(t.Position() - t.Forward() * 1.4f);
    }
    const float speed = car->GetComponent<engine::Rigidbody>()->Velocity().Magnitude();
    EXPECT_GT(speed, 0.8f);
    EXPECT_LT(speed, 2.5f) << "not walking speed";
    const float expected = 2.8f / std::tan(20.0f * engine::Mathf::Deg2Rad);
    const float radius = Circumradius(axle[4], axle[7], axle[10]);
    EXPECT_NEAR(radius, expected, 0.05f * expected);
}

}  // namespace
