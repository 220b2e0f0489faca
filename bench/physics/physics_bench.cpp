// The physics world's cost: a settling pile stepped through the engine and, for the ratio, the
// same pile in Bullet alone; rays against a field of static colliders; character controllers
// walking about a room; sphere overlaps through the engine and, for the ratio, as Bullet's own
// contact test.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/bullet.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace {

using namespace engine;

// Builds every scene outside the timed loop or under a paused timer, so a result covers only steps
// or queries. PileLayout feeds both the engine pile and the Bullet pile, and StaticField feeds
// both overlap tests, so a change to either moves both sides of its ratio. Engine worlds are made
// current before they are filled and stepped at least once before timing. Items processed are
// steps for the piles, but boxes, rays, walkers or probes elsewhere.
constexpr float kStep = 1.0f / 60.0f;
// Two simulated seconds. One benchmark iteration runs them all, so its time has to be divided by
// 120 to get the cost of a step.
constexpr int kPileSteps = 120;

// 500 unit boxes, 10 x 10 in each of 5 layers, a little apart and each a little turned, so the
// pile falls, collides and settles instead of resting from the start.
struct PileBox {
    Vector3 position;
    Quaternion rotation;
};

// Uses no random numbers, so each call returns the same boxes in the same order. Columns and rows
// run from -4.7 to 4.75, and the layers' centres sit at 0.6, 1.7, 2.8, 3.9 and 5.0 above a floor
// whose top is at 0.
std::vector<PileBox> PileLayout() {
    std::vector<PileBox> boxes;
    for (int layer = 0; layer < 5; ++layer) {
        for (int row = 0; row < 10; ++row) {
            for (int column = 0; column < 10; ++column) {
                // Read before the push, so it is the new box's own index. Box 25 gets 25 % 7 = 4,
                // a tilt of 8 degrees, and 25 % 11 = 3, a turn of 9; the pair repeats after 77
                // boxes.
                const int i = static_cast<int>(boxes.size());
                boxes.push_back({{static_cast<float>(column) * 1.05f - 4.7f,
                                  0.6f + static_cast<float>(layer) * 1.1f,
                                  static_cast<float>(row) * 1.05f - 4.7f},
                                 Quaternion::Euler(static_cast<float>(i % 7) * 2.0f,
                                                   static_cast<float>(i % 11) * 3.0f, 0.0f)});
            }
        }
    }
    return boxes;
}

struct EnginePile {
    std::unique_ptr<World> world = std::make_unique<World>(1);
    EnginePile() {
        world->MakeCurrent();
        world->Clock().fixedDeltaTime = kStep;
        GameObject* floor = world->CreateGameObject("Floor");
        floor->transform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->SetSize({50, 1, 50});
        for (const PileBox& b : PileLayout()) {
            GameObject* go = world->CreateGameObject("Box");
            go->transform().SetPositionAndRotation(b.position, b.rotation);
            go->AddComponent<BoxCollider>();
            go->AddComponent<Rigidbody>();
        }
        world->Step(kStep);  // the first step builds Bullet's side; it is not what's measured
    }
};

void BM_EnginePile500(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto pile = std::make_unique<EnginePile>();
        state.ResumeTiming();
        for (int i = 0; i < kPileSteps; ++i) pile->world->Step(kStep);
        state.PauseTiming();
        // Destroyed here, while the timer is paused; left to the end of the loop body, the
        // teardown would be timed.
        pile.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPileSteps);
}
BENCHMARK(BM_EnginePile500)->Unit(benchmark::kMillisecond);

