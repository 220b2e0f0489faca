/*
 * Steps a small simulated world frame by frame and compares bone poses, state info, logs and
 * recorded event marks with values worked out by hand. The animator tests build a controller
 * first, put it on a root object with child bones, then step time and read the result back. Many
 * clips hold a bone at one constant position, so the bone's coordinates show the blend weights
 * directly. Frame rates of 64 are used where a check depends on exact times, since 1/64 s has no
 * rounding error in a float.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/animation/animation_test_support.h"
#include "engine/animation/animator.h"
#include "engine/scene/type_registry.h"

namespace engine {

// Records animation events and IK calls for the tests.
class AnimationProbe final : public Behaviour {
public:
    // Kept in call order with repeats, so a test can check the sequence of events as well as their
    // number.
    std::vector<int> marks;
    float volume = 0.0f;
    bool lit = false;
    void Mark(int value) { marks.push_back(value); }
    int Count(int value) const {
        int n = 0;
        for (int m : marks) n += m == value ? 1 : 0;
        return n;
    }
};

// Clips reach the probe through these strings: field curves name "volume" and "lit", events name
// "Mark". A rename here has to be repeated in the clips the tests build.
VEXA_COMPONENT(AnimationProbe, Behaviour) {
    type.Field("volume", &AnimationProbe::volume)
        .Field("lit", &AnimationProbe::lit)
        .Operation("Mark", &AnimationProbe::Mark);
}

namespace {

using namespace testing;
using Type = AnimatorControllerParameterType;

constexpr float kEps = 1e-4f;

// An animated object with one bone, "Bone", and the animator on the root.
struct Rigged {
    GameObject* root;
    Transform* bone;
    Animator* animator;
};

// The bone is a direct child of the root, which is why curves address it by the path "Bone".
// Nothing is stepped here, so a test can still add components, children or parameter values before
// the first frame.
Rigged MakeRigged(TestWorld& world, AnimatorController* controller) {
    GameObject* root = world.Spawn("Actor");
    GameObject* bone = world.Spawn("Bone");
    bone->transform().SetParent(&root->transform(), false);
    auto* animator = root->AddComponent<Animator>();
    animator->SetRuntimeAnimatorController(controller);
    return {root, &bone->transform(), animator};
}

// Times before the first key and after the last one hold that key's value, as the cases at -1 and
// 5 show. Between keys, position is linear within its own segment: at 2.0 it is halfway from (2,
// 4, -2) to (2, 0, -2), giving (2, 2, -2). The Active curve does not interpolate: it is still 0 at
// 0.49 and becomes 1 exactly on its key at 0.5.
TEST(AnimationCurve, SamplesBetweenKeys) {
    AnimationCurve position{"", CurveProperty::LocalPosition};
    position.Key(0.0f, Vector3{0, 0, 0}).Key(1.0f, Vector3{2, 4, -2}).Key(3.0f, Vector3{2, 0, -2});
    AnimationCurve rotation{"", CurveProperty::LocalRotation};
    rotation.Key(0.0f, Quaternion::identity).Key(1.0f, Quaternion::Euler(0, 90, 0));
    AnimationCurve flag{"", CurveProperty::Active};
    flag.Key(0.0f, 0.0f).Key(0.5f, 1.0f);

    struct Case {
        float time;
        Vector3 position;
        float yaw;  // slerp: the angle moves evenly with time
        float flag;
    };
    const Case cases[] = {
        {-1.0f, {0, 0, 0}, 0.0f, 0.0f},
        {0.25f, {0.5f, 1, -0.5f}, 22.5f, 0.0f},
        {1.0f / 3, {2.0f / 3, 4.0f / 3, -2.0f / 3}, 30.0f, 0.0f},
        {0.49f, {0.98f, 1.96f, -0.98f}, 44.1f, 0.0f},
        {0.5f, {1, 2, -1}, 45.0f, 1.0f},
        {2.0f, {2, 2, -2}, 90.0f, 1.0f},
        {5.0f, {2, 0, -2}, 90.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        float v[4];
        position.Sample(c.time, v);
        EXPECT_NEAR(v[0], c.position.x, kEps);
        EXPECT_NEAR(v[1], c.position.y, kEps);
        EXPECT_NEAR(v[2], c.position.z, kEps);
        rotation.Sample(c.time, v);
        const Quaternion q{v[0], v[1], v[2], v[3]};
        EXPECT_NEAR(Quaternion::Angle(q, Quaternion::Euler(0, c.yaw, 0)), 0.0f, 0.05f);
        flag.Sample(c.time, v);
        EXPECT_EQ(v[0], c.flag);
    }
}

// With a length of 2 s, a looping 1.25 keeps the fraction 0.25 and reads 0.5 s, while Once clamps
// 1.25 to the end and -1 to the start. A loop that stands exactly on a whole number, 2.0, reads
// the end of the clip and not its start, so a clip's last key can be seen.
TEST(AnimationClip, WrapsByMode) {
    AnimationClip clip("Probe");
    clip.length = 2.0f;
    struct Case {
        WrapMode mode;
        float normalized;
        float time;
    };
    const Case cases[] = {
        {WrapMode::Loop, 0.25f, 0.5f}, {WrapMode::Loop, 1.25f, 0.5f}, {WrapMode::Loop, 2.0f, 2.0f},
        {WrapMode::Once, 0.25f, 0.5f}, {WrapMode::Once, 1.25f, 2.0f}, {WrapMode::Once, -1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        clip.wrapMode = c.mode;
        EXPECT_FLOAT_EQ(clip.ClipTime(c.normalized), c.time) << c.normalized;
    }
}

TEST(Animator, ClipWritesPoseFieldsAndFlags) {
    TestWorld world(64.0f);
    auto* clip = AddAsset<AnimationClip>(world, "Swing");
    clip->length = 1.0f;
    clip->AddCurve("Bone", CurveProperty::LocalPosition)
        .Key(0.0f, Vector3{0, 0, 0})
        .Key(1.0f, Vector3{0, 0, 2});
    clip->AddCurve("Bone", CurveProperty::LocalRotation)
        .Key(0.0f, Quaternion::identity)
        .Key(1.0f, Quaternion::Euler(0, 0, 90));
    clip->AddFieldCurve("Bone", "AnimationProbe", "volume", false).Key(0.0f, 0.0f).Key(1.0f, 1.0f);
    clip->AddFieldCurve("Bone", "AnimationProbe", "lit", true).Key(0.0f, 0.0f).Key(0.5f, 1.0f);
    // The path goes through the bone, so Blade has to be its child. The flag lives on the blade's
    // own object, which leaves the bone and the animator active when it turns off.
    clip->AddCurve("Bone/Blade", CurveProperty::Active).Key(0.0f, 1.0f).Key(0.75f, 0.0f);

    auto* controller = AddAsset<AnimatorController>(world, "C");
    AddState(AddLayer(*controller, "Base"), "Swing", clip);
    Rigged r = MakeRigged(world, controller);
    // The probe and the blade are attached after the controller was assigned, so the curves have
    // to find their targets later than that assignment, by the first frame.
    auto* probe = r.bone->gameObject().AddComponent<AnimationProbe>();
    GameObject* blade = world.Spawn("Blade");
    blade->transform().SetParent(r.bone, false);

    // 16 frames of 1/64 s are a quarter of the one-second clip: z is 2 x 0.25 = 0.5, the roll is
    // 90 x 0.25 = 22.5 degrees, and the lit key at 0.5 s has not been reached.
    world.StepFrames(16);  // 0.25 s
    EXPECT_NEAR(r.bone->LocalPosition().z, 0.5f, kEps);
    EXPECT_NEAR(Quaternion::Angle(r.bone->LocalRotation(), Quaternion::Euler(0, 0, 22.5f)), 0.0f,
                0.05f);
    EXPECT_NEAR(probe->volume, 0.25f, kEps);
    EXPECT_FALSE(probe->lit);
    EXPECT_TRUE(blade->ActiveSelf());
    // 48 frames in total land exactly on the blade's key at 0.75 s. The flag is stepped, so a
    // clock that fell slightly short would leave the blade active and fail the check.
    world.StepFrames(32);  // 0.75 s
    EXPECT_NEAR(r.bone->LocalPosition().z, 1.5f, kEps);
    EXPECT_TRUE(probe->lit);
    EXPECT_FALSE(blade->ActiveSelf());
    const AnimatorStateInfo info = r.animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Swing"));
    EXPECT_TRUE(info.IsName("Base.Swing"));
    // A layer name alone is not a match; the state's name has to be there, with or without the
    // layer in front.
    EXPECT_FALSE(info.IsName("Base"));
    EXPECT_NEAR(info.normalizedTime, 0.75f, kEps);
}

TEST(Animator, ExitTimeTransitionBlendsAsTheClockSays) {
    TestWorld world(64.0f);  // frames of exactly 1/64 s
    auto* controller = AddAsset<AnimatorController>(world, "C");
    auto& layer = AddLayer(*controller, "Base");
    // The transition goes to state index 1, which is B once it is added below. It has no
    // conditions and waits for the exit time 0.9, then fades for 0.25 s. The push_back is chained
    // to AddState so that no reference to A is held while adding B may move the states in memory.
    AddState(layer, "A", HoldClip(world, "A", "Bone", {0, 0, 0}))
        .transitions.push_back({1, {}, true, 0.9f, 0.25f});
    AddState(layer, "B", HoldClip(world, "B", "Bone", {1, 0, 0}));
    Rigged r = MakeRigged(world, controller);

    // B's weight (the bone's x) is (t - 0.9) / 0.25 at t seconds after A started.
    for (int frame = 1; frame <= 80; ++frame) {
        // The exit time falls inside a frame: 0.9 s is 57.6 frames, so frame 58, at 0.90625 s, is
        // the first to blend. The fade must start with the 0.00625 s already passed, a weight of
        // 0.025. Starting it from zero at the frame's end would put every later weight off by that
        // amount.
        world.StepFrames(1);
        const float t = static_cast<float>(frame) / 64.0f;
        const float expected = std::clamp((t - 0.9f) / 0.25f, 0.0f, 1.0f);
        SCOPED_TRACE(frame);
        EXPECT_NEAR(r.bone->LocalPosition().x, expected, kEps);
        // Neither 0.9 s nor 1.15 s falls on a frame (57.6 and 73.6 frames), so the strict
        // comparisons leave no borderline frame to rounding.
        const bool blending = t > 0.9f && t < 1.15f;
        EXPECT_EQ(r.animator->IsInTransition(0), blending);
        if (blending) {
            EXPECT_NEAR(r.animator->GetAnimatorTransitionInfo(0).normalizedTime, expected, kEps);
            EXPECT_TRUE(r.animator->GetNextAnimatorStateInfo(0).IsName("B"));
        }
        // The source state stays the current one for the whole fade; B takes over when the fade
        // ends, first seen at frame 74.
        EXPECT_TRUE(r.animator->GetCurrentAnimatorStateInfo(0).IsName(t < 1.15f ? "A" : "B"));
    }
}

TEST(Animator, TriggerIsKeptUntilATransitionTakesIt) {
    TestWorld world(72.0f);
    auto* controller = AddAsset<AnimatorController>(world, "C");
    AddParameter(*controller, "Hit", Type::Trigger);
    auto& layer = AddLayer(*controller, "Base");
    // The condition leaves its threshold at 0, since a trigger is tested for being set and not
    // compared with a number.
    AnimatorCondition hit{AnimatorConditionMode::If, "Hit"};
    AddState(layer, "Idle", HoldClip(world, "Idle", "Bone", {0, 0, 0}))
        .transitions.push_back({1, {hit}, false, 0.0f, 0.0f});
    // Attack plays its 0.5 s clip once and goes back to Idle at the end without a condition. It
    // does not test Hit, which lets the test set the trigger while nothing can use it.
    AddState(layer, "Attack", HoldClip(world, "Attack", "Bone", {1, 0, 0}, 0.5f, WrapMode::Once))
        .transitions.push_back({0, {}, true, 1.0f, 0.0f});
    Rigged r = MakeRigged(world, controller);

    int attacks = 0;
    bool wasAttacking = false;
    // Counts entries into Attack and not frames spent there: a frame adds one when it ends in
    // Attack and the one before did not. The frame count is truncated, so run(0.1f) steps 7
    // frames, not 7.2.
    auto run = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 72.0f); ++i) {
            world.StepFrames(1);
            const bool attacking = r.animator->GetCurrentAnimatorStateInfo(0).IsName("Attack");
            attacks += attacking && !wasAttacking ? 1 : 0;
            wasAttacking = attacking;
        }
    };
    r.animator->SetTrigger("Hit");
    r.animator->SetTrigger("Hit");
    run(2.0f);
    EXPECT_EQ(attacks, 1) << "set twice before the transition: one attack";
    EXPECT_FALSE(r.animator->GetBool("Hit"));

    // Set while nothing tests it, it waits for the state that does.
    r.animator->Play("Attack");
    // Play forces the second entry into Attack. The two short runs make 14 frames, about 0.19 s,
    // so the 0.5 s clip is still playing and the trigger must still be set.
    run(0.1f);
    r.animator->SetTrigger("Hit");
    run(0.1f);
    EXPECT_TRUE(r.animator->GetBool("Hit"));
    // Attack ends, Idle finds the waiting trigger and takes it, which makes the third entry. One
    // second is also enough for that attack to finish, so the trigger is shown to be used up and
    // not to start a fourth.
    run(1.0f);
    EXPECT_EQ(attacks, 3);
    EXPECT_FALSE(r.animator->GetBool("Hit"));

    r.animator->SetTrigger("Hit");
    r.animator->ResetTrigger("Hit");
    run(1.0f);
    EXPECT_EQ(attacks, 3);
}

TEST(Animator, ConditionsOnParameters) {
    TestWorld world(72.0f);
    auto* controller = AddAsset<AnimatorController>(world, "C");
    AddParameter(*controller, "Speed", Type::Float);
    AddParameter(*controller, "Pose", Type::Int);
    AddParameter(*controller, "TrackersActive", Type::Bool);
    auto& layer = AddLayer(*controller, "Base");
    AddState(layer, "Idle", HoldClip(world, "Idle", "Bone", {0, 0, 0}));
    AddState(layer, "Fast", nullptr);
    AddState(layer, "Pose50", nullptr);
    AddState(layer, "Tracked", nullptr);
    // Fetched by index after all states are added. A reference kept from the first AddState could
    // dangle, because the vector may move its elements as it grows.
    auto& idle = layer.stateMachine.states[0];
    // These transitions leave the exit time off and the duration at 0, so a condition that holds
    // moves the state within the single frame each case steps.
    idle.transitions.push_back({1, {{AnimatorConditionMode::Greater, "Speed", 0.5f}}});
    idle.transitions.push_back({2, {{AnimatorConditionMode::Equals, "Pose", 50}}});
    idle.transitions.push_back({3, {{AnimatorConditionMode::If, "TrackersActive"}}});
    Rigged r = MakeRigged(world, controller);

    struct Case {
        float speed;
        int pose;
        bool trackers;
        const char* state;
    };
    // Cases sit on both sides of each condition. Greater is strict, so a speed of exactly 0.5
    // stays in Idle while 0.6 leaves it, and Equals accepts 50 but not 49.
    const Case cases[] = {
        {0.5f, 0, false, "Idle"},    {0.6f, 0, false, "Fast"},   {0.0f, 49, false, "Idle"},
        {0.0f, 50, false, "Pose50"}, {0.0f, 0, true, "Tracked"},
    };
    for (const Case& c : cases) {
        // The other states have no transition back, so each case returns to Idle by hand. All
        // three parameters are then written, or a value left by the previous case could fire its
        // transition again.
        r.animator->Play("Idle");
        r.animator->SetFloat("Speed", c.speed);
        r.animator->SetInteger("Pose", c.pose);
        r.animator->SetBool("TrackersActive", c.trackers);
        world.StepFrames(1);
        EXPECT_TRUE(r.animator->GetCurrentAnimatorStateInfo(0).IsName(c.state)) << c.state;
    }
}

TEST(Animator, LayersOverrideAddAndMask) {
    struct Case {
        const char* what;
        AnimatorLayerBlendingMode mode;
        float weight;
        bool armOnly;
        float arm;
        float leg;
        float armYaw;
    };
    // The base pose is x = 1 and yaw 30, the top one x = 3 and yaw 60. Override moves from base
    // towards top: at half weight x is 1 + 0.5 x (3 - 1) = 2 and yaw is 45. Additive adds the
    // weighted top value: at half weight x is 1 + 1.5 = 2.5 and yaw is 30 + 30 = 60. The top clip
    // adds its full value though it has one key and so no motion of its own.
    const Case cases[] = {
        {"override, half", AnimatorLayerBlendingMode::Override, 0.5f, false, 2.0f, 2.0f, 45.0f},
        {"override, masked", AnimatorLayerBlendingMode::Override, 1.0f, true, 3.0f, 1.0f, 60.0f},
        {"override, off", AnimatorLayerBlendingMode::Override, 0.0f, false, 1.0f, 1.0f, 30.0f},
        {"additive, full", AnimatorLayerBlendingMode::Additive, 1.0f, false, 4.0f, 4.0f, 90.0f},
        {"additive, half, masked", AnimatorLayerBlendingMode::Additive, 0.5f, true, 2.5f, 1.0f,
         60.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld world(72.0f);
        auto* base = AddAsset<AnimationClip>(world, "Base");
        auto* top = AddAsset<AnimationClip>(world, "Top");
        for (auto [clip, x, yaw] : {std::tuple{base, 1.0f, 30.0f}, std::tuple{top, 3.0f, 60.0f}}) {
            for (const char* path : {"Arm", "Leg"}) {
                clip->AddCurve(path, CurveProperty::LocalPosition).Key(0.0f, Vector3{x, 0, 0});
            }
            clip->AddCurve("Arm", CurveProperty::LocalRotation)
                .Key(0.0f, Quaternion::Euler(0, yaw, 0));
        }
        auto* mask = AddAsset<AvatarMask>(world, "ArmMask");
        mask->paths = {"Arm"};
        auto* controller = AddAsset<AnimatorController>(world, "C");
        AddState(AddLayer(*controller, "Base"), "Pose", base);
        auto& layer = AddLayer(*controller, "Top", c.weight);
        layer.blendingMode = c.mode;
        // The mask lists the arm's path alone, so in masked cases the leg must keep the base value
        // 1. Without a mask the layer covers both.
        if (c.armOnly) layer.mask = Ref<AvatarMask>(mask);
        AddState(layer, "Pose", top);

        GameObject* root = world.Spawn("Actor");
        for (const char* name : {"Arm", "Leg"})
            world.Spawn(name)->transform().SetParent(&root->transform());
        root->AddComponent<Animator>()->SetRuntimeAnimatorController(controller);
        world.StepFrames(1);
        Transform* arm = root->transform().Find("Arm");
        EXPECT_NEAR(arm->LocalPosition().x, c.arm, kEps);
        EXPECT_NEAR(root->transform().Find("Leg")->LocalPosition().x, c.leg, kEps);
        EXPECT_NEAR(Quaternion::Angle(arm->LocalRotation(), Quaternion::Euler(0, c.armYaw, 0)),
                    0.0f, 0.05f);
        EXPECT_FLOAT_EQ(root->GetComponent<Animator>()->GetLayerWeight(1), c.weight);
    }
}

TEST(Animator, LayerWeightSetInCode) {
    TestWorld world(72.0f);
    auto* controller = AddAsset<AnimatorController>(world, "C");
    AddState(AddLayer(*controller, "Base"), "A", HoldClip(world, "A", "Bone", {1, 0, 0}));
    AddState(AddLayer(*controller, "Point", 0.0f), "B", HoldClip(world, "B", "Bone", {3, 0, 0}));
    Rigged r = MakeRigged(world, controller);
    world.StepFrames(1);
    EXPECT_NEAR(r.bone->LocalPosition().x, 1.0f, kEps);
    // A quarter of the way from 1 to 3 gives 1.5. The weight is set after a frame has already run,
    // so it has to act without binding again.
    r.animator->SetLayerWeight(1, 0.25f);
    world.StepFrames(1);
    EXPECT_NEAR(r.bone->LocalPosition().x, 1.5f, kEps);
    // With the upper layer overriding at full weight, the result is its own value, 3, with nothing
    // of the base layer's 1 left in it.
    r.animator->SetLayerWeight(0, 0.0f);
    r.animator->SetLayerWeight(1, 1.0f);
    world.StepFrames(1);
    EXPECT_NEAR(r.bone->LocalPosition().x, 3.0f, kEps);
}

TEST(Animator, BlendTree1DAtAndBetweenThresholds) {
    TestWorld world(72.0f);
    auto* controller = AddAsset<AnimatorController>(world, "C");
    AddParameter(*controller, "ForwardVelocity", Type::Float);
    auto& state = AddState(AddLayer(*controller, "Base"), "Move", nullptr);
    state.motion.kind = Motion::Kind::Blend1D;
    state.motion.blendParameter = "ForwardVelocity";
    // Given out of order: the tree sorts its children by threshold.
    state.motion.children = {
        {Ref<AnimationClip>(HoldClip(world, "Run", "Bone", {3, 0, 0})), 1.0f},
        {Ref<AnimationClip>(HoldClip(world, "Idle", "Bone", {0, 0, 0})), 0.0f},
        {Ref<AnimationClip>(HoldClip(world, "Walk", "Bone", {1, 0, 0})), 0.5f}};
    Rigged r = MakeRigged(world, controller);
    // Values outside the thresholds hold the end clips: -1 gives Idle and 2 gives Run. Inside, the
    // two neighbours share the weight: 0.25 is halfway from Idle to Walk, 0.5, and 0.75 is halfway
    // from Walk at 1 to Run at 3, which is 2.
    const std::pair<float, float> cases[] = {{-1.0f, 0.0f}, {0.0f, 0.0f},  {0.25f, 0.5f},
                                             {0.5f, 1.0f},  {0.75f, 2.0f}, {1.0f, 3.0f},
                                             {2.0f, 3.0f}};
    for (auto [velocity, x] : cases) {
        r.animator->SetFloat("ForwardVelocity", velocity);
        world.StepFrames(1);
        EXPECT_NEAR(r.bone->LocalPosition().x, x, kEps) << velocity;
    }
}

TEST(Animator, BlendTree2DReachesEachChildAtItsPosition) {
    TestWorld world(72.0f);
    auto* controller = AddAsset<AnimatorController>(world, "C");
    AddParameter(*controller, "X", Type::Float);
    AddParameter(*controller, "Y", Type::Float);
    auto& state = AddState(AddLayer(*controller, "Base"), "Move", nullptr);
    state.motion.kind = Motion::Kind::Blend2D;
    state.motion.blendParameter = "X";
    state.motion.blendParameterY = "Y";
    // C0 holds the bone at the origin, C1 at x = 1 and C2 at y = 1, so the bone's x and y are the
    // weights of C1 and C2. The number after each clip is the 1D threshold, which plays no part in
    // a 2D blend.
    state.motion.children = {
        {Ref<AnimationClip>(HoldClip(world, "C0", "Bone", {0, 0, 0})), 0, {0, 0}},
        {Ref<AnimationClip>(HoldClip(world, "C1", "Bone", {1, 0, 0})), 0, {1, 0}},
        {Ref<AnimationClip>(HoldClip(world, "C2", "Bone", {0, 1, 0})), 0, {0, 1}}};
    Rigged r = MakeRigged(world, controller);
    struct Case {
        Vector2 p;
        Vector3 expected;
    };
    const Case cases[] = {{{0, 0}, {0, 0, 0}},
                          {{1, 0}, {1, 0, 0}},
                          {{0, 1}, {0, 1, 0}},
                          {{0.5f, 0}, {0.5f, 0, 0}},
                          // Bands: h = 0.75, 0.25, 0.25 before normalising to 0.6, 0.2, 0.2.
                          {{0.25f, 0.25f}, {0.2f, 0.2f, 0}}};
    for (const Case& c : cases) {
        r.animator->SetFloat("X", c.p.x);
        r.animator->SetFloat("Y", c.p.y);
        world.StepFrames(1);
        EXPECT_NEAR((r.bone->LocalPosition() - c.expected).Magnitude(), 0.0f, kEps) << c.p;
    }
}

TEST(Animator, DisabledAnimatorLeavesBonesWhereCodePutThem) {
    TestWorld world(72.0f);
    auto* controller = AddAsset<AnimatorController>(world, "C");
    AddState(AddLayer(*controller, "Base"), "A", HoldClip(world, "A", "Bone", {1, 2, 3}));
    Rigged r = MakeRigged(world, controller);
    world.StepFrames(2);
    EXPECT_EQ(r.bone->LocalPosition(), (Vector3{1, 2, 3}));

    r.animator->SetEnabled(false);
    r.bone->SetLocalPosition({5, 5, 5});
    r.bone->SetLocalRotation(Quaternion::Euler(90, 0, 0));
    // Read after the manual writes, so any change seen later comes from the stepped frames. The
    // position check alone would miss an animator that wrote the same values back.
    const std::uint64_t version = r.bone->Version();
    world.StepFrames(10);
    EXPECT_EQ(r.bone->LocalPosition(), (Vector3{5, 5, 5}));
    EXPECT_EQ(r.bone->Version(), version) << "not even rewritten with the same value";

    // Enabling is enough for the clip to own the bone again: the next frame replaces the manual
    // position.
    r.animator->SetEnabled(true);
    world.StepFrames(1);
    EXPECT_EQ(r.bone->LocalPosition(), (Vector3{1, 2, 3}));
}

TEST(Animator, UnknownNamesWarnOncePerName) {
    TestWorld world(72.0f);
    auto* controller = AddAsset<AnimatorController>(world, "C");
    AddParameter(*controller, "Flex", Type::Float);
    AddState(AddLayer(*controller, "Base"), "A", nullptr);
    Rigged r = MakeRigged(world, controller);
    // The calls repeat over 30 frames to show that a warning is tied to the name and not to the
    // call or the frame. The correct name is set alongside them and must stay out of the log.
    for (int i = 0; i < 30; ++i) {
        r.animator->SetFloat("Flex", 0.5f);
        r.animator->SetFloat("Felx", 0.5f);
        r.animator->SetBool("Grip", true);
        world.StepFrames(1);
    }
    EXPECT_EQ(world.CountLogs("'Felx'"), 1);
    EXPECT_EQ(world.CountLogs("'Grip'"), 1);
    EXPECT_EQ(world.CountLogs("'Flex'"), 0);
    EXPECT_FLOAT_EQ(r.animator->GetFloat("Flex"), 0.5f);
    EXPECT_FLOAT_EQ(r.animator->GetFloat("Felx"), 0.0f);
    // The count for 'Flex' was checked as 0 just above, so the one warning counted next comes from
    // using a float parameter as an integer.
    r.animator->SetInteger("Flex", 2);  // the wrong kind is a warning too, once
    r.animator->SetInteger("Flex", 2);
    EXPECT_EQ(world.CountLogs("'Flex'"), 1);
}

TEST(Animator, PlayAndSwapControllers) {
    TestWorld world(72.0f);
    auto* first = AddAsset<AnimatorController>(world, "First");
    AddParameter(*first, "Speed", Type::Float);
    auto& layer = AddLayer(*first, "Base");
    AddState(layer, "Idle", HoldClip(world, "Idle", "Bone", {0, 0, 0}));
    AddState(layer, "Wave", HoldClip(world, "Wave", "Bone", {1, 0, 0}));
    auto* second = AddAsset<AnimatorController>(world, "Second");
    // Both controllers have a parameter called Speed. The default of 2 here differs from the 7 set
    // on the first controller, so the check after the swap tells a fresh default from a value
    // carried over.
    second->parameters.push_back({"Speed", Type::Float, 2.0f});
    AddState(AddLayer(*second, "Base"), "Crouch", HoldClip(world, "Crouch", "Bone", {0, -1, 0}));
    Rigged r = MakeRigged(world, first);
    EXPECT_TRUE(r.animator->hasController());

    r.animator->Play("Wave", -1, 0.5f);
    world.StepFrames(1);
    EXPECT_TRUE(r.animator->GetCurrentAnimatorStateInfo(0).IsName("Wave"));
    // Play places the state at 0.5 at once, and the next frame still advances it by its full 1/72
    // s.
    EXPECT_NEAR(r.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f + 1.0f / 72, kEps);
    EXPECT_NEAR(r.bone->LocalPosition().x, 1.0f, kEps);
    r.animator->SetFloat("Speed", 7.0f);

    r.animator->SetRuntimeAnimatorController(second);
    EXPECT_EQ(r.animator->runtimeAnimatorController(), second);
    EXPECT_FLOAT_EQ(r.animator->GetFloat("Speed"), 2.0f);
    world.StepFrames(1);
    EXPECT_TRUE(r.animator->GetCurrentAnimatorStateInfo(0).IsName("Crouch"));
    EXPECT_EQ(r.bone->LocalPosition(), (Vector3{0, -1, 0}));

    // Without a controller nothing may write the bone, so the position set by hand has to survive
    // the next frame.
    r.animator->SetRuntimeAnimatorController(nullptr);
    EXPECT_FALSE(r.animator->hasController());
    r.bone->SetLocalPosition({4, 4, 4});
    world.StepFrames(1);
    EXPECT_EQ(r.bone->LocalPosition(), (Vector3{4, 4, 4}));
}

TEST(Animator, StateSpeedAndAnimatorSpeedScaleTime) {
    TestWorld world(64.0f);
    auto* controller = AddAsset<AnimatorController>(world, "C");
    AddParameter(*controller, "Rate", Type::Float);
    auto& state =
        AddState(AddLayer(*controller, "Base"), "A", HoldClip(world, "A", "Bone", {}, 2.0f));
    state.speed = 2.0f;
    state.speedParameter = "Rate";
    Rigged r = MakeRigged(world, controller);
    r.animator->SetFloat("Rate", 0.5f);
    r.animator->speed = 3.0f;
    // The three factors all show in the result. Leaving out the animator's speed would give 0.25,
    // the state's speed 0.375, and the parameter 1.5 instead of 0.75.
    world.StepFrames(32);  // 0.5 s x 3 x 2 x 0.5 over a 2 s clip
    EXPECT_NEAR(r.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f, kEps);
}

// --- events ---

AnimatorController* EventController(TestWorld& world, WrapMode wrap,
                                    std::initializer_list<float> times) {
    // The clip lasts one second, so event times in seconds are also fractions of a loop. Each
    // event carries its position in the list as its mark: times 0.1 and 0.6 record 0 and 1.
    auto* clip = HoldClip(world, "Evented", "Bone", {}, 1.0f, wrap);
    int mark = 0;
    for (float t : times) clip->AddEvent(t, "Mark", Value(mark++));
    auto* controller = AddAsset<AnimatorController>(world, "C");
    AddState(AddLayer(*controller, "Base"), "A", clip);
    return controller;
}

TEST(AnimationEvents, FireOnceEachAtAnyFrameRate) {
    // At 30 frames a second the event at 0.25 s falls between frames, while at 72 and 144 it falls
    // on one. An event on the boundary of two frames has to be counted in one of them and not in
    // both.
    for (float rate : {30.0f, 72.0f, 144.0f}) {
        SCOPED_TRACE(rate);
        {
            TestWorld world(rate);
            Rigged r = MakeRigged(
                world, EventController(world, WrapMode::Once, {0.0f, 0.25f, 0.5f, 1.0f}));
            auto* probe = r.root->AddComponent<AnimationProbe>();
            // The run is twice as long as the clip. The event at time 0 must fire on entry, the
            // one at the very end must fire too, and neither may repeat while the clip holds its
            // last pose.
            world.StepSeconds(2.0f);
            EXPECT_EQ(probe->marks, (std::vector<int>{0, 1, 2, 3}));
        }
        {
            TestWorld world(rate);
            Rigged r = MakeRigged(world, EventController(world, WrapMode::Loop, {0.1f, 0.6f}));
            auto* probe = r.root->AddComponent<AnimationProbe>();
            world.StepSeconds(2.5f);  // passes 0.1, 0.6, 1.1, 1.6, 2.1
            EXPECT_EQ(probe->marks, (std::vector<int>{0, 1, 0, 1, 0}));
        }
    }
}

TEST(AnimationEvents, LongFrameFiresWhatItSkippedInOrder) {
    TestWorld world(72.0f);
    Rigged r =
        MakeRigged(world, EventController(world, WrapMode::Loop, {0.05f, 0.15f, 0.25f, 0.9f}));
    auto* probe = r.root->AddComponent<AnimationProbe>();
    world.Step(0.3f);
    EXPECT_EQ(probe->marks, (std::vector<int>{0, 1, 2}));
    world.Step(0.3f);
    world.Step(0.3f);  // 0.9 s
    // Events before the end of the loop come first, then those after its start: 0.9, then 0.05 and
    // 0.15, as the new loop has reached 0.2. The marks are not checked after the third step
    // because 0.9 s lies on its end, where rounding may move that event into the fourth step.
    world.Step(0.3f);  // 1.2 s: crosses the loop
    EXPECT_EQ(probe->marks, (std::vector<int>{0, 1, 2, 3, 0, 1}));
}

TEST(AnimationEvents, EventsOfBothStatesInATransition) {
    TestWorld world(64.0f);
    auto* a = HoldClip(world, "A", "Bone", {}, 1.0f);
    a->AddEvent(0.95f, "Mark", Value(1));
    auto* b = HoldClip(world, "B", "Bone", {}, 1.0f);
    b->AddEvent(0.0f, "Mark", Value(2));
    b->AddEvent(0.1f, "Mark", Value(3));
    auto* controller = AddAsset<AnimatorController>(world, "C");
    auto& layer = AddLayer(*controller, "Base");
    AddState(layer, "A", a).transitions.push_back({1, {}, true, 0.9f, 0.25f});
    AddState(layer, "B", b);
    Rigged r = MakeRigged(world, controller);
    auto* probe = r.root->AddComponent<AnimationProbe>();
    // The fade runs from 0.9 to 1.15 s, so the test stops while both states still play. B is
    // entered partway through a frame and is already past 0 when the frame ends, yet its event at
    // 0 must still fire.
    world.StepSeconds(1.1f);
    // B starts at 0.9 s: its 0 event then, A's at 0.95 s, B's 0.1 at 1.0 s.
    EXPECT_EQ(probe->marks, (std::vector<int>{2, 1, 3}));
}

}  // namespace
}  // namespace engine
