#pragma once

// A right hand for tests: the content's hand model under a hand root with a HandController, a
// grabber that only holds what a test gives it, and an input bridge whose published fields the
// test sets (its source reads nothing, so they keep their values).

#include "core/grab/grab_point.h"
#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/grab/handposer/hand_pose.h"
#include "core/grab/handposer/hand_pose_blender.h"
#include "core/grab/handposer/hand_poser.h"
#include "core/grab/hands/hand_controller.h"
#include "core/input/input_bridge.h"
#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/scene/content.h"
#include "engine/scene/instantiate.h"
#include "engine/testing/test_world.h"

namespace Vexa::testing {

// Holds what HeldGrabbable says and nothing else: no inputs, no grabs, no drops of its own.
class HeldByTest : public Grabber {
public:
    void Start() override {}
    void Update() override {}
};

inline HandPose* Pose(const char* name) {
    return engine::Resources::Load<HandPose>(name);
}

struct HandRig {
    engine::TestWorld& world;
    InputBridge* input = nullptr;
    engine::GameObject* root = nullptr;
    HeldByTest* grabber = nullptr;
    HandController* hand = nullptr;
    HandPoser* poser = nullptr;
    engine::Animator* animator = nullptr;

    explicit HandRig(engine::TestWorld& w, HandPoserType idle = HandPoserType::HandPoser,
                     XRInputSource source = XRInputSource::None)
        : world(w) {
        world.Load(R"({"name": "Hands"})");
        world.BeginBatch();
        input = world.Spawn("InputBridge")->AddComponent<InputBridge>();
        input->InputSource = source;
        world.EndBatch();
        root = world.Spawn("RightHand");
        grabber = world.Spawn("Grabber")->AddComponent<HeldByTest>();
        grabber->transform().SetParent(&root->transform(), false);
        grabber->HandSide = ControllerHandSide::Right;
        engine::GameObject* model =
            engine::Instantiate(*engine::Resources::Load<engine::GameObject>("HandModelRight"));
        model->transform().SetParent(&root->transform(), false);
        hand = root->AddComponent<HandController>();
        hand->IdlePoseType = idle;
        poser = model->GetComponent<HandPoser>();
        // As the hand templates do: an animator-shaped hand finds no poser by itself.
        hand->handPoser = poser;
        animator = model->GetComponent<engine::Animator>();
        world.StepFrames(1);
    }

    // An item the hand may be given, with its pose settings.
    Grabbable* Item(const char* name, HandPoseType type, const char* pose = nullptr,
                    HandPoseId id = HandPoseId::Default) {
        auto* item = world.Spawn(name)->AddComponent<Grabbable>();
        item->handPoseType = type;
        if (pose) item->SelectedHandPose = engine::Ref<engine::Asset>(Pose(pose));
        item->CustomHandPose = id;
        return item;
    }
    GrabPoint* PointOn(Grabbable& item, float indexMin, float indexMax, float thumbMin = 0,
                       float thumbMax = 0) {
        auto* point = world.Spawn("GrabPoint")->AddComponent<GrabPoint>();
        point->transform().SetParent(&item.transform(), false);
        point->IndexBlendMin = indexMin;
        point->IndexBlendMax = indexMax;
        point->ThumbBlendMin = thumbMin;
        point->ThumbBlendMax = thumbMax;
        item.ActiveGrabPoint = point;
        return point;
    }
    void Hold(Grabbable* item) { grabber->HeldGrabbable = item; }
    HandPoseBlender* Blender() const { return hand->PoseBlender(); }
};

}  // namespace Vexa::testing
