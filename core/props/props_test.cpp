/*
 * Checks the props by stepping a simulated world and comparing transforms, line points, sound
 * volumes and logged messages with values worked out by hand. Three fixtures build the repeated
 * scenes: a chain of waypoints with a platform, a board with a pen, and cups that strike a floor
 * or each other. Each test builds its own world, places its objects, steps a chosen time and then
 * checks, so the step lengths are part of what is tested. Many expectations rest on the
 * components' default field values and change with them.
 */
#include <gtest/gtest.h>

#include "core/props/collision_sound.h"
#include "core/props/marker.h"
#include "core/props/scene_utilities.h"
#include "core/props/waypoints.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/scene/assets.h"
#include "engine/testing/test_world.h"

namespace Vexa {
namespace {

using engine::Vector3;

// --- waypoints and platforms ---

class WaypointChain {
public:
    engine::TestWorld world{50.0f};
    MoveToWaypoint* mover = nullptr;
    std::vector<Waypoint*> nodes;

    // The nodes are all created before they are linked, since each one points at the next. The
    // platform starts 1 m in front of the origin, which at 2 m/s is half a second from a first
    // node placed there. The points must not be empty, because front() is read without a check.
    WaypointChain(std::vector<Vector3> points, float delay, bool loop = false) {
        world.BeginBatch();
        for (std::size_t i = 0; i < points.size(); ++i) {
            engine::GameObject* go = world.Spawn("Node" + std::to_string(i));
            go->transform().SetPosition(points[i]);
            nodes.push_back(go->AddComponent<Waypoint>());
        }
        for (std::size_t i = 0; i + 1 < nodes.size(); ++i) nodes[i]->Destination = nodes[i + 1];
        if (loop) nodes.back()->Destination = nodes.front();
        engine::GameObject* platform = world.Spawn("Platform");
        platform->transform().SetPosition({0, 0, -1});
        platform->AddComponent<engine::BoxCollider>();
        platform->AddComponent<engine::Rigidbody>();
        mover = platform->AddComponent<MoveToWaypoint>();
        mover->Destination = nodes.front();
        mover->StartDelay = delay;
        mover->MovementSpeed = 2.0f;
        world.EndBatch();
    }
    Vector3 Position() const { return mover->transform().Position(); }
};

TEST(MoveToWaypoint, WaitsAtEveryArrivalThenStopsOnTheLastNode) {
    WaypointChain c({{0, 0, 0}, {2, 0, 0}, {2, 0, 2}}, 2.0f);
    c.world.StepSeconds(1.9f);
    EXPECT_EQ(c.Position(), Vector3(0, 0, -1)) << "moved before its start delay";
    // 2 s wait, 0.5 s to the first node, 2 s wait, 1 s to the second.
    c.world.StepSeconds(0.6f + 0.1f);
    EXPECT_LT((c.Position() - Vector3(0, 0, 0)).Magnitude(), 1e-4f);
    EXPECT_EQ(c.mover->Destination.Get(), c.nodes[1]);
    // The clock now stands at 2.6 s and goes on to 4.4 s, just short of the 4.5 s at which the
    // second wait ends.
    c.world.StepSeconds(1.8f);
    EXPECT_LT((c.Position() - Vector3(0, 0, 0)).Magnitude(), 1e-4f) << "left before its delay";
    // This runs to 10.4 s. The second node is reached at about 5.5 s and left at 7.5 s, and the
    // last one is reached at about 8.5 s, so there is time to spare in which a mover that failed
    // to stop would drift away.
    c.world.StepSeconds(6.0f);
    EXPECT_LT((c.Position() - Vector3(2, 0, 2)).Magnitude(), 1e-4f);
    EXPECT_TRUE(c.mover->ReachedDestination);
    EXPECT_TRUE(c.mover->GetComponent<engine::Rigidbody>()->IsKinematic());
}

TEST(MoveToWaypoint, ArrivesAndStopsInsteadOfCirclingTheNode) {
    // 2 m/s at 50 Hz is 0.04 m a step, twice the arrival distance: without clamping the last step
    // the mover would jump past the node and back.
    WaypointChain c({{0, 0, 0.03f}}, 0.0f);
    // The way is 1.03 m, which is 25 full steps of 0.04 m and a remainder of 0.03 m, so the last
    // step has to be a partial one. It ends after about 0.52 s, well inside this second.
    c.world.StepSeconds(1.0f);
    EXPECT_TRUE(c.mover->ReachedDestination);
    EXPECT_LT((c.Position() - Vector3(0, 0, 0.03f)).Magnitude(), 1e-4f);
    const Vector3 settled = c.Position();
    c.world.StepSeconds(0.5f);
    EXPECT_EQ(c.Position(), settled);
}

TEST(MoveToWaypoint, AChainThatNamesItsFirstNodeLoopsAndReportsItsMovement) {
    WaypointChain c({{0, 0, 0}, {1, 0, 0}}, 0.0f, true);
    // The first frame measures from where the mover stands, not from the origin.
    c.world.StepFrames(1);
    EXPECT_LT(c.mover->PositionDifference.Magnitude(), 0.05f);
    c.world.StepSeconds(10.0f);
    EXPECT_FALSE(c.mover->ReachedDestination);
    EXPECT_GT(c.mover->PositionDifference.Magnitude(), 0.0f);
    // Switched off it moves no more, but still reports what moved it.
    c.mover->IsActive = false;
    c.world.StepFrames(2);
    const Vector3 before = c.Position();
    c.mover->transform().SetPosition({5, 0, 0});
    c.world.StepFrames(1);
    EXPECT_EQ(c.Position(), Vector3(5, 0, 0));
    EXPECT_LT((c.mover->PositionDifference - (Vector3(5, 0, 0) - before)).Magnitude(), 1e-5f);
    c.world.StepFrames(1);
    // Nothing moved the platform in this frame, so the difference must fall back to zero and not
    // keep the value of the jump.
    EXPECT_EQ(c.mover->PositionDifference, Vector3(0, 0, 0));
}

TEST(MovingPlatform, ItsFirstDeltaIsItsOwnMoveNotItsPosition) {
    engine::TestWorld world;
    engine::GameObject* go = world.Spawn("Platform");
    // The start is away from the origin and already turned, so a delta taken from zero instead of
    // from the starting pose would show in both checks below.
    go->transform().SetPositionAndRotation({10, 2, -4}, engine::Quaternion::Euler(0, 30, 0));
    auto* platform = go->AddComponent<MovingPlatform>();
    world.StepFrames(1);
    EXPECT_EQ(platform->PositionDelta, Vector3(0, 0, 0));
    EXPECT_LT(engine::Quaternion::Angle(platform->RotationDelta, engine::Quaternion::identity),
              1e-3f);
    go->transform().SetPositionAndRotation({10.5f, 2, -4}, engine::Quaternion::Euler(0, 40, 0));
    world.StepFrames(1);
    EXPECT_LT((platform->PositionDelta - Vector3(0.5f, 0, 0)).Magnitude(), 1e-5f);
    EXPECT_NEAR(platform->RotationDelta.EulerAngles().y, 10.0f, 1e-3f);
}

TEST(SlidingDoorMover, EasesToTheFractionOfItsOpenPosition) {
    engine::TestWorld world;
    auto* door = world.Spawn("Door")->AddComponent<SlidingDoorMover>();
    door->SetTargetPosition(0.5f);
    world.StepSeconds(3.0f);
    // No open position is set, so this also pins the default: half of the way is 0.5 units along
    // negative local x.
    EXPECT_NEAR(door->transform().LocalPosition().x, -0.5f, 1e-4f);
}

// --- marker pen ---

class Whiteboard {
public:
    engine::TestWorld world{50.0f};
    Marker* pen = nullptr;
    engine::Transform* tip = nullptr;