// 10,000 unit boxes resting apart on one floor, stepped once they have settled: what the
// engine adds to a step where nothing moves and every box keeps a contact with the floor.
void BM_RestingBoxes10000(benchmark::State& state) {
    World world(5);
    world.MakeCurrent();
    world.Clock().fixedDeltaTime = kStep;
    GameObject* floor = world.CreateGameObject("Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({200, 1, 200});
    for (int row = 0; row < 100; ++row) {
        for (int column = 0; column < 100; ++column) {
            GameObject* go = world.CreateGameObject("Box");
            go->transform().SetPosition({static_cast<float>(column) * 1.5f - 75.0f, 0.5f,
                                         static_cast<float>(row) * 1.5f - 75.0f});
            go->AddComponent<BoxCollider>();
            go->AddComponent<Rigidbody>();
        }
    }
    // 180 steps are three simulated seconds, longer than the two seconds of quiet Bullet by
    // default asks for before a body may sleep.
    for (int i = 0; i < 180; ++i) world.Step(kStep);  // settle and fall asleep
    for (auto _ : state) world.Step(kStep);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_RestingBoxes10000)->Unit(benchmark::kMillisecond);

// The same pile with Bullet set up as the physics world sets it up.
struct RawPile {
    // The order of these members matters. The dispatcher and the world keep pointers to members
    // declared above them, so those must be built first and destroyed last. The shapes and objects
    // are destroyed before the world, which is why the destructor empties it.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    RawPile() {
        world.setGravity(btVector3(0, -9.81f, 0));
        // By default Bullet recomputes the bounds of every object at each step; with this off it
        // does so only for active ones.
        world.setForceUpdateAllAabbs(false);
        btContactSolverInfo& info = world.getSolverInfo();
        info.m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS | SOLVER_RANDMIZE_ORDER;
        info.m_restitutionVelocityThreshold = 2.0f;
        // A signed distance: contacts more than 1 cm deep are pushed apart by the split impulse,
        // which adds no lasting velocity, and shallower ones through the ordinary velocity solve.
        info.m_splitImpulsePenetrationThreshold = -0.01f;
        // Friction 0.6 between two default surfaces: Bullet multiplies the two coefficients.
        const float friction = std::sqrt(0.6f);
        auto floorShape = std::make_unique<btBoxShape>(btVector3(25, 0.5f, 25));
        floorShape->setMargin(0.01f);
        auto floor = std::make_unique<btCollisionObject>();
        floor->setCollisionShape(floorShape.get());
        floor->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        floor->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        floor->setFriction(friction);
        floor->setContactProcessingThreshold(0.002f);
        // addCollisionObject does not put a static object to sleep as addRigidBody does. Left
        // active, the floor would have its bounds recomputed each step and its pairs with sleeping
        // boxes tested again.
        floor->forceActivationState(ISLAND_SLEEPING);
        // Has to follow the shape and the transform: Bullet works out the bounds here and, with
        // the floor asleep, does not refresh them during a step.
        world.addCollisionObject(floor.get());
        shapes.push_back(std::move(floorShape));
        objects.push_back(std::move(floor));
        // Bullet multiplies angular velocity by (1 - damping) ^ step. Solving that for a factor of
        // 1 / (1 + 0.05 * step) gives this expression; at 1/60 s the damping is about 0.0488 and
        // each step keeps about 0.99917 of the spin.
        const float angularDamping =
            1.0f - static_cast<float>(std::pow(1.0 + 0.05 * kStep, -1.0 / kStep));
        for (const PileBox& b : PileLayout()) {
            auto shape = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
            shape->setMargin(0.01f);
            btVector3 inertia;
            // Comes to 1/6 about each axis for a unit box of mass 1. With zero inertia the body
            // would not turn at all.
            shape->calculateLocalInertia(1.0f, inertia);
            btRigidBody::btRigidBodyConstructionInfo ci(1.0f, nullptr, shape.get(), inertia);
            ci.m_startWorldTransform =
                btTransform(btQuaternion(b.rotation.x, b.rotation.y, b.rotation.z, b.rotation.w),
                            btVector3(b.position.x, b.position.y, b.position.z));
            auto body = std::make_unique<btRigidBody>(ci);
            body->setFriction(friction);
            body->setDamping(0.0f, angularDamping);
            body->setSleepingThresholds(0.1f, 0.1f);
            body->setContactProcessingThreshold(0.002f);
            world.addRigidBody(body.get());
            shapes.push_back(std::move(shape));
            objects.push_back(std::move(body));
        }
        // Matches the untimed step in EnginePile's constructor. With zero sub-steps allowed,
        // Bullet takes one step of exactly the length given instead of saving up time.
        world.stepSimulation(kStep, 0);
    }
    // Bullet's world does not own its objects, yet it visits those still in it while being
    // destroyed. They are freed before it, so each must be taken out first.
    ~RawPile() {
        for (auto& o : objects) {
            if (auto* body = btRigidBody::upcast(o.get())) {
                world.removeRigidBody(body);
            } else {
                world.removeCollisionObject(o.get());
            }
        }
    }
};

void BM_RawBulletPile500(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto pile = std::make_unique<RawPile>();
        state.ResumeTiming();
        for (int i = 0; i < kPileSteps; ++i) pile->world.stepSimulation(kStep, 0);
        state.PauseTiming();
        pile.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPileSteps);
}
BENCHMARK(BM_RawBulletPile500)->Unit(benchmark::kMillisecond);

