/*
 * Runs shots, launchers, explosions and bullet holes in a small physics world and checks health,
 * velocities and object lifetimes after stepping it. The fixture builds the common pieces: a
 * damageable box, a shot without gravity and a hole template parked far away. Tests hold objects
 * that may vanish by Ref, which reads as null after destruction. Several checks depend on when the
 * world is stepped, since some effects show at once and others only after a frame, a physics step
 * or a delay.
 */
#include "core/weapons/projectile.h"

#include <gtest/gtest.h>

#include "core/damage/damageable.h"
#include "core/weapons/bullet_hole.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_test_support.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/instantiate.h"

namespace Vexa {
namespace {

using engine::GameObject;
using engine::Vector3;

class ProjectileTest : public ::testing::Test {
protected:
    engine::testing::PhysicsTestWorld world{72.0f};

    // Time scale is global. A failed ASSERT in the slow-motion test returns early with it at 0.5,
    // which would slow the tests that follow.
    void TearDown() override { engine::Time::SetTimeScale(1.0f); }

    Damageable* Target(const char* name, const Vector3& at, float health = 100.0f) {
        GameObject* go = world.Box(name, at, {1, 1, 1}, false);
        auto* d = go->AddComponent<Damageable>();
        d->Health = health;
        // The object must outlive its damage so that Health can still be read.
        d->DestroyOnDeath = false;
        return d;
    }
    // A live shot a metre before the wall at z = 3, flying toward it.
    Projectile* Shot(float speed) {
        GameObject* go = world.Ball("Shot", {0, 1, 1}, 0.05f, true);
        auto* body = go->GetComponent<engine::Rigidbody>();
        // Without gravity the shot stays at height 1 and meets the box head on, even when it is
        // slow.
        body->SetUseGravity(false);
        auto* p = go->AddComponent<Projectile>();
        // Lets Start run and find the rigid body before the shot gets its speed.
        world.StepFrames(1);
        body->SetVelocity({0, 0, speed});
        return p;
    }
    // An effect template out of everyone's way: a hole with a decal child.
    GameObject* HoleTemplate() {
        GameObject* fx = world.Spawn("HoleFX");
        fx->transform().SetPosition({0, 500, 0});
        fx->transform().SetLocalScale({3, 3, 3});  // every hole sets its own size
        GameObject* decal = world.Spawn("Decal");
        decal->transform().SetParent(&fx->transform(), false);
        fx->AddComponent<BulletHole>()->BulletHoleDecal = &decal->transform();
        return fx;
    }
};

TEST_F(ProjectileTest, ContactDamagesOnceAndEndsTheShotUnlessTooSlow) {
    struct Case {
        float speed;
        float minForceHit;
        bool counts;
    };
    // A fast shot counts, one at 0.01 m/s falls below the 0.02 threshold, and the same slow shot
    // counts once the threshold is 0.
    for (const Case c :
         {Case{8.0f, 0.02f, true}, Case{0.01f, 0.02f, false}, Case{0.01f, 0.0f, true}}) {
        SCOPED_TRACE(testing::Message() << c.speed << " " << c.minForceHit);
        Damageable* wall = Target("Wall", {0, 1, 3});
        Projectile* shot = Shot(c.speed);
        shot->MinForceHit = c.minForceHit;
        engine::Ref<GameObject> shotObject = &shot->gameObject();
        int dealt = 0;
        shot->onDealtDamageEvent.AddListener([&] { ++dealt; });
        // At 0.01 m/s the shot covers only 5 mm in the half second below, so it has to start
        // almost touching. The wall's face is at 3 - 0.5 = 2.5, and 0.051 is the ball's radius of
        // 0.05 plus 1 mm.
        if (c.speed < 1.0f) {
            // Creep up to the wall: a millimetre away, barely moving forward.
            shot->transform().SetPosition({0, 1, 2.5f - 0.051f});
        }
        world.StepSeconds(0.5f);
        // One hit with the default damage leaves 100 - 25 = 75. A second hit would leave 50 and
        // raise the event twice.
        EXPECT_EQ(wall->Health, c.counts ? 75.0f : 100.0f);
        EXPECT_EQ(dealt, c.counts ? 1 : 0);
        EXPECT_EQ(shotObject.Get() == nullptr, c.counts);
        // Clears the lane and steps once so the removal takes effect, or the next case would meet
        // the old wall.
        engine::Object::Destroy(&wall->gameObject());
        if (shotObject) engine::Object::Destroy(shotObject.Get());
        world.StepFrames(1);
    }
}

TEST_F(ProjectileTest, RaycastBulletFliesInSlowMotionThenBecomesAHarmlessRay) {
    Damageable* near = Target("Near", {0, 1, 3});
    Damageable* far = Target("Far", {0, 1, 15});
    // With the near box gone, the ray from z = 1 reaches the far one, whose face at 14.5 is 13.5
    // away and within the ray's 25.
    engine::Object::Destroy(&near->gameObject());
    // The shot stands still, so it cannot reach a target by contact and whatever happens comes
    // from the ray.
    Projectile* shot = Shot(0.0f);
    shot->ValidLayers = engine::LayerMask::kEverything;
    shot->HitFXPrefab = HoleTemplate();
    engine::Ref<GameObject> shotObject = &shot->gameObject();
    engine::Time::SetTimeScale(0.5f);
    shot->MarkAsRaycastBullet();
    world.StepFrames(5);
    ASSERT_TRUE(shotObject.Get()) << "a raycast bullet lives on in slow motion";

    engine::Time::SetTimeScale(1.0f);
    world.StepFrames(1);
    EXPECT_FALSE(shotObject.Get());
    EXPECT_EQ(far->Health, 100.0f) << "the ray shows the hit but deals no damage";
    int holes = 0;
    // The template is also a BulletHole but sits at z = 0, so the filter counts only holes made on
    // the far box.
    for (BulletHole* h : engine::FindObjectsOfType<BulletHole>())
        if (h->transform().Position().z > 14.0f) ++holes;
    EXPECT_EQ(holes, 1);
}

TEST_F(ProjectileTest, LaserGuidedShotStartsStillAndAcceleratesTowardTheGuide) {
    Projectile* shot = Shot(5.0f);
    GameObject* guide = world.Spawn("Muzzle");
    guide->transform().SetRotation(engine::Quaternion::Euler(0, 90, 0));  // pointing along +x
    // A high turn rate brings the shot round early, so most of the second's thrust goes along +x.
    shot->TurningSpeed = 50.0f;
    shot->MissileForce = 1.0f;
    shot->MarkAsLaserGuided(&guide->transform());
    auto* body = shot->GetComponent<engine::Rigidbody>();
    // The 5 m/s from Shot must be gone at once, before any step.
    EXPECT_EQ(body->Velocity(), Vector3::zero);
    world.StepSeconds(1.0f);
    EXPECT_GT(body->Velocity().x, 0.5f);
    // The shot first faces +z and gains a little speed that way while turning, so z is only
    // required to stay smaller than x.
    EXPECT_LT(std::fabs(body->Velocity().z), body->Velocity().x);
}

TEST_F(ProjectileTest, LauncherNeedsMuzzleAndTemplate) {
    GameObject* go = world.Spawn("Launcher");
    auto* launcher = go->AddComponent<ProjectileLauncher>();
    // Start has to run here, as it captures the initial force checked at the end.
    world.StepFrames(1);
    EXPECT_EQ(launcher->ShootProjectile(10.0f), nullptr);

    GameObject* round = world.Ball("Grenade", {0, 500, 0}, 0.05f, true);
    GameObject* muzzle = world.Spawn("Muzzle");
    muzzle->transform().SetPosition({0, 2, 0});
    launcher->ProjectileObject = round;
    launcher->MuzzleTransform = &muzzle->transform();
    GameObject* made = launcher->ShootProjectile(10.0f);
    ASSERT_TRUE(made);
    // Nothing is stepped after the launch, so the object must still be exactly at the muzzle.
    EXPECT_EQ(made->transform().Position(), (Vector3{0, 2, 0}));
    EXPECT_NEAR(made->GetComponent<engine::Rigidbody>()->Velocity().z, 10.0f, 1e-4f);
    // Firing with an explicit force of 10 leaves the remembered default of 15 alone.
    EXPECT_EQ(launcher->GetInitialProjectileForce(), 15.0f);
}

TEST_F(ProjectileTest, ExplosionDamagesEachDamageableOnceAndPushesBodies) {
    GameObject* bomb = world.Spawn("Bomb");
    auto* explosive = bomb->AddComponent<Explosive>();
    explosive->ExplosionDamage = 30.0f;
    explosive->ExplosionRadius = 4.0f;
    // A target of three colliders, a body in reach, a body out of reach.
    Damageable* dummy = Target("Dummy", {2, 0, 0});
    // The box from Target plus two spheres give one Damageable three colliders, which the overlap
    // query can report separately.
    dummy->gameObject().AddComponent<engine::SphereCollider>();
    dummy->gameObject().AddComponent<engine::SphereCollider>()->SetRadius(0.2f);
    GameObject* crate = world.Box("Crate", {0, 0, 2}, {0.5f, 0.5f, 0.5f}, true);
    GameObject* farCrate = world.Box("FarCrate", {0, 0, 9}, {0.5f, 0.5f, 0.5f}, true);
    Damageable* barrel = Target("Barrel", {-2, 0, 0});
    // Being explosive itself sends the barrel down the delayed damage path. Its own
    // ExplosionDamage stays at the default 0.
    barrel->gameObject().AddComponent<Explosive>();
    Damageable* outside = Target("Outside", {-9, 0, 0});
    world.StepFrames(1);

    explosive->DoExplosion();
    // Checked without a step, because direct damage lands inside DoExplosion. One hit gives 100 -
    // 30 = 70; one per collider would give 10.
    EXPECT_EQ(dummy->Health, 70.0f);
    EXPECT_EQ(barrel->Health, 100.0f) << "another explosive takes the damage later";
    EXPECT_EQ(outside->Health, 100.0f);
    // Long enough for the push at the physics step, but short of the barrel's 0.1 s delay. The
    // next step brings the total to 0.15 s, past it.
    world.StepSeconds(0.05f);
    EXPECT_GT(crate->GetComponent<engine::Rigidbody>()->Velocity().z, 0.5f);
    EXPECT_EQ(farCrate->GetComponent<engine::Rigidbody>()->Velocity().z, 0.0f);
    EXPECT_EQ(barrel->Health, 100.0f);
    world.StepSeconds(0.1f);
    EXPECT_EQ(barrel->Health, 70.0f);
    EXPECT_EQ(dummy->Health, 70.0f);

    // No damage at 0, but the push stays.
    explosive->ExplosionDamage = 0.0f;
    // Stops the crate so that the speed measured below comes from the second explosion alone.
    crate->GetComponent<engine::Rigidbody>()->SetVelocity(Vector3::zero);
    explosive->DoExplosion();
    world.StepSeconds(0.2f);
    EXPECT_EQ(dummy->Health, 70.0f);
    EXPECT_EQ(barrel->Health, 70.0f);
    EXPECT_GT(crate->GetComponent<engine::Rigidbody>()->Velocity().z, 0.5f);
}

TEST_F(ProjectileTest, BulletHoleAttachedBeforeItsFirstFrameIsSetUpAndSticksByScale) {
    struct Case {
        Vector3 scale;
        bool isStatic;
        bool parented;
        float decalLife;
    };
    // A moving crate with even scale takes the decal as a child. An unevenly scaled one does not,
    // and the decal goes after 0.1 s; on a static one it stays unparented but lives the full 10 s.
    for (const Case c : {Case{{2, 2, 2}, false, true, 10.0f}, Case{{1, 2, 1}, false, false, 0.1f},
                         Case{{1, 2, 1}, true, false, 10.0f}}) {
        SCOPED_TRACE(c.scale.y + (c.isStatic ? 10 : 0));
        GameObject* crate = world.Box("Crate", {0, 1, 3}, {1, 1, 1}, false);
        crate->transform().SetLocalScale(c.scale);
        crate->SetStatic(c.isStatic);
        world.StepFrames(1);
        GameObject* fx =
            engine::Instantiate(*HoleTemplate(), {0, 1, 2.5f}, engine::Quaternion::identity);
        auto* hole = fx->GetComponent<BulletHole>();
        engine::Ref<engine::Transform> decal = hole->BulletHoleDecal;
        // No frame has run since Instantiate, so the hole has to set itself up within this call.
        hole->TryAttachTo(crate->GetComponent<engine::Collider>());
        const float s = fx->transform().LocalScale().x;
        // The template's scale is 3, so a value in this range shows that the hole chose its own
        // size.
        EXPECT_GE(s, 0.75f);
        EXPECT_LE(s, 1.5f);
        EXPECT_EQ(decal->Parent() == &crate->transform(), c.parented);
        // Brackets the lifetime: the decal must exist 0.05 s before its end and be gone 0.05 s
        // after, for example at 9.95 s and 10.05 s.
        world.StepSeconds(c.decalLife - 0.05f);
        EXPECT_TRUE(decal.Get());
        world.StepSeconds(0.1f);
        EXPECT_FALSE(decal.Get());
        engine::Object::Destroy(crate);
        // Gives what is left of this case time to expire before the next one starts.
        world.StepSeconds(10.0f);
    }

    // A hole without a decal attaches nothing and still removes itself.
    GameObject* bare = world.Spawn("BareFX");
    auto* hole = bare->AddComponent<BulletHole>();
    GameObject* wall = world.Box("Wall", {0, 1, 3}, {1, 1, 1}, false);
    hole->TryAttachTo(wall->GetComponent<engine::Collider>());
    engine::Ref<GameObject> bareRef = bare;
    world.StepSeconds(10.1f);
    EXPECT_FALSE(bareRef.Get());
}

}  // namespace
}  // namespace Vexa
