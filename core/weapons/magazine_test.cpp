#include "core/weapons/magazine.h"

#include <gtest/gtest.h>

#include "engine/physics/physics_test_support.h"

namespace Vexa {
namespace {

TEST(Magazine, ShowsOneGraphicPerBulletAndStaysWithinItsBounds) {
    engine::testing::PhysicsTestWorld world;
    world.BeginBatch();
    engine::GameObject* go = world.Spawn("Clip");
    engine::GameObject* graphics = world.Spawn("Rounds");
    graphics->transform().SetParent(&go->transform(), false);
    for (int i = 0; i < 4; ++i)
        world.Spawn("Round")->transform().SetParent(&graphics->transform(), false);
    auto* m = go->AddComponent<Magazine>();
    m->MaxBulletCount = 4;
    m->CurrentBulletCount = 2;
    m->BulletGraphicsParent = &graphics->transform();
    world.EndBatch();
    auto shown = [&] {
        int n = 0;
        for (int i = 0; i < 4; ++i)
            n += graphics->transform().GetChild(i)->gameObject().ActiveSelf();
        return n;
    };
    EXPECT_EQ(shown(), 2);
    for (int i = 0; i < 3; ++i) m->RemoveBullet();
    EXPECT_EQ(m->CurrentBulletCount, 0);
    EXPECT_EQ(shown(), 0);
    for (int i = 0; i < 6; ++i) m->AddBullet();
    EXPECT_EQ(m->CurrentBulletCount, 4);
    EXPECT_EQ(shown(), 4);
}

}  // namespace
}  // namespace Vexa
