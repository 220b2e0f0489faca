/*
 * Checks that JSON scene and asset data ends up in the physics components, and that the loaded
 * objects then answer ray queries and simulate. The fixture writes a small asset file to a
 * temporary folder and points the test world's content at it, so scenes loaded afterwards can
 * refer to a material or mesh by name. One test loads a scene and reads the fields back through
 * getters, then casts a ray to confirm the shape itself was built from them. The other clones a
 * loaded body and steps the world to see the clone move on its own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/scene/content.h"
#include "engine/scene/instantiate.h"
#include "engine/testing/test_world.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Designer data reaches the physics components by the names scene files use.
class PhysicsData : public ::testing::Test {
protected:
    // The folder name includes the running test's name, so different tests run in parallel
    // processes don't delete each other's assets.
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("vexa-physics-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that died before TearDown may have left files here; clearing first keeps them from
        // being loaded as assets.
        fs::remove_all(folder);
        fs::create_directories(folder / "assets");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the content folders are set.
        std::ofstream(folder / "assets" / "physics.json") << R"({"assets": [
            {"type": "PhysicMaterial", "name": "Ice", "dynamicFriction": 0.05,
             "staticFriction": 0.1, "bounciness": 0.2, "frictionCombine": "Minimum",
             "bounceCombine": 3},
            {"type": "Mesh", "name": "Crate", "box": [1, 2, 1]},
            {"type": "Mesh", "name": "Tri", "vertices": [[0, 0, 0], [0, 0, 1], [1, 0, 0]],
             "triangles": [0, 1, 2]}]})";
        // Must come before a test loads its scene, because the scene names assets such as "Ice"
        // and "Crate".
        Content::Of(world).SetFolders({folder});
    }
    void TearDown() override { fs::remove_all(folder); }

    TestWorld world;
    fs::path folder;
};

TEST_F(PhysicsData, SceneFilesSetThePhysicsFieldsByName) {
    world.Load(R"({"objects": [
      {"name": "Crate", "position": [0, 5, 0], "components": [
        {"type": "Rigidbody", "mass": 3, "drag": 0.5, "angularDrag": 0.1, "useGravity": false,
         "isKinematic": true, "constraints": "FreezeRotation", "interpolation": "Interpolate",
         "collisionDetectionMode": "ContinuousDynamic", "maxAngularVelocity": 20},
        {"type": "BoxCollider", "size": [1, 2, 3], "center": [0, 1, 0], "isTrigger": true,
         "material": "Ice"},
        {"type": "HingeJoint", "axis": [0, 1, 0], "useLimits": true,
         "limits": {"min": -30, "max": 45}, "breakForce": 500, "connectedBody": null}]},
      {"name": "Pole", "components": [
        {"type": "CapsuleCollider", "radius": 0.2, "height": 3, "direction": 2},
        {"type": "MeshCollider", "sharedMesh": "Crate", "convex": true}]},
      {"name": "Player", "components": [
        {"type": "CharacterController", "height": 1.5, "radius": 0.1, "skinWidth": 0.001,
         "stepOffset": 0.2, "slopeLimit": 50, "center": [0, -0.25, 0]},
        {"type": "WheelCollider", "radius": 0.3, "suspensionSpring": {"spring": 20000,
         "damper": 2000, "targetPosition": 0.3}, "forwardFriction": {"extremumSlip": 0.5}}]}]})");
    auto* rb = world.Find<Rigidbody>("Crate");
    // Fatal, unlike the EXPECT checks, because the pointer is dereferenced right below.
    ASSERT_NE(rb, nullptr);
    EXPECT_FLOAT_EQ(rb->Mass(), 3.0f);
    EXPECT_FLOAT_EQ(rb->Drag(), 0.5f);
    EXPECT_FALSE(rb->UseGravity());
    EXPECT_TRUE(rb->IsKinematic());
    EXPECT_EQ(rb->Constraints(), RigidbodyConstraints::FreezeRotation);
    EXPECT_EQ(rb->CollisionDetectionMode(), CollisionDetectionMode::ContinuousDynamic);
    EXPECT_FLOAT_EQ(rb->MaxAngularVelocity(), 20.0f);
    auto* box = world.Find<BoxCollider>("Crate");
    EXPECT_EQ(box->Size(), (Vector3{1, 2, 3}));
    EXPECT_TRUE(box->IsTrigger());
    ASSERT_TRUE(box->Material());
    EXPECT_FLOAT_EQ(box->Material()->dynamicFriction, 0.05f);
    EXPECT_EQ(box->Material()->frictionCombine, PhysicMaterialCombine::Minimum);
    // The asset gives this one as the number 3 and frictionCombine as a word, so both spellings of
    // an enum are covered.
    EXPECT_EQ(box->Material()->bounceCombine, PhysicMaterialCombine::Maximum);
    auto* hinge = world.Find<HingeJoint>("Crate");
    EXPECT_TRUE(hinge->UseLimits());
    EXPECT_FLOAT_EQ(hinge->Limits().max, 45.0f);
    EXPECT_FLOAT_EQ(hinge->BreakForce(), 500.0f);
    EXPECT_EQ(world.Find<CapsuleCollider>("Pole")->Direction(), 2);
    auto* mesh = world.Find<MeshCollider>("Pole");
    ASSERT_TRUE(mesh->SharedMesh());
    // A box has six faces of two triangles each.
    EXPECT_EQ(mesh->SharedMesh()->TriangleCount(), 12);
    EXPECT_TRUE(mesh->Convex());
    auto* cc = world.Find<CharacterController>("Player");
    EXPECT_FLOAT_EQ(cc->SkinWidth(), 0.001f);
    EXPECT_EQ(cc->Center(), (Vector3{0, -0.25f, 0}));
    auto* wheel = world.Find<WheelCollider>("Player");
    EXPECT_FLOAT_EQ(wheel->SuspensionSpring().targetPosition, 0.3f);
    EXPECT_FLOAT_EQ(wheel->ForwardFriction().extremumSlip, 0.5f);
    EXPECT_FLOAT_EQ(wheel->ForwardFriction().extremumValue, 1.0f) << "unnamed fields keep defaults";

    RaycastHit hit;
    // The box is a trigger, so the query has to ask for triggers explicitly. Its centre is 5 + 1 =
    // 6 high, level with the ray, and its near face is at z = -1.5, which is 3.5 from the start at
    // z = -5.
    ASSERT_TRUE(Physics::Raycast({0, 6, -5}, Vector3::forward, hit, 10.0f, Physics::AllLayers,
                                 QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider.Get(), box);
    EXPECT_NEAR(hit.distance, 3.5f, 1e-4f) << "size and centre from the file";
}

TEST_F(PhysicsData, InstantiateCopiesBodiesAndCollidersThatThenSimulate) {
    world.Load(R"({"objects": [
      {"name": "Ball", "position": [0, 10, 0], "components": [
        {"type": "Rigidbody", "mass": 2, "useGravity": false},
        {"type": "SphereCollider", "radius": 0.25}]}]})");
    GameObject* original = world.FindObject("Ball");
    GameObject* copy = Instantiate(*original, {5, 10, 0}, Quaternion::identity);
    auto* rb = copy->GetComponent<Rigidbody>();
    EXPECT_FLOAT_EQ(rb->Mass(), 2.0f);
    EXPECT_FALSE(rb->UseGravity());
    // With gravity off, one second at -1 takes the copy from 10 to about 9; a copy that lost the
    // gravity setting would fall further.
    rb->SetVelocity({0, -1, 0});
    world.StepSeconds(1.0f);
    EXPECT_NEAR(copy->transform().Position().y, 9.0f, 0.05f);
    // The original staying put shows that the copy has a body of its own.
    EXPECT_FLOAT_EQ(original->transform().Position().y, 10.0f);
    RaycastHit hit;
    // The original is at x = 0 with radius 0.25, so a ray down x = 5 can only meet the copy's
    // collider, which must belong to the copied body.
    ASSERT_TRUE(Physics::Raycast({5, 20, 0}, Vector3::down, hit));
    EXPECT_EQ(hit.rigidbody.Get(), rb);
}

}  // namespace
}  // namespace engine