// 1,000 boxes scattered over a 100 m square, and 1,000 rays across it.
void BM_Raycasts1000Against1000Statics(benchmark::State& state) {
    World world(7);
    world.MakeCurrent();
    RandomGenerator& rng = world.Rng();
    for (int i = 0; i < 1000; ++i) {
        GameObject* go = world.CreateGameObject("Static");
        go->transform().SetPositionAndRotation(
            {rng.Range(-50.0f, 50.0f), rng.Range(0.0f, 4.0f), rng.Range(-50.0f, 50.0f)},
            Quaternion::Euler(0, rng.Range(0.0f, 360.0f), 0));
        go->AddComponent<BoxCollider>()->SetSize(
            {rng.Range(0.5f, 3.0f), rng.Range(0.5f, 3.0f), rng.Range(0.5f, 3.0f)});
    }
    struct Cast {
        Vector3 origin, direction;
    };
    // Drawn ahead, so the timed loop spends nothing on random numbers or rotations. The headings
    // turn about y only, which keeps the rays level.
    std::vector<Cast> casts;
    for (int i = 0; i < 1000; ++i) {
        const Vector3 origin{rng.Range(-50.0f, 50.0f), rng.Range(0.5f, 3.5f),
                             rng.Range(-50.0f, 50.0f)};
        const float heading = rng.Range(0.0f, 360.0f);
        casts.push_back({origin, Quaternion::Euler(0, heading, 0) * Vector3::forward});
    }
    world.Step(0.02f);
    int hits = 0;
    for (auto _ : state) {
        for (const Cast& c : casts) {
            RaycastHit hit;
            hits += Physics::Raycast(c.origin, c.direction, hit, 30.0f) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(casts.size()));
}
BENCHMARK(BM_Raycasts1000Against1000Statics)->Unit(benchmark::kMicrosecond);

// Walks a controller straight on, turning whenever a wall stops it.
class Wanderer : public Behaviour {
public:
    Vector3 heading{1, 0, 0};
    void Update() override {
        auto* cc = GetComponent<CharacterController>();
        // Must come before the flags are read, since they are used here as the result of this
        // frame's move.
        cc->SimpleMove(heading * 3.0f);
        if (HasAny(cc->CollisionFlags(), CollisionFlags::Sides)) {
            // 97 degrees instead of a right angle keeps a walker off the same four directions:
            // four turns make 388, which is 28 degrees past the start.
            heading = Quaternion::Euler(0, 97, 0) * heading;
        }
    }
};

void BM_Controllers16InARoom(benchmark::State& state) {
    World world(3);
    world.MakeCurrent();
    world.Clock().fixedDeltaTime = 1.0f / 72.0f;
    auto box = [&](const Vector3& at, const Vector3& size) {
        GameObject* go = world.CreateGameObject("Room");
        go->transform().SetPosition(at);
        go->AddComponent<BoxCollider>()->SetSize(size);
    };
    box({0, -0.5f, 0}, {20, 1, 20});
    // Walls centred at 10.5 and 1 thick have their inner faces at 10, on the floor's edge. Their
    // length of 22 makes them overlap at the corners, so no gap is left.
    box({10.5f, 1.5f, 0}, {1, 3, 22});
    box({-10.5f, 1.5f, 0}, {1, 3, 22});
    box({0, 1.5f, 10.5f}, {22, 3, 1});
    box({0, 1.5f, -10.5f}, {22, 3, 1});
    for (int i = 0; i < 8; ++i) {  // steps and pillars to climb and slide along
        const float a = static_cast<float>(i) * 45.0f * Mathf::Deg2Rad;
        // The slab's top is at 0.2, low enough to be a step. The pillar stands further out in the
        // same direction: for i = 2 they are at z = 5 and z = 7.5.
        box({std::cos(a) * 5.0f, 0.1f, std::sin(a) * 5.0f}, {1.5f, 0.2f, 1.5f});
        box({std::cos(a) * 7.5f, 1.0f, std::sin(a) * 7.5f}, {0.6f, 2.0f, 0.6f});
    }
    for (int i = 0; i < 16; ++i) {
        GameObject* go = world.CreateGameObject("Walker");
        const float a = static_cast<float>(i) * 22.5f * Mathf::Deg2Rad;
        // On a ring of radius 3, neighbours 22.5 degrees apart are about 1.17 m from each other,
        // so walkers 0.6 m wide start clear of one another and of the slabs.
        go->transform().SetPosition({std::cos(a) * 3.0f, 1.1f, std::sin(a) * 3.0f});
        auto* cc = go->AddComponent<CharacterController>();
        cc->SetRadius(0.3f);
        cc->SetHeight(1.8f);
        go->AddComponent<Wanderer>()->heading =
            Quaternion::Euler(0, static_cast<float>(i) * 40.0f, 0) * Vector3::forward;
    }
    for (int i = 0; i < 72; ++i) world.Step(1.0f / 72.0f);  // settle on the floor
    for (auto _ : state) world.Step(1.0f / 72.0f);
    state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(BM_Controllers16InARoom)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// 1,000 boxes scattered over a 100 m square, as the rays above meet them, and 1,000 spheres of
// 1 m radius about it: what an overlap query costs through the engine, and the same query asked
// of Bullet directly (a contact test against the collision world) for the ratio.
struct StaticField {
    struct Box {
        Vector3 position;
        float yaw;
        Vector3 size;
    };
    std::vector<Box> boxes;
    std::vector<Vector3> probes;
    static constexpr float kProbeRadius = 1.0f;

    StaticField() {
        // A local generator with a fixed argument gives each StaticField the same contents. The
        // probes are drawn after the boxes from the same sequence, so changing the number of boxes
        // also moves every probe.
        RandomGenerator rng(11);
        for (int i = 0; i < 1000; ++i) {
            const Vector3 position{rng.Range(-50.0f, 50.0f), rng.Range(0.0f, 4.0f),
                                   rng.Range(-50.0f, 50.0f)};
            const float yaw = rng.Range(0.0f, 360.0f);
            const Vector3 size{rng.Range(0.5f, 3.0f), rng.Range(0.5f, 3.0f), rng.Range(0.5f, 3.0f)};
            boxes.push_back({position, yaw, size});
        }
        for (int i = 0; i < 1000; ++i)
            probes.push_back(
                {rng.Range(-50.0f, 50.0f), rng.Range(0.5f, 3.5f), rng.Range(-50.0f, 50.0f)});
    }
};

void BM_OverlapSphere1000Against1000Statics(benchmark::State& state) {
    const StaticField field;
    World world(7);
    world.MakeCurrent();
    for (const StaticField::Box& b : field.boxes) {
        GameObject* go = world.CreateGameObject("Static");
        go->transform().SetPositionAndRotation(b.position, Quaternion::Euler(0, b.yaw, 0));
        go->AddComponent<BoxCollider>()->SetSize(b.size);
    }
    world.Step(0.02f);
    std::size_t found = 0;
    for (auto _ : state) {
        for (const Vector3& p : field.probes)
            found += Physics::OverlapSphere(p, StaticField::kProbeRadius).size();
        benchmark::DoNotOptimize(found);
    }
    // Overlaps per pass over all the probes. Set it beside the same counter in the raw contact
    // test to see whether both sides find the same amount.
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(field.probes.size()));
}
BENCHMARK(BM_OverlapSphere1000Against1000Statics)->Unit(benchmark::kMicrosecond);

void BM_RawContactTest1000Against1000Statics(benchmark::State& state) {
    const StaticField field;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    for (const StaticField::Box& b : field.boxes) {
        // Bullet takes half extents where the engine's collider takes the full size, so a side of
        // 3 becomes 1.5.
        auto shape = std::make_unique<btBoxShape>(
            btVector3(b.size.x * 0.5f, b.size.y * 0.5f, b.size.z * 0.5f));
        shape->setMargin(0.01f);
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape.get());
        const Quaternion q = Quaternion::Euler(0, b.yaw, 0);
        object->setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w),
                                              btVector3(b.position.x, b.position.y, b.position.z)));
        object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        world.addCollisionObject(object.get());
        shapes.push_back(std::move(shape));
        objects.push_back(std::move(object));
    }
    // Rebuilds the trees that grew by one insertion at a time, so the queries do not pay for the
    // order in which boxes were added.
    broadphase.optimize();
    world.updateAabbs();
    btSphereShape sphere(StaticField::kProbeRadius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    // Counts each object once, however many points it has with the probe.
    struct Found final : btCollisionWorld::ContactResultCallback {
        std::vector<const btCollisionObject*> objects;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper* w1, int, int) override {
            // Bullet can report points that are near but still apart; only a distance of zero or
            // less counts as an overlap.
            if (cp.getDistance() > 0.0f) return 0.0f;
            const btCollisionObject* other = w0->getCollisionObject();
            // The probe may be on either side of the pair, so when the first object is the probe
            // the box is the second.
            if (other == probeObject) other = w1->getCollisionObject();
            if (std::find(objects.begin(), objects.end(), other) == objects.end())
                objects.push_back(other);
            return 0.0f;
        }
        const btCollisionObject* probeObject = nullptr;
    } result;
    result.probeObject = &probe;
    std::size_t found = 0;
    for (auto _ : state) {
        for (const Vector3& p : field.probes) {
            probe.setWorldTransform(
                btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            // Without this, a box found by an earlier probe would be counted again in each later
            // size.
            result.objects.clear();
            world.contactTest(&probe, result);
            found += result.objects.size();
        }
        benchmark::DoNotOptimize(found);
    }
    // The objects are declared after the world and so are freed before it; none may still be
    // registered by then.
    for (auto& o : objects) world.removeCollisionObject(o.get());
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(field.probes.size()));
}
BENCHMARK(BM_RawContactTest1000Against1000Statics)->Unit(benchmark::kMicrosecond);

}  // namespace