    Whiteboard() {
        world.BeginBatch();
        engine::GameObject* board = world.Spawn("Board");
        // The box is 0.1 deep, so a centre at z = 1.05 puts its near face at z = 1, the plane from
        // which TipAt measures its gap.
        board->transform().SetPosition({0, 1, 1.05f});
        board->AddComponent<engine::BoxCollider>()->SetSize({2, 2, 0.1f});
        board->SetLayer(8);
        engine::GameObject* penObject = world.Spawn("Pen");
        engine::GameObject* tipObject = world.Spawn("Tip");
        tipObject->transform().SetParent(&penObject->transform());
        // The tip's up axis points at the board (+z).
        tipObject->transform().SetRotation(engine::Quaternion::Euler(90, 0, 0));
        pen = penObject->AddComponent<Marker>();
        pen->RaycastStart = &tipObject->transform();
        // The mask is a set of bits and the layer an index, so layer 8 becomes 1 << 8. The two
        // must be changed together or the ray finds no board.
        pen->DrawingLayers = 1 << 8;
        tip = &tipObject->transform();
        world.EndBatch();
        world.StepFrames(1);
    }
    // The board's face is at z = 1.
    void TipAt(float x, float gap) { tip->SetPosition({x, 1, 1.0f - gap}); }
    std::vector<engine::LineRenderer*> Lines() const {
        std::vector<engine::LineRenderer*> out;
        // The holder is made with the first line, so a pen that has not drawn yet has none and the
        // list stays empty.
        if (pen->LineHolder())
            for (engine::Transform* t : pen->LineHolder()->Children())
                out.push_back(t->gameObject().GetComponent<engine::LineRenderer>());
        return out;
    }
};

TEST(Marker, PressureSetsTheWidthAndPointsNeedTheMinimumSpacing) {
    // Width is (1 - gap / 0.01) * 0.02 with the default ray length and line width. A gap of 0.005
    // gives 0.5 * 0.02 = 0.01, and a gap of 0.0001 gives 0.99 * 0.02 = 0.0198.
    struct Case {
        float gap, width;
    } cases[] = {{0.005f, 0.01f}, {0.0001f, 0.0198f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        Whiteboard b;
        b.TipAt(0, c.gap);
        b.pen->OnGrab(nullptr);
        b.world.StepFrames(1);
        ASSERT_EQ(b.Lines().size(), 1u);
        EXPECT_NEAR(b.Lines()[0]->startWidth, c.width, 1e-4f);
        EXPECT_EQ(b.Lines()[0]->gameObject().Name(), "DrawLine");
        EXPECT_EQ(b.pen->LineHolder()->gameObject().Name(), "MarkerLineHolder");
        // A new line already holds its first point twice, hence a count of 2 before any movement.
        // A move of 0.01 is under the default spacing of 0.02 and adds nothing; the later one to
        // 0.04 is measured from the point at 0 and adds the third.
        b.TipAt(0.01f, c.gap);
        b.world.StepFrames(1);
        EXPECT_EQ(b.Lines()[0]->PositionCount(), 2) << "a point 0.01 away was added";
        b.TipAt(0.04f, c.gap);
        b.world.StepFrames(1);
        EXPECT_EQ(b.Lines()[0]->PositionCount(), 3);
    }
}

TEST(Marker, LiftingStartsANewLineAndReleaseStopsAtOnceKeepingTheLines) {
    Whiteboard b;
    b.TipAt(0, 0.005f);
    b.pen->OnGrab(nullptr);
    b.world.StepFrames(2);
    // A gap of 0.5 is far beyond the ray's 0.01, so this one step misses the board and marks the
    // next hit as the start of a new line.
    b.TipAt(0, 0.5f);
    b.world.StepFrames(1);
    b.TipAt(0.1f, 0.005f);
    b.world.StepFrames(1);
    // Both strokes have the same width, so only the lift can have parted them.
    EXPECT_EQ(b.Lines().size(), 2u);
    // A harder press changes the width past the tolerance: a third line.
    b.TipAt(0.2f, 0.0001f);
    b.world.StepFrames(1);
    EXPECT_EQ(b.Lines().size(), 3u);
    b.pen->OnRelease();
    // The tip is back within reach of the board, so a routine that had outlived the release would
    // add to the drawing here.
    b.TipAt(0.5f, 0.005f);
    b.world.StepFrames(3);
    EXPECT_EQ(b.Lines().size(), 3u);
}

// --- collision sound and liquid wobble ---

class Impacts {
public:
    engine::TestWorld world{100.0f};
    engine::AudioClip clip{"Clink", 0.3f};

    // The velocity is given after the batch has ended, once the body and its collider are in
    // place. Without gravity the speed stays constant up to the impact, which lets a test work out
    // the moment of contact.
    CollisionSound* Cup(const char* name, Vector3 position, Vector3 velocity, bool gravity) {
        world.BeginBatch();
        engine::GameObject* go = world.Spawn(name);
        go->transform().SetPosition(position);
        go->AddComponent<engine::SphereCollider>()->SetRadius(0.05f);
        auto* body = go->AddComponent<engine::Rigidbody>();
        body->SetUseGravity(gravity);
        auto* sound = go->AddComponent<CollisionSound>();
        sound->CollisionAudio = &clip;
        world.EndBatch();
        body->SetVelocity(velocity);
        return sound;
    }
    void Floor() {
        world.Spawn("Floor")->AddComponent<engine::BoxCollider>()->SetSize({10, 0.1f, 10});
    }
};

TEST(CollisionSound, VolumeFollowsTheImpactSpeed) {
    // The three cases cover the three parts of the curve: 4.4 gives a tenth of the speed, 20 would
    // give 2 and is held at 1, and 1 would give 0.1 and is raised to 0.25.
    struct Case {
        float speed, volume;
    } cases[] = {{4.4f, 0.44f}, {20.0f, 1.0f}, {1.0f, 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        Impacts w;
        w.Floor();
        w.world.StepSeconds(0.25f);
        // Far enough up to meet the floor 0.3 s after its first frame, past the settling time.
        const float height = 0.1f + c.speed * 0.3f;
        CollisionSound* cup = w.Cup("Cup", {0, height, 0}, {0, -c.speed, 0}, false);
        // The floor's top is at y = 0.05 and the cup's radius is 0.05, so they touch when the
        // cup's centre is at 0.1. The extra height of speed * 0.3 takes 0.3 s at any speed, and
        // 0.45 s leaves room for the contact to be handled.
        w.world.StepSeconds(0.45f);
        EXPECT_NEAR(cup->LastRelativeVelocity, c.speed, 0.05f * c.speed);
        EXPECT_NEAR(cup->ImpactAudio()->Volume(), c.volume, 0.03f);
    }
}

TEST(CollisionSound, TwoCupsWithOneClipPlayOneSoundAndTheFirstMomentIsSilent) {
    Impacts w;
    CollisionSound* a = w.Cup("A", {-1, 1, 0}, {3, 0, 0}, false);
    CollisionSound* b = w.Cup("B", {1, 1, 0}, {-3, 0, 0}, false);
    // The centres start 2 m apart and touch at 0.1 m, so 1.9 m closes at 6 m/s in about 0.32 s.
    w.world.StepSeconds(0.5f);
    // Either cup may be the one that sounds, since the order in which the two hear of the contact
    // is not fixed here; the sum only asks that it is exactly one.
    const int played = (a->LastRelativeVelocity > 0.0f) + (b->LastRelativeVelocity > 0.0f);
    EXPECT_EQ(played, 1);

    Impacts early;
    early.Floor();
    // At a height of 0.1 the cup already touches the floor, so its contact falls in the first
    // moments of the scene.
    CollisionSound* dropped = early.Cup("Early", {0, 0.1f, 0}, {0, -3, 0}, false);
    early.world.StepSeconds(0.15f);
    EXPECT_EQ(dropped->LastRelativeVelocity, 0.0f) << "a contact while the scene settles sounded";
}

TEST(LiquidWobble, AContainerAtRestStaysStillAndAPausedFrameStaysFinite) {
    engine::TestWorld world;
    engine::GameObject* go = world.Spawn("Bottle");
    go->transform().SetPositionAndRotation({3, 1, 2}, engine::Quaternion::Euler(10, 200, 5));
    go->AddComponent<engine::MeshRenderer>();
    auto* wobble = go->AddComponent<LiquidWobble>();
    wobble->MaxWobble = 0.03f;
    wobble->WobbleSpeed = 1.0f;
    wobble->Recovery = 1.0f;
    world.StepSeconds(1.0f);
    // The bottle stands away from the origin and is turned on all three axes, so a first movement
    // measured from zero would set the liquid swinging here.
    EXPECT_EQ(wobble->WobbleX(), 0.0f);
    EXPECT_EQ(wobble->WobbleZ(), 0.0f);
    go->transform().SetPosition({3.2f, 1, 2});
    world.StepFrames(2);
    EXPECT_NE(wobble->WobbleX(), 0.0f);
    // With a time scale of 0 the frame's delta time is 0 as well, so a speed found by dividing the
    // movement by it would be infinite or not a number.
    engine::Time::SetTimeScale(0.0f);
    go->transform().SetPosition({3.4f, 1, 2});
    world.StepFrames(3);
    EXPECT_TRUE(std::isfinite(wobble->WobbleX()) && std::isfinite(wobble->WobbleZ()));
    EXPECT_LE(std::fabs(wobble->WobbleX()), 2 * 0.03f + 1e-6f);
    // The time scale is shared by the whole process, so it must go back to 1 for the decay below
    // and for the tests that run afterwards.
    engine::Time::SetTimeScale(1.0f);
    world.StepSeconds(10.0f);
    EXPECT_LT(std::fabs(wobble->WobbleX()), 1e-3f);
}

// --- small utilities ---

TEST(SceneUtilities, RotateDestroyAndLookAt) {
    engine::TestWorld world{50.0f};
    auto* spinner = world.Spawn("Spinner")->AddComponent<RotateObject>();
    // A Ref tests false once its object is destroyed, which is what the checks below read; a raw
    // pointer would be left dangling.
    engine::Ref<engine::GameObject> doomed = world.Spawn("Doomed");
    doomed->AddComponent<DestroyObjectWithDelay>();
    engine::GameObject* target = world.Spawn("Target");
    target->transform().SetPosition({5, 0, 0});
    auto* looker = world.Spawn("Looker")->AddComponent<LookAtTransform>();
    looker->LookAt = &target->transform();
    looker->UseLerp = false;
    engine::Ref<engine::GameObject> editorOnly = world.Spawn("Gizmo");
    editorOnly->AddComponent<DestroyIfPlayMode>();
    world.StepFrames(1);
    EXPECT_FALSE(doomed) << "a delay of 0 removes the object at the end of its first frame";
    EXPECT_FALSE(editorOnly);
    EXPECT_TRUE(world.Logged("Gizmo is an editor-only object"));
    // Together with the frame above this makes 50 frames at 50 Hz, one second, so the 10 degrees
    // expected next are the default speed per second.
    world.StepFrames(49);
    EXPECT_NEAR(spinner->transform().EulerAngles().y, 10.0f, 0.01f);
    // Facing the target with the world's up, turn after turn.
    target->transform().SetPosition({0, 0, -5});
    world.StepFrames(1);
    // The target goes from +x over -z to -x, so each turn is a quarter circle and the looker never
    // has to face straight backwards in one go, where the axis of the turn would be ambiguous.
    target->transform().SetPosition({-5, 0, 0});
    world.StepFrames(1);
    EXPECT_LT((looker->transform().Forward() - Vector3(-1, 0, 0)).Magnitude(), 1e-4f);
    EXPECT_LT((looker->transform().Up() - Vector3(0, 1, 0)).Magnitude(), 1e-4f);
}

TEST(SceneUtilities, IgnoreCollidersAndTheRagdollHelperPairOnlyWhatTheyName) {
    engine::TestWorld world;
    world.BeginBatch();
    engine::GameObject* player = world.Spawn("Player");
    player->SetTag("Player");
    auto* playerCapsule = player->AddComponent<engine::SphereCollider>();
    engine::GameObject* ragdoll = world.Spawn("Ragdoll");
    auto* torso = ragdoll->AddComponent<engine::BoxCollider>();
    engine::GameObject* arm = world.Spawn("Arm");
    arm->transform().SetParent(&ragdoll->transform());
    auto* armBox = arm->AddComponent<engine::BoxCollider>();
    ragdoll->AddComponent<RagdollHelper>();
    engine::GameObject* gate = world.Spawn("Gate");
    auto* gateBox = gate->AddComponent<engine::BoxCollider>();
    auto* disabled = world.Spawn("Off")->AddComponent<engine::BoxCollider>();
    disabled->SetEnabled(false);
    auto* ignore = gate->AddComponent<IgnoreColliders>();
    // The list mixes a usable collider with a disabled one and a null, and the last two must be
    // passed over without stopping the rest.
    ignore->CollidersToIgnore = {torso, disabled, nullptr};
    world.EndBatch();
    world.StepFrames(1);
    EXPECT_TRUE(engine::Physics::GetIgnoreCollision(torso, playerCapsule));
    EXPECT_TRUE(engine::Physics::GetIgnoreCollision(armBox, playerCapsule));
    EXPECT_TRUE(engine::Physics::GetIgnoreCollision(gateBox, torso));
    EXPECT_FALSE(engine::Physics::GetIgnoreCollision(gateBox, disabled));
    // The arm is a child of the ragdoll but is not in the gate's list, so naming the torso must
    // not spread to its children.
    EXPECT_FALSE(engine::Physics::GetIgnoreCollision(gateBox, armBox));
}

TEST(SceneUtilities, StaticBatchCombinesAllButTheFirstMesh) {
    engine::TestWorld world;
    auto box = engine::Mesh::CreateBox({1, 1, 1});
    engine::Material material("Stone");
    engine::GameObject* root = world.Spawn("Wall");
    root->transform().SetPosition({0, 0, 10});
    std::vector<engine::GameObject*> cubes;
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* cube = world.Spawn("Cube" + std::to_string(i));
        cube->transform().SetParent(&root->transform());
        cube->transform().SetLocalPosition({static_cast<float>(i) * 2, 0, 0});
        cube->AddComponent<engine::MeshFilter>()->sharedMesh = box.get();
        cube->AddComponent<engine::MeshRenderer>();
        cubes.push_back(cube);
    }
    // The component is added last, when the cubes are already children of the wall and can be
    // found on its first frame.
    root->AddComponent<StaticBatch>()->CombineMaterial = &material;
    world.StepFrames(1);
    EXPECT_TRUE(cubes[0]->ActiveSelf());
    EXPECT_FALSE(cubes[1]->ActiveSelf());
    EXPECT_FALSE(cubes[2]->ActiveSelf());
    const engine::Mesh* combined = root->GetComponent<engine::MeshFilter>()->sharedMesh.Get();
    ASSERT_NE(combined, nullptr);
    // A box has 12 triangles, so the second and third cubes make 24; a count of 36 would mean that
    // the first was merged too.
    EXPECT_EQ(combined->TriangleCount(), 24);
    // Relative to the wall: the second cube's centre at x = 2.
    EXPECT_NEAR(combined->bounds().Min().x, 1.5f, 1e-5f);
    // The third cube's centre is at x = 4 and its half width is 0.5, which gives 4.5.
    EXPECT_NEAR(combined->bounds().Max().x, 4.5f, 1e-5f);
    EXPECT_EQ(root->transform().Position(), Vector3(0, 0, 10));
    EXPECT_EQ(root->GetComponent<engine::MeshRenderer>()->sharedMaterial(), &material);

    engine::GameObject* bare = world.Spawn("Bare");
    bare->AddComponent<StaticBatch>();
    world.StepFrames(1);
    EXPECT_TRUE(world.Logged("No material specified for mesh combine."));
}

TEST(SceneUtilities, FixNonUniformScaleMovesTheScaleToARendererChild) {
    engine::TestWorld world;
    auto box = engine::Mesh::CreateBox({1, 1, 1});
    engine::GameObject* go = world.Spawn("Plank");
    go->transform().SetLocalScale({2, 0.1f, 0.5f});
    go->AddComponent<engine::MeshFilter>()->sharedMesh = box.get();
    go->AddComponent<engine::MeshRenderer>();
    // The centre is moved off zero on purpose, so that the check at the end can tell a reset from
    // a value that was left alone.
    go->AddComponent<engine::BoxCollider>()->SetCenter({0, 1, 0});
    auto* fix = go->AddComponent<FixNonUniformScale>();
    world.StepFrames(1);
    EXPECT_EQ(go->transform().LocalScale(), Vector3(2, 0.1f, 0.5f)) << "it ran in play";
    fix->Apply();
    // The frame lets the removal of the old renderer and filter take effect before they are looked
    // up.
    world.StepFrames(1);
    EXPECT_EQ(go->transform().LocalScale(), Vector3(1, 1, 1));
    EXPECT_EQ(go->GetComponent<engine::MeshRenderer>(), nullptr);
    engine::GameObject* child = world.FindObject("Plank/Renderer");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->transform().LocalScale(), Vector3(2, 0.1f, 0.5f));
    EXPECT_EQ(child->GetComponent<engine::MeshFilter>()->sharedMesh.Get(), box.get());
    // With the object's scale back at 1, the collider has to carry the old scale in its own size
    // to cover the same space.
    EXPECT_EQ(go->GetComponent<engine::BoxCollider>()->Size(), Vector3(2, 0.1f, 0.5f));
    EXPECT_EQ(go->GetComponent<engine::BoxCollider>()->Center(), Vector3(0, 0, 0));
}

}  // namespace
}  // namespace Vexa
