/*
 * Checks the render components through a TestWorld: material copying and lifetime, line points and
 * boxes, particle timing, and loading from scene data. The fixture gives each test a fresh world,
 * adds materials to its content and spawns objects with one component. Tests that depend on time
 * step the world by hand, so the expected times are sums of those steps.
 */
#include "engine/render/renderer.h"

#include <gtest/gtest.h>

#include "engine/math/math_test_support.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/scene/content.h"
#include "engine/scene/type_registry.h"
#include "engine/testing/test_world.h"

namespace engine {
namespace {

using math_test::VectorNear;

class RendererTest : public ::testing::Test {
protected:
    // Sets several properties apart from the colour, so that a copy that lost one would show.
    Material& AddMaterial(const std::string& name, const Color& color) {
        auto material = std::make_unique<Material>(name);
        material->SetMainColor(color);
        material->SetShaderName("Liquid");
        material->SetMainTextureScale({2, 3});
        // Ownership is moved into the content, so the reference comes from what AddAsset returns;
        // the local pointer is null by then.
        return *static_cast<Material*>(Content::Of(world).AddAsset(std::move(material)));
    }
    template <class T>
    T& Make(const char* name = "Object") {
        return *world.Spawn(name)->AddComponent<T>();
    }
    TestWorld world;
};

TEST_F(RendererTest, MaterialIsCopiedOnFirstAccessAndOnlyForThatRenderer) {
    Material& red = AddMaterial("Red", Color::red);
    Material& blue = AddMaterial("Blue", Color::blue);
    auto& a = Make<MeshRenderer>("A");
    auto& b = Make<MeshRenderer>("B");
    a.SetSharedMaterials({&red, &blue});
    b.SetSharedMaterial(&red);

    // The first call makes the copy; the checks below compare it with the asset by address and by
    // value.
    Material* own = a.material();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, &red);
    EXPECT_EQ(own->Name(), "Red (Instance)");
    EXPECT_EQ(own->MainColor(), Color::red);
    EXPECT_EQ(own->ShaderName(), "Liquid") << "the copy keeps every property";
    EXPECT_EQ(own->MainTextureScale(), Vector2(2, 3));
    // Adds a new property and changes an existing one, since either could show up in the asset if
    // the copy shared its storage.
    own->SetFloat("_WobbleX", 0.5f);
    own->SetMainColor(Color::green);
    EXPECT_EQ(red.MainColor(), Color::red) << "the asset is untouched";
    EXPECT_FALSE(red.HasProperty("_WobbleX"));
    EXPECT_EQ(b.sharedMaterial(), &red) << "so is the other renderer";
    EXPECT_EQ(a.material(), own) << "one copy per slot, made once";
    EXPECT_EQ(a.sharedMaterial(), own) << "the slot now holds the copy";
    EXPECT_EQ(a.sharedMaterials()[1].Get(), &blue) << "other slots copy only through materials()";

    // Slot 0 already has its copy and must give it back, while slot 1 is copied here for the first
    // time.
    const std::vector<Material*> all = a.materials();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], own);
    EXPECT_EQ(all[1]->Name(), "Blue (Instance)");

    // Putting the asset back makes the slot shared again. The old copy was turned green, so red
    // shows that the next access copies the asset anew.
    a.SetSharedMaterial(&red);
    EXPECT_EQ(a.sharedMaterial(), &red);
    Material* again = a.material();
    EXPECT_NE(again, &red);
    EXPECT_EQ(again->MainColor(), Color::red) << "a new copy of the asset, not the old copy";

    a.SetMaterial(&blue);
    EXPECT_EQ(b.material()->Name(), "Red (Instance)");
    EXPECT_EQ(a.sharedMaterial(), &blue) << "a material given as such goes in uncopied";

    // With no slots there is nothing to copy: null and an empty list, not a new material.
    auto& none = Make<MeshRenderer>("None");
    EXPECT_EQ(none.material(), nullptr);
    EXPECT_TRUE(none.materials().empty());
}

TEST_F(RendererTest, CopiedMaterialsGoWithTheirRenderer) {
    Material& red = AddMaterial("Red", Color::red);
    auto& renderer = Make<MeshRenderer>();
    renderer.SetSharedMaterial(&red);
    // A Ref, not a raw pointer, so that it can still be asked after the copy is gone.
    const Ref<Material> own = renderer.material();
    Object::Destroy(renderer.gameObject());
    world.StepFrames(1);
    EXPECT_FALSE(own);
    EXPECT_TRUE(red.Alive());
}

