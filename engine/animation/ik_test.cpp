/*
 * Tests limb solving at three levels: the bare solver, the animator's IK pass, and rig constraints
 * run by a builder. Each test builds a small skeleton in its own world, sets goals or targets,
 * steps the world where components are involved, and compares world positions and angles with
 * values worked out by hand. The last test leaves IK aside and checks that an animated collider
 * fires a trigger.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/animation/animation_test_support.h"
#include "engine/animation/animator.h"
#include "engine/animation/ik_solver.h"
#include "engine/animation/rig.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"

namespace engine {
namespace {

using namespace testing;

constexpr float kLength = 1e-4f;  // bone lengths kept to this, in metres

// A straight limb hanging down: root at (0, 1, 0), 0.5 m to the middle, 0.5 m to the tip.
struct Limb {
    Transform* root;
    Transform* mid;
    Transform* tip;
};

// The limb starts perfectly straight with its tip at the origin, so the pose itself offers no bend
// plane and the solver has to take one from the hint or the fallback.
Limb MakeLimb(TestWorld& world) {
    GameObject* root = Chain(world, {"Thigh", "Shin", "Foot"}, {0, -0.5f, 0});
    root->transform().SetPosition({0, 1, 0});
    Transform* mid = root->transform().GetChild(0);
    return {&root->transform(), mid, mid->GetChild(0)};
}

// The solver may write rotations only. A stretched or shortened bone would show here even when the
// tip lands in the right place.
void ExpectLengthsKept(const Limb& l) {
    EXPECT_NEAR(Vector3::Distance(l.root->Position(), l.mid->Position()), 0.5f, kLength);
    EXPECT_NEAR(Vector3::Distance(l.mid->Position(), l.tip->Position()), 0.5f, kLength);
}

TEST(TwoBoneIK, ReachesTargetsInsideAndPointsAtThoseBeyond) {
    struct Case {
        const char* what;
        Vector3 target;
        Vector3 hint;
        Vector3 tip;  // where the tip must end
    };
    const Vector3 root{0, 1, 0};
    // The limb reaches 1 m from the root at height 1. The first three targets lie about 0.67, 0.67
    // and 0.11 m away, so the tip must hit them; the last two are out of reach, so the tip must
    // stop 1 m along the line toward them.
    const Case cases[] = {
        {"in front, low", {0, 0.4f, 0.3f}, {0, 1, 1}, {0, 0.4f, 0.3f}},
        {"to the side", {0.5f, 0.6f, 0.2f}, {0, 1, 1}, {0.5f, 0.6f, 0.2f}},
        {"close to the hip", {0, 0.9f, 0.05f}, {0, 1, 1}, {0, 0.9f, 0.05f}},
        {"beyond, down and ahead", {0, -2, 1}, {0, 1, 1}, root + Vector3{0, -3, 1}.Normalized()},
        {"beyond, sideways", {4, 1, 0}, {0, 1, 1}, root + Vector3{1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each case gives every solve the same straight starting pose, so no bend
        // carries over from the case before.
        TestWorld world;
        Limb l = MakeLimb(world);
        SolveTwoBoneIK(*l.root, *l.mid, *l.tip, c.target, c.hint, Vector3::forward);
        EXPECT_NEAR(Vector3::Distance(l.tip->Position(), c.tip), 0.0f, 1e-4f) << l.tip->Position();
        // The root is the fixed end of the chain: it may turn but must stay where it is.
        EXPECT_NEAR(Vector3::Distance(l.root->Position(), root), 0.0f, 1e-6f);
        ExpectLengthsKept(l);
    }
}

TEST(TwoBoneIK, KneeBendsTowardItsHint) {
    // The target stays the same while the hint moves around the limb, so the side the knee goes to
    // can come from nothing but the hint.
    const std::pair<Vector3, Vector3> hints[] = {
        {{0, 0.5f, 2}, Vector3::forward},
        {{0, 0.5f, -2}, Vector3::back},
        {{2, 0.5f, 0}, Vector3::right},
    };
    for (auto [hint, side] : hints) {
        SCOPED_TRACE(hint);
        TestWorld world;
        Limb l = MakeLimb(world);
        SolveTwoBoneIK(*l.root, *l.mid, *l.tip, {0, 0.3f, 0}, hint, Vector3::forward);
        // Target straight below at 0.7 m: the knee sits sqrt(0.25 - 0.1225) = 0.357 m out.
        const Vector3 knee = l.mid->Position();
        EXPECT_NEAR(Vector3::Dot(knee - Vector3{0, 0.65f, 0}, side), 0.35707f, 1e-3f);
        // The height follows from the same triangle: the knee lies 0.5 * 0.7 = 0.35 m below the
        // root at height 1.
        EXPECT_NEAR(knee.y, 0.65f, 1e-4f);
        ExpectLengthsKept(l);
    }
}

// --- the animator's IK pass ---

// A small humanoid: hips, spine, head, and the left leg and arm.
struct Body {
    GameObject* root;
    Animator* animator;
    Transform* foot;
    Transform* hand;
    Transform* head;
};

// Builds the avatar first, then objects whose names and parents spell out the same paths. A
// renamed or reparented object below needs the same change in the map, or its role no longer finds
// it.
Body MakeBody(TestWorld& world, bool ikPass) {
    auto* avatar = AddAsset<Avatar>(world, "Body");
    const std::pair<HumanBodyBones, const char*> map[] = {
        {HumanBodyBones::Hips, "Hips"},
        {HumanBodyBones::Spine, "Hips/Spine"},
        {HumanBodyBones::Head, "Hips/Spine/Head"},
        {HumanBodyBones::LeftUpperLeg, "Hips/Thigh"},
        {HumanBodyBones::LeftLowerLeg, "Hips/Thigh/Shin"},
        {HumanBodyBones::LeftFoot, "Hips/Thigh/Shin/Foot"},
        {HumanBodyBones::LeftUpperArm, "Hips/Spine/Arm"},
        {HumanBodyBones::LeftLowerArm, "Hips/Spine/Arm/Forearm"},
        {HumanBodyBones::LeftHand, "Hips/Spine/Arm/Forearm/Hand"},
    };
    for (auto [bone, path] : map) avatar->SetBonePath(bone, path);

    GameObject* root = world.Spawn("Body");
    auto place = [&](const char* name, Transform& parent, const Vector3& local) {
        GameObject* go = world.Spawn(name);
        go->transform().SetParent(&parent, false);
        go->transform().SetLocalPosition(local);
        return &go->transform();
    };
    // The local offsets add up to the numbers the tests use: the head is at height 1 + 0.2 + 0.4 =
    // 1.6, and the foot at (-0.1, 0.1, 0).
    Transform* hips = place("Hips", root->transform(), {0, 1, 0});
    Transform* spine = place("Spine", *hips, {0, 0.2f, 0});
    Transform* head = place("Head", *spine, {0, 0.4f, 0});
    Transform* thigh = place("Thigh", *hips, {-0.1f, 0, 0});
    // The knee sits 0.02 m in front of the line from thigh to foot, which gives the leg a bend
    // plane of its own. The arm below is straight and has none.
    Transform* shin = place("Shin", *thigh, {0, -0.45f, 0.02f});
    Transform* foot = place("Foot", *shin, {0, -0.45f, -0.02f});
    Transform* arm = place("Arm", *spine, {-0.2f, 0.3f, 0});
    Transform* forearm = place("Forearm", *arm, {-0.25f, 0, 0});
    Transform* hand = place("Hand", *forearm, {-0.25f, 0, 0});
    (void)forearm;

    auto* clip = AddAsset<AnimationClip>(world, "Stand");
    // The clip has a curve for the hips alone and holds them at their built height, so without IK
    // the limbs keep the offsets given above.
    clip->AddCurve("Hips", CurveProperty::LocalPosition).Key(0, Vector3{0, 1, 0});
    auto* controller = AddAsset<AnimatorController>(world, "C");
    auto& layer = AddLayer(*controller, "Base");
    layer.iKPass = ikPass;
    AddState(layer, "Stand", clip);
    auto* animator = root->AddComponent<Animator>();
    animator->SetAvatar(avatar);
    animator->SetRuntimeAnimatorController(controller);
    (void)shin;
    return {root, animator, foot, hand, head};
}

// Answers the IK pass: records what the goals read before it sets them.
class GoalSetter final : public Behaviour {
public:
    std::vector<int> layers;
    Vector3 animatedFoot;
    // Both default targets are within reach, so the tests can expect an exact hit: the foot's is
    // about 0.82 m from the thigh with 0.9 m of leg, the hand's about 0.37 m from the arm with 0.5
    // m.
    Vector3 footTarget{0.2f, 0.3f, 0.3f};
    Vector3 handTarget{-0.3f, 1.3f, 0.3f};
    Vector3 look{0, 0, 0};
    float lookWeight = 0.0f;
    float clamp = 0.0f;
    void OnAnimatorIK(int layer) override {
        layers.push_back(layer);
        auto* a = GetComponent<Animator>();
        // Read before the setters below; after them the goal could hold the requested position
        // instead of the animated one.
        animatedFoot = a->GetIKPosition(AvatarIKGoal::LeftFoot);
        a->SetIKPositionWeight(AvatarIKGoal::LeftFoot, 1.0f);
        a->SetIKPosition(AvatarIKGoal::LeftFoot, footTarget);
        a->SetIKPositionWeight(AvatarIKGoal::LeftHand, 1.0f);
        // The hand is given a rotation goal as well, while the foot is given a position alone, so
        // both kinds of request run in one pass.
        a->SetIKRotationWeight(AvatarIKGoal::LeftHand, 1.0f);
        a->SetIKPosition(AvatarIKGoal::LeftHand, handTarget);
        a->SetIKRotation(AvatarIKGoal::LeftHand, Quaternion::Euler(0, 0, 90));
        // The weight starts at zero, so tests that leave it alone make no look-at request and the
        // head stays out of their results.
        if (lookWeight > 0.0f) {
            a->SetLookAtWeight(lookWeight, 0.0f, 1.0f, 0.0f, clamp);
            a->SetLookAtPosition(look);
        }
    }
};

TEST(AnimatorIK, GoalsReadTheAnimatedPoseThenMoveTheLimbs) {
    TestWorld world;
    Body b = MakeBody(world, true);
    auto* setter = b.root->AddComponent<GoalSetter>();
    // With the body at the origin and unrotated, positions relative to it are also world
    // positions, so the expected values need no conversion.
    b.root->transform().SetPosition({0, 0, 0});
    world.StepFrames(1);
    // One layer and one frame must give exactly one call, carrying the layer's index 0.
    EXPECT_EQ(setter->layers, (std::vector<int>{0}));
    // Before IK the goal is where the animation put the foot: hips (0,1,0) + (-0.1, -0.9, 0).
    EXPECT_NEAR(Vector3::Distance(setter->animatedFoot, {-0.1f, 0.1f, 0}), 0.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Distance(b.foot->Position(), setter->footTarget), 0.0f, 1e-4f);
    EXPECT_NEAR(Vector3::Distance(b.hand->Position(), setter->handTarget), 0.0f, 1e-4f);
    EXPECT_NEAR(Quaternion::Angle(b.hand->Rotation(), Quaternion::Euler(0, 0, 90)), 0.0f, 0.05f);
    EXPECT_EQ(b.animator->GetBoneTransform(HumanBodyBones::LeftFoot), b.foot);
}

// The same body and the same setter with the layer's flag off: the callback must stay silent, and
// the foot must remain in its animated place although the setter holds a target for it.
TEST(AnimatorIK, NoIKPassNoCallsAndNoSolve) {
    TestWorld world;
    Body b = MakeBody(world, false);
    auto* setter = b.root->AddComponent<GoalSetter>();
    world.StepFrames(2);
    EXPECT_TRUE(setter->layers.empty());
    EXPECT_NEAR(Vector3::Distance(b.foot->Position(), {-0.1f, 0.1f, 0}), 0.0f, 1e-5f);
}

TEST(AnimatorIK, LookAtTurnsTheHeadWithinTheClamp) {
    struct Case {
        Vector3 point;
        float clamp;
        float turned;  // degrees the head turns from forward
    };
    // All points are at the head's height of 1.6, so the head turns purely sideways and the angles
    // can be read from x and z. The clamped rows fit a limit of 180 * (1 - clamp) degrees: 0.5
    // allows 90, and 1 allows no turn.
    const Case cases[] = {
        {{5, 1.6f, 0}, 0.0f, 90.0f},  // straight to the right, unclamped
        {{5, 1.6f, 5}, 0.0f, 45.0f},
        {{-5, 1.6f, -5}, 0.5f, 90.0f},  // 135 degrees away, held to 90
        {{5, 1.6f, 0}, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        TestWorld world;
        Body b = MakeBody(world, true);
        auto* setter = b.root->AddComponent<GoalSetter>();
        setter->lookWeight = 1.0f;
        setter->clamp = c.clamp;
        setter->look = c.point;
        world.StepFrames(1);
        EXPECT_NEAR(Vector3::Angle(b.head->Forward(), Vector3::forward), c.turned, 0.1f);
        // A clamped head stops short of the point, so facing it exactly is checked for the
        // unclamped rows alone.
        if (c.clamp == 0.0f) {
            const Vector3 to = c.point - b.head->Position();
            EXPECT_NEAR(Vector3::Angle(b.head->Forward(), to), 0.0f, 0.1f);
        }
    }
}

// --- rig constraints ---

struct RiggedArm {
    // The pointers below refer to objects spawned in this world, so a test must keep the whole
    // fixture alive while it uses them.
    TestWorld world;
    Limb limb;
    Transform* target;
    Transform* hint;
    TwoBoneIKConstraint* constraint;
    Rig* rig;
    RigBuilder* builder;
    RiggedArm() {
        limb = MakeLimb(world);
        target = &world.Spawn("Target")->transform();
        target->SetPosition({0, 0.4f, 0.3f});
        hint = &world.Spawn("Hint")->transform();
        hint->SetPosition({0, 1, 1});
        GameObject* rigObject = world.Spawn("Rig");
        rig = rigObject->AddComponent<Rig>();
        GameObject* leg = world.Spawn("LegIK");
        // The constraint has to sit under the rig's object, because the builder collects
        // constraints from there when it builds.
        leg->transform().SetParent(&rigObject->transform());
        constraint = leg->AddComponent<TwoBoneIKConstraint>();
        constraint->root = limb.root;
        constraint->mid = limb.mid;
        constraint->tip = limb.tip;
        constraint->target = target;
        constraint->hint = hint;
        builder = limb.root->gameObject().AddComponent<RigBuilder>();
        // No build is requested here. The first evaluation does it, so a test can still change the
        // target or the weights before its first step.
        builder->layers.push_back({Ref<Rig>(rig), true});
    }
};

TEST(TwoBoneIKConstraint, FollowsItsTargetEveryFrame) {
    RiggedArm a;
    a.world.StepFrames(1);
    EXPECT_NEAR(Vector3::Distance(a.limb.tip->Position(), a.target->Position()), 0.0f, 1e-4f);
    EXPECT_GT(a.limb.mid->Position().z, 0.0f) << "the knee goes toward the hint";
    // The new target is about 0.62 m from the root, still within reach, and lies behind the limb
    // while the hint stays in front.
    a.target->SetPosition({0.3f, 0.5f, -0.2f});
    a.target->SetRotation(Quaternion::Euler(30, 0, 0));
    a.world.StepFrames(1);
    EXPECT_NEAR(Vector3::Distance(a.limb.tip->Position(), a.target->Position()), 0.0f, 1e-4f);
    EXPECT_NEAR(Quaternion::Angle(a.limb.tip->Rotation(), a.target->Rotation()), 0.0f, 0.05f);
    ExpectLengthsKept(a.limb);
}

TEST(TwoBoneIKConstraint, WeightsAndOffsets) {
    {
        RiggedArm a;
        a.constraint->weight = 0.0f;
        a.world.StepFrames(3);
        // At weight zero the solve returns before it writes anything, so even after three frames
        // the tip is still at its starting place, the origin.
        EXPECT_NEAR(Vector3::Distance(a.limb.tip->Position(), {0, 0, 0}), 0.0f, 1e-6f);
    }
    {
        RiggedArm a;
        a.rig->weight = 0.5f;  // half way from the tip's place to the target
        // One step only: the solve blends from wherever the tip is now. With no animator to reset
        // the pose, a second solve would start at (0, 0.2, 0.15) and aim for (0, 0.3, 0.225).
        a.world.StepFrames(1);
        EXPECT_NEAR(Vector3::Distance(a.limb.tip->Position(), {0, 0.2f, 0.15f}), 0.0f, 1e-4f);
    }
    {
        // Built with the target 0.1 m above the tip: the tip keeps 0.1 m below it.
        RiggedArm a;
        a.target->SetPosition({0, 0.1f, 0});
        a.constraint->maintainTargetPositionOffset = true;
        // The build must come between the two moves of the target. It records the offset (0, 0, 0)
        // - (0, 0.1, 0) = (0, -0.1, 0), which added to the later target (0, 0.5, 0.3) gives (0,
        // 0.4, 0.3).
        a.builder->Build();
        a.target->SetPosition({0, 0.5f, 0.3f});
        a.world.StepFrames(1);
        EXPECT_NEAR(Vector3::Distance(a.limb.tip->Position(), {0, 0.4f, 0.3f}), 0.0f, 1e-4f);
    }
}

TEST(TwoBoneIKConstraint, ADisabledAnimatorStopsItsRig) {
    RiggedArm a;
    auto* controller = AddAsset<AnimatorController>(a.world, "C");
    AddState(AddLayer(*controller, "Base"), "Idle", nullptr);
    auto* animator = a.limb.root->gameObject().AddComponent<Animator>();
    animator->SetRuntimeAnimatorController(controller);
    animator->SetEnabled(false);
    // Bending the knee by hand takes the tip away from both its rest place and the target, so a
    // solve that still ran would visibly move it.
    a.limb.mid->SetLocalRotation(Quaternion::Euler(-120, 0, 0));  // a scripted kick's knee
    const Vector3 tip = a.limb.tip->Position();
    a.world.StepFrames(3);
    // Compared exactly, without a tolerance, because nothing should write to the limb while the
    // animator is off.
    EXPECT_EQ(a.limb.tip->Position(), tip);
    animator->SetEnabled(true);
    a.world.StepFrames(1);
    EXPECT_NEAR(Vector3::Distance(a.limb.tip->Position(), a.target->Position()), 0.0f, 1e-4f);
}

// --- animation moving colliders ---

class TriggerLog final : public Behaviour {
public:
    // Repeated entries are kept, so a second enter event from the same collider would make the
    // final comparison fail.
    std::vector<std::string> entered;
    void OnTriggerEnter(Collider& other) override { entered.push_back(other.Name()); }
};

TEST(AnimatedColliders, AnAttackClipSweepsItsTriggerIntoWhatItHits) {
    TestWorld world(72.0f);
    GameObject* enemy = world.Spawn("Enemy");
    GameObject* fist = world.Spawn("EnemyAttack");
    fist->transform().SetParent(&enemy->transform(), false);
    auto* collider = fist->AddComponent<BoxCollider>();
    collider->SetSize(Vector3::one * 0.2f);
    collider->SetIsTrigger(true);
    auto* body = fist->AddComponent<Rigidbody>();
    // Kinematic, so the animated transform places the fist, and gravity and contacts do not push
    // it.
    body->SetIsKinematic(true);
    GameObject* player = world.Spawn("Player");
    player->transform().SetPosition({0, 0, 1.5f});
    player->AddComponent<BoxCollider>()->SetSize(Vector3::one * 0.4f);
    auto* log = player->AddComponent<TriggerLog>();

    // The fist travels from 0 to 2 m ahead of the enemy and passes the player's place at 1.5 m on
    // the way.
    auto* swing = AddAsset<AnimationClip>(world, "Swing");
    swing->length = 0.5f;
    swing->wrapMode = WrapMode::Once;
    swing->AddCurve("EnemyAttack", CurveProperty::LocalPosition)
        .Key(0, Vector3{0, 0, 0})
        .Key(0.5f, Vector3{0, 0, 2});
    auto* controller = AddAsset<AnimatorController>(world, "Enemy");
    controller->parameters.push_back({"Attack", AnimatorControllerParameterType::Trigger});
    auto& layer = AddLayer(*controller, "Base");
    AddState(layer, "Idle", HoldClip(world, "Idle", "EnemyAttack", {0, 0, 0}))
        .transitions.push_back({1, {{AnimatorConditionMode::If, "Attack"}}, false, 0, 0});
    AddState(layer, "Swing", swing);
    enemy->AddComponent<Animator>()->SetRuntimeAnimatorController(controller);

    // Half a second of idling with the fist held at the enemy shows that no contact exists before
    // the attack.
    world.StepSeconds(0.5f);
    EXPECT_TRUE(log->entered.empty());
    enemy->GetComponent<Animator>()->SetTrigger("Attack");
    // Slightly longer than the 0.5 s clip, so the whole swing is played. The overlap may last
    // several steps, yet it must be reported as a single enter.
    world.StepSeconds(0.6f);
    EXPECT_EQ(log->entered, (std::vector<std::string>{"EnemyAttack"}));
}

}  // namespace
}  // namespace engine