TEST_F(RendererTest, LinePointsInWorldAndLocalSpace) {
    auto& line = Make<LineRenderer>("Line");
    Transform& t = line.transform();
    t.SetPosition({1, 0, 0});
    t.SetRotation(Quaternion::Euler(0, 90, 0));  // local +Z is world +X
    t.SetLocalScale({2, 2, 2});
    line.SetPositions({{0, 0, 1}, {0, 1, 0}});
    ASSERT_EQ(line.PositionCount(), 2);

    EXPECT_TRUE(VectorNear(line.GetWorldPosition(0), {0, 0, 1})) << "world space: as given";
    line.useWorldSpace = false;
    // Local (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and moved to (3, 0, 0); the
    // second point goes to (0, 2, 0) and then (1, 2, 0).
    EXPECT_TRUE(VectorNear(line.GetWorldPosition(0), {3, 0, 0}));
    EXPECT_TRUE(VectorNear(line.GetWorldPosition(1), {1, 2, 0}));
    EXPECT_TRUE(VectorNear(line.GetPosition(0), {0, 0, 1})) << "points stay as they were given";

    line.startWidth = 0.2f;
    line.endWidth = 0.1f;
    // The points span (1, 0, 0) to (3, 2, 0), and the larger width, 0.2, adds 0.1 on each side.
    const Bounds box = line.bounds();
    EXPECT_TRUE(VectorNear(box.Min(), {0.9f, -0.1f, -0.1f}));
    EXPECT_TRUE(VectorNear(box.Max(), {3.1f, 2.1f, 0.1f}));

    line.SetPositionCount(4);
    EXPECT_TRUE(VectorNear(line.GetPosition(1), {0, 1, 0})) << "growing keeps the points";
    EXPECT_TRUE(VectorNear(line.GetPosition(3), Vector3::zero));
    line.SetPosition(3, {5, 5, 5});
    EXPECT_TRUE(VectorNear(line.GetPosition(3), {5, 5, 5}));
    line.SetPositionCount(1);
    EXPECT_EQ(line.PositionCount(), 1);
    // Index 1 is just past the end of a line of one point, the nearest index that must be refused.
    line.SetPosition(1, {9, 9, 9});
    EXPECT_TRUE(world.Logged("position index 1 is outside the line of 1 points"));
    EXPECT_EQ(line.PositionCount(), 1);
    line.SetPositionCount(-3);
    EXPECT_EQ(line.PositionCount(), 0);
}

TEST_F(RendererTest, ParticlesPlayForTheirDurationPauseAndStop) {
    // Awake has run by the time Make returns; loop and duration are set afterwards and still
    // count, as they are read at each query.
    auto& sparks = Make<ParticleSystem>("Sparks");
    EXPECT_TRUE(sparks.IsPlaying()) << "plays on awake";
    sparks.loop = false;
    sparks.duration = 0.5f;
    world.StepSeconds(0.25f);
    sparks.Pause();
    EXPECT_TRUE(sparks.IsPaused());
    EXPECT_FALSE(sparks.IsPlaying());
    const float heldAt = sparks.Time();
    // Longer than the whole duration, so a clock still running would show as a changed time.
    world.StepSeconds(1.0f);
    EXPECT_FLOAT_EQ(sparks.Time(), heldAt) << "a paused system holds still";
    sparks.Play();
    EXPECT_TRUE(sparks.IsPlaying());
    // 0.25 s before the pause and 0.2 s now make 0.45 s, just short of 0.5; the next 0.1 s passes
    // it.
    world.StepSeconds(0.2f);
    EXPECT_TRUE(sparks.IsPlaying()) << "went on from where it was paused";
    world.StepSeconds(0.1f);
    EXPECT_FALSE(sparks.IsPlaying()) << "without loop it ends after its duration";
    EXPECT_TRUE(sparks.IsStopped());

    sparks.Play();
    EXPECT_TRUE(sparks.IsPlaying()) << "an ended system plays again from the start";
    sparks.loop = true;
    // 1.2 s is two full cycles of 0.5 s and 0.2 s of a third.
    world.StepSeconds(1.2f);
    EXPECT_TRUE(sparks.IsPlaying());
    EXPECT_NEAR(sparks.Time(), 0.2f, 0.02f) << "a loop starts over";
    sparks.Clear();
    EXPECT_TRUE(sparks.IsPlaying());
    EXPECT_NEAR(sparks.Time(), 0.0f, 1e-6f);
    sparks.Stop();
    EXPECT_TRUE(sparks.IsStopped());
    EXPECT_EQ(sparks.Time(), 0.0f);
}

TEST_F(RendererTest, ParticleCallsReachTheSystemsBelowUnlessToldNot) {
    // Both systems have playOnAwake off, so whatever plays later was started by a call.
    world.Load(R"({"objects": [{"name": "Jet", "components": [{"type": "ParticleSystem",
      "playOnAwake": false}], "children": [{"name": "Smoke", "components": [
        {"type": "ParticleSystem", "playOnAwake": false, "duration": 2, "loop": false}]}]}]})");
    auto* jet = world.Find<ParticleSystem>("Jet");
    auto* smoke = world.Find<ParticleSystem>("Jet/Smoke");
    ASSERT_TRUE(jet && smoke);
    EXPECT_FALSE(jet->IsPlaying());
    EXPECT_FALSE(smoke->loop);
    EXPECT_EQ(smoke->duration, 2.0f);
    // The default reaches Smoke below Jet; Stop(false) then leaves Smoke playing.
    jet->Play();
    EXPECT_TRUE(smoke->IsPlaying());
    jet->Stop(false);
    EXPECT_FALSE(jet->IsPlaying());
    EXPECT_TRUE(smoke->IsPlaying());
}

TEST_F(RendererTest, SceneDataSetsEveryRenderField) {
    AddMaterial("Glow", Color::yellow);
    Content::Of(world).AddAsset(Mesh::CreateBox({1, 2, 3}, "Crate"));
    // The line's settings differ from the defaults, so that a field the loader skipped would fail
    // its check.
    world.Load(R"({"objects": [
      {"name": "Arc", "components": [{"type": "LineRenderer", "enabled": false,
        "useWorldSpace": false, "startWidth": 0.05, "endWidth": 0.01,
        "startColor": [0, 1, 0, 1], "endColor": [0, 1, 0, 0], "numCapVertices": 5,
        "alignment": "TransformZ", "materials": ["Glow"], "shadowCastingMode": "Off",
        "positions": [[0, 0, 0], [0, 0, 1], [0, 1, 2]]}]},
      {"name": "Crate", "components": [{"type": "MeshFilter", "sharedMesh": "Crate"},
        {"type": "MeshRenderer", "materials": ["Glow", "Glow"]}]},
      {"name": "Body", "children": [{"name": "Hips"}], "components": [
        {"type": "SkinnedMeshRenderer", "sharedMesh": "Crate", "rootBone": "Body/Hips",
         "bones": ["Body/Hips"], "shadowCastingMode": "ShadowsOnly"}]},
      {"name": "Lamp", "components": [{"type": "Light", "color": [1, 0.5, 0], "range": 4}]}]})");

    const auto* arc = world.Find<LineRenderer>("Arc");
    ASSERT_NE(arc, nullptr);
    EXPECT_FALSE(arc->Enabled());
    EXPECT_FALSE(arc->useWorldSpace);
    EXPECT_FLOAT_EQ(arc->startWidth, 0.05f);
    EXPECT_FLOAT_EQ(arc->endWidth, 0.01f);
    EXPECT_EQ(arc->startColor, Color(0, 1, 0, 1));
    EXPECT_EQ(arc->endColor, Color(0, 1, 0, 0));
    EXPECT_EQ(arc->numCapVertices, 5);
    EXPECT_EQ(arc->alignment, LineAlignment::TransformZ);
    EXPECT_EQ(arc->shadowCastingMode, ShadowCastingMode::Off);
    ASSERT_EQ(arc->PositionCount(), 3);
    EXPECT_EQ(arc->GetPosition(2), Vector3(0, 1, 2));
    ASSERT_NE(arc->sharedMaterial(), nullptr);
    EXPECT_EQ(arc->sharedMaterial()->Name(), "Glow");

    const auto* crate = world.Find<MeshRenderer>("Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->sharedMaterials().size(), 2u);
    // The object has no scale or rotation of its own, so the mesh's size comes through unchanged.
    EXPECT_TRUE(VectorNear(crate->bounds().Size(), {1, 2, 3}));

    const auto* body = world.Find<SkinnedMeshRenderer>("Body");
    ASSERT_NE(body, nullptr);
    // The data names an object by its path, and the Ref resolves to that object's Transform.
    EXPECT_EQ(body->rootBone.Get(), &world.FindObject("Body/Hips")->transform());
    ASSERT_EQ(body->bones.size(), 1u);
    EXPECT_EQ(body->sharedMesh->Name(), "Crate");
    EXPECT_EQ(body->shadowCastingMode, ShadowCastingMode::ShadowsOnly);

    const auto* lamp = world.Find<Light>("Lamp");
    ASSERT_NE(lamp, nullptr);
    // Three numbers in the data leave alpha at 1.
    EXPECT_EQ(lamp->color, Color(1, 0.5f, 0, 1));
    EXPECT_EQ(lamp->range, 4.0f);
}

TEST_F(RendererTest, BareRendererIsNoComponentOfData) {
    // Renderer is registered as the base of the other kinds, but its constructor is protected, so
    // data that names it must be refused.
    EXPECT_THROW(
        world.Load(R"({"objects": [{"name": "X", "components": [{"type": "Renderer"}]}]})"),
        DataError);
}

}  // namespace
}  // namespace engine
